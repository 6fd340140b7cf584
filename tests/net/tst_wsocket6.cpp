#include "net/Wsocket.h"

#include <QElapsedTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The socket layer over IPv6, in a private network namespace (see
// peers/peer-inet6.sh): an inetd's services on IPv4 and, separately, on IPv6
// (::1, 2001:db8::1, fe80::1%lo), names of one family or of both in the hosts
// file, an IPv4 and an IPv6 address that never answer, and the address order
// of RFC 6724 with the silent IPv4 network put first.

namespace {

constexpr int Timeout = 10000;

// A listening socket on a free port of one address; the kernel completes
// connections into its backlog.
class TListener {
public:
    explicit TListener(const char *address) {
        sockaddr_storage ss{};
        socklen_t len = 0;
        int family = AF_INET;
        if (inet_pton(AF_INET6, address, &reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_addr) == 1) {
            family = AF_INET6;
            len = sizeof(sockaddr_in6);
        } else {
            inet_pton(AF_INET, address, &reinterpret_cast<sockaddr_in *>(&ss)->sin_addr);
            len = sizeof(sockaddr_in);
        }
        ss.ss_family = sa_family_t(family);
        m_fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (family == AF_INET6)
            ::setsockopt(m_fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&ss), len) < 0 || ::listen(m_fd, 16) < 0)
            qFatal("listener on %s: %s", address, strerror(errno));
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&ss), &len);
        m_port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port
                                          : reinterpret_cast<sockaddr_in *>(&ss)->sin_port);
    }
    ~TListener() { ::close(m_fd); }
    Q_DISABLE_COPY_MOVE(TListener)
    QString Port() const { return QString::number(m_port); }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// Every event of a socket as one line, in order.
struct TEventLog {
    QStringList Lines;
    QByteArray Data;

    void Attach(TWSocket &s) {
        s.OnSessionConnected = [this](TWSocket *, int e) { Lines << QStringLiteral("connected %1").arg(e); };
        s.OnSessionClosed = [this](TWSocket *, int e) { Lines << QStringLiteral("closed %1").arg(e); };
        s.OnError = [this](TWSocket *sender) {
            Lines << QStringLiteral("error ") + sender->LastErrorMessage();
        };
        s.OnDnsLookupDone = [this](TWSocket *, int e) { Lines << QStringLiteral("lookup %1").arg(e); };
        s.OnDataAvailable = [this](TWSocket *sender, int) { Data += sender->ReceiveStr(); };
    }
};

void Setup(TWSocket &s, const QString &addr, const QString &port,
           const QString &proto = QStringLiteral("tcp")) {
    s.SetProto(proto);
    s.SetAddr(addr);
    s.SetPort(port);
}

} // namespace

class TstWSocket6 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void addressText_data();
    void addressText();
    void hostPortText_data();
    void hostPortText();
    void refusals_data();
    void refusals();

    void connects_data();
    void connects();
    void everyAddressRefusedTellsTheLast();
    void silentAddressGivesWayAfterAttemptTimeout();
    void addrListIsTriedInOrder();
    void udpEcho();
    void udpRefusedPortReportsThroughReceive();

    void lookups_data();
    void lookups();
};

void TstWSocket6::initTestCase() {
    // The peers live in this test's private namespace: make sure they are up.
    TWSocket probe;
    TEventLog log;
    log.Attach(probe);
    Setup(probe, QStringLiteral("2001:db8::1"), QStringLiteral("7"));
    probe.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.value(0), QStringLiteral("connected 0"), Timeout);
    probe.Close();
}

// ---------------------------------------------------------------- texts

// An address lookup completes at once with the address as the socket writes
// it: RFC 5952, section 4, for IPv6.
void TstWSocket6::addressText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    // clang-format off
    QTest::newRow("v6-lower-case")        << "2001:DB8::A"            << "2001:db8::a";
    QTest::newRow("v6-leading-zeros")     << "2001:0db8:0000::0001"   << "2001:db8::1";
    QTest::newRow("v6-longest-run")       << "2001:0:0:1:0:0:0:1"     << "2001:0:0:1::1";
    QTest::newRow("v6-first-of-equal")    << "2001:db8:0:0:1:0:0:1"   << "2001:db8::1:0:0:1";
    // One zero field alone stays written (section 4.2.2).
    QTest::newRow("v6-single-zero")       << "2001:db8:0:1:1:1:1:1"   << "2001:db8:0:1:1:1:1:1";
    QTest::newRow("v6-loopback")          << "0:0:0:0:0:0:0:1"        << "::1";
    QTest::newRow("v6-brackets")          << " [2001:db8::1] "        << "2001:db8::1";
    QTest::newRow("v6-mapped-v4")         << "::FFFF:192.0.2.1"       << "::ffff:192.0.2.1";
    QTest::newRow("v6-scope-by-name")     << "fe80::1%lo"             << "fe80::1%lo";
    QTest::newRow("v6-scope-by-number")   << "fe80::1%1"              << "fe80::1%lo";
    QTest::newRow("v4-as-today")          << "192.0.2.7"              << "192.0.2.7";
    // clang-format on
}

