#include "dns/Dnsquery.h"

#include <QtTest>

// TDnsQuery against dnsmasq on 127.0.0.1:53 in the test's own namespace
// (tests/peers/peer-dnsmasq.sh has the records).
class TstDnsPeer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void query_data();
    void query();
    void idsCountUp();
    void serverByIPv6Address();
};

namespace {

// Answers, then the three tables, on one line.
QString Decoded(const TDnsQuery &q) {
    QStringList s;
    s << QStringLiteral("rc=%1 q=%2/%3 an=%4")
             .arg(q.ResponseCode())
             .arg(q.QuestionName())
             .arg(q.QuestionType())
             .arg(q.ANCount());
    for (int i = 0; i < q.AnswerCount(); ++i)
        s << QStringLiteral("[%1 %2 %3 %4]")
                 .arg(q.GetAnswerName(i))
                 .arg(q.GetAnswerType(i))
                 .arg(q.GetAnswerTTL(i))
                 .arg(q.GetAnswerTag(i));
    QStringList a, mx, ptr;
    for (int i = 0; i < q.AddressCount(); ++i)
        a << dns::AddressText(q.GetAddress(i));
    for (int i = 0; i < q.MXCount(); ++i)
        mx << QStringLiteral("%1:%2").arg(q.GetMXPreference(i)).arg(q.GetMXExchange(i));
    for (int i = 0; i < q.PTRCount(); ++i)
        ptr << q.GetHostname(i);
    mx.sort(); // the server rotates the order
    s << QStringLiteral("A=") + a.join(',') << QStringLiteral("MX=") + mx.join(',')
      << QStringLiteral("PTR=%1").arg(ptr.size() > 3 ? QString::number(ptr.size()) : ptr.join(','));
    QStringList aaaa;
    for (int i = 0; i < q.Address6Count(); ++i)
        aaaa << q.GetAddress6(i);
    if (!aaaa.isEmpty())
        s << QStringLiteral("AAAA=") + aaaa.join(',');
    return s.join(' ');
}

} // namespace

void TstDnsPeer::initTestCase() {
    if (!QFile::exists(QStringLiteral("/usr/sbin/dnsmasq")))
        QSKIP("dnsmasq is not installed");
}

void TstDnsPeer::query_data() {
    QTest::addColumn<int>("qtype");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("a-host") << 1 << "host.qvx.test"
        << "rc=0 q=host.qvx.test/1 an=1 [host.qvx.test 1 300 0] A=198.51.100.7 MX= PTR=";
    QTest::newRow("a-trailing-dot") << 1 << "host.qvx.test."
        << "rc=0 q=host.qvx.test/1 an=1 [host.qvx.test 1 300 0] A=198.51.100.7 MX= PTR=";
    // The alias first, untagged, then the address it leads to.
    QTest::newRow("a-cname-then-a") << 1 << "alias.qvx.test"
        << "rc=0 q=alias.qvx.test/1 an=2 [alias.qvx.test 5 300 -1] [host.qvx.test 1 300 0] A=198.51.100.7 MX= PTR=";
    QTest::newRow("a-nxdomain") << 1 << "missing.qvx.test" << "rc=3 q=missing.qvx.test/1 an=0 A= MX= PTR=";
    QTest::newRow("mx-three") << 15 << "mail.qvx.test"
        << "rc=0 q=mail.qvx.test/15 an=3 [mail.qvx.test 15 300 0] [mail.qvx.test 15 300 1] [mail.qvx.test 15 300 2]"
           " A= MX=10:mx1.qvx.test,20:mx2.qvx.test,30:mx3.qvx.test PTR=";
    QTest::newRow("ptr-host") << 12 << "198.51.100.7"
        << "rc=0 q=7.100.51.198.in-addr.arpa/12 an=1 [7.100.51.198.in-addr.arpa 12 300 0] A= MX= PTR=host.qvx.test";
    // IPv6: the AAAA table, and the reverse name under ip6.arpa.
    QTest::newRow("aaaa-dual") << 28 << "dual.qvx.test"
        << "rc=0 q=dual.qvx.test/28 an=1 [dual.qvx.test 28 300 0] A= MX= PTR= AAAA=2001:db8::8";
    QTest::newRow("aaaa-v6-only") << 28 << "v6only.qvx.test"
        << "rc=0 q=v6only.qvx.test/28 an=1 [v6only.qvx.test 28 300 0] A= MX= PTR= AAAA=2001:db8::9";
    QTest::newRow("a-of-v6-only-none") << 1 << "v6only.qvx.test" << "rc=0 q=v6only.qvx.test/1 an=0 A= MX= PTR=";
    QTest::newRow("aaaa-of-v4-only-none") << 28 << "host.qvx.test" << "rc=0 q=host.qvx.test/28 an=0 A= MX= PTR=";
    QTest::newRow("ptr-ipv6") << 12 << "2001:db8::8"
        << "rc=0 q=8.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa/12 an=1"
           " [8.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa 12 300 0] A= MX= PTR=dual.qvx.test";
    // Twelve names: the table keeps ten, the last two answers are untagged.
    QTest::newRow("ptr-twelve-keeps-ten") << 12 << "203.0.113.9"
        << "rc=0 q=9.113.0.203.in-addr.arpa/12 an=12"
           " [9.113.0.203.in-addr.arpa 12 300 0] [9.113.0.203.in-addr.arpa 12 300 1] [9.113.0.203.in-addr.arpa 12 300 2]"
           " [9.113.0.203.in-addr.arpa 12 300 3] [9.113.0.203.in-addr.arpa 12 300 4] [9.113.0.203.in-addr.arpa 12 300 5]"
           " [9.113.0.203.in-addr.arpa 12 300 6] [9.113.0.203.in-addr.arpa 12 300 7] [9.113.0.203.in-addr.arpa 12 300 8]"
           " [9.113.0.203.in-addr.arpa 12 300 9] [9.113.0.203.in-addr.arpa 12 300 -1] [9.113.0.203.in-addr.arpa 12 300 -1]"
           " A= MX= PTR=10";
    // clang-format on
}

