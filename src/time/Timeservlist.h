#pragma once

#include <QStringList>

// The built-in list of public time servers that seeds the Time tab's server
// drop-down and, when asked, its server list. Plain host texts: the Time tab
// always talks the Time protocol on its own port, so nothing else is kept.
namespace Timeservlist {

inline constexpr int TimeServerCount = 66;

// The 66 servers in their fixed order; the first is given by its address.
const QStringList &TimeServers();

} // namespace Timeservlist
