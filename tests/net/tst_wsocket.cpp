#include "dns/UdpResponder.h"
#include "net/Wsocket.h"

#include <QElapsedTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs inside a private network namespace with an inetd's internal services on
// loopback (echo 7, discard 9, daytime 13, chargen 19), its own hosts file
// (peer.qvx.test = 127.0.0.2, multi.qvx.test = 127.0.0.3 and .4) and 192.0.2.1
// on loopback as a source address that the inetd's datagram services answer.

namespace {

constexpr int Timeout = 10000;

// A listening socket on a free loopback port; nothing accepts unless a test
// does, so the kernel completes connections into its backlog.
class TListener {
public:
    explicit TListener(int backlog = 16) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&sin), sizeof sin) < 0 || ::listen(m_fd, backlog) < 0)
            qFatal("listener: %s", strerror(errno));
        socklen_t len = sizeof sin;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&sin), &len);
        m_port = ntohs(sin.sin_port);
    }
    ~TListener() { ::close(m_fd); }
    Q_DISABLE_COPY_MOVE(TListener)
    int Fd() const { return m_fd; }
    QString Port() const { return QString::number(m_port); }
    // Waits (bounded) for one connection.
    int Accept() const {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, Timeout) != 1)
            return -1;
        return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// A peer of its own thread: accepts one connection and runs `script` on it.
class TScriptedPeer {
public:
    explicit TScriptedPeer(std::function<void(int fd)> script) {
        m_thread = std::thread([this, script = std::move(script)] {
            const int fd = m_listener.Accept();
            if (fd >= 0)
                script(fd);
        });
    }
    ~TScriptedPeer() { m_thread.join(); }
    Q_DISABLE_COPY_MOVE(TScriptedPeer)
    QString Port() const { return m_listener.Port(); }

private:
    TListener m_listener;
    std::thread m_thread;
};

QByteArray Pattern(int size) {
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xff);
    return data;
}

bool WriteAll(int fd, const QByteArray &data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Records every event of a socket as one line, in order.
struct TEventLog {
    QStringList Lines;
    QByteArray Data;
    QThread *Thread = nullptr;

    void Attach(TWSocket &s, bool read = true) {
        s.OnSessionConnected = [this](TWSocket *, int e) { Lines << QStringLiteral("connected %1").arg(e); };
        s.OnSessionClosed = [this](TWSocket *, int e) { Lines << QStringLiteral("closed %1").arg(e); };
        s.OnDataSent = [this](TWSocket *, int e) { Lines << QStringLiteral("sent %1").arg(e); };
        s.OnError = [this](TWSocket *sender) {
            Lines << QStringLiteral("error ") + sender->LastErrorMessage();
        };
        s.OnDnsLookupDone = [this](TWSocket *, int e) { Lines << QStringLiteral("lookup %1").arg(e); };
        if (read)
            s.OnDataAvailable = [this](TWSocket *sender, int) {
                Thread = QThread::currentThread();
                Data += sender->ReceiveStr();
                if (Lines.isEmpty() || Lines.last() != QLatin1String("data"))
                    Lines << QStringLiteral("data");
            };
    }
    int Count(const QString &prefix) const {
        int n = 0;
        for (const QString &line : Lines)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

void Setup(TWSocket &s, const QString &addr, const QString &port,
           const QString &proto = QStringLiteral("tcp")) {
    s.SetProto(proto);
    s.SetAddr(addr);
    s.SetPort(port);
}

QString StateName(TSocketState s) {
    static const char *names[] = {"invalid",   "opened",    "bound",     "connecting",
                                  "connected", "accepting", "listening", "closed"};
    return QString::fromLatin1(names[s]);
}

} // namespace

class TstWSocket : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void errorTable_data();
    void errorTable();
    void connectRefusals_data();
    void connectRefusals();
    void connectRefusalWithoutHandlerThrows();
    void settingsLockedWhileOpen();

    void refusedPortConnectsWithErrorThenCloses();
    void failedConnectHandlerSendReportsAfterClose();
    void closeBeforeRefusalIsToldEndsIt();
    void socketUsedAgainGoesWhereItsSettingsSay();
    void echoRoundTripAndStates();
    void peerSendsAndClosesAtOnce_data();
    void peerSendsAndClosesAtOnce();
    void daytimeTextArrivesBeforeClose();
    void peerResetGivesResetCode();
    void largeSendToSlowReaderIsBuffered();
    void sendStrEmptySendsNothing();
    void sendWhenClosedReportsNotConnected();
    void closeRaisesClosedOnceAndResets();
    void abortSkipsClosedEvent();
    void handlerThatReadsNothingDoesNotSpin();
    void pauseHoldsEventsUntilResume();
    void loopInsideHandlerDoesNotReenterIt();
    void udpToEchoService();
    void udpServiceNamePort();
    void udpBroadcastAddress();
    void udpRefusedPortReportsThroughReceive();
    void peerAddressAndPorts();

    void lookupDottedCompletesBeforeReturn();
    void lookups_data();
    void lookups();
    void lookupRefusals_data();
    void lookupRefusals();
    void cancelledLookupNeverCompletes();
    void cancelledLookupsDoNotHoldBackNewOnes();

    void workerThreadOwnsItsEvents();
    void quitFromAnotherThreadEndsWorkerLoop();
    void quitPostedBeforeLoopEndsItAtOnce();
    void quitOutlivesTheSocketThatPostedIt();
    void processMessagesNotesQuit();
    void thousandSocketsAtOnce();
};

void TstWSocket::initTestCase() {
    // The peers of this test live in its private namespace: make sure they are up.
    TWSocket probe;
    TEventLog log;
    log.Attach(probe);
    Setup(probe, QStringLiteral("127.0.0.1"), QStringLiteral("7"));
    probe.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.value(0), QStringLiteral("connected 0"), Timeout);
    probe.Close();
}

