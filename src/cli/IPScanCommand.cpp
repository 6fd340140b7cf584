#include "cli/IPScanCommand.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/IPScanRanges.h"
#include "cli/IcmpCommand.h"
#include "cli/Interrupt.h"
#include "cli/ProbePool.h"
#include "cli/ScanCompare.h"
#include "icmp/IcmpInput.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <algorithm>
#include <mutex>

namespace cli {
namespace {

const QString WaitingForName = QStringLiteral("Waiting for DNS reply...");

struct TLiveHost {
    QString Address;
    int Msecs = 0;
    // Null until the lookup ends; empty when it failed.
    QString Name;
};

// What an IP scan prints while it runs. Probe ends come from the probing
// threads (one at a time), the rest from the scan's own thread: one lock.
class TIPScanPrinter final : public TIPScanReport {
public:
    TIPScanPrinter(bool json, const std::vector<TIPScanRange> &ranges)
        : m_json(json), m_progress(StderrIsTerminal()), m_handedOut(ranges.size(), 0) {
        for (const TIPScanRange &range : ranges)
            m_from.push_back(range.From);
        m_clock.start();
    }

    std::function<void(const QString &)> OnProbe;

    void SetStatus(const QString &text) override {
        std::lock_guard lock(m_mutex);
        m_status = text;
    }
    void SetSweepGauge(int percent) override {
        std::lock_guard lock(m_mutex);
        m_sweep = percent;
        ShowProgress();
    }
    void SetLookupGauge(int percent) override {
        std::lock_guard lock(m_mutex);
        m_lookups = percent;
        ShowProgress();
    }
    // "Position" is the next position to probe: what was handed out so far.
    void SetRangeCell(int row, TIPScanRangeCell cell, const QString &text) override {
        std::lock_guard lock(m_mutex);
        if (cell == TIPScanRangeCell::Position && !text.isEmpty() && size_t(row) < m_handedOut.size())
            m_handedOut[size_t(row)] = text.toLongLong() - m_from[size_t(row)];
    }
    void AddResult(const QString &address, const QString &msecs, const QString &) override {
        std::lock_guard lock(m_mutex);
        m_hosts.push_back({address, msecs.toInt(), QString()});
        if (m_json)
            PrintJson({{QStringLiteral("type"), QStringLiteral("host")},
                       {QStringLiteral("address"), address},
                       {QStringLiteral("ms"), msecs.toInt()}});
    }
    void SetResultName(int row, const QString &text) override {
        std::lock_guard lock(m_mutex);
        if (text == WaitingForName || row < 0 || size_t(row) >= m_hosts.size())
            return;
        TLiveHost &host = m_hosts[size_t(row)];
        // Empty, not null: the lookup ended without a name.
        host.Name = text.isNull() ? QStringLiteral("") : text;
        if (m_json)
            PrintJson({{QStringLiteral("type"), QStringLiteral("name")},
                       {QStringLiteral("address"), host.Address},
                       {QStringLiteral("name"), host.Name}});
    }
    void StartProbe(const QString &address) override { OnProbe(address); }

    void EndProgress() {
        if (m_progress)
            PrintProgress(QString());
    }

    std::vector<TLiveHost> Hosts() const { return m_hosts; }
    QString StatusText() const { return m_status; }
    qint64 HandedOut() const {
        qint64 sum = 0;
        for (const qint64 count : m_handedOut)
            sum += count;
        return sum;
    }
    double Seconds() const { return m_clock.elapsed() / 1000.0; }

private:
    // At most ten times a second, on a terminal only.
    void ShowProgress() {
        if (!m_progress || (m_lastProgress.isValid() && m_lastProgress.elapsed() < 100))
            return;
        m_lastProgress.start();
        PrintProgress(QStringLiteral("sweep ") + QString::number(m_sweep) + QStringLiteral("%, ") +
                      QString::number(m_hosts.size()) + QStringLiteral(" live") +
                      (m_lookups > 0
                           ? QStringLiteral(", names ") + QString::number(m_lookups) + QLatin1Char('%')
                           : QString()));
    }