void TstDnsPeer::query() {
    QFETCH(int, qtype);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    TDnsQuery q;
    int calls = 0, error = -1;
    q.OnRequestDone = [&](TDnsQuery *, quint16 e) {
        ++calls;
        error = e;
    };
    q.SetAddr(QStringLiteral("127.0.0.1"));
    if (qtype == 1)
        q.ALookup(name);
    else if (qtype == 28)
        q.AAAALookup(name);
    else if (qtype == 15)
        q.MXLookup(name);
    else
        q.PTRLookup(name);
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
    QCOMPARE(error, 0);
    QCOMPARE(q.ID(), quint16((quint8(q.RequestBuf()[0]) << 8) | quint8(q.RequestBuf()[1])));
    QCOMPARE(Decoded(q), expected);
    QCOMPARE(q.ResponseLen(), int(q.GetResponseBuf().size()));
}

// The first ID of a component cannot be guessed (two components do not start
// alike, but for a chance of 1 in 65536 per pair); each request adds 1.
void TstDnsPeer::idsCountUp() {
    QSet<quint16> firsts;
    for (int component = 0; component < 3; ++component) {
        TDnsQuery q;
        int calls = 0;
        q.OnRequestDone = [&](TDnsQuery *, quint16) { ++calls; };
        q.SetAddr(QStringLiteral("127.0.0.1"));
        const quint16 first = q.ALookup(QStringLiteral("host.qvx.test"));
        firsts.insert(first);
        for (int i = 1; i <= 3; ++i) {
            if (i > 1)
                QCOMPARE(q.ALookup(QStringLiteral("host.qvx.test")), quint16(first + i - 1));
            QTRY_COMPARE_WITH_TIMEOUT(calls, i, 5000);
            QCOMPARE(q.ID(), quint16(first + i - 1)); // the server echoes it
        }
    }
    QVERIFY2(firsts.size() > 1, "three components started with the same request ID");
}

// The server named by its IPv6 address: the question goes there, and the
// answer is taken from it (its address written as the socket writes it).
void TstDnsPeer::serverByIPv6Address() {
    for (const QString &server : {QStringLiteral("::1"), QStringLiteral("[::1]"), QStringLiteral("0:0::1")}) {
        TDnsQuery q;
        int calls = 0, error = -1;
        q.OnRequestDone = [&](TDnsQuery *, quint16 e) {
            ++calls;
            error = e;
        };
        q.SetAddr(server);
        q.AAAALookup(QStringLiteral("dual.qvx.test"));
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
        QCOMPARE(error, 0);
        QCOMPARE(q.GetAddress6(0), QStringLiteral("2001:db8::8"));
        q.ALookup(QStringLiteral("dual.qvx.test"));
        QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 5000);
        QCOMPARE(dns::AddressText(q.GetAddress(0)), QStringLiteral("198.51.100.8"));
    }
}

QTEST_GUILESS_MAIN(TstDnsPeer)
#include "tst_dnspeer.moc"
