#include "app/Handoff.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <exception>

namespace qvx {

bool IsMainThread() {
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void RunOnMainThread(const std::function<void()> &step) {
    auto *app = QCoreApplication::instance();
    if (!app || IsMainThread()) {
        step();
        return;
    }
    std::exception_ptr failure;
    // A blocking queued call: the worker sleeps until the main thread has run
    // the step, so the worker's fields that the step reads stay still.
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                step();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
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
        loop.exec();
        g_innermostWait = outer;
    }
}

} // namespace qvx
