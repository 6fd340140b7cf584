#include "icmp/IPScan.h"

#include "core/LogCategories.h"
#include "icmp/EventWait.h"
#include "icmp/IPScanRange.h"
#include "icmp/LinkDiscovery.h"
#include "net/Wsocket.h"

using namespace qvx::ipscan;

namespace {

const QString NotPerformed = QStringLiteral("Reverse DNS not performed");
const QString WaitingForName = QStringLiteral("Waiting for DNS reply...");

// A range row that a scan can sweep: a stored row with "From" above "To" or
// beyond its class (an IPv6 one: beyond the most a range may hold) is
// skipped and not counted (it would make the total wrong).
bool Sweepable(const TIPScanRange &range) {
    using TKind = TIPScanRange::TKind;
    const qint64 max = range.Kind == TKind::IPv6   ? qint64(MaxRange6) - 1
                       : range.Kind == TKind::Link ? -1
                                                   : MaxPosition(range.FixedOctets);
    return range.Checked && max >= 0 && range.From >= 0 && range.From <= range.To && range.To <= max;
}

// "fe80::1%eth0 2001:db8::5": a host of a link, as its result row shows it.
QString LinkHostText(const TLinkHost &host) {
    QStringList addresses = host.Global;
    if (!host.LinkLocal.isEmpty())
        addresses.prepend(host.LinkLocal);
    return addresses.join(QLatin1Char(' '));
}

// The address a result row's name is looked up by: a link host's first
// global address when it has one (a link-local one seldom has a name).
QString LookupAddress(const QString &result) {
    const QStringList addresses = result.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return addresses.size() > 1 ? addresses[1] : result;
}

} // namespace

TIPScan::TIPScan(TIPScanReport &report) : m_report(report) {}

TIPScan::~TIPScan() = default;

void TIPScan::Begin(const TIPScanSettings &settings, const QStringList &results,
                    const std::function<bool()> &stop) {
    m_settings = settings;
    m_settings.NBSimulThread = qMax(0, settings.NBSimulThread);
    m_settings.NBSimulConnection = qMax(0, settings.NBSimulConnection);
    m_stop = stop;
    m_results = results;
    m_total = m_handedOut = m_completedProbes = 0;
    m_failure.clear();
    m_mostInFlight = 0;
    m_report.SetStatus(QString());
    m_report.SetSweepGauge(0);
    m_report.SetLookupGauge(0);
}

void TIPScan::Run(const TIPScanSettings &settings, const std::vector<TIPScanBlock> &blocks,
                  const std::function<bool()> &stop) {
    Run(settings, blocks, {}, stop);
}

void TIPScan::Run(const TIPScanSettings &settings, const std::vector<TIPScanBlock> &blocks,
                  const std::vector<TIPScanBlock6> &blocks6, const std::function<bool()> &stop) {
    Begin(settings, {}, stop);
    m_ranges.clear();
    m_blocks.clear();
    m_blocks6.clear();
    for (const TIPScanBlock &block : blocks)
        if (block.First <= block.Last) {
            m_blocks.push_back(block);
            m_total += qint64(block.Last) - block.First + 1;
        }
    // A block larger than a range may be is not swept: it would never end.
    for (const TIPScanBlock6 &block : blocks6)
        if (const std::optional<quint64> count = Count6(block.First, block.Last);
            count && *count <= MaxRange6) {
            m_blocks6.push_back(block);
            m_total += qint64(*count);
        }
    m_current = m_current6 = 0;
    m_offset6 = 0;
    if (m_blocks.empty() && m_blocks6.empty())
        return;
    m_blockNext = m_blocks.empty() ? 0 : m_blocks.front().First;
    SweepAndLookUp();
}

void TIPScan::Run(const TIPScanSettings &settings, const std::vector<TIPScanRange> &ranges,
                  const QStringList &results, const std::function<bool()> &stop) {
    Begin(settings, results, stop);
    m_ranges = ranges;
    m_blocks.clear();
    m_blocks6.clear();
    m_links.clear();
    m_positions.assign(m_ranges.size(), -1);
    m_current = m_ranges.size();
    for (size_t row = 0; row < m_ranges.size(); ++row) {
        const TIPScanRange &range = m_ranges[row];
        if (range.Kind == TIPScanRange::TKind::Link && range.Checked)
            m_links.push_back(row);
        if (Sweepable(range)) {
            m_total += range.To - range.From + 1;
            m_positions[row] = range.From;
            m_current = qMin(m_current, row);
            m_report.SetRangeCell(int(row), TIPScanRangeCell::Position, QString::number(range.From));
        } else {
            m_report.SetRangeCell(int(row), TIPScanRangeCell::Position, QString());
        }
        m_report.SetRangeCell(int(row), TIPScanRangeCell::PercentDone, QString());
    }
    if (m_current == m_ranges.size() && m_links.empty())
        return; // nothing checked: the scan ends at once
    SweepAndLookUp();
}

