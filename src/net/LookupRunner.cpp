#include "net/LookupRunner.h"

#include "core/LogCategories.h"

#include <pthread.h>
#include <system_error>
#include <thread>

TLookupRunner &TLookupRunner::Instance() {
    static auto *runner = new TLookupRunner;
    return *runner;
}

void TLookupRunner::Start(const std::shared_ptr<TTicket> &ticket) {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(ticket);
    PumpLocked();
}

void TLookupRunner::Abandon(const std::shared_ptr<TTicket> &ticket) {
    std::lock_guard lock(m_mutex);
    ticket->Abandoned = true;
    if (ticket->Counted) {
        ticket->Counted = false;
        --m_active;
        PumpLocked();
    }
}

int TLookupRunner::Active() const {
    std::lock_guard lock(m_mutex);
    return m_active;
}

int TLookupRunner::Threads() const {
    std::lock_guard lock(m_mutex);
    return m_threads;
}

void TLookupRunner::PumpLocked() {
    while (m_active < ActiveLimit && m_threads < ThreadLimit && !m_queue.empty()) {
        std::shared_ptr<TTicket> ticket = std::move(m_queue.front());
        m_queue.pop_front();
        if (ticket->Abandoned)
            continue;
        ticket->Counted = true;
        ++m_active;
        ++m_threads;
        try {
            std::thread([this, ticket] {
                pthread_setname_np(pthread_self(), "WSocketLookup");
                ticket->Work();
                Finish(ticket);
            }).detach();
        } catch (const std::system_error &error) {
            // No thread to be had: the lookup runs here, late but not lost.
            qCWarning(lcNet) << "lookup thread not started:" << error.what();
            ticket->Counted = false;
            --m_active;
            --m_threads;
            ticket->Work();
        }
    }
}

void TLookupRunner::Finish(const std::shared_ptr<TTicket> &ticket) {
    std::lock_guard lock(m_mutex);
    if (ticket->Counted) {
        ticket->Counted = false;
        --m_active;
    }
    --m_threads;
    PumpLocked();
}
