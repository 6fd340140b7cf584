#include "dns/DnsCache.h"

#include "core/Handoff.h"
#include "core/LogCategories.h"
#include "dns/FastDNSQuery.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<TDnsCache *> g_instance{nullptr};

// How often a waiting requester looks at its stop request.
constexpr int kStopPollMs = 20;

int FamilyIndex(dns::TFamily family) {
    return family == dns::TFamily::IPv6 ? 1 : 0;
}

} // namespace

TDnsCache::TDnsCache(QObject *parent) : QObject(parent) {
    setObjectName(QStringLiteral("TDnsCache"));
    TDnsCache *none = nullptr;
    g_instance.compare_exchange_strong(none, this);
}

TDnsCache::~TDnsCache() {
    if (!Shutdown())
        qCWarning(lcDns) << "a DNS cache lookup did not end in time";
    TDnsCache *self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

TDnsCache *TDnsCache::Instance() {
    return g_instance.load();
}

void TDnsCache::SetLocalDNS(const QString &server) {
    std::lock_guard lock(m_mutex);
    m_localDns = server;
}

QString TDnsCache::LocalDNS() const {
    std::lock_guard lock(m_mutex);
    return m_localDns;
}

void TDnsCache::SetLocalDNSTimeOut(int ms) {
    std::lock_guard lock(m_mutex);
    m_timeoutMs = ms >= 1 ? ms : 2000;
}

int TDnsCache::LocalDNSTimeOut() const {
    std::lock_guard lock(m_mutex);
    return m_timeoutMs;
}

bool TDnsCache::IsNumericAddress(const QString &text) {
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    const QStringView part = dot < 0 ? QStringView() : QStringView(text).mid(dot + 1);
    if (part.isEmpty() || part.size() > 3)
        return false;
    qsizetype i = 0;
    const bool negative = part[0] == QLatin1Char('-');
    if (negative || part[0] == QLatin1Char('+'))
        ++i;
    if (i == part.size())
        return false;
    int value = 0;
    for (; i < part.size(); ++i) {
        if (part[i] < QLatin1Char('0') || part[i] > QLatin1Char('9'))
            return false;
        value = value * 10 + (part[i].unicode() - '0');
    }
    if (negative)
        value = -value;
    return value >= 0 && value <= 255;
}

bool TDnsCache::IsIPv6Address(const QString &text) {
    dns::TIPv6Address octets{};
    return dns::ParseIPv6(text, octets);
}

int TDnsCache::FindEntry(const QString &name) const {
    return FindEntry(name, dns::TFamily::IPv4);
}

int TDnsCache::FindEntry(const QString &name, dns::TFamily family) const {
    std::lock_guard lock(m_mutex);
    return m_index[FamilyIndex(family)].value(name, -1);
}

int TDnsCache::AddLocked(const QString &name, const QString &address, dns::TFamily family, bool *existed) {
    QHash<QString, int> &index = m_index[FamilyIndex(family)];
    const auto it = index.constFind(name);
    *existed = it != index.cend();
    if (*existed)
        return *it;
    const int position = int(m_entries.size());
    m_entries.push_back(TEntry{name, address, 1, family});
    index.insert(name, position);
    return position;
}

int TDnsCache::AddEntry(const QString &name, const QString &address) {
    bool existed = false;
    int index = -1;
    const dns::TFamily family = IsIPv6Address(address) ? dns::TFamily::IPv6 : dns::TFamily::IPv4;
    {
        std::lock_guard lock(m_mutex);
        index = AddLocked(name, address, family, &existed);
    }
    if (!existed)
        Q_EMIT EntryAdded(index);
    return index;
}

int TDnsCache::Count() const {
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

TDnsCache::TEntry TDnsCache::Entry(int index) const {
    std::lock_guard lock(m_mutex);
    return index >= 0 && size_t(index) < m_entries.size() ? m_entries[size_t(index)] : TEntry();
}

QString TDnsCache::ResolveHost(const QString &host, const std::function<bool()> &stopRequested) {
    return ResolveHost(host, dns::TFamily::IPv4, stopRequested);
}

QString TDnsCache::ResolveHost(const QString &host, dns::TFamily family,
                               const std::function<bool()> &stopRequested) {
    // Most callers pass lower-case names already: no copy for them.
    const QString name = host.isLower() ? host : host.toLower();
    // An address is its own answer, but only to a tool of its family.
    if (IsIPv6Address(name))
        return family == dns::TFamily::IPv6 ? name : QString();
    if (IsNumericAddress(name))
        return family == dns::TFamily::IPv4 ? name : QString();
    int index = -1;
    int requested = 0;
    QString address;
    {
        std::lock_guard lock(m_mutex);
        const QHash<QString, int> &table = m_index[FamilyIndex(family)];
        const auto it = table.constFind(name);
        if (it != table.cend()) {
            index = *it;
            TEntry &entry = m_entries[size_t(index)];
            requested = ++entry.Requested;
            address = entry.Address;
        }
    }
    if (index < 0)
        return LookupAndAdd(name, family, stopRequested);
    Q_EMIT EntryCounted(index, requested);
    return address;
}

QString TDnsCache::ResolveHostEitherFamily(const QString &host, const std::function<bool()> &stopRequested) {
    const QString ipv4 = ResolveHost(host, dns::TFamily::IPv4, stopRequested);
    if (!ipv4.isEmpty() || (stopRequested && stopRequested()))
        return ipv4;
    return ResolveHost(host, dns::TFamily::IPv6, stopRequested);
}

QString TDnsCache::LookupAndAdd(const QString &name, const std::function<bool()> &stopRequested) {
    return LookupAndAdd(name, dns::TFamily::IPv4, stopRequested);
}

QString TDnsCache::LookupAndAdd(const QString &name, dns::TFamily family,
                                const std::function<bool()> &stopRequested) {
    std::shared_ptr<TFastDNSQuery> lookup;
    {
        std::lock_guard lock(m_mutex);
        if (m_shutDown)
            return {};
        lookup = std::make_shared<TFastDNSQuery>();
        lookup->FreeOnRelease = false;
        lookup->LookupServer = m_localDns;
        lookup->LookupName = name;
        lookup->LookupTimeout = m_timeoutMs;
        lookup->LookupFamily = family;
        m_pending.push_back(lookup);
    }
    lookup->Resume();
    const QString result = WaitForLookup(*lookup, stopRequested);
    lookup->Release();
    {
        std::lock_guard lock(m_mutex);
        m_pending.erase(std::find(m_pending.begin(), m_pending.end(), lookup));
    }
    // Its run has returned or is about to: it needs no one to end.
    lookup->wait();
    lookup.reset();
    if (result.isEmpty())
        return result;
    // A lookup of the same name, from another thread or from an event served
    // during the wait, may have added it already: one entry per name and family.
    bool existed = false;
    int index = -1;
    int requested = 0;
    QString address = result;
    {
        std::lock_guard lock(m_mutex);
        index = AddLocked(name, result, family, &existed);
        if (existed) {
            TEntry &entry = m_entries[size_t(index)];
            requested = ++entry.Requested;
            address = entry.Address;
        }
    }
    if (existed)
        Q_EMIT EntryCounted(index, requested);
    else
        Q_EMIT EntryAdded(index);
    return address;
}

QString TDnsCache::WaitForLookup(TFastDNSQuery &lookup, const std::function<bool()> &stopRequested) {
    const auto done = [&] {
        if (stopRequested && !lookup.Cancelled() && stopRequested())
            lookup.Cancel();
        return !lookup.Running.load();
    };
    if (qvx::IsMainThread()) {
        // Events keep flowing while we wait: the window stays usable and other
        // tools' workers go on reporting.
        qvx::WaitServingEvents(done, kStopPollMs);
    } else {
        while (!done())
            lookup.WaitDone(kStopPollMs);
    }
    return lookup.LookupResult;
}

bool TDnsCache::Shutdown(int timeoutMs) {
    std::vector<std::shared_ptr<TFastDNSQuery>> pending;
    {
        std::lock_guard lock(m_mutex);
        m_shutDown = true;
        pending = m_pending;
    }
    for (const std::shared_ptr<TFastDNSQuery> &lookup : pending)
        lookup->Cancel();
    // The lookup threads need nobody to end, the main thread included: a
    // plain wait is enough.
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    bool all = true;
    for (const std::shared_ptr<TFastDNSQuery> &lookup : pending)
        all = lookup->wait(deadline) && all;
    return all;
}

bool TDnsCache::IsShutDown() const {
    std::lock_guard lock(m_mutex);
    return m_shutDown;
}

int TDnsCache::PendingLookups() const {
    std::lock_guard lock(m_mutex);
    return int(m_pending.size());
}