void TstWSocket6::addressText() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QVERIFY(WSocketIsAddressText(text));
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    s.DnsLookup(text);
    QCOMPARE(log.Lines, QStringList(QStringLiteral("lookup 0")));
    QCOMPARE(s.DnsResult(), written);
    QCOMPARE(s.DnsResultList(), QStringList(written));
}

void TstWSocket6::hostPortText_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("name")        << "whois.nic.test" << "whois.nic.test:43";
    QTest::newRow("v4")          << "192.0.2.1"      << "192.0.2.1:43";
    QTest::newRow("v6")          << "2001:db8::1"    << "[2001:db8::1]:43";
    QTest::newRow("v6-brackets") << "[2001:db8::1]"  << "[2001:db8::1]:43";
    QTest::newRow("v6-spaces")   << " 2001:db8::1 "  << "[2001:db8::1]:43";
    QTest::newRow("v6-scoped")   << "fe80::1%lo"     << "[fe80::1%lo]:43";
    // clang-format on
}

void TstWSocket6::hostPortText() {
    QFETCH(QString, host);
    QFETCH(QString, text);
    QCOMPARE(WSocketHostPortText(host, QStringLiteral("43")), text);
}

void TstWSocket6::refusals_data() {
    QTest::addColumn<QString>("addr");
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("localAddr");
    QTest::addColumn<QString>("message");
    const int any = int(TAddressFamily::Any);
    // clang-format off
    QTest::newRow("v6-invalid") << "2001:db8::g" << any << ""
        << "connect: WSocketResolveHost: '2001:db8::g' Invalid IP address.";
    QTest::newRow("v6-too-many-groups") << "1:2:3:4:5:6:7:8:9" << any << ""
        << "connect: WSocketResolveHost: '1:2:3:4:5:6:7:8:9' Invalid IP address.";
    QTest::newRow("v6-unknown-scope") << "fe80::1%nosuchif" << any << ""
        << "connect: WSocketResolveHost: 'fe80::1%nosuchif' Invalid IP address.";
    // An address of the family the socket is kept from.
    QTest::newRow("family-v6-on-v4") << "::1" << int(TAddressFamily::IPv4) << ""
        << "connect: WSocketResolveHost: Cannot convert host address '::1', Error #10047";
    QTest::newRow("family-v4-on-v6") << "127.0.0.1" << int(TAddressFamily::IPv6) << ""
        << "connect: WSocketResolveHost: Cannot convert host address '127.0.0.1', Error #10047";
    // A name with no address of that family.
    QTest::newRow("family-name-v4-only") << "peer.qvx.test" << int(TAddressFamily::IPv6) << ""
        << "connect: WSocketResolveHost: Cannot convert host address 'peer.qvx.test', Error #";
    // A local end of one family cannot reach a peer of the other.
    QTest::newRow("local-end-other-family") << "v6only.qvx.test" << any << "192.0.2.1"
        << "connect: WSocketResolveHost: Cannot convert host address 'v6only.qvx.test', Error #10047";
    // clang-format on
}

void TstWSocket6::refusals() {
    QFETCH(QString, addr);
    QFETCH(int, family);
    QFETCH(QString, localAddr);
    QFETCH(QString, message);
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    s.SetFamily(TAddressFamily(family));
    Setup(s, addr, QStringLiteral("7"));
    if (!localAddr.isEmpty())
        s.SetLocalAddr(localAddr);
    s.Connect();
    QCOMPARE(log.Lines.size(), 1);
    QVERIFY2(log.Lines[0].startsWith(QStringLiteral("error ") + message), qPrintable(log.Lines[0]));
    QCOMPARE(s.State(), wsClosed);
    QCOMPARE(s.HSocket(), -1);
}

// ---------------------------------------------------------------- TCP

