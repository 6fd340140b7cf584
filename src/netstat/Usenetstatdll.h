#pragma once

#include "netstatlib/NetStatExports.h"

#include <QString>
#include <QStringList>

// The program's binding of the statistics library QVX_NetStat: one entry per
// export, named like it, empty until bound. The library is loaded once and
// never unloaded.
namespace Usenetstatdll {

inline netstat::TINITDATA INITDATA = nullptr;
inline netstat::TFREEDATA FREEDATA = nullptr;
inline netstat::TLockDATA LockDATA = nullptr;
inline netstat::TUnLockDATA UnLockDATA = nullptr;
inline netstat::TUpdateIPConnectionList UpdateIPConnectionList = nullptr;
inline netstat::TNBofConnection NBofConnection = nullptr;
inline netstat::TGetConnectionNB GetConnectionNB = nullptr;
inline netstat::TUpdateStatsList UpdateStatsList = nullptr;
inline netstat::TNBofStats NBofUDPStats = nullptr;
inline netstat::TGetStatsNB GetUDPStatsNB = nullptr;
inline netstat::TNBofStats NBofTCPStats = nullptr;
inline netstat::TGetStatsNB GetTCPStatsNB = nullptr;
inline netstat::TNBofStats NBofIPStats = nullptr;
inline netstat::TGetStatsNB GetIPStatsNB = nullptr;
inline netstat::TNBofStats NBofICMPStats = nullptr;
inline netstat::TGetStatsNB GetICMPStatsNB = nullptr;
// The library's failure report (class and message of the last export's failure).
inline netstat::TGetNetStatError GetNetStatError = nullptr;
// The IPv6 connection snapshot (NetStatExports.h).
inline netstat::TUpdateIPv6ConnectionList UpdateIPv6ConnectionList = nullptr;
inline netstat::TNBofIPv6Connection NBofIPv6Connection = nullptr;
inline netstat::TGetIPv6ConnectionNB GetIPv6ConnectionNB = nullptr;

// Loads QVX_NetStat from the program's own directory by full path, else from
// the installed run-time libraries' folder relative to it (full paths, which a
// program running with file capabilities, in secure mode, still honours), else
// by the dynamic loader's usual search, and binds every export by name
// without checking it. A library that cannot be loaded binds nothing; the
// result is still true.
bool LoadAllNetStatFunctions();
// The same, looking first in directory instead of the program's own.
bool LoadAllNetStatFunctionsFrom(const QString &directory);

// Whether a library was loaded, and the names of the exports left empty.
bool NetStatLibraryLoaded();
QStringList MissingNetStatExports();
// Why the bound library cannot serve (not loaded, or exports missing), as a
// message for the user; empty when it can.
QString NetStatLibraryProblem();
// The message of the failure of this thread's last export call, empty when
// that call succeeded. The library must be bound.
QString NetStatErrorText();

} // namespace Usenetstatdll
