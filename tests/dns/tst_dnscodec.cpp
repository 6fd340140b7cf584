#include "dns/DnsCodec.h"
#include "dns/DnsReader.h"

#include <QtTest>

// One line per response, so a failing row prints actual against expected.
static QString Summary(const dns::TDnsResponse &r) {
    QStringList s;
    s << QStringLiteral("id=%1 rc=%2 op=%3 aa=%4 tc=%5 ra=%6")
             .arg(r.ID)
             .arg(r.ResponseCode)
             .arg(r.OpCode)
             .arg(int(r.Authoritative))
             .arg(int(r.Truncation))
             .arg(int(r.RecursionAvailable));
    s << QStringLiteral("qd=%1 an=%2 ns=%3 ar=%4")
             .arg(r.QDCount)
             .arg(r.ANCount)
             .arg(r.NSCount)
             .arg(r.ARCount);
    s << QStringLiteral("q=%1/%2/%3").arg(r.QuestionName).arg(r.QuestionType).arg(r.QuestionClass);
    s << QStringLiteral("decoded=%1%2").arg(r.AnswerCount).arg(r.Complete ? QString() : QStringLiteral("!"));
    for (int i = 0; i < r.AnswerCount; ++i) {
        const dns::TDnsAnswer &a = r.Answers[size_t(i)];
        s << QStringLiteral("[%1 %2 %3 %4 %5]").arg(a.Name).arg(a.Type).arg(a.Class).arg(a.TTL).arg(a.Tag);
    }
    QStringList a, mx, ptr;
    for (int i = 0; i < r.AddressCount; ++i)
        a << dns::AddressText(r.Addresses[size_t(i)]);
    for (int i = 0; i < r.MXCount; ++i)
        mx << QStringLiteral("%1:%2").arg(r.MXPreference[size_t(i)]).arg(r.MXExchange[size_t(i)]);
    for (int i = 0; i < r.PTRCount; ++i)
        ptr << r.Hostname[size_t(i)];
    s << QStringLiteral("A=") + a.join(QLatin1Char(',')) << QStringLiteral("MX=") + mx.join(QLatin1Char(','))
      << QStringLiteral("PTR=") + ptr.join(QLatin1Char(','));
    // The AAAA table, when it holds anything.
    QStringList aaaa;
    for (int i = 0; i < r.Address6Count; ++i)
        aaaa << dns::Address6Text(r.Addresses6[size_t(i)]);
    if (!aaaa.isEmpty())
        s << QStringLiteral("AAAA=") + aaaa.join(QLatin1Char(','));
    return s.join(QLatin1Char(' '));
}

class TstDnsCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildRequest_data();
    void buildRequest();
    void reverseIP_data();
    void reverseIP();
    void ipv6Texts_data();
    void ipv6Texts();
    void decode_data();
    void decode();
    void ignored_data();
    void ignored();
    void extractName_data();
    void extractName();
    void readerRefusesPastEnd();
    void problems_data();
    void problems();
    void nameRefusal_data();
    void nameRefusal();
};

// Question name used by most vectors: host.example.test at offset 12
//   04 "host" (12) 07 "example" (17) 04 "test" (25) 00 (30), QTYPE (31), QCLASS (33),
//   so the answer section starts at offset 35 (0x23).
static const char *const kQuestionHostA = "04686f7374 076578616d706c65 0474657374 00 0001 0001";

