#include "cli/QueryCommand.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/Interrupt.h"
#include "query/QueryExchange.h"

#include <QTimer>

#include <functional>

namespace cli {
namespace {

// Prints the answer as it comes: in the human form the text itself, in JSON
// one object per line of it.
class TQueryPrinter final : public TQueryReport {
public:
    explicit TQueryPrinter(bool json) : m_json(json) {}
    void SetExchange(const TQueryExchange *exchange) { m_exchange = exchange; }

    void Resolved(const QString &text) override { m_address = text; }
    void Status(const QString &text) override { m_status = text; }

    void Answer(const QString &text) override {
        if (OnData)
            OnData();
        const bool latin1 = m_exchange && m_exchange->Answer().ReadAsLatin1();
        if (!m_json) {
            // Once the answer is read as Latin-1, each character is the byte
            // received: written back as that byte, the output keeps it.
            PrintBytes(latin1 ? text.toLatin1() : text.toUtf8());
            m_endsWithBreak = text.endsWith(QLatin1Char('\n'));
            return;
        }
        m_pending += text;
        qsizetype start = 0;
        for (qsizetype lf = m_pending.indexOf(QLatin1Char('\n')); lf >= 0;
             lf = m_pending.indexOf(QLatin1Char('\n'), start)) {
            PrintTextLine(m_pending.mid(start, lf - start), latin1);
            start = lf + 1;
        }
        m_pending.remove(0, start);
    }

    void Finish() {
        if (m_json && !m_pending.isEmpty())
            PrintTextLine(m_pending, m_exchange && m_exchange->Answer().ReadAsLatin1());
        m_pending.clear();
        if (!m_json && !m_endsWithBreak)
            PrintBytes("\n");
    }

    // Called for every chunk of the answer.
    std::function<void()> OnData;

    QString Address() const { return m_address; }
    QString StatusText() const { return m_status; }
    int Lines() const { return m_lines; }

private:
    void PrintTextLine(const QString &line, bool latin1) {
        ++m_lines;
        QJsonObject object{{QStringLiteral("type"), QStringLiteral("line")}, {QStringLiteral("text"), line}};
        if (latin1)
            object.insert(QStringLiteral("latin1"), true);
        PrintJson(object);
    }

    bool m_json;
    const TQueryExchange *m_exchange = nullptr;
    QString m_pending;
    QString m_address;
    QString m_status;
    int m_lines = 0;
    bool m_endsWithBreak = true;
};

int RunQuery(const QStringList &arguments, const QString &command, const QString &what,
             const QString &defaultPort) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sends QUERY to the ") + command +
                                     QStringLiteral(" server and prints everything it answers."));
    parser.addPositionalArgument(command, QString(), command);
    parser.addPositionalArgument(QStringLiteral("query"), what);
    const QCommandLineOption server({QStringLiteral("s"), QStringLiteral("server")},
                                    QStringLiteral("Host name or address of the server."),
                                    QStringLiteral("host"));
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("Port of the server (default ") + defaultPort +
                                      QStringLiteral(")."),
                                  QStringLiteral("port"), defaultPort);
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("Milliseconds of silence from the server after which the query ends (default 30000)."),
        QStringLiteral("ms"), QStringLiteral("30000"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("One JSON object per line."));
    parser.addOptions({server, port, timeout, json});
    if (const int status = ParseCommand(parser, arguments, 1, 1); status >= 0)
        return status;

    // The tab's checks, in its order and words.
    const QString query = parser.positionalArguments().at(1);
    if (query.isEmpty())
        return UsageError(QStringLiteral("Error : you must enter a host"));
    if (parser.value(server).isEmpty())
        return UsageError(QStringLiteral("Error : you must enter a server host name"));
    int portNumber = 0;
    int timeoutMs = 0;
    if (const QString refusal =
            ReadPortAndTimeout(parser.value(port), parser.value(timeout), &portNumber, &timeoutMs);
        !refusal.isEmpty())
        return UsageError(refusal);

    const bool asJson = parser.isSet(json);
    TQueryPrinter printer(asJson);
    // The exchange has no time-out of its own (the tab has a Stop button): a
    // server that goes silent without closing ends the query after a while.
    bool silent = false;
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, [&silent] { silent = true; });
    printer.OnData = [&idle, timeoutMs] { idle.start(timeoutMs); };
    TQueryExchange exchange({query, parser.value(server), QString::number(portNumber)}, printer,
                            [&silent] { return silent || InterruptRequested(); });
    printer.SetExchange(&exchange);
    idle.start(timeoutMs);
    exchange.Run();
    idle.stop();
    printer.Finish();

    const bool interrupted = InterruptRequested();
    QString statusText = printer.StatusText();
    if (silent && !interrupted)
        statusText = (exchange.Succeeded() ? QStringLiteral("No more data from ")
                                           : QStringLiteral("No answer from ")) +
                     parser.value(server) + QStringLiteral(" within ") + QString::number(timeoutMs) +
                     QStringLiteral(" ms");
    const int status = interrupted ? ExitInterrupted : exchange.Succeeded() ? ExitDone : ExitNoResult;
    if (asJson) {
        PrintJson({{QStringLiteral("type"), QStringLiteral("summary")},
                   {QStringLiteral("command"), command},
                   {QStringLiteral("query"), query},
                   {QStringLiteral("server"), parser.value(server)},
                   {QStringLiteral("address"), printer.Address()},
                   {QStringLiteral("port"), portNumber},
                   {QStringLiteral("lines"), printer.Lines()},
                   {QStringLiteral("bytes"), exchange.Answer().Kept()},
                   {QStringLiteral("latin1"), exchange.Answer().ReadAsLatin1()},
                   {QStringLiteral("limit_reached"), exchange.Answer().LimitReached()},
                   {QStringLiteral("status"), statusText},
                   {QStringLiteral("interrupted"), interrupted},
                   {QStringLiteral("exit"), status}});
    }
    if ((status != ExitDone || silent) && !asJson && !statusText.isEmpty())
        PrintError(statusText);
    return status;
}

} // namespace

int RunWhois(const QStringList &arguments) {
    return RunQuery(arguments, QStringLiteral("whois"), QStringLiteral("The name or address to ask about."),
                    QStringLiteral("43"));
}

int RunFinger(const QStringList &arguments) {
    return RunQuery(arguments, QStringLiteral("finger"), QStringLiteral("The user to ask about."),
                    QStringLiteral("79"));
}

} // namespace cli