// ---------------------------------------------------------------- reports

void TstWSocket::errorTable_data() {
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description");
    // clang-format off
    QTest::newRow("errno-refused")     << ECONNREFUSED << 10061 << "Connection refused";
    QTest::newRow("errno-timedout")    << ETIMEDOUT    << 10060 << "Connection timed out";
    QTest::newRow("errno-hostunreach") << EHOSTUNREACH << 10065 << "No route to host";
    QTest::newRow("errno-netunreach")  << ENETUNREACH  << 10051 << "Network is unreachable";
    QTest::newRow("errno-reset")       << ECONNRESET   << 10054 << "Connection reset by peer";
    QTest::newRow("errno-notconn")     << ENOTCONN     << 10057 << "Socket is not connected";
    QTest::newRow("errno-wouldblock")  << EAGAIN       << 10035 << "Operation would block";
    QTest::newRow("errno-inuse")       << EADDRINUSE   << 10048 << "Address already in use";
    QTest::newRow("errno-mfile")       << EMFILE       << 10024 << "Too many open files";
    QTest::newRow("errno-none")        << 0            << 0     << "No Error";
    // An errno without a counterpart keeps its number and says so.
    QTest::newRow("errno-unknown")     << ENOEXEC      << ENOEXEC << "Not a WinSock error";
    // clang-format on
}

void TstWSocket::errorTable() {
    QFETCH(int, err);
    QFETCH(int, code);
    QFETCH(QString, description);
    QCOMPARE(WSocketErrorFromErrno(err), code);
    QCOMPARE(WSocketErrorDesc(code), description);
}

void TstWSocket::connectRefusals_data() {
    QTest::addColumn<QString>("proto");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    const QString longName = QString(257, QLatin1Char('a'));
    // clang-format off
    QTest::newRow("refuse-no-port")  << "tcp" << "127.0.0.1" << "" << "Connect: No Port Specified";
    QTest::newRow("refuse-no-addr")  << "tcp" << "" << "7" << "Connect: No IP Address Specified";
    QTest::newRow("refuse-no-proto") << "" << "127.0.0.1" << "7" << "Connect: No Protocol Specified";
    QTest::newRow("resolve-proto-unknown") << "nosuchproto" << "127.0.0.1" << "7"
        << "connect: WSocketResolveProto: Invalid Protocol.";
    QTest::newRow("resolve-port-unknown-name") << "tcp" << "127.0.0.1" << "nosuchservice"
        << "connect: WSocketResolvePort: Cannot convert port 'nosuchservice', Error #11004";
    // Would wrap round to another port; refused instead.
    QTest::newRow("resolve-port-too-big") << "tcp" << "127.0.0.1" << "65543"
        << "connect: WSocketResolvePort: Invalid Port.";
    QTest::newRow("resolve-port-trailing-text") << "tcp" << "127.0.0.1" << "7x"
        << "connect: WSocketResolvePort: Invalid Port.";
    QTest::newRow("resolve-dotted-invalid") << "tcp" << "127.0.0.300" << "7"
        << "connect: WSocketResolveHost: '127.0.0.300' Invalid IP address.";
    QTest::newRow("resolve-name-257") << "tcp" << longName << "7"
        << "connect: WSocketResolveHost: '" + longName + "' Invalid Hostname.";
    // The hosts file does not know it and the namespace's resolver does not answer.
    QTest::newRow("resolve-name-unknown") << "tcp" << " nosuchhost.qvx.test " << "7"
        << "connect: WSocketResolveHost: Cannot convert host address 'nosuchhost.qvx.test', Error #";
    // clang-format on
}

void TstWSocket::connectRefusals() {
    QFETCH(QString, proto);
    QFETCH(QString, addr);
    QFETCH(QString, port);
    QFETCH(QString, message);
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    Setup(s, addr, port, proto);
    s.Connect();
    QCOMPARE(log.Lines.size(), 1);
    QVERIFY2(log.Lines[0].startsWith(QStringLiteral("error ") + message), qPrintable(log.Lines[0]));
    QCOMPARE(s.State(), wsClosed);
    QCOMPARE(s.HSocket(), -1);
    // No connect event follows: a later connection's events arrive, none of this one.
    TWSocket marker;
    TEventLog markerLog;
    markerLog.Attach(marker);
    Setup(marker, QStringLiteral("127.0.0.1"), QStringLiteral("9"));
    marker.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(markerLog.Lines.value(0), QStringLiteral("connected 0"), Timeout);
    QCOMPARE(log.Lines.size(), 1);
}

void TstWSocket::connectRefusalWithoutHandlerThrows() {
    TWSocket s;
    Setup(s, QStringLiteral("nosuchhost.qvx.test"), QStringLiteral("7"));
    try {
        s.Connect();
        QFAIL("no exception");
    } catch (const ESocketException &e) {
        QVERIFY2(e.Message().startsWith(QStringLiteral(
                     "connect: WSocketResolveHost: Cannot convert host address 'nosuchhost.qvx.test'")),
                 qPrintable(e.Message()));
    }
    QCOMPARE(s.State(), wsClosed);
}