void TstDnsCodec::buildRequest_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("qtype");
    QTest::addColumn<QByteArray>("expected"); // empty: refused

    // clang-format off
    // Header: ID, flags 0x0100 (RD), QDCOUNT 1, AN/NS/AR 0; then labels, QTYPE, QCLASS 1.
    QTest::newRow("a-first") << 1 << "host.example.test" << 1 << QByteArray::fromHex(
        "0001 0100 0001 0000 0000 0000"
        "04686f7374 076578616d706c65 0474657374 00 0001 0001");
    QTest::newRow("a-trailing-dot-same-labels") << 2 << "host.example.test." << 1 << QByteArray::fromHex(
        "0002 0100 0001 0000 0000 0000"
        "04686f7374 076578616d706c65 0474657374 00 0001 0001");
    QTest::newRow("mx-qtype-15") << 0xffff << "example.test" << 15 << QByteArray::fromHex(
        "ffff 0100 0001 0000 0000 0000"
        "076578616d706c65 0474657374 00 000f 0001");
    QTest::newRow("aaaa-qtype-28") << 0x1c << "host.example.test" << 28 << QByteArray::fromHex(
        "001c 0100 0001 0000 0000 0000"
        "04686f7374 076578616d706c65 0474657374 00 001c 0001");
    QTest::newRow("ptr-qtype-12") << 3 << dns::ReverseIP("198.51.100.7") + ".in-addr.arpa" << 12
        << QByteArray::fromHex(
        "0003 0100 0001 0000 0000 0000"
        "0137 03313030 023531 03313938 07696e2d61646472 046172706100 000c 0001");
    QTest::newRow("root-empty-name") << 4 << "" << 1 << QByteArray::fromHex(
        "0004 0100 0001 0000 0000 0000 00 0001 0001");
    QTest::newRow("root-dot") << 4 << "." << 1 << QByteArray::fromHex(
        "0004 0100 0001 0000 0000 0000 00 0001 0001");
    QTest::newRow("label-63-kept") << 5 << QString(63, QLatin1Char('a')) << 1
        << QByteArray::fromHex("0005 0100 0001 0000 0000 0000 3f") + QByteArray(63, 'a')
           + QByteArray::fromHex("00 0001 0001");
    // Four 62-octet labels: 4 * 63 + 1 = 253 octets, the longest a name of such labels can be.
    QTest::newRow("name-253-octets-kept") << 6 << QStringList(4, QString(62, QLatin1Char('b'))).join('.') << 1
        << QByteArray::fromHex("0006 0100 0001 0000 0000 0000")
           + QByteArray(QByteArray::fromHex("3e") + QByteArray(62, 'b')).repeated(4) + QByteArray::fromHex("00 0001 0001");
    // Refused: a length byte over 63 would read as a pointer on the wire.
    QTest::newRow("refused-label-64") << 7 << QString(64, QLatin1Char('a')) << 1 << QByteArray();
    // 3 * 64 + (1 + 61) + 1 = 255 octets is the limit (RFC 1035 2.3.4); one more is refused.
    QTest::newRow("name-255-octets-kept") << 8 << QStringList(3, QString(63, 'c')).join('.') + "." + QString(61, 'd')
        << 1 << QByteArray::fromHex("0008 0100 0001 0000 0000 0000")
           + QByteArray(QByteArray::fromHex("3f") + QByteArray(63, 'c')).repeated(3) + QByteArray::fromHex("3d")
           + QByteArray(61, 'd') + QByteArray::fromHex("00 0001 0001");
    QTest::newRow("refused-name-256-octets") << 9 << QStringList(3, QString(63, 'c')).join('.') + "." + QString(62, 'd')
        << 1 << QByteArray();
    QTest::newRow("refused-name-1000-chars") << 10 << QStringList(100, QStringLiteral("abcdefghi")).join('.') << 1
        << QByteArray();
    // Refused: an empty label inside a name would end it early on the wire.
    QTest::newRow("refused-empty-label") << 11 << "a..b" << 1 << QByteArray();
    QTest::newRow("refused-leading-dot") << 12 << ".a" << 1 << QByteArray();
    // clang-format on
}

void TstDnsCodec::buildRequest() {
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(int, qtype);
    QFETCH(QByteArray, expected);
    QByteArray out("stale");
    const bool ok = dns::BuildRequest(quint16(id), name, quint16(qtype), out);
    QCOMPARE(ok, !expected.isEmpty());
    QCOMPARE(out.toHex(' '), expected.toHex(' '));
    QVERIFY(out.size() <= dns::BufferSize);
}

