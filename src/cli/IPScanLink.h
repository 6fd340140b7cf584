#pragma once

#include "cli/ArgumentParser.h"

namespace cli {

// quorvix ipscan --link IFACE: the hosts on the link of IFACE, found by an
// echo to ff02::1. Returns the exit status.
int RunLinkScan(const TParsedCommand &parsed);

} // namespace cli
