#include "cli/IcmpCommand.h"

#include "app/LogCategories.h"
#include "cli/Interrupt.h"
#include "icmp/EventWait.h"
#include "icmp/IcmpInput.h"
#include "icmp/RoundTripStatistics.h"
#include "net/Wsocket.h"

#include <QJsonValue>

#include <cmath>

namespace cli {
namespace {

// JSON numbers with two decimals, so that a summary reads the same every time.
double TwoDecimals(double value) {
    return std::round(value * 100.0) / 100.0;
}

} // namespace

QCommandLineOption EchoSizeOption() {
    return QCommandLineOption(QStringLiteral("size"),
                              QStringLiteral("Bytes of data in each echo, 0-65507 (default 56)."),
                              QStringLiteral("bytes"), QStringLiteral("56"));
}

QCommandLineOption EchoTimeoutOption() {
    return QCommandLineOption(QStringLiteral("timeout"),
                              QStringLiteral("Milliseconds to wait for each reply (default 500)."),
                              QStringLiteral("ms"), QStringLiteral("500"));
}

QCommandLineOption EchoTtlOption() {
    return QCommandLineOption(QStringLiteral("ttl"), QStringLiteral("Time to live, 1-255 (default 64)."),
                              QStringLiteral("ttl"), QStringLiteral("64"));
}

QCommandLineOption DontFragmentOption() {
    return QCommandLineOption(QStringLiteral("dont-fragment"),
                              QStringLiteral("Set the don't-fragment flag."));
}

bool ReadIcmpOption(const QCommandLineParser &parser, const QCommandLineOption &option,
                    const TIcmpField &field, int *value, QString *refusal) {
    QString message;
    const std::optional<int> number = CheckIcmpNumber(parser.value(option), field, &message);
    if (!number) {
        *refusal = QStringLiteral("Error : ") + message;
        return false;
    }
    *value = *number;
    return true;
}

TIcmpTarget ResolveIcmpHost(const QString &host, QString *address) {
    TWSocket lookup;
    bool done = false;
    int error = 0;
    lookup.OnDnsLookupDone = [&](TWSocket *, int code) {
        done = true;
        error = code;
    };
    try {
        lookup.DnsLookup(host);
    } catch (const ESocketException &e) {
        qCWarning(lcIcmp) << "lookup of" << host << "refused:" << e.Message();
        done = true;
        error = WSAEINVAL;
    }
    ServeEventsUntil([&] { return done; }, [] { return InterruptRequested(); });
    lookup.OnDnsLookupDone = nullptr;
    if (!done) {
        lookup.CancelDnsLookup();
        return TIcmpTarget::Interrupted;
    }
    if (error != 0 || lookup.DnsResult().isEmpty()) {
        qCDebug(lcIcmp) << "lookup of" << host << "failed, error" << error;
        return TIcmpTarget::NotFound;
    }
    *address = lookup.DnsResult();
    return TIcmpTarget::Resolved;
}

QString HostNotFound(const QString &word, const QString &host) {
    return QStringLiteral("Host to ") + word + QStringLiteral(" '") + host + QStringLiteral("' not found");
}

QString TargetText(const QString &host, const QString &address) {
    return address.isEmpty() || address == host ? host
                                                : host + QStringLiteral(" (") + address + QLatin1Char(')');
}

QString PercentText(double percent) {
    return QString::number(percent, 'f', 2) + QLatin1Char('%');
}

QString MillisecondsText(double ms) {
    return QString::number(ms, 'f', 2);
}

void AddStatisticsJson(QJsonObject &object, const TRoundTripStatistics &statistics) {
    const bool times = statistics.Received() > 0;
    object.insert(QStringLiteral("sent"), statistics.Sent());
    object.insert(QStringLiteral("received"), statistics.Received());
    object.insert(QStringLiteral("loss_percent"), TwoDecimals(statistics.LossPercent()));
    object.insert(QStringLiteral("min_ms"), times ? QJsonValue(qint64(statistics.Min())) : QJsonValue());
    object.insert(QStringLiteral("mean_ms"),
                  times ? QJsonValue(TwoDecimals(statistics.Mean())) : QJsonValue());
    object.insert(QStringLiteral("max_ms"), times ? QJsonValue(qint64(statistics.Max())) : QJsonValue());
    object.insert(QStringLiteral("stddev_ms"),
                  times ? QJsonValue(TwoDecimals(statistics.StandardDeviation())) : QJsonValue());
}

} // namespace cli