void TstDnsCodec::reverseIP_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dotted-four") << "198.51.100.7"
                                 << "7.100.51.198";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no-dot") << "host"
                            << "host";
    QTest::newRow("trailing-dot-leading-after") << "192.0.2.1."
                                                << "1.2.0.192";
}

void TstDnsCodec::reverseIP() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(dns::ReverseIP(text), expected);
}

void TstDnsCodec::ipv6Texts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written"); // empty: not an IPv6 address
    QTest::addColumn<QString>("reverse");
    const QString v6Zone = QStringLiteral(".8.b.d.0.1.0.0.2.ip6.arpa");
    // clang-format off
    // RFC 5952: lower case, no leading zeros, the longest run of zero fields
    // (the first of equal ones) as "::", never a single zero field.
    QTest::newRow("v6-documentation")   << "2001:db8::7"             << "2001:db8::7"
        << "7.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0" + v6Zone;
    QTest::newRow("v6-upper-leading-zeros") << "2001:0DB8:0000:0000:0000:0000:0000:0007" << "2001:db8::7"
        << "7.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0" + v6Zone;
    QTest::newRow("v6-longest-run")     << "2001:db8:0:0:1:0:0:0"    << "2001:db8:0:0:1::"
        << "0.0.0.0.0.0.0.0.0.0.0.0.1.0.0.0.0.0.0.0.0.0.0.0" + v6Zone;
    QTest::newRow("v6-first-of-equal-runs") << "2001:db8:0:0:1:0:0:1" << "2001:db8::1:0:0:1"
        << "1.0.0.0.0.0.0.0.0.0.0.0.1.0.0.0.0.0.0.0.0.0.0.0" + v6Zone;
    QTest::newRow("v6-single-zero-kept") << "2001:db8:0:1:1:1:1:1"   << "2001:db8:0:1:1:1:1:1"
        << "1.0.0.0.1.0.0.0.1.0.0.0.1.0.0.0.1.0.0.0.0.0.0.0" + v6Zone;
    QTest::newRow("v6-loopback")        << "::1"                     << "::1"
        << "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.ip6.arpa";
    QTest::newRow("v6-brackets")        << "[2001:db8::a:b]"         << "2001:db8::a:b"
        << "b.0.0.0.a.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0" + v6Zone;
    QTest::newRow("v6-zone-left-out")   << "fe80::1%lo"              << "fe80::1"
        << "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.e.f.ip6.arpa";
    QTest::newRow("v6-ipv4-mapped")     << "::ffff:192.0.2.1"        << "::ffff:192.0.2.1"
        << "1.0.2.0.0.0.0.c.f.f.f.f.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.ip6.arpa";
    // Not IPv6: an IPv4 address is asked for under in-addr.arpa, as ever.
    QTest::newRow("v4-dotted")          << "198.51.100.7"            << ""
        << "7.100.51.198.in-addr.arpa";
    QTest::newRow("bad-hex")            << "2001:db8::g"             << "" << "";
    QTest::newRow("bad-v4-with-port")   << "127.0.0.1:53"            << "" << "";
    QTest::newRow("bad-two-runs")       << "2001::db8::1"            << "" << "";
    // clang-format on
}

// The IPv6 address texts: read, written in their RFC 5952 form, and turned
// into the name a PTR question asks for (RFC 3596 2.5).
void TstDnsCodec::ipv6Texts() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(QString, reverse);
    dns::TIPv6Address octets{};
    QCOMPARE(dns::ParseIPv6(text, octets), !written.isEmpty());
    if (!written.isEmpty())
        QCOMPARE(dns::Address6Text(octets), written);
    if (!reverse.isEmpty())
        QCOMPARE(dns::ReverseLookupName(text), reverse);
}

