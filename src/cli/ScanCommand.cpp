#include "cli/ScanCommand.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/IcmpCommand.h"
#include "cli/Interrupt.h"
#include "core/ScanCompare.h"
#include "portscan/PortList.h"
#include "portscan/PortScanEngine.h"
#include "portscan/ScanNumbers.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <climits>

namespace cli {

using qvx::ParsePorts;
using qvx::TEarlierScan;
using qvx::TScanChanges;

namespace {

// What a scan prints while it runs: each open port and what it sends, as found.
class TScanPrinter final : public TPortScanReport {
public:
    TScanPrinter(bool json, int total) : m_json(json), m_total(total), m_progress(StderrIsTerminal()) {
        m_clock.start();
    }

    void ScanBegins() override {
        if (!m_json)
            PrintLine(QStringLiteral("PORT   SERVICE              DATA"));
    }
    void AttemptStarted(qint32, int) override {}

    void AttemptAnswered(const TPortAnswer &answer) override {
        ++m_tried;
        if (!answer.Silent)
            ++m_answered;
        if (answer.Open) {
            m_open.insert(answer.Port);
            if (m_json)
                PrintJson({{QStringLiteral("type"), QStringLiteral("port")},
                           {QStringLiteral("port"), answer.Port},
                           {QStringLiteral("service"), answer.Service},
                           {QStringLiteral("peer"), answer.Peer},
                           {QStringLiteral("family"), FamilyJson(answer.Peer)}});
            else
                PrintLine(QString::number(answer.Port).leftJustified(6) + QLatin1Char(' ') +
                          answer.Service.leftJustified(20) + QLatin1Char(' ') + QStringLiteral("open"));
        }
        ShowProgress(false);
    }

    void DataReceived(const TPortData &data) override {
        if (m_json)
            PrintJson({{QStringLiteral("type"), QStringLiteral("data")},
                       {QStringLiteral("port"), data.Port},
                       {QStringLiteral("service"), data.Service},
                       {QStringLiteral("text"), data.Text}});
        else
            PrintLine(QString::number(data.Port).leftJustified(6) + QLatin1Char(' ') +
                      data.Service.leftJustified(20) + QLatin1Char(' ') + Printable(data.Text));
    }

    void LogLine(const QString &line) override {
        m_notes << line;
        if (m_json)
            PrintJson({{QStringLiteral("type"), QStringLiteral("note")}, {QStringLiteral("text"), line}});
        else
            PrintLine(QStringLiteral("# ") + line);
    }

    void Status(const QString &text) override { m_status = text; }

    // Clears the progress line (shown on a terminal only), or rewrites it at
    // most ten times a second.
    void ShowProgress(bool last) {
        if (!m_progress)
            return;
        if (last) {
            PrintProgress(QString());
            return;
        }
        if (m_lastProgress.isValid() && m_lastProgress.elapsed() < 100)
            return;
        m_lastProgress.start();
        const double seconds = std::max(0.001, m_clock.elapsed() / 1000.0);
        PrintProgress(QString::number(m_tried) + QLatin1Char('/') + QString::number(m_total) +
                      QStringLiteral(" ports, ") + QString::number(m_open.size()) +
                      QStringLiteral(" open, ") + QString::number(qRound64(m_tried / seconds)) +
                      QStringLiteral(" ports/s"));
    }

