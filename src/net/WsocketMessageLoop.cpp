#include "net/WsocketPrivate.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {

// The thread's message-loop bookkeeping: the innermost MessageLoop running on
// it, and a quit that arrived while none ran.
struct TPumpState {
    QEventLoop *Loop = nullptr;
    bool QuitPending = false;
};
thread_local TPumpState t_pump;

// Dispatches what `flags` ask for with no MessageLoop to obey a quit: true
// when one was met (and taken).
bool DispatchNotingQuit(QEventLoop::ProcessEventsFlags flags) {
    QEventLoop *outer = t_pump.Loop;
    t_pump.Loop = nullptr; // a quit met here is noted, not obeyed by an outer loop
    QCoreApplication::processEvents(flags);
    t_pump.Loop = outer;
    const bool quit = t_pump.QuitPending;
    t_pump.QuitPending = false;
    return quit;
}

} // namespace

void WSocketQuitThreadLoop() {
    t_pump.QuitPending = true;
    if (t_pump.Loop)
        t_pump.Loop->quit();
}

void TWSocket::MessageLoop() {
    const std::shared_ptr<bool> alive = d->Alive;
    if (!t_pump.QuitPending) {
        QEventLoop loop;
        QEventLoop *outer = t_pump.Loop;
        t_pump.Loop = &loop;
        loop.exec();
        t_pump.Loop = outer;
    }
    t_pump.QuitPending = false;
    if (*alive)
        d->Terminated = true;
}

void TWSocket::ProcessMessages() {
    // What is dispatched may destroy the socket.
    const std::shared_ptr<bool> alive = d->Alive;
    if (DispatchNotingQuit(QEventLoop::AllEvents) && *alive)
        d->Terminated = true;
}

void TWSocket::MessagePump() {
    // Both kinds serve the calling thread's own queue: the owning thread's for
    // a worker's socket, the application's on the main thread.
    ProcessMessages();
}

void TWSocket::MessageWait(int timeoutMs) {
    const std::shared_ptr<bool> alive = d->Alive;
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(std::max(timeoutMs, 0));
    if (DispatchNotingQuit(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents) && *alive)
        d->Terminated = true;
}

void TWSocket::PostQuitMessage() {
    if (QThread::currentThread() == thread()) {
        // The quit belongs to the thread, not to this socket: it must still
        // end the loop when the socket is destroyed before the loop returns.
        WSocketQuitThreadLoop();
        return;
    }
    QCoreApplication::postEvent(this, new QEvent(WSocketEvents::Quit()));
}
