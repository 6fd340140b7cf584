#include "cli/NetStatCommand.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/Interrupt.h"
#include "core/ResultExport.h"
#include "netstat/NetStatRefresh.h"
#include "netstat/Usenetstatdll.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonValue>
#include <QMap>
#include <QTimer>

#include <climits>

namespace U = Usenetstatdll;

namespace cli {
namespace {

struct TGroupName {
    TCounterGroup Group;
    const char *Key;   // JSON
    const char *Title; // human form
};

// In the order of the tab's pages.
constexpr TGroupName kGroups[] = {{TCounterGroup::IP, "ip", "IP"},
                                  {TCounterGroup::TCP, "tcp", "TCP"},
                                  {TCounterGroup::UDP, "udp", "UDP"},
                                  {TCounterGroup::ICMP, "icmp", "ICMP"}};

// A counter's value text (signed or unsigned, as the tab shows it) as a JSON number.
QJsonValue CounterNumber(const QString &text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? QJsonValue(value) : QJsonValue(text);
}

// The blanks that padding leaves at the end of a table line.
QString WithoutTrailingBlanks(QString line) {
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

// Collects the rows of one snapshot as the refresh hands them over, and
// prints the snapshot whole once it is complete.
class TNetStatPrinter final : public TNetStatReport {
public:
    explicit TNetStatPrinter(bool json) : m_json(json) {}

    void ClearConnections() override { m_connections.clear(); }
    void AddConnections(const QList<QStringList> &rows) override { m_connections += rows; }
    void ConnectionsDone(int shown, int total) override {
        m_shown = shown;
        m_total = total;
    }
    void ShowCounters(TCounterGroup group, const QList<QStringList> &rows) override {
        m_counters[group] = rows;
    }
    void SetStatus(const QString &text) override { m_status = text; }

    QString StatusText() const { return m_status; }

    void PrintSnapshot(int number, int count) {
        const QDateTime now = QDateTime::currentDateTime();
        if (m_json)
            PrintJsonSnapshot(number, now);
        else
            PrintHumanSnapshot(number, count, now);
    }

private:
    void PrintJsonSnapshot(int number, const QDateTime &now) const {
        for (const QStringList &row : m_connections)
            PrintJson({{QStringLiteral("type"), QStringLiteral("connection")},
                       {QStringLiteral("snapshot"), number},
                       {QStringLiteral("protocol"), row.value(0)},
                       {QStringLiteral("family"), FamilyJson(row.value(1))},
                       {QStringLiteral("local_address"), row.value(1)},
                       {QStringLiteral("local_port"), row.value(2).toInt()},
                       {QStringLiteral("local_service"), row.value(3)},
                       {QStringLiteral("remote_address"), row.value(4)},
                       {QStringLiteral("remote_port"), row.value(5).toInt()},
                       {QStringLiteral("remote_service"), row.value(6)},
                       {QStringLiteral("state"), row.value(7)}});
        for (const TGroupName &g : kGroups) {
            const auto counter = [&](const QString &name, const QString &description, const QString &value) {
                PrintJson({{QStringLiteral("type"), QStringLiteral("counter")},
                           {QStringLiteral("snapshot"), number},
                           {QStringLiteral("group"), QLatin1String(g.Key)},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("description"), description},
                           {QStringLiteral("value"), CounterNumber(value)}});
            };
            for (const QStringList &row : m_counters.value(g.Group)) {
                if (g.Group != TCounterGroup::ICMP) {
                    counter(row.value(2), row.value(0), row.value(1));
                    continue;
                }
                // The tab's ICMP row pairs a received counter with its sent one.
                const QStringList names = row.value(3).split(QStringLiteral(" / "));
                counter(names.value(0), row.value(0), row.value(1));
                counter(names.value(1), row.value(0), row.value(2));
            }
        }
        PrintJson({{QStringLiteral("type"), QStringLiteral("snapshot")},
                   {QStringLiteral("snapshot"), number},
                   {QStringLiteral("time"), now.toUTC().toString(Qt::ISODateWithMs)},
                   {QStringLiteral("connections_shown"), m_shown},
                   {QStringLiteral("connections_total"), m_total}});
    }

    void PrintHumanSnapshot(int number, int count, const QDateTime &now) const {
        if (count > 1)
            PrintLine(QStringLiteral("Snapshot ") + QString::number(number) + QStringLiteral(" of ") +
                      QString::number(count) + QStringLiteral(", ") +
                      now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\n'));
        PrintTable(QStringLiteral("Connections"),
                   {QStringLiteral("Protocol"), QStringLiteral("Local IP"), QStringLiteral("Port"),
                    QStringLiteral("Service Name"), QStringLiteral("Distant IP"), QStringLiteral("Port"),
                    QStringLiteral("Service Name"), QStringLiteral("State")},
                   m_connections);
        PrintLine(TNetStatRefresh::CountLine(m_shown, m_total));
        for (const TGroupName &g : kGroups) {
            PrintLine(QString());
            PrintTable(QLatin1String(g.Title),
                       g.Group == TCounterGroup::ICMP
                           ? QStringList{QStringLiteral("Property"), QStringLiteral("Received"),
                                         QStringLiteral("Sent"), QStringLiteral("(OS Name)")}
                           : QStringList{QStringLiteral("Property"), QStringLiteral("Value"),
                                         QStringLiteral("(OS Name)")},
                       m_counters.value(g.Group));
        }
        PrintLine(QString());
    }

    static void PrintTable(const QString &title, const QStringList &captions,
                           const QList<QStringList> &rows) {
        PrintLine(title);
        for (const QString &line : qvx::FormatListLines(captions, rows))
            PrintLine(WithoutTrailingBlanks(line));
    }

    const bool m_json;
    QList<QStringList> m_connections;
    int m_shown = 0;
    int m_total = 0;
    QMap<TCounterGroup, QList<QStringList>> m_counters;
    QString m_status;
};

// Waits `seconds` unless Ctrl-C comes first; false when it came.
bool WaitSeconds(int seconds) {
    if (seconds > 0 && !InterruptRequested()) {
        const QDeadlineTimer deadline(qint64(seconds) * 1000);
        QEventLoop loop;
        // Ctrl-C wakes the loop through the interrupt's pipe; this sees it.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (InterruptRequested() || deadline.hasExpired())
                loop.quit();
        });
        poll.start(50);
        loop.exec();
    }
    return !InterruptRequested();
}

} // namespace

