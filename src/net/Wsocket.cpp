#include "net/Wsocket.h"

#include "app/LogCategories.h"
#include "net/LookupRunner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// Kinds of the events a socket posts to itself on its own thread.
QEvent::Type EventType(int index) {
    static const QEvent::Type types[] = {
        QEvent::Type(QEvent::registerEventType()), // lookup done
        QEvent::Type(QEvent::registerEventType()), // connect outcome known at once
        QEvent::Type(QEvent::registerEventType()), // ready to write after a send that left at once
        QEvent::Type(QEvent::registerEventType()), // quit for the thread's message loop
    };
    return types[index];
}
QEvent::Type LookupDoneType() {
    return EventType(0);
}
QEvent::Type ConnectDoneType() {
    return EventType(1);
}
QEvent::Type WriteReadyType() {
    return EventType(2);
}
QEvent::Type QuitType() {
    return EventType(3);
}

// A notice for one connection of a socket: stale once the socket has been
// closed or connected again (its generation moved on).
class TNoticeEvent final : public QEvent {
public:
    TNoticeEvent(Type type, quint64 generation, int code)
        : QEvent(type), Generation(generation), Code(code) {}
    quint64 Generation;
    int Code;
};

// One asynchronous lookup. The pool thread posts its completion to `receiver`
// under the lock; the socket clears `receiver` under the same lock when it
// abandons the lookup or dies, so a late answer is simply dropped.
struct TLookupRequest {
    std::mutex Lock;
    QObject *Receiver = nullptr;
    std::atomic<bool> Abandoned{false};
    bool Reverse = false;
    std::shared_ptr<TLookupRunner::TTicket> Ticket;
    QByteArray Host;
    in_addr Address{};
    int Error = 0;
    QStringList Results;
};

class TLookupDoneEvent final : public QEvent {
public:
    explicit TLookupDoneEvent(std::shared_ptr<TLookupRequest> request)
        : QEvent(LookupDoneType()), Request(std::move(request)) {}
    std::shared_ptr<TLookupRequest> Request;
};

QString Dotted(in_addr addr) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr, text, sizeof text);
    return QString::fromLatin1(text);
}

// Runs the resolver off the owning thread.
void RunLookup(const std::shared_ptr<TLookupRequest> &request) {
    TLookupRequest &r = *request;
    if (r.Abandoned.load())
        return;
    if (r.Reverse) {
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr = r.Address;
        char name[NI_MAXHOST] = {};
        const int rc = getnameinfo(reinterpret_cast<sockaddr *>(&sin), sizeof sin, name, sizeof name, nullptr,
                                   0, NI_NAMEREQD);
        r.Error = WSocketErrorFromGai(rc, errno);
        if (rc == 0)
            r.Results << QString::fromLatin1(name);
    } else {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *list = nullptr;
        const int rc = getaddrinfo(r.Host.constData(), nullptr, &hints, &list);
        r.Error = WSocketErrorFromGai(rc, errno);
        if (rc == 0) {
            for (addrinfo *ai = list; ai; ai = ai->ai_next) {
                const QString text = Dotted(reinterpret_cast<sockaddr_in *>(ai->ai_addr)->sin_addr);
                if (!r.Results.contains(text))
                    r.Results << text;
            }
            freeaddrinfo(list);
        }
    }
    std::lock_guard<std::mutex> hold(r.Lock);
    if (r.Receiver && !r.Abandoned.load())
        QCoreApplication::postEvent(r.Receiver, new TLookupDoneEvent(request));
}

// A lookup holds a runner thread only while its socket still waits for it.
void StartLookup(const std::shared_ptr<TLookupRequest> &request) {
    // The ticket must not own the request's owner chain: the work holds the
    // request, the request holds the ticket only to give it up.
    std::weak_ptr<TLookupRequest> weak = request;
    auto ticket = std::make_shared<TLookupRunner::TTicket>([weak] {
        if (std::shared_ptr<TLookupRequest> r = weak.lock())
            RunLookup(r);
    });
    request->Ticket = ticket;
    TLookupRunner::Instance().Start(ticket);
}

