#include "notify/NotifySenders.h"

#include "core/LogCategories.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

#include <algorithm>
#include <atomic>

namespace {

// RFC 5321 4.5.3.2 lets a client wait minutes for each reply; a notifier
// that is not heard within half a minute will not be heard at all.
std::atomic<int> g_mailWaitMs{30000};
std::atomic<int> g_netSendWaitMs{20000};
// A command that tells someone of an alert has half a minute, as a mail has
// for each reply.
std::atomic<int> g_commandWaitMs{30000};

std::mutex g_sendersMutex;
QList<TNotifySenderThread *> g_senders;

QEvent::Type StopEventType() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Receives Stop's event on the sender's thread and runs the stop handler.
class TStopTarget final : public QObject {
public:
    explicit TStopTarget(std::function<void()> *handler) : m_handler(handler) {}

protected:
    bool event(QEvent *e) override {
        if (e->type() != StopEventType())
            return QObject::event(e);
        if (*m_handler) {
            try {
                (*m_handler)();
            } catch (const std::exception &ex) {
                qCWarning(lcNotify) << "stopping a sender:" << ex.what();
            }
        }
        return true;
    }

private:
    std::function<void()> *m_handler;
};

} // namespace

TNotifySenderThread::TNotifySenderThread(QObject *parent) : QThread(parent) {
    {
        std::lock_guard lock(g_sendersMutex);
        g_senders << this;
    }
    // Freed on the thread that made it, once the send is over.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    // "Exit" leaves the event loop without the close's wait: the senders
    // still running are stopped and waited for there.
    static std::once_flag atQuit;
    if (QCoreApplication *app = QCoreApplication::instance())
        std::call_once(atQuit, [app] {
            QObject::connect(app, &QCoreApplication::aboutToQuit, app,
                             [] { qvx::StopNotificationSenders(); });
        });
}

TNotifySenderThread::~TNotifySenderThread() {
    {
        std::lock_guard lock(g_sendersMutex);
        g_senders.removeAll(this);
    }
    Stop();
    wait();
}

void TNotifySenderThread::Stop() {
    requestInterruption();
    std::lock_guard lock(m_stopMutex);
    if (m_stopTarget)
        QCoreApplication::postEvent(m_stopTarget, new QEvent(StopEventType()));
}

void TNotifySenderThread::SetStopHandler(std::function<void()> handler) {
    m_stopHandler = std::move(handler);
}

void TNotifySenderThread::run() {
    TStopTarget target(&m_stopHandler);
    {
        std::lock_guard lock(m_stopMutex);
        m_stopTarget = &target;
    }
    try {
        Execute();
    } catch (const std::exception &e) {
        qCWarning(lcNotify) << objectName() << "ended on an error:" << e.what();
    } catch (...) {
        qCWarning(lcNotify) << objectName() << "ended on an unknown error";
    }
    m_stopHandler = nullptr;
    std::lock_guard lock(m_stopMutex);
    m_stopTarget = nullptr;
}

namespace qvx {

bool StopNotificationSenders(int waitMs) {
    QList<TNotifySenderThread *> senders;
    {
        std::lock_guard lock(g_sendersMutex);
        senders = g_senders;
    }
    for (TNotifySenderThread *sender : std::as_const(senders))
        sender->Stop();
    const QDeadlineTimer deadline(std::max(waitMs, 0));
    bool allEnded = true;
    for (TNotifySenderThread *sender : std::as_const(senders)) {
        if (sender->wait(deadline))
            delete sender;
        else
            allEnded = false;
    }
    if (!allEnded)
        qCWarning(lcNotify) << PendingNotificationSenders() << "notification senders still running";
    return allEnded;
}

int PendingNotificationSenders() {
    std::lock_guard lock(g_sendersMutex);
    return int(g_senders.size());
}

int RunningNotificationSenders() {
    std::lock_guard lock(g_sendersMutex);
    return int(std::count_if(g_senders.cbegin(), g_senders.cend(),
                             [](const TNotifySenderThread *sender) { return !sender->isFinished(); }));
}

int MailWaitMs() {
    return g_mailWaitMs.load();
}

int NetSendWaitMs() {
    return g_netSendWaitMs.load();
}

void SetNotificationWaits(int mailWaitMs, int netSendWaitMs) {
    g_mailWaitMs = std::max(mailWaitMs, 1);
    g_netSendWaitMs = std::max(netSendWaitMs, 1);
}

int CommandWaitMs() {
    return g_commandWaitMs.load();
}

void SetCommandWaitMs(int ms) {
    g_commandWaitMs = std::max(ms, 1);
}

} // namespace qvx
