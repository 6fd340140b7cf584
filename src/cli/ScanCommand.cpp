#include "cli/ScanCommand.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/Interrupt.h"
#include "cli/ScanCompare.h"
#include "portscan/PortScanEngine.h"
#include "portscan/ScanNumbers.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace cli {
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
        ++m_answered;
        if (answer.Open) {
            m_open.insert(answer.Port);
            m_address = answer.Peer;
            if (m_json)
                PrintJson({{QStringLiteral("type"), QStringLiteral("port")},
                           {QStringLiteral("port"), answer.Port},
                           {QStringLiteral("service"), answer.Service},
                           {QStringLiteral("peer"), answer.Peer}});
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
        PrintProgress(QString::number(m_answered) + QLatin1Char('/') + QString::number(m_total) +
                      QStringLiteral(" ports, ") + QString::number(m_open.size()) +
                      QStringLiteral(" open, ") + QString::number(qRound64(m_answered / seconds)) +
                      QStringLiteral(" ports/s"));
    }

    const QSet<int> &Open() const { return m_open; }
    QString Address() const { return m_address; }
    QString StatusText() const { return m_status; }
    qint64 Answered() const { return m_answered; }
    double Seconds() const { return m_clock.elapsed() / 1000.0; }

private:
    bool m_json;
    int m_total;
    bool m_progress;
    QElapsedTimer m_clock;
    QElapsedTimer m_lastProgress;
    qint64 m_answered = 0;
    QSet<int> m_open;
    QString m_address;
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