// The thread's message-loop bookkeeping: the innermost MessageLoop running on
// it, and a quit that arrived while none ran.
struct TPumpState {
    QEventLoop *Loop = nullptr;
    bool QuitPending = false;
};
thread_local TPumpState t_pump;

bool IsDottedText(const QString &text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!(c.isDigit() || c == QLatin1Char('.')) || c.unicode() > 127)
            return false;
    return true;
}

bool ParseDotted(const QString &text, in_addr *out) {
    if (text == QLatin1String("255.255.255.255")) {
        out->s_addr = htonl(INADDR_BROADCAST);
        return true;
    }
    return inet_aton(text.toLatin1().constData(), out) != 0;
}

struct TResolved {
    bool Ok = false;
    QString Message;
};

TResolved ResolveProto(const QString &text, int *type, int *protocol) {
    const QString name = text.trimmed();
    const QString lower = name.toLower();
    *type = lower == QLatin1String("udp") ? SOCK_DGRAM : SOCK_STREAM;
    // The two that every connection names are known without reading the
    // protocol database on each connect (and on a machine without one).
    if (lower == QLatin1String("tcp") || lower == QLatin1String("udp")) {
        *protocol = lower == QLatin1String("tcp") ? IPPROTO_TCP : IPPROTO_UDP;
        return {true, {}};
    }
    bool numeric = false;
    const int number = name.toInt(&numeric);
    if (numeric && number >= 0 && number <= 255) {
        *protocol = number;
        return {true, {}};
    }
    protoent entry{};
    protoent *found = nullptr;
    char buffer[1024];
    if (!name.isEmpty() &&
        getprotobyname_r(name.toLatin1().constData(), &entry, buffer, sizeof buffer, &found) == 0 && found) {
        *protocol = found->p_proto;
        return {true, {}};
    }
    return {false, QStringLiteral("WSocketResolveProto: Invalid Protocol.")};
}

TResolved ResolvePort(const QString &text, const QString &proto, quint16 *port) {
    const QString name = text.trimmed();
    if (name.isEmpty())
        return {false, QStringLiteral("WSocketResolvePort: Invalid Port.")};
    if (name.at(0).isDigit()) {
        // A number must be all digits and fit a port: "80x" or "70000" would
        // otherwise connect somewhere the caller did not name.
        uint number = 0;
        for (const QChar c : name) {
            if (c >= u'0' && c <= u'9')
                number = number * 10 + (c.unicode() - u'0');
            if (c < u'0' || c > u'9' || number > 65535)
                return {false, QStringLiteral("WSocketResolvePort: Invalid Port.")};
        }
        *port = quint16(number);
        return {true, {}};
    }
    servent entry{};
    servent *found = nullptr;
    char buffer[1024];
    const QByteArray protoName = proto.trimmed().toLower().toLatin1();
    if (getservbyname_r(name.toLatin1().constData(), protoName.constData(), &entry, buffer, sizeof buffer,
                        &found) == 0 &&
        found) {
        *port = ntohs(quint16(found->s_port));
        return {true, {}};
    }
    return {
        false,
        QStringLiteral("WSocketResolvePort: Cannot convert port '%1', Error #%2").arg(name).arg(WSANO_DATA)};
}

