#include "net/Wsocket.h"

#include "core/LogCategories.h"
#include "net/SocketReactor.h"
#include "net/WsocketPrivate.h"
#include "net/WsocketResolve.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The socket's interface: its settings, its events, closing, the data it
// sends and receives, and the addresses of its two ends. Connecting, the
// readiness steps, lookups and message loops live in the files beside it.

namespace {

bool IsFatalSendError(int code) {
    switch (code) {
    case WSAECONNRESET:
    case WSAENOTSOCK:
    case WSAENOTCONN:
    case WSAEINVAL:
    case WSAECONNABORTED:
    // The system says "broken pipe" where the connection is gone for good.
    case WSAESHUTDOWN:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------- socket

TWSocket::Private::Private(TWSocket *owner) : q(owner) {}
TWSocket::Private::~Private() = default;

TWSocket::TWSocket(QObject *parent) : QObject(parent), d(std::make_unique<Private>(this)) {}

TWSocket::~TWSocket() {
    Q_ASSERT_X(!d->Reactor || QThread::currentThread() == thread(), "TWSocket",
               "a socket that connected is destroyed on the thread it belongs to");
    d->Destroying = true;
    d->DropLookup();
    if (d->Fd >= 0)
        d->InternalClose(true, 0);
    *d->Alive = false;
    if (d->Reactor)
        d->Reactor->Release();
}

QString TWSocket::Addr() const {
    return d->Addr;
}
QString TWSocket::Port() const {
    return d->Port;
}
QString TWSocket::Proto() const {
    return d->Proto;
}
QString TWSocket::LocalAddr() const {
    return d->LocalAddr;
}
QString TWSocket::LocalPort() const {
    return d->LocalPort;
}
bool TWSocket::MultiThreaded() const {
    return d->MultiThreaded;
}
void TWSocket::SetMultiThreaded(bool on) {
    d->MultiThreaded = on;
}
TSocketState TWSocket::State() const {
    return d->State;
}
int TWSocket::LastError() const {
    return d->LastError;
}
QString TWSocket::LastErrorMessage() const {
    return d->LastErrorMessage;
}
QString TWSocket::DnsResult() const {
    return d->DnsResult;
}
QStringList TWSocket::DnsResultList() const {
    return d->DnsResultList;
}
bool TWSocket::Terminated() const {
    return d->Terminated;
}
void TWSocket::SetTerminated(bool on) {
    d->Terminated = on;
}
int TWSocket::HSocket() const {
    return d->Fd;
}
bool TWSocket::Paused() const {
    return d->Paused;
}

void TWSocket::SetAddr(const QString &addr) {
    if (d->State != wsClosed) {
        RaiseException(QStringLiteral("Cannot change Addr if not closed"));
        return;
    }
    d->Addr = addr;
    d->AddrList.clear();
    d->AddrKnown = false;
}

void TWSocket::SetAddrList(const QStringList &addresses) {
    if (d->State != wsClosed) {
        RaiseException(QStringLiteral("Cannot change Addr if not closed"));
        return;
    }
    d->Addr = addresses.value(0);
    d->AddrList = addresses;
    d->AddrKnown = false;
}

QStringList TWSocket::AddrList() const {
    return d->AddrList;
}

TAddressFamily TWSocket::Family() const {
    return d->Family;
}

void TWSocket::SetFamily(TAddressFamily family) {
    d->Family = family;
    d->AddrKnown = false;
}

int TWSocket::AttemptTimeout() const {
    return d->AttemptTimeoutMs;
}

void TWSocket::SetAttemptTimeout(int ms) {
    d->AttemptTimeoutMs = std::max(ms, 0);
}

void TWSocket::SetPort(const QString &port) {
    if (d->State != wsClosed) {
        RaiseException(QStringLiteral("Cannot change Port if not closed"));
        return;
    }
    d->Port = port;
    d->PortKnown = false;
}

void TWSocket::SetProto(const QString &proto) {
    if (d->State != wsClosed) {
        RaiseException(QStringLiteral("Cannot change Proto if not closed"));
        return;
    }
    d->Proto = proto;
    d->ProtoKnown = false;
    d->PortKnown = false; // a service name means another port for another protocol
}

void TWSocket::SetLocalAddr(const QString &addr) {
    d->LocalAddr = addr;
}
void TWSocket::SetLocalPort(const QString &port) {
    d->LocalPort = port;
}

void TWSocket::AssignDefaultValue() {
    d->Proto = QStringLiteral("tcp");
    d->Addr.clear();
    d->AddrList.clear();
    d->Port.clear();
    d->LocalAddr = QStringLiteral("0.0.0.0");
    d->LocalPort = QStringLiteral("0");
    d->ProtoKnown = true;
    d->SockType = SOCK_STREAM;
    d->Protocol = IPPROTO_TCP;
    d->PortKnown = d->AddrKnown = false;
    d->PortNumber = 0;
    d->LingerOn = true;
    d->LingerTime = 0;
    d->SendBuffer.clear();
    d->DataSentDue = false;
    d->Paused = false;
    d->ReadArmed = true;
    d->HeldConnectCode = -1;
    d->HeldWrite = false;
    d->State = wsClosed;
}

void TWSocket::TriggerSessionConnected(int error) {
    if (OnSessionConnected)
        OnSessionConnected(this, error);
}

void TWSocket::TriggerSessionClosed(int error) {
    if (OnSessionClosed)
        OnSessionClosed(this, error);
}

bool TWSocket::TriggerDataAvailable(int error) {
    if (!OnDataAvailable)
        return false;
    OnDataAvailable(this, error);
    return true;
}

void TWSocket::TriggerDataSent(int error) {
    if (OnDataSent)
        OnDataSent(this, error);
}

void TWSocket::TriggerSessionAvailable(int error) {
    if (OnSessionAvailable)
        OnSessionAvailable(this, error);
}

void TWSocket::TriggerDnsLookupDone(int error) {
    if (OnDnsLookupDone)
        OnDnsLookupDone(this, error);
}

void TWSocket::TriggerChangeState(TSocketState oldState, TSocketState newState) {
    if (OnChangeState)
        OnChangeState(this, oldState, newState);
}

void TWSocket::RaiseException(const QString &message) {
    d->LastErrorMessage = message;
    if (OnError) {
        OnError(this);
        return;
    }
    throw ESocketException(message);
}

void TWSocket::SocketError(const QString &operation, int code) {
    const QString message = QStringLiteral("Error ") + QString::number(code) +
                            QStringLiteral(" in function ") + operation + QStringLiteral("\r\n") +
                            WSocketErrorDesc(code);
    if (code == WSAECONNRESET || code == WSAENOTCONN) {
        // The connection is gone: the socket is closed before the report.
        d->InternalClose(true, 0);
    }
    d->LastError = code;
    RaiseException(message);
}

bool TWSocket::Private::TryToSend() {
    while (!SendBuffer.empty()) {
        Chunk &chunk = SendBuffer.front();
        const char *data = chunk.Data.constData() + chunk.Start;
        const size_t len = size_t(chunk.Data.size() - chunk.Start);
        ssize_t n;
        if (Udp)
            n = ::sendto(Fd, data, len, MSG_NOSIGNAL, Destination.Raw(), Destination.Length());
        else
            n = ::send(Fd, data, len, MSG_NOSIGNAL);
        if (n < 0) {
            const int err = errno;
            if (err == EINTR)
                continue;
            const int code = WSocketErrorFromErrno(err);
            if (code == WSAEWOULDBLOCK) {
                UpdatePolling();
                return true;
            }
            LastError = code;
            if (IsFatalSendError(code)) {
                InternalClose(true, code);
                return false;
            }
            if (Udp)
                SendBuffer.pop_front(); // that datagram can never leave
            q->SocketError(QStringLiteral("TryToSend failed"), code);
            return false;
        }
        if (Udp || size_t(n) == len)
            SendBuffer.pop_front();
        else
            chunk.Start += n;
    }
    return true;
}

void TWSocket::Private::InternalClose(bool shutdownFirst, int closedError) {
    if (State == wsClosed && Fd < 0)
        return;
    int closeFailure = 0;
    if (AttemptTimer)
        AttemptTimer->stop();
    if (Fd >= 0) {
        if (shutdownFirst && !Udp && State == wsConnected)
            ::shutdown(Fd, SHUT_WR);
        if (Polled) {
            Reactor->Forget(RegId);
            Polled = false;
        }
        if (::close(Fd) < 0 && errno != EINTR)
            closeFailure = WSocketErrorFromErrno(errno);
        Fd = -1;
    }
    // The connection has ended, also when its handle went before (a failure
    // known at connect): notices for it are stale from now on.
    ++Generation;
    const std::shared_ptr<bool> alive = Alive;
    ChangeState(wsClosed);
    if (!*alive)
        return;
    if (!CloseInvoked && !Destroying) {
        CloseInvoked = true;
        q->TriggerSessionClosed(closedError);
        if (!*alive || Fd >= 0) // reconnected from the handler: keep its settings
            return;
    }
    if (!Destroying)
        q->AssignDefaultValue();
    else
        SendBuffer.clear();
    if (closeFailure && closeFailure != WSANOTINITIALISED && !Destroying)
        q->SocketError(QStringLiteral("Disconnect (closesocket)"), closeFailure);
}

void TWSocket::Close() {
    d->InternalClose(true, 0);
}

void TWSocket::Abort() {
    CancelDnsLookup();
    d->SendBuffer.clear();
    d->DataSentDue = false;
    if (d->Fd >= 0 && !d->Udp && d->State == wsConnected) {
        const linger li{0, 0};
        ::setsockopt(d->Fd, SOL_SOCKET, SO_LINGER, &li, sizeof li);
    }
    d->InternalClose(false, 0);
}

// ---------------------------------------------------------------- data

int TWSocket::Send(const void *data, int len) {
    if (d->State != wsConnected) {
        SocketError(QStringLiteral("Send"), WSAENOTCONN);
        return -1;
    }
    if (len <= 0 || !data)
        return 0;
    const char *bytes = static_cast<const char *>(data);
    if (d->Udp) {
        d->SendBuffer.push_back({QByteArray(bytes, len), 0});
    } else {
        qsizetype done = 0;
        while (done < len) {
            if (d->SendBuffer.empty() || d->SendBuffer.back().Data.size() >= Private::SendBufferSize) {
                d->SendBuffer.push_back({});
                d->SendBuffer.back().Data.reserve(Private::SendBufferSize);
            }
            QByteArray &tail = d->SendBuffer.back().Data;
            const qsizetype room = Private::SendBufferSize - tail.size();
            const qsizetype take = std::min<qsizetype>(room, len - done);
            tail.append(bytes + done, take);
            done += take;
        }
    }
    d->DataSentDue = true;
    const std::shared_ptr<bool> alive = d->Alive;
    const quint64 generation = d->Generation;
    if (!d->TryToSend() || d->Stale(alive, generation))
        return len;
    // OnDataSent follows, never from inside Send. With no handler there is no
    // one to tell: a request-and-answer client then costs no extra event.
    if (d->SendBuffer.empty()) {
        if (OnDataSent)
            d->Post(WSocketEvents::WriteReady(), 0);
        else
            d->DataSentDue = false;
    }
    return len;
}

int TWSocket::SendStr(const QByteArray &str) {
    if (str.isEmpty())
        return 0;
    return Send(str.constData(), int(str.size()));
}

int TWSocket::SendTo(const void *data, int len, const sockaddr_in &to) {
    return SendTo(data, len, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

int TWSocket::SendTo(const void *data, int len, const sockaddr *to, socklen_t toLength) {
    if (d->Fd < 0 || !d->Udp) {
        SocketError(QStringLiteral("SendTo"), WSAENOTCONN);
        return -1;
    }
    const ssize_t n = ::sendto(d->Fd, data, size_t(std::max(len, 0)), MSG_NOSIGNAL, to, toLength);
    if (n < 0) {
        d->LastError = WSocketErrorFromErrno(errno);
        return -1;
    }
    return int(n);
}

int TWSocket::Receive(void *buffer, int size) {
    ++d->ReadCalls;
    if (!d->ReadArmed) {
        d->ReadArmed = true;
        d->UpdatePolling();
    }
    if (d->Fd < 0) {
        d->LastError = WSAENOTSOCK;
        return -1;
    }
    ssize_t n;
    do
        n = ::recv(d->Fd, buffer, size_t(std::max(size, 0)), 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        d->LastError = WSocketErrorFromErrno(errno);
        return -1;
    }
    return int(n);
}

int TWSocket::ReceiveFrom(void *buffer, int size, QString *fromAddr, quint16 *fromPort) {
    ++d->ReadCalls;
    if (!d->ReadArmed) {
        d->ReadArmed = true;
        d->UpdatePolling();
    }
    if (d->Fd < 0) {
        d->LastError = WSAENOTSOCK;
        return -1;
    }
    TSocketAddress from;
    socklen_t fromLen = sizeof(sockaddr_storage);
    ssize_t n;
    do
        n = ::recvfrom(d->Fd, buffer, size_t(std::max(size, 0)), 0, from.Raw(), &fromLen);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        d->LastError = WSocketErrorFromErrno(errno);
        return -1;
    }
    if (fromAddr)
        *fromAddr = AddressText(from);
    if (fromPort)
        *fromPort = from.Port();
    return int(n);
}

int TWSocket::GetRcvdCount() {
    const int count = d->WaitingBytes();
    if (count < 0) {
        SocketError(QStringLiteral("ioctlSocket"), d->Fd < 0 ? WSAENOTSOCK : WSocketErrorFromErrno(errno));
        return -1;
    }
    return count;
}

QByteArray TWSocket::ReceiveStr() {
    const int waiting = GetRcvdCount();
    if (waiting < 0)
        return {};
    QByteArray data(waiting == 0 ? 255 : waiting, Qt::Uninitialized);
    const int n = Receive(data.data(), int(data.size()));
    if (n < 1)
        return {};
    data.truncate(n);
    return data;
}

void TWSocket::Pause() {
    d->Paused = true;
    d->UpdatePolling();
}

void TWSocket::Resume() {
    if (!d->Paused)
        return;
    d->Paused = false;
    d->UpdatePolling();
    if (d->HeldConnectCode >= 0) {
        d->Post(WSocketEvents::ConnectDone(), d->HeldConnectCode);
        d->HeldConnectCode = -1;
    }
    if (d->HeldWrite) {
        d->Post(WSocketEvents::WriteReady(), 0);
        d->HeldWrite = false;
    }
}

// ---------------------------------------------------------------- peer

namespace {

// The address of one end of `fd`: getpeername or getsockname.
bool EndOf(int fd, int (*query)(int, sockaddr *, socklen_t *), TSocketAddress *out) {
    socklen_t len = sizeof(sockaddr_storage);
    return fd >= 0 && query(fd, out->Raw(), &len) == 0;
}

} // namespace

QString TWSocket::GetPeerAddr() {
    if (d->State != wsConnected || d->Fd < 0)
        return QStringLiteral("error");
    if (d->Udp)
        return AddressText(d->Destination);
    TSocketAddress peer;
    if (!EndOf(d->Fd, ::getpeername, &peer))
        return QStringLiteral("error");
    return AddressText(peer);
}

QString TWSocket::GetPeerPort() {
    if (d->State != wsConnected || d->Fd < 0)
        return QStringLiteral("error");
    if (d->Udp)
        return QString::number(d->Destination.Port());
    TSocketAddress peer;
    if (!EndOf(d->Fd, ::getpeername, &peer))
        return QStringLiteral("error");
    return QString::number(peer.Port());
}

QString TWSocket::GetRemotePort() const {
    if (d->PortKnown)
        return QString::number(d->PortNumber);
    return d->Port;
}

QString TWSocket::GetXAddr() {
    TSocketAddress self;
    if (!EndOf(d->Fd, ::getsockname, &self))
        return QStringLiteral("error");
    return AddressText(self);
}

QString TWSocket::GetXPort() {
    TSocketAddress self;
    if (!EndOf(d->Fd, ::getsockname, &self))
        return QStringLiteral("error");
    return QString::number(self.Port());
}

bool TWSocket::event(QEvent *e) {
    const QEvent::Type type = e->type();
    try {
        if (type == WSocketEvents::Quit()) {
            WSocketQuitThreadLoop();
            return true;
        }
        if (type == WSocketEvents::LookupDone()) {
            d->LookupDone(e);
            return true;
        }
        if (type == WSocketEvents::ConnectDone() || type == WSocketEvents::WriteReady()) {
            const auto *notice = static_cast<TNoticeEvent *>(e);
            d->Notice(type, notice->Generation, notice->Code);
            return true;
        }
    } catch (const std::exception &error) {
        // Like an exception that reaches a message loop: dropped.
        qCWarning(lcNet) << "Exception in a socket event dropped:" << error.what();
        return true;
    }
    return QObject::event(e);
}
