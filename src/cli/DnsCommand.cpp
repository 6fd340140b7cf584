#include "cli/DnsCommand.h"

#include "app/SysHelpers.h"
#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/Interrupt.h"
#include "dns/Dnsquery.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>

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

TAnswerRow AnswerRow(const TDnsQuery &q, int i) {
    TAnswerRow row{q.GetAnswerName(i),  q.GetAnswerType(i), q.GetAnswerTTL(i), QString(), -1,
                   q.AnswerMalformed(i)};
    const int tag = q.GetAnswerTag(i);
    if (row.Malformed || tag == -1)
        return row;
    if (row.Type == dns::TypeA) {
        row.Value = dns::AddressText(q.GetAddress(tag));
    } else if (row.Type == dns::TypePTR) {
        row.Value = q.GetHostname(tag);
    } else if (row.Type == dns::TypeMX) {
        row.Value = q.GetMXExchange(tag);
        row.Preference = q.GetMXPreference(tag);
    }
    return row;
}

void PrintAnswer(const TAnswerRow &row, bool json) {
    if (json) {
        QJsonObject object{{QStringLiteral("type"), QStringLiteral("answer")},
                           {QStringLiteral("name"), row.Name},
                           {QStringLiteral("rtype"), TypeName(row.Type)},
                           {QStringLiteral("ttl"), row.Ttl}};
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

} // namespace

int RunDns(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Asks a DNS server one question and prints its answers."));
    parser.addPositionalArgument(QStringLiteral("dns"), QString(), QStringLiteral("dns"));
    parser.addPositionalArgument(QStringLiteral("name"),
                                 QStringLiteral("Host name (A, MX) or address (PTR) to ask about."));
    const QCommandLineOption type({QStringLiteral("t"), QStringLiteral("type")},
                                  QStringLiteral("Query type: A, MX or PTR (default A)."),
                                  QStringLiteral("type"), QStringLiteral("A"));
    const QCommandLineOption server({QStringLiteral("s"), QStringLiteral("server")},
                                    QStringLiteral("DNS server (default: the system's first)."),
                                    QStringLiteral("host"));
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("Port of the DNS server (default 53)."),
                                  QStringLiteral("port"), QStringLiteral("53"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Milliseconds to wait for the answer (default 2000)."),
                                     QStringLiteral("ms"), QString::number(DefaultTimeoutMs));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("One JSON object per line."));
    parser.addOptions({type, server, port, timeout, json});
    if (const int status = ParseCommand(parser, arguments, 1, 1); status >= 0)
        return status;

    const QString kind = parser.value(type).trimmed().toUpper();
    if (kind != QLatin1String("A") && kind != QLatin1String("MX") && kind != QLatin1String("PTR"))
        return UsageError(QStringLiteral("Error : query type must be A, MX or PTR"));
    // The tab's checks, in its order and words: a blank box is an empty one.
    const QString dnsServer = (parser.isSet(server) ? parser.value(server) : GetLocalDNSServer()).trimmed();
    if (dnsServer.isEmpty())
        return UsageError(QStringLiteral("Error : you must enter a DNS server"));
    const QString name = parser.positionalArguments().at(1).trimmed();
    if (name.isEmpty())
        return UsageError(QStringLiteral("Error : you must enter a Host Name or a IP"));
    int portNumber = 0;
    int timeoutMs = 0;
    if (const QString refusal =
            ReadPortAndTimeout(parser.value(port), parser.value(timeout), &portNumber, &timeoutMs);
        !refusal.isEmpty())
        return UsageError(refusal);

    TDnsQuery query;
    query.SetAddr(dnsServer);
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
    else if (kind == QLatin1String("MX"))
        query.MXLookup(name);
    else
        query.PTRLookup(name);
    if (!done && !InterruptRequested())
        loop.exec();
    query.OnRequestDone = nullptr;

    const bool asJson = parser.isSet(json);
    const bool interrupted = !done && InterruptRequested();
    QString statusText;
    QList<TAnswerRow> rows;
    if (interrupted)
        statusText = QStringLiteral("Stopped");
    else if (!done)
        statusText = QStringLiteral("No answer from DNS server ") + dnsServer + QStringLiteral(" within ") +
                     QString::number(timeoutMs) + QStringLiteral(" ms");
    else if (error != 0)
        statusText = dns::NotFoundText(error, query.ErrorText());
    else
        statusText = query.ResponseProblems();
    if (done && error == 0) {
        if (!asJson)
            PrintLine(QStringLiteral("NAME").leftJustified(32) + QStringLiteral(" TYPE  TTL      VALUE"));
        for (int i = 0; i < query.AnswerCount(); ++i) {
            rows << AnswerRow(query, i);
            PrintAnswer(rows.last(), asJson);
        }
    }
    const bool answered =
        done && error == 0 && query.ResponseCode() == 0 &&
        std::any_of(rows.cbegin(), rows.cend(), [](const TAnswerRow &r) { return !r.Malformed; });
    const int status = interrupted ? ExitInterrupted : answered ? ExitDone : ExitNoResult;
    if (asJson) {
        QJsonObject summary{{QStringLiteral("type"), QStringLiteral("summary")},
                            {QStringLiteral("command"), QStringLiteral("dns")},
                            {QStringLiteral("query"), name},
                            {QStringLiteral("qtype"), kind},
                            {QStringLiteral("server"), dnsServer},
                            {QStringLiteral("status"), statusText},
                            {QStringLiteral("interrupted"), interrupted},
                            {QStringLiteral("exit"), status}};
        if (done && error == 0) {
            summary.insert(QStringLiteral("id"), query.ID());
            summary.insert(QStringLiteral("rcode"), query.ResponseCode());
            summary.insert(QStringLiteral("authoritative"), query.Authoritative());
            summary.insert(QStringLiteral("truncation"), query.Truncation());
            summary.insert(QStringLiteral("recursion_available"), query.RecursionAvailable());
            summary.insert(QStringLiteral("answers"), query.AnswerCount());
        }
        PrintJson(summary);
    } else {
        if (done && error == 0 && query.ResponseCode() != 0)
            PrintError(QStringLiteral("Response code ") + QString::number(query.ResponseCode()));
        if (!statusText.isEmpty())
            PrintError(statusText);
    }
    return status;
}

} // namespace cli
