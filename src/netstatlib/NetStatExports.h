#pragma once

// The exports of QVX_NetStat: C linkage, looked up by these names. Declarations
// only: the library checks its definitions against these types and the
// program binds them through them.

#include "netstatlib/NetStatRecords.h"

#include <cstdint>

namespace netstat {

inline constexpr const char *kLibraryFileName = "QVX_NetStat.so";

using TINITDATA = void (*)();
using TFREEDATA = void (*)();
using TLockDATA = void (*)();
using TUnLockDATA = void (*)();
using TUpdateIPConnectionList = bool (*)();
using TNBofConnection = int32_t (*)();
using TGetConnectionNB = void (*)(TConnectionRecord *record, int32_t index);
using TUpdateStatsList = bool (*)();
using TNBofStats = int32_t (*)();                                    // NBof...Stats
using TGetStatsNB = void (*)(TCounterRecord *record, int32_t index); // Get...StatsNB

// The IPv6 connection snapshot, our own exports beside the sixteen (which
// give IPv4 rows only, as their record holds dotted-decimal text):
// - UpdateIPv6ConnectionList: as UpdateIPConnectionList, for the IPv6 TCP
//   connections and listeners and the IPv6 UDP listeners (false, nothing
//   done, while LockDATA holds the gate);
// - NBofIPv6Connection: its number of rows;
// - GetIPv6ConnectionNB: fills a TIPv6ConnectionRecord from row index, as
//   GetConnectionNB fills its record (remote port 0 for a listener).
// Valid between INITDATA and FREEDATA, like the connection exports.
using TUpdateIPv6ConnectionList = bool (*)();
using TNBofIPv6Connection = int32_t (*)();
using TGetIPv6ConnectionNB = void (*)(TIPv6ConnectionRecord *record, int32_t index);

// Failures do not cross the boundary as exceptions: every export catches
// them, leaves its result neutral (false, 0, the record untouched) and keeps
// the failure for GetNetStatError, which gives its class (below; kNoError when
// the last export of this thread succeeded) and copies its message, cut to
// capacity - 1 characters and ended by a zero byte, into message (when not
// null). Every other export clears the failure on entry.
using TGetNetStatError = int32_t (*)(char *message, int32_t capacity);

// Failure classes.
inline constexpr int32_t kNoError = 0;
inline constexpr int32_t kConnListError = 1;        // EConnListError
inline constexpr int32_t kConnListLockError = 2;    // EConnListLockError
inline constexpr int32_t kConnListUnlockError = 3;  // EConnListUnlockError
inline constexpr int32_t kConnListRefreshError = 4; // EConnListRefreshError
inline constexpr int32_t kNetstatError = 5;         // ENetstatError
inline constexpr int32_t kListError = 6;            // an index out of bounds
inline constexpr int32_t kOtherError = 7;           // anything else (out of memory)

} // namespace netstat
