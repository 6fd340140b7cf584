#include "core/LogCategories.h"
#include "net/SocketReactor.h"
#include "net/WsocketPrivate.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// How a socket follows its handle: what it waits for, and the steps of a
// readiness event in the order the socket's users rely on (connect outcome,
// data, ready to write, peer closed).

namespace WSocketEvents {
namespace {
QEvent::Type Registered(int index) {
    static const QEvent::Type types[] = {
        QEvent::Type(QEvent::registerEventType()),
        QEvent::Type(QEvent::registerEventType()),
        QEvent::Type(QEvent::registerEventType()),
        QEvent::Type(QEvent::registerEventType()),
    };
    return types[index];
}
} // namespace
QEvent::Type LookupDone() {
    return Registered(0);
}
QEvent::Type ConnectDone() {
    return Registered(1);
}
QEvent::Type WriteReady() {
    return Registered(2);
}
QEvent::Type Quit() {
    return Registered(3);
}
} // namespace WSocketEvents

void TWSocket::Private::ChangeState(TSocketState next) {
    const TSocketState old = State;
    State = next;
    if (old != next && !Destroying)
        q->TriggerChangeState(old, next);
}

quint32 TWSocket::Private::WantedMask() const {
    quint32 mask = 0;
    if (State == wsConnecting)
        return EPOLLOUT;
    if (State != wsConnected)
        return 0;
    if (ReadArmed)
        mask |= EPOLLIN;
    if (!Udp)
        mask |= EPOLLRDHUP;
    if (!SendBuffer.empty())
        mask |= EPOLLOUT;
    return mask;
}

bool TWSocket::Private::UpdatePolling(int *err) {
    int scratch = 0;
    int &e = err ? *err : scratch;
    const bool want = Fd >= 0 && !Paused && (State == wsConnecting || State == wsConnected);
    if (!want) {
        if (Polled) {
            Reactor->Remove(Fd, RegId);
            Polled = false;
        }
        return true;
    }
    const quint32 mask = WantedMask();
    // The poll set is the calling thread's: from another thread the socket's
    // events would go to a loop that does not serve it.
    Q_ASSERT_X(QThread::currentThread() == q->thread(), "TWSocket", "used outside the thread it belongs to");
    if (!Reactor)
        Reactor = TSocketReactor::Acquire();
    if (!Polled) {
        RegId = Reactor->Add(Fd, q, mask, &e);
        if (!RegId)
            return false;
        Polled = true;
        Mask = mask;
        return true;
    }
    if (mask != Mask) {
        if (!Reactor->Modify(Fd, RegId, mask, &e))
            return false;
        Mask = mask;
    }
    return true;
}

void TWSocket::Private::ReleaseHandle() {
    if (AttemptTimer)
        AttemptTimer->stop();
    if (Polled) {
        Reactor->Forget(RegId);
        Polled = false;
    }
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
    ++Generation;
}

void TWSocket::Private::Post(QEvent::Type type, int code) {
    QCoreApplication::postEvent(q, new TNoticeEvent(type, Generation, code));
}

int TWSocket::Private::WaitingBytes() const {
    int count = 0;
    if (Fd < 0 || ::ioctl(Fd, FIONREAD, &count) < 0)
        return -1;
    return count;
}

void TWSocket::Private::Notice(QEvent::Type type, quint64 generation, int code) {
    if (generation != Generation)
        return;
    if (Paused) {
        if (type == WSocketEvents::ConnectDone())
            HeldConnectCode = code;
        else
            HeldWrite = true;
        return;
    }
    if (type == WSocketEvents::ConnectDone()) {
        if (State == wsConnecting)
            ConnectCompleted(code);
    } else if (State == wsConnected) {
        ReadyToWrite(code);
    }
}

void TWSocket::Private::HandleReadiness(quint32 events) {
    if (Paused || Fd < 0)
        return;
    if (Busy) {
        // Called again from an event loop that one of its own handlers runs:
        // the readiness stays with the outer call, and the socket leaves the
        // poll set until then so that the inner loop does not spin on it.
        if (Polled) {
            Reactor->Remove(Fd, RegId);
            Polled = false;
        }
        return;
    }
    const std::shared_ptr<bool> alive = Alive;
    ++Busy;
    HandleReadinessNow(events);
    if (!*alive)
        return;
    --Busy;
    if (!Polled)
        UpdatePolling();
}