TResolved ResolveHost(const QString &text, in_addr *addr) {
    const QString host = text.trimmed();
    if (host.size() >= 257)
        return {false,
                QStringLiteral("WSocketResolveHost: '") + host + QStringLiteral("' Invalid Hostname.")};
    if (IsDottedText(host)) {
        if (ParseDotted(host, addr))
            return {true, {}};
        return {false,
                QStringLiteral("WSocketResolveHost: '") + host + QStringLiteral("' Invalid IP address.")};
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const QByteArray name = host.toUtf8();
    const int rc = getaddrinfo(name.constData(), nullptr, &hints, &list);
    if (rc != 0 || !list) {
        const int code = rc != 0 ? WSocketErrorFromGai(rc, errno) : WSAHOST_NOT_FOUND;
        return {false, QStringLiteral("WSocketResolveHost: Cannot convert host address '%1', Error #%2")
                           .arg(host)
                           .arg(code)};
    }
    *addr = reinterpret_cast<sockaddr_in *>(list->ai_addr)->sin_addr;
    freeaddrinfo(list);
    return {true, {}};
}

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

// One per thread that owns sockets: a single epoll set watched by one socket
// notifier of the thread's event loop, so each readiness costs the same however
// many sockets are outstanding.
class TSocketReactor final : public QObject {
public:
    static TSocketReactor *Acquire();
    void Release();

    quint64 Add(int fd, TWSocket *socket, quint32 mask, int *err);
    bool Modify(int fd, quint64 id, quint32 mask, int *err);
    void Remove(int fd, quint64 id);
    // For a handle about to be closed: closing it leaves the poll set by
    // itself, so only our record goes, and a scan saves a system call per port.
    void Forget(quint64 id) { m_sockets.erase(id); }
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

    int m_epoll = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::unordered_map<quint64, TWSocket *> m_sockets;
    quint64 m_nextId = 1;
    int m_refs = 0;
    int m_dispatchDepth = 0;
    bool m_orphaned = false;
    std::vector<TDeferred> m_deferred;
};

namespace {
thread_local TSocketReactor *t_reactor = nullptr;
}

struct TWSocket::Private {
    struct Chunk {
        QByteArray Data;
        qsizetype Start = 0;
    };
    static constexpr qsizetype SendBufferSize = 1514;

    explicit Private(TWSocket *owner) : q(owner) {}

    TWSocket *q;
    QString Addr;
    QString Port;
    QString Proto = QStringLiteral("tcp");
    QString LocalAddr = QStringLiteral("0.0.0.0");
    QString LocalPort = QStringLiteral("0");
    bool MultiThreaded = false;
    TSocketState State = wsClosed;
    int LastError = 0;
    QString LastErrorMessage;
    QString DnsResult;
    QStringList DnsResultList;
    bool Terminated = false;
    bool LingerOn = true;
    int LingerTime = 0;

    // Resolved once per setting; the default protocol needs no resolving.
    bool ProtoKnown = true;
    int SockType = SOCK_STREAM;
    int Protocol = IPPROTO_TCP;
    bool PortKnown = false;
    quint16 PortNumber = 0;
    bool AddrKnown = false;
    in_addr PeerAddress{};
    // The last dotted address converted: it converts the same every time,
    // while a host name is looked up again on every connect.
    QString DottedText;
    in_addr DottedAddress{};
    sockaddr_in Destination{};

    int Fd = -1;
    bool Udp = false;
    quint64 Generation = 0;
    bool CloseInvoked = false;
    bool Destroying = false;
    std::shared_ptr<bool> Alive = std::make_shared<bool>(true);

    std::deque<Chunk> SendBuffer;
    bool DataSentDue = false;

    TSocketReactor *Reactor = nullptr;
    quint64 RegId = 0;
    quint32 Mask = 0;
    bool Polled = false;
    bool Paused = false;
    bool ReadArmed = true;
    quint64 ReadCalls = 0;
    int Busy = 0; // inside HandleReadiness
    // Notices that arrived while paused, delivered again on Resume.
    int HeldConnectCode = -1;
    bool HeldWrite = false;

    std::shared_ptr<TLookupRequest> Lookup;

    bool Stale(const std::shared_ptr<bool> &alive, quint64 generation) const {
        return !*alive || Generation != generation;
    }

    void ChangeState(TSocketState next) {
        const TSocketState old = State;
        State = next;
        if (old != next && !Destroying)
            q->TriggerChangeState(old, next);
    }

    quint32 WantedMask() const {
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

    // Keeps the epoll registration in line with what the socket waits for.
    bool UpdatePolling(int *err = nullptr) {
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
        // The poll set is the calling thread's: from another thread the
        // socket's events would go to a loop that does not serve it.
        Q_ASSERT_X(QThread::currentThread() == q->thread(), "TWSocket",
                   "used outside the thread it belongs to");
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

    void ReleaseHandle() {
        if (Polled) {
            Reactor->Forget(RegId);
            Polled = false;
        }
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
        ++Generation;
    }

    void Post(QEvent::Type type, int code) {
        QCoreApplication::postEvent(q, new TNoticeEvent(type, Generation, code));
    }

    // The connect event for an outcome that Connect already knows.
    void DeferConnectOutcome(int code) {
        Q_ASSERT_X(QThread::currentThread() == q->thread(), "TWSocket",
                   "used outside the thread it belongs to");
        if (!Reactor)
            Reactor = TSocketReactor::Acquire();
        Reactor->DeferConnectOutcome(q, Generation, code);
    }

    // A connect or ready-to-write notice for the connection of `generation`.
    void Notice(QEvent::Type type, quint64 generation, int code);

    // The outcome of a connect known at once (a failure, errno `err`): told
    // through the connect event all the same, after Connect has returned.
    void KnownConnectOutcome(int err) {
        LastError = WSocketErrorFromErrno(err);
        // The failed handle has nothing more to tell: it is given back now
        // rather than with the event, so that the system takes again what it
        // held while that is still fresh in the processor's caches (on a
        // scan of a local host that halves what opening and closing sockets
        // cost). The close after the event then only changes the state.
        ::close(Fd);
        Fd = -1;
        const std::shared_ptr<bool> alive = Alive;
        const quint64 generation = Generation;
        ChangeState(wsConnecting);
        if (Stale(alive, generation))
            return;
        DeferConnectOutcome(LastError);
    }

    void InternalClose(bool shutdownFirst, int closedError);

    // The read above has reported the refusal; the queued copy of the ICMP
    // report would keep the handle in error and the poll spinning.
    void DrainErrorQueue() {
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
    void HandleReadiness(quint32 events);
    void HandleReadinessNow(quint32 events);
    void ConnectCompleted(int code);
    // `fromReadiness`: the data step of a readiness event, which yields after a
    // bounded number of rounds; the close step drains what is left.
    void ReceiveLoop(bool fromReadiness);
    void ReadyToWrite(int error);
    void PeerClosed(int error);
    bool TryToSend();
    void DropLookup();
    int WaitingBytes() const {
        int count = 0;
        if (Fd < 0 || ::ioctl(Fd, FIONREAD, &count) < 0)
            return -1;
        return count;
    }
};

bool WSocketIsAddressText(const QString &text) {
    return IsDottedText(text.trimmed());
}

// ---------------------------------------------------------------- reactor

TSocketReactor *TSocketReactor::Acquire() {
    if (!t_reactor)
        t_reactor = new TSocketReactor;
    ++t_reactor->m_refs;
    return t_reactor;
}

void TSocketReactor::Release() {
    if (--m_refs > 0)
        return;
    if (t_reactor == this)
        t_reactor = nullptr;
    if (m_dispatchDepth > 0)
        m_orphaned = true; // deleted when the dispatch that runs now returns
    else
        delete this;
}

TSocketReactor::TSocketReactor() {
    setObjectName(QStringLiteral("TSocketReactor"));
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0)
        return;
    m_notifier = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Dispatch(); });
}

TSocketReactor::~TSocketReactor() {
    delete m_notifier;
    if (m_epoll >= 0)
        ::close(m_epoll);
}

quint64 TSocketReactor::Add(int fd, TWSocket *socket, quint32 mask, int *err) {
    if (m_epoll < 0) {
        *err = EMFILE;
        return 0;
    }
    const quint64 id = m_nextId++;
    epoll_event ev{};
    ev.events = mask;
    ev.data.u64 = id;
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) < 0) {
        *err = errno;
        return 0;
    }
    m_sockets.emplace(id, socket);
    return id;
}

