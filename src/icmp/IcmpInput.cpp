#include "icmp/IcmpInput.h"

#include "net/WsocketResolve.h"

namespace {

QString RangeMessage(const TIcmpField &field) {
    return QString::fromLatin1(field.Name) + QStringLiteral(" must be a whole number from ") +
           QString::number(field.Min) + QStringLiteral(" to ") + QString::number(field.Max);
}

} // namespace

bool CheckIcmpRange(qint64 value, const TIcmpField &field, QString *message) {
    if (value >= field.Min && value <= field.Max)
        return true;
    if (message)
        *message = RangeMessage(field);
    return false;
}

std::optional<int> CheckIcmpNumber(const QString &text, const TIcmpField &field, QString *message) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok) {
        if (message)
            *message = RangeMessage(field);
        return std::nullopt;
    }
    if (!CheckIcmpRange(value, field, message))
        return std::nullopt;
    return int(value);
}

const TIcmpField &IcmpSizeFieldFor(const QString &host, TAddressFamily family) {
    const bool ipv6 = family == TAddressFamily::IPv6 || HostText(host).contains(QLatin1Char(':'));
    return ipv6 ? Icmp6SizeField : IcmpSizeField;
}
