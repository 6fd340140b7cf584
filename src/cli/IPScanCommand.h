#pragma once

#include "cli/ArgumentParser.h"

namespace cli {

// quorvix ipscan RANGE...: the IP Scan tool's sweep and reverse lookups.
// Returns the exit status.
int RunIPScan(const TParsedCommand &parsed);

} // namespace cli