void TstDnsCodec::decode_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("expected");

    const QByteArray q = kQuestionHostA;
    // clang-format off
    // Header fields: ID, flags, QD, AN, NS, AR. 0x8180 = QR, RD, RA; 0x8580 adds AA.
    QTest::newRow("a-single") << QByteArray::fromHex(
        "0001 8580 0001 0001 0000 0000" + q +
        "c00c 0001 0001 00000e10 0004 c6336407")          // host.example.test A 198.51.100.7, TTL 3600
        << "id=1 rc=0 op=0 aa=1 tc=0 ra=1 qd=1 an=1 ns=0 ar=0 q=host.example.test/1/1 decoded=1"
           " [host.example.test 1 1 3600 0] A=198.51.100.7 MX= PTR=";
    // The alias's name sits in the CNAME data at offset 47 (0x2f); the A record's owner points there.
    QTest::newRow("a-cname-then-a") << QByteArray::fromHex(
        "0002 8180 0001 0002 0000 0000" + q +
        "c00c 0005 0001 0000012c 0008 05616c696173 c011"  // CNAME alias.example.test
        "c02f 0001 0001 0000012c 0004 c6336408")          // alias.example.test A 198.51.100.8
        << "id=2 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=2 ns=0 ar=0 q=host.example.test/1/1 decoded=2"
           " [host.example.test 5 1 300 -1] [alias.example.test 1 1 300 0] A=198.51.100.8 MX= PTR=";
    // Question example.test at 12 (07 example 04 test 00), answers from offset 30.
    QTest::newRow("mx-three") << QByteArray::fromHex(
        "0003 8180 0001 0003 0000 0000"
        "076578616d706c65 0474657374 00 000f 0001"
        "c00c 000f 0001 00000e10 0008 000a 036d7831 c00c"   // 10 mx1.example.test
        "c00c 000f 0001 00000e10 0008 0014 036d7832 c00c"   // 20 mx2.example.test
        "c00c 000f 0001 00000e10 0008 001e 036d7833 c00c")  // 30 mx3.example.test
        << "id=3 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=3 ns=0 ar=0 q=example.test/15/1 decoded=3"
           " [example.test 15 1 3600 0] [example.test 15 1 3600 1] [example.test 15 1 3600 2]"
           " A= MX=10:mx1.example.test,20:mx2.example.test,30:mx3.example.test PTR=";
    // Question 7.100.51.198.in-addr.arpa (27 octets at 12), answers from 43; each PTR is ptrN.test.
    {
        QByteArray records;
        for (int i = 0; i < 12; ++i)
            records += "c00c 000c 0001 00000e10 000c 05707472" + QByteArray::number(10 + i).toHex() + "0474657374 00";
        QTest::newRow("ptr-twelve-keeps-ten") << QByteArray::fromHex(
            "0004 8180 0001 000c 0000 0000"
            "0137 03313030 023531 03313938 07696e2d61646472 046172706100 000c 0001" + records)
            << "id=4 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=12 ns=0 ar=0 q=7.100.51.198.in-addr.arpa/12/1 decoded=12"
               " [7.100.51.198.in-addr.arpa 12 1 3600 0] [7.100.51.198.in-addr.arpa 12 1 3600 1]"
               " [7.100.51.198.in-addr.arpa 12 1 3600 2] [7.100.51.198.in-addr.arpa 12 1 3600 3]"
               " [7.100.51.198.in-addr.arpa 12 1 3600 4] [7.100.51.198.in-addr.arpa 12 1 3600 5]"
               " [7.100.51.198.in-addr.arpa 12 1 3600 6] [7.100.51.198.in-addr.arpa 12 1 3600 7]"
               " [7.100.51.198.in-addr.arpa 12 1 3600 8] [7.100.51.198.in-addr.arpa 12 1 3600 9]"
               " [7.100.51.198.in-addr.arpa 12 1 3600 -1] [7.100.51.198.in-addr.arpa 12 1 3600 -1]"
               " A= MX= PTR=ptr10.test,ptr11.test,ptr12.test,ptr13.test,ptr14.test,ptr15.test,ptr16.test,"
               "ptr17.test,ptr18.test,ptr19.test";
    }
    QTest::newRow("nxdomain-rcode-3") << QByteArray::fromHex(
        "0005 8183 0001 0000 0000 0000" + q)
        << "id=5 rc=3 op=0 aa=0 tc=0 ra=1 qd=1 an=0 ns=0 ar=0 q=host.example.test/1/1 decoded=0 A= MX= PTR=";
    QTest::newRow("flags-opcode-tc") << QByteArray::fromHex("0006 ffff 0000 0000 0001 0002")
        << "id=6 rc=15 op=15 aa=1 tc=1 ra=1 qd=0 an=0 ns=1 ar=2 q=/0/0 decoded=0 A= MX= PTR=";
    // TTL 0xffffffff is kept as the signed number -1.
    QTest::newRow("ttl-signed") << QByteArray::fromHex(
        "0007 8180 0001 0001 0000 0000" + q + "c00c 0001 0001 ffffffff 0004 c0000201")
        << "id=7 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=1 ns=0 ar=0 q=host.example.test/1/1 decoded=1"
           " [host.example.test 1 1 -1 0] A=192.0.2.1 MX= PTR=";
    // No question: the answers start right after the header.
    QTest::newRow("qd-zero") << QByteArray::fromHex(
        "0008 8180 0000 0001 0000 0000" "00 0001 0001 0000003c 0004 cb007101")
        << "id=8 rc=0 op=0 aa=0 tc=0 ra=1 qd=0 an=1 ns=0 ar=0 q=/0/0 decoded=1 [ 1 1 60 0] A=203.0.113.1 MX= PTR=";
    // Two questions: only the first is kept, the second is stepped over to find the answer.
    QTest::newRow("qd-two-answer-after-both") << QByteArray::fromHex(
        "0009 8180 0002 0001 0000 0000" + q + "c00c 000f 0001"
        "c00c 0001 0001 0000003c 0004 c6336409")
        << "id=9 rc=0 op=0 aa=0 tc=0 ra=1 qd=2 an=1 ns=0 ar=0 q=host.example.test/1/1 decoded=1"
           " [host.example.test 1 1 60 0] A=198.51.100.9 MX= PTR=";
    // The header says five answers, the data holds one.
    QTest::newRow("an-count-past-data") << QByteArray::fromHex(
        "000a 8180 0001 0005 0000 0000" + q + "c00c 0001 0001 0000003c 0004 c633640a")
        << "id=10 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=5 ns=0 ar=0 q=host.example.test/1/1 decoded=1!"
           " [host.example.test 1 1 60 0] A=198.51.100.10 MX= PTR=";
    // RDLENGTH 4 but two bytes left: the record is not kept, nor its address.
    QTest::newRow("a-rdata-truncated") << QByteArray::fromHex(
        "000b 8180 0001 0001 0000 0000" + q + "c00c 0001 0001 0000003c 0004 c633")
        << "id=11 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=1 ns=0 ar=0 q=host.example.test/1/1 decoded=0! A= MX= PTR=";
    // An A record of six octets is no address; the next record still decodes.
    QTest::newRow("a-rdlength-6-not-stored") << QByteArray::fromHex(
        "000c 8180 0001 0002 0000 0000" + q +
        "c00c 0001 0001 0000003c 0006 c633640b0000"
        "c00c 0001 0001 0000003c 0004 c633640c")
        << "id=12 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=2 ns=0 ar=0 q=host.example.test/1/1 decoded=2"
           " [host.example.test 1 1 60 -1] [host.example.test 1 1 60 0] A=198.51.100.12 MX= PTR=";
    // Owner pointer at 35 points to 35 itself: the name ends, the record is read on.
    QTest::newRow("pointer-to-itself-ends-name") << QByteArray::fromHex(
        "000d 8180 0001 0001 0000 0000" + q + "c023 0001 0001 0000003c 0004 c633640d")
        << "id=13 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=1 ns=0 ar=0 q=host.example.test/1/1 decoded=1"
           " [ 1 1 60 0] A=198.51.100.13 MX= PTR=";
    // "x" then a pointer back to the start of its own run (offset 35): a loop, ended after "x".
    QTest::newRow("pointer-loop-in-run") << QByteArray::fromHex(
        "000e 8180 0001 0001 0000 0000" + q + "0178 c023 0001 0001 0000003c 0004 c633640e")
        << "id=14 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=1 ns=0 ar=0 q=host.example.test/1/1 decoded=1"
           " [x 1 1 60 0] A=198.51.100.14 MX= PTR=";
    // A pointer forward (to 0x40, past itself) is refused the same way.
    QTest::newRow("pointer-forward-ends-name") << QByteArray::fromHex(
        "000f 8180 0001 0001 0000 0000" + q + "c040 0001 0001 0000003c 0004 c633640f")
        << "id=15 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=1 ns=0 ar=0 q=host.example.test/1/1 decoded=1"
           " [ 1 1 60 0] A=198.51.100.15 MX= PTR=";
    // Label type 0x40 (not in use): the end of the name is unknown, decoding stops.
    QTest::newRow("label-type-reserved") << QByteArray::fromHex(
        "0010 8180 0001 0001 0000 0000" + q + "4178 00 0001 0001 0000003c 0004 c6336410")
        << "id=16 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=1 ns=0 ar=0 q=host.example.test/1/1 decoded=0! A= MX= PTR=";
    // The question name runs off the end: no answers can be found.
    QTest::newRow("question-truncated") << QByteArray::fromHex(
        "0011 8180 0001 0001 0000 0000 04686f7374 07657861")
        << "id=17 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=1 ns=0 ar=0 q=host/0/0 decoded=0! A= MX= PTR=";
    // RFC 3596 2.2: sixteen octets; an AAAA record of another length is malformed.
    QTest::newRow("aaaa-two-one-malformed") << QByteArray::fromHex(
        "001c 8180 0001 0003 0000 0000" + q +
        "c00c 001c 0001 0000012c 0010 20010db8000000000000000000000007"
        "c00c 001c 0001 0000012c 0004 c6336407"       // four octets: not an IPv6 address
        "c00c 001c 0001 0000012c 0010 fe800000000000000000000000000001")
        << "id=28 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=3 ns=0 ar=0 q=host.example.test/1/1 decoded=3"
           " [host.example.test 28 1 300 0] [host.example.test 28 1 300 -1] [host.example.test 28 1 300 1]"
           " A= MX= PTR= AAAA=2001:db8::7,fe80::1";
    // MX data of two octets has no exchange; a PTR name longer than its RDLENGTH is not stored.
    QTest::newRow("mx-and-ptr-data-short") << QByteArray::fromHex(
        "0012 8180 0001 0003 0000 0000" + q +
        "c00c 000f 0001 0000003c 0002 000a"
        "c00c 000c 0001 0000003c 0002 0178"          // "x" whose end lies in the next record
        "00 000f 0001 0000003c 0004 0005 c011")      // root MX 5 example.test
        << "id=18 rc=0 op=0 aa=0 tc=0 ra=1 qd=1 an=3 ns=0 ar=0 q=host.example.test/1/1 decoded=3"
           " [host.example.test 15 1 60 -1] [host.example.test 12 1 60 -1] [ 15 1 60 0] A= MX=5:example.test PTR=";
    // clang-format on
}

