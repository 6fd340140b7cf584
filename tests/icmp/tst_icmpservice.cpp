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
// tests/peers/peer-icmpnet.sh (a -- r1 -- r2 -- b, the scripted responder s),
// over IPv4 and IPv6. The run takes the path that QVX_ICMP_PATH names and
// asserts it for both families: "datagram", "raw", or "none", where building
// the engine must fail with the reason and both remedies and everything else
// is skipped.

namespace {

constexpr int Answering = 2000; // time-out where an answer comes
constexpr int Silent = 300;     // time-out where none comes

// Who answered: the engine's answer, and for IPv4 the record's address too
// ("0.0.0.0" when nobody did), which must say the same.
QString ReplyAddress(const TICMP &icmp) {
    const QString from = icmp.Answer().From;
    if (!icmp.IPv6() &&
        DottedAddress(icmp.Reply().Address) != (from.isEmpty() ? QStringLiteral("0.0.0.0") : from))
        return QStringLiteral("record says ") + DottedAddress(icmp.Reply().Address);
    return from;
}

// A destination of each family, for tests that run over both.
void AddFamilies(const char *v4, const char *v6) {
    QTest::addColumn<QString>("destination");
    QTest::newRow("ipv4") << QString::fromLatin1(v4);
    QTest::newRow("ipv6") << QString::fromLatin1(v6);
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
    void packetTooBig_data();
    void packetTooBig();
    void echoData_data();
    void echoData();
    void lastErrorIsThisCalls_data();
    void lastErrorIsThisCalls();
    void lateReplyNeverTaken_data();
    void lateReplyNeverTaken();
    void duplicateReply_data();
    void duplicateReply();
    void foreignReplyIgnored_data();
    void foreignReplyIgnored();
    void hostFamily_data();
    void hostFamily();
    void unresolvableName();
    void sameAddressResolvedOnce();
    void lookupDotted();
    void lookupName();
    void serviceRefusals();
    void serviceRefusals6();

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
        // The same rights govern ICMPv6.
        TIcmpLibrary library;
        QCOMPARE(library.CreateFile6(), QVX_ICMP_INVALID_HANDLE);
        QCOMPARE(errno, EACCES);
        QCOMPARE(OpenIcmpPath(), QStringLiteral("none"));
        QCOMPARE(OpenIcmpPath(AF_INET6), QStringLiteral("none"));
        return;
    }
    TICMP icmp;
    QCOMPARE(OpenIcmpPath(), ExpectedIcmpPath());
    QCOMPARE(icmp.LibraryPath(),
             QCoreApplication::applicationDirPath() + QLatin1Char('/') + TIcmpLibrary::FileName());
    // The IPv6 socket comes with the first IPv6 echo, by the same path.
    QCOMPARE(OpenIcmpPath(AF_INET6), QStringLiteral("none"));
    icmp.SetAddress(QStringLiteral("2001:db8:113::1"));
    icmp.SetTimeout(Answering);
    QCOMPARE(icmp.Ping(), 1);
    QCOMPARE(OpenIcmpPath(AF_INET6), ExpectedIcmpPath());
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
    QTest::newRow("nothing-back")             << "203.0.113.4"   << 64 << 56    << Silent    << 0 << 11010 << "";
    QTest::newRow("nothing-back-silent-hop")  << "203.0.113.3"   << 2  << 56    << Silent    << 0 << 11010 << "";
    QTest::newRow("too-big-for-ipv4")         << "203.0.113.1"   << 64 << 65508 << Answering << 0 << 11009 << "";
    // ICMPv6 reports in the same statuses (IcmpStatus.cpp); the hop limit is the TTL.
    QTest::newRow("v6-reply")                 << "2001:db8:113::1"   << 64 << 56    << Answering << 1 << 0     << "2001:db8:113::1";
    QTest::newRow("v6-reply-fragmented")      << "2001:db8:113::1"   << 64 << 1400  << Answering << 1 << 0     << "2001:db8:113::1";
    QTest::newRow("v6-reply-largest")         << "2001:db8:113::1"   << 64 << 65527 << Answering << 1 << 0     << "2001:db8:113::1";
    QTest::newRow("v6-reply-empty")           << "2001:db8:113::1"   << 64 << 0     << Answering << 1 << 0     << "2001:db8:113::1";
    QTest::newRow("v6-reply-link-local")      << "fe80::2%qa0"       << 64 << 56    << Answering << 1 << 0     << "fe80::2%qa0";
    QTest::newRow("v6-hops-expired-r1")       << "2001:db8:113::1"   << 1  << 56    << Answering << 0 << 11013 << "2001:db8:1::2";
    QTest::newRow("v6-hops-expired-r2")       << "2001:db8:113::1"   << 2  << 56    << Answering << 0 << 11013 << "2001:db8:2::2";
    QTest::newRow("v6-unreachable-no-route")  << "2001:db8:113::5"   << 64 << 56    << Answering << 0 << 11002 << "2001:db8:2::2";
    QTest::newRow("v6-unreachable-admin")     << "2001:db8:113::6"   << 64 << 56    << Answering << 0 << 11003 << "2001:db8:2::2";
    QTest::newRow("v6-unreachable-address")   << "2001:db8:113::2"   << 64 << 56    << Answering << 0 << 11003 << "2001:db8:2::2";
    QTest::newRow("v6-unreachable-port")      << "2001:db8:113::7"   << 64 << 56    << Answering << 0 << 11005 << "2001:db8:2::2";
    QTest::newRow("v6-unreachable-policy")    << "2001:db8:113::8"   << 64 << 56    << Answering << 0 << 11003 << "2001:db8:2::2";
    QTest::newRow("v6-unreachable-reject")    << "2001:db8:113::11"  << 64 << 56    << Answering << 0 << 11002 << "2001:db8:2::2";
    QTest::newRow("v6-unreachable-scope")     << "2001:db8:113::135" << 64 << 56    << Answering << 0 << 11003 << "2001:db8:113::135";
    QTest::newRow("v6-unreachable-other")     << "2001:db8:113::136" << 64 << 56    << Answering << 0 << 11003 << "2001:db8:113::136";
    QTest::newRow("v6-reassembly-exceeded")   << "2001:db8:113::134" << 64 << 56    << Answering << 0 << 11014 << "2001:db8:113::134";
    QTest::newRow("v6-parameter-problem")     << "2001:db8:113::133" << 64 << 56    << Answering << 0 << 11015 << "2001:db8:113::133";
    QTest::newRow("v6-nothing-back")          << "2001:db8:113::4"   << 64 << 56    << Silent    << 0 << 11010 << "";
    QTest::newRow("v6-nothing-back-silent")   << "2001:db8:113::3"   << 2  << 56    << Silent    << 0 << 11010 << "";
    QTest::newRow("v6-too-big-for-ipv6")      << "2001:db8:113::1"   << 64 << 65528 << Answering << 0 << 11009 << "";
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
    // The kernel passes ICMP reassembly reports to no socket; only a raw one
    // sees the packet (ICMPv6 ones reach the error queue too).
    if (status == 11014 && !destination.contains(QLatin1Char(':')) &&
        ExpectedIcmpPath() == QLatin1String("datagram")) {
        status = 11010;
        reporter.clear();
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
    QCOMPARE(icmp.IPv6(), destination.contains(QLatin1Char(':')));
    QCOMPARE(icmp.Answer().FromTarget, !reporter.isEmpty() && reporter == icmp.HostIP());
    if (replies) {
        QCOMPARE(int(icmp.Reply().DataSize), size);
        QCOMPARE(icmp.Answer().DataSize, size);
        QCOMPARE(icmp.ReplyData(), EchoData(size, TICMP::EchoText));
        QVERIFY(icmp.Reply().Options.Ttl > 0);
        QVERIFY(icmp.Answer().HopLimit > 0);
        QCOMPARE(icmp.Answer().Type, icmp.IPv6() ? 129 : 0);
    } else {
        QCOMPARE(int(icmp.Reply().DataSize), 0);
        if (reporter.isEmpty())
            QCOMPARE(icmp.Answer().Type, -1);
    }
    if (status == 11010)
        QVERIFY2(icmp.Reply().RoundTripTime >= quint32(timeout) - 1,
                 qPrintable(QString::number(icmp.Reply().RoundTripTime)));
    QVERIFY(clock.elapsed() < timeout + 1000);
}

void TestIcmpService::packetTooBig_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("router");
    QTest::addColumn<int>("mtu");
    // IPv4 reports carry no MTU in the record; IPv6 ones do, and a refused
    // send gives the path's.
    QTest::newRow("ipv4") << "203.0.113.1"
                          << "192.0.2.2" << 0;
    QTest::newRow("ipv6") << "2001:db8:116::1"
                          << "2001:db8:1::2" << 1280;
}

