#pragma once

#include "icmp/IPScan.h"

#include <QString>
#include <QStringList>

// Address ranges of the IP scan as the command line writes them. The IP Scan
// tab builds a range from a class (1, 2 or 3 fixed leading octets) and a first
// and last address; here the class follows from the addresses:
//   198.51.100.7                   one address (class C)
//   198.51.100.1-198.51.100.254    the octets both ends share, up to three, are fixed
//   198.51.100.1-254, 198.51.100.1-101.0
//                                  the last address's leading octets taken from the first
//   198.51.100.0/24 (/16, /8)      the range that a click on class C (B, A) gives:
//                                  host octets from 1 to 254
// The tab's rules hold: octets are numbers from 0 to 255, host octets stop at
// 254 (the positions count in base 255), the first address is not above the last.
namespace cli {

// On failure returns the refusal ("Error : ...") and leaves `range` as it was.
QString ParseIPScanRange(const QString &text, TIPScanRange *range);

QString FirstAddress(const TIPScanRange &range);
QString LastAddress(const TIPScanRange &range);

// Whether the dotted `address` is one that sweeping `range` probes.
bool RangeHolds(const TIPScanRange &range, const QString &address);

// The dotted address as a number, for ordering (0 when it is not one).
quint32 AddressValue(const QString &address);
// Sorts dotted addresses in numeric order.
void SortAddresses(QStringList &addresses);

} // namespace cli
