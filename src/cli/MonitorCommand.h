#pragma once

#include <QStringList>

namespace cli {

// quorvix monitor HOST...: the IP Monitor's rounds over a list of hosts.
// Returns the exit status.
int RunMonitor(const QStringList &arguments);

} // namespace cli