bool TSocketReactor::Modify(int fd, quint64 id, quint32 mask, int *err) {
    epoll_event ev{};
    ev.events = mask;
    ev.data.u64 = id;
    if (epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &ev) < 0) {
        *err = errno;
        return false;
    }
    return true;
}

void TSocketReactor::Remove(int fd, quint64 id) {
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    m_sockets.erase(id);
}

void TSocketReactor::Dispatch() {
    epoll_event events[256];
    const int n = epoll_wait(m_epoll, events, 256, 0);
    ++m_dispatchDepth;
    for (int i = 0; i < n; ++i) {
        // A handler may have closed or destroyed any socket of this batch:
        // only sockets still registered under that id are served.
        const auto it = m_sockets.find(events[i].data.u64);
        if (it == m_sockets.end())
            continue;
        try {
            it->second->d->HandleReadiness(events[i].events);
        } catch (const std::exception &error) {
            // Like an exception that reaches a message loop: dropped.
            qCWarning(lcNet) << "Exception in a socket event handler dropped:" << error.what();
        }
    }
    --m_dispatchDepth;
    if (m_orphaned && m_dispatchDepth == 0)
        delete this;
}

void TSocketReactor::DeferConnectOutcome(TWSocket *socket, quint64 generation, int code) {
    if (m_deferred.empty())
        QCoreApplication::postEvent(this, new QEvent(ConnectDoneType()));
    m_deferred.push_back({socket, socket->d->Alive, generation, code});
}