void TstWSocket::settingsLockedWhileOpen() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    Setup(s, QStringLiteral("127.0.0.1"), QStringLiteral("9"));
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.value(0), QStringLiteral("connected 0"), Timeout);
    s.SetAddr(QStringLiteral("127.0.0.2"));
    s.SetPort(QStringLiteral("7"));
    s.SetProto(QStringLiteral("udp"));
    QCOMPARE(log.Lines.mid(1), QStringList({QStringLiteral("error Cannot change Addr if not closed"),
                                            QStringLiteral("error Cannot change Port if not closed"),
                                            QStringLiteral("error Cannot change Proto if not closed")}));
    QCOMPARE(s.Addr(), QStringLiteral("127.0.0.1"));
    QCOMPARE(s.GetRemotePort(), QStringLiteral("9"));
}

// ---------------------------------------------------------------- TCP

void TstWSocket::refusedPortConnectsWithErrorThenCloses() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    Setup(s, QStringLiteral("127.0.0.1"), QStringLiteral("2"));
    s.Connect();
    QVERIFY(log.Lines.isEmpty()); // never before Connect has returned
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.size(), 2, Timeout);
    QCOMPARE(log.Lines, QStringList({QStringLiteral("connected 10061"), QStringLiteral("closed 0")}));
    QCOMPARE(s.State(), wsClosed);
    QCOMPARE(s.LastError(), 10061);
}

// A client that sends from its connect handler without looking at the code (as
// the finger and whois tools do) learns of the failure last, through OnError,
// after the close.
void TstWSocket::failedConnectHandlerSendReportsAfterClose() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    QString peer;
    s.OnSessionConnected = [&](TWSocket *sender, int e) {
        log.Lines << QStringLiteral("connected %1").arg(e);
        peer = sender->GetPeerAddr();
        QCOMPARE(sender->SendStr("query\n"), -1);
    };
    Setup(s, QStringLiteral("127.0.0.1"), QStringLiteral("2"));
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.size(), 3, Timeout);
    QCOMPARE(log.Lines,
             QStringList({QStringLiteral("connected 10061"), QStringLiteral("closed 0"),
                          QStringLiteral("error Error 10057 in function Send\r\nSocket is not connected")}));
    QCOMPARE(peer, QStringLiteral("error"));
    QCOMPARE(s.State(), wsClosed);
}

// A refusal known when Connect returns is told later: a Close before that
// ends the attempt, and the refusal never reaches the socket's next connection.
void TstWSocket::closeBeforeRefusalIsToldEndsIt() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    Setup(s, QStringLiteral("127.0.0.1"), QStringLiteral("2"));
    s.Connect();
    QCOMPARE(s.State(), wsConnecting);
    s.Close();
    QCOMPARE(log.Lines, QStringList{QStringLiteral("closed 0")});
    QCOMPARE(s.State(), wsClosed);
    Setup(s, QStringLiteral("127.0.0.1"), QStringLiteral("7"));
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.size(), 2, Timeout);
    QCOMPARE(log.Lines.last(), QStringLiteral("connected 0"));
    QCOMPARE(s.State(), wsConnected);
    QTest::qWait(50); // a stray notice of the first attempt would show now
    QCOMPARE(log.Lines.size(), 2);
    QCOMPARE(s.State(), wsConnected);
}

// One socket connected again and again, as a scan does with its sockets: each
// connect goes to the address, port and protocol set for it, none of an
// earlier one, and a bad address is refused even after good ones.
void TstWSocket::socketUsedAgainGoesWhereItsSettingsSay() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    // Where it went is read when the connection is told: the daytime service
    // closes at once, and may have closed before the test looks.
    QString peerAddr;
    QString peerPort;
    s.OnSessionConnected = [&](TWSocket *sender, int e) {
        log.Lines << QStringLiteral("connected %1").arg(e);
        peerAddr = sender->GetPeerAddr();
        peerPort = sender->GetPeerPort();
    };
    struct TStep {
        QString Proto, Addr, Port, Outcome;
    };
    const QList<TStep> steps{
        {"tcp", "127.0.0.1", "2", "connected 10061"},
        {"tcp", "127.0.0.1", "7", "connected 0"},
        {"tcp", "127.0.0.2", "7", "connected 0"},
        {"tcp", "127.0.0.300", "7", "error connect: WSocketResolveHost: '127.0.0.300' Invalid IP address."},
        {"tcp", "peer.qvx.test", "7", "connected 0"},
        {"udp", "127.0.0.1", "7", "connected 0"},
        {"tcp", "127.0.0.1", "2", "connected 10061"},
        {"tcp", " 127.0.0.1 ", "13", "connected 0"},
    };
    for (const TStep &step : steps) {
        log.Lines.clear();
        Setup(s, step.Addr, step.Port, step.Proto);
        s.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(!log.Lines.isEmpty(), Timeout);
        QCOMPARE(log.Lines.first(), step.Outcome);
        if (step.Outcome == QLatin1String("connected 0")) {
            QCOMPARE(peerAddr, step.Addr == QLatin1String("peer.qvx.test") ? QStringLiteral("127.0.0.2")
                                                                           : step.Addr.trimmed());
            QCOMPARE(peerPort, step.Port);
        }
        s.Close();
        QTRY_COMPARE_WITH_TIMEOUT(s.State(), wsClosed, Timeout);
    }
}

