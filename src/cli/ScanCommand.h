#pragma once

#include <QStringList>

namespace cli {

// quorvix scan HOST [RANGE]: the TCP connect scan. Returns the exit status.
int RunScan(const QStringList &arguments);

} // namespace cli