int RunScan(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tries every TCP port of RANGE on HOST and tells which accept a connection, with what "
                       "they send."));
    parser.addPositionalArgument(QStringLiteral("scan"), QStringLiteral("The port scan."),
                                 QStringLiteral("scan"));
    parser.addPositionalArgument(QStringLiteral("host"), QStringLiteral("Host name or address to scan."));
    parser.addPositionalArgument(QStringLiteral("range"),
                                 QStringLiteral("Ports START-STOP, or one PORT (default 1-500)."),
                                 QStringLiteral("[range]"));
    const QCommandLineOption connections({QStringLiteral("c"), QStringLiteral("connections")},
                                         QStringLiteral("Simultaneous connections (default 1)."),
                                         QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("Give up an attempt that gets no answer within MS milliseconds (default 2000; 0: the "
                       "system's connect time-out)."),
        QStringLiteral("ms"), QStringLiteral("2000"));
    const QCommandLineOption noData(QStringLiteral("no-data"),
                                    QStringLiteral("Do not read what open ports send."));
    const QCommandLineOption noChargen(
        QStringLiteral("no-chargen-protection"),
        QStringLiteral(
            "Read the character generator (port 19) like any port instead of closing it at once."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("One JSON object per line."));
    const QCommandLineOption compare(QStringLiteral("compare"),
                                     QStringLiteral("Also tell what changed since an earlier --json scan."),
                                     QStringLiteral("file"));
    parser.addOptions({connections, timeout, noData, noChargen, json, compare});
    if (const int status = ParseCommand(parser, arguments, 1, 2); status >= 0)
        return status;

    const QStringList given = parser.positionalArguments().mid(1);
    const QString host = given.at(0).trimmed();
    if (host.isEmpty())
        return UsageError(QStringLiteral("Error : you must enter a host"));
    // START-STOP, or one port for both.
    const QString range = given.value(1, QStringLiteral("1-500"));
    const qsizetype dash = range.indexOf(QLatin1Char('-'));
    const QString startText = dash < 0 ? range : range.left(dash);
    const QString stopText = dash < 0 ? range : range.mid(dash + 1);
    TScanNumbers numbers;
    if (const QString refusal =
            ReadScanNumbers(startText, stopText, parser.value(connections), parser.value(timeout), &numbers);
        !refusal.isEmpty())
        return UsageError(refusal);

    TEarlierScan earlier;
    const bool comparing = parser.isSet(compare);
    if (comparing) {
        if (const QString reason = ReadEarlierScan(parser.value(compare), &earlier); !reason.isEmpty())
            return UsageError(reason);
        if (earlier.Host.compare(host, Qt::CaseInsensitive) != 0)
            return UsageError(QStringLiteral("Error : '") + parser.value(compare) +
                              QStringLiteral("' is a scan of ") + earlier.Host + QStringLiteral(", not of ") +
                              host);
    }

    TPortScanSettings settings;
    settings.Host = host;
    settings.StartPort = numbers.StartPort;
    settings.StopPort = numbers.StopPort;
    settings.MaxPending = numbers.MaxPending;
    settings.AttemptTimeoutMs = numbers.AttemptTimeoutMs;
    settings.ViewData = !parser.isSet(noData);
    settings.ChargenProtect = !parser.isSet(noChargen);
    const bool asJson = parser.isSet(json);
    TScanPrinter printer(asJson, std::max(0, numbers.StopPort - numbers.StartPort + 1));
    TPortScanEngine engine(settings, printer, [] { return InterruptRequested(); });
    engine.Run();
    printer.ShowProgress(true);

    const bool interrupted = InterruptRequested();
    QList<int> open = printer.Open().values();
    std::sort(open.begin(), open.end());
    // An interrupted scan did not try every port: what it did not try has not changed.
    const bool compared = comparing && !interrupted;
    const TScanChanges changes =
        compared ? CompareScans(earlier, numbers.StartPort, numbers.StopPort, printer.Open())
                 : TScanChanges();
    const int status = interrupted ? ExitInterrupted : engine.Succeeded() ? ExitDone : ExitNoResult;

    if (asJson) {
        for (const int port : changes.NewlyOpen)
            PrintJson({{QStringLiteral("type"), QStringLiteral("change")},
                       {QStringLiteral("port"), port},
                       {QStringLiteral("change"), QStringLiteral("newly_open")}});
        for (const int port : changes.NoLongerOpen)
            PrintJson({{QStringLiteral("type"), QStringLiteral("change")},
                       {QStringLiteral("port"), port},
                       {QStringLiteral("change"), QStringLiteral("no_longer_open")}});
        QJsonObject summary{
            {QStringLiteral("type"), QStringLiteral("summary")},
            {QStringLiteral("command"), QStringLiteral("scan")},
            {QStringLiteral("host"), host},
            {QStringLiteral("address"), printer.Address()},
            {QStringLiteral("start"), numbers.StartPort},
            {QStringLiteral("stop"), numbers.StopPort},
            {QStringLiteral("connections"), engine.EffectiveMaxPending()},
            {QStringLiteral("answered"), printer.Answered()},
            {QStringLiteral("open"), PortArray(open)},
            {QStringLiteral("counts"), QJsonObject{{QStringLiteral("open"), engine.OpenCount()},
                                                   {QStringLiteral("refused"), engine.RefusedCount()},
                                                   {QStringLiteral("silent"), engine.SilentCount()}}},
            {QStringLiteral("seconds"), printer.Seconds()},
            {QStringLiteral("status"), printer.StatusText()},
            {QStringLiteral("interrupted"), interrupted},
            {QStringLiteral("exit"), status}};
        if (compared) {
            summary.insert(QStringLiteral("newly_open"), PortArray(changes.NewlyOpen));
            summary.insert(QStringLiteral("no_longer_open"), PortArray(changes.NoLongerOpen));
        }
        PrintJson(summary);
    } else {
        PrintLine(QString::number(open.size()) + QStringLiteral(" open of ") +
                  QString::number(printer.Answered()) + QStringLiteral(" ports tried on ") + host +
                  (printer.Address().isEmpty() || printer.Address() == host
                       ? QString()
                       : QStringLiteral(" (") + printer.Address() + QLatin1Char(')')) +
                  QStringLiteral(" in ") + QString::number(printer.Seconds(), 'f', 2) + QStringLiteral(" s") +
                  (interrupted ? QStringLiteral(", interrupted") : QString()));
        if (compared) {
            PrintLine(QStringLiteral("Newly open: ") + PortList(changes.NewlyOpen));
            PrintLine(QStringLiteral("No longer open: ") + PortList(changes.NoLongerOpen));
        }
    }
    if (!printer.StatusText().isEmpty() && !asJson)
        PrintError(printer.StatusText());
    return status;
}

} // namespace cli
