#include "cli/DnsCommand.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/IcmpCommand.h"
#include "cli/Interrupt.h"
#include "core/SysHelpers.h"
#include "dns/DnsTcpQuery.h"
#include "dns/Dnsquery.h"
#include "net/Wsocket.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <iterator>

namespace cli {
namespace {

// The DNS tab's time-out when none is set.
constexpr int DefaultTimeoutMs = 2000;

QString TypeName(quint16 type) {
    switch (type) {
    case dns::TypeA:
        return QStringLiteral("A");
    case dns::TypeMX:
        return QStringLiteral("MX");
    case dns::TypePTR:
        return QStringLiteral("PTR");
    case dns::TypeAAAA:
        return QStringLiteral("AAAA");
    default:
        return QString::number(type);
    }
}

// One answer record as the command prints it.
struct TAnswerRow {
    QString Name;
    quint16 Type = 0;
    qint32 Ttl = 0;
    QString Value;
    int Preference = -1;
    bool Malformed = false;
};

TAnswerRow AnswerRow(const dns::TDnsResponse &r, int i) {
    const dns::TDnsAnswer &answer = r.Answers[size_t(i)];
    TAnswerRow row{answer.Name, answer.Type, answer.TTL, QString(), -1, answer.Malformed};
    const int tag = answer.Tag;
    if (row.Malformed || tag < 0)
        return row;
    if (row.Type == dns::TypeA && tag < r.AddressCount) {
        row.Value = dns::AddressText(r.Addresses[size_t(tag)]);
    } else if (row.Type == dns::TypeAAAA && tag < r.Address6Count) {
        row.Value = dns::Address6Text(r.Addresses6[size_t(tag)]);
    } else if (row.Type == dns::TypePTR && tag < r.PTRCount) {
        row.Value = r.Hostname[size_t(tag)];
    } else if (row.Type == dns::TypeMX && tag < r.MXCount) {
        row.Value = r.MXExchange[size_t(tag)];
        row.Preference = r.MXPreference[size_t(tag)];
    }
    return row;
}

void PrintAnswer(const TAnswerRow &row, bool json) {
    if (json) {
        // An A or AAAA record's value is an address; the others' a name.
        const bool address = !row.Malformed && (row.Type == dns::TypeA || row.Type == dns::TypeAAAA);
        QJsonObject object{{QStringLiteral("type"), QStringLiteral("answer")},
                           {QStringLiteral("name"), row.Name},
                           {QStringLiteral("rtype"), TypeName(row.Type)},
                           {QStringLiteral("ttl"), row.Ttl},
                           {QStringLiteral("family"), address ? FamilyJson(row.Value) : QJsonValue()}};
        if (row.Malformed)
            object.insert(QStringLiteral("malformed"), true);
        else
            object.insert(QStringLiteral("value"), row.Value);
        if (row.Preference >= 0)
            object.insert(QStringLiteral("preference"), row.Preference);
        PrintJson(object);
        return;
    }
    const QString value = row.Malformed ? QStringLiteral("(name or data could not be decoded)")
                          : row.Preference >= 0
                              ? QString::number(row.Preference) + QLatin1Char(' ') + row.Value
                              : row.Value;
    PrintLine(row.Name.leftJustified(32) + QLatin1Char(' ') + TypeName(row.Type).leftJustified(5) +
              QLatin1Char(' ') + QString::number(row.Ttl).leftJustified(8) + QLatin1Char(' ') + value);
}

// The response code's name (RFC 1035 4.1.1, RFC 6895 2.3).
QString RcodeName(int rcode) {
    static const char *const names[] = {"NOERROR",  "FORMERR", "SERVFAIL", "NXDOMAIN", "NOTIMP", "REFUSED",
                                        "YXDOMAIN", "YXRRSET", "NXRRSET",  "NOTAUTH",  "NOTZONE"};
    if (rcode >= 0 && rcode < int(std::size(names)))
        return QLatin1String(names[rcode]);
    return QStringLiteral("RCODE") + QString::number(rcode);
}

} // namespace

int RunDns(const TParsedCommand &parsed) {
    // dig's form: NAME @SERVER.
    QString name = parsed.Arguments().at(0).trimmed();
    QString atServer;
    if (parsed.Arguments().size() > 1) {
        atServer = parsed.Arguments().at(1).trimmed();
        if (name.startsWith(QLatin1Char('@')))
            std::swap(name, atServer);
        if (!atServer.startsWith(QLatin1Char('@')))
            return UsageError(QStringLiteral("unexpected argument '") + parsed.Arguments().at(1) +
                              QStringLiteral("' (a server is written @SERVER)"));
        atServer.remove(0, 1);
        if (parsed.IsSet("server"))
            return UsageError(QStringLiteral("give the server once: @SERVER or ") +
                              parsed.WrittenAs("server"));
    }
    const QString kind =
        parsed.IsSet("reverse") ? QStringLiteral("PTR") : parsed.Value("type").trimmed().toUpper();
    if (kind != QLatin1String("A") && kind != QLatin1String("AAAA") && kind != QLatin1String("MX") &&
        kind != QLatin1String("PTR"))
        return UsageError(parsed.WrittenAs("type") + QLatin1Char(' ') + parsed.Value("type") +
                          QStringLiteral(": the query type must be A, AAAA, MX or PTR"));
    // The tab's checks, in its order and words: a blank box is an empty one.
    const QString dnsServer = !atServer.isEmpty()      ? atServer
                              : parsed.IsSet("server") ? parsed.Value("server").trimmed()
                                                       : GetLocalDNSServer().trimmed();
    if (dnsServer.isEmpty())
        return UsageError(QStringLiteral("you must enter a DNS server"));
    if (name.isEmpty())
        return UsageError(QStringLiteral("you must enter a Host Name or a IP"));
    int portNumber = 0;
    int timeoutMs = 0;
    QString refusal;
    if (!ReadNumber(parsed, "port", 1, 65535, &portNumber, &refusal) ||
        !ReadMilliseconds(parsed, "timeout", 1, INT_MAX, &timeoutMs, &refusal))
        return UsageError(refusal);

    // The server is resolved first: a name that is not found is a usage
    // error, as for the other commands. -4 / -6 choose the family the
    // question travels over, as dig's do, not the records asked for.
    if (const QString wrongFamily = FamilyRefusal(parsed, dnsServer); !wrongFamily.isEmpty())
        return UsageError(wrongFamily);
    QString serverAddress;
    switch (ResolveIcmpHost(dnsServer, &serverAddress, RequestedFamily(parsed))) {
    case TIcmpTarget::NotFound:
        return UsageError(QStringLiteral("DNS server '") + dnsServer + QStringLiteral("' not found") +
                          FamilyNote(parsed));
    case TIcmpTarget::Interrupted:
        return ExitInterrupted;
    case TIcmpTarget::Resolved:
        break;
    }
    TDnsQuery query;
    query.SetAddr(serverAddress);
    query.SetPort(QString::number(portNumber));
    QEventLoop loop;
    bool done = false;
    quint16 error = 0;
    query.OnRequestDone = [&](TDnsQuery *, quint16 code) {
        done = true;
        error = code;
        loop.quit();
    };
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Ctrl-C wakes the loop through the interrupt's pipe; this sees it.
    QTimer interruptPoll;
    QObject::connect(&interruptPoll, &QTimer::timeout, &loop, [&] {
        if (InterruptRequested())
            loop.quit();
    });
    interruptPoll.start(50);
    timer.start(timeoutMs);
    if (kind == QLatin1String("A"))
        query.ALookup(name);
    else if (kind == QLatin1String("AAAA"))
        query.AAAALookup(name);
    else if (kind == QLatin1String("MX"))
        query.MXLookup(name);
    else
        query.PTRLookup(name);
    if (!done && !InterruptRequested())
        loop.exec();
    query.OnRequestDone = nullptr;

    const bool asJson = parsed.Json();
    const bool interrupted = !done && InterruptRequested();
    const bool answered = done && error == 0;
    QString statusText;
    QList<TAnswerRow> rows;
    if (interrupted) {
        statusText = QStringLiteral("Stopped");
    } else if (!done) {
        statusText = QStringLiteral("No answer from DNS server ") + dnsServer + QStringLiteral(" within ") +
                     QString::number(timeoutMs) + QStringLiteral(" ms");
    } else if (error != 0) {
        const QString reason = query.ErrorText().isEmpty() ? WSocketErrorDesc(error) : query.ErrorText();
        statusText = QStringLiteral("No answer from DNS server ") + dnsServer + QStringLiteral(": ") +
                     reason + QStringLiteral(" (error ") + QString::number(error) + QLatin1Char(')');
    }
    const quint16 wanted = kind == QLatin1String("A")      ? dns::TypeA
                           : kind == QLatin1String("AAAA") ? dns::TypeAAAA
                           : kind == QLatin1String("MX")   ? dns::TypeMX
                                                           : dns::TypePTR;
    // An answer that did not fit a datagram is asked again over TCP (RFC
    // 7766), as dig does; the summary keeps what the datagram said.
    TDnsTcpAnswer overTcp;
    const bool truncated = answered && query.Truncation();
    if (truncated)
        overTcp = AskOverTcp(serverAddress, quint16(portNumber), query.ID(), query.QuestionName(), wanted,
                             timeoutMs, [] { return InterruptRequested(); });
    const dns::TDnsResponse &response = overTcp.Answered ? overTcp.Response : query.Response();
    if (answered) {
        if (!asJson && response.AnswerCount > 0)
            PrintLine(QStringLiteral("NAME").leftJustified(32) + QStringLiteral(" TYPE  TTL      VALUE"));
        for (int i = 0; i < response.AnswerCount; ++i) {
            rows << AnswerRow(response, i);
            PrintAnswer(rows.last(), asJson);
        }
    }
    const bool found = answered && response.ResponseCode == 0 &&
                       std::any_of(rows.cbegin(), rows.cend(), [wanted](const TAnswerRow &r) {
                           return !r.Malformed && r.Type == wanted;
                       });
    if (answered) {
        // The response code by name, then what else is wrong with the answer.
        QStringList words{RcodeName(response.ResponseCode)};
        if (response.ResponseCode == 0 && !found)
            words << QStringLiteral("no ") + kind + QStringLiteral(" record");
        if (truncated && overTcp.Answered)
            words << QStringLiteral("truncated answer (TC), asked again over TCP");
        else if (truncated)
            words << QStringLiteral(
                         "truncated answer (TC): only the records that fitted are shown; over TCP ") +
                         overTcp.Error;
        const QString problems =
            overTcp.Answered ? dns::ResponseProblems(response, 0) : query.ResponseProblems();
        if (!problems.isEmpty())
            words << problems;
        statusText = words.join(QStringLiteral(", "));
    }
    const int status = interrupted ? ExitInterrupted : found ? ExitDone : ExitNoResult;
    if (asJson) {
        QJsonObject summary{{QStringLiteral("type"), QStringLiteral("summary")},
                            {QStringLiteral("command"), QStringLiteral("dns")},
                            {QStringLiteral("query"), name},
                            {QStringLiteral("qtype"), kind},
                            {QStringLiteral("server"), dnsServer},
                            {QStringLiteral("address"), serverAddress},
                            {QStringLiteral("family"), FamilyJson(serverAddress)},
                            {QStringLiteral("status"), statusText},
                            {QStringLiteral("interrupted"), interrupted},
                            {QStringLiteral("exit"), status}};
        if (answered) {
            summary.insert(QStringLiteral("id"), query.ID());
            summary.insert(QStringLiteral("rcode"), query.ResponseCode());
            summary.insert(QStringLiteral("authoritative"), query.Authoritative());
            summary.insert(QStringLiteral("truncation"), query.Truncation());
            summary.insert(QStringLiteral("tcp"), overTcp.Answered);
            summary.insert(QStringLiteral("recursion_available"), query.RecursionAvailable());
            summary.insert(QStringLiteral("answers"), response.AnswerCount);
        }
        PrintJson(summary);
    } else if (answered) {
        // As dig's status line: the words on standard output with the answer.
        PrintLine(QStringLiteral("Status: ") + statusText);
    }
    if (!answered && !statusText.isEmpty() && !interrupted)
        PrintError(statusText);
    return status;
}

} // namespace cli