bool TSocketReactor::event(QEvent *e) {
    if (e->type() != ConnectDoneType())
        return QObject::event(e);
    DeliverDeferred();
    return true;
}

void TSocketReactor::DeliverDeferred() {
    // Outcomes deferred by the handlers below form the next batch.
    std::vector<TDeferred> batch;
    batch.swap(m_deferred);
    ++m_dispatchDepth;
    for (const TDeferred &item : batch) {
        // A socket destroyed since is skipped; one closed or connected again
        // since ignores the notice by its generation.
        if (!*item.Alive)
            continue;
        try {
            item.Socket->d->Notice(ConnectDoneType(), item.Generation, item.Code);
        } catch (const std::exception &error) {
            qCWarning(lcNet) << "Exception in a socket event handler dropped:" << error.what();
        }
    }
    --m_dispatchDepth;
    if (m_orphaned && m_dispatchDepth == 0)
        delete this;
}

// ---------------------------------------------------------------- socket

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
    d->AddrKnown = false;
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

// ---------------------------------------------------------------- connect

void TWSocket::Connect() {
    if (d->State != wsClosed) {
        RaiseException(QStringLiteral("Connect: Socket already in use"));
        return;
    }
    if (d->Port.isEmpty()) {
        RaiseException(QStringLiteral("Connect: No Port Specified"));
        return;
    }
    if (d->Addr.isEmpty()) {
        RaiseException(QStringLiteral("Connect: No IP Address Specified"));
        return;
    }
    if (d->Proto.isEmpty()) {
        RaiseException(QStringLiteral("Connect: No Protocol Specified"));
        return;
    }

    if (!d->ProtoKnown) {
        const TResolved r = ResolveProto(d->Proto, &d->SockType, &d->Protocol);
        if (!r.Ok) {
            RaiseException(QStringLiteral("connect: ") + r.Message);
            return;
        }
        d->ProtoKnown = true;
    }
    if (!d->PortKnown) {
        const TResolved r = ResolvePort(d->Port, d->SockType == SOCK_DGRAM ? QStringLiteral("udp") : d->Proto,
                                        &d->PortNumber);
        if (!r.Ok) {
            RaiseException(QStringLiteral("connect: ") + r.Message);
            return;
        }
        d->PortKnown = true;
    }
    if (!d->AddrKnown) {
        if (!d->DottedText.isNull() && d->Addr == d->DottedText) {
            d->PeerAddress = d->DottedAddress;
        } else {
            const TResolved r = ResolveHost(d->Addr, &d->PeerAddress);
            if (!r.Ok) {
                RaiseException(QStringLiteral("connect: ") + r.Message);
                return;
            }
            if (IsDottedText(d->Addr.trimmed())) {
                d->DottedText = d->Addr;
                d->DottedAddress = d->PeerAddress;
            }
        }
        d->AddrKnown = true;
    }
    const bool udp = d->SockType == SOCK_DGRAM;
    const bool bindLocal = udp || QStringView(d->LocalAddr).trimmed() != u"0.0.0.0" ||
                           QStringView(d->LocalPort).trimmed() != u"0";
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (bindLocal) {
        quint16 localPort = 0;
        TResolved r = ResolvePort(d->LocalPort, udp ? QStringLiteral("udp") : d->Proto, &localPort);
        if (r.Ok)
            r = ResolveHost(d->LocalAddr, &local.sin_addr);
        if (!r.Ok) {
            RaiseException(QStringLiteral("connect: ") + r.Message);
            return;
        }
        local.sin_port = htons(localPort);
    }

    d->SendBuffer.clear();
    d->DataSentDue = false;
    d->CloseInvoked = false;
    d->ReadArmed = true;
    d->Paused = false;
    d->HeldConnectCode = -1;
    d->HeldWrite = false;
    d->Udp = udp;
    d->Destination = sockaddr_in{};
    d->Destination.sin_family = AF_INET;
    d->Destination.sin_port = htons(d->PortNumber);
    d->Destination.sin_addr = d->PeerAddress;

    const int fd = ::socket(AF_INET, d->SockType | SOCK_NONBLOCK | SOCK_CLOEXEC, d->Protocol);
    if (fd < 0) {
        SocketError(QStringLiteral("Connect (socket)"), WSocketErrorFromErrno(errno));
        return;
    }
    d->Fd = fd;
    ++d->Generation;
    const std::shared_ptr<bool> alive = d->Alive;
    const quint64 generation = d->Generation;
    d->ChangeState(wsOpened);
    if (d->Stale(alive, generation))
        return;

    // A failure from here on gives the handle back before it is reported: the
    // socket is closed again, as a caller that checks State expects.
    auto fail = [&](const QString &operation, int err) {
        d->ReleaseHandle();
        d->ChangeState(wsClosed);
        SocketError(operation, WSocketErrorFromErrno(err));
    };

    const int on = 1;
    if (!udp) {
        if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
            return fail(QStringLiteral("setsockopt(SO_REUSEADDR)"), errno);
        const linger li{d->LingerOn ? 1 : 0, d->LingerTime};
        if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &li, sizeof li) < 0)
            return fail(QStringLiteral("setsockopt(SO_LINGER)"), errno);
        if (::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) < 0)
            return fail(QStringLiteral("setsockopt(SO_KEEPALIVE)"), errno);
    }
    if (bindLocal) {
        if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) < 0)
            return fail(QStringLiteral("bind"), errno);
        d->ChangeState(wsBound);
        if (d->Stale(alive, generation))
            return;
    }
    if (udp) {
        // Datagrams go out with sendto, as from an unconnected socket; the
        // kernel tells such a socket of a refusal (port unreachable) only with
        // this option, and the next read then reports it, as the system whose
        // codes we keep does.
        if (::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) < 0)
            return fail(QStringLiteral("setsockopt(IP_RECVERR)"), errno);
        if (d->PeerAddress.s_addr == htonl(INADDR_BROADCAST) &&
            ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0)
            return fail(QStringLiteral("setsockopt(SO_BROADCAST)"), errno);
        d->State = wsConnected; // registered as a connected socket
        int err = 0;
        if (!d->UpdatePolling(&err)) {
            d->State = bindLocal ? wsBound : wsOpened;
            return fail(QStringLiteral("WSAAsyncSelect"), err);
        }
        d->State = bindLocal ? wsBound : wsOpened;
        d->ChangeState(wsConnected);
        if (d->Stale(alive, generation))
            return;
        TriggerSessionConnected(0);
        return;
    }

    if (::connect(fd, reinterpret_cast<sockaddr *>(&d->Destination), sizeof d->Destination) == 0 ||
        errno == EINPROGRESS || errno == EAGAIN) {
        // On loopback the answer to the connection request has already been
        // processed when connect returns: a refused port is known now, as the
        // readiness event would tell it, without waiting for that event (a
        // scan of a local host meets this on nearly every port).
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0) {
            d->KnownConnectOutcome(soError);
            return;
        }
        const TSocketState before = d->State;
        d->State = wsConnecting;
        int err = 0;
        if (!d->UpdatePolling(&err)) {
            d->State = before;
            return fail(QStringLiteral("WSAAsyncSelect"), err);
        }
        d->State = before;
        d->ChangeState(wsConnecting);
        return;
    }
    const int err = errno;
    if (IsConnectOutcome(err)) {
        d->KnownConnectOutcome(err);
        return;
    }
    d->LastError = WSocketErrorFromErrno(err);
    fail(QStringLiteral("Connect"), err);
}

