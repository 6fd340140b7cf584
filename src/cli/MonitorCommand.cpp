#include "cli/MonitorCommand.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/IcmpCommand.h"
#include "cli/Interrupt.h"
#include "icmp/EventWait.h"
#include "icmp/IcmpInput.h"
#include "icmp/PingTrack.h"
#include "notify/NotifyCommand.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <climits>

namespace cli {
namespace {

const QString NotFound = QStringLiteral("Not found");

enum class THostState { Unknown, Up, Down, NotFound };

QString StateName(THostState state) {
    switch (state) {
    case THostState::Up:
        return QStringLiteral("up");
    case THostState::Down:
        return QStringLiteral("down");
    case THostState::NotFound:
        return QStringLiteral("not_found");
    case THostState::Unknown:
        break;
    }
    return QString();
}

// One server row of the monitor, as the tab's list holds it.
struct TMonitorRow {
    std::array<QString, 7> Cells;
    int Image = -1;
    // What the last round's report said of it.
    THostState Reported = THostState::Unknown;

    QString Cell(TPingTrackColumn column) const { return Cells[size_t(column)]; }
    THostState State() const {
        if (Cell(TPingTrackColumn::IPAddress) == NotFound)
            return THostState::NotFound;
        if (Image == PingTrackImageUp)
            return THostState::Up;
        return Image < 0 ? THostState::Unknown : THostState::Down;
    }
};

// Keeps the rows the monitor reads and writes; at the end of each round
// prints the hosts whose state changed, then the round's alerts.
class TMonitorPrinter final : public TPingTrackReport {
public:
    // exec: the command run at each alert (--exec), empty for none.
    TMonitorPrinter(const QStringList &hosts, bool json, const QString &exec)
        : m_json(json), m_progress(StderrIsTerminal()), m_exec(exec) {
        for (const QString &host : hosts) {
            TMonitorRow row;
            row.Cells[size_t(TPingTrackColumn::Server)] = host;
            m_rows.push_back(row);
        }
    }

    void SetStatus(const QString &text) override {
        m_status = text;
        if (m_progress)
            PrintProgress(text.isEmpty() ? QString()
                                         : QStringLiteral("round ") + QString::number(m_round + 1) +
                                               QStringLiteral(": ") + text);
    }
    void SetRound(int round) override {
        if (round > 0)
            RoundEnded(round);
        m_round = round;
    }
    void SetGauge(int) override {}
    int RowCount() override { return int(m_rows.size()); }
    TPingTrackRow Row(int row) override {
        m_current = row;
        const TMonitorRow &r = m_rows.at(size_t(row));
        return {r.Cell(TPingTrackColumn::Server), r.Cell(TPingTrackColumn::IPAddress),
                r.Cell(TPingTrackColumn::Error), r.Image};
    }
    void SetCell(int row, TPingTrackColumn column, const QString &text) override {
        m_rows.at(size_t(row)).Cells[size_t(column)] = text;
    }
    void SetImage(int row, int image) override { m_rows.at(size_t(row)).Image = image; }
    // The text the tab hands to the notifications, kept for the round's end;
    // the command of --exec gets it at once, as the tab's command channel does.
    void Notify(const QString &text) override {
        m_alerts.push_back({m_current, text});
        if (m_exec.isEmpty())
            return;
        const QString program = NotifyCommandLine(m_exec, text).value(0);
        CommandSendThread(
            m_exec, text, QCoreApplication::instance(), [program](const TCommandOutcome &outcome) {
                if (!outcome.Succeeded())
                    PrintError(QStringLiteral("--exec: ") + program + QLatin1Char(' ') + outcome.Describe());
            });
    }
    // Ctrl-C ends the pause at once.
    void Pause(qint64 ms) override {
        const QDeadlineTimer end(ms);
        ServeEventsUntil([&end] { return end.hasExpired(); }, [] { return InterruptRequested(); });
    }

    QString StatusText() const { return m_status; }
    int Count(THostState state) const {
        return int(std::count_if(m_rows.begin(), m_rows.end(),
                                 [state](const TMonitorRow &row) { return row.Reported == state; }));
    }
    QJsonArray HostArray() const {
        QJsonArray hosts;
        for (const TMonitorRow &row : m_rows)
            hosts.append(QJsonObject{{QStringLiteral("host"), row.Cell(TPingTrackColumn::Server)},
                                     {QStringLiteral("address"), AddressOf(row)},
                                     {QStringLiteral("family"), FamilyJson(AddressOf(row))},
                                     {QStringLiteral("state"), StateName(row.Reported)},
                                     {QStringLiteral("timeouts"), Timeouts(row)}});
        return hosts;
    }
    void EndProgress() {
        if (m_progress)
            PrintProgress(QString());
    }

private:
    static QString AddressOf(const TMonitorRow &row) {
        const QString address = row.Cell(TPingTrackColumn::IPAddress);
        return address == NotFound ? QString() : address;
    }
    static int Timeouts(const TMonitorRow &row) {
        return row.State() == THostState::Down ? row.Cell(TPingTrackColumn::Error).toInt() : 0;
    }

