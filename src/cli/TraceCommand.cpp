#include "cli/TraceCommand.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/IcmpCommand.h"
#include "cli/Interrupt.h"
#include "icmp/IcmpInput.h"
#include "icmp/RoundTripStatistics.h"
#include "icmp/TraceRoute.h"

#include <QJsonArray>
#include <QJsonValue>

#include <climits>

#include <vector>

namespace cli {
namespace {

// traceroute's mark for an ICMPv6 report that the destination is
// unreachable (type 1, RFC 4443 3.1), by the meaning of its code.
QString Unreachable6Mark(int code) {
    switch (code) {
    case 0:
        return QStringLiteral("!N"); // no route to destination
    case 1:
        return QStringLiteral("!X"); // administratively prohibited
    case 3:
        return QStringLiteral("!H"); // address unreachable
    default:
        return QStringLiteral("!") + QString::number(code);
    }
}

// traceroute's mark for a router's report that the destination is
// unreachable (ICMP type 3, RFC 792 and RFC 1812 5.2.7.1; ICMPv6 type 1);
// empty for others.
QString UnreachableMark(const TTraceProbe &probe) {
    const int type = probe.IcmpType, code = probe.IcmpCode;
    if (probe.IPv6)
        return type == 1 ? Unreachable6Mark(code) : QString();
    if (type != 3)
        return QString();
    switch (code) {
    case 0:
        return QStringLiteral("!N");
    case 1:
        return QStringLiteral("!H");
    case 2:
        return QStringLiteral("!P");
    case 4:
        return QStringLiteral("!F");
    case 9:
    case 10:
    case 13:
        return QStringLiteral("!X");
    default:
        return QStringLiteral("!") + QString::number(code);
    }
}

// The mark of the first probe of the hop that brought a report of it.
QString HopMark(const TTraceHop &hop) {
    for (const TTraceProbe &probe : hop.Probes)
        if (const QString mark = UnreachableMark(probe); !mark.isEmpty())
            return mark;
    return QString();
}

TRoundTripStatistics HopStatistics(const TTraceHop &hop) {
    TRoundTripStatistics statistics;
    for (const TTraceProbe &probe : hop.Probes)
        statistics.Add(probe.Answered, probe.RoundTripUs);
    return statistics;
}

// Prints the hops in order, each once its reverse name is in (the lookups run
// while the next hops are probed, and may end in any order).
class TTracePrinter final : public TTraceReport {
public:
    TTracePrinter(bool json, bool names, int count) : m_json(json), m_names(names), m_count(count) {}

    void SetStatus(const QString &) override {}
    void SetResolved(const QString &) override {}
    void AddHop(const TTraceHop &hop) override {
        // A hop without probes starts no lookup; without names none does.
        m_hops.push_back({hop, !m_names || hop.Probes.isEmpty()});
        Flush();
    }
    void SetHostname(int row, const QString &name) override {
        if (row < 0 || size_t(row) >= m_hops.size())
            return;
        m_hops[size_t(row)].Hop.Hostname = name;
        m_hops[size_t(row)].Named = true;
        Flush();
    }

    // Whatever is still held back (the run has ended: every name is final).
    void FlushAll() {
        for (THeldHop &held : m_hops)
            held.Named = true;
        Flush();
    }
    int Hops() const { return int(m_hops.size()); }
    // The mark of the last hop that had one: the one that ended the trace.
    QString Mark() const { return m_mark; }

private:
    struct THeldHop {
        TTraceHop Hop;
        bool Named;
    };

    void Flush() {
        while (m_printed < m_hops.size() && m_hops[m_printed].Named)
            Print(m_hops[m_printed++].Hop);
    }

    void Print(const TTraceHop &hop) {
        const TRoundTripStatistics statistics = HopStatistics(hop);
        const bool answered = statistics.Received() > 0;
        const QString mark = HopMark(hop);
        if (!mark.isEmpty())
            m_mark = mark;
        if (m_json) {
            const bool named =
                answered && !hop.Hostname.isEmpty() && hop.Hostname != QLatin1String(TraceNameNotPerformed);
            QJsonArray probes;
            for (const TTraceProbe &probe : hop.Probes) {
                QJsonObject object{
                    {QStringLiteral("address"),
                     probe.Answered ? QJsonValue(probe.ReplyingAddress) : QJsonValue()},
                    {QStringLiteral("time_ms"),
                     probe.Answered ? QJsonValue(Milliseconds(probe.RoundTripUs)) : QJsonValue()},
                    {QStringLiteral("message"), probe.ErrorText}};
                AddIcmpKindJson(object, probe.IcmpType, probe.IcmpCode);
                probes.append(object);
            }
            QJsonObject object{
                {QStringLiteral("type"), QStringLiteral("hop")},
                {QStringLiteral("hop"), hop.Hop},
                {QStringLiteral("address"), answered ? QJsonValue(hop.IPAddress) : QJsonValue()},
                {QStringLiteral("family"), answered ? FamilyJson(hop.IPAddress) : QJsonValue()},
                {QStringLiteral("name"), named ? QJsonValue(hop.Hostname) : QJsonValue()},
                {QStringLiteral("message"), hop.ErrorMessage},
                {QStringLiteral("mark"), mark.isEmpty() ? QJsonValue() : QJsonValue(mark)},
                {QStringLiteral("reached"), hop.DestinationReached},
                {QStringLiteral("probes"), probes}};
            AddStatisticsJson(object, statistics);
            PrintJson(object);
            return;
        }
        if (hop.Row == 0)
            PrintLine(QStringLiteral("HOP  ADDRESS         NAME                           ") +
                      (m_count == 1 ? QStringLiteral("TIME       ")
                                    : QStringLiteral("LOSS     MIN ms  MEAN ms  MAX ms  SD ms   ")) +
                      QStringLiteral("MESSAGE"));
        QString line = QString::number(hop.Hop).leftJustified(4) + QLatin1Char(' ') +
                       (answered ? hop.IPAddress : QStringLiteral("*")).leftJustified(15) + QLatin1Char(' ') +
                       (answered ? Printable(hop.Hostname) : QString()).leftJustified(30) + QLatin1Char(' ');
        if (m_count == 1) {
            const QString time =
                hop.Probes.value(0).Answered
                    ? MillisecondsText(hop.Probes.value(0).RoundTripUs) + QStringLiteral(" ms")
                    : hop.Time;
            line += time.leftJustified(10) + QLatin1Char(' ');
        } else {
            const auto time = [answered](const QString &text, int width) -> QString {
                return (answered ? text : QStringLiteral("-")).leftJustified(width) + QLatin1Char(' ');
            };
            line += PercentText(statistics.LossPercent()).leftJustified(8) + QLatin1Char(' ') +
                    time(MillisecondsText(statistics.Min()), 7) +
                    time(MillisecondsText(qRound64(statistics.Mean())), 8) +
                    time(MillisecondsText(statistics.Max()), 7) +
                    time(MillisecondsText(qRound64(statistics.StandardDeviation())), 7);
        }
        PrintLine(line + hop.ErrorMessage + (mark.isEmpty() ? QString() : QLatin1Char(' ') + mark));
    }

