#include "icmp/IPScanRange.h"

#include <QLocale>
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

namespace {

// "65,536": a count with its thousands grouped, whatever the locale.
QString Grouped(quint64 count) {
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(count);
}

QString TooMany6(const QString &holds) {
    return QStringLiteral("an IPv6 range may hold at most ") + Grouped(MaxRange6) +
           QStringLiteral(" addresses (a /112), and this one holds ") + holds;
}

// An IPv6 prefix, every address of it (IPv6 has no broadcast address).
QString ParsePrefix6(const QString &address, const QString &bits, TAddress6 *first, TAddress6 *last) {
    bool ok = false;
    const int length = bits.toInt(&ok);
    const std::optional<TAddress6> start = ParseAddress6(address);
    if (!start || !ok || bits.startsWith(QLatin1Char('+')))
        return QStringLiteral("not an IPv6 prefix (as 2001:db8::/120)");
    if (length < 0 || length > 128)
        return QStringLiteral("the prefix length must be from 0 to 128");
    if (quint64(1) << qMin(128 - length, 63) > MaxRange6)
        return TooMany6(QStringLiteral("2^") + QString::number(128 - length));
    // At least /112 here: the prefix ends within the low 64 bits.
    const quint64 hostMask = (quint64(1) << (128 - length)) - 1;
    *first = {start->High, start->Low & ~hostMask};
    *last = {start->High, start->Low | hostMask};
    return QString();
}

} // namespace

QString ParseRange6(const QString &given, TAddress6 *first, TAddress6 *last) {
    const QString text = given.trimmed();
    if (const qsizetype slash = text.indexOf(QLatin1Char('/')); slash >= 0)
        return ParsePrefix6(text.left(slash), text.mid(slash + 1), first, last);
    if (text.contains(QLatin1Char('%')))
        return QStringLiteral("an address with its link is found on that link with --link");
    const QStringList ends = text.split(QLatin1Char('-'));
    const std::optional<TAddress6> from = ParseAddress6(ends.value(0));
    const std::optional<TAddress6> to = ends.size() == 2 ? ParseAddress6(ends[1]) : from;
    if (ends.size() > 2 || !from || !to)
        return QStringLiteral(
            "not an IPv6 address, range (2001:db8::1-2001:db8::ff) or prefix (2001:db8::/120)");
    if (*to < *from)
        return QStringLiteral("the range is backwards (its first address is above its last)");
    const std::optional<quint64> count = Count6(*from, *to);
    if (!count)
        return TooMany6(QStringLiteral("2^64 or more"));
    if (*count > MaxRange6)
        return TooMany6(Grouped(*count));
    *first = *from;
    *last = *to;
    return QString();
}

QString Range6Text(const TAddress6 &first, const TAddress6 &last) {
    return first == last ? Address6Text(first) : Address6Text(first) + QLatin1Char('-') + Address6Text(last);
}

} // namespace qvx::ipscan
