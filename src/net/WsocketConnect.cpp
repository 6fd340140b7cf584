#include "net/SocketReactor.h"
#include "net/WsocketPrivate.h"
#include "net/WsocketResolve.h"

#include <QThread>

#include <cerrno>
#include <netinet/ip.h>
#include <sys/epoll.h>
#include <unistd.h>

namespace {

// Connect failures that are the outcome of the attempt rather than a misuse:
// they are reported like a failure that arrives later, through the connect
// event, whether the system knew them at once (loopback) or not.
bool IsConnectOutcome(int err) {
    switch (err) {
    case ECONNREFUSED:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ETIMEDOUT:
    case ECONNRESET:
    case ECONNABORTED:
    case EACCES:
    case EPERM:
        return true;
    default:
        return false;
    }
}

} // namespace

void TWSocket::Connect() {
    if (!d->RefuseUnusableSettings() || !d->ResolveSettings())
        return;
    const bool udp = d->SockType == SOCK_DGRAM;
    // A datagram socket always binds; a stream socket only to a local end of
    // its own.
    const bool bindLocal = udp || QStringView(d->LocalAddr).trimmed() != u"0.0.0.0" ||
                           QStringView(d->LocalPort).trimmed() != u"0";
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (bindLocal && !d->ResolveLocalEnd(udp, &local))
        return;
    d->ResetForConnection(udp);
    if (!d->OpenHandle())
        return;
    if (!udp && !d->SetStreamOptions())
        return;
    if (bindLocal && !d->BindLocalEnd(local))
        return;
    if (udp)
        d->OpenDatagram();
    else
        d->StartStreamConnect();
}

bool TWSocket::Private::RefuseUnusableSettings() {
    if (State != wsClosed) {
        q->RaiseException(QStringLiteral("Connect: Socket already in use"));
        return false;
    }
    if (Port.isEmpty()) {
        q->RaiseException(QStringLiteral("Connect: No Port Specified"));
        return false;
    }
    if (Addr.isEmpty()) {
        q->RaiseException(QStringLiteral("Connect: No IP Address Specified"));
        return false;
    }
    if (Proto.isEmpty()) {
        q->RaiseException(QStringLiteral("Connect: No Protocol Specified"));
        return false;
    }
    return true;
}

// Protocol, port and address, each resolved once per setting.
bool TWSocket::Private::ResolveSettings() {
    if (!ProtoKnown) {
        const TResolved r = ResolveProto(Proto, &SockType, &Protocol);
        if (!r.Ok) {
            q->RaiseException(QStringLiteral("connect: ") + r.Message);
            return false;
        }
        ProtoKnown = true;
    }
    if (!PortKnown) {
        const TResolved r =
            ResolvePort(Port, SockType == SOCK_DGRAM ? QStringLiteral("udp") : Proto, &PortNumber);
        if (!r.Ok) {
            q->RaiseException(QStringLiteral("connect: ") + r.Message);
            return false;
        }
        PortKnown = true;
    }
    if (AddrKnown)
        return true;
    if (!DottedText.isNull() && Addr == DottedText) {
        PeerAddress = DottedAddress;
    } else {
        const TResolved r = ResolveHost(Addr, &PeerAddress);
        if (!r.Ok) {
            q->RaiseException(QStringLiteral("connect: ") + r.Message);
            return false;
        }
        if (IsDottedText(Addr.trimmed())) {
            DottedText = Addr;
            DottedAddress = PeerAddress;
        }
    }
    AddrKnown = true;
    return true;
}

bool TWSocket::Private::ResolveLocalEnd(bool udp, sockaddr_in *local) {
    quint16 localPort = 0;
    TResolved r = ResolvePort(LocalPort, udp ? QStringLiteral("udp") : Proto, &localPort);
    if (r.Ok)
        r = ResolveHost(LocalAddr, &local->sin_addr);
    if (!r.Ok) {
        q->RaiseException(QStringLiteral("connect: ") + r.Message);
        return false;
    }
    local->sin_port = htons(localPort);
    return true;
}

// What the previous connection left goes; the destination is the resolved peer.
void TWSocket::Private::ResetForConnection(bool udp) {
    SendBuffer.clear();
    DataSentDue = false;
    CloseInvoked = false;
    ReadArmed = true;
    Paused = false;
    HeldConnectCode = -1;
    HeldWrite = false;
    Udp = udp;
    Destination = sockaddr_in{};
    Destination.sin_family = AF_INET;
    Destination.sin_port = htons(PortNumber);
    Destination.sin_addr = PeerAddress;
}

