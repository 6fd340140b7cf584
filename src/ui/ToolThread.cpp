#include "ui/ToolThread.h"

#include "core/EventSemaphore.h"
#include "core/Handoff.h"
#include "core/LogCategories.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAbstractEventDispatcher>

void TWorkerLife::MarkEnded() {
    m_ended.store(true);
    qvx::PokeMainThreadWaiters();
}

void TWorkerLife::WaitServingEvents() const {
    qvx::WaitServingEvents([this] { return Ended(); });
}

TToolThread::TToolThread(QObject *parent)
    : QThread(parent), m_event(std::make_shared<TEventSemaphore>(0, 8)),
      m_life(std::make_shared<TWorkerLife>()) {
    // The object is freed on the main thread once its thread has finished.
    connect(this, &QThread::finished, this, [this] {
        if (FreeOnTerminate)
            deleteLater();
    });
}

TToolThread::~TToolThread() {
    wait();
}

void TToolThread::RequestTerminate() {
    requestInterruption();
    SignalEvent();
    // A wake-up that comes before the worker sleeps is kept by the dispatcher,
    // so a worker that checks Terminated() and then waits cannot miss it.
    std::lock_guard lock(m_eventMutex);
    if (m_dispatcher)
        m_dispatcher->wakeUp();
}

void TToolThread::Synchronize(const std::function<void()> &step) {
    qvx::RunOnMainThread(step);
}

void TToolThread::SetStatus(const QString &text) {
    m_status = text;
    Synchronize([this] {
        if (StatusBar && StatusPanel >= 0)
            StatusBar->SetPanelText(StatusPanel, m_status);
    });
}

void TToolThread::PostPanelText(int panel, const QString &text) const {
    if (StatusBar && panel >= 0)
        qvx::PostToMainThread([bar = StatusBar, panel, text] { bar->SetPanelText(panel, text); });
}

void TToolThread::SetResolved(const QString &text) {
    m_resolved = text;
    Synchronize([this] {
        if (StatusBar && ResolvedPanel >= 0)
            StatusBar->SetPanelText(ResolvedPanel, m_resolved);
    });
}

void TToolThread::WaitEvent() {
    // The semaphore lives as long as the worker, so a completion signalled
    // before the wait began is kept and ends the wait at once.
    if (!Terminated())
        m_event->Acquire();
    // One wake-up per wait: counts left by a burst of signals are dropped.
    while (m_event->Acquire(0)) {
    }
}

bool TToolThread::WaitEventFor(qint64 timeoutMs) {
    // Waited in slices of at most a day: the semaphore takes an int of milliseconds.
    constexpr qint64 kSliceMs = 24 * 3600 * 1000;
    bool signalled = Terminated();
    for (qint64 left = timeoutMs; !signalled && left > 0; left -= kSliceMs)
        signalled = m_event->Acquire(int(qMin(left, kSliceMs))) || Terminated();
    while (m_event->Acquire(0)) {
    }
    return signalled;
}

void TToolThread::SignalEvent() {
    m_event->Release(8);
}

void TToolThread::run() {
    if (SortedList)
        Synchronize([this] { SortedList->SetSortOnClick(false); });
    {
        std::lock_guard lock(m_eventMutex);
        m_dispatcher = QAbstractEventDispatcher::instance();
    }
    try {
        Execute();
    } catch (const std::exception &e) {
        // The work reports its own errors; nothing may escape the thread.
        qCWarning(lcApp) << "Worker" << objectName() << "ended on an exception:" << e.what();
    } catch (...) {
        qCWarning(lcApp) << "Worker" << objectName() << "ended on an unknown exception";
    }
    {
        std::lock_guard lock(m_eventMutex);
        m_dispatcher = nullptr;
    }
    if (OnTerminate) {
        try {
            Synchronize(OnTerminate);
        } catch (...) {
            qCWarning(lcApp) << "On-terminate handler of" << objectName() << "failed";
        }
    }
    // Destruction steps: the object is gone for everyone after these.
    try {
        if (Terminated())
            SetStatus(QStringLiteral("Stopped"));
        if (SortedList)
            Synchronize([this] { SortedList->SetSortOnClick(true); });
    } catch (...) {
        qCWarning(lcApp) << "Last steps of" << objectName() << "failed";
    }
    Running = false;
    m_life->MarkEnded();
}
