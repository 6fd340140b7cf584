#pragma once

#include <QCommandLineParser>
#include <QJsonObject>
#include <QString>

struct TIcmpField;
class TRoundTripStatistics;

// What ping and trace share on the command line.
namespace cli {

// The echo options of ping, ipscan and monitor, with the tabs' defaults:
// --size (56), --timeout (500 ms), --ttl (64), --dont-fragment.
QCommandLineOption EchoSizeOption();
QCommandLineOption EchoTimeoutOption();
QCommandLineOption EchoTtlOption();
QCommandLineOption DontFragmentOption();

// The number of `option` (its default when not given) when it lies in the
// field's range, as the tabs check their edits; otherwise false and the
// tabs' refusal ("Error : Size (bytes) must be a whole number from 0 to 65507").
bool ReadIcmpOption(const QCommandLineParser &parser, const QCommandLineOption &option,
                    const TIcmpField &field, int *value, QString *refusal);

enum class TIcmpTarget { Resolved, NotFound, Interrupted };

// Turns `host` into a dotted IPv4 address before the run, as the tabs' Start
// does through the DNS cache (the engine then gets an address). Ctrl-C ends
// the wait.
TIcmpTarget ResolveIcmpHost(const QString &host, QString *address);

// "Host to Ping 'x' not found", "Host to trace 'x' not found": the tabs' words.
QString HostNotFound(const QString &word, const QString &host);

// "b.qvx.test (203.0.113.1)", or the host alone when it was an address or
// was not found.
QString TargetText(const QString &host, const QString &address);

// "33.33%"; "0.50": milliseconds with two decimals, whatever the locale.
QString PercentText(double percent);
QString MillisecondsText(double ms);

// sent, received, loss_percent, min_ms, mean_ms, max_ms, stddev_ms (the
// times null while nothing was received), added to `object`.
void AddStatisticsJson(QJsonObject &object, const TRoundTripStatistics &statistics);

} // namespace cli
