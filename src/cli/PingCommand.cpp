#include "cli/PingCommand.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/IcmpCommand.h"
#include "cli/Interrupt.h"
#include "icmp/IcmpInput.h"
#include "icmp/PingSequence.h"
#include "icmp/RoundTripStatistics.h"

#include <QJsonValue>

namespace cli {
namespace {

// Prints each echo as it ends and keeps the run's account; the tab's labels,
// rows and graph are not needed here.
class TPingPrinter final : public TPingReport {
public:
    explicit TPingPrinter(bool json) : m_json(json) {}

    void SetStatus(const QString &text) override {
        if (!text.isEmpty())
            m_status = text;
    }
    void SetResolved(const QString &) override {}
    void SetGauge(int) override {}
    void SetLabelText(TPingLabel, const QString &) override {}
    void SetLabelHint(TPingLabel, const QString &) override {}
    void SetLabelTag(TPingLabel, int) override {}
    void AddRow(const QString &) override {}
    void AddSubItem(const QString &) override {}
    void SetRowImage(int) override {}
    void AddGraphPoint(quint32, int) override {}
    void UpdateGraph() override {}

    void EchoDone(const TPingEcho &echo) override {
        m_statistics.Add(echo.Replied, echo.RoundTripTime);
        if (m_json) {
            PrintJson({{QStringLiteral("type"), QStringLiteral("echo")},
                       {QStringLiteral("seq"), echo.Ordinal},
                       {QStringLiteral("address"), echo.Address},
                       {QStringLiteral("from"), echo.From.isEmpty() ? QJsonValue() : QJsonValue(echo.From)},
                       {QStringLiteral("replied"), echo.Replied},
                       {QStringLiteral("bytes"), echo.DataSize},
                       {QStringLiteral("time_ms"),
                        echo.Replied ? QJsonValue(qint64(echo.RoundTripTime)) : QJsonValue()},
                       {QStringLiteral("ttl"), echo.Ttl},
                       {QStringLiteral("code"), echo.Status},
                       {QStringLiteral("status"), echo.StatusText}});
            return;
        }
        if (m_statistics.Sent() == 1)
            PrintLine(QStringLiteral("NB     ADDRESS         BYTES  TIME       TTL  STATUS"));
        // A router's report names the router.
        const QString from = echo.From.isEmpty() || echo.From == echo.Address
                                 ? QString()
                                 : QStringLiteral(" (from ") + echo.From + QLatin1Char(')');
        PrintLine(QString::number(echo.Ordinal).leftJustified(6) + QLatin1Char(' ') +
                  echo.Address.leftJustified(15) + QLatin1Char(' ') +
                  QString::number(echo.DataSize).leftJustified(6) + QLatin1Char(' ') +
                  (echo.Replied ? QString::number(echo.RoundTripTime) + QStringLiteral(" ms")
                                : QStringLiteral("Timeout"))
                      .leftJustified(10) +
                  QLatin1Char(' ') + QString::number(echo.Ttl).leftJustified(4) + QLatin1Char(' ') +
                  echo.StatusText + from);
    }

