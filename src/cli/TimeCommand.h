#pragma once

#include "cli/ArgumentParser.h"

namespace cli {

// quorvix time SERVER... | --all [--timeout MS] [--set]: asks each time server
// for the time (RFC 868), prints each one's difference from the local clock
// and the average, and with --set sets the clock by that average. Returns the
// exit status.
int RunTime(const TParsedCommand &parsed);

} // namespace cli