void TstDnsCodec::decode() {
    QFETCH(QByteArray, datagram);
    QFETCH(QString, expected);
    dns::TDnsResponse response;
    response.QuestionName = QStringLiteral("stale");
    QVERIFY(dns::DecodeResponse(datagram, response));
    QCOMPARE(Summary(response), expected);
}

void TstDnsCodec::ignored_data() {
    QTest::addColumn<QByteArray>("datagram");
    // clang-format off
    QTest::newRow("short-11-bytes") << QByteArray::fromHex("0001 8180 0001 0000 0000 00");
    QTest::newRow("short-empty") << QByteArray();
    // A query (QR clear) is not a response, whatever follows.
    QTest::newRow("qr-clear") << QByteArray::fromHex(
        "0001 0100 0001 0001 0000 0000" + QByteArray(kQuestionHostA) + "c00c 0001 0001 0000003c 0004 c6336401");
    // clang-format on
}

void TstDnsCodec::ignored() {
    QFETCH(QByteArray, datagram);
    dns::TDnsResponse response;
    response.ID = 4242;
    response.AnswerCount = 1;
    response.Answers[0].Name = QStringLiteral("kept");
    QVERIFY(!dns::DecodeResponse(datagram, response));
    QCOMPARE(response.ID, quint16(4242));
    QCOMPARE(response.Answers[0].Name, QStringLiteral("kept"));
}

