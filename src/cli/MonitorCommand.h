#pragma once

#include "cli/ArgumentParser.h"

namespace cli {

// quorvix monitor HOST...: the IP Monitor's rounds over a list of hosts.
// Returns the exit status.
int RunMonitor(const TParsedCommand &parsed);

} // namespace cli
