#pragma once

#include <QAbstractEventDispatcher>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// Runs an engine as a worker would, without any window: on a thread of its
// own with an event dispatcher (engines wait in it), asked to stop through a
// flag that Stop() sets before it wakes the thread. The thread deletes its
// dispatcher as it finishes, so Stop() wakes it only under a lock that the
// thread takes when its work is done, before that deletion.
class TEngineRun final {
public:
    using Work = std::function<void(const std::function<bool()> &stopRequested)>;

    explicit TEngineRun(Work work) {
        m_thread.reset(QThread::create([this, work = std::move(work)] {
            work([this] { return m_stop.load(); });
            const QMutexLocker lock(&m_endLock);
            m_workDone = true;
        }));
        m_thread->setObjectName(QStringLiteral("engine"));
        m_thread->start();
    }
    ~TEngineRun() {
        Stop();
        m_thread->wait();
    }
    Q_DISABLE_COPY_MOVE(TEngineRun)

    void Stop() {
        m_stop = true;
        const QMutexLocker lock(&m_endLock);
        if (m_workDone)
            return;
        if (QAbstractEventDispatcher *dispatcher = m_thread->eventDispatcher())
            dispatcher->wakeUp();
    }
    bool Ended() const { return m_thread->isFinished(); }

private:
    std::atomic<bool> m_stop{false};
    QMutex m_endLock;
    bool m_workDone = false;
    std::unique_ptr<QThread> m_thread;
};