void TstWSocket6::connects_data() {
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("local");
    // clang-format off
    QTest::newRow("literal-loopback")     << "::1"                  << "echo" << "::1"         << "::1";
    QTest::newRow("literal-doc")          << "2001:db8::1"          << "7"    << "2001:db8::1" << "2001:db8::1";
    QTest::newRow("literal-brackets")     << "[2001:db8::1]"        << "7"    << "2001:db8::1" << "2001:db8::1";
    QTest::newRow("literal-long-form")    << "2001:0db8:0:0:0:0:0:1" << "7"   << "2001:db8::1" << "2001:db8::1";
    QTest::newRow("literal-scoped")       << "fe80::1%lo"           << "7"    << "fe80::1%lo"  << "fe80::1%lo";
    QTest::newRow("name-aaaa-only")       << "v6only.qvx.test"      << "7"    << "2001:db8::1" << "2001:db8::1";
    // ::1 comes first in the system's order.
    QTest::newRow("name-both-v6-first")   << "dual.qvx.test"        << "7"    << "::1"         << "::1";
    QTest::newRow("v4-as-today")          << "127.0.0.1"            << "7"    << "127.0.0.1"   << "127.0.0.1";
    // clang-format on
}

void TstWSocket6::connects() {
    QFETCH(QString, addr);
    QFETCH(QString, port);
    QFETCH(QString, peer);
    QFETCH(QString, local);
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    s.OnSessionConnected = [&](TWSocket *sender, int e) {
        log.Lines << QStringLiteral("connected %1").arg(e);
        if (e == 0)
            sender->SendStr("over six\r\n");
    };
    Setup(s, addr, port);
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Data, QByteArray("over six\r\n"), Timeout);
    QCOMPARE(log.Lines, QStringList(QStringLiteral("connected 0")));
    QCOMPARE(s.GetPeerAddr(), peer);
    QCOMPARE(s.GetPeerPort(), QStringLiteral("7"));
    QCOMPARE(s.GetXAddr(), local);
    s.Close();
    QCOMPARE(log.Lines.last(), QStringLiteral("closed 0"));
}

// A name whose IPv6 address refuses falls back to its IPv4 one; when every
// address refuses, one connect event tells the last refusal.
void TstWSocket6::everyAddressRefusedTellsTheLast() {
    const TListener v4only("127.0.0.1");
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    QStringList states;
    s.OnChangeState = [&](TWSocket *, TSocketState, TSocketState to) { states << QString::number(to); };
    Setup(s, QStringLiteral("dual.qvx.test"), v4only.Port());
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.value(0), QStringLiteral("connected 0"), Timeout);
    QCOMPARE(s.GetPeerAddr(), QStringLiteral("127.0.0.1"));
    // Opened, connecting, connected: the refused address shows in none of them.
    QCOMPARE(states, QStringList({QString::number(wsOpened), QString::number(wsConnecting),
                                  QString::number(wsConnected)}));
    s.Close();

    log.Lines.clear();
    Setup(s, QStringLiteral("dual.qvx.test"), QStringLiteral("2"));
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.size(), 2, Timeout);
    QCOMPARE(log.Lines, QStringList({QStringLiteral("connected 10061"), QStringLiteral("closed 0")}));
    QCOMPARE(s.LastError(), 10061);
    QCOMPARE(WSocketErrorDesc(s.LastError()), QStringLiteral("Connection refused"));
}

// The first address of silent4.qvx.test never answers: after the attempt
// time-out the socket goes on to the next, which does. The last address has
// no time-out of ours: it waits as the system does.
void TstWSocket6::silentAddressGivesWayAfterAttemptTimeout() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    s.SetAttemptTimeout(400);
    Setup(s, QStringLiteral("silent4.qvx.test"), QStringLiteral("7"));
    QElapsedTimer clock;
    clock.start();
    s.Connect();
    QCOMPARE(s.State(), wsConnecting);
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.value(0), QStringLiteral("connected 0"), Timeout);
    QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(s.GetPeerAddr(), QStringLiteral("2001:db8::1"));
    s.Close();

    // An IPv6 address that never answers, alone: still connecting long after
    // the attempt time-out.
    log.Lines.clear();
    Setup(s, QStringLiteral("2001:db8:ff::99"), QStringLiteral("7"));
    s.Connect();
    QTest::qWait(900);
    QCOMPARE(s.State(), wsConnecting);
    QVERIFY(log.Lines.isEmpty());
    s.Abort();
}

// A lookup's addresses given back to the socket are tried in their order.
void TstWSocket6::addrListIsTriedInOrder() {
    const TListener v6only("2001:db8::1");
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    s.SetAddrList({QStringLiteral("127.0.0.1"), QStringLiteral("::1"), QStringLiteral("2001:db8::1")});
    QCOMPARE(s.Addr(), QStringLiteral("127.0.0.1"));
    s.SetPort(v6only.Port());
    s.Connect();
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.value(0), QStringLiteral("connected 0"), Timeout);
    QCOMPARE(s.GetPeerAddr(), QStringLiteral("2001:db8::1"));
    s.Close();
    // The close forgets the list with the address.
    QCOMPARE(s.Addr(), QString());
    s.SetPort(v6only.Port());
    log.Lines.clear();
    s.Connect();
    QCOMPARE(log.Lines, QStringList(QStringLiteral("error Connect: No IP Address Specified")));
}

