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

#include <vector>

namespace cli {
namespace {

TRoundTripStatistics HopStatistics(const TTraceHop &hop) {
    TRoundTripStatistics statistics;
    for (const TTraceProbe &probe : hop.Probes)
        statistics.Add(probe.Answered, probe.RoundTripTime);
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

private:
    struct THeldHop {
        TTraceHop Hop;
        bool Named;
    };

    void Flush() {
        while (m_printed < m_hops.size() && m_hops[m_printed].Named)
            Print(m_hops[m_printed++].Hop);
    }

    void Print(const TTraceHop &hop) const {
        const TRoundTripStatistics statistics = HopStatistics(hop);
        const bool answered = statistics.Received() > 0;
        if (m_json) {
            const bool named =
                answered && !hop.Hostname.isEmpty() && hop.Hostname != QLatin1String(TraceNameNotPerformed);
            QJsonArray probes;
            for (const TTraceProbe &probe : hop.Probes)
                probes.append(
                    QJsonObject{{QStringLiteral("address"),
                                 probe.Answered ? QJsonValue(probe.ReplyingAddress) : QJsonValue()},
                                {QStringLiteral("time_ms"),
                                 probe.Answered ? QJsonValue(qint64(probe.RoundTripTime)) : QJsonValue()},
                                {QStringLiteral("message"), probe.ErrorText}});
            QJsonObject object{
                {QStringLiteral("type"), QStringLiteral("hop")},
                {QStringLiteral("hop"), hop.Hop},
                {QStringLiteral("address"), answered ? QJsonValue(hop.IPAddress) : QJsonValue()},
                {QStringLiteral("name"), named ? QJsonValue(hop.Hostname) : QJsonValue()},
                {QStringLiteral("message"), hop.ErrorMessage},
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
            line += hop.Time.leftJustified(10) + QLatin1Char(' ');
        } else {
            const auto time = [answered](const QString &text, int width) -> QString {
                return (answered ? text : QStringLiteral("-")).leftJustified(width) + QLatin1Char(' ');
            };
            line += PercentText(statistics.LossPercent()).leftJustified(8) + QLatin1Char(' ') +
                    time(QString::number(statistics.Min()), 7) +
                    time(MillisecondsText(statistics.Mean()), 8) +
                    time(QString::number(statistics.Max()), 7) +
                    time(MillisecondsText(statistics.StandardDeviation()), 7);
        }
        PrintLine(line + hop.ErrorMessage);
    }

    bool m_json;
    bool m_names;
    int m_count;
    std::vector<THeldHop> m_hops;
    size_t m_printed = 0;
};

} // namespace

int RunTrace(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists the routers between this machine and HOST: ICMP echo requests with a time to live of 1, 2, "
        "3 ... until HOST itself answers or the maximum number of hops was probed. Each hop shows the "
        "address that answered, its name (a reverse lookup) and, over the probes it was sent, the loss and "
        "the round trip times (minimum, mean, maximum, standard deviation).\n"
        "Exit status: 0 HOST was reached, 1 it was not (or it was not found, or no echo can be sent: the "
        "message says which right to grant), 2 usage error, 130 interrupted (the hops found are printed; "
        "the hop being probed is left out)."));
    parser.addPositionalArgument(QStringLiteral("trace"), QStringLiteral("The trace route."),
                                 QStringLiteral("trace"));
    parser.addPositionalArgument(QStringLiteral("host"),
                                 QStringLiteral("Host name or IPv4 address to trace."));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("Probes sent to each hop, 1-1000 (default 1, as in the "
                                                  "Trace Route tab)."),
                                   QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption maxHops(QStringLiteral("max-hops"),
                                     QStringLiteral("Hops to probe at most, 1-255 (default 64)."),
                                     QStringLiteral("h"), QStringLiteral("64"));
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("Bytes of data in each probe, 0-65507 (default 56)."),
                                  QStringLiteral("bytes"), QStringLiteral("56"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Milliseconds to wait for each probe (default 500)."),
                                     QStringLiteral("ms"), QStringLiteral("500"));
    const QCommandLineOption noDns(QStringLiteral("no-dns"),
                                   QStringLiteral("Do not look the hops' addresses up in reverse."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("One JSON object per line."));
    parser.addOptions({count, maxHops, size, timeout, noDns, json});
    if (const int status = ParseCommand(parser, arguments, 1, 1); status >= 0)
        return status;

    const QString host = parser.positionalArguments().at(1).trimmed();
    if (host.isEmpty())
        return UsageError(QStringLiteral("Error : you must enter a host"));
    TTraceSettings settings;
    QString refusal;
    if (!ReadIcmpOption(parser, size, IcmpSizeField, &settings.PingSize, &refusal) ||
        !ReadIcmpOption(parser, timeout, IcmpTimeoutField, &settings.PingTimeOut, &refusal) ||
        !ReadIcmpOption(parser, maxHops, IcmpMaxHopsField, &settings.MaxNBofHOP, &refusal) ||
        !ReadIcmpOption(parser, count, IcmpProbesField, &settings.ProbesPerHop, &refusal))
        return UsageError(refusal);
    settings.ReverseNames = !parser.isSet(noDns);

    const bool asJson = parser.isSet(json);
    TTracePrinter printer(asJson, settings.ReverseNames, settings.ProbesPerHop);
    QString address;
    QString status;
    bool reached = false;
    switch (ResolveIcmpHost(host, &address)) {
    case TIcmpTarget::NotFound:
        status = HostNotFound(QStringLiteral("trace"), host);
        break;
    case TIcmpTarget::Interrupted:
        break;
    case TIcmpTarget::Resolved: {
        settings.Host = address;
        settings.UseDNSCache = true; // the address is dotted: the probes look nothing up
        TTraceRoute trace(printer);
        reached = trace.Run(settings, [] { return InterruptRequested(); });
        printer.FlushAll();
        status = trace.Outcome();
        break;
    }
    }

    const bool interrupted = InterruptRequested();
    const int exit = interrupted ? ExitInterrupted : reached ? ExitDone : ExitNoResult;
    const int hops = printer.Hops();
    if (asJson) {
        PrintJson({{QStringLiteral("type"), QStringLiteral("summary")},
                   {QStringLiteral("command"), QStringLiteral("trace")},
                   {QStringLiteral("host"), host},
                   {QStringLiteral("address"), address},
                   {QStringLiteral("hops"), hops},
                   {QStringLiteral("reached"), reached},
                   {QStringLiteral("count"), settings.ProbesPerHop},
                   {QStringLiteral("max_hops"), settings.MaxNBofHOP},
                   {QStringLiteral("size"), settings.PingSize},
                   {QStringLiteral("timeout_ms"), settings.PingTimeOut},
                   {QStringLiteral("names"), settings.ReverseNames},
                   {QStringLiteral("status"), status},
                   {QStringLiteral("interrupted"), interrupted},
                   {QStringLiteral("exit"), exit}});
        return exit;
    }
    if (hops > 0 || interrupted) {
        const QString target = TargetText(host, address);
        PrintLine(target + (reached ? QStringLiteral(" reached in ") : QStringLiteral(" not reached in ")) +
                  QString::number(hops) + (hops == 1 ? QStringLiteral(" hop") : QStringLiteral(" hops")) +
                  (interrupted ? QStringLiteral(", interrupted") : QString()));
    } else if (!status.isEmpty()) {
        PrintError(status); // not found, or the engine could not be built
    }
    return exit;
}

} // namespace cli
