#pragma once

#include <QObject>

#include <memory>
#include <unordered_map>
#include <vector>

class QSocketNotifier;
class TWSocket;

// One per thread that owns sockets: a single epoll set watched by one socket
// notifier of the thread's event loop, so each readiness costs the same however
// many sockets are outstanding.
class TSocketReactor final : public QObject {
public:
    // The calling thread's reactor, made on first use; each socket that took
    // it gives it back with Release, and the last one deletes it.
    static TSocketReactor *Acquire();
    void Release();

    // Registers `fd` for `mask` (epoll events); the id names the registration,
    // 0 on failure with the errno in `err`.
    quint64 Add(int fd, TWSocket *socket, quint32 mask, int *err);
    bool Modify(int fd, quint64 id, quint32 mask, int *err);
    void Remove(int fd, quint64 id);
    // For a handle about to be closed: closing it leaves the poll set by
    // itself, so only our record goes, and a scan saves a system call per port.
    void Forget(quint64 id);
    // A connect outcome known before the socket waited for readiness, told
    // through its connect event once the thread dispatches again. Outcomes
    // found meanwhile go together, for one posted event: a scan of a local
    // host finds one per port.
    void DeferConnectOutcome(TWSocket *socket, quint64 generation, int code);

protected:
    bool event(QEvent *e) override;

private:
    struct TDeferred {
        TWSocket *Socket;
        std::shared_ptr<bool> Alive;
        quint64 Generation;
        int Code;
    };

    TSocketReactor();
    ~TSocketReactor() override;
    Q_DISABLE_COPY_MOVE(TSocketReactor)
    void Dispatch();
    void DeliverDeferred();
    // Deletes an orphaned reactor once no dispatch of it runs any more.
    void LeaveDispatch();

    int m_epoll = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::unordered_map<quint64, TWSocket *> m_sockets;
    quint64 m_nextId = 1;
    int m_refs = 0;
    int m_dispatchDepth = 0;
    bool m_orphaned = false;
    std::vector<TDeferred> m_deferred;
};
