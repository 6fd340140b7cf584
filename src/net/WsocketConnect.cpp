#include "core/LogCategories.h"
#include "net/SocketReactor.h"
#include "net/WsocketPrivate.h"

#include <QThread>
#include <QTimer>

#include <cerrno>
#include <netinet/ip.h>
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

// Sets what every stream handle of ours has; the name of the call that failed
// (errno tells why), or null.
const char *StreamOptionFailure(int fd, bool lingerOn, int lingerTime) {
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
        return "setsockopt(SO_REUSEADDR)";
    const linger li{lingerOn ? 1 : 0, lingerTime};
    if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &li, sizeof li) < 0)
        return "setsockopt(SO_LINGER)";
    if (::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) < 0)
        return "setsockopt(SO_KEEPALIVE)";
    return nullptr;
}

// Starts the non-blocking connect of `fd`: 0 when it is under way, else the
// errno of its failure, with `outcome` set when that failure is the attempt's
// answer rather than a misuse. On loopback the answer to the connection
// request has already been processed when connect returns: a refused port is
// known now, as the readiness event would tell it, without waiting for that
// event (a scan of a local host meets this on nearly every port).
int StartConnect(int fd, const TSocketAddress &to, bool *outcome) {
    if (::connect(fd, to.Raw(), to.Length()) == 0 || errno == EINPROGRESS || errno == EAGAIN) {
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        *outcome = true;
        return soError;
    }
    const int err = errno;
    *outcome = IsConnectOutcome(err);
    return err;
}

} // namespace

void TWSocket::Connect() {
    if (!d->RefuseUnusableSettings() || !d->ResolveSettings())
        return;
    const bool udp = d->SockType == SOCK_DGRAM;
    if (!d->ResolveLocalEnd(udp) || !d->ResetForConnection(udp) || !d->OpenHandle())
        return;
    if (!udp && !d->SetStreamOptions())
        return;
    if (d->BindLocal && !d->BindLocalEnd())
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

// Protocol, port and addresses, each resolved once per setting.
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
    const bool sameLiteral = !LiteralTexts.isEmpty() && Family == LiteralFamily &&
                             (AddrList.isEmpty() ? LiteralTexts.size() == 1 && LiteralTexts.first() == Addr
                                                 : LiteralTexts == AddrList);
    if (!sameLiteral) {
        LiteralTexts.clear();
        Candidates.clear();
        const QStringList texts = AddrList.isEmpty() ? QStringList{Addr} : AddrList;
        bool allLiteral = true;
        std::vector<TSocketAddress> some;
        for (const QString &text : texts) {
            const TResolved r = ResolveHost(text, Family, &some);
            if (!r.Ok) {
                q->RaiseException(QStringLiteral("connect: ") + r.Message);
                return false;
            }
            Candidates.insert(Candidates.end(), some.begin(), some.end());
            allLiteral = allLiteral && IsLiteralText(HostText(text));
        }
        if (allLiteral) {
            LiteralTexts = texts;
            LiteralFamily = Family;
        }
    }
    AddrKnown = true;
    return true;
}

// A datagram socket always binds; a stream socket only to a local end of its
// own.
bool TWSocket::Private::ResolveLocalEnd(bool udp) {
    LocalIsDefault = QStringView(LocalAddr).trimmed() == u"0.0.0.0";
    BindLocal = udp || !LocalIsDefault || QStringView(LocalPort).trimmed() != u"0";
    if (!BindLocal)
        return true;
    quint16 localPort = 0;
    TResolved r = ResolvePort(LocalPort, udp ? QStringLiteral("udp") : Proto, &localPort);
    std::vector<TSocketAddress> local;
    if (r.Ok && !LocalIsDefault)
        r = ResolveHost(LocalAddr, Family, &local);
    if (!r.Ok) {
        q->RaiseException(QStringLiteral("connect: ") + r.Message);
        return false;
    }
    LocalEnd = LocalIsDefault ? TSocketAddress::Any(AF_INET) : local.front();
    LocalEnd.SetPort(localPort);
    return true;
}

bool TWSocket::Private::Usable(size_t index) const {
    return LocalIsDefault || Candidates[index].Family() == LocalEnd.Family();
}

void TWSocket::Private::AimAt(size_t index) {
    Candidate = index;
    Destination = Candidates[index];
    Destination.SetPort(PortNumber);
}

// What the previous connection left goes; the destination is the first
// address the local end can reach.
bool TWSocket::Private::ResetForConnection(bool udp) {
    size_t first = 0;
    while (first < Candidates.size() && !Usable(first))
        ++first;
    if (first == Candidates.size()) {
        q->RaiseException(
            QStringLiteral("connect: WSocketResolveHost: Cannot convert host address '%1', Error #%2")
                .arg(HostText(Addr))
                .arg(WSAEAFNOSUPPORT));
        return false;
    }
    SendBuffer.clear();
    DataSentDue = false;
    CloseInvoked = false;
    ReadArmed = true;
    Paused = false;
    HeldConnectCode = -1;
    HeldWrite = false;
    Udp = udp;
    AimAt(first);
    return true;
}

