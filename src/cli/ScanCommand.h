#pragma once

#include "cli/ArgumentParser.h"

namespace cli {

// quorvix scan HOST [RANGE]: the TCP connect scan. Returns the exit status.
int RunScan(const TParsedCommand &parsed);

} // namespace cli