// Don't fragment over the link of MTU 1280: the router reports the MTU, after
// which the kernel refuses the send itself; without the flag the request
// goes (in fragments) and is answered.
void TestIcmpService::packetTooBig() {
    QFETCH(QString, destination);
    QFETCH(QString, router);
    QFETCH(int, mtu);
    TICMP icmp;
    icmp.SetAddress(destination);
    icmp.SetSize(1400);
    icmp.SetTimeout(Answering);
    icmp.SetFlags(QVX_ICMP_FLAG_DF);
    QCOMPARE(icmp.Ping(), 0);
    QCOMPARE(icmp.LastError(), 11009);
    QCOMPARE(ReplyAddress(icmp), router);
    QCOMPARE(int(icmp.Answer().Mtu), mtu);
    QCOMPARE(icmp.Ping(), 0);
    QCOMPARE(icmp.LastError(), 11009);
    QCOMPARE(ReplyAddress(icmp), QString()); // refused locally
    QCOMPARE(int(icmp.Answer().Mtu), mtu);
    QCOMPARE(icmp.GetErrorString(), QStringLiteral("Packet too big"));
    icmp.SetSize(900);
    QCOMPARE(icmp.Ping(), 1);
    icmp.SetSize(1400);
    icmp.SetFlags(0);
    QCOMPARE(icmp.Ping(), 1);
    QCOMPARE(icmp.LastError(), 0);
    QCOMPARE(icmp.ReplyData(), EchoData(1400, TICMP::EchoText));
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

void TestIcmpService::lastErrorIsThisCalls_data() {
    QTest::addColumn<QStringList>("destinations");
    QTest::addColumn<QList<int>>("statuses");
    const QList<int> statuses{11010, 0, 11003, 0};
    QTest::newRow("ipv4") << QStringList{"203.0.113.4", "203.0.113.1", "203.0.113.2", "203.0.113.1"}
                          << statuses;
    QTest::newRow("ipv6") << QStringList{"2001:db8:113::4", "2001:db8:113::1", "2001:db8:113::2",
                                         "2001:db8:113::1"}
                          << statuses;
    QTest::newRow("mixed") << QStringList{"2001:db8:113::4", "203.0.113.1", "2001:db8:113::2", "203.0.113.1"}
                           << statuses;
}

// The last error is the status of this call, never one left from before,
// whatever family the call before was.
void TestIcmpService::lastErrorIsThisCalls() {
    QFETCH(QStringList, destinations);
    QFETCH(QList<int>, statuses);
    TICMP icmp;
    icmp.SetTimeout(Silent);
    for (int i = 0; i < destinations.size(); ++i) {
        icmp.SetAddress(destinations[i]);
        icmp.Ping();
        QCOMPARE(icmp.LastError(), statuses[i]);
    }
    QCOMPARE(icmp.GetErrorString(), QStringLiteral("No error"));
}

void TestIcmpService::lateReplyNeverTaken_data() {
    AddFamilies("203.0.113.129", "2001:db8:113::129");
}

// The responder answers the first request 400 ms late: that reply reaches us
// while the next request waits, and must not be taken for its reply.
void TestIcmpService::lateReplyNeverTaken() {
    QFETCH(QString, destination);
    TICMP icmp;
    icmp.SetAddress(destination);
    icmp.SetTimeout(150);
    QCOMPARE(icmp.Ping(), 0);
    QCOMPARE(icmp.LastError(), 11010);
    icmp.SetTimeout(800);
    QCOMPARE(icmp.Ping(), 0);
    QCOMPARE(icmp.LastError(), 11010);
    QCOMPARE(ReplyAddress(icmp), QString());
}

void TestIcmpService::duplicateReply_data() {
    AddFamilies("203.0.113.130", "2001:db8:113::130");
}

// Every request answered twice: the extra copy is not the next request's reply.
void TestIcmpService::duplicateReply() {
    QFETCH(QString, destination);
    TICMP icmp;
    icmp.SetAddress(destination);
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
    QTest::newRow("v6-from-another-address") << QStringLiteral("2001:db8:113::131");
    QTest::newRow("v6-corrupted-checksum") << QStringLiteral("2001:db8:113::137");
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

void TestIcmpService::hostFamily_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("address"); // empty: does not resolve
    const int any = int(TAddressFamily::Any), v4 = int(TAddressFamily::IPv4), v6 = int(TAddressFamily::IPv6);
    // clang-format off
    QTest::newRow("name-both-any")      << "b.qvx.test"           << any << "203.0.113.1";
    QTest::newRow("name-both-ipv6")     << "b.qvx.test"           << v6  << "2001:db8:113::1";
    QTest::newRow("name-both-ipv4")     << "b.qvx.test"           << v4  << "203.0.113.1";
    QTest::newRow("name-ipv6-only")     << "b6.qvx.test"          << any << "2001:db8:116::1";
    QTest::newRow("name-ipv6-only-v4")  << "b6.qvx.test"          << v4  << "";
    QTest::newRow("literal-brackets")   << "[2001:db8:113::1]"    << any << "2001:db8:113::1";
    QTest::newRow("literal-long-form")  << "2001:DB8:113:0:0::1"  << any << "2001:db8:113::1";
    QTest::newRow("literal-ipv6-as-v4") << "2001:db8:113::1"      << v4  << "";
    QTest::newRow("literal-ipv4-as-v6") << "203.0.113.1"          << v6  << "";
    QTest::newRow("literal-no-scope")   << "fe80::2"              << any << "fe80::2";
    // clang-format on
}

// A host text of either family, and a family asked for: what is pinged, in
// RFC 5952 text; a host of the other family does not resolve.
void TestIcmpService::hostFamily() {
    QFETCH(QString, host);
    QFETCH(int, family);
    QFETCH(QString, address);
    TICMP icmp;
    icmp.SetFamily(TAddressFamily(family));
    icmp.SetAddress(host);
    icmp.SetTimeout(Answering);
    const int replies = icmp.Ping();
    if (address.isEmpty()) {
        QCOMPARE(replies, 0);
        QCOMPARE(icmp.LastError(), 11018);
        QVERIFY(!icmp.AddressResolved());
        return;
    }
    QCOMPARE(icmp.HostIP(), address);
    QCOMPARE(icmp.IPv6(), address.contains(QLatin1Char(':')));
    if (address == QLatin1String("fe80::2")) {
        // A link-local address without its link: the service refuses it.
        QCOMPARE(replies, 0);
        QCOMPARE(icmp.LastError(), 11018);
        return;
    }
    QCOMPARE(replies, 1);
    QCOMPARE(icmp.Answer().From, address);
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
    icmp.SetResolver([&](const QString &name, TAddressFamily, TSocketAddress *address, QString *official) {
        ++lookups;
        ParseLiteral(QStringLiteral("203.0.113.1"), address);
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

// The IPv6 entry points refuse what they cannot do, with a status, never a
// crash; a handle of one family is refused by the other family's send.
void TestIcmpService::serviceRefusals6() {
    TIcmpLibrary library;
    QvxIcmpHandle v6 = library.CreateFile6();
    QvxIcmpHandle v4 = library.CreateFile();
    QVERIFY(v6 != QVX_ICMP_INVALID_HANDLE && v4 != QVX_ICMP_INVALID_HANDLE);
    TSocketAddress target;
    QVERIFY(ParseLiteral(QStringLiteral("2001:db8:113::1"), &target));
    const auto *to = reinterpret_cast<const sockaddr_in6 *>(target.Raw());
    const QByteArray data(56, 'x');
    QByteArray reply(200, '\0');
    QvxIcmp6EchoReply record{};
    const auto send6 = [&](QvxIcmpHandle handle, const sockaddr_in6 *destination, quint32 room,
                           const QvxIcmpOptions *options = nullptr) {
        const quint32 replies = library.SendEcho6(handle, nullptr, destination, data.constData(), 56, options,
                                                  reply.data(), room, 1000);
        const int status = errno;
        memcpy(&record, reply.constData(), sizeof record);
        return std::make_pair(replies, status);
    };
    QCOMPARE(send6(v6, to, 200), std::make_pair(1u, 0));
    QCOMPARE(int(record.Type), 129);
    QCOMPARE(send6(v6, to, 43).second, 11001);  // not even the record
    QCOMPARE(send6(v6, to, 60).second, 11001);  // the record, not the data
    QCOMPARE(send6(v4, to, 200).second, 11011); // an IPv4 handle
    QCOMPARE(send6(v6, nullptr, 200).second, 11011);
    QvxIcmpOptions options{64, 0, 0, 4, 0};
    QCOMPARE(send6(v6, to, 200, &options).second, 11007);
    TSocketAddress linkLocal, mapped;
    QVERIFY(ParseLiteral(QStringLiteral("fe80::2"), &linkLocal));
    QVERIFY(ParseLiteral(QStringLiteral("::ffff:203.0.113.1"), &mapped));
    QCOMPARE(send6(v6, reinterpret_cast<const sockaddr_in6 *>(linkLocal.Raw()), 200).second, 11018);
    QCOMPARE(send6(v6, reinterpret_cast<const sockaddr_in6 *>(mapped.Raw()), 200).second, 11018);
    // The IPv4 send refuses the IPv6 handle.
    quint32 destination = 0;
    ParseDottedAddress(QStringLiteral("203.0.113.1"), &destination);
    QCOMPARE(library.SendEcho(v6, destination, data.constData(), 56, nullptr, reply.data(), 200, 1000), 0u);
    QCOMPARE(errno, 11011);
    QCOMPARE(library.CloseHandle(v6), 1);
    QCOMPARE(library.CloseHandle(v4), 1);
    QCOMPARE(send6(v6, to, 200).second, 11011); // closed
}

QTEST_GUILESS_MAIN(TestIcmpService)
#include "tst_icmpservice.moc"