void TstDnsCodec::extractName_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("end"); // TDnsReader::NameEnd
    QTest::addColumn<int>("after");

    using E = TDnsReader::NameEnd;
    // clang-format off
    QTest::newRow("plain") << QByteArray::fromHex("03616263 00 ff") << 0 << "abc" << int(E::Ok) << 5;
    QTest::newRow("root") << QByteArray::fromHex("00") << 0 << "" << int(E::Ok) << 1;
    // "b" at 4 continues with a pointer to "a" at 0: position is after the pointer.
    QTest::newRow("pointer-suffix") << QByteArray::fromHex("0161 00 ff 0162 c000 ff") << 4 << "b.a" << int(E::Ok) << 8;
    // Chain: 8 -> 4 -> 0, each jump backwards.
    QTest::newRow("pointer-chain") << QByteArray::fromHex("0161 00 ff 0162 c000 c004") << 8 << "b.a" << int(E::Ok) << 10;
    // 0 points forward to 2, which points back to 0: refused at the first jump.
    QTest::newRow("pointer-mutual") << QByteArray::fromHex("c002 c000") << 0 << "" << int(E::BadPointer) << 2;
    QTest::newRow("pointer-half") << QByteArray::fromHex("0161 c0") << 0 << "a" << int(E::Truncated) << 0;
    QTest::newRow("label-past-end") << QByteArray::fromHex("0161 05616263") << 0 << "a" << int(E::Truncated) << 0;
    QTest::newRow("no-zero-byte") << QByteArray::fromHex("0161") << 0 << "a" << int(E::Truncated) << 0;
    QTest::newRow("label-type-80") << QByteArray::fromHex("8161 00") << 0 << "" << int(E::BadLabel) << 0;
    // 4 labels of 63: 4 * 64 + 1 = 257 octets; the text stops at three labels, the end is still found.
    QTest::newRow("too-long") << QByteArray(QByteArray::fromHex("3f") + QByteArray(63, 'x')).repeated(4) + QByteArray(1, '\0')
        << 0 << QStringList(3, QString(63, 'x')).join('.') << int(E::TooLong) << 257;
    // clang-format on
}

