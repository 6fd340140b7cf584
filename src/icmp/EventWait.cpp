#include "icmp/EventWait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {

// Serves events until `done` or `stop` holds; each wait lasts at most
// `sliceMs` and does not pass `deadline`.
void Serve(const std::function<bool()> &done, const std::function<bool()> &stop, int sliceMs,
           const QDeadlineTimer &deadline) {
    // A local loop also gives a thread without one an event dispatcher.
    QEventLoop loop;
    QTimer slice;
    slice.setSingleShot(true);
    while (!done() && !(stop && stop())) {
        slice.start(deadline.isForever() ? sliceMs
                                         : int(std::clamp<qint64>(deadline.remainingTime(), 1, sliceMs)));
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

void ServeEventsUntil(const std::function<bool()> &done, const std::function<bool()> &stop, int sliceMs) {
    Serve(done, stop, sliceMs, QDeadlineTimer(QDeadlineTimer::Forever));
}

void ServeEventsFor(int ms, const std::function<bool()> &stop, int sliceMs) {
    const QDeadlineTimer deadline(ms);
    Serve([&deadline] { return deadline.hasExpired(); }, stop, sliceMs, deadline);
}

void ServePendingEvents() {
    QEventLoop loop;
    loop.processEvents(QEventLoop::AllEvents);
}
