#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

// A counting semaphore with a ceiling: releases beyond the maximum are dropped,
// so a burst of signals wakes one wait without piling up stale counts.
class TEventSemaphore final {
public:
    TEventSemaphore(int initial, int maximum);
    Q_DISABLE_COPY_MOVE(TEventSemaphore)

    void Acquire();
    // False when the time ran out before a count was available.
    bool Acquire(int timeoutMs);
    void Release(int count);
    int Available() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_count;
    const int m_maximum;
};