void TstWSocket::echoRoundTripAndStates() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    QStringList states;
    s.OnChangeState = [&](TWSocket *, TSocketState from, TSocketState to) {
        states << StateName(from) + QStringLiteral(">") + StateName(to);
    };
    s.OnSessionConnected = [&](TWSocket *sender, int e) {
        log.Lines << QStringLiteral("connected %1").arg(e);
        QCOMPARE(sender->SendStr("hello echo\r\n"), 12);
    };
    Setup(s, QStringLiteral("localhost"), QStringLiteral("echo"));
    s.Connect();
    QCOMPARE(s.State(), wsConnecting);
    QTRY_COMPARE_WITH_TIMEOUT(log.Data, QByteArray("hello echo\r\n"), Timeout);
    QCOMPARE(log.Lines,
             QStringList({QStringLiteral("connected 0"), QStringLiteral("sent 0"), QStringLiteral("data")}));
    s.Close();
    QCOMPARE(log.Lines.last(), QStringLiteral("closed 0"));
    QCOMPARE(states,
             QStringList({QStringLiteral("closed>opened"), QStringLiteral("opened>connecting"),
                          QStringLiteral("connecting>connected"), QStringLiteral("connected>closed")}));
}

void TstWSocket::peerSendsAndClosesAtOnce_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("handler");
    QTest::newRow("burst-small") << 26 << true;
    QTest::newRow("burst-larger-than-buffers") << 3 * 1024 * 1024 << true;
    // Without a handler the layer drains the data itself and still ends.
    QTest::newRow("burst-no-handler") << 200000 << false;
}

void TstWSocket::peerSendsAndClosesAtOnce() {
    QFETCH(int, size);
    QFETCH(bool, handler);
    const QByteArray payload = Pattern(size);
    TScriptedPeer peer([&](int fd) {
        WriteAll(fd, payload);
        ::close(fd);
    });
    TWSocket s;
    TEventLog log;
    log.Attach(s, handler);
    QByteArray dataAtClose;
    bool closed = false;
    s.OnSessionClosed = [&](TWSocket *, int e) {
        QCOMPARE(e, 0);
        dataAtClose = log.Data;
        closed = true;
    };
    Setup(s, QStringLiteral("127.0.0.1"), peer.Port());
    s.Connect();
    QTRY_VERIFY_WITH_TIMEOUT(closed, Timeout);
    if (handler)
        QVERIFY(dataAtClose == payload);
    QCOMPARE(s.State(), wsClosed);
}

void TstWSocket::daytimeTextArrivesBeforeClose() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    Setup(s, QStringLiteral("127.0.0.1"), QStringLiteral("daytime"));
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Count(QStringLiteral("closed")), 1, Timeout);
    QCOMPARE(log.Lines, QStringList({QStringLiteral("connected 0"), QStringLiteral("data"),
                                     QStringLiteral("closed 0")}));
    QVERIFY2(log.Data.endsWith("\r\n") && log.Data.size() > 10, log.Data.constData());
}

void TstWSocket::peerResetGivesResetCode() {
    TScriptedPeer peer([](int fd) {
        // Once the client has shown it is connected, a close with a linger
        // time of 0 resets the connection.
        char byte;
        if (::recv(fd, &byte, 1, 0) != 1)
            qWarning("peer: no byte from the client");
        const linger li{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &li, sizeof li);
        ::close(fd);
    });
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    s.OnSessionConnected = [&](TWSocket *sender, int e) {
        log.Lines << QStringLiteral("connected %1").arg(e);
        sender->SendStr("x");
    };
    Setup(s, QStringLiteral("127.0.0.1"), peer.Port());
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Count(QStringLiteral("closed")), 1, Timeout);
    QCOMPARE(log.Lines.last(), QStringLiteral("closed 10054"));
    QCOMPARE(log.Count(QStringLiteral("error")), 0);
}

