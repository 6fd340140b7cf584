#pragma once

#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Runs the blocking resolver calls of asynchronous lookups, each on a thread of
// its own. At most ActiveLimit lookups that someone still waits for run at
// once; the rest queue. A lookup that its requester gave up (Abandon) stops
// counting at once, though its thread stays in the resolver until that
// returns: a slow name server can hold threads, never the lookups that come
// after. Threads in all are capped too, so a flood of abandoned lookups
// cannot grow them without bound.
class TLookupRunner final {
public:
    static constexpr int ActiveLimit = 8;
    static constexpr int ThreadLimit = 64;

    // One lookup. `Work` runs on a lookup thread; it posts its own completion.
    class TTicket {
    public:
        explicit TTicket(std::function<void()> work) : Work(std::move(work)) {}
        std::function<void()> Work;

    private:
        friend class TLookupRunner;
        bool Counted = false;
        bool Abandoned = false;
    };

    // The process's runner; never torn down, so a thread still in the resolver
    // at exit finds it.
    static TLookupRunner &Instance();

    void Start(const std::shared_ptr<TTicket> &ticket);
    // The requester no longer waits: a queued lookup will not run, a running
    // one leaves the count.
    void Abandon(const std::shared_ptr<TTicket> &ticket);

    // Lookups that count against ActiveLimit, and lookup threads alive.
    int Active() const;
    int Threads() const;

private:
    TLookupRunner() = default;
    Q_DISABLE_COPY_MOVE(TLookupRunner)
    void PumpLocked();
    void Finish(const std::shared_ptr<TTicket> &ticket);

    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<TTicket>> m_queue;
    int m_active = 0;
    int m_threads = 0;
};