    const TRoundTripStatistics &Statistics() const { return m_statistics; }
    QString StatusText() const { return m_status; }

private:
    bool m_json;
    TRoundTripStatistics m_statistics;
    QString m_status;
};

} // namespace

int RunPing(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sends ICMP echo requests to HOST, one after the other, and prints each one's reply as it comes, "
        "then how many were sent, received and lost and the round trip times (minimum, mean, maximum, "
        "standard deviation).\n"
        "Exit status: 0 at least one reply came, 1 none came (all lost, host not found, or no echo can be "
        "sent: the message says which right to grant), 2 usage error, 130 interrupted (what was found is "
        "printed)."));
    parser.addPositionalArgument(QStringLiteral("ping"), QStringLiteral("The ping."), QStringLiteral("ping"));
    parser.addPositionalArgument(QStringLiteral("host"),
                                 QStringLiteral("Host name or IPv4 address to ping."));
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("Echoes to send (default 20)."),
                                   QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption size = EchoSizeOption();
    const QCommandLineOption timeout = EchoTimeoutOption();
    const QCommandLineOption ttl = EchoTtlOption();
    const QCommandLineOption interval(
        QStringLiteral("interval"),
        QStringLiteral("Milliseconds from one echo to the next (default 0: the next goes as soon as the "
                       "last one ended, as in the Ping tab)."),
        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption dontFragment = DontFragmentOption();
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("One JSON object per line."));
    parser.addOptions({count, size, timeout, ttl, interval, dontFragment, json});
    if (const int status = ParseCommand(parser, arguments, 1, 1); status >= 0)
        return status;

    const QString host = parser.positionalArguments().at(1).trimmed();
    if (host.isEmpty())
        return UsageError(QStringLiteral("Error : you must enter a host"));
    TPingSettings settings;
    QString refusal;
    if (!ReadIcmpOption(parser, size, IcmpSizeField, &settings.PingSize, &refusal) ||
        !ReadIcmpOption(parser, timeout, IcmpTimeoutField, &settings.PingTimeOut, &refusal) ||
        !ReadIcmpOption(parser, count, IcmpCountField, &settings.NBofPingToDo, &refusal) ||
        !ReadIcmpOption(parser, ttl, IcmpTtlField, &settings.TimeToLive, &refusal) ||
        !ReadIcmpOption(parser, interval, IcmpIntervalField, &settings.IntervalMs, &refusal))
        return UsageError(refusal);
    settings.DoNotFragmentPaket = parser.isSet(dontFragment);

    const bool asJson = parser.isSet(json);
    TPingPrinter printer(asJson);
    QString address;
    QString status;
    bool ran = false;
    switch (ResolveIcmpHost(host, &address)) {
    case TIcmpTarget::NotFound:
        status = HostNotFound(QStringLiteral("Ping"), host);
        break;
    case TIcmpTarget::Interrupted:
        break;
    case TIcmpTarget::Resolved:
        settings.Host = address;
        settings.UseDNSCache = true; // the address is dotted: the engine looks nothing up
        ran = TPingSequence(printer, QLocale::c()).Run(settings, [] { return InterruptRequested(); });
        if (!ran)
            status = printer.StatusText(); // the engine could not be built
        break;
    }

    const TRoundTripStatistics &statistics = printer.Statistics();
    const bool interrupted = InterruptRequested();
    const int exit = interrupted ? ExitInterrupted : statistics.Received() > 0 ? ExitDone : ExitNoResult;
    if (asJson) {
        QJsonObject summary{{QStringLiteral("type"), QStringLiteral("summary")},
                            {QStringLiteral("command"), QStringLiteral("ping")},
                            {QStringLiteral("host"), host},
                            {QStringLiteral("address"), address},
                            {QStringLiteral("count"), settings.NBofPingToDo},
                            {QStringLiteral("size"), settings.PingSize},
                            {QStringLiteral("timeout_ms"), settings.PingTimeOut},
                            {QStringLiteral("ttl"), settings.TimeToLive},
                            {QStringLiteral("interval_ms"), settings.IntervalMs},
                            {QStringLiteral("dont_fragment"), settings.DoNotFragmentPaket},
                            {QStringLiteral("status"), status},
                            {QStringLiteral("interrupted"), interrupted},
                            {QStringLiteral("exit"), exit}};
        AddStatisticsJson(summary, statistics);
        PrintJson(summary);
        return exit;
    }
    if (ran || interrupted) {
        const QString target = TargetText(host, address);
        PrintLine(target + QStringLiteral(": ") + QString::number(statistics.Sent()) +
                  QStringLiteral(" sent, ") + QString::number(statistics.Received()) +
                  QStringLiteral(" received, ") + QString::number(statistics.Lost()) +
                  QStringLiteral(" lost (") + PercentText(statistics.LossPercent()) + QLatin1Char(')') +
                  (interrupted ? QStringLiteral(", interrupted") : QString()));
        if (statistics.Received() > 0)
            PrintLine(QStringLiteral("Round trip: min ") + QString::number(statistics.Min()) +
                      QStringLiteral(" ms, mean ") + MillisecondsText(statistics.Mean()) +
                      QStringLiteral(" ms, max ") + QString::number(statistics.Max()) +
                      QStringLiteral(" ms, standard deviation ") +
                      MillisecondsText(statistics.StandardDeviation()) + QStringLiteral(" ms"));
    }
    if (!status.isEmpty())
        PrintError(status);
    return exit;
}

} // namespace cli
