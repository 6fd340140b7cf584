#include "cli/IPScanLink.h"

#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/Interrupt.h"
#include "icmp/IcmpInput.h"
#include "icmp/LinkDiscovery.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <climits>

namespace cli {
namespace {

QJsonObject HostJson(const TLinkHost &host, bool names) {
    return {{QStringLiteral("address"), host.LinkLocal.isEmpty() ? QJsonValue() : QJsonValue(host.LinkLocal)},
            {QStringLiteral("addresses"), QJsonArray::fromStringList(host.Global)},
            {QStringLiteral("time_ms"), Milliseconds(host.RoundTripUs)},
            {QStringLiteral("name"), names ? QJsonValue(host.Name) : QJsonValue()},
            {QStringLiteral("hardware"),
             host.HardwareAddress.isEmpty() ? QJsonValue() : QJsonValue(host.HardwareAddress)},
            {QStringLiteral("self"), host.Self}};
}

} // namespace

int RunLinkScan(const TParsedCommand &parsed) {
    if (!parsed.Arguments().isEmpty() || parsed.IsSet("file"))
        return UsageError(QStringLiteral("--link finds the hosts of a link: give it no targets"));
    if (RequestedFamily(parsed) == TAddressFamily::IPv4)
        return UsageError(parsed.WrittenAs("ipv4") +
                          QStringLiteral(" asks for IPv4, and --link finds IPv6 hosts"));
    TLinkSettings settings;
    settings.Interface = parsed.Value("link").trimmed();
    QString refusal;
    if (settings.Interface.isEmpty())
        return UsageError(QStringLiteral("--link needs the name of an interface"));
    if (!ReadIcmpNumber(parsed, "size", Icmp6SizeField, &settings.PingSize, &refusal) ||
        !ReadMilliseconds(parsed, "timeout", 1, INT_MAX, &settings.PingTimeOut, &refusal))
        return UsageError(refusal);
    settings.ReverseLookups = !parsed.IsSet("no-dns");

    QElapsedTimer clock;
    clock.start();
    QString failure;
    const std::vector<TLinkHost> hosts = TLinkDiscovery().Run(
        settings, [] { return InterruptRequested(); }, &failure);
    const double seconds = double(clock.elapsed()) / 1000.0;
    const bool interrupted = InterruptRequested();
    // An interface that is not there is a usage error, as an unknown host is.
    const bool unknown = failure.startsWith(QStringLiteral("No interface named"));
    const int exit = interrupted     ? ExitInterrupted
                     : unknown       ? ExitUsage
                     : hosts.empty() ? ExitNoResult
                                     : ExitDone;
    if (parsed.Json()) {
        QJsonArray array;
        for (const TLinkHost &host : hosts) {
            QJsonObject object = HostJson(host, settings.ReverseLookups);
            array.append(object);
            object.insert(QStringLiteral("type"), QStringLiteral("host"));
            PrintJson(object);
        }
        PrintJson({{QStringLiteral("type"), QStringLiteral("summary")},
                   {QStringLiteral("command"), QStringLiteral("ipscan")},
                   {QStringLiteral("link"), settings.Interface},
                   {QStringLiteral("live"), int(hosts.size())},
                   {QStringLiteral("hosts"), array},
                   {QStringLiteral("size"), settings.PingSize},
                   {QStringLiteral("timeout_ms"), settings.PingTimeOut},
                   {QStringLiteral("dns"), settings.ReverseLookups},
                   {QStringLiteral("seconds"), seconds},
                   {QStringLiteral("status"), failure},
                   {QStringLiteral("interrupted"), interrupted},
                   {QStringLiteral("exit"), exit}});
    } else {
        // The link-local addresses, zones and all, in one column.
        qsizetype width = 10;
        for (const TLinkHost &host : hosts)
            width = std::max(width, host.LinkLocal.size());
        if (!hosts.empty())
            PrintLine(QStringLiteral("LINK-LOCAL").leftJustified(width + 1) +
                      QStringLiteral("TIME       GLOBAL / NAME"));
        for (const TLinkHost &host : hosts) {
            QStringList rest = host.Global;
            if (!host.Name.isEmpty())
                rest << Printable(host.Name);
            if (host.Self)
                rest << QStringLiteral("(this host)");
            PrintLine((host.LinkLocal.isEmpty() ? QStringLiteral("-") : host.LinkLocal).leftJustified(width) +
                      QLatin1Char(' ') +
                      QString(MillisecondsText(host.RoundTripUs) + QStringLiteral(" ms")).leftJustified(10) +
                      QLatin1Char(' ') + rest.join(QLatin1Char(' ')));
        }
        if (failure.isEmpty() || !hosts.empty())
            PrintLine(QString::number(hosts.size()) +
                      (hosts.size() == 1 ? QStringLiteral(" host") : QStringLiteral(" hosts")) +
                      QStringLiteral(" on ") + settings.Interface + QStringLiteral(" in ") +
                      QString::number(seconds, 'f', 2) + QStringLiteral(" s") +
                      (interrupted ? QStringLiteral(", interrupted") : QString()));
    }
    if (!failure.isEmpty())
        PrintError(failure);
    return exit;
}

} // namespace cli