void TWSocket::Private::HandleReadinessNow(quint32 events) {
    const std::shared_ptr<bool> alive = Alive;
    const quint64 generation = Generation;
    if (State == wsConnecting) {
        if (!(events & (EPOLLOUT | EPOLLERR | EPOLLHUP)))
            return;
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(Fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        int code = WSocketErrorFromErrno(soError);
        if (code == 0 && (events & (EPOLLERR | EPOLLHUP)))
            code = WSAENOTCONN;
        ConnectCompleted(code);
        return;
    }
    if (State != wsConnected)
        return;
    // A reset is read before the data step can consume it.
    int closeError = 0;
    if (!Udp && (events & (EPOLLERR | EPOLLHUP))) {
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(Fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        closeError = WSocketErrorFromErrno(soError);
    }
    // 1. connect completed: handled above. 2. data arrived. A datagram
    // socket's pending error (an ICMP port unreachable for an earlier send)
    // is a read event too: the handler's Receive reports it, so a caller
    // waiting for an answer hears of the refusal at once.
    if ((events & EPOLLIN) || (Udp && (events & EPOLLERR))) {
        // A stream at its end is readable without data; that is the peer's
        // close, told below, not data.
        if (Udp || WaitingBytes() > 0) {
            ReceiveLoop(true);
            if (Stale(alive, generation))
                return;
        }
        if (Udp && (events & EPOLLERR))
            DrainErrorQueue();
    }
    // 3. ready to write.
    if (events & EPOLLOUT) {
        ReadyToWrite(0);
        if (Stale(alive, generation))
            return;
    }
    // 4. connection request: a client socket never listens.
    // 5. peer closed.
    if (!Udp && (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
        PeerClosed(closeError);
}

void TWSocket::Private::ConnectCompleted(int code) {
    // A failure on one address goes on to the next; the last one's is told.
    if (code != 0) {
        if (TryNextCandidate(code))
            return;
        code = LastError;
    }
    if (AttemptTimer)
        AttemptTimer->stop();
    const std::shared_ptr<bool> alive = Alive;
    const quint64 generation = Generation;
    // A failed attempt never counts as connected: during its event the socket
    // is still connecting, so a send from the handler reports "not connected".
    if (code == 0) {
        ChangeState(wsConnected);
        if (Stale(alive, generation))
            return;
        UpdatePolling();
    } else {
        LastError = code;
    }
    q->TriggerSessionConnected(code);
    if (Stale(alive, generation))
        return;
    if (code != 0 && State != wsClosed)
        InternalClose(true, 0);
}

void TWSocket::Private::ReceiveLoop(bool fromReadiness) {
    const std::shared_ptr<bool> alive = Alive;
    const quint64 generation = Generation;
    // A peer that never stops sending (a character generator on loopback) would
    // keep the loop going for ever, and with it the owning thread: no other
    // socket would be served and no stop request seen. So a readiness event
    // reads a bounded number of rounds; data still waiting keeps the handle
    // readable and is served by the next event, after the others.
    constexpr int kReadinessRounds = 4;
    for (int round = 1;; ++round) {
        LastError = 0;
        const quint64 readsBefore = ReadCalls;
        if (q->TriggerDataAvailable(0)) {
            if (Stale(alive, generation) || State != wsConnected)
                return;
            if (ReadCalls == readsBefore) {
                // The handler read nothing: like the system's read event, the
                // next one waits for the next read, or the loop would spin.
                ReadArmed = false;
                UpdatePolling();
                return;
            }
        } else {
            char discard[1024];
            const ssize_t n = ::recv(Fd, discard, sizeof discard, 0);
            if (n <= 0)
                return;
        }
        const int count = WaitingBytes();
        if (count <= 0 || (fromReadiness && round >= kReadinessRounds))
            return;
    }
}

void TWSocket::Private::ReadyToWrite(int error) {
    const std::shared_ptr<bool> alive = Alive;
    const quint64 generation = Generation;
    if (!TryToSend() || Stale(alive, generation))
        return;
    UpdatePolling();
    if (SendBuffer.empty() && DataSentDue) {
        DataSentDue = false;
        q->TriggerDataSent(error);
    }
}

void TWSocket::Private::PeerClosed(int error) {
    const std::shared_ptr<bool> alive = Alive;
    const quint64 generation = Generation;
    // Data still waiting is delivered before the close.
    if (WaitingBytes() > 0) {
        ReceiveLoop(false);
        if (Stale(alive, generation))
            return;
    }
    if (!CloseInvoked) {
        CloseInvoked = true;
        q->TriggerSessionClosed(error);
        if (Stale(alive, generation))
            return;
    }
    if (State != wsClosed)
        InternalClose(true, 0);
}

void TWSocket::Private::DrainErrorQueue() {
    char control[512];
    char data[64];
    for (int i = 0; i < 64 && Fd >= 0; ++i) {
        iovec iov{data, sizeof data};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        if (::recvmsg(Fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            break;
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    if (Fd >= 0)
        ::getsockopt(Fd, SOL_SOCKET, SO_ERROR, &soError, &len);
}
