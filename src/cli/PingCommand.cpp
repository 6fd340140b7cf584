#include "cli/PingCommand.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/IcmpCommand.h"
#include "cli/Interrupt.h"
#include "icmp/IcmpInput.h"
#include "icmp/PingSequence.h"
#include "icmp/RoundTripStatistics.h"

#include <QJsonValue>

#include <climits>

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
        m_statistics.Add(echo.Replied, echo.RoundTripUs);
        if (m_json) {
            QJsonObject object{
                {QStringLiteral("type"), QStringLiteral("echo")},
                {QStringLiteral("seq"), echo.Ordinal},
                {QStringLiteral("address"), echo.Address},
                {QStringLiteral("family"), FamilyJson(echo.Address)},
                {QStringLiteral("from"), echo.From.isEmpty() ? QJsonValue() : QJsonValue(echo.From)},
                {QStringLiteral("replied"), echo.Replied},
                {QStringLiteral("bytes"), echo.DataSize},
                {QStringLiteral("time_ms"),
                 echo.Replied ? QJsonValue(Milliseconds(echo.RoundTripUs)) : QJsonValue()},
                {QStringLiteral("ttl"), echo.Ttl},
                {QStringLiteral("status"), echo.StatusText}};
            AddIcmpKindJson(object, echo.IcmpType, echo.IcmpCode);
            PrintJson(object);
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
                  (echo.Replied ? MillisecondsText(echo.RoundTripUs) + QStringLiteral(" ms")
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

int RunPing(const TParsedCommand &parsed) {
    const QString host = parsed.Arguments().at(0).trimmed();
    if (host.isEmpty())
        return UsageError(QStringLiteral("you must enter a host"));
    if (const QString wrongFamily = FamilyRefusal(parsed, host); !wrongFamily.isEmpty())
        return UsageError(wrongFamily);
    TPingSettings settings;
    settings.Family = RequestedFamily(parsed);
    QString refusal;
    const bool counted = parsed.IsSet("count");
    settings.NBofPingToDo = INT_MAX; // until Ctrl-C
    if (!ReadIcmpNumber(parsed, "size", IcmpSizeFieldFor(host, settings.Family), &settings.PingSize,
                        &refusal) ||
        !ReadMilliseconds(parsed, "timeout", 1, INT_MAX, &settings.PingTimeOut, &refusal) ||
        (counted && !ReadIcmpNumber(parsed, "count", IcmpCountField, &settings.NBofPingToDo, &refusal)) ||
        !ReadIcmpNumber(parsed, "ttl", IcmpTtlField, &settings.TimeToLive, &refusal) ||
        !ReadMilliseconds(parsed, "interval", 0, INT_MAX, &settings.IntervalMs, &refusal))
        return UsageError(refusal);
    settings.DoNotFragmentPaket = parsed.IsSet("dont-fragment");

    const bool asJson = parsed.Json();
    TPingPrinter printer(asJson);
    QString address;
    QString status;
    bool ran = false;
    bool notFound = false;
    switch (ResolveEchoHost(host, &address, settings.Family)) {
    case TIcmpTarget::NotFound:
        status = HostNotFound(QStringLiteral("Ping"), host) + FamilyNote(parsed);
        notFound = true;
        break;
    case TIcmpTarget::Interrupted:
        break;
    case TIcmpTarget::Resolved:
        settings.Host = address;
        settings.UseDNSCache = true; // an address: the engine looks nothing up
        ran = TPingSequence(printer, QLocale::c()).Run(settings, [] { return InterruptRequested(); });
        if (!ran)
            status = printer.StatusText(); // the engine could not be built
        break;
    }

    const TRoundTripStatistics &statistics = printer.Statistics();
    const bool interrupted = InterruptRequested();
    const int exit = interrupted                 ? ExitInterrupted
                     : notFound                  ? ExitUsage
                     : statistics.Received() > 0 ? ExitDone
                                                 : ExitNoResult;
    if (asJson) {
        QJsonObject summary{
            {QStringLiteral("type"), QStringLiteral("summary")},
            {QStringLiteral("command"), QStringLiteral("ping")},
            {QStringLiteral("host"), host},
            {QStringLiteral("address"), address},
            {QStringLiteral("family"), FamilyJson(address)},
            {QStringLiteral("count"), counted ? QJsonValue(settings.NBofPingToDo) : QJsonValue()},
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
        if (!status.isEmpty())
            PrintError(status);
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
            PrintLine(QStringLiteral("Round trip: ") + StatisticsText(statistics));
    }
    if (!status.isEmpty())
        PrintError(status);
    return exit;
}

} // namespace cli
