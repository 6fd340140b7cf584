#pragma once

#include <functional>

// Serves the calling thread's own events (socket lookups complete as events
// of the thread that started them) until `done` holds or `stop` does. Both are
// checked before every wait, so a completion that came before the wait is never
// missed; each wait lasts at most `sliceMs`, so a stop set from another thread
// without a wake-up is seen within that time.
void ServeEventsUntil(const std::function<bool()> &done, const std::function<bool()> &stop, int sliceMs = 50);

// Serves the calling thread's events for `ms` milliseconds, or until `stop`
// holds, which is checked at least every `sliceMs`.
void ServeEventsFor(int ms, const std::function<bool()> &stop, int sliceMs = 50);

// Dispatches what is already waiting for the calling thread, without blocking.
void ServePendingEvents();