bool TWSocket::Private::OpenHandle() {
    const int fd = ::socket(AF_INET, SockType | SOCK_NONBLOCK | SOCK_CLOEXEC, Protocol);
    if (fd < 0) {
        q->SocketError(QStringLiteral("Connect (socket)"), WSocketErrorFromErrno(errno));
        return false;
    }
    Fd = fd;
    ++Generation;
    const std::shared_ptr<bool> alive = Alive;
    const quint64 generation = Generation;
    ChangeState(wsOpened);
    return !Stale(alive, generation);
}

void TWSocket::Private::FailOpen(const QString &operation, int err) {
    ReleaseHandle();
    ChangeState(wsClosed);
    q->SocketError(operation, WSocketErrorFromErrno(err));
}

bool TWSocket::Private::SetStreamOptions() {
    const int on = 1;
    if (::setsockopt(Fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0) {
        FailOpen(QStringLiteral("setsockopt(SO_REUSEADDR)"), errno);
        return false;
    }
    const linger li{LingerOn ? 1 : 0, LingerTime};
    if (::setsockopt(Fd, SOL_SOCKET, SO_LINGER, &li, sizeof li) < 0) {
        FailOpen(QStringLiteral("setsockopt(SO_LINGER)"), errno);
        return false;
    }
    if (::setsockopt(Fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) < 0) {
        FailOpen(QStringLiteral("setsockopt(SO_KEEPALIVE)"), errno);
        return false;
    }
    return true;
}

bool TWSocket::Private::BindLocalEnd(const sockaddr_in &local) {
    if (::bind(Fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) < 0) {
        FailOpen(QStringLiteral("bind"), errno);
        return false;
    }
    const std::shared_ptr<bool> alive = Alive;
    const quint64 generation = Generation;
    ChangeState(wsBound);
    return !Stale(alive, generation);
}

bool TWSocket::Private::StartPolling(TSocketState waitState) {
    // The state the socket waits in decides what it is registered for; it is
    // told through ChangeState only once the registration holds.
    const TSocketState before = State;
    State = waitState;
    int err = 0;
    const bool ok = UpdatePolling(&err);
    State = before;
    if (!ok)
        FailOpen(QStringLiteral("WSAAsyncSelect"), err);
    return ok;
}

// A datagram socket is connected as soon as it is open.
void TWSocket::Private::OpenDatagram() {
    // Datagrams go out with sendto, as from an unconnected socket; the kernel
    // tells such a socket of a refusal (port unreachable) only with this
    // option, and the next read then reports it, as the system whose codes we
    // keep does.
    const int on = 1;
    if (::setsockopt(Fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) < 0)
        return FailOpen(QStringLiteral("setsockopt(IP_RECVERR)"), errno);
    if (PeerAddress.s_addr == htonl(INADDR_BROADCAST) &&
        ::setsockopt(Fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0)
        return FailOpen(QStringLiteral("setsockopt(SO_BROADCAST)"), errno);
    if (!StartPolling(wsConnected))
        return;
    const std::shared_ptr<bool> alive = Alive;
    const quint64 generation = Generation;
    ChangeState(wsConnected);
    if (Stale(alive, generation))
        return;
    q->TriggerSessionConnected(0);
}

void TWSocket::Private::StartStreamConnect() {
    if (::connect(Fd, reinterpret_cast<sockaddr *>(&Destination), sizeof Destination) == 0 ||
        errno == EINPROGRESS || errno == EAGAIN) {
        // On loopback the answer to the connection request has already been
        // processed when connect returns: a refused port is known now, as the
        // readiness event would tell it, without waiting for that event (a
        // scan of a local host meets this on nearly every port).
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(Fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0)
            return KnownConnectOutcome(soError);
        if (StartPolling(wsConnecting))
            ChangeState(wsConnecting);
        return;
    }
    const int err = errno;
    if (IsConnectOutcome(err))
        return KnownConnectOutcome(err);
    LastError = WSocketErrorFromErrno(err);
    FailOpen(QStringLiteral("Connect"), err);
}

void TWSocket::Private::KnownConnectOutcome(int err) {
    LastError = WSocketErrorFromErrno(err);
    // The failed handle has nothing more to tell: it is given back now rather
    // than with the event, so that the system takes again what it held while
    // that is still fresh in the processor's caches (on a scan of a local host
    // that halves what opening and closing sockets cost). The close after the
    // event then only changes the state.
    ::close(Fd);
    Fd = -1;
    const std::shared_ptr<bool> alive = Alive;
    const quint64 generation = Generation;
    ChangeState(wsConnecting);
    if (Stale(alive, generation))
        return;
    DeferConnectOutcome(LastError);
}

void TWSocket::Private::DeferConnectOutcome(int code) {
    Q_ASSERT_X(QThread::currentThread() == q->thread(), "TWSocket", "used outside the thread it belongs to");
    if (!Reactor)
        Reactor = TSocketReactor::Acquire();
    Reactor->DeferConnectOutcome(q, Generation, code);
}