// ---------------------------------------------------------------- events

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

// Sends what the buffer holds, as far as the system takes it. False when the
// socket was closed or a failure was reported.
bool TWSocket::Private::TryToSend() {
    while (!SendBuffer.empty()) {
        Chunk &chunk = SendBuffer.front();
        const char *data = chunk.Data.constData() + chunk.Start;
        const size_t len = size_t(chunk.Data.size() - chunk.Start);
        ssize_t n;
        if (Udp)
            n = ::sendto(Fd, data, len, MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&Destination),
                         sizeof Destination);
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
            d->Post(WriteReadyType(), 0);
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
    if (d->Fd < 0 || !d->Udp) {
        SocketError(QStringLiteral("SendTo"), WSAENOTCONN);
        return -1;
    }
    const ssize_t n = ::sendto(d->Fd, data, size_t(std::max(len, 0)), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr *>(&to), sizeof to);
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
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    ssize_t n;
    do
        n = ::recvfrom(d->Fd, buffer, size_t(std::max(size, 0)), 0, reinterpret_cast<sockaddr *>(&from),
                       &fromLen);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        d->LastError = WSocketErrorFromErrno(errno);
        return -1;
    }
    if (fromAddr)
        *fromAddr = Dotted(from.sin_addr);
    if (fromPort)
        *fromPort = ntohs(from.sin_port);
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
        d->Post(ConnectDoneType(), d->HeldConnectCode);
        d->HeldConnectCode = -1;
    }
    if (d->HeldWrite) {
        d->Post(WriteReadyType(), 0);
        d->HeldWrite = false;
    }
}

