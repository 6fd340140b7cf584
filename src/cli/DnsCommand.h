#pragma once

#include <QStringList>

namespace cli {

// quorvix dns NAME [--type A|MX|PTR] [--server HOST]: one question to a DNS
// server, its answers. Returns the exit status.
int RunDns(const QStringList &arguments);

} // namespace cli
