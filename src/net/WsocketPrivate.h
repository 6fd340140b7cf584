#pragma once

// The inside of TWSocket, shared by the files that make it up: the socket's
// settings and what was resolved from them, its handle and poll registration,
// its send queue and the lookup in progress.

#include "net/Wsocket.h"
#include "net/WsocketResolve.h"

#include <QEvent>

#include <deque>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

class QTimer;

class TSocketReactor;
struct TLookupRequest;

// Kinds of the events a socket posts to itself on its own thread.
namespace WSocketEvents {
QEvent::Type LookupDone();
// A connect outcome known at once.
QEvent::Type ConnectDone();
// Ready to write after a send that left at once.
QEvent::Type WriteReady();
// A quit for the thread's message loop.
QEvent::Type Quit();
} // namespace WSocketEvents

// A notice for one connection of a socket: stale once the socket has been
// closed or connected again (its generation moved on).
class TNoticeEvent final : public QEvent {
public:
    TNoticeEvent(Type type, quint64 generation, int code)
        : QEvent(type), Generation(generation), Code(code) {}
    quint64 Generation;
    int Code;
};

// Ends the innermost MessageLoop of the calling thread, or notes the quit for
// the next one (or for ProcessMessages) when none runs.
void WSocketQuitThreadLoop();

struct TWSocket::Private {
    struct Chunk {
        QByteArray Data;
        qsizetype Start = 0;
    };
    static constexpr qsizetype SendBufferSize = 1514;

    explicit Private(TWSocket *owner);
    ~Private();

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
    QStringList AddrList;
    TAddressFamily Family = TAddressFamily::Any;
    // The peer's addresses in the order they are tried, and the one tried now.
    std::vector<TSocketAddress> Candidates;
    size_t Candidate = 0;
    // The last address texts converted (Addr, or the AddrList): they convert
    // the same every time, so their Candidates serve again, while a host name
    // is looked up again on every connect.
    QStringList LiteralTexts;
    TAddressFamily LiteralFamily = TAddressFamily::Any;
    // The local end: a given address binds to itself (and keeps the peer to
    // its family); the default one to the wildcard of the peer's family.
    TSocketAddress LocalEnd;
    bool LocalIsDefault = true;
    bool BindLocal = false;
    TSocketAddress Destination;
    int AttemptTimeoutMs = 2000;
    std::unique_ptr<QTimer> AttemptTimer;
    quint64 AttemptGeneration = 0;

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

    // True when the socket was destroyed, or closed or connected again, since
    // a handler was called for the connection of `generation`.
    bool Stale(const std::shared_ptr<bool> &alive, quint64 generation) const {
        return !*alive || Generation != generation;
    }
    void ChangeState(TSocketState next);

    // Connect, step by step (WsocketConnect.cpp). Each returns false when
    // Connect ends there (refused, reported, or the socket was closed or
    // destroyed by a handler meanwhile).
    bool RefuseUnusableSettings();
    bool ResolveSettings();
    bool ResolveLocalEnd(bool udp);
    bool ResetForConnection(bool udp);
    bool OpenHandle();
    bool SetStreamOptions();
    bool BindLocalEnd();
    void OpenDatagram();
    void StartStreamConnect();
    // A failure after the handle was made: the handle goes back before the
    // report, so the socket is closed again, as a caller that checks State
    // expects.
    void FailOpen(const QString &operation, int err);
    // The outcome of a connect known at once (a failure, errno `err`): told
    // through the connect event all the same, after Connect has returned.
    void KnownConnectOutcome(int err);
    // The connect event for an outcome that Connect already knows.
    void DeferConnectOutcome(int code);
    // Registers for the readiness that `waitState` waits for; a failure is
    // reported and closes the socket.
    bool StartPolling(TSocketState waitState);
    // Whether the local end can reach the candidate `index`, and the
    // destination made of it.
    bool Usable(size_t index) const;
    void AimAt(size_t index);
    // The attempt on one address failed with `code`: the next usable one is
    // tried, its own failures included, without a word to the user. False
    // when none is left (or a handler closed the socket meanwhile).
    bool TryNextCandidate(int code);
    // Opens, binds and connects a handle to Destination: 0 when under way,
    // else the failing call's code.
    int StartCandidate();
    void DropAttemptHandle();
    void ArmAttemptTimer();
    void AttemptTimedOut();

    // Readiness and the state machine (WsocketEvents.cpp).
    quint32 WantedMask() const;
    // Keeps the epoll registration in line with what the socket waits for.
    bool UpdatePolling(int *err = nullptr);
    void ReleaseHandle();
    void Post(QEvent::Type type, int code);
    // A connect or ready-to-write notice for the connection of `generation`.
    void Notice(QEvent::Type type, quint64 generation, int code);
    void HandleReadiness(quint32 events);
    void HandleReadinessNow(quint32 events);
    void ConnectCompleted(int code);
    // `fromReadiness`: the data step of a readiness event, which yields after a
    // bounded number of rounds; the close step drains what is left.
    void ReceiveLoop(bool fromReadiness);
    void ReadyToWrite(int error);
    void PeerClosed(int error);
    // The read above has reported the refusal; the queued copy of the ICMP
    // report would keep the handle in error and the poll spinning.
    void DrainErrorQueue();
    // Sends what the buffer holds, as far as the system takes it. False when
    // the socket was closed or a failure was reported.
    bool TryToSend();
    void InternalClose(bool shutdownFirst, int closedError);
    // Bytes waiting to be read, -1 when the handle cannot tell.
    int WaitingBytes() const;

    // Lookups (WsocketLookup.cpp).
    void DropLookup();
    // The completion event of a lookup: the results, then OnDnsLookupDone,
    // unless the lookup was abandoned or replaced meanwhile.
    void LookupDone(QEvent *e);
};