    std::mutex m_mutex;
    bool m_json;
    bool m_progress;
    std::vector<qint64> m_from;
    std::vector<qint64> m_handedOut;
    std::vector<TLiveHost> m_hosts;
    QString m_status;
    int m_sweep = 0;
    int m_lookups = 0;
    QElapsedTimer m_clock;
    QElapsedTimer m_lastProgress;
};

QJsonValue NameValue(const TLiveHost &host) {
    return host.Name.isNull() ? QJsonValue() : QJsonValue(host.Name);
}

QJsonArray AddressArray(const QStringList &addresses) {
    return QJsonArray::fromStringList(addresses);
}

QString AddressList(const QStringList &addresses) {
    return addresses.isEmpty() ? QStringLiteral("none") : addresses.join(QStringLiteral(", "));
}

} // namespace

int RunIPScan(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sends an ICMP echo to every address of the ranges and lists the hosts that answered, with the "
        "names their addresses have (reverse lookups), as the IP Scan tab does."));
    parser.addPositionalArgument(QStringLiteral("ipscan"), QString(), QStringLiteral("ipscan"));
    parser.addPositionalArgument(
        QStringLiteral("ranges"),
        QStringLiteral("Addresses to sweep, one range each: 198.51.100.7, 198.51.100.1-198.51.100.254, "
                       "198.51.100.1-254, or 198.51.100.0/24 (/16, /8: host octets 1 to 254). Host "
                       "octets go from 0 to 254."),
        QStringLiteral("range..."));
    const QCommandLineOption size = EchoSizeOption();
    const QCommandLineOption timeout = EchoTimeoutOption();
    const QCommandLineOption threads(
        QStringLiteral("threads"),
        QStringLiteral("Simultaneous ping threads: n + 1 echoes out at once (default 1; 254 sweeps a class "
                       "C at once)."),
        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption lookups(QStringLiteral("lookups"),
                                     QStringLiteral("Simultaneous DNS lookups: n + 1 at once (default 1)."),
                                     QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption noDns(QStringLiteral("no-dns"),
                                   QStringLiteral("Do not look up the names of the hosts that answered."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("One JSON object per line."));
    const QCommandLineOption compare(
        QStringLiteral("compare"),
        QStringLiteral("Also tell which hosts came up and which went away since an earlier --json ipscan."),
        QStringLiteral("file"));
    parser.addOptions({size, timeout, threads, lookups, noDns, json, compare});
    if (const int status = ParseCommand(parser, arguments, 1, 1000); status >= 0)
        return status;

    // Every check before the first echo.
    std::vector<TIPScanRange> ranges;
    for (const QString &text : parser.positionalArguments().mid(1)) {
        TIPScanRange range;
        if (const QString refusal = ParseIPScanRange(text, &range); !refusal.isEmpty())
            return UsageError(refusal);
        ranges.push_back(range);
    }
    TIPScanSettings settings;
    QString refusal;
    if (!ReadIcmpOption(parser, size, IcmpSizeField, &settings.PingSize, &refusal) ||
        !ReadIcmpOption(parser, timeout, IcmpTimeoutField, &settings.PingTimeOut, &refusal) ||
        !ReadIcmpOption(parser, threads, IPScanThreadsField, &settings.NBSimulThread, &refusal) ||
        !ReadIcmpOption(parser, lookups, IPScanLookupsField, &settings.NBSimulConnection, &refusal))
        return UsageError(refusal);
    settings.ReverseLookups = !parser.isSet(noDns);
    TEarlierIPScan earlier;
    const bool comparing = parser.isSet(compare);
    if (comparing)
        if (const QString reason = ReadEarlierIPScan(parser.value(compare), &earlier); !reason.isEmpty())
            return UsageError(reason);

    const bool asJson = parser.isSet(json);
    TIPScanPrinter printer(asJson, ranges);
    TIPScan scan(printer);
    {
        TProbePool probes(settings, settings.NBSimulThread + 1,
                          [&scan](const TIPScanProbe &probe) { scan.ProbeDone(probe); });
        printer.OnProbe = [&probes](const QString &address) { probes.Start(address); };
        scan.Run(settings, ranges, {}, [] { return InterruptRequested(); });
    }
    printer.EndProgress();

    const bool interrupted = InterruptRequested();
    std::vector<TLiveHost> hosts = printer.Hosts();
    std::sort(hosts.begin(), hosts.end(), [](const TLiveHost &a, const TLiveHost &b) {
        return AddressValue(a.Address) < AddressValue(b.Address);
    });
    QSet<QString> live;
    for (const TLiveHost &host : hosts)
        live.insert(host.Address);
    // An interrupted sweep did not probe every address: what it left is unknown.
    const bool compared = comparing && !interrupted;
    const THostChanges changes = compared ? CompareIPScans(earlier, ranges, live) : THostChanges();
    // A sweep that could send no echo ends with the reason as its status; one
    // that ran to its end, with an empty status.
    const QString failure = interrupted ? QString() : printer.StatusText();
    const int status = interrupted ? ExitInterrupted : hosts.empty() ? ExitNoResult : ExitDone;

    qint64 addresses = 0;
    for (const TIPScanRange &range : ranges)
        addresses += range.To - range.From + 1;
    if (asJson) {
        for (const QString &address : changes.CameUp)
            PrintJson({{QStringLiteral("type"), QStringLiteral("change")},
                       {QStringLiteral("address"), address},
                       {QStringLiteral("change"), QStringLiteral("came_up")}});
        for (const QString &address : changes.WentAway)
            PrintJson({{QStringLiteral("type"), QStringLiteral("change")},
                       {QStringLiteral("address"), address},
                       {QStringLiteral("change"), QStringLiteral("went_away")}});
        QJsonArray rangeArray, hostArray;
        for (const TIPScanRange &range : ranges)
            rangeArray.append(QJsonObject{{QStringLiteral("first"), FirstAddress(range)},
                                          {QStringLiteral("last"), LastAddress(range)}});
        for (const TLiveHost &host : hosts)
            hostArray.append(QJsonObject{{QStringLiteral("address"), host.Address},
                                         {QStringLiteral("ms"), host.Msecs},
                                         {QStringLiteral("name"), NameValue(host)}});
        QJsonObject summary{{QStringLiteral("type"), QStringLiteral("summary")},
                            {QStringLiteral("command"), QStringLiteral("ipscan")},
                            {QStringLiteral("ranges"), rangeArray},
                            {QStringLiteral("addresses"), addresses},
                            {QStringLiteral("probed"), printer.HandedOut()},
                            {QStringLiteral("live"), int(hosts.size())},
                            {QStringLiteral("hosts"), hostArray},
                            {QStringLiteral("size"), settings.PingSize},
                            {QStringLiteral("timeout_ms"), settings.PingTimeOut},
                            {QStringLiteral("threads"), settings.NBSimulThread},
                            {QStringLiteral("dns"), settings.ReverseLookups},
                            {QStringLiteral("lookups"), settings.NBSimulConnection},
                            {QStringLiteral("seconds"), printer.Seconds()},
                            {QStringLiteral("status"), failure},
                            {QStringLiteral("interrupted"), interrupted},
                            {QStringLiteral("exit"), status}};
        if (compared) {
            summary.insert(QStringLiteral("came_up"), AddressArray(changes.CameUp));
            summary.insert(QStringLiteral("went_away"), AddressArray(changes.WentAway));
        }
        PrintJson(summary);
    } else {
        // Aligned columns; a row without a name ends after its time.
        const auto row = [](const QString &address, const QString &msecs, const QString &name) -> QString {
            return address.leftJustified(16) + (name.isEmpty() ? msecs : msecs.leftJustified(7) + name);
        };
        if (!hosts.empty())
            PrintLine(row(QStringLiteral("ADDRESS"), QStringLiteral("MSECS"),
                          settings.ReverseLookups ? QStringLiteral("NAME") : QString()));
        for (const TLiveHost &host : hosts)
            PrintLine(row(host.Address, QString::number(host.Msecs), Printable(host.Name)));
        PrintLine(QString::number(hosts.size()) + QStringLiteral(" live of ") +
                  QString::number(printer.HandedOut()) + QStringLiteral(" addresses probed in ") +
                  QString::number(printer.Seconds(), 'f', 2) + QStringLiteral(" s") +
                  (interrupted ? QStringLiteral(", interrupted") : QString()));
        if (compared) {
            PrintLine(QStringLiteral("Came up: ") + AddressList(changes.CameUp));
            PrintLine(QStringLiteral("Went away: ") + AddressList(changes.WentAway));
        }
    }
    if (!failure.isEmpty())
        PrintError(failure);
    return status;
}

} // namespace cli
