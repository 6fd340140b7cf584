#pragma once

#include "cli/ArgumentParser.h"

namespace cli {

// quorvix ping HOST [--count N] [--size B] [--timeout MS] [--ttl T]
// [--interval MS] [--dont-fragment] [--json]: the Ping tool's echoes, each
// one's line as it ends, then the counts and the round trip times. Returns
// the exit status.
int RunPing(const TParsedCommand &parsed);

} // namespace cli
