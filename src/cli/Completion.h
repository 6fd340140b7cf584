#pragma once

#include <QString>

namespace cli {

// The bash completion of quorvix, made from the commands' tables: commands,
// short and long options, and for their values files, host names or the DNS
// query types.
QString BashCompletion();

} // namespace cli
