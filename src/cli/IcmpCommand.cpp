#include "cli/IcmpCommand.h"

#include "cli/CliOutput.h"
#include "cli/Interrupt.h"
#include "core/LogCategories.h"
#include "icmp/EventWait.h"
#include "icmp/IcmpAddress.h"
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

// Milliseconds from microseconds, to the microsecond.
double ThreeDecimals(double microseconds) {
    return std::round(microseconds) / 1000.0;
}

// Every address of `host` of `family`, in the system's order.
TIcmpTarget LookUp(const QString &host, QStringList *addresses, TAddressFamily family) {
    TWSocket lookup;
    lookup.SetFamily(family);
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
    *addresses = lookup.DnsResultList();
    return TIcmpTarget::Resolved;
}

} // namespace

TIcmpTarget ResolveIcmpHost(const QString &host, QString *address, TAddressFamily family) {
    QStringList addresses;
    const TIcmpTarget found = LookUp(host, &addresses, family);
    if (found == TIcmpTarget::Resolved)
        *address = addresses.first();
    return found;
}

TIcmpTarget ResolveEchoHost(const QString &host, QString *address, TAddressFamily family) {
    QStringList addresses;
    const TIcmpTarget found = LookUp(host, &addresses, family);
    if (found == TIcmpTarget::Resolved)
        *address = PreferIPv4(addresses);
    return found;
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

void AddStatisticsJson(QJsonObject &object, const TRoundTripStatistics &statistics) {
    const bool times = statistics.Received() > 0;
    const auto time = [times](double microseconds) {
        return times ? QJsonValue(ThreeDecimals(microseconds)) : QJsonValue();
    };
    object.insert(QStringLiteral("sent"), statistics.Sent());
    object.insert(QStringLiteral("received"), statistics.Received());
    object.insert(QStringLiteral("loss_percent"), TwoDecimals(statistics.LossPercent()));
    object.insert(QStringLiteral("min_ms"), time(double(statistics.Min())));
    object.insert(QStringLiteral("mean_ms"), time(statistics.Mean()));
    object.insert(QStringLiteral("max_ms"), time(double(statistics.Max())));
    object.insert(QStringLiteral("stddev_ms"), time(statistics.StandardDeviation()));
}

QString StatisticsText(const TRoundTripStatistics &statistics) {
    return QStringLiteral("min ") + MillisecondsText(statistics.Min()) + QStringLiteral(" ms, mean ") +
           MillisecondsText(qRound64(statistics.Mean())) + QStringLiteral(" ms, max ") +
           MillisecondsText(statistics.Max()) + QStringLiteral(" ms, standard deviation ") +
           MillisecondsText(qRound64(statistics.StandardDeviation())) + QStringLiteral(" ms");
}

void AddIcmpKindJson(QJsonObject &object, int type, int code) {
    object.insert(QStringLiteral("icmp_type"), type < 0 ? QJsonValue() : QJsonValue(type));
    object.insert(QStringLiteral("icmp_code"), type < 0 ? QJsonValue() : QJsonValue(code));
}

} // namespace cli