int RunNetStat(const TParsedCommand &parsed) {
    // Every check before the library is touched.
    int snapshots = 0;
    qint64 intervalMs = 0;
    QString refusal;
    if (!ReadNumber(parsed, "count", 1, INT_MAX, &snapshots, &refusal) ||
        !ReadDuration(parsed, "interval", &intervalMs, &refusal))
        return UsageError(refusal);
    // A period alone would mean snapshots without end.
    if (parsed.IsSet("interval") && !parsed.IsSet("count"))
        return UsageError(QStringLiteral("give ") + parsed.WrittenAs("interval") +
                          QStringLiteral(" with --count (the number of snapshots)"));
    int seconds = 0;
    if (intervalMs % 1000 != 0 || !TNetStatRefresh::ParseDelay(QString::number(intervalMs / 1000), &seconds))
        return UsageError(parsed.WrittenAs("interval") + QLatin1Char(' ') + parsed.Value("interval") +
                          QStringLiteral(": the interval is a whole number of seconds"));
    TNetStatSettings settings;
    settings.FilterIP = parsed.IsSet("filter-ip");
    settings.FilterPort = parsed.IsSet("filter-port");
    settings.IPv4Rows = !parsed.IPv6Only();
    settings.IPv6Rows = !parsed.IPv4Only();
    const bool asJson = parsed.Json();

    TNetStatPrinter printer(asJson);
    int taken = 0;
    U::LoadAllNetStatFunctions();
    QString problem = U::NetStatLibraryProblem();
    if (problem.isEmpty()) {
        U::INITDATA();
        problem = U::NetStatErrorText();
        TNetStatRefresh refresh(printer, settings);
        for (int number = 1; problem.isEmpty() && number <= snapshots; ++number) {
            if (number > 1 && !WaitSeconds(seconds))
                break;
            if (!refresh.RefreshConnections() || !refresh.RefreshStatistics()) {
                problem = printer.StatusText();
                break;
            }
            printer.PrintSnapshot(number, snapshots);
            ++taken;
            if (InterruptRequested())
                break;
        }
        U::FREEDATA();
    }

    const bool interrupted = InterruptRequested();
    const int status = interrupted ? ExitInterrupted : problem.isEmpty() ? ExitDone : ExitNoResult;
    if (!problem.isEmpty())
        PrintError(problem);
    if (asJson)
        PrintJson({{QStringLiteral("type"), QStringLiteral("summary")},
                   {QStringLiteral("command"), QStringLiteral("netstat")},
                   {QStringLiteral("count"), snapshots},
                   {QStringLiteral("interval_s"), seconds},
                   {QStringLiteral("filter_ip"), settings.FilterIP},
                   {QStringLiteral("filter_port"), settings.FilterPort},
                   {QStringLiteral("family"), parsed.IPv4Only()   ? QJsonValue(QStringLiteral("ipv4"))
                                              : parsed.IPv6Only() ? QJsonValue(QStringLiteral("ipv6"))
                                                                  : QJsonValue()},
                   {QStringLiteral("snapshots"), taken},
                   {QStringLiteral("status"), problem},
                   {QStringLiteral("interrupted"), interrupted},
                   {QStringLiteral("exit"), status}});
    else if (interrupted)
        PrintLine(QString::number(taken) + QStringLiteral(" of ") + QString::number(snapshots) +
                  QStringLiteral(" snapshots taken, interrupted"));
    return status;
}

} // namespace cli
