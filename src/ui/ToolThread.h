#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QAbstractEventDispatcher;
class TEventSemaphore;
class TStatusBar;
class TListView;

// Outlives the worker: whoever must wait for a worker's end waits on this.
class TWorkerLife final {
public:
    bool Ended() const { return m_ended.load(); }
    void MarkEnded();
    // Main thread only: serves events and hand-offs until the worker has ended.
    void WaitServingEvents() const;

private:
    std::atomic<bool> m_ended{false};
};

// The shape shared by every tool worker: created suspended (constructed, not
// started), filled by the tab's Start handler, resumed (started). It reports to
// the window only through the blocking hand-off, runs its on-terminate handler
// on the main thread when its work returns, then deletes itself.
class TToolThread : public QThread {
    Q_OBJECT

public:
    explicit TToolThread(QObject *parent = nullptr);
    ~TToolThread() override;

    std::atomic<bool> Running{true};
    std::atomic<bool> Succeeded{false};
    bool Loop = true;
    bool FreeOnTerminate = true;

    // Where the worker reports; set by the Start handler before Resume.
    TStatusBar *StatusBar = nullptr;
    int StatusPanel = -1;
    int ResolvedPanel = -1;
    // A list view the worker fills: sort-on-click is off while it runs.
    TListView *SortedList = nullptr;

    // The tool's <Tool>ThreadDone, run on the main thread after the work.
    std::function<void()> OnTerminate;

    void Resume() { start(); }
    // Stop: ask the work to leave at its next check point, and wake a wait,
    // be it on the private event or in the worker's own event dispatching.
    void RequestTerminate();
    bool Terminated() const { return isInterruptionRequested(); }
    std::shared_ptr<TWorkerLife> Life() const { return m_life; }

    QString StatusText() const { return m_status; }
    QString ResolvedText() const { return m_resolved; }

    void SetStatus(const QString &text);
    void SetResolved(const QString &text);
    // A panel's text through the queued hand-off: returns at once, shown in
    // order with the worker's other steps. For workers that report a stream
    // and must not wait for the window.
    void PostPanelText(int panel, const QString &text) const;
    // Runs a main-thread step of this worker through the blocking hand-off.
    void Synchronize(const std::function<void()> &step);

    void WaitEvent();
    // WaitEvent bounded to `timeoutMs` milliseconds (any length); false when
    // the time ran out without a signal or a Stop.
    bool WaitEventFor(qint64 timeoutMs);
    void SignalEvent();

protected:
    // The tool's work; runs on the worker thread.
    virtual void Execute() = 0;

private:
    void run() final;

    QString m_status;
    QString m_resolved;
    std::mutex m_eventMutex;
    const std::shared_ptr<TEventSemaphore> m_event;
    // The worker thread's dispatcher while the work runs (a socket wait sleeps in it).
    QAbstractEventDispatcher *m_dispatcher = nullptr;
    std::shared_ptr<TWorkerLife> m_life;
};
