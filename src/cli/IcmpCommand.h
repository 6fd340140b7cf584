#pragma once

#include "net/Wsocket.h"

#include <QJsonObject>
#include <QString>

class TRoundTripStatistics;

// What the ICMP commands share on the command line.
namespace cli {

enum class TIcmpTarget { Resolved, NotFound, Interrupted };

// Turns `host` into an address of `family` before the run, as the tabs' Start
// does through the DNS cache (the echo engine then gets a dotted IPv4
// address; the other commands take either family). Ctrl-C ends the wait.
TIcmpTarget ResolveIcmpHost(const QString &host, QString *address,
                            TAddressFamily family = TAddressFamily::IPv4);

// The same for the echo commands: with Any, a name's IPv4 address when it has
// one (as they were always given), else its IPv6 one.
TIcmpTarget ResolveEchoHost(const QString &host, QString *address,
                            TAddressFamily family = TAddressFamily::Any);

// "Host to Ping 'x' not found", "Host to trace 'x' not found": the tabs' words.
QString HostNotFound(const QString &word, const QString &host);

// "b.qvx.test (203.0.113.1)", or the host alone when it was an address or
// was not found.
QString TargetText(const QString &host, const QString &address);

// "33.33%", whatever the locale.
QString PercentText(double percent);

// sent, received, loss_percent, min_ms, mean_ms, max_ms, stddev_ms (in ms
// with microseconds; null while nothing was received), added to `object`;
// the statistics hold microseconds.
void AddStatisticsJson(QJsonObject &object, const TRoundTripStatistics &statistics);
// "min 0.041 ms, mean 0.052 ms, max 0.067 ms, standard deviation 0.011 ms"
QString StatisticsText(const TRoundTripStatistics &statistics);

// icmp_type and icmp_code (null when nothing came back) added to `object`.
void AddIcmpKindJson(QJsonObject &object, int type, int code);

} // namespace cli
