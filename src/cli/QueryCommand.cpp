#include "cli/QueryCommand.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/IcmpCommand.h"
#include "cli/Interrupt.h"
#include "query/QueryExchange.h"
#include "query/WhoisServer.h"

#include <QTimer>

#include <climits>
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
            // Decoded text (UTF-8, or Latin-1 from the first byte that was
            // not UTF-8) goes out as UTF-8, its control characters escaped.
            PrintBytes(WithoutControls(text).toUtf8());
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

// What the command asks and of whom.
struct TQueryTarget {
    QString Query;
    QString Server;
};

int RunQuery(const TParsedCommand &parsed, const TQueryTarget &target) {
    const QString command = parsed.CommandName();
    // The tab's checks, in its order and words.
    if (target.Query.isEmpty() && command == QLatin1String("whois"))
        return UsageError(QStringLiteral("you must enter a host"));
    if (target.Server.trimmed().isEmpty())
        return UsageError(QStringLiteral("you must enter a server host name"));
    int portNumber = 0;
    int timeoutMs = 0;
    QString refusal;
    if (!ReadNumber(parsed, "port", 1, 65535, &portNumber, &refusal) ||
        !ReadMilliseconds(parsed, "timeout", 1, INT_MAX, &timeoutMs, &refusal))
        return UsageError(refusal);
    if (const QString wrongFamily = FamilyRefusal(parsed, target.Server); !wrongFamily.isEmpty())
        return UsageError(wrongFamily);
    // Looked up first, so that a server that is not found is a usage error;
    // the exchange then tries every address of it in the system's order.
    const TAddressFamily family = RequestedFamily(parsed);
    QString address;
    switch (ResolveIcmpHost(target.Server.trimmed(), &address, family)) {
    case TIcmpTarget::NotFound:
        return UsageError(QStringLiteral("server '") + target.Server + QStringLiteral("' not found") +
                          FamilyNote(parsed));
    case TIcmpTarget::Interrupted:
        return ExitInterrupted;
    case TIcmpTarget::Resolved:
        break;
    }

    const bool asJson = parsed.Json();
    TQueryPrinter printer(asJson);
    // The exchange has no time-out of its own (the tab has a Stop button): a
    // server that goes silent without closing ends the query after a while.
    bool silent = false;
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, [&silent] { silent = true; });
    printer.OnData = [&idle, timeoutMs] { idle.start(timeoutMs); };
    TQueryExchange exchange({target.Query, target.Server.trimmed(), QString::number(portNumber), family},
                            printer, [&silent] { return silent || InterruptRequested(); });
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
                     target.Server + QStringLiteral(" within ") + QString::number(timeoutMs) +
                     QStringLiteral(" ms");
    else if (!exchange.Succeeded() && !interrupted)
        statusText =
            QStringLiteral("unable to connect to ") +
            WSocketHostPortText(target.Server, QString::number(portNumber)) +
            (WSocketIsAddressText(target.Server) ? QString()
                                                 : QStringLiteral(" (") + address + QLatin1Char(')'));
    const int status = interrupted ? ExitInterrupted : exchange.Succeeded() ? ExitDone : ExitNoResult;
    // The address that answered; before an answer (or without one), the first one looked up.
    const QString peer = printer.Address();
    const QString shownAddress = peer.isEmpty() || peer == QLatin1String("error") ? address : peer;
    if (asJson) {
        PrintJson({{QStringLiteral("type"), QStringLiteral("summary")},
                   {QStringLiteral("command"), command},
                   {QStringLiteral("query"), target.Query},
                   {QStringLiteral("server"), target.Server},
                   {QStringLiteral("address"), shownAddress},
                   {QStringLiteral("family"), FamilyJson(shownAddress)},
                   {QStringLiteral("port"), portNumber},
                   {QStringLiteral("lines"), printer.Lines()},
                   {QStringLiteral("bytes"), exchange.Answer().Kept()},
                   {QStringLiteral("latin1"), exchange.Answer().ReadAsLatin1()},
                   {QStringLiteral("limit_reached"), exchange.Answer().LimitReached()},
                   {QStringLiteral("status"), statusText},
                   {QStringLiteral("interrupted"), interrupted},
                   {QStringLiteral("exit"), status}});
    }
    if ((status != ExitDone || silent) && !interrupted && !statusText.isEmpty())
        PrintError(statusText);
    return status;
}

} // namespace

int RunWhois(const TParsedCommand &parsed) {
    const QString query = parsed.Arguments().at(0);
    // Without a server, the one the Whois tab derives from the query.
    const QString server =
        parsed.IsSet("server") ? parsed.Value("server") : DerivedWhoisServer(query.trimmed());
    return RunQuery(parsed, {query, server});
}

int RunFinger(const TParsedCommand &parsed) {
    const QString given = parsed.Arguments().at(0);
    if (parsed.IsSet("server"))
        return RunQuery(parsed, {given, parsed.Value("server")});
    // user@host: the host after the last @ is asked about the rest, as
    // finger does (user@a@b asks b to forward the query to a).
    const qsizetype at = given.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return UsageError(QStringLiteral("'") + given +
                          QStringLiteral("' names no host: give USER@HOST, or --server HOST"));
    return RunQuery(parsed, {given.left(at), given.mid(at + 1)});
}

} // namespace cli