// ---------------------------------------------------------------- UDP

void TstWSocket6::udpEcho() {
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    QStringList sources;
    s.OnDataAvailable = [&](TWSocket *sender, int) {
        char buf[512];
        QString from;
        quint16 port = 0;
        const int n = sender->ReceiveFrom(buf, sizeof buf, &from, &port);
        if (n > 0) {
            log.Data.append(buf, n);
            sources << WSocketHostPortText(from, QString::number(port));
        }
    };
    Setup(s, QStringLiteral("2001:db8::1"), QStringLiteral("echo"), QStringLiteral("udp"));
    s.Connect();
    QCOMPARE(log.Lines, QStringList(QStringLiteral("connected 0")));
    QCOMPARE(s.GetPeerAddr(), QStringLiteral("2001:db8::1"));
    QCOMPARE(s.SendStr("datagram"), 8);
    QTRY_COMPARE_WITH_TIMEOUT(sources, QStringList(QStringLiteral("[2001:db8::1]:7")), Timeout);
    QCOMPARE(log.Data, QByteArray("datagram"));
    s.Close();
}

void TstWSocket6::udpRefusedPortReportsThroughReceive() {
    TWSocket s;
    int receiveError = 0;
    s.OnDataAvailable = [&](TWSocket *sender, int) {
        char buf[64];
        if (sender->Receive(buf, sizeof buf) < 0)
            receiveError = sender->LastError();
    };
    Setup(s, QStringLiteral("::1"), QStringLiteral("5"), QStringLiteral("udp"));
    s.Connect();
    QCOMPARE(s.SendStr("anyone?"), 7);
    QTRY_COMPARE_WITH_TIMEOUT(receiveError, 10061, Timeout);
    s.Close();
}

// ---------------------------------------------------------------- lookups

void TstWSocket6::lookups_data() {
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("results");
    const int any = int(TAddressFamily::Any);
    const int v4 = int(TAddressFamily::IPv4);
    const int v6 = int(TAddressFamily::IPv6);
    // clang-format off
    QTest::newRow("name-aaaa-only")      << false << any << "v6only.qvx.test"  << 0 << QStringList{"2001:db8::1"};
    // The system's order (the test's /etc/gai.conf): ::1 above IPv4, the
    // silent IPv4 network above other IPv6 addresses.
    QTest::newRow("name-both-order")     << false << any << "dual.qvx.test"    << 0 << QStringList{"::1", "127.0.0.1"};
    QTest::newRow("name-both-v4-first")  << false << any << "silent4.qvx.test" << 0 << QStringList{"203.0.113.99", "2001:db8::1"};
    QTest::newRow("family-v4-of-both")   << false << v4  << "dual.qvx.test"    << 0 << QStringList{"127.0.0.1"};
    QTest::newRow("family-v6-of-both")   << false << v6  << "dual.qvx.test"    << 0 << QStringList{"::1"};
    QTest::newRow("family-v4-of-v6only") << false << v4  << "v6only.qvx.test"  << -1 << QStringList{};
    // An IPv6 address asked for as IPv4 is no address of that family.
    QTest::newRow("family-v4-of-literal") << false << v4 << "::1"              << -1 << QStringList{};
    QTest::newRow("reverse-v6")          << true  << any << "2001:db8::1"      << 0 << QStringList{"v6only.qvx.test"};
    QTest::newRow("reverse-v6-brackets") << true  << any << "[::1]"            << 0 << QStringList{"localhost"};
    QTest::newRow("reverse-v6-unknown")  << true  << any << "2001:db8::77"     << -1 << QStringList{};
    // clang-format on
}

void TstWSocket6::lookups() {
    QFETCH(bool, reverse);
    QFETCH(int, family);
    QFETCH(QString, query);
    QFETCH(int, error);
    QFETCH(QStringList, results);
    TWSocket s;
    TEventLog log;
    log.Attach(s);
    s.SetFamily(TAddressFamily(family));
    if (reverse)
        s.ReverseDnsLookup(query);
    else
        s.DnsLookup(query);
    QVERIFY(log.Lines.isEmpty()); // completes later, on this thread
    QTRY_COMPARE_WITH_TIMEOUT(log.Lines.size(), 1, Timeout);
    if (error < 0) {
        QVERIFY2(log.Lines[0] != QLatin1String("lookup 0"), qPrintable(log.Lines[0]));
        return;
    }
    QCOMPARE(log.Lines[0], QStringLiteral("lookup %1").arg(error));
    QCOMPARE(s.DnsResultList(), results);
    QCOMPARE(s.DnsResult(), results.first());
}

QTEST_GUILESS_MAIN(TstWSocket6)
#include "tst_wsocket6.moc"
