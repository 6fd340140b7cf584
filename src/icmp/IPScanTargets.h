#pragma once

#include "icmp/IPScan.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The targets of `quorvix ipscan`, as fping and nmap take them (the IP Scan
// tab's classes stay in the tab):
//   198.51.100.7                   one address
//   198.51.100.0/24, 198.51.100.64/26
//                                  every host address of the block: its network and
//                                  broadcast addresses are left out, except in /31 and /32
//   198.51.100.1-198.51.100.20, 198.51.100.1-20, 198.51.100.250-101.4
//                                  a range; the last address may give only its trailing
//                                  octets, the others taken from the first
//   2001:db8::7, 2001:db8::1-2001:db8::ff, 2001:db8::/120
//                                  IPv6: an address, a range or a prefix of at most
//                                  65,536 addresses (a /112): IPv6 is not swept by blocks
// Anything else that may be a host name is one, looked up by the caller.
namespace qvx::ipscan {

enum class TTargetKind { Block, Block6, Name };

// On failure returns the refusal, naming the target, and leaves `block` and
// `block6` as they were; a name leaves them as they were too. An IPv6 target
// fills `block6` (kind Block6), and is refused when it is null.
QString ParseIPScanTarget(const QString &text, TIPScanBlock *block, TTargetKind *kind,
                          TIPScanBlock6 *block6 = nullptr);

QString AddressText(quint32 value);
// The dotted address as a number; nothing when it is not one.
std::optional<quint32> AddressNumber(const QString &address);

// Whether sweeping `blocks` and `blocks6` probes `address` (of either family).
bool BlocksHold(const std::vector<TIPScanBlock> &blocks, const QString &address,
                const std::vector<TIPScanBlock6> &blocks6 = {});
// Address order: the IPv4 addresses in numeric order, then the IPv6 ones.
bool AddressLess(const QString &a, const QString &b);
// Sorts addresses in that order.
void SortAddresses(QStringList &addresses);

} // namespace qvx::ipscan