    bool m_json;
    bool m_names;
    int m_count;
    std::vector<THeldHop> m_hops;
    size_t m_printed = 0;
    QString m_mark;
};

} // namespace

int RunTrace(const TParsedCommand &parsed) {
    const QString host = parsed.Arguments().at(0).trimmed();
    if (host.isEmpty())
        return UsageError(QStringLiteral("you must enter a host"));
    if (const QString wrongFamily = FamilyRefusal(parsed, host); !wrongFamily.isEmpty())
        return UsageError(wrongFamily);
    TTraceSettings settings;
    settings.Family = RequestedFamily(parsed);
    QString refusal;
    if (!ReadIcmpNumber(parsed, "size", IcmpSizeFieldFor(host, settings.Family), &settings.PingSize,
                        &refusal) ||
        !ReadMilliseconds(parsed, "timeout", 1, INT_MAX, &settings.PingTimeOut, &refusal) ||
        !ReadIcmpNumber(parsed, "max-hops", IcmpMaxHopsField, &settings.MaxNBofHOP, &refusal) ||
        !ReadIcmpNumber(parsed, "count", IcmpProbesField, &settings.ProbesPerHop, &refusal))
        return UsageError(refusal);
    settings.ReverseNames = !parsed.IsSet("no-dns");
    settings.StopAtUnreachable = true;

    const bool asJson = parsed.Json();
    TTracePrinter printer(asJson, settings.ReverseNames, settings.ProbesPerHop);
    QString address;
    QString status;
    bool reached = false;
    bool notFound = false;
    switch (ResolveEchoHost(host, &address, settings.Family)) {
    case TIcmpTarget::NotFound:
        status = HostNotFound(QStringLiteral("trace"), host) + FamilyNote(parsed);
        notFound = true;
        break;
    case TIcmpTarget::Interrupted:
        break;
    case TIcmpTarget::Resolved: {
        settings.Host = address;
        settings.UseDNSCache = true; // an address: the probes look nothing up
        TTraceRoute trace(printer);
        reached = trace.Run(settings, [] { return InterruptRequested(); });
        printer.FlushAll();
        status = trace.Outcome();
        break;
    }
    }

    const bool interrupted = InterruptRequested();
    const int exit = interrupted ? ExitInterrupted : notFound ? ExitUsage : reached ? ExitDone : ExitNoResult;
    const int hops = printer.Hops();
    const QString mark = reached ? QString() : printer.Mark();
    if (asJson) {
        PrintJson({{QStringLiteral("type"), QStringLiteral("summary")},
                   {QStringLiteral("command"), QStringLiteral("trace")},
                   {QStringLiteral("host"), host},
                   {QStringLiteral("address"), address},
                   {QStringLiteral("family"), FamilyJson(address)},
                   {QStringLiteral("hops"), hops},
                   {QStringLiteral("reached"), reached},
                   {QStringLiteral("unreachable"), mark.isEmpty() ? QJsonValue() : QJsonValue(mark)},
                   {QStringLiteral("count"), settings.ProbesPerHop},
                   {QStringLiteral("max_hops"), settings.MaxNBofHOP},
                   {QStringLiteral("size"), settings.PingSize},
                   {QStringLiteral("timeout_ms"), settings.PingTimeOut},
                   {QStringLiteral("names"), settings.ReverseNames},
                   {QStringLiteral("status"), status},
                   {QStringLiteral("interrupted"), interrupted},
                   {QStringLiteral("exit"), exit}});
        if (hops == 0 && !status.isEmpty())
            PrintError(status);
        return exit;
    }
    if (hops > 0 || interrupted) {
        const QString target = TargetText(host, address);
        PrintLine(target + (reached ? QStringLiteral(" reached in ") : QStringLiteral(" not reached in ")) +
                  QString::number(hops) + (hops == 1 ? QStringLiteral(" hop") : QStringLiteral(" hops")) +
                  (mark.isEmpty() ? QString() : QStringLiteral(", unreachable ") + mark) +
                  (interrupted ? QStringLiteral(", interrupted") : QString()));
    } else if (!status.isEmpty()) {
        PrintError(status); // not found, or the engine could not be built
    }
    return exit;
}

} // namespace cli