void TIPScan::SweepAndLookUp() {
    Sweep();
    if (m_failure.isEmpty() && !Stopped())
        DiscoverLinks();
    if (!m_failure.isEmpty()) {
        m_report.SetStatus(m_failure);
        return;
    }
    if (Stopped())
        return;
    if (m_results.isEmpty() || !m_settings.ReverseLookups) {
        m_report.SetStatus(QString());
        return;
    }
    Lookups();
}

QString TIPScan::NextBlockAddress() {
    while (m_current < m_blocks.size() && m_blockNext > qint64(m_blocks[m_current].Last)) {
        if (++m_current < m_blocks.size())
            m_blockNext = m_blocks[m_current].First;
    }
    if (m_current >= m_blocks.size())
        return NextBlock6Address();
    const quint32 value = quint32(m_blockNext++);
    ++m_handedOut;
    const QString address = QString::number(value >> 24) + QLatin1Char('.') +
                            QString::number((value >> 16) & 0xff) + QLatin1Char('.') +
                            QString::number((value >> 8) & 0xff) + QLatin1Char('.') +
                            QString::number(value & 0xff);
    m_report.SetStatus(QStringLiteral("Testing this IP : ") + address);
    return address;
}

QString TIPScan::NextBlock6Address() {
    if (m_current6 >= m_blocks6.size())
        return QString();
    const TIPScanBlock6 &block = m_blocks6[m_current6];
    const TAddress6 next = Plus(block.First, m_offset6);
    // Counted, not compared past the end: the last address of the space has no next.
    if (next == block.Last) {
        ++m_current6;
        m_offset6 = 0;
    } else {
        ++m_offset6;
    }
    const QString address = Address6Text(next);
    ++m_handedOut;
    m_report.SetStatus(QStringLiteral("Testing this IP : ") + address);
    return address;
}

QString TIPScan::NextAddress() {
    if (Stopped())
        return QString();
    if (!m_blocks.empty() || !m_blocks6.empty())
        return NextBlockAddress();
    while (m_current < m_ranges.size() &&
           (m_positions[m_current] < 0 || m_positions[m_current] > m_ranges[m_current].To))
        ++m_current;
    if (m_current >= m_ranges.size())
        return QString();
    const TIPScanRange &range = m_ranges[m_current];
    const qint64 position = m_positions[m_current]++;
    const QString address = range.Kind == TIPScanRange::TKind::IPv6
                                ? Address6Text(Plus(range.First6, quint64(position)))
                                : range.Prefix + HostPart(position, range.FixedOctets);
    ++m_handedOut;
    m_report.SetRangeCell(int(m_current), TIPScanRangeCell::Position, QString::number(position + 1));
    m_report.SetRangeCell(int(m_current), TIPScanRangeCell::PercentDone,
                          QString::number(PercentDone(position, range.From, range.To)));
    m_report.SetStatus(QStringLiteral("Testing this IP : ") + address);
    return address;
}

void TIPScan::Sweep() {
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_failure.isEmpty())
                break;
        }
        const QString address = NextAddress();
        if (address.isEmpty())
            break;
        {
            std::lock_guard lock(m_mutex);
            ++m_inFlight;
            m_mostInFlight = qMax(m_mostInFlight.load(), m_inFlight);
        }
        m_report.StartProbe(address);
        // A real wait, woken by each probe's end; every probe ends within its
        // time-out, so the wait is bounded without looking at Stop.
        std::unique_lock lock(m_mutex);
        m_probeEnded.wait(lock, [this] { return m_inFlight <= m_settings.NBSimulThread; });
    }
    std::unique_lock lock(m_mutex);
    m_probeEnded.wait(lock, [this] { return m_inFlight == 0; });
}

