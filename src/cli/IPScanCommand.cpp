#include "cli/IPScanCommand.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/IPScanLink.h"
#include "cli/IcmpCommand.h"
#include "cli/Interrupt.h"
#include "cli/ProbePool.h"
#include "core/ScanCompare.h"
#include "icmp/IPScanTargets.h"
#include "icmp/IcmpInput.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>

namespace cli {

using namespace qvx::ipscan;
using qvx::TEarlierIPScan;
using qvx::THostChanges;

namespace {

const QString WaitingForName = QStringLiteral("Waiting for DNS reply...");

struct TLiveHost {
    QString Address;
    qint64 Micros = 0;
    // Null until the lookup ends; empty when it failed.
    QString Name;
};

// What an IP scan prints while it runs: each host as it answers, then each
// name as its lookup ends. Probe ends come from the probing threads (one at
// a time), the rest from the scan's own thread: one lock.
class TIPScanPrinter final : public TIPScanReport {
public:
    TIPScanPrinter(bool json, bool names) : m_json(json), m_names(names), m_progress(StderrIsTerminal()) {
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
    void SetRangeCell(int, TIPScanRangeCell, const QString &) override {}
    void Replied(const TIPScanProbe &probe) override {
        std::lock_guard lock(m_mutex);
        m_hosts.push_back({probe.Address, probe.RoundTripUs, QString()});
        if (m_json) {
            PrintJson({{QStringLiteral("type"), QStringLiteral("host")},
                       {QStringLiteral("address"), probe.Address},
                       {QStringLiteral("family"), FamilyJson(probe.Address)},
                       {QStringLiteral("time_ms"), Milliseconds(probe.RoundTripUs)}});
            return;
        }
        if (m_hosts.size() == 1)
            PrintLine(QStringLiteral("ADDRESS").leftJustified(16) + QStringLiteral("TIME"));
        PrintLine(probe.Address.leftJustified(16) + MillisecondsText(probe.RoundTripUs) +
                  QStringLiteral(" ms"));
    }
    void AddResult(const QString &, const QString &, const QString &) override {}
    void SetResultName(int row, const QString &text) override {
        std::lock_guard lock(m_mutex);
        if (text == WaitingForName || row < 0 || size_t(row) >= m_hosts.size())
            return;
        TLiveHost &host = m_hosts[size_t(row)];
        // Empty, not null: the lookup ended without a name.
        host.Name = text.isNull() ? QStringLiteral("") : text;
        if (m_json) {
            PrintJson({{QStringLiteral("type"), QStringLiteral("name")},
                       {QStringLiteral("address"), host.Address},
                       {QStringLiteral("name"), host.Name}});
            return;
        }
        if (host.Name.isEmpty())
            return;
        if (!m_namesShown) {
            m_namesShown = true;
            PrintLine(QStringLiteral("ADDRESS").leftJustified(16) + QStringLiteral("NAME"));
        }
        PrintLine(host.Address.leftJustified(16) + Printable(host.Name));
    }
    void StartProbe(const QString &address) override {
        {
            std::lock_guard lock(m_mutex);
            ++m_handedOut;
        }
        OnProbe(address);
    }

    void EndProgress() {
        if (m_progress)
            PrintProgress(QString());
    }

    std::vector<TLiveHost> Hosts() const { return m_hosts; }
    // The engine's last status: empty after a whole sweep, else why it ended.
    QString StatusText() const { return m_status; }
    qint64 HandedOut() const { return m_handedOut; }
    double Seconds() const { return m_clock.elapsed() / 1000.0; }

private:
    // At most ten times a second, on a terminal only.
    void ShowProgress() {
        if (!m_progress || (m_lastProgress.isValid() && m_lastProgress.elapsed() < 100))
            return;
        m_lastProgress.start();
        PrintProgress(QStringLiteral("sweep ") + QString::number(m_sweep) + QStringLiteral("%, ") +
                      QString::number(m_hosts.size()) + QStringLiteral(" live") +
                      (m_names && m_lookups > 0
                           ? QStringLiteral(", names ") + QString::number(m_lookups) + QLatin1Char('%')
                           : QString()));
    }

    std::mutex m_mutex;
    bool m_json;
    bool m_names;
    bool m_progress;
    bool m_namesShown = false;
    qint64 m_handedOut = 0;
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

QString AddressList(const QStringList &addresses) {
    return addresses.isEmpty() ? QStringLiteral("none") : addresses.join(QStringLiteral(", "));
}

// Targets of a file, one a line; blank lines and # comments are skipped; "-"
// is standard input.
QString ReadTargetFile(const QString &path, QStringList *targets) {
    QFile file(path);
    const bool open = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly | QIODevice::Text)
                                                 : file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (!open)
        return QStringLiteral("cannot read '") + path + QStringLiteral("': ") + file.errorString();
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(4096)).section(QLatin1Char('#'), 0, 0).trimmed();
        for (const QString &target : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            targets->append(target);
    }
    return QString();
}

// The blocks of the targets, names looked up (a name's IPv4 address when it
// has one, else its IPv6 one, or that of the family -4 / -6 ask for); on
// failure the refusal and the exit status (2, or 130 when Ctrl-C ended a lookup).
int ReadTargets(const TParsedCommand &parsed, const QStringList &targets, std::vector<TIPScanBlock> *blocks,
                std::vector<TIPScanBlock6> *blocks6, QString *refusal) {
    const TAddressFamily family = RequestedFamily(parsed);
    for (const QString &text : targets) {
        TIPScanBlock block;
        TIPScanBlock6 block6;
        TTargetKind kind = TTargetKind::Block;
        if (const QString problem = ParseIPScanTarget(text, &block, &kind, &block6); !problem.isEmpty()) {
            *refusal = problem;
            return ExitUsage;
        }
        if (kind == TTargetKind::Name) {
            QString address;
            const TIcmpTarget found = ResolveEchoHost(text.trimmed(), &address, family);
            if (found == TIcmpTarget::Interrupted)
                return ExitInterrupted;
            if (found == TIcmpTarget::NotFound ||
                !ParseIPScanTarget(address, &block, &kind, &block6).isEmpty()) {
                *refusal = QStringLiteral("Host '") + text.trimmed() + QStringLiteral("' not found") +
                           FamilyNote(parsed);
                return ExitUsage;
            }
        } else if (family != TAddressFamily::Any &&
                   (kind == TTargetKind::Block6) != (family == TAddressFamily::IPv6)) {
            // -4 / -6: the targets of the other family are refused, as addresses are.
            *refusal = family == TAddressFamily::IPv4
                           ? parsed.WrittenAs("ipv4") + QStringLiteral(" asks for IPv4, and '") +
                                 text.trimmed() + QStringLiteral("' is IPv6")
                           : parsed.WrittenAs("ipv6") + QStringLiteral(" asks for IPv6, and '") +
                                 text.trimmed() + QStringLiteral("' is IPv4");
            return ExitUsage;
        }
        if (kind == TTargetKind::Block6)
            blocks6->push_back(block6);
        else
            blocks->push_back(block);
    }
    return ExitDone;
}

// Overlapping targets are swept once: IPv4 blocks merged, IPv6 ones cut
// where they overlap (merged, they could pass the most a range may hold).
void MergeBlocks(std::vector<TIPScanBlock> &blocks, std::vector<TIPScanBlock6> &blocks6) {
    std::sort(blocks.begin(), blocks.end(),
              [](const TIPScanBlock &a, const TIPScanBlock &b) { return a.First < b.First; });
    std::vector<TIPScanBlock> merged;
    for (const TIPScanBlock &block : blocks) {
        if (!merged.empty() && qint64(block.First) <= qint64(merged.back().Last) + 1)
            merged.back().Last = std::max(merged.back().Last, block.Last);
        else
            merged.push_back(block);
    }
    blocks = std::move(merged);
    std::sort(blocks6.begin(), blocks6.end(),
              [](const TIPScanBlock6 &a, const TIPScanBlock6 &b) { return a.First < b.First; });
    std::vector<TIPScanBlock6> cut;
    for (TIPScanBlock6 block : blocks6) {
        if (!cut.empty() && block.First <= cut.back().Last) {
            if (block.Last <= cut.back().Last)
                continue; // inside the last one
            block.First = qvx::ipscan::Plus(cut.back().Last, 1);
        }
        cut.push_back(block);
    }
    blocks6 = std::move(cut);
}

} // namespace

int RunIPScan(const TParsedCommand &parsed) {
    if (parsed.IsSet("link"))
        return RunLinkScan(parsed);
    // Every check before the first echo.
    QStringList targets = parsed.Arguments();
    if (targets.isEmpty() && !parsed.IsSet("file"))
        return UsageError(QStringLiteral("missing TARGET... argument"));
    if (parsed.IsSet("file"))
        if (const QString reason = ReadTargetFile(parsed.Value("file"), &targets); !reason.isEmpty())
            return UsageError(reason);
    if (targets.isEmpty())
        return UsageError(QStringLiteral("no target: give addresses, ranges, blocks or names, or --file"));
    TIPScanSettings settings;
    QString refusal;
    qint64 most = 0;
    if (!ReadIcmpNumber(parsed, "size", IcmpSizeField, &settings.PingSize, &refusal) ||
        !ReadMilliseconds(parsed, "timeout", 1, INT_MAX, &settings.PingTimeOut, &refusal) ||
        !ReadIcmpNumber(parsed, "threads", IPScanThreadsField, &settings.NBSimulThread, &refusal) ||
        !ReadIcmpNumber(parsed, "lookups", IPScanLookupsField, &settings.NBSimulConnection, &refusal) ||
        !ReadNumber(parsed, "max-addresses", 1, qint64(1) << 32, &most, &refusal))
        return UsageError(refusal);
    settings.ReverseLookups = !parsed.IsSet("no-dns");
    TEarlierIPScan earlier;
    const bool comparing = parsed.IsSet("compare");
    if (comparing)
        if (const QString reason = ReadEarlierIPScan(parsed.Value("compare"), &earlier); !reason.isEmpty())
            return UsageError(reason);
    std::vector<TIPScanBlock> blocks;
    std::vector<TIPScanBlock6> blocks6;
    if (const int status = ReadTargets(parsed, targets, &blocks, &blocks6, &refusal); status != ExitDone) {
        if (!refusal.isEmpty())
            PrintError(refusal);
        return status;
    }
    MergeBlocks(blocks, blocks6);
    qint64 addresses = 0;
    for (const TIPScanBlock &block : blocks)
        addresses += qint64(block.Last) - block.First + 1;
    for (const TIPScanBlock6 &block : blocks6)
        addresses += qint64(qvx::ipscan::Count6(block.First, block.Last).value_or(0));
    if (addresses > most)
        return UsageError(QString::number(addresses) + QStringLiteral(" addresses to sweep, more than ") +
                          QString::number(most) + QStringLiteral(" (raise --max-addresses to sweep them)"));

    const bool asJson = parsed.Json();
    TIPScanPrinter printer(asJson, settings.ReverseLookups);
    TIPScan scan(printer);
    {
        TProbePool probes(settings, settings.NBSimulThread + 1,
                          [&scan](const TIPScanProbe &probe) { scan.ProbeDone(probe); });
        printer.OnProbe = [&probes](const QString &address) { probes.Start(address); };
        scan.Run(settings, blocks, blocks6, [] { return InterruptRequested(); });
    }
    printer.EndProgress();

    const bool interrupted = InterruptRequested();
    std::vector<TLiveHost> hosts = printer.Hosts();
    std::sort(hosts.begin(), hosts.end(),
              [](const TLiveHost &a, const TLiveHost &b) { return AddressLess(a.Address, b.Address); });
    QSet<QString> live;
    for (const TLiveHost &host : hosts)
        live.insert(host.Address);
    // An interrupted sweep did not probe every address: what it left is unknown.
    const bool compared = comparing && !interrupted;
    const THostChanges changes = compared ? CompareIPScans(earlier, blocks, blocks6, live) : THostChanges();
    // A sweep that could send no echo ends with the reason as its status; one
    // that ran to its end, with an empty status.
    const QString failure = interrupted ? QString() : printer.StatusText();
    const int status = interrupted ? ExitInterrupted : hosts.empty() ? ExitNoResult : ExitDone;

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
        for (const TIPScanBlock &block : blocks)
            rangeArray.append(QJsonObject{{QStringLiteral("first"), AddressText(block.First)},
                                          {QStringLiteral("last"), AddressText(block.Last)}});
        for (const TIPScanBlock6 &block : blocks6)
            rangeArray.append(QJsonObject{{QStringLiteral("first"), qvx::ipscan::Address6Text(block.First)},
                                          {QStringLiteral("last"), qvx::ipscan::Address6Text(block.Last)}});
        for (const TLiveHost &host : hosts)
            hostArray.append(QJsonObject{{QStringLiteral("address"), host.Address},
                                         {QStringLiteral("family"), FamilyJson(host.Address)},
                                         {QStringLiteral("time_ms"), Milliseconds(host.Micros)},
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
            summary.insert(QStringLiteral("came_up"), QJsonArray::fromStringList(changes.CameUp));
            summary.insert(QStringLiteral("went_away"), QJsonArray::fromStringList(changes.WentAway));
        }
        PrintJson(summary);
    } else {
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