void TstWSocket::largeSendToSlowReaderIsBuffered() {
    TListener listener;
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    Setup(s, QStringLiteral("127.0.0.1"), listener.Port());
    s.Connect();
    const int peerFd = listener.Accept();
    QVERIFY(peerFd >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.value(0), QStringLiteral("connected 0"), Timeout);
    // More than the system's buffers hold on both ends while the peer sleeps.
    const QByteArray payload = Pattern(24 * 1024 * 1024);
    QCOMPARE(s.Send(payload.constData(), int(payload.size())), int(payload.size()));
    QCoreApplication::processEvents();
    QCOMPARE(log.Count(QStringLiteral("sent")), 0);
    // The slow reader wakes up and reads everything.
    QByteArray received;
    received.reserve(payload.size());
    auto drain = [&] {
        char buf[65536];
        ssize_t n;
        while ((n = ::recv(peerFd, buf, sizeof buf, MSG_DONTWAIT)) > 0)
            received.append(buf, n);
        return received.size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(drain(), payload.size(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(log.Count(QStringLiteral("sent")), 1, Timeout);
    QVERIFY(received == payload);
    QCOMPARE(log.Lines, QStringList({QStringLiteral("connected 0"), QStringLiteral("sent 0")}));
    ::close(peerFd);
}

void TstWSocket::sendStrEmptySendsNothing() {
    TScriptedPeer peer([](int fd) {
        // Reports how much arrived before the client closed.
        char buf[256];
        qint64 total = 0;
        ssize_t n;
        while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0)
            total += n;
        ::close(fd);
        QCOMPARE(total, qint64(3));
    });
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    QCOMPARE(s.SendStr(QByteArray()), 0); // even closed: nothing, no report
    Setup(s, QStringLiteral("127.0.0.1"), peer.Port());
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.value(0), QStringLiteral("connected 0"), Timeout);
    QCOMPARE(s.SendStr(QByteArray()), 0);
    QCOMPARE(s.SendStr("abc"), 3);
    QTRY_COMPARE_WITH_TIMEOUT(log.Count(QStringLiteral("sent")), 1, Timeout);
    QCOMPARE(log.Lines, QStringList({QStringLiteral("connected 0"), QStringLiteral("sent 0")}));
    s.Close();
}

void TstWSocket::sendWhenClosedReportsNotConnected() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    QCOMPARE(s.SendStr("x"), -1);
    QCOMPARE(log.Lines,
             QStringList(QStringLiteral("error Error 10057 in function Send\r\nSocket is not connected")));
    QCOMPARE(s.LastError(), 10057);
    TWSocket bare;
    QVERIFY_THROWS_EXCEPTION(ESocketException, bare.SendStr("x"));
}

void TstWSocket::closeRaisesClosedOnceAndResets() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    s.SetLocalAddr(QStringLiteral("127.0.0.1"));
    Setup(s, QStringLiteral("127.0.0.1"), QStringLiteral("9"));
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.value(0), QStringLiteral("connected 0"), Timeout);
    QCOMPARE(s.GetXAddr(), QStringLiteral("127.0.0.1"));
    s.Close();
    s.Close();
    QCOMPARE(log.Lines, QStringList({QStringLiteral("connected 0"), QStringLiteral("closed 0")}));
    QCOMPARE(s.Addr(), QString());
    QCOMPARE(s.Port(), QString());
    QCOMPARE(s.Proto(), QStringLiteral("tcp"));
    QCOMPARE(s.LocalAddr(), QStringLiteral("0.0.0.0"));
    QCOMPARE(s.LocalPort(), QStringLiteral("0"));
    // Connecting again needs the settings again.
    s.Connect();
    QCOMPARE(log.Lines.last(), QStringLiteral("error Connect: No Port Specified"));
}

void TstWSocket::abortSkipsClosedEvent() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    Setup(s, QStringLiteral("127.0.0.1"), QStringLiteral("9"));
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.value(0), QStringLiteral("connected 0"), Timeout);
    s.Abort();
    QCOMPARE(s.State(), wsClosed);
    QCOMPARE(log.Lines, QStringList({QStringLiteral("connected 0"), QStringLiteral("closed 0")}));
}

// The port scanner's handler that reads nothing: the chargen service floods,
// and the thread must keep serving its other events instead of spinning in the
// receive loop.
void TstWSocket::handlerThatReadsNothingDoesNotSpin() {
    TWSocket flood;
    int calls = 0;
    flood.OnDataAvailable = [&](TWSocket *, int) { ++calls; };
    Setup(flood, QStringLiteral("127.0.0.1"), QStringLiteral("chargen"));
    flood.Connect();
    QTRY_VERIFY_WITH_TIMEOUT(calls > 0, Timeout);
    const int callsAfterFirst = calls;
    TWSocket other;
    TEventLog log;
    log.Attach(other);
    other.OnSessionConnected = [&](TWSocket *sender, int) { sender->SendStr("ping"); };
    Setup(other, QStringLiteral("127.0.0.1"), QStringLiteral("7"));
    other.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Data, QByteArray("ping"), Timeout);
    QCOMPARE(calls, callsAfterFirst); // no read, so no new read event
    QVERIFY(flood.GetRcvdCount() > 0);
    // A read arms the next event again.
    QVERIFY(!flood.ReceiveStr().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(calls > callsAfterFirst, Timeout);
    flood.Close();
    other.Close();
}

void TstWSocket::pauseHoldsEventsUntilResume() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    Setup(s, QStringLiteral("127.0.0.1"), QStringLiteral("7"));
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.value(0), QStringLiteral("connected 0"), Timeout);
    s.Pause();
    QVERIFY(s.Paused());
    QCOMPARE(s.SendStr("held"), 4);
    QTRY_COMPARE_WITH_TIMEOUT(s.GetRcvdCount(), 4, Timeout);
    QCoreApplication::processEvents();
    QCOMPARE(log.Lines, QStringList(QStringLiteral("connected 0")));
    s.Resume();
    QTRY_COMPARE_WITH_TIMEOUT(log.Data, QByteArray("held"), Timeout);
    QCOMPARE(log.Count(QStringLiteral("sent")), 1);
    s.Close();
}