void TIPScan::ProbeDone(const TIPScanProbe &probe) {
    {
        std::lock_guard handler(m_handlerMutex);
        if (!probe.Failure.isEmpty()) {
            qCWarning(lcIcmp) << "IP scan probe of" << probe.Address << "failed:" << probe.Failure;
            std::lock_guard lock(m_mutex);
            if (m_failure.isEmpty())
                m_failure = probe.Failure;
        } else if (!Stopped()) {
            if (probe.Replied) {
                m_results << probe.Address;
                m_report.Replied(probe);
                m_report.AddResult(probe.Address, QString::number(probe.RoundTripTime), NotPerformed);
            }
            ++m_completedProbes;
            m_report.SetSweepGauge(m_total > 0 ? int((m_completedProbes * 100) / m_total) : 100);
        }
    }
    // The last step: after it the scan may be gone.
    std::lock_guard lock(m_mutex);
    --m_inFlight;
    m_probeEnded.notify_all();
}

void TIPScan::DiscoverLinks() {
    for (const size_t row : m_links) {
        if (Stopped())
            return;
        TLinkSettings settings;
        settings.Interface = m_ranges[row].Interface;
        settings.PingSize = m_settings.PingSize;
        settings.PingTimeOut = m_settings.PingTimeOut;
        // Names come with the lookups of every result row.
        settings.ReverseLookups = false;
        m_report.SetStatus(QStringLiteral("Finding the hosts on ") + settings.Interface);
        QString failure;
        const std::vector<TLinkHost> hosts = TLinkDiscovery().Run(settings, m_stop, &failure);
        if (hosts.empty() && failure.startsWith(QLatin1String("Unable to get ping handle"))) {
            m_failure = failure; // no echo at all: as a sweep's probes say it
            return;
        }
        if (!failure.isEmpty()) {
            qCWarning(lcIcmp) << "link" << settings.Interface << "not scanned:" << failure;
            m_report.SetStatus(failure);
        }
        for (const TLinkHost &host : hosts) {
            if (Stopped())
                return;
            const QString text = LinkHostText(host);
            m_results << text;
            m_report.AddResult(text, QString::number(host.RoundTripUs / 1000), NotPerformed);
        }
        m_report.SetRangeCell(int(row), TIPScanRangeCell::PercentDone, QStringLiteral("100"));
    }
}

void TIPScan::Lookups() {
    m_pendingLookups = m_completedLookups = 0;
    const int limit = m_settings.NBSimulConnection;
    for (int row = 0; row < m_results.size() && !Stopped(); ++row) {
        const QString address = LookupAddress(m_results[row]);
        m_report.SetStatus(QStringLiteral("Trying to reverse DNS this IP : ") + address);
        m_report.SetResultName(row, WaitingForName);
        auto socket = std::make_unique<TWSocket>();
        socket->Tag = row;
        socket->OnDnsLookupDone = [this](TWSocket *sender, int error) { LookupDone(sender, error); };
        TWSocket *raw = socket.get();
        m_lookups[row] = std::move(socket);
        m_awaiting.insert(row);
        ++m_pendingLookups;
        try {
            raw->ReverseDnsLookup(address);
        } catch (const ESocketException &e) {
            qCWarning(lcIcmp) << "reverse lookup of" << address << "refused:" << e.Message();
            if (m_awaiting.count(row))
                LookupDone(raw, WSAEINVAL);
        }
        ServeEventsUntil([this, limit] { return m_pendingLookups <= limit; }, m_stop);
    }
    ServeEventsUntil([this] { return m_pendingLookups == 0; }, m_stop);
    // Stopped: the lookups still pending are cancelled unreported; their rows
    // keep "Waiting for DNS reply...", which the end of the run replaces.
    for (auto &[row, socket] : m_lookups) {
        socket->OnDnsLookupDone = nullptr;
        socket->Close();
    }
    m_lookups.clear();
    m_awaiting.clear();
    if (!Stopped())
        m_report.SetStatus(QString());
}

void TIPScan::LookupDone(TWSocket *socket, int error) {
    const int row = socket->Tag;
    if (m_awaiting.erase(row) == 0)
        return;
    --m_pendingLookups;
    if (Stopped())
        return;
    m_report.SetResultName(row, error == 0 ? socket->DnsResult() : QString());
    ++m_completedLookups;
    const qsizetype rows = m_results.size();
    m_report.SetLookupGauge(rows > 1 ? int(((m_completedLookups - 1) * 100) / (rows - 1)) : 100);
}