void TstDnsCodec::extractName() {
    QFETCH(QByteArray, data);
    QFETCH(int, start);
    QFETCH(QString, name);
    QFETCH(int, end);
    QFETCH(int, after);
    TDnsReader reader(data);
    QVERIFY(reader.Seek(start));
    QString actual;
    QCOMPARE(int(reader.ExtractName(actual)), end);
    QCOMPARE(actual, name);
    QCOMPARE(int(reader.Pos()), after);
}

void TstDnsCodec::readerRefusesPastEnd() {
    const QByteArray data = QByteArray::fromHex("0102 03");
    TDnsReader reader(data);
    quint32 u32 = 7;
    QVERIFY(!reader.U32(u32));
    QCOMPARE(u32, 7u);
    QCOMPARE(reader.Pos(), 0);
    quint16 u16 = 0;
    QVERIFY(reader.U16(u16));
    QCOMPARE(u16, quint16(0x0102));
    QVERIFY(!reader.U16(u16));
    QCOMPARE(reader.Remaining(), 1);
    QVERIFY(!reader.Skip(2));
    QVERIFY(!reader.Seek(4));
    QVERIFY(reader.Seek(3));
    QVERIFY(reader.AtEnd());
    quint8 u8 = 0;
    QVERIFY(!reader.U8(u8));
}