bool TWSocket::Private::OpenHandle() {
    const int fd = ::socket(Destination.Family(), SockType | SOCK_NONBLOCK | SOCK_CLOEXEC, Protocol);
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
    if (const char *failed = StreamOptionFailure(Fd, LingerOn, LingerTime)) {
        const int err = errno;
        FailOpen(QString::fromLatin1(failed), err);
        return false;
    }
    return true;
}

// The default local end is the wildcard of the destination's family.
bool TWSocket::Private::BindLocalEnd() {
    const TSocketAddress local =
        LocalIsDefault ? TSocketAddress::Any(Destination.Family(), LocalEnd.Port()) : LocalEnd;
    if (::bind(Fd, local.Raw(), local.Length()) < 0) {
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
    if (Destination.Family() == AF_INET6) {
        if (::setsockopt(Fd, IPPROTO_IPV6, IPV6_RECVERR, &on, sizeof on) < 0)
            return FailOpen(QStringLiteral("setsockopt(IPV6_RECVERR)"), errno);
    } else if (::setsockopt(Fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) < 0) {
        return FailOpen(QStringLiteral("setsockopt(IP_RECVERR)"), errno);
    }
    if (Destination.IsIPv4Broadcast() && ::setsockopt(Fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0)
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
    bool outcome = false;
    const int err = StartConnect(Fd, Destination, &outcome);
    if (err == 0) {
        if (!StartPolling(wsConnecting))
            return;
        ArmAttemptTimer();
        ChangeState(wsConnecting);
        return;
    }
    if (outcome)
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
    if (Stale(alive, generation) || TryNextCandidate(LastError))
        return;
    DeferConnectOutcome(LastError);
}

void TWSocket::Private::DeferConnectOutcome(int code) {
    Q_ASSERT_X(QThread::currentThread() == q->thread(), "TWSocket", "used outside the thread it belongs to");
    if (!Reactor)
        Reactor = TSocketReactor::Acquire();
    Reactor->DeferConnectOutcome(q, Generation, code);
}

// ---------------------------------------------------------------- the next address

bool TWSocket::Private::TryNextCandidate(int code) {
    LastError = code;
    for (size_t next = Candidate + 1; next < Candidates.size(); ++next) {
        if (!Usable(next))
            continue;
        qCDebug(lcNet) << "connect to" << AddressText(Destination) << "failed with" << LastError
                       << "- trying the next address";
        DropAttemptHandle();
        AimAt(next);
        const int err = StartCandidate();
        if (err == 0) {
            ArmAttemptTimer();
            return true;
        }
        LastError = WSocketErrorFromErrno(err);
    }
    return false;
}

int TWSocket::Private::StartCandidate() {
    Fd = ::socket(Destination.Family(), SockType | SOCK_NONBLOCK | SOCK_CLOEXEC, Protocol);
    if (Fd < 0) {
        const int err = errno;
        Fd = -1;
        return err;
    }
    int err = 0;
    if (StreamOptionFailure(Fd, LingerOn, LingerTime)) {
        err = errno;
    } else if (BindLocal) {
        const TSocketAddress local =
            LocalIsDefault ? TSocketAddress::Any(Destination.Family(), LocalEnd.Port()) : LocalEnd;
        if (::bind(Fd, local.Raw(), local.Length()) < 0)
            err = errno;
    }
    bool outcome = false;
    if (err == 0)
        err = StartConnect(Fd, Destination, &outcome);
    if (err == 0 && !UpdatePolling(&err) && err == 0)
        err = EINVAL;
    if (err != 0) {
        ::close(Fd);
        Fd = -1;
    }
    return err;
}

void TWSocket::Private::DropAttemptHandle() {
    if (AttemptTimer)
        AttemptTimer->stop();
    if (Polled) {
        Reactor->Forget(RegId);
        Polled = false;
    }
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
}

// A silent address is given up after the attempt time-out only while another
// one remains: the last waits as long as the system does.
void TWSocket::Private::ArmAttemptTimer() {
    bool another = false;
    for (size_t next = Candidate + 1; next < Candidates.size() && !another; ++next)
        another = Usable(next);
    if (!another || AttemptTimeoutMs <= 0) {
        if (AttemptTimer)
            AttemptTimer->stop();
        return;
    }
    if (!AttemptTimer) {
        AttemptTimer = std::make_unique<QTimer>();
        AttemptTimer->setSingleShot(true);
        QObject::connect(AttemptTimer.get(), &QTimer::timeout, q, [this] { AttemptTimedOut(); });
    }
    AttemptGeneration = Generation;
    AttemptTimer->start(AttemptTimeoutMs);
}

void TWSocket::Private::AttemptTimedOut() {
    if (State != wsConnecting || Fd < 0 || Paused || AttemptGeneration != Generation)
        return;
    try {
        ConnectCompleted(WSAETIMEDOUT);
    } catch (const std::exception &error) {
        // Like an exception that reaches a message loop: dropped.
        qCWarning(lcNet) << "Exception in a socket event handler dropped:" << error.what();
    }
}