// A handler that dispatches the thread's events before it reads (a wait of its
// own) is not called again for the same data from inside that wait.
void TstWSocket::loopInsideHandlerDoesNotReenterIt() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    int depth = 0, deepest = 0, calls = 0;
    s.OnDataAvailable = [&](TWSocket *sender, int) {
        ++calls;
        deepest = std::max(deepest, ++depth);
        for (int i = 0; i < 20; ++i)
            sender->ProcessMessages();
        log.Data += sender->ReceiveStr();
        --depth;
    };
    s.OnSessionConnected = [&](TWSocket *sender, int) { sender->SendStr("nested"); };
    Setup(s, QStringLiteral("127.0.0.1"), QStringLiteral("7"));
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Data, QByteArray("nested"), Timeout);
    QCOMPARE(deepest, 1);
    QCOMPARE(s.SendStr("again"), 5);
    QTRY_COMPARE_WITH_TIMEOUT(log.Data, QByteArray("nestedagain"), Timeout);
    QCOMPARE(deepest, 1);
    s.Close();
}

// ---------------------------------------------------------------- UDP

void TstWSocket::udpToEchoService() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    QStringList sources;
    s.OnDataAvailable = [&](TWSocket *sender, int) {
        char buf[4096];
        QString from;
        quint16 port = 0;
        const int n = sender->ReceiveFrom(buf, sizeof buf, &from, &port);
        if (n > 0) {
            log.Data.append(buf, n);
            sources << from + QLatin1Char(':') + QString::number(port);
        }
    };
    Setup(s, QStringLiteral("192.0.2.1"), QStringLiteral("7"), QStringLiteral("udp"));
    // The inetd answers no datagram from a loopback source.
    s.SetLocalAddr(QStringLiteral("192.0.2.1"));
    s.Connect();
    // A datagram socket is ready before Connect returns.
    QCOMPARE(log.Lines, QStringList(QStringLiteral("connected 0")));
    QCOMPARE(s.State(), wsConnected);
    // Each send is one datagram, also above the size of one send buffer.
    const QByteArray big = Pattern(3000);
    QCOMPARE(s.SendStr("first"), 5);
    QCOMPARE(s.Send(big.constData(), int(big.size())), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(sources.size(), 2, Timeout);
    QVERIFY(log.Data == QByteArray("first") + big);
    QCOMPARE(sources, QStringList({QStringLiteral("192.0.2.1:7"), QStringLiteral("192.0.2.1:7")}));
    s.Close();
    QCOMPARE(log.Lines.last(), QStringLiteral("closed 0"));
    QCOMPARE(s.Proto(), QStringLiteral("tcp"));
}

void TstWSocket::udpServiceNamePort() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    Setup(s, QStringLiteral("peer.qvx.test"), QStringLiteral("echo"), QStringLiteral("udp"));
    s.SetLocalAddr(QStringLiteral("192.0.2.1"));
    s.SetLocalPort(QStringLiteral("40007"));
    s.Connect();
    QCOMPARE(s.GetXPort(), QStringLiteral("40007"));
    QCOMPARE(s.GetRemotePort(), QStringLiteral("7"));
    QCOMPARE(s.GetPeerAddr(), QStringLiteral("127.0.0.2"));
    QCOMPARE(s.SendStr("named"), 5);
    QTRY_COMPARE_WITH_TIMEOUT(log.Data, QByteArray("named"), Timeout);
    s.Close();
}

void TstWSocket::udpBroadcastAddress() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    Setup(s, QStringLiteral("255.255.255.255"), QStringLiteral("9"), QStringLiteral("udp"));
    s.Connect();
    QCOMPARE(log.Lines, QStringList(QStringLiteral("connected 0")));
    int broadcast = 0;
    socklen_t len = sizeof broadcast;
    QCOMPARE(::getsockopt(s.HSocket(), SOL_SOCKET, SO_BROADCAST, &broadcast, &len), 0);
    QCOMPARE(broadcast, 1);
    QCOMPARE(s.GetPeerAddr(), QStringLiteral("255.255.255.255"));
    s.Close();
}

void TstWSocket::udpRefusedPortReportsThroughReceive() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    int received = 0;
    int receiveError = 0;
    s.OnDataAvailable = [&](TWSocket *sender, int) {
        char buf[512];
        received = sender->Receive(buf, sizeof buf);
        receiveError = sender->LastError();
    };
    // Nothing listens on this port: the kernel's port unreachable becomes a
    // pending error that the next read event hands to the handler.
    Setup(s, QStringLiteral("127.0.0.1"), QStringLiteral("5"), QStringLiteral("udp"));
    s.Connect();
    QCOMPARE(s.SendStr("anyone?"), 7);
    QTRY_COMPARE_WITH_TIMEOUT(receiveError, 10061, Timeout);
    QCOMPARE(received, -1);
    s.Close();
}

void TstWSocket::peerAddressAndPorts() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    QCOMPARE(s.GetPeerAddr(), QStringLiteral("error"));
    QCOMPARE(s.GetPeerPort(), QStringLiteral("error"));
    Setup(s, QStringLiteral("peer.qvx.test"), QStringLiteral("discard"));
    s.Connect();
    QCOMPARE(s.GetPeerAddr(), QStringLiteral("error")); // still connecting
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.value(0), QStringLiteral("connected 0"), Timeout);
    QCOMPARE(s.GetPeerAddr(), QStringLiteral("127.0.0.2"));
    QCOMPARE(s.GetPeerPort(), QStringLiteral("9"));
    QCOMPARE(s.GetRemotePort(), QStringLiteral("9"));
    s.Close();
    QCOMPARE(s.GetPeerAddr(), QStringLiteral("error"));
}

// ---------------------------------------------------------------- lookups

