#pragma once

#include "cli/ArgumentParser.h"

namespace cli {

// quorvix trace HOST [--count N] [--max-hops H] [--size B] [--timeout MS]
// [--no-dns] [--json]: the Trace Route tool's hops, each with its address,
// reverse name and, over the N probes it was sent, the loss and the round
// trip times; then whether the host was reached. Returns the exit status.
int RunTrace(const TParsedCommand &parsed);

} // namespace cli
