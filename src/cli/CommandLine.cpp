#include "cli/CommandLine.h"

#include "cli/CliOutput.h"
#include "icmp/IcmpInput.h"

namespace cli {
namespace {

QString Given(const TParsedCommand &parsed, const char *longName) {
    return parsed.WrittenAs(longName) + QLatin1Char(' ') + parsed.Value(longName);
}

} // namespace

int UsageError(const QString &message) {
    PrintError(message);
    return ExitUsage;
}

bool ReadNumber(const TParsedCommand &parsed, const char *longName, qint64 min, qint64 max, qint64 *value,
                QString *refusal) {
    bool ok = false;
    const qint64 number = parsed.Value(longName).trimmed().toLongLong(&ok);
    if (ok && number >= min && number <= max) {
        *value = number;
        return true;
    }
    *refusal = Given(parsed, longName) + QStringLiteral(": must be a whole number from ") +
               QString::number(min) + QStringLiteral(" to ") + QString::number(max);
    return false;
}

bool ReadNumber(const TParsedCommand &parsed, const char *longName, qint64 min, qint64 max, int *value,
                QString *refusal) {
    qint64 number = 0;
    if (!ReadNumber(parsed, longName, min, max, &number, refusal))
        return false;
    *value = int(number);
    return true;
}

bool ReadIcmpNumber(const TParsedCommand &parsed, const char *longName, const TIcmpField &field, int *value,
                    QString *refusal) {
    QString message;
    const std::optional<int> number = CheckIcmpNumber(parsed.Value(longName), field, &message);
    if (!number) {
        *refusal = Given(parsed, longName) + QStringLiteral(": ") + message;
        return false;
    }
    *value = *number;
    return true;
}

bool ReadMilliseconds(const TParsedCommand &parsed, const char *longName, qint64 min, qint64 max, int *value,
                      QString *refusal) {
    qint64 ms = 0;
    if (!ReadDuration(parsed, longName, &ms, refusal))
        return false;
    if (ms < min || ms > max) {
        *refusal = Given(parsed, longName) + QStringLiteral(": must be from ") + QString::number(min) +
                   QStringLiteral(" ms to ") + QString::number(max) + QStringLiteral(" ms");
        return false;
    }
    *value = int(ms);
    return true;
}

TAddressFamily RequestedFamily(const TParsedCommand &parsed) {
    return parsed.IPv4Only()   ? TAddressFamily::IPv4
           : parsed.IPv6Only() ? TAddressFamily::IPv6
                               : TAddressFamily::Any;
}

QString FamilyRefusal(const TParsedCommand &parsed, const QString &host) {
    const QString text = host.trimmed();
    const TAddressFamily family = RequestedFamily(parsed);
    if (family == TAddressFamily::Any || !WSocketIsAddressText(text))
        return QString();
    // The socket's own rule: a colon makes an IPv6 address, digits and dots an IPv4 one.
    const bool ipv6 = text.contains(QLatin1Char(':'));
    if (ipv6 == (family == TAddressFamily::IPv6))
        return QString();
    return family == TAddressFamily::IPv4
               ? parsed.WrittenAs("ipv4") + QStringLiteral(" asks for IPv4, and '") + text +
                     QStringLiteral("' is an IPv6 address")
               : parsed.WrittenAs("ipv6") + QStringLiteral(" asks for IPv6, and '") + text +
                     QStringLiteral("' is an IPv4 address");
}

QString FamilyNote(const TParsedCommand &parsed) {
    switch (RequestedFamily(parsed)) {
    case TAddressFamily::IPv4:
        return QStringLiteral(" (IPv4 addresses only, ") + parsed.WrittenAs("ipv4") + QLatin1Char(')');
    case TAddressFamily::IPv6:
        return QStringLiteral(" (IPv6 addresses only, ") + parsed.WrittenAs("ipv6") + QLatin1Char(')');
    case TAddressFamily::Any:
        break;
    }
    return QString();
}

QJsonValue FamilyJson(const QString &address) {
    const QString text = address.trimmed();
    if (text.isEmpty() || !WSocketIsAddressText(text))
        return QJsonValue();
    return text.contains(QLatin1Char(':')) ? QStringLiteral("ipv6") : QStringLiteral("ipv4");
}

} // namespace cli
