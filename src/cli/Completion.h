#pragma once

#include <QString>

namespace cli {

// The bash completion of quorvix, made from the commands' tables: commands,
// short and long options, and for their values files, host names, the DNS
// query types or programs.
QString BashCompletion();

} // namespace cli
