#pragma once

#include <QThread>

#include <functional>
#include <mutex>

class QObject;

// The short-lived threads that send notifications. Each frees itself once its
// send is over; nobody waits for it. Until then it is listed here, so that
// the program's end can stop them all and wait for them.
class TNotifySenderThread : public QThread {
    Q_OBJECT

public:
    explicit TNotifySenderThread(QObject *parent = nullptr);
    ~TNotifySenderThread() override;
    Q_DISABLE_COPY_MOVE(TNotifySenderThread)

    // Asks the send to end at once; safe from any thread.
    void Stop();
    bool Stopped() const { return isInterruptionRequested(); }

protected:
    // The send; runs on the thread.
    virtual void Execute() = 0;
    // What Stop does on the thread: `handler` runs there as an event of its
    // event loop (the thread must be waiting in one). Set it to null before
    // what it refers to goes.
    void SetStopHandler(std::function<void()> handler);

private:
    void run() final;

    std::mutex m_stopMutex;
    // Lives on the thread while Execute runs; Stop posts to it.
    QObject *m_stopTarget = nullptr;
    std::function<void()> m_stopHandler;
};

namespace qvx {

// Stops every notification sender still running and waits for them, at most
// `waitMs` in all; those that ended are freed. True when none is left. Main
// thread; the close of the program calls it.
bool StopNotificationSenders(int waitMs = 2000);
// How many senders are still listed.
int PendingNotificationSenders();
// How many of them have not ended yet (an ended one is listed until freed).
int RunningNotificationSenders();

// Bounds of the senders' waits in milliseconds: each wait of the mail client
// (connect with the greeting, each reply, each line sent) and the whole
// network message exchange. Tests make them short.
int MailWaitMs();
int NetSendWaitMs();
void SetNotificationWaits(int mailWaitMs, int netSendWaitMs);
// The bound of a notification command's run: then it is killed.
int CommandWaitMs();
void SetCommandWaitMs(int ms);

} // namespace qvx