    const QSet<int> &Open() const { return m_open; }
    QString FullStatus() const { return m_status; }
    // The end's status without the notes already printed: each said once.
    QString StatusText() const {
        QStringList parts = m_status.split(QStringLiteral("; "), Qt::SkipEmptyParts);
        parts.removeIf([this](const QString &part) { return m_notes.contains(part); });
        return parts.join(QStringLiteral("; "));
    }
    // Ports that got an answer (open or refused), and that ended at all.
    qint64 Answered() const { return m_answered; }
    qint64 Tried() const { return m_tried; }
    double Seconds() const { return m_clock.elapsed() / 1000.0; }

private:
    bool m_json;
    int m_total;
    bool m_progress;
    QElapsedTimer m_clock;
    QElapsedTimer m_lastProgress;
    qint64 m_answered = 0;
    qint64 m_tried = 0;
    QSet<int> m_open;
    QStringList m_notes;
    QString m_status;
};

QJsonArray PortArray(const QList<int> &ports) {
    QJsonArray array;
    for (const int port : ports)
        array.append(port);
    return array;
}

QString PortList(const QList<int> &ports) {
    QStringList words;
    for (const int port : ports)
        words << QString::number(port);
    return words.isEmpty() ? QStringLiteral("none") : words.join(QStringLiteral(", "));
}

} // namespace

int RunScan(const TParsedCommand &parsed) {
    const QString host = parsed.Arguments().at(0).trimmed();
    if (host.isEmpty())
        return UsageError(QStringLiteral("you must enter a host"));
    if (parsed.Arguments().size() > 1 && parsed.IsSet("ports"))
        return UsageError(QStringLiteral("give the ports once: as an argument or with ") +
                          parsed.WrittenAs("ports"));
    const QString portText = parsed.Arguments().size() > 1 ? parsed.Arguments().at(1) : parsed.Value("ports");
    std::vector<int> ports;
    if (const QString refusal = ParsePorts(portText, &ports); !refusal.isEmpty())
        return UsageError(refusal);
    QString refusal;
    int connections = 0, timeoutMs = 0;
    if (!ReadNumber(parsed, "connections", 1, INT_MAX, &connections, &refusal) ||
        !ReadMilliseconds(parsed, "timeout", 0, kMaxAttemptTimeoutMs, &timeoutMs, &refusal))
        return UsageError(refusal);

    TEarlierScan earlier;
    const bool comparing = parsed.IsSet("compare");
    const QString compareFile = parsed.Value("compare");
    if (comparing) {
        if (const QString reason = ReadEarlierScan(compareFile, &earlier); !reason.isEmpty())
            return UsageError(reason);
        if (earlier.Host.compare(host, Qt::CaseInsensitive) != 0)
            return UsageError(QStringLiteral("'") + compareFile + QStringLiteral("' is a scan of ") +
                              earlier.Host + QStringLiteral(", not of ") + host);
    }

    // A name that is not found is a usage error, as for ping and traceroute;
    // the engine then tries every address of the host, of either family
    // unless -4 or -6 says which.
    if (const QString wrongFamily = FamilyRefusal(parsed, host); !wrongFamily.isEmpty())
        return UsageError(wrongFamily);
    const TAddressFamily family = RequestedFamily(parsed);
    QString address;
    const TIcmpTarget target = ResolveIcmpHost(host, &address, family);
    if (target == TIcmpTarget::NotFound)
        return UsageError(QStringLiteral("Host to scan '") + host + QStringLiteral("' not found") +
                          FamilyNote(parsed));

    TPortScanSettings settings;
    settings.Host = host;
    settings.Family = family;
    settings.StartPort = ports.front();
    settings.StopPort = ports.back();
    settings.Ports.assign(ports.begin(), ports.end());
    settings.MaxPending = connections;
    settings.AttemptTimeoutMs = timeoutMs;
    settings.ViewData = !parsed.IsSet("no-data");
    settings.ChargenProtect = !parsed.IsSet("no-chargen-protection");
    const bool asJson = parsed.Json();
    TScanPrinter printer(asJson, int(ports.size()));
    TPortScanEngine engine(settings, printer, [] { return InterruptRequested(); });
    if (target == TIcmpTarget::Resolved)
        engine.Run();
    printer.ShowProgress(true);

    const bool interrupted = InterruptRequested();
    QList<int> open = printer.Open().values();
    std::sort(open.begin(), open.end());
    // An interrupted scan did not try every port: what it did not try has not changed.
    const bool compared = comparing && !interrupted;
    const TScanChanges changes = compared ? CompareScans(earlier, ports, printer.Open()) : TScanChanges();
    const int status = interrupted ? ExitInterrupted : printer.Answered() > 0 ? ExitDone : ExitNoResult;
    const QString statusText = printer.StatusText();

    if (asJson) {
        for (const int port : changes.NewlyOpen)
            PrintJson({{QStringLiteral("type"), QStringLiteral("change")},
                       {QStringLiteral("port"), port},
                       {QStringLiteral("change"), QStringLiteral("newly_open")}});
        for (const int port : changes.NoLongerOpen)
            PrintJson({{QStringLiteral("type"), QStringLiteral("change")},
                       {QStringLiteral("port"), port},
                       {QStringLiteral("change"), QStringLiteral("no_longer_open")}});
        const QString reached = printer.Answered() > 0 ? address : QString();
        QJsonObject summary{
            {QStringLiteral("type"), QStringLiteral("summary")},
            {QStringLiteral("command"), QStringLiteral("scan")},
            {QStringLiteral("host"), host},
            {QStringLiteral("address"), reached.isEmpty() ? QJsonValue() : QJsonValue(reached)},
            {QStringLiteral("family"), FamilyJson(reached)},
            {QStringLiteral("ports"), portText.trimmed()},
            {QStringLiteral("start"), ports.front()},
            {QStringLiteral("stop"), ports.back()},
            {QStringLiteral("connections"), engine.EffectiveMaxPending()},
            {QStringLiteral("answered"), printer.Answered()},
            {QStringLiteral("tried"), printer.Tried()},
            {QStringLiteral("open"), PortArray(open)},
            {QStringLiteral("counts"), QJsonObject{{QStringLiteral("open"), engine.OpenCount()},
                                                   {QStringLiteral("refused"), engine.RefusedCount()},
                                                   {QStringLiteral("silent"), engine.SilentCount()}}},
            {QStringLiteral("seconds"), printer.Seconds()},
            {QStringLiteral("status"), printer.FullStatus()},
            {QStringLiteral("interrupted"), interrupted},
            {QStringLiteral("exit"), status}};
        if (compared) {
            summary.insert(QStringLiteral("newly_open"), PortArray(changes.NewlyOpen));
            summary.insert(QStringLiteral("no_longer_open"), PortArray(changes.NoLongerOpen));
        }
        PrintJson(summary);
    } else {
        PrintLine(QString::number(open.size()) + QStringLiteral(" open of ") +
                  QString::number(printer.Tried()) + QStringLiteral(" ports tried on ") +
                  TargetText(host, address) + QStringLiteral(" in ") +
                  QString::number(printer.Seconds(), 'f', 2) + QStringLiteral(" s") +
                  (interrupted ? QStringLiteral(", interrupted") : QString()));
        if (compared) {
            PrintLine(QStringLiteral("Newly open: ") + PortList(changes.NewlyOpen));
            PrintLine(QStringLiteral("No longer open: ") + PortList(changes.NoLongerOpen));
        }
    }
    if (!statusText.isEmpty())
        PrintError(statusText);
    return status;
}

} // namespace cli
