#include "IcmpTestNet.h"
#include "icmp/ICMP.h"
#include "icmp/ICMPException.h"
#include "icmp/IcmpErrors.h"
#include "icmp/IcmpLibrary.h"
#include "icmp/Ping.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cerrno>
#include <memory>

// The echo service and engine against the routed network of
// tests/peers/peer-icmpnet.sh (a -- r1 -- r2 -- b, the scripted responder s).
// The run takes the path that QVX_ICMP_PATH names and asserts it: "datagram",
// "raw", or "none", where building the engine must fail with the reason and
// both remedies and everything else is skipped.

namespace {

constexpr int Answering = 2000; // time-out where an answer comes
constexpr int Silent = 300;     // time-out where none comes

QString ReplyAddress(const TICMP &icmp) {
    return DottedAddress(icmp.Reply().Address);
}

} // namespace

class TestIcmpService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void pathOfThisRun();
    void statusTable_data();
    void statusTable();
    void packetTooBig();
    void echoData_data();
    void echoData();
    void lastErrorIsThisCalls();
    void lateReplyNeverTaken();
    void duplicateReply();
    void foreignReplyIgnored_data();
    void foreignReplyIgnored();
    void unresolvableName();
    void sameAddressResolvedOnce();
    void lookupDotted();
    void lookupName();
    void serviceRefusals();

private:
    bool m_none = false;
};

void TestIcmpService::initTestCase() {
    m_none = ExpectedIcmpPath() == QLatin1String("none");
}

void TestIcmpService::init() {
    if (m_none && QTest::currentTestFunction() != QByteArray("pathOfThisRun"))
        QSKIP("no echo socket in this run");
}

// The path the service took is the one this run set up; without either right
// the engine cannot be built and says why and what to grant.
void TestIcmpService::pathOfThisRun() {
    if (m_none) {
        try {
            TICMP icmp;
            QFAIL("the engine was built without a right to ICMP sockets");
        } catch (const TICMPException &e) {
            QCOMPARE(e.Message(), QStringLiteral("Unable to get ping handle"));
            QVERIFY2(e.Reason().contains(QStringLiteral("net.ipv4.ping_group_range is \"1 0\"")),
                     qPrintable(e.Reason()));
            QVERIFY2(e.Reason().contains(QStringLiteral("CAP_NET_RAW")), qPrintable(e.Reason()));
            QVERIFY2(e.Remedy().contains(QStringLiteral("net.ipv4.ping_group_range=\"0 0\"")),
                     qPrintable(e.Remedy()));
            QVERIFY2(e.Remedy().contains(QStringLiteral("setcap cap_net_raw+ep ")), qPrintable(e.Remedy()));
            QVERIFY(e.StatusText().startsWith(QStringLiteral("Unable to get ping handle: ")));
        }
        QCOMPARE(OpenIcmpPath(), QStringLiteral("none"));
        return;
    }
    TICMP icmp;
    QCOMPARE(OpenIcmpPath(), ExpectedIcmpPath());
    QCOMPARE(icmp.LibraryPath(),
             QCoreApplication::applicationDirPath() + QLatin1Char('/') + TIcmpLibrary::FileName());
}

