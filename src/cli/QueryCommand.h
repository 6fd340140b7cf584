#pragma once

#include "cli/ArgumentParser.h"

namespace cli {

// quorvix whois QUERY --server HOST, quorvix finger QUERY --server HOST: the
// one-line query, its answer as the server sends it. Return the exit status.
int RunWhois(const TParsedCommand &parsed);
int RunFinger(const TParsedCommand &parsed);

} // namespace cli
