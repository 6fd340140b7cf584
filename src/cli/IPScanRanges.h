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
// Anything else that may be a host name is one, looked up by the caller.
namespace cli {

enum class TTargetKind { Block, Name };

// On failure returns the refusal, naming the target, and leaves `block` as
// it was; a name leaves it as it was too.
QString ParseIPScanTarget(const QString &text, TIPScanBlock *block, TTargetKind *kind);

QString AddressText(quint32 value);
// The dotted address as a number; nothing when it is not one.
std::optional<quint32> AddressNumber(const QString &address);

// Whether sweeping `blocks` probes the dotted `address`.
bool BlocksHold(const std::vector<TIPScanBlock> &blocks, const QString &address);
// Sorts dotted addresses in numeric order.
void SortAddresses(QStringList &addresses);

} // namespace cli
