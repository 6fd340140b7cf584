#include "icmp/IPScanTargets.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

using qvx::ipscan::ParseAddress6;
using qvx::ipscan::TAddress6;

namespace qvx::ipscan {
namespace {

// 1 to 4 octets of decimal digits joined by dots, each read as its value or,
// above 255, as -1; false when the text is not of that shape.
bool SplitOctets(const QString &text, QList<int> *octets) {
    static const QRegularExpression shape(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){0,3}$"));
    if (!shape.match(text).hasMatch())
        return false;
    octets->clear();
    for (const QString &part : text.split(QLatin1Char('.'))) {
        const int value = part.toInt();
        octets->append(value <= 255 ? value : -1);
    }
    return true;
}

quint32 Combine(const QList<int> &octets) {
    quint32 value = 0;
    for (const int octet : octets)
        value = (value << 8) | quint32(octet);
    return value;
}

QString Refusal(const QString &text, const QString &why) {
    return QStringLiteral("'") + text + QStringLiteral("': ") + why;
}

QString OctetRefusal(const QString &text) {
    return Refusal(text, QStringLiteral("every octet must be a number from 0 to 255"));
}

QString ParseBlock(const QString &text, const QString &address, const QString &bits, TIPScanBlock *block) {
    QList<int> octets;
    bool ok = false;
    const int length = bits.toInt(&ok);
    if (!SplitOctets(address, &octets) || octets.size() != 4 || !ok || bits.startsWith(QLatin1Char('+')))
        return Refusal(text, QStringLiteral("not a CIDR block (as 198.51.100.0/24)"));
    if (octets.contains(-1))
        return OctetRefusal(text);
    if (length < 0 || length > 32)
        return Refusal(text, QStringLiteral("the prefix length must be from 0 to 32"));
    const quint32 mask = length == 0 ? 0 : ~quint32(0) << (32 - length);
    const quint32 network = Combine(octets) & mask;
    const quint32 broadcast = network | ~mask;
    // RFC 3021: both addresses of a /31 are hosts; a /32 is the one host.
    *block = length >= 31 ? TIPScanBlock{network, broadcast} : TIPScanBlock{network + 1, broadcast - 1};
    return QString();
}

// An IPv6 target: an address, a range or a prefix (the engine's reading).
QString ParseTarget6(const QString &text, TIPScanBlock6 *block) {
    TIPScanBlock6 read;
    const QString why = qvx::ipscan::ParseRange6(text, &read.First, &read.Last);
    if (!why.isEmpty())
        return Refusal(text, why);
    *block = read;
    return QString();
}

} // namespace

QString ParseIPScanTarget(const QString &given, TIPScanBlock *block, TTargetKind *kind,
                          TIPScanBlock6 *block6) {
    const QString text = given.trimmed();
    if (text.isEmpty())
        return QStringLiteral("an empty target: give an address, a range, a block or a name");
    // A colon makes an IPv6 address: no name has one.
    if (text.contains(QLatin1Char(':'))) {
        if (!block6)
            return Refusal(text, QStringLiteral("IPv6 targets are not taken here"));
        TIPScanBlock6 read;
        const QString refusal = ParseTarget6(text, &read);
        if (refusal.isEmpty()) {
            *block6 = read;
            *kind = TTargetKind::Block6;
        }
        return refusal;
    }
    *kind = TTargetKind::Block;
    if (const qsizetype slash = text.indexOf(QLatin1Char('/')); slash >= 0)
        return ParseBlock(text, text.left(slash), text.mid(slash + 1), block);
    const QStringList ends = text.split(QLatin1Char('-'));
    QList<int> first, last;
    if (!SplitOctets(ends[0], &first) || first.size() != 4 || ends.size() > 2) {
        // Not an address: a host name, when it may be one.
        static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_.-]*[A-Za-z0-9_.])?$"));
        static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.-]+$"));
        if (name.match(text).hasMatch() && !digitsAndDots.match(text).hasMatch()) {
            *kind = TTargetKind::Name;
            return QString();
        }
        return Refusal(text,
                       QStringLiteral("not an address, a range (198.51.100.1-20), a block (198.51.100.0/24) "
                                      "or a host name"));
    }
    if (ends.size() == 1) {
        last = first;
    } else {
        // The last address may give only its trailing octets.
        QList<int> tail;
        if (!SplitOctets(ends[1], &tail))
            return Refusal(text, QStringLiteral("the end of the range is not an address or its last octets"));
        last = first.mid(0, 4 - tail.size()) + tail;
    }
    if (first.contains(-1) || last.contains(-1))
        return OctetRefusal(text);
    const quint32 from = Combine(first), to = Combine(last);
    if (from > to)
        return Refusal(text, QStringLiteral("the range is backwards (its first address is above its last)"));
    *block = {from, to};
    return QString();
}

QString AddressText(quint32 value) {
    return QString::number(value >> 24) + QLatin1Char('.') + QString::number((value >> 16) & 0xff) +
           QLatin1Char('.') + QString::number((value >> 8) & 0xff) + QLatin1Char('.') +
           QString::number(value & 0xff);
}

std::optional<quint32> AddressNumber(const QString &address) {
    QList<int> octets;
    if (!SplitOctets(address, &octets) || octets.size() != 4 || octets.contains(-1))
        return std::nullopt;
    return Combine(octets);
}

bool BlocksHold(const std::vector<TIPScanBlock> &blocks, const QString &address,
                const std::vector<TIPScanBlock6> &blocks6) {
    if (const std::optional<TAddress6> value6 = ParseAddress6(address))
        return std::any_of(blocks6.begin(), blocks6.end(), [&value6](const TIPScanBlock6 &block) {
            return *value6 >= block.First && *value6 <= block.Last;
        });
    const std::optional<quint32> value = AddressNumber(address);
    return value && std::any_of(blocks.begin(), blocks.end(), [&value](const TIPScanBlock &block) {
               return *value >= block.First && *value <= block.Last;
           });
}

bool AddressLess(const QString &a, const QString &b) {
    const std::optional<TAddress6> a6 = ParseAddress6(a), b6 = ParseAddress6(b);
    if (a6 || b6)
        return !a6 ? true : !b6 ? false : *a6 < *b6;
    return AddressNumber(a).value_or(0) < AddressNumber(b).value_or(0);
}

void SortAddresses(QStringList &addresses) {
    std::sort(addresses.begin(), addresses.end(), AddressLess);
}

} // namespace qvx::ipscan
