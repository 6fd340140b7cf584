#include "core/EventSemaphore.h"

#include <algorithm>
#include <chrono>

TEventSemaphore::TEventSemaphore(int initial, int maximum) : m_count(initial), m_maximum(maximum) {}

void TEventSemaphore::Acquire() {
    std::unique_lock lock(m_mutex);
    m_cond.wait(lock, [this] { return m_count > 0; });
    --m_count;
}

bool TEventSemaphore::Acquire(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_count > 0; }))
        return false;
    --m_count;
    return true;
}

void TEventSemaphore::Release(int count) {
    {
        std::lock_guard lock(m_mutex);
        m_count = std::min(m_maximum, m_count + count);
    }
    m_cond.notify_all();
}

int TEventSemaphore::Available() const {
    std::lock_guard lock(m_mutex);
    return m_count;
}