// ---------------------------------------------------------------- peer

QString TWSocket::GetPeerAddr() {
    if (d->State != wsConnected || d->Fd < 0)
        return QStringLiteral("error");
    if (d->Udp)
        return Dotted(d->Destination.sin_addr);
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(d->Fd, reinterpret_cast<sockaddr *>(&peer), &len) < 0)
        return QStringLiteral("error");
    return Dotted(peer.sin_addr);
}

QString TWSocket::GetPeerPort() {
    if (d->State != wsConnected || d->Fd < 0)
        return QStringLiteral("error");
    if (d->Udp)
        return QString::number(ntohs(d->Destination.sin_port));
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(d->Fd, reinterpret_cast<sockaddr *>(&peer), &len) < 0)
        return QStringLiteral("error");
    return QString::number(ntohs(peer.sin_port));
}

QString TWSocket::GetRemotePort() const {
    if (d->PortKnown)
        return QString::number(d->PortNumber);
    return d->Port;
}

QString TWSocket::GetXAddr() {
    sockaddr_in self{};
    socklen_t len = sizeof self;
    if (d->Fd < 0 || ::getsockname(d->Fd, reinterpret_cast<sockaddr *>(&self), &len) < 0)
        return QStringLiteral("error");
    return Dotted(self.sin_addr);
}

QString TWSocket::GetXPort() {
    sockaddr_in self{};
    socklen_t len = sizeof self;
    if (d->Fd < 0 || ::getsockname(d->Fd, reinterpret_cast<sockaddr *>(&self), &len) < 0)
        return QStringLiteral("error");
    return QString::number(ntohs(self.sin_port));
}

// ---------------------------------------------------------------- lookups

void TWSocket::Private::DropLookup() {
    if (!Lookup)
        return;
    {
        std::lock_guard<std::mutex> hold(Lookup->Lock);
        Lookup->Receiver = nullptr;
        Lookup->Abandoned = true;
    }
    if (Lookup->Ticket)
        TLookupRunner::Instance().Abandon(Lookup->Ticket);
    Lookup.reset();
}

void TWSocket::DnsLookup(const QString &host) {
    const QString text = host.trimmed();
    if (text.isEmpty() || text.size() >= 257) {
        d->DropLookup();
        RaiseException(QStringLiteral("DNS lookup: invalid host name."));
        TriggerDnsLookupDone(WSAEINVAL);
        return;
    }
    in_addr addr{};
    if (IsDottedText(text) && ParseDotted(text, &addr)) {
        d->DropLookup();
        d->DnsResult = Dotted(addr);
        d->DnsResultList = QStringList{d->DnsResult};
        TriggerDnsLookupDone(0);
        return;
    }
    d->DropLookup();
    d->DnsResultList.clear();
    auto request = std::make_shared<TLookupRequest>();
    request->Receiver = this;
    request->Host = text.toUtf8();
    d->Lookup = request;
    StartLookup(request);
}