void TestIcmpService::statusTable_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("ttl");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("replies");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reporter");
    // clang-format off
    QTest::newRow("reply")                    << "203.0.113.1"   << 64 << 56    << Answering << 1 << 0     << "203.0.113.1";
    QTest::newRow("reply-fragmented")         << "203.0.113.1"   << 64 << 1400  << Answering << 1 << 0     << "203.0.113.1";
    QTest::newRow("reply-largest")            << "203.0.113.1"   << 64 << 65507 << Answering << 1 << 0     << "203.0.113.1";
    QTest::newRow("reply-empty")              << "203.0.113.1"   << 64 << 0     << Answering << 1 << 0     << "203.0.113.1";
    QTest::newRow("ttl-expired-r1")           << "203.0.113.1"   << 1  << 56    << Answering << 0 << 11013 << "192.0.2.2";
    QTest::newRow("ttl-expired-r2")           << "203.0.113.1"   << 2  << 56    << Answering << 0 << 11013 << "192.0.2.6";
    QTest::newRow("unreachable-net")          << "203.0.113.5"   << 64 << 56    << Answering << 0 << 11002 << "192.0.2.6";
    QTest::newRow("unreachable-host")         << "203.0.113.2"   << 64 << 56    << Answering << 0 << 11003 << "192.0.2.6";
    QTest::newRow("unreachable-protocol")     << "203.0.113.6"   << 64 << 56    << Answering << 0 << 11004 << "192.0.2.6";
    QTest::newRow("unreachable-port")         << "203.0.113.7"   << 64 << 56    << Answering << 0 << 11005 << "192.0.2.6";
    QTest::newRow("unreachable-other-code")   << "203.0.113.8"   << 64 << 56    << Answering << 0 << 11003 << "192.0.2.6";
    QTest::newRow("reassembly-time-exceeded") << "203.0.113.134" << 64 << 56    << Silent    << 0 << 11014 << "203.0.113.134";
    QTest::newRow("parameter-problem")        << "203.0.113.133" << 64 << 56    << Answering << 0 << 11015 << "203.0.113.133";
    QTest::newRow("other-report-quench")      << "203.0.113.135" << 64 << 56    << Answering << 0 << 11050 << "203.0.113.135";
    QTest::newRow("nothing-back")             << "203.0.113.4"   << 64 << 56    << Silent    << 0 << 11010 << "0.0.0.0";
    QTest::newRow("nothing-back-silent-hop")  << "203.0.113.3"   << 2  << 56    << Silent    << 0 << 11010 << "0.0.0.0";
    QTest::newRow("too-big-for-ipv4")         << "203.0.113.1"   << 64 << 65508 << Answering << 0 << 11009 << "0.0.0.0";
    // clang-format on
}

// The one status table against real routers, a firewall and the scripted
// responder: replies, who reported, and the record of every outcome.
void TestIcmpService::statusTable() {
    QFETCH(QString, destination);
    QFETCH(int, ttl);
    QFETCH(int, size);
    QFETCH(int, timeout);
    QFETCH(int, replies);
    QFETCH(int, status);
    QFETCH(QString, reporter);
    // The kernel passes reassembly reports to no socket; only a raw one sees the packet.
    if (status == 11014 && ExpectedIcmpPath() == QLatin1String("datagram")) {
        status = 11010;
        reporter = QStringLiteral("0.0.0.0");
    }
    TICMP icmp;
    icmp.SetAddress(destination);
    icmp.SetTTL(quint8(ttl));
    icmp.SetSize(size);
    icmp.SetTimeout(timeout);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(icmp.Ping(), replies);
    QCOMPARE(icmp.LastError(), status);
    QCOMPARE(icmp.GetErrorString(), IcmpErrorString(status));
    QCOMPARE(int(icmp.Reply().Status), status);
    QCOMPARE(ReplyAddress(icmp), reporter);
    if (replies) {
        QCOMPARE(int(icmp.Reply().DataSize), size);
        QCOMPARE(icmp.ReplyData(), EchoData(size, TICMP::EchoText));
        QVERIFY(icmp.Reply().Options.Ttl > 0);
    } else {
        QCOMPARE(int(icmp.Reply().DataSize), 0);
    }
    if (status == 11010)
        QVERIFY2(icmp.Reply().RoundTripTime >= quint32(timeout) - 1,
                 qPrintable(QString::number(icmp.Reply().RoundTripTime)));
    QVERIFY(clock.elapsed() < timeout + 1000);
}

// Don't fragment over the link of MTU 1000: the router reports the MTU, after
// which the kernel refuses the send itself; without the flag it fragments.
void TestIcmpService::packetTooBig() {
    TICMP icmp;
    icmp.SetAddress(QStringLiteral("203.0.113.1"));
    icmp.SetSize(1400);
    icmp.SetTimeout(Answering);
    icmp.SetFlags(QVX_ICMP_FLAG_DF);
    QCOMPARE(icmp.Ping(), 0);
    QCOMPARE(icmp.LastError(), 11009);
    QCOMPARE(ReplyAddress(icmp), QStringLiteral("192.0.2.2"));
    QCOMPARE(icmp.Ping(), 0);
    QCOMPARE(icmp.LastError(), 11009);
    QCOMPARE(ReplyAddress(icmp), QStringLiteral("0.0.0.0")); // refused locally
    QCOMPARE(icmp.GetErrorString(), QStringLiteral("Packet too big"));
    icmp.SetSize(900);
    QCOMPARE(icmp.Ping(), 1);
    icmp.SetSize(1400);
    icmp.SetFlags(0);
    QCOMPARE(icmp.Ping(), 1);
    QCOMPARE(icmp.LastError(), 0);
}

