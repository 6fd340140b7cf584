#pragma once

#include <QStringList>

namespace cli {

// quorvix ipscan RANGE...: the IP Scan tool's sweep and reverse lookups.
// Returns the exit status.
int RunIPScan(const QStringList &arguments);

} // namespace cli
