#include "icmp/IPScanRange.h"

#include <QStringList>

#include <arpa/inet.h>

namespace qvx::ipscan {

namespace {

constexpr qint64 Base = 255;

} // namespace

int FixedOctetsOf(const QString &classLetter) {
    if (classLetter == QLatin1String("A"))
        return 1;
    if (classLetter == QLatin1String("B"))
        return 2;
    if (classLetter == QLatin1String("C"))
        return 3;
    return 0;
}

QString ClassLetter(int fixedOctets) {
    switch (fixedOctets) {
    case 1:
        return QStringLiteral("A");
    case 2:
        return QStringLiteral("B");
    case 3:
        return QStringLiteral("C");
    default:
        return QString();
    }
}

qint64 MaxPosition(int fixedOctets) {
    if (fixedOctets < 1 || fixedOctets > 3)
        return -1;
    qint64 count = 1;
    for (int i = fixedOctets; i < 4; ++i)
        count *= Base;
    return count - 1;
}

QString HostPart(qint64 position, int fixedOctets) {
    QStringList octets;
    for (int i = fixedOctets; i < 4; ++i) {
        octets.prepend(QString::number(position % Base));
        position /= Base;
    }
    return octets.join(QLatin1Char('.'));
}

qint64 PositionOf(const QList<int> &hostOctets, int fixedOctets) {
    if (fixedOctets < 1 || fixedOctets > 3 || hostOctets.size() != 4 - fixedOctets)
        return -1;
    qint64 position = 0;
    for (int octet : hostOctets) {
        if (octet < 0 || octet > HostOctetMax)
            return -1;
        position = position * Base + octet;
    }
    return position;
}

int PercentDone(qint64 position, qint64 from, qint64 to) {
    if (to <= from)
        return 100;
    return int(((position - from) * 100) / (to - from));
}

int OctetValue(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && !text.trimmed().isEmpty() && value >= 0 && value <= 255 ? value : -1;
}

std::optional<TAddress6> ParseAddress6(const QString &text) {
    if (text.isEmpty() || text.size() > INET6_ADDRSTRLEN || !text.contains(QLatin1Char(':')))
        return std::nullopt;
    in6_addr raw{};
    if (inet_pton(AF_INET6, text.toLatin1().constData(), &raw) != 1)
        return std::nullopt;
    TAddress6 address;
    for (int i = 0; i < 8; ++i) {
        address.High = (address.High << 8) | raw.s6_addr[i];
        address.Low = (address.Low << 8) | raw.s6_addr[i + 8];
    }
    return address;
}

QString Address6Text(const TAddress6 &address) {
    in6_addr raw{};
    for (int i = 0; i < 8; ++i) {
        raw.s6_addr[7 - i] = quint8(address.High >> (8 * i));
        raw.s6_addr[15 - i] = quint8(address.Low >> (8 * i));
    }
    // The C library writes the RFC 5952 form.
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &raw, text, sizeof text);
    return QString::fromLatin1(text);
}

TAddress6 Plus(const TAddress6 &address, quint64 offset) {
    TAddress6 sum{address.High, address.Low + offset};
    if (sum.Low < address.Low)
        ++sum.High; // carried
    return sum;
}

std::optional<quint64> Count6(const TAddress6 &first, const TAddress6 &last) {
    if (last < first)
        return std::nullopt;
    const quint64 high = last.High - first.High - (last.Low < first.Low ? 1 : 0);
    const quint64 low = last.Low - first.Low;
    if (high != 0 || low == ~quint64(0))
        return std::nullopt; // 2^64 or more
    return low + 1;
}

} // namespace qvx::ipscan
