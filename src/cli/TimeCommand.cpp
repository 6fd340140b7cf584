#include "cli/TimeCommand.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/Interrupt.h"
#include "time/TimeProtocol.h"
#include "time/TimeQueries.h"
#include "time/Timeservlist.h"
#include "time/WSTimeClient.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonValue>
#include <QTimer>

#include <climits>

namespace cli {
namespace {

QString OutcomeName(TTimeOutcome outcome) {
    switch (outcome) {
    case TTimeOutcome::Answered:
        return QStringLiteral("answered");
    case TTimeOutcome::Timeout:
        return QStringLiteral("timeout");
    case TTimeOutcome::NoAnswer:
        return QStringLiteral("no_answer");
    case TTimeOutcome::ConnectFailed:
        return QStringLiteral("connect_failed");
    case TTimeOutcome::CantResolve:
        return QStringLiteral("cant_resolve");
    }
    return QString();
}

// "+2.000 s", "-0.250 s": a difference in milliseconds, signed, in seconds.
QString SecondsText(qint64 ms) {
    const qint64 magnitude = ms < 0 ? -ms : ms;
    return (ms < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(magnitude / 1000) +
           QLatin1Char('.') + QString::number(magnitude % 1000).rightJustified(3, QLatin1Char('0')) +
           QStringLiteral(" s");
}

QDateTime UtcDateTime(qint64 secondsSince1900) {
    return QDateTime::fromSecsSinceEpoch(secondsSince1900 - SecondsFrom1900To1970, Qt::UTC);
}

// The server's time in UTC: ISO 8601 for JSON, "2024-03-01 12:00:02 UTC" for people.
QString UtcIsoText(qint64 secondsSince1900) {
    return UtcDateTime(secondsSince1900).toString(Qt::ISODate);
}

QString UtcText(qint64 secondsSince1900) {
    return UtcDateTime(secondsSince1900).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
}

// Prints each server's row as it ends; keeps the run's last status.
class TTimePrinter final : public TTimeQueryReport {
public:
    TTimePrinter(const QStringList &servers, bool json)
        : m_servers(servers), m_json(json), m_progress(!json && StderrIsTerminal()) {}

    void Status(const QString &text) override {
        m_status = text;
        if (m_progress)
            PrintProgress(text);
    }
    void Progress(int) override {}
    void RowAddress(int, const QString &) override {}
    void Average(const QString &) override {}
    void RunFinished(bool) override {
        if (m_progress)
            PrintProgress(QString());
        if (OnFinished)
            OnFinished();
    }

    void RowResult(int row, const TTimeRowResult &result) override {
        if (m_progress)
            PrintProgress(QString());
        const QString server = m_servers.value(row);
        const bool answered = result.Outcome == TTimeOutcome::Answered;
        m_answered += answered ? 1 : 0;
        if (m_json) {
            const QString address = result.Outcome == TTimeOutcome::CantResolve ? QString() : result.Address;
            QJsonObject object{{QStringLiteral("type"), QStringLiteral("server")},
                               {QStringLiteral("server"), server},
                               {QStringLiteral("address"), address},
                               {QStringLiteral("family"), FamilyJson(address)},
                               {QStringLiteral("outcome"), OutcomeName(result.Outcome)}};
            if (answered) {
                object.insert(QStringLiteral("utc"), UtcIsoText(result.ServerSeconds));
                object.insert(QStringLiteral("offset_ms"), result.DifferenceMs);
            } else if (!result.Utc.isEmpty()) {
                object.insert(QStringLiteral("error"), result.Utc);
            }
            PrintJson(object);
            return;
        }
        const QString detail = answered ? UtcText(result.ServerSeconds).leftJustified(23) + QLatin1Char(' ') +
                                              SecondsText(result.DifferenceMs)
                               : result.Outcome == TTimeOutcome::CantResolve ? QStringLiteral("Can't resolve")
                                                                             : result.Utc;
        PrintLine(
            Printable(server).leftJustified(32) + QLatin1Char(' ') +
            (result.Outcome == TTimeOutcome::CantResolve ? QString() : result.Address).leftJustified(15) +
            QLatin1Char(' ') + detail);
    }

    std::function<void()> OnFinished;
    QString StatusText() const { return m_status; }
    int Answered() const { return m_answered; }

private:
    QStringList m_servers;
    bool m_json;
    bool m_progress;
    QString m_status;
    int m_answered = 0;
};

} // namespace

int RunTime(const TParsedCommand &parsed) {
    // Every check before the first server is asked.
    QStringList servers = parsed.Arguments();
    for (QString &server : servers) {
        server = server.trimmed();
        if (server.isEmpty())
            return UsageError(QStringLiteral("you must enter a server host name"));
        if (const QString wrongFamily = FamilyRefusal(parsed, server); !wrongFamily.isEmpty())
            return UsageError(wrongFamily);
    }
    if (parsed.IsSet("all") && !servers.isEmpty())
        return UsageError(QStringLiteral("give servers or --all, not both"));
    if (parsed.IsSet("all"))
        servers = Timeservlist::TimeServers();
    if (servers.isEmpty())
        return UsageError(
            QStringLiteral("you must enter a server host name, or --all for the built-in list"));
    int timeoutMs = 0;
    QString refusal;
    if (!ReadMilliseconds(parsed, "timeout", 1, 600000, &timeoutMs, &refusal))
        return UsageError(refusal);
    const QString timeoutText = QString::number(timeoutMs);
    if (!TTimeQueries::TimeoutFromText(timeoutText, &timeoutMs))
        return UsageError(TTimeQueries::TimeoutErrorText());

    const bool asJson = parsed.Json();
    TTimePrinter printer(servers, asJson);
    TTimeQueries queries(printer);
    // The client resolves each server to the addresses of this family only
    // (a name without one is a row that cannot be resolved).
    queries.Client().SetFamily(RequestedFamily(parsed));
    QList<TTimeServerRow> rows;
    for (const QString &server : std::as_const(servers))
        rows.append({server, true});
    if (!asJson)
        PrintLine(QStringLiteral("SERVER").leftJustified(32) + QLatin1Char(' ') +
                  QStringLiteral("ADDRESS").leftJustified(15) + QLatin1Char(' ') +
                  QStringLiteral("UTC TIME").leftJustified(23) + QStringLiteral(" DIFFERENCE"));

    QEventLoop loop;
    bool finished = false;
    printer.OnFinished = [&] {
        finished = true;
        loop.quit();
    };
    // Ctrl-C wakes the loop through the interrupt's pipe; this sees it.
    QTimer interruptPoll;
    QObject::connect(&interruptPoll, &QTimer::timeout, &loop, [&] {
        if (InterruptRequested())
            queries.Stop();
    });
    interruptPoll.start(50);
    if (!queries.RunTimeQueries(rows, timeoutText))
        return UsageError(printer.StatusText());
    if (!finished)
        loop.exec();
    interruptPoll.stop();

    const bool interrupted = InterruptRequested();
    const int answered = printer.Answered();
    const qint64 averageMs = queries.AverageDifferenceMs();
    bool clockSet = false;
    QString statusText;
    int status = interrupted ? ExitInterrupted : answered > 0 ? ExitDone : ExitNoResult;
    if (!interrupted && answered == 0)
        statusText = QStringLiteral("No server answered");
    if (!interrupted && parsed.IsSet("set")) {
        if (answered == 0) {
            statusText = QStringLiteral("No server answered: the clock was not set");
        } else if (averageMs == 0) {
            statusText = QStringLiteral("The average difference is 0: the clock was not changed");
        } else {
            clockSet = queries.SetClock();
            // "Local Clock Set", or why not ("Error : Local Clock not set (...)").
            statusText = WithoutErrorWord(printer.StatusText());
            if (!clockSet)
                status = ExitNoResult;
        }
    }

    if (asJson) {
        QJsonObject summary{
            {QStringLiteral("type"), QStringLiteral("summary")},
            {QStringLiteral("command"), QStringLiteral("time")},
            {QStringLiteral("servers"), int(servers.size())},
            {QStringLiteral("answered"), answered},
            {QStringLiteral("average_ms"), answered > 0 ? QJsonValue(averageMs) : QJsonValue()},
            {QStringLiteral("timeout_ms"), timeoutMs},
            {QStringLiteral("set"), parsed.IsSet("set")},
            {QStringLiteral("clock_set"), clockSet},
            {QStringLiteral("status"), statusText},
            {QStringLiteral("interrupted"), interrupted},
            {QStringLiteral("exit"), status}};
        PrintJson(summary);
        return status;
    }
    if (answered > 0)
        PrintLine(QStringLiteral("Average difference: ") + SecondsText(averageMs) + QStringLiteral(" (") +
                  QString::number(answered) + QStringLiteral(" of ") + QString::number(servers.size()) +
                  QStringLiteral(" servers answered)") +
                  (interrupted ? QStringLiteral(", interrupted") : QString()));
    if (clockSet)
        PrintLine(statusText);
    else if (!statusText.isEmpty())
        PrintError(statusText);
    return status;
}

} // namespace cli
