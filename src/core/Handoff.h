#pragma once

#include <functional>

class QObject;

namespace qvx {

// Runs `step` on the main thread and returns when it has run. Called from the
// main thread it runs the step directly. An exception thrown by the step is
// thrown again in the caller.
void RunOnMainThread(const std::function<void()> &step);

// Queues `step` for the main thread and returns at once. Steps run in the order
// they were handed over, together with those of RunOnMainThread, so a later
// blocking hand-off runs after every step posted before it. The step must
// carry copies of what it shows. A poster is held only while the main thread
// is far behind, so a fast worker cannot pile up steps without bound. An
// exception thrown by the step is dropped. Called from the main thread it runs
// the step directly.
void PostToMainThread(std::function<void()> step);

// True on the thread that owns the application object.
bool IsMainThread();

// Keeps the calling (main) thread's event loop serving posted events, queued
// calls and hand-offs until `done` returns true. `done` is re-checked whenever
// `wakeup` is poked and at least every `pollMs` milliseconds.
void WaitServingEvents(const std::function<bool()> &done, int pollMs = 20);

// Wakes every WaitServingEvents on the main thread so it re-checks its condition.
void PokeMainThreadWaiters();

} // namespace qvx
