#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

// Address arithmetic of the IP scan. A range fixes 1, 2 or 3 leading octets
// (class A, B, C); the remaining host octets are numbered in base 255, each
// octet one digit from 0 to 254, so a host octet of 255 is never produced.
namespace qvx::ipscan {

inline constexpr int HostOctetMax = 254;

// 1, 2 or 3 for "A", "B", "C"; 0 for anything else.
int FixedOctetsOf(const QString &classLetter);
QString ClassLetter(int fixedOctets);
// The largest position of a class: 16581374 (A), 65024 (B), 254 (C); -1 when
// the class is not one of them.
qint64 MaxPosition(int fixedOctets);
// The host octets of `position`, joined by "." ("1.2.3" for class A).
QString HostPart(qint64 position, int fixedOctets);
// The position of the host octets, first octet first; -1 when one is not a
// digit of base 255 or their count does not fit the class.
qint64 PositionOf(const QList<int> &hostOctets, int fixedOctets);
// Progress of a range row once `position` was handed out: 100 for a
// one-address range.
int PercentDone(qint64 position, qint64 from, qint64 to);
// The octet in `text` (0 to 255), or -1 when it is empty or not one.
int OctetValue(const QString &text);

// IPv6 cannot be swept by blocks: a scan takes lists and ranges of IPv6
// addresses of at most this many addresses each (a /112).
inline constexpr quint64 MaxRange6 = 65536;

// An IPv6 address as a number of 128 bits, for ranges.
struct TAddress6 {
    quint64 High = 0;
    quint64 Low = 0;
    friend auto operator<=>(const TAddress6 &, const TAddress6 &) = default;
};

// The IPv6 address in `text` (no brackets, no zone), or nothing.
std::optional<TAddress6> ParseAddress6(const QString &text);
// Its RFC 5952 text.
QString Address6Text(const TAddress6 &address);
// `offset` addresses after `address`, wrapping at the end of the space.
TAddress6 Plus(const TAddress6 &address, quint64 offset);
// The addresses from `first` to `last`, both included, when there are at
// most 2^64 - 1 of them; nothing when there are more or `last` is below `first`.
std::optional<quint64> Count6(const TAddress6 &first, const TAddress6 &last);

// An IPv6 address, a range of them (2001:db8::1-2001:db8::ff, both ends
// whole addresses) or a prefix (2001:db8::/120) of at most MaxRange6
// addresses, into `first` and `last`. On failure returns why, in words ("an
// IPv6 range may hold at most 65,536 addresses (a /112), and this one holds
// 2^64"), and leaves both as they were.
QString ParseRange6(const QString &text, TAddress6 *first, TAddress6 *last);
// The text of a range as ParseRange6 reads it: "first-last", or the one address.
QString Range6Text(const TAddress6 &first, const TAddress6 &last);

} // namespace qvx::ipscan
