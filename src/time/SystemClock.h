#pragma once

#include <QtGlobal>

#include <functional>

// The wall clock (CLOCK_REALTIME), read and set in nanoseconds since
// 1970-01-01 00:00:00 UTC. Both go through seams that tests replace, so that no
// test moves the machine's clock and every offset can be computed exactly.
namespace qvx {

// The current time.
qint64 RealtimeNowNs();
// Sets the clock; 0, or the errno value of the failure (EPERM without the
// right to set it, CAP_SYS_TIME).
int SetRealtimeClock(qint64 utcNs);

using ClockReader = std::function<qint64()>;
using ClockSetter = std::function<int(qint64 utcNs)>;
// An empty function brings the system's own back.
void SetClockReader(ClockReader reader);
void SetClockSetter(ClockSetter setter);

} // namespace qvx