void TWSocket::ReverseDnsLookup(const QString &addr) {
    const QString text = addr.trimmed();
    if (text.isEmpty() || text.size() >= 257) {
        d->DropLookup();
        RaiseException(QStringLiteral("ReverseDnsLookup: Invalid host name."));
        TriggerDnsLookupDone(WSAEINVAL);
        return;
    }
    d->DropLookup();
    d->DnsResultList.clear();
    auto request = std::make_shared<TLookupRequest>();
    request->Receiver = this;
    request->Reverse = true;
    d->Lookup = request;
    if (!IsDottedText(text) || !ParseDotted(text, &request->Address)) {
        // Not an address: no name can belong to it.
        request->Error = WSAHOST_NOT_FOUND;
        QCoreApplication::postEvent(this, new TLookupDoneEvent(request));
        return;
    }
    StartLookup(request);
}

void TWSocket::CancelDnsLookup() {
    if (!d->Lookup)
        return;
    d->DropLookup();
    if (!d->Destroying)
        TriggerDnsLookupDone(WSAEINTR);
}

// ---------------------------------------------------------------- message loop

void TWSocket::MessageLoop() {
    const std::shared_ptr<bool> alive = d->Alive;
    if (!t_pump.QuitPending) {
        QEventLoop loop;
        QEventLoop *outer = t_pump.Loop;
        t_pump.Loop = &loop;
        loop.exec();
        t_pump.Loop = outer;
    }
    t_pump.QuitPending = false;
    if (*alive)
        d->Terminated = true;
}

void TWSocket::ProcessMessages() {
    const std::shared_ptr<bool> alive = d->Alive;
    QEventLoop *outer = t_pump.Loop;
    t_pump.Loop = nullptr; // a quit met here is noted, not obeyed by an outer loop
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    t_pump.Loop = outer;
    if (t_pump.QuitPending) {
        t_pump.QuitPending = false;
        if (*alive)
            d->Terminated = true;
    }
}

void TWSocket::MessagePump() {
    // Both kinds serve the calling thread's own queue: the owning thread's for
    // a worker's socket, the application's on the main thread.
    ProcessMessages();
}

void TWSocket::MessageWait(int timeoutMs) {
    const std::shared_ptr<bool> alive = d->Alive;
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(std::max(timeoutMs, 0));
    QEventLoop *outer = t_pump.Loop;
    t_pump.Loop = nullptr;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    t_pump.Loop = outer;
    if (t_pump.QuitPending) {
        t_pump.QuitPending = false;
        if (*alive)
            d->Terminated = true;
    }
}

void TWSocket::PostQuitMessage() {
    if (QThread::currentThread() == thread()) {
        // The quit belongs to the thread, not to this socket: it must still
        // end the loop when the socket is destroyed before the loop returns.
        t_pump.QuitPending = true;
        if (t_pump.Loop)
            t_pump.Loop->quit();
        return;
    }
    QCoreApplication::postEvent(this, new QEvent(QuitType()));
}

void TWSocket::Private::Notice(QEvent::Type type, quint64 generation, int code) {
    if (generation != Generation)
        return;
    if (Paused) {
        if (type == ConnectDoneType())
            HeldConnectCode = code;
        else
            HeldWrite = true;
        return;
    }
    if (type == ConnectDoneType()) {
        if (State == wsConnecting)
            ConnectCompleted(code);
    } else if (State == wsConnected) {
        ReadyToWrite(code);
    }
}

bool TWSocket::event(QEvent *e) {
    const QEvent::Type type = e->type();
    try {
        if (type == QuitType()) {
            t_pump.QuitPending = true;
            if (t_pump.Loop)
                t_pump.Loop->quit();
            return true;
        }
        if (type == LookupDoneType()) {
            const auto request = static_cast<TLookupDoneEvent *>(e)->Request;
            if (request != d->Lookup)
                return true; // abandoned or replaced
            d->Lookup.reset();
            if (request->Error == 0) {
                d->DnsResultList = request->Results;
                d->DnsResult = request->Results.value(0);
            }
            TriggerDnsLookupDone(request->Error);
            return true;
        }
        if (type == ConnectDoneType() || type == WriteReadyType()) {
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
