#include "time/SystemClock.h"

#include <cerrno>
#include <ctime>
#include <mutex>

namespace {

std::mutex g_clockSeamMutex;
qvx::ClockReader g_reader;
qvx::ClockSetter g_setter;

qint64 SystemNowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int SystemSetClock(qint64 utcNs) {
    // Floor division: a time before 1970 still has a fraction from 0 to 1 s.
    qint64 seconds = utcNs / 1000000000;
    qint64 nanoseconds = utcNs % 1000000000;
    if (nanoseconds < 0) {
        nanoseconds += 1000000000;
        --seconds;
    }
    const timespec when{time_t(seconds), long(nanoseconds)};
    return clock_settime(CLOCK_REALTIME, &when) == 0 ? 0 : errno;
}

} // namespace

namespace qvx {

qint64 RealtimeNowNs() {
    ClockReader reader;
    {
        std::lock_guard lock(g_clockSeamMutex);
        reader = g_reader;
    }
    return reader ? reader() : SystemNowNs();
}

int SetRealtimeClock(qint64 utcNs) {
    ClockSetter setter;
    {
        std::lock_guard lock(g_clockSeamMutex);
        setter = g_setter;
    }
    return setter ? setter(utcNs) : SystemSetClock(utcNs);
}

void SetClockReader(ClockReader reader) {
    std::lock_guard lock(g_clockSeamMutex);
    g_reader = std::move(reader);
}

void SetClockSetter(ClockSetter setter) {
    std::lock_guard lock(g_clockSeamMutex);
    g_setter = std::move(setter);
}

} // namespace qvx
