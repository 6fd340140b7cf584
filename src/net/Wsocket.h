#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

#include <sys/socket.h>

struct sockaddr_in;

// The asynchronous TCP / UDP client socket of the program.
//
// A socket belongs to the thread that creates it: readiness of its handle and
// the completion of its name lookups are delivered as events of that thread's
// Qt event loop, so every handler below runs on the owning thread, and only
// while that thread dispatches its events (its own event loop, MessageLoop,
// ProcessMessages or MessageWait). Nothing is locked: a socket is never used
// from two threads.
//
// Failures are reported in one of two ways. A refusal ("Connect: No Port
// Specified") or a failing system call ("Error 10061 in function Connect" CR LF
// "Connection refused") calls OnError when it is set (the operation then returns
// normally; the text is in LastErrorMessage) and otherwise throws an
// ESocketException to the caller. A report raised while the thread dispatches
// readiness events and no OnError is set is dropped, as an exception that
// reaches a message loop would be.
//
// A socket is connected, used and destroyed on the thread it belongs to (the
// one that created it, or the one it was moved to before its first Connect);
// debug builds assert it. Derived sockets extend it through the Trigger hooks
// and AssignDefaultValue, so the class is not final.

// Error codes, numbered as the Windows Sockets codes that every user of this
// layer compares against and shows.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;

// The one table from the system's errno values to the codes above; an errno
// without a counterpart is returned unchanged (and so described as "Not a
// WinSock error").
int WSocketErrorFromErrno(int err);
// The same for the resolver's getaddrinfo / getnameinfo results (EAI_*);
// `savedErrno` is used for EAI_SYSTEM.
int WSocketErrorFromGai(int gaiError, int savedErrno);
// "Connection refused" for 10061, "Not a WinSock error" for an unknown code.
QString WSocketErrorDesc(int code);
// True for a text that the socket takes as an address (valid or not) and never
// asks a resolver about: digits and dots only, or an IPv6 address (any text
// with a colon), with or without brackets.
bool WSocketIsAddressText(const QString &text);
// A host and a port written together: "host:port", and "[address]:port" for an
// IPv6 address, whose own colons would otherwise run into the port's
// (RFC 3986, section 3.2.2; RFC 5952, section 6).
QString WSocketHostPortText(const QString &host, const QString &port);

// The addresses a name may resolve to, and the literals a connect accepts.
enum class TAddressFamily { Any, IPv4, IPv6 };

enum TSocketState {
    wsInvalidState,
    wsOpened,
    wsBound,
    wsConnecting,
    wsConnected,
    wsAccepting,
    wsListening,
    wsClosed
};

class ESocketException : public std::runtime_error {
public:
    explicit ESocketException(const QString &message);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

class TWSocket;
// Events that carry an error code (0 = success), with the socket as sender.
using TWSocketEvent = std::function<void(TWSocket *Sender, int Error)>;
using TChangeStateEvent = std::function<void(TWSocket *Sender, TSocketState OldState, TSocketState NewState)>;
using TWSocketNotify = std::function<void(TWSocket *Sender)>;

class TWSocket : public QObject {
public:
    explicit TWSocket(QObject *parent = nullptr);
    ~TWSocket() override;
    Q_DISABLE_COPY_MOVE(TWSocket)

    // Peer host name or address, port number or service name, "tcp" (default)
    // or "udp". Changeable only while the socket is wsClosed. An address is
    // dotted (IPv4) or IPv6 ("2001:db8::1", "[2001:db8::1]", "fe80::1%lo"); a
    // name is resolved by Connect to all its addresses, which are tried in
    // the system's order until one answers.
    QString Addr() const;
    void SetAddr(const QString &addr);
    // The peer as addresses (or names) looked up already, a lookup's
    // DnsResultList for instance: Connect tries them in this order. Addr
    // shows the first. Cleared by SetAddr and by the close, as Addr is.
    void SetAddrList(const QStringList &addresses);
    QStringList AddrList() const;
    QString Port() const;
    void SetPort(const QString &port);
    QString Proto() const;
    void SetProto(const QString &proto);
    // The local end ("0.0.0.0" and "0" by default); a TCP socket binds before
    // connecting only when one of them differs from its default.
    QString LocalAddr() const;
    void SetLocalAddr(const QString &addr);
    QString LocalPort() const;
    void SetLocalPort(const QString &port);
    // Used outside the main thread: MessagePump then dispatches the owning
    // thread's own events.
    bool MultiThreaded() const;
    void SetMultiThreaded(bool on);
    // The family a name resolves to, in Connect and DnsLookup, and that an
    // address given to Connect must have (Any by default; kept over closes).
    TAddressFamily Family() const;
    void SetFamily(TAddressFamily family);
    // How long a connect waits for an answer from one address while others
    // remain to be tried, in milliseconds (2000 by default, 0 for as long as
    // the system waits); the last address waits as long as the system does.
    int AttemptTimeout() const;
    void SetAttemptTimeout(int ms);

