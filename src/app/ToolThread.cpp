#include "app/ToolThread.h"

#include "app/EventSemaphore.h"
#include "app/Handoff.h"
#include "app/widgets/TListView.h"
#include "app/widgets/TStatusBar.h"

#include <QAbstractEventDispatcher>

void TWorkerLife::MarkEnded() {
    m_ended.store(true);
    qvx::PokeMainThreadWaiters();
}

void TWorkerLife::WaitServingEvents() const {
    qvx::WaitServingEvents([this] { return Ended(); });
}

TToolThread::TToolThread(QObject *parent) : QThread(parent), m_life(std::make_shared<TWorkerLife>()) {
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

void TToolThread::SetResolved(const QString &text) {
    m_resolved = text;
    Synchronize([this] {
        if (StatusBar && ResolvedPanel >= 0)
            StatusBar->SetPanelText(ResolvedPanel, m_resolved);
    });
}

void TToolThread::WaitEvent() {
    std::shared_ptr<TEventSemaphore> event;
    {
        std::lock_guard lock(m_eventMutex);
        m_event = std::make_shared<TEventSemaphore>(0, 8);
        event = m_event;
    }
    // A Stop that came before the semaphore existed could not signal it.
    if (!Terminated())
        event->Acquire();
    std::lock_guard lock(m_eventMutex);
    m_event.reset();
}

void TToolThread::SignalEvent() {
    std::lock_guard lock(m_eventMutex);
    if (m_event)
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
    } catch (...) {
        // The work reports its own errors; nothing may escape the thread.
    }
    {
        std::lock_guard lock(m_eventMutex);
        m_dispatcher = nullptr;
    }
    if (OnTerminate) {
        try {
            Synchronize(OnTerminate);
        } catch (...) {
        }
    }
    // Destruction steps: the object is gone for everyone after these.
    try {
        if (Terminated())
            SetStatus(QStringLiteral("Stopped"));
        if (SortedList)
            Synchronize([this] { SortedList->SetSortOnClick(true); });
    } catch (...) {
    }
    Running = false;
    m_life->MarkEnded();
}
