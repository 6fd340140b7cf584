#include "core/Handoff.h"

#include "core/LogCategories.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace qvx {

bool IsMainThread() {
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace {

// A worker that reports in a stream pays for a blocking hand-off mostly in
// waking threads. So the worker spins for a short, bounded time before it
// sleeps: a short step is seen done without a sleep. The main thread never
// spins: once the queue is empty it goes back to its event loop and sleeps
// there, so a long run costs it nothing while no step comes. Requests are
// served in the order they came; a step still runs on the main thread and the
// worker still blocks until it has run.
struct Request {
    const std::function<void()> *step = nullptr;
    // A posted step: owned here, and nobody waits for it.
    std::function<void()> owned;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
};

constexpr auto kWorkerSpin = std::chrono::microseconds(50);
// A drain gives the event loop back at least this often, so the window still
// paints and takes input at frame rate while a worker streams hand-offs; a
// repaint between every two hand-offs would cost more than the steps.
constexpr auto kDrainSlice = std::chrono::milliseconds(10);

std::mutex g_queueMutex;
// Shared with the main thread: the worker may leave as soon as it sees `done`,
// while the main thread is still waking it.
std::deque<std::shared_ptr<Request>> g_queue;
// A drain is posted and has not started yet: it will serve a new request, so
// no further post is needed.
bool g_drainPosted = false;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

std::shared_ptr<Request> NextRequest(std::chrono::steady_clock::time_point sliceEnd) {
    // The slice is over even with work waiting: the drain posts itself again,
    // behind the paint and input events that came in meanwhile.
    if (std::chrono::steady_clock::now() >= sliceEnd)
        return nullptr;
    std::lock_guard lock(g_queueMutex);
    if (g_queue.empty())
        return nullptr;
    std::shared_ptr<Request> request = std::move(g_queue.front());
    g_queue.pop_front();
    return request;
}

// Main thread. A step may spin a nested event loop: requests that arrive while
// it runs post a drain of their own, so the nested loop serves them.
void Drain() {
    {
        std::lock_guard lock(g_queueMutex);
        g_drainPosted = false;
    }
    const auto sliceEnd = std::chrono::steady_clock::now() + kDrainSlice;
    while (std::shared_ptr<Request> request = NextRequest(sliceEnd)) {
        try {
            (*request->step)();
        } catch (...) {
            if (!request->owned)
                request->failure = std::current_exception();
            else
                qCWarning(lcApp) << "A step handed to the main thread failed; dropped";
        }
        request->done.store(true, std::memory_order_release);
        request->done.notify_one();
    }
    bool again = false;
    {
        std::lock_guard lock(g_queueMutex);
        if (!g_queue.empty() && !g_drainPosted) {
            g_drainPosted = true;
            again = true;
        }
    }
    if (again)
        QMetaObject::invokeMethod(QCoreApplication::instance(), &Drain, Qt::QueuedConnection);
}

// Posted steps that may wait before a poster is held.
constexpr size_t kMaxPosted = 4096;

void Enqueue(const std::shared_ptr<Request> &request, size_t *queued) {
    bool post = false;
    {
        std::lock_guard lock(g_queueMutex);
        g_queue.push_back(request);
        *queued = g_queue.size();
        if (!g_drainPosted) {
            g_drainPosted = true;
            post = true;
        }
    }
    if (post)
        QMetaObject::invokeMethod(QCoreApplication::instance(), &Drain, Qt::QueuedConnection);
}

} // namespace

void PostToMainThread(std::function<void()> step) {
    if (IsMainThread()) {
        step();
        return;
    }
    if (!QCoreApplication::instance()) {
        // The windows are gone with the application: a step must not run
        // on the worker against them.
        qCWarning(lcApp) << "A step handed over after the application ended was dropped";
        return;
    }
    auto request = std::make_shared<Request>();
    request->owned = std::move(step);
    request->step = &request->owned;
    size_t queued = 0;
    Enqueue(request, &queued);
    if (queued > kMaxPosted)
        RunOnMainThread([] {});
}

void RunOnMainThread(const std::function<void()> &step) {
    if (IsMainThread()) {
        step();
        return;
    }
    if (!QCoreApplication::instance()) {
        // The windows are gone with the application: a step must not run
        // on the worker against them.
        qCWarning(lcApp) << "A step handed over after the application ended was dropped";
        return;
    }
    auto request = std::make_shared<Request>();
    request->step = &step;
    size_t queued = 0;
    Enqueue(request, &queued);
    // The worker sleeps until the main thread has run the step, so the worker's
    // fields that the step reads stay still.
    const auto until = std::chrono::steady_clock::now() + kWorkerSpin;
    while (!request->done.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= until) {
            request->done.wait(false, std::memory_order_acquire);
            break;
        }
        CpuRelax();
    }
    if (request->failure)
        std::rethrow_exception(request->failure);
}

namespace {
QEventLoop *g_innermostWait = nullptr;
}

void PokeMainThreadWaiters() {
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [] {
            if (g_innermostWait)
                g_innermostWait->quit();
        },
        Qt::QueuedConnection);
}

void WaitServingEvents(const std::function<bool()> &done, int pollMs) {
    while (!done()) {
        QEventLoop loop;
        QEventLoop *outer = g_innermostWait;
        g_innermostWait = &loop;
        QTimer::singleShot(pollMs, &loop, &QEventLoop::quit);
        // While the application quits, a new event loop returns at once: the
        // wait then serves events without one, woken by the same timer.
        if (loop.exec() < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        g_innermostWait = outer;
    }
}

} // namespace qvx
