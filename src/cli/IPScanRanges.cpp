#include "cli/IPScanRanges.h"

#include "icmp/IPScanRange.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

using namespace qvx::ipscan;

namespace cli {
namespace {

// 1 to 4 octets of decimal digits joined by dots, each read as its value or,
// above 255, as -1; false when the text is not of that shape.
bool SplitOctets(const QString &text, QList<int> *octets) {
    static const QRegularExpression shape(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){0,3}$"));
    if (!shape.match(text).hasMatch())
        return false;
    octets->clear();
    for (const QString &part : text.split(QLatin1Char('.')))
        octets->append(OctetValue(part));
    return true;
}

QString Refusal(const QString &text, const QString &why) {
    return QStringLiteral("Error : '") + text + QStringLiteral("': ") + why;
}

QString NotARange(const QString &text) {
    return QStringLiteral("Error : '") + text +
           QStringLiteral("' is not an address or a range of addresses (as 198.51.100.1-254 or "
                          "198.51.100.0/24)");
}

QString OctetRefusal(const QString &text) {
    return Refusal(text, QStringLiteral("every octet must be a number from 0 to 255"));
}

QString HostOctetRefusal(const QString &text, int fixed) {
    return Refusal(text, QStringLiteral("the host octets of a class ") + ClassLetter(fixed) +
                             QStringLiteral(" range must be numbers from 0 to 254"));
}

// The range between two whole addresses, fixing the leading octets they share.
QString RangeBetween(const QString &text, const QList<int> &first, const QList<int> &last,
                     TIPScanRange *range) {
    int fixed = 0;
    while (fixed < 3 && first[fixed] == last[fixed])
        ++fixed;
    if (fixed == 0)
        return Refusal(text, QStringLiteral("both addresses must share their first octet (a class A range)"));
    const qint64 from = PositionOf(first.mid(fixed), fixed);
    const qint64 to = PositionOf(last.mid(fixed), fixed);
    if (from < 0 || to < 0)
        return HostOctetRefusal(text, fixed);
    if (from > to)
        return Refusal(text, QStringLiteral("the first address is above the last"));
    TIPScanRange result;
    for (int i = 0; i < fixed; ++i)
        result.Prefix += QString::number(first[i]) + QLatin1Char('.');
    result.FixedOctets = fixed;
    result.From = from;
    result.To = to;
    *range = result;
    return QString();
}

// A /8, /16 or /24 block: the class range with host octets from 1 to 254.
QString ClassBlock(const QString &text, const QString &address, const QString &bits, TIPScanRange *range) {
    QList<int> octets;
    if (!SplitOctets(address, &octets) || octets.size() != 4)
        return NotARange(text);
    if (octets.contains(-1))
        return OctetRefusal(text);
    const int fixed = bits == QLatin1String("8")    ? 1
                      : bits == QLatin1String("16") ? 2
                      : bits == QLatin1String("24") ? 3
                                                    : 0;
    if (fixed == 0)
        return Refusal(text, QStringLiteral("only /8, /16 and /24 blocks (classes A, B and C) can be swept"));
    QList<int> first = octets.mid(0, fixed), last = octets.mid(0, fixed);
    for (int i = fixed; i < 4; ++i) {
        first << 1;
        last << HostOctetMax;
    }
    return RangeBetween(text, first, last, range);
}

} // namespace

QString ParseIPScanRange(const QString &given, TIPScanRange *range) {
    const QString text = given.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Error : you must enter an IP range");
    if (const qsizetype slash = text.indexOf(QLatin1Char('/')); slash >= 0)
        return ClassBlock(text, text.left(slash), text.mid(slash + 1), range);
    const QStringList ends = text.split(QLatin1Char('-'));
    if (ends.size() > 2)
        return NotARange(text);
    QList<int> first, last;
    if (!SplitOctets(ends[0], &first) || first.size() != 4)
        return NotARange(text);
    if (ends.size() == 1) {
        last = first;
    } else {
        // The last address may give only its trailing octets.
        QList<int> tail;
        if (!SplitOctets(ends[1], &tail))
            return NotARange(text);
        last = first.mid(0, 4 - tail.size()) + tail;
    }
    if (first.contains(-1) || last.contains(-1))
        return OctetRefusal(text);
    return RangeBetween(text, first, last, range);
}

QString FirstAddress(const TIPScanRange &range) {
    return range.Prefix + HostPart(range.From, range.FixedOctets);
}

QString LastAddress(const TIPScanRange &range) {
    return range.Prefix + HostPart(range.To, range.FixedOctets);
}

bool RangeHolds(const TIPScanRange &range, const QString &address) {
    if (!address.startsWith(range.Prefix))
        return false;
    QList<int> host;
    if (!SplitOctets(address.mid(range.Prefix.size()), &host))
        return false;
    const qint64 position = PositionOf(host, range.FixedOctets);
    return position >= range.From && position <= range.To;
}

quint32 AddressValue(const QString &address) {
    QList<int> octets;
    if (!SplitOctets(address, &octets) || octets.size() != 4 || octets.contains(-1))
        return 0;
    quint32 value = 0;
    for (const int octet : octets)
        value = (value << 8) | quint32(octet);
    return value;
}

void SortAddresses(QStringList &addresses) {
    std::sort(addresses.begin(), addresses.end(),
              [](const QString &a, const QString &b) { return AddressValue(a) < AddressValue(b); });
}

} // namespace cli