void TstDnsCodec::problems_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("receivedSize");  // 0: the datagram's own size
    QTest::addColumn<QString>("malformed"); // per decoded answer, 1 when malformed
    QTest::addColumn<QString>("text");

    const QByteArray q = kQuestionHostA;
    QByteArray longOwner; // a name of 4 x 63 octets: over 255 with its zero byte
    for (int i = 0; i < 4; ++i)
        longOwner += "3f" + QByteArray(63, 'x').toHex();
    // clang-format off
    QTest::newRow("valid-nothing-said") << QByteArray::fromHex(
        "0001 8180 0001 0001 0000 0000" + q + "c00c 0001 0001 0000003c 0004 c6336401") << 0 << "0" << "";
    // A pointer to itself: the owner is no name, though the address reads well.
    QTest::newRow("owner-loop") << QByteArray::fromHex(
        "000d 8180 0001 0001 0000 0000" + q + "c023 0001 0001 0000003c 0004 c633640d") << 0 << "1"
        << "Malformed answer: 1 record(s) whose name or data could not be decoded";
    QTest::newRow("owner-over-255") << QByteArray::fromHex(
        "0001 8180 0001 0001 0000 0000" + q + longOwner + "00 0001 0001 0000003c 0004 c6336401") << 0 << "1"
        << "Malformed answer: 1 record(s) whose name or data could not be decoded";
    // An A record of six octets, then a good one.
    QTest::newRow("a-six-octets") << QByteArray::fromHex(
        "000c 8180 0001 0002 0000 0000" + q +
        "c00c 0001 0001 0000003c 0006 c633640b0000"
        "c00c 0001 0001 0000003c 0004 c633640c") << 0 << "1 0"
        << "Malformed answer: 1 record(s) whose name or data could not be decoded";
    // The header says five answers, the data holds one.
    QTest::newRow("cut-short") << QByteArray::fromHex(
        "000a 8180 0001 0005 0000 0000" + q + "c00c 0001 0001 0000003c 0004 c633640a") << 0 << "0"
        << "Answer cut short (truncated): it ends inside a record, 1 of 5 records read";
    QTest::newRow("longer-than-buffer") << QByteArray::fromHex(
        "0001 8180 0001 0001 0000 0000" + q + "c00c 0001 0001 0000003c 0004 c6336401") << 990 << "0"
        << "Answer truncated: only the first 512 of its 990 bytes were read";
    // clang-format on
}

// What the tab shows beside a response that is malformed, cut or truncated.
void TstDnsCodec::problems() {
    QFETCH(QByteArray, datagram);
    QFETCH(int, receivedSize);
    QFETCH(QString, malformed);
    QFETCH(QString, text);
    dns::TDnsResponse response;
    QVERIFY(dns::DecodeResponse(datagram, response));
    QStringList flags;
    for (int i = 0; i < response.AnswerCount; ++i)
        flags << QString::number(int(response.Answers[size_t(i)].Malformed));
    QCOMPARE(flags.join(QLatin1Char(' ')), malformed);
    QCOMPARE(dns::ResponseProblems(response, receivedSize ? receivedSize : datagram.size()), text);
}

void TstDnsCodec::nameRefusal_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("ok") << "host.qvx.test"
                        << "";
    QTest::newRow("root") << "."
                          << "";
    QTest::newRow("label-64") << QString(64, 'a') << "a label of the name is longer than 63 characters";
    QTest::newRow("empty-label") << "a..b"
                                 << "the name holds an empty label";
    QTest::newRow("over-255") << QStringList(5, QString(60, 'x')).join('.')
                              << "the name is longer than 255 octets";
}

// Why a name is refused, matching what the request builder refuses.
void TstDnsCodec::nameRefusal() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QCOMPARE(dns::NameRefusal(name), reason);
    QByteArray request;
    QCOMPARE(dns::BuildRequest(1, name, dns::TypeA, request), reason.isEmpty());
}

QTEST_APPLESS_MAIN(TstDnsCodec)
#include "tst_dnscodec.moc"
