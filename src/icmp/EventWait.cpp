#include "icmp/EventWait.h"

#include <QEventLoop>
#include <QTimer>

void ServeEventsUntil(const std::function<bool()> &done, const std::function<bool()> &stop, int sliceMs) {
    // A local loop also gives a thread without one an event dispatcher.
    QEventLoop loop;
    QTimer slice;
    slice.setSingleShot(true);
    while (!done() && !(stop && stop())) {
        slice.start(sliceMs);
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void ServePendingEvents() {
    QEventLoop loop;
    loop.processEvents(QEventLoop::AllEvents);
}
