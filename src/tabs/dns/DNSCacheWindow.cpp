#include "tabs/dns/DNSCacheWindow.h"

#include "dns/DnsCache.h"
#include "ui/Accessibility.h"
#include "ui/DesignedSize.h"
#include "ui/widgets/TListView.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
TTDNSCache *g_instance = nullptr;

enum Column { ColHost, ColAddress, ColRequested };
} // namespace

TTDNSCache::TTDNSCache(QWidget *parent)
    : QWidget(parent, Qt::Window), m_cache(std::make_unique<TDnsCache>()) {
    setObjectName(QStringLiteral("TDNSCache"));
    setWindowTitle(QStringLiteral("Quorvix DNS Cache"));
    resize(qvx::Designed(QSize(556, 398)));

    LVDNSCache = new TListView(this);
    LVDNSCache->setObjectName(QStringLiteral("LVDNSCache"));
    LVDNSCache->SetColumns({QStringLiteral("Host"), QStringLiteral(" Address"), QStringLiteral("Requested")},
                           {200, 200, 80});
    LVDNSCache->header()->setStretchLastSection(false);
    LVDNSCache->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LVDNSCache);

    // A change made on this thread shows before the call that made it
    // returns; one made by a worker's lookup shows when this thread gets to it.
    connect(m_cache.get(), &TDnsCache::EntryAdded, this, &TTDNSCache::ShowAdded);
    connect(m_cache.get(), &TDnsCache::EntryCounted, this, &TTDNSCache::ShowCounted);

    qvx::NameControls(this);
    if (!g_instance)
        g_instance = this;
}

TTDNSCache::~TTDNSCache() {
    if (g_instance == this)
        g_instance = nullptr;
    // The cache goes before the list it shows in.
    m_cache.reset();
}

TTDNSCache *TTDNSCache::Instance() {
    return g_instance;
}

QString TTDNSCache::ResolveHost(const QString &host, const std::function<bool()> &stopRequested) {
    return m_cache->ResolveHost(host, stopRequested);
}

void TTDNSCache::SetLocalDNS(const QString &server) {
    m_cache->SetLocalDNS(server);
}

QString TTDNSCache::LocalDNS() const {
    return m_cache->LocalDNS();
}

void TTDNSCache::SetLocalDNSTimeOut(int ms) {
    m_cache->SetLocalDNSTimeOut(ms);
}

int TTDNSCache::LocalDNSTimeOut() const {
    return m_cache->LocalDNSTimeOut();
}

bool TTDNSCache::IsNumericAddress(const QString &text) {
    return TDnsCache::IsNumericAddress(text);
}

int TTDNSCache::FindEntry(const QString &name) const {
    const int index = m_cache->FindEntry(name);
    if (index < 0 || size_t(index) >= m_rows.size())
        return -1;
    return LVDNSCache->indexOfTopLevelItem(m_rows[size_t(index)]);
}

int TTDNSCache::AddEntry(const QString &name, const QString &address) {
    const int index = m_cache->AddEntry(name, address);
    ShowAdded(index);
    return LVDNSCache->indexOfTopLevelItem(m_rows[size_t(index)]);
}

QString TTDNSCache::LookupAndAdd(const QString &name) {
    return m_cache->LookupAndAdd(name);
}

bool TTDNSCache::Shutdown(int timeoutMs) {
    return m_cache->Shutdown(timeoutMs);
}

void TTDNSCache::ShowAdded(int index) {
    // Changes made on other threads may arrive out of order: every entry up
    // to the newest gets its row, in the cache's order.
    const int count = m_cache->Count();
    while (m_rows.size() < size_t(count) && m_rows.size() <= size_t(index)) {
        const TDnsCache::TEntry entry = m_cache->Entry(int(m_rows.size()));
        m_rows.push_back(LVDNSCache->AddRow({entry.Host, entry.Address, QString::number(entry.Requested)}));
        m_shownCounts.push_back(entry.Requested);
    }
}

void TTDNSCache::ShowCounted(int index, int requested) {
    if (index < 0)
        return;
    if (size_t(index) >= m_rows.size()) {
        ShowAdded(index);
        return;
    }
    // While the window is hidden no view needs telling: the row's text is
    // still updated, and painted from the row when the window is shown. This
    // keeps a hit cheap for the tools that resolve through the cache.
    const QSignalBlocker quiet(LVDNSCache->isVisible() ? nullptr : LVDNSCache->model());
    // Counts made on two threads may arrive out of order: a count never goes back.
    int &shown = m_shownCounts[size_t(index)];
    if (requested <= shown)
        return;
    shown = requested;
    m_rows[size_t(index)]->setText(ColRequested, QString::number(requested));
}

void TTDNSCache::ShowCache(QWidget *owner) {
    if (!m_placed) {
        if (!owner)
            owner = parentWidget();
        if (owner) {
            const QRect frame = owner->window()->geometry();
            // Client area on client area: the frames are the window system's.
            setGeometry(frame.x() + (frame.width() - width()) / 2,
                        frame.y() + (frame.height() - height()) / 2, width(), height());
        }
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}
