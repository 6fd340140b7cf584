#pragma once

#include "cli/ArgumentParser.h"

namespace cli {

// quorvix dns NAME [--type A|AAAA|MX|PTR] [--server HOST]: one question to a DNS
// server, its answers. Returns the exit status.
int RunDns(const TParsedCommand &parsed);

} // namespace cli