void TstWSocket::lookupDottedCompletesBeforeReturn() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    s.DnsLookup(QStringLiteral("192.0.2.7"));
    QCOMPARE(log.Lines, QStringList(QStringLiteral("lookup 0")));
    QCOMPARE(s.DnsResult(), QStringLiteral("192.0.2.7"));
    QCOMPARE(s.DnsResultList(), QStringList(QStringLiteral("192.0.2.7")));
}

void TstWSocket::lookups_data() {
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("results");
    // clang-format off
    QTest::newRow("name-hosts-file") << false << "peer.qvx.test" << 0 << QStringList{"127.0.0.2"};
    QTest::newRow("name-two-addresses") << false << "multi.qvx.test" << 0 << QStringList{"127.0.0.3", "127.0.0.4"};
    QTest::newRow("reverse-hosts-file") << true << "127.0.0.2" << 0 << QStringList{"peer.qvx.test"};
    QTest::newRow("reverse-localhost") << true << "127.0.0.1" << 0 << QStringList{"localhost"};
    // Nothing names it; the resolver on loopback does not answer.
    QTest::newRow("reverse-unknown") << true << "192.0.2.1" << -1 << QStringList{};
    QTest::newRow("reverse-not-an-address") << true << "not.an.address" << 11001 << QStringList{};
    // clang-format on
}

void TstWSocket::lookups() {
    QFETCH(bool, reverse);
    QFETCH(QString, query);
    QFETCH(int, error);
    QFETCH(QStringList, results);
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    if (reverse)
        s.ReverseDnsLookup(query);
    else
        s.DnsLookup(query);
    QVERIFY(log.Lines.isEmpty()); // a name completes later, on this thread
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.size(), 1, Timeout);
    if (error < 0) {
        QVERIFY2(log.Lines[0] != QLatin1String("lookup 0"), qPrintable(log.Lines[0]));
        return;
    }
    QCOMPARE(log.Lines[0], QStringLiteral("lookup %1").arg(error));
    QCOMPARE(s.DnsResultList(), results);
    if (!results.isEmpty())
        QCOMPARE(s.DnsResult(), results.first());
}

void TstWSocket::lookupRefusals_data() {
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("message");
    const QString longName = QString(257, QLatin1Char('b'));
    // clang-format off
    QTest::newRow("name-empty") << false << "" << "DNS lookup: invalid host name.";
    QTest::newRow("name-257") << false << longName << "DNS lookup: invalid host name.";
    QTest::newRow("reverse-empty") << true << "" << "ReverseDnsLookup: Invalid host name.";
    QTest::newRow("reverse-257") << true << longName << "ReverseDnsLookup: Invalid host name.";
    // clang-format on
}

void TstWSocket::lookupRefusals() {
    QFETCH(bool, reverse);
    QFETCH(QString, query);
    QFETCH(QString, message);
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    if (reverse)
        s.ReverseDnsLookup(query);
    else
        s.DnsLookup(query);
    QCOMPARE(log.Lines, QStringList({QStringLiteral("error ") + message, QStringLiteral("lookup 10022")}));
}

// Lookups that a name server leaves waiting, each cancelled by its socket,
// hold resolver threads until the resolver gives up (a second here); a lookup
// started after them is not held back by them.
void TstWSocket::cancelledLookupsDoNotHoldBackNewOnes() {
    UdpResponder silent("127.0.0.1", 53);
    QVERIFY2(silent.IsOpen(), "127.0.0.1:53 is taken");
    std::vector<std::unique_ptr<TWSocket>> slow;
    for (int i = 0; i < 16; ++i) {
        slow.push_back(std::make_unique<TWSocket>());
        slow.back()->DnsLookup(QStringLiteral("slow%1.qvx.test").arg(i));
    }
    // Eight of them at least are in the resolver, waiting for the silent server.
    for (int i = 0; i < 8; ++i)
        QVERIFY(!silent.Receive(5000).isEmpty());
    for (std::unique_ptr<TWSocket> &s : slow)
        s->CancelDnsLookup();
    TWSocket fast;
    TEventLog log;
    log.Attach(fast);
    QElapsedTimer clock;
    clock.start();
    fast.DnsLookup(QStringLiteral("peer.qvx.test"));
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.size(), 1, Timeout);
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(log.Lines[0], QStringLiteral("lookup 0"));
    QCOMPARE(fast.DnsResult(), QStringLiteral("127.0.0.2"));
}

void TstWSocket::cancelledLookupNeverCompletes() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    s.DnsLookup(QStringLiteral("peer.qvx.test"));
    s.CancelDnsLookup();
    QCOMPARE(log.Lines, QStringList(QStringLiteral("lookup 10004")));
    s.CancelDnsLookup(); // nothing pending: no event
    // A lookup started afterwards completes; the cancelled one never does.
    s.ReverseDnsLookup(QStringLiteral("127.0.0.2"));
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.size(), 2, Timeout);
    QCOMPARE(log.Lines[1], QStringLiteral("lookup 0"));
    QCOMPARE(s.DnsResult(), QStringLiteral("peer.qvx.test"));
    // A replaced lookup is abandoned silently.
    s.DnsLookup(QStringLiteral("peer.qvx.test"));
    s.DnsLookup(QStringLiteral("multi.qvx.test"));
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.size(), 3, Timeout);
    QCOMPARE(s.DnsResult(), QStringLiteral("127.0.0.3"));
    TWSocket marker;
    marker.OnDnsLookupDone = [&](TWSocket *, int) { log.Lines << QStringLiteral("marker"); };
    marker.DnsLookup(QStringLiteral("peer.qvx.test"));
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.last(), QStringLiteral("marker"), Timeout);
    QCOMPARE(log.Lines.size(), 4);
}