    TSocketState State() const;
    // The last error code (0 when none) and the text of the last report.
    int LastError() const;
    QString LastErrorMessage() const;
    // First address (or name) of the last lookup, and all of them.
    QString DnsResult() const;
    QStringList DnsResultList() const;
    // Set when MessageLoop has ended or ProcessMessages met a quit.
    bool Terminated() const;
    void SetTerminated(bool on);
    // The system handle, -1 while closed, and already once a connect is known
    // to have failed (its connect event still to come).
    int HSocket() const;
    bool Paused() const;

    // Free for the socket's user.
    int Tag = 0;

    TWSocketEvent OnSessionConnected;
    TWSocketEvent OnSessionClosed;
    TWSocketEvent OnDataAvailable;
    TWSocketEvent OnDataSent;
    TWSocketEvent OnSessionAvailable;
    TWSocketEvent OnDnsLookupDone;
    TChangeStateEvent OnChangeState;
    TWSocketNotify OnError;

    // Opens the connection (TCP) or the datagram socket (UDP) to Addr:Port and
    // returns at once; OnSessionConnected tells the outcome (UDP: before
    // Connect returns). With several addresses, a failed attempt goes on to
    // the next one, and the outcome told is the last attempt's.
    void Connect();
    // Orderly close: OnSessionClosed at most once per connection, then the
    // settings return to their defaults (Addr, Port, Proto must be set again).
    virtual void Close();
    // Cancels a lookup, drops unsent data, closes without the orderly shutdown.
    void Abort();

    // Queue data and send as much as the system takes; the number of bytes
    // queued, or -1 when not connected. OnDataSent follows once the queue is
    // empty. For UDP every call is one datagram.
    int Send(const void *data, int len);
    int SendStr(const QByteArray &str);
    // A datagram to another destination than Addr:Port (UDP only), of the
    // socket's family.
    int SendTo(const void *data, int len, const sockaddr_in &to);
    int SendTo(const void *data, int len, const sockaddr *to, socklen_t toLength);

    // Up to `size` bytes that have arrived: the count, 0 at the end of the
    // stream, -1 on an error (LastError tells which; 10035 = nothing yet).
    int Receive(void *buffer, int size);
    // The same with the sender of a datagram (its address as GetPeerAddr
    // writes one, the port in host order).
    int ReceiveFrom(void *buffer, int size, QString *fromAddr, quint16 *fromPort);
    // Every byte that has arrived, unchanged; empty when none.
    QByteArray ReceiveStr();
    // Bytes waiting to be read (for UDP: the size of the next datagram).
    int GetRcvdCount();

    // Stop and restart the delivery of readiness events.
    void Pause();
    void Resume();

    // Asynchronous name to addresses / address to name lookups, completed
    // through OnDnsLookupDone on the owning thread. A name gives every
    // address of Family in the system's order; an address of Family
    // completes before DnsLookup returns. A reverse lookup takes an address
    // of either family. A new lookup abandons the previous one;
    // CancelDnsLookup ends a pending one with OnDnsLookupDone(10004).
    void DnsLookup(const QString &host);
    void ReverseDnsLookup(const QString &addr);
    void CancelDnsLookup();

    // Address of the connected peer (dotted, or IPv6 in its RFC 5952 form
    // with the zone of a scoped address), or "error".
    QString GetPeerAddr();
    // Port of the connected peer as text, or "error".
    QString GetPeerPort();
    // The port this socket connects (or connected) to, as decimal text.
    QString GetRemotePort() const;
    // Local address (written as GetPeerAddr writes one) and port of the open
    // socket as text, or "error".
    QString GetXAddr();
    QString GetXPort();

    // Dispatches the owning thread's events until a quit arrives (see
    // PostQuitMessage), then sets Terminated.
    void MessageLoop();
    // Dispatches what is waiting, without blocking; a quit among it sets
    // Terminated instead of being dispatched.
    void ProcessMessages();
    // ProcessMessages when MultiThreaded, else the application's processing.
    void MessagePump();
    // Waits until something arrives for this thread or `timeoutMs` has passed,
    // then dispatches what waits, like ProcessMessages. A worker waits on its
    // sockets with it instead of spinning on ProcessMessages.
    void MessageWait(int timeoutMs);
    // Posts a quit for this socket's thread: the innermost MessageLoop running
    // there ends once the current handler has returned (or the next one ends
    // at once, or ProcessMessages notes it). Safe to call from a handler and
    // from another thread (then it travels as an event of this socket).
    void PostQuitMessage();

protected:
    // Hooks for derived sockets; each raises its event when one is set.
    virtual void AssignDefaultValue();
    virtual void TriggerSessionConnected(int error);
    virtual void TriggerSessionClosed(int error);
    // True when a handler was set (and so given the chance to read).
    virtual bool TriggerDataAvailable(int error);
    virtual void TriggerDataSent(int error);
    virtual void TriggerSessionAvailable(int error);
    virtual void TriggerDnsLookupDone(int error);
    virtual void TriggerChangeState(TSocketState oldState, TSocketState newState);

    // Reports a failing system call whose code is `code` (see above).
    void SocketError(const QString &operation, int code);
    // Reports a refusal: OnError when set, else ESocketException.
    void RaiseException(const QString &message);

    bool event(QEvent *e) override;

private:
    struct Private;
    friend struct Private;
    friend class TSocketReactor;
    std::unique_ptr<Private> d;
};