    void RoundEnded(int round) {
        EndProgress();
        for (TMonitorRow &row : m_rows) {
            const THostState state = row.State();
            if (state == THostState::Unknown || state == row.Reported)
                continue;
            PrintChange(round, row, state);
            row.Reported = state;
        }
        for (const auto &[index, text] : m_alerts) {
            const TMonitorRow &row = m_rows.at(size_t(index));
            if (m_json)
                PrintJson({{QStringLiteral("type"), QStringLiteral("alert")},
                           {QStringLiteral("time"), TimeStamp()},
                           {QStringLiteral("round"), round},
                           {QStringLiteral("host"), row.Cell(TPingTrackColumn::Server)},
                           {QStringLiteral("address"), AddressOf(row)},
                           {QStringLiteral("family"), FamilyJson(AddressOf(row))},
                           {QStringLiteral("timeouts"), Timeouts(row)},
                           {QStringLiteral("text"), text}});
            else
                PrintLine(TimeStamp() + QLatin1Char(' ') + QString::number(round).leftJustified(6) +
                          QStringLiteral("ALERT ") + Printable(text));
        }
        m_alerts.clear();
        if (m_json)
            PrintJson({{QStringLiteral("type"), QStringLiteral("round")},
                       {QStringLiteral("time"), TimeStamp()},
                       {QStringLiteral("round"), round},
                       {QStringLiteral("up"), Count(THostState::Up)},
                       {QStringLiteral("down"), Count(THostState::Down)},
                       {QStringLiteral("not_found"), Count(THostState::NotFound)}});
    }

    void PrintChange(int round, const TMonitorRow &row, THostState state) {
        const QString host = row.Cell(TPingTrackColumn::Server);
        const QString message = state == THostState::Up ? QString()
                                : state == THostState::NotFound
                                    ? QStringLiteral("Host '") + host + QStringLiteral("' not found")
                                    : row.Cell(TPingTrackColumn::ErrorMessage);
        if (m_json) {
            QJsonObject change{{QStringLiteral("type"), QStringLiteral("change")},
                               {QStringLiteral("time"), TimeStamp()},
                               {QStringLiteral("round"), round},
                               {QStringLiteral("host"), host},
                               {QStringLiteral("address"), AddressOf(row)},
                               {QStringLiteral("family"), FamilyJson(AddressOf(row))},
                               {QStringLiteral("state"), StateName(state)},
                               {QStringLiteral("previous"), row.Reported == THostState::Unknown
                                                                ? QJsonValue()
                                                                : QJsonValue(StateName(row.Reported))},
                               {QStringLiteral("timeouts"), Timeouts(row)}};
            if (state == THostState::Up)
                change.insert(QStringLiteral("time_ms"),
                              row.Cell(TPingTrackColumn::Time).section(QLatin1Char(' '), 0, 0).toInt());
            else
                change.insert(QStringLiteral("message"), message);
            PrintJson(change);
            return;
        }
        if (!m_header) {
            m_header = true;
            PrintLine(
                QStringLiteral("TIME").leftJustified(25) +
                QStringLiteral("ROUND HOST                             ADDRESS         STATE      TIME      "
                               "MESSAGE"));
        }
        const QString line = TimeStamp().leftJustified(25) + QString::number(round).leftJustified(6) +
                             Printable(host).leftJustified(32) + QLatin1Char(' ') +
                             AddressOf(row).leftJustified(15) + QLatin1Char(' ') +
                             StateName(state).leftJustified(10) + QLatin1Char(' ') +
                             row.Cell(TPingTrackColumn::Time).leftJustified(9) + QLatin1Char(' ') + message;
        PrintLine(line.trimmed());
    }

    bool m_json;
    bool m_progress;
    QString m_exec;
    bool m_header = false;
    std::vector<TMonitorRow> m_rows;
    std::vector<std::pair<int, QString>> m_alerts;
    int m_round = 0;
    int m_current = 0;
    QString m_status;
};

// Hosts of a file, one a line; blank lines and lines starting with # are skipped.
QString ReadHostFile(const QString &path, QStringList *hosts) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("Error : cannot read '") + path + QStringLiteral("': ") + file.errorString();
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            hosts->append(line);
    }
    return QString();
}

// Why the command of --exec cannot run, checked before the first echo rather
// than at the first alert; empty when it can.
QString ExecRefusal(const TParsedCommand &parsed, int alertAfter) {
    const QStringList line = NotifyCommandLine(parsed.Value("exec"), QString());
    if (line.isEmpty())
        return QStringLiteral("--exec: the command is empty");
    if (alertAfter <= 0)
        return QStringLiteral("--exec runs at an alert: give --alert-after N too");
    const QString program = line.first();
    const bool found = program.contains(QLatin1Char('/'))
                           ? QFileInfo(program).isFile() && QFileInfo(program).isExecutable()
                           : !QStandardPaths::findExecutable(program).isEmpty();
    return found ? QString() : QStringLiteral("--exec: ") + program + QStringLiteral(": no such program");
}

