#pragma once

#include "cli/ArgumentParser.h"

namespace cli {

// quorvix netstat [--count N [--interval S]] [--filter-ip] [--filter-port]:
// the machine's IPv4 connection table and its IP, ICMP, TCP and UDP counters,
// read through the statistics library as the Net Stats tab reads them, once
// or N times S seconds apart. Returns the exit status.
int RunNetStat(const TParsedCommand &parsed);

} // namespace cli