void TestIcmpService::echoData_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("10") << 10 << QByteArray("Quorvix ec");
    QTest::newRow("45") << 45 << QByteArray("Quorvix echo test data, returned by the host.");
    QTest::newRow("100") << 100
                         << QByteArray("Quorvix echo test data, returned by the host.") + QByteArray(55, ' ');
}

// The request carries the start of the fixed text, then blanks; the target echoes it.
void TestIcmpService::echoData() {
    QFETCH(int, size);
    TICMP icmp;
    icmp.SetAddress(QStringLiteral("203.0.113.1"));
    icmp.SetSize(size);
    icmp.SetTimeout(Answering);
    QCOMPARE(icmp.Ping(), 1);
    QTEST(icmp.ReplyData(), "data");
}

// The last error is the status of this call, never one left from before.
void TestIcmpService::lastErrorIsThisCalls() {
    TICMP icmp;
    icmp.SetTimeout(Silent);
    const struct {
        const char *Destination;
        int Status;
    } steps[] = {{"203.0.113.4", 11010}, {"203.0.113.1", 0}, {"203.0.113.2", 11003}, {"203.0.113.1", 0}};
    for (const auto &step : steps) {
        icmp.SetAddress(QString::fromLatin1(step.Destination));
        icmp.Ping();
        QCOMPARE(icmp.LastError(), step.Status);
    }
    QCOMPARE(icmp.GetErrorString(), QStringLiteral("No error"));
}

// The responder answers the first request 400 ms late: that reply reaches us
// while the next request waits, and must not be taken for its reply.
void TestIcmpService::lateReplyNeverTaken() {
    TICMP icmp;
    icmp.SetAddress(QStringLiteral("203.0.113.129"));
    icmp.SetTimeout(150);
    QCOMPARE(icmp.Ping(), 0);
    QCOMPARE(icmp.LastError(), 11010);
    icmp.SetTimeout(800);
    QCOMPARE(icmp.Ping(), 0);
    QCOMPARE(icmp.LastError(), 11010);
    QCOMPARE(ReplyAddress(icmp), QStringLiteral("0.0.0.0"));
}

// Every request answered twice: the extra copy is not the next request's reply.
void TestIcmpService::duplicateReply() {
    TICMP icmp;
    icmp.SetAddress(QStringLiteral("203.0.113.130"));
    icmp.SetTimeout(Answering);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(icmp.Ping(), 1);
        QCOMPARE(icmp.LastError(), 0);
    }
}

void TestIcmpService::foreignReplyIgnored_data() {
    QTest::addColumn<QString>("destination");
    QTest::newRow("from-another-address") << QStringLiteral("203.0.113.131");
    QTest::newRow("corrupted-checksum") << QStringLiteral("203.0.113.137");
}

// A reply that is not the target's own, intact reply counts as nothing back.
void TestIcmpService::foreignReplyIgnored() {
    QFETCH(QString, destination);
    TICMP icmp;
    icmp.SetAddress(destination);
    icmp.SetTimeout(Silent);
    QCOMPARE(icmp.Ping(), 0);
    QCOMPARE(icmp.LastError(), 11010);
}

// A name that does not resolve: two display texts, then "Bad Destination".
void TestIcmpService::unresolvableName() {
    TICMP icmp;
    QStringList shown;
    icmp.OnDisplay = [&](TICMP *sender, const QString &message) {
        QCOMPARE(sender, &icmp);
        shown << message;
    };
    bool requested = false;
    icmp.OnEchoRequest = [&](TICMP *) { requested = true; };
    icmp.SetAddress(QStringLiteral("missing.qvx.test"));
    QCOMPARE(icmp.Ping(), 0);
    QCOMPARE(icmp.LastError(), 11018);
    QCOMPARE(icmp.GetErrorString(), QStringLiteral("Bad Destination"));
    QCOMPARE(shown, (QStringList{QStringLiteral("Unable to resolve missing.qvx.test"),
                                 QStringLiteral("Invalid host address")}));
    QVERIFY(!requested);
    QCOMPARE(icmp.IPAddress(), IcmpNoAddress);
}