// The commands that alerts started end before the summary, each within its
// bound; Ctrl-C stops them. What they came to is printed.
void EndAlertCommands() {
    const QDeadlineTimer bound(qvx::CommandWaitMs() + 2000);
    ServeEventsUntil([] { return qvx::RunningNotificationSenders() == 0; },
                     [&bound] { return InterruptRequested() || bound.hasExpired(); });
    qvx::StopNotificationSenders();
    ServePendingEvents();
}

} // namespace

int RunMonitor(const TParsedCommand &parsed) {
    // Every check before the first echo.
    QStringList hosts = parsed.Arguments();
    for (QString &host : hosts) {
        host = host.trimmed();
        if (host.isEmpty())
            return UsageError(QStringLiteral("you must enter a host"));
    }
    if (parsed.IsSet("file"))
        if (const QString reason = ReadHostFile(parsed.Value("file"), &hosts); !reason.isEmpty())
            return UsageError(reason);
    if (hosts.isEmpty())
        return UsageError(QStringLiteral("you must enter a host, or --file"));
    for (const QString &host : hosts)
        if (const QString wrongFamily = FamilyRefusal(parsed, host); !wrongFamily.isEmpty())
            return UsageError(wrongFamily);
    TPingTrackSettings settings;
    // A name resolves to this family; the list may mix addresses of both without -4 / -6.
    settings.Family = RequestedFamily(parsed);
    QString refusal;
    int roundCount = 0;
    qint64 delayMs = 0;
    if (!ReadIcmpNumber(parsed, "size", IcmpSizeFieldFor(QString(), settings.Family), &settings.PingSize,
                        &refusal) ||
        !ReadMilliseconds(parsed, "timeout", 1, INT_MAX, &settings.PingTimeOut, &refusal) ||
        !ReadIcmpNumber(parsed, "ttl", IcmpTtlField, &settings.TimeToLive, &refusal) ||
        !ReadDuration(parsed, "interval", &delayMs, &refusal) ||
        !ReadIcmpNumber(parsed, "alert-after", PingTrackNotifyField, &settings.NotifyAfterTimeout,
                        &refusal) ||
        (parsed.IsSet("rounds") &&
         !ReadIcmpNumber(parsed, "rounds", PingTrackRepeatField, &roundCount, &refusal)))
        return UsageError(refusal);
    // The rounds' pause counts whole seconds.
    if (delayMs % 1000 != 0 || delayMs / 1000 > INT_MAX)
        return UsageError(parsed.WrittenAs("interval") + QLatin1Char(' ') + parsed.Value("interval") +
                          QStringLiteral(": the time between rounds is a whole number of seconds"));
    // Without --rounds, until Ctrl-C.
    settings.IsPersistant = !parsed.IsSet("rounds");
    settings.NBOfRepeat = roundCount;
    settings.WaitForRepeat = int(delayMs / 1000);
    settings.Repeat = true;
    settings.DoNotFragmentPaket = parsed.IsSet("dont-fragment");
    if (parsed.IsSet("exec"))
        if (const QString reason = ExecRefusal(parsed, settings.NotifyAfterTimeout); !reason.isEmpty())
            return UsageError(reason);

    const bool asJson = parsed.Json();
    TMonitorPrinter printer(hosts, asJson, parsed.IsSet("exec") ? parsed.Value("exec") : QString());
    TPingTrack track(printer);
    const int ran = track.Run(settings, [] { return InterruptRequested(); });
    printer.EndProgress();
    EndAlertCommands();

    const bool interrupted = InterruptRequested();
    // The engine could not ping at all: its status says why.
    const QString failure = ran == 0 && !interrupted ? printer.StatusText() : QString();
    const int down = printer.Count(THostState::Down), notFound = printer.Count(THostState::NotFound);
    const int up = printer.Count(THostState::Up);
    const int status = interrupted                                    ? ExitInterrupted
                       : failure.isEmpty() && up == int(hosts.size()) ? ExitDone
                                                                      : ExitNoResult;
    if (asJson)
        PrintJson({{QStringLiteral("type"), QStringLiteral("summary")},
                   {QStringLiteral("time"), TimeStamp()},
                   {QStringLiteral("command"), QStringLiteral("monitor")},
                   {QStringLiteral("rounds"), ran},
                   {QStringLiteral("hosts"), printer.HostArray()},
                   {QStringLiteral("up"), up},
                   {QStringLiteral("down"), down},
                   {QStringLiteral("not_found"), notFound},
                   {QStringLiteral("status"), failure},
                   {QStringLiteral("interrupted"), interrupted},
                   {QStringLiteral("exit"), status}});
    else if (failure.isEmpty())
        PrintLine(QString::number(ran) +
                  (ran == 1 ? QStringLiteral(" round over ") : QStringLiteral(" rounds over ")) +
                  QString::number(hosts.size()) +
                  (hosts.size() == 1 ? QStringLiteral(" host: ") : QStringLiteral(" hosts: ")) +
                  QString::number(up) + QStringLiteral(" up, ") + QString::number(down) +
                  QStringLiteral(" down, ") + QString::number(notFound) + QStringLiteral(" not found") +
                  (interrupted ? QStringLiteral(", interrupted") : QString()));
    if (!failure.isEmpty())
        PrintError(failure);
    return status;
}

} // namespace cli