// ---------------------------------------------------------------- threads

namespace {

// The finger client's shape: a worker creates its socket, connects, runs the
// message loop, and the close handler ends that loop.
class TEchoWorker final : public QThread {
public:
    QStringList Lines;
    QByteArray Data;
    QThread *HandlerThread = nullptr;
    bool Terminated = false;

protected:
    void run() override {
        TWSocket s;
        s.SetMultiThreaded(true);
        s.OnSessionConnected = [this](TWSocket *sender, int e) {
            Lines << QStringLiteral("connected %1").arg(e);
            HandlerThread = QThread::currentThread();
            sender->SendStr("from the worker\n");
        };
        s.OnDataAvailable = [this](TWSocket *sender, int) {
            Data += sender->ReceiveStr();
            if (Data.endsWith('\n'))
                sender->Close();
        };
        s.OnSessionClosed = [this](TWSocket *sender, int e) {
            Lines << QStringLiteral("closed %1").arg(e);
            sender->PostQuitMessage();
        };
        Setup(s, QStringLiteral("127.0.0.1"), QStringLiteral("7"));
        s.Connect();
        s.MessageLoop();
        Terminated = s.Terminated();
    }
};

} // namespace

void TstWSocket::workerThreadOwnsItsEvents() {
    TEchoWorker worker;
    worker.start();
    QVERIFY(worker.wait(Timeout));
    QCOMPARE(worker.Lines, QStringList({QStringLiteral("connected 0"), QStringLiteral("closed 0")}));
    QCOMPARE(worker.Data, QByteArray("from the worker\n"));
    QCOMPARE(worker.HandlerThread, &worker);
    QVERIFY(worker.Terminated);
}

namespace {

// Connected to the discard service, which never closes: only a quit from
// outside (a Stop) ends its loop.
class TIdleWorker final : public QThread {
public:
    std::atomic<TWSocket *> Socket{nullptr};
    std::atomic<bool> Connected{false};
    bool Terminated = false;

protected:
    void run() override {
        TWSocket s;
        s.SetMultiThreaded(true);
        s.OnSessionConnected = [this](TWSocket *, int e) { Connected = e == 0; };
        Setup(s, QStringLiteral("127.0.0.1"), QStringLiteral("discard"));
        Socket = &s;
        s.Connect();
        s.MessageLoop();
        Terminated = s.Terminated();
        Socket = nullptr;
        s.Close();
    }
};

} // namespace

void TstWSocket::quitFromAnotherThreadEndsWorkerLoop() {
    TIdleWorker worker;
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(worker.Connected.load(), Timeout);
    worker.Socket.load()->PostQuitMessage();
    QVERIFY(worker.wait(Timeout));
    QVERIFY(worker.Terminated);
}

void TstWSocket::quitPostedBeforeLoopEndsItAtOnce() {
    TWSocket s;
    s.PostQuitMessage();
    s.MessageLoop();
    QVERIFY(s.Terminated());
}

void TstWSocket::quitOutlivesTheSocketThatPostedIt() {
    TWSocket s;
    auto *other = new TWSocket;
    QTimer::singleShot(0, [other] {
        other->PostQuitMessage();
        delete other;
    });
    s.MessageLoop();
    QVERIFY(s.Terminated());
}

void TstWSocket::processMessagesNotesQuit() {
    TWSocket s;
    s.ProcessMessages();
    QVERIFY(!s.Terminated());
    s.PostQuitMessage();
    QTRY_VERIFY_WITH_TIMEOUT((s.ProcessMessages(), s.Terminated()), Timeout);
    // The quit was taken: a later loop waits for a new one.
    s.SetTerminated(false);
    QTimer::singleShot(0, &s, [&] { s.PostQuitMessage(); });
    s.MessageLoop();
    QVERIFY(s.Terminated());
}

void TstWSocket::thousandSocketsAtOnce() {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2200) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < 2200)
        QSKIP("the process may not open 2200 files");
    TListener listener(1024);
    constexpr int Count = 1000;
    std::vector<std::unique_ptr<TWSocket>> sockets;
    int connected = 0, refused = 0, closed = 0, other = 0;
    for (int i = 0; i < Count; ++i) {
        auto s = std::make_unique<TWSocket>();
        s->OnSessionConnected = [&](TWSocket *, int e) {
            (e == 0 ? connected : e == 10061 ? refused : other) += 1;
        };
        s->OnSessionClosed = [&](TWSocket *, int) { ++closed; };
        // Half to a port that accepts, half to one that refuses.
        Setup(*s, QStringLiteral("127.0.0.1"), i % 2 ? listener.Port() : QStringLiteral("2"));
        s->Connect();
        sockets.push_back(std::move(s));
    }
    QTRY_COMPARE_WITH_TIMEOUT(connected + refused + other, Count, 30000);
    QCOMPARE(connected, Count / 2);
    QCOMPARE(refused, Count / 2);
    QTRY_COMPARE_WITH_TIMEOUT(closed, Count / 2, Timeout);
    sockets.clear();
}

QTEST_GUILESS_MAIN(TstWSocket)
#include "tst_wsocket.moc"