// The same text again keeps the earlier resolution; a new one resolves again.
void TestIcmpService::sameAddressResolvedOnce() {
    TICMP icmp;
    int lookups = 0;
    icmp.SetResolver([&](const QString &name, quint32 *address, QString *official) {
        ++lookups;
        ParseDottedAddress(QStringLiteral("203.0.113.1"), address);
        *official = name + QStringLiteral(".official");
        return 0;
    });
    int replies = 0;
    icmp.OnEchoReply = [&](TICMP *, int n) { replies += n; };
    icmp.SetTimeout(Answering);
    icmp.SetAddress(QStringLiteral("b.qvx.test"));
    QCOMPARE(icmp.Ping(), 1);
    icmp.SetAddress(QStringLiteral("b.qvx.test"));
    QCOMPARE(icmp.Ping(), 1);
    QCOMPARE(lookups, 1);
    QCOMPARE(icmp.HostName(), QStringLiteral("b.qvx.test.official"));
    QCOMPARE(icmp.HostIP(), QStringLiteral("203.0.113.1"));
    icmp.SetAddress(QStringLiteral("other.qvx.test"));
    QCOMPARE(icmp.Ping(), 1);
    QCOMPARE(lookups, 2);
    QCOMPARE(replies, 3);
}

// A dotted address completes inside DnsLookup, normalised.
void TestIcmpService::lookupDotted() {
    TPing ping;
    int done = -1;
    ping.OnDnsLookupDone = [&](TPing *, quint16 error) { done = error; };
    ping.DnsLookup(QStringLiteral("203.0.113.01"));
    QCOMPARE(done, 0);
    QCOMPARE(ping.DnsResult(), QStringLiteral("203.0.113.1"));
    QVERIFY(!ping.LookupPending());
}

// A name completes later, as an event of this thread; a cancel ends it with 10004.
void TestIcmpService::lookupName() {
    TPing ping;
    QList<int> done;
    ping.OnDnsLookupDone = [&](TPing *, quint16 error) { done << error; };
    ping.DnsLookup(QStringLiteral("b.qvx.test"));
    QVERIFY(done.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(done, QList<int>{0}, 5000);
    QCOMPARE(ping.DnsResult(), QStringLiteral("203.0.113.1"));
    ping.DnsLookup(QStringLiteral("missing.qvx.test"));
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 5000);
    QVERIFY(done.last() != 0);
    QVERIFY(ping.DnsResult().isEmpty());
    ping.DnsLookup(QStringLiteral("r1.qvx.test"));
    ping.CancelDnsLookup();
    QCOMPARE(done.last(), 10004);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ping.DnsLookup(QString()));
}

// The service refuses what it cannot do, with a status, never a crash.
void TestIcmpService::serviceRefusals() {
    TIcmpLibrary library;
    QvxIcmpHandle handle = library.CreateFile();
    QVERIFY(handle != QVX_ICMP_INVALID_HANDLE);
    quint32 destination = 0;
    ParseDottedAddress(QStringLiteral("203.0.113.1"), &destination);
    const QByteArray data(56, 'x');
    QByteArray reply(100, '\x55');
    QvxIcmpEchoReply record{};
    // No room for the record: nothing is written.
    QCOMPARE(library.SendEcho(handle, destination, data.constData(), 56, nullptr, reply.data(), 27, 1000),
             0u);
    QCOMPARE(errno, 11001);
    QCOMPARE(reply, QByteArray(100, '\x55'));
    // Room for the record, not the data.
    QCOMPARE(library.SendEcho(handle, destination, data.constData(), 56, nullptr, reply.data(), 60, 1000),
             0u);
    QCOMPARE(errno, 11001);
    memcpy(&record, reply.constData(), sizeof record);
    QCOMPARE(record.Status, 11001u);
    // IP options are not sent.
    QvxIcmpOptions options{64, 0, 0, 4, 0};
    QCOMPARE(library.SendEcho(handle, destination, data.constData(), 56, &options, reply.data(), 100, 1000),
             0u);
    QCOMPARE(errno, 11007);
    // Without options: the system's TTL, and a reply.
    QCOMPARE(library.SendEcho(handle, destination, data.constData(), 56, nullptr, reply.data(), 100, 1000),
             1u);
    QCOMPARE(errno, 0);
    QCOMPARE(library.CloseHandle(handle), 1);
    QCOMPARE(library.CloseHandle(handle), 0);
    QCOMPARE(errno, EBADF);
    QCOMPARE(library.CloseHandle(QVX_ICMP_INVALID_HANDLE), 0);
    QCOMPARE(library.SendEcho(handle, destination, data.constData(), 56, nullptr, reply.data(), 100, 1000),
             0u);
    QCOMPARE(errno, 11011);
}

QTEST_GUILESS_MAIN(TestIcmpService)
#include "tst_icmpservice.moc"
