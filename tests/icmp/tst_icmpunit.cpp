#include "Recorders.h"
#include "icmp/IcmpAddress.h"
#include "icmp/IcmpErrors.h"
#include "icmp/IcmpInput.h"
#include "icmp/PingStatistics.h"
#include "icmp/RoundTripStatistics.h"
#include "platform/icmp/Icmp6Packet.h"
#include "platform/icmp/IcmpPacket.h"

#include <QtTest>

// The parts of the ICMP tools that need no network: status texts, the
// statistics of a ping run from crafted reply records, the input ranges, and
// the service's reading of received packets.

using qvx::icmp::TInboundKind;

namespace {

QvxIcmpEchoReply Reply(quint32 time, quint16 size = 56) {
    QvxIcmpEchoReply reply{};
    reply.RoundTripTime = time;
    reply.DataSize = size;
    return reply;
}

} // namespace

class TestIcmpUnit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void errorString_data();
    void errorString();
    void statistics_data();
    void statistics();
    void statisticsThreeEchoesSecondLost();
    void statisticsRowsAndBars();
    void roundTrips_data();
    void roundTrips();
    void inputRanges_data();
    void inputRanges();
    void dottedAddress_data();
    void dottedAddress();
    void inboundPacket_data();
    void inboundPacket();
    void inboundMessage6_data();
    void inboundMessage6();
};

void TestIcmpUnit::errorString_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("0")     << 0     << "No error";
    QTest::newRow("11001") << 11001 << "Buffer too small";
    QTest::newRow("11002") << 11002 << "Destination network unreachable";
    QTest::newRow("11003") << 11003 << "Destination host unreachable";
    QTest::newRow("11004") << 11004 << "Destination protocol unreachable";
    QTest::newRow("11005") << 11005 << "Destination port unreachable";
    QTest::newRow("11006") << 11006 << "No resources";
    QTest::newRow("11007") << 11007 << "Bad option";
    QTest::newRow("11008") << 11008 << "Hardware error";
    QTest::newRow("11009") << 11009 << "Packet too big";
    QTest::newRow("11010") << 11010 << "Request timed out";
    QTest::newRow("11011") << 11011 << "Bad request";
    QTest::newRow("11012") << 11012 << "Bad route";
    QTest::newRow("11013") << 11013 << "TTL expired in transit";
    QTest::newRow("11014") << 11014 << "TTL expired in reassembly";
    QTest::newRow("11015") << 11015 << "Parameter problem";
    QTest::newRow("11016") << 11016 << "Source quench";
    QTest::newRow("11017") << 11017 << "Option too big";
    QTest::newRow("11018") << 11018 << "Bad Destination";
    QTest::newRow("11019") << 11019 << "Address deleted";
    QTest::newRow("11020") << 11020 << "Spec MTU change";
    QTest::newRow("11021") << 11021 << "MTU change";
    QTest::newRow("11050") << 11050 << "General failure";
    QTest::newRow("11255") << 11255 << "Pending";
    QTest::newRow("outside-11099") << 11099 << "ICMP error #11099";
    QTest::newRow("outside-negative") << -1 << "ICMP error #-1";
    // clang-format on
}

void TestIcmpUnit::errorString() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(IcmpErrorString(code), text);
}

void TestIcmpUnit::statistics_data() {
    QTest::addColumn<QList<int>>("times"); // -1: no reply
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("med");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("lost");
    // clang-format off
    QTest::newRow("mean-is-integer")       << QList<int>{10, 11}       << "C"     << "10" << "11" << "10" << "2 [100.00%]" << "0 [0.00%]";
    QTest::newRow("first-reply-sets-min")  << QList<int>{7, 9, 3, 12}  << "C"     << "3"  << "12" << "7"  << "4 [100.00%]" << "0 [0.00%]";
    QTest::newRow("min-not-zero-at-start") << QList<int>{-1, 25}       << "C"     << "25" << "25" << "25" << "1 [50.00%]"  << "1 [50.00%]";
    QTest::newRow("zero-time-reply")       << QList<int>{0, 0}         << "C"     << "0"  << "0"  << "0"  << "2 [100.00%]" << "0 [0.00%]";
    QTest::newRow("all-lost")              << QList<int>{-1, -1, -1}   << "C"     << "0"  << "0"  << "0"  << "0 [0.00%]"   << "3 [100.00%]";
    QTest::newRow("thousands-c")           << QList<int>{1500, 2502}   << "C"     << "1500" << "2502" << "2,001" << "2 [100.00%]" << "0 [0.00%]";
    QTest::newRow("thousands-de")          << QList<int>{1500, 2502, -1} << "de_DE" << "1500" << "2502" << "2.001" << "2 [66,67%]" << "1 [33,33%]";
    QTest::newRow("thousands-fr")          << QList<int>{4000000, -1, -1} << "fr_FR" << "4000000" << "4000000" << "4\u202f000\u202f000" << "1 [33,33%]" << "2 [66,67%]";
    // clang-format on
}

// Labels after a run of crafted replies: Min set by the first reply, integer
// mean with the locale's thousands separator, two-decimal percentages.
void TestIcmpUnit::statistics() {
    QFETCH(QList<int>, times);
    QFETCH(QString, locale);
    TPingRecorder report;
    TPingStatistics statistics(report, QLocale(locale));
    statistics.Reset();
    qint64 ordinal = 0;
    for (int time : times)
        statistics.HandleEcho(++ordinal, time >= 0 ? 1 : 0, Reply(time < 0 ? 0 : quint32(time)),
                              QStringLiteral("203.0.113.1"), 64, 1000000000);
    QTEST(report.Texts.value(TPingLabel::Min), "min");
    QTEST(report.Texts.value(TPingLabel::Max), "max");
    QTEST(report.Texts.value(TPingLabel::Med), "med");
    QTEST(report.Texts.value(TPingLabel::Received), "received");
    QTEST(report.Texts.value(TPingLabel::Lost), "lost");
    QCOMPARE(report.Texts.value(TPingLabel::Send), QString::number(times.size()));
}

// Three echoes, the second lost: counters, hints, percentages and the status.
void TestIcmpUnit::statisticsThreeEchoesSecondLost() {
    TPingRecorder report;
    TPingStatistics statistics(report, QLocale::c());
    statistics.Reset();
    QCOMPARE(report.MinTag, 1);
    statistics.HandleEcho(1, 1, Reply(5), QStringLiteral("203.0.113.9"), 64, 500);
    QCOMPARE(report.MinTag, 0);
    statistics.HandleEcho(2, 0, Reply(500, 0), QStringLiteral("203.0.113.9"), 64, 500);
    statistics.HandleEcho(3, 1, Reply(7), QStringLiteral("203.0.113.9"), 64, 500);
    QCOMPARE(report.Texts.value(TPingLabel::Send), QStringLiteral("3"));
    QCOMPARE(report.Texts.value(TPingLabel::Received), QStringLiteral("2 [66.67%]"));
    QCOMPARE(report.Texts.value(TPingLabel::Lost), QStringLiteral("1 [33.33%]"));
    QCOMPARE(report.Hints.value(TPingLabel::Received), QStringLiteral("2"));
    QCOMPARE(report.Hints.value(TPingLabel::Lost), QStringLiteral("1"));
    QCOMPARE(report.Statuses.last(),
             QStringLiteral("Pinging... Received packet 3, 66.67% packet received, 33.33% packet lost"));
    QCOMPARE(statistics.Sum(), quint64(12));
}

// Each echo's row and bar, in the order a tab receives them: lime up to the
// time-out, red above it (a late reply still counts), "Timeout" with image 16
// for a lost one whatever its status, the TTL that was sent on every row.
void TestIcmpUnit::statisticsRowsAndBars() {
    TPingRecorder report;
    TPingStatistics statistics(report, QLocale::c());
    statistics.Reset();
    report.Calls.clear();
    statistics.HandleEcho(1, 1, Reply(100), QStringLiteral("203.0.113.1"), 32, 100);
    const QStringList first = {
        QStringLiteral("text:Send=1"),
        QStringLiteral("row:1"),
        QStringLiteral("sub:203.0.113.1"),
        QStringLiteral("sub:56 Bytes"),
        QStringLiteral("point:ff00:100"),
        QStringLiteral("image:15"),
        QStringLiteral("sub:100 ms"),
        QStringLiteral("hint:Received=1"),
        QStringLiteral("text:Min=100"),
        QStringLiteral("tag:Min=0"),
        QStringLiteral("text:Max=100"),
        QStringLiteral("text:Med=100"),
        QStringLiteral("graph"),
        QStringLiteral("sub:32"),
        QStringLiteral("text:Received=1 [100.00%]"),
        QStringLiteral("text:Lost=0 [0.00%]"),
        QStringLiteral("status:Pinging... Received packet 1, 100.00% packet received, 0.00% packet lost"),
    };
    QCOMPARE(report.Calls, first);
    statistics.HandleEcho(2, 1, Reply(101), QStringLiteral("203.0.113.1"), 32, 100);
    QVERIFY(report.Calls.contains(QStringLiteral("point:ff0000:101")));
    QCOMPARE(report.Texts.value(TPingLabel::Received), QStringLiteral("2 [100.00%]"));
    report.Calls.clear();
    QvxIcmpEchoReply expired = Reply(3, 0);
    expired.Status = 11013; // a router answered: still lost for the ping
    statistics.HandleEcho(3, 0, expired, QStringLiteral("203.0.113.1"), 32, 100);
    QCOMPARE(report.Rows.last(),
             (QStringList{QStringLiteral("3"), QStringLiteral("203.0.113.1"), QStringLiteral("0 Bytes"),
                          QStringLiteral("Timeout"), QStringLiteral("32")}));
    QCOMPARE(report.Images.last(), PingImageLost);
    QCOMPARE(report.Points.size(), 2);
    QVERIFY(report.Calls.contains(QStringLiteral("graph"))); // the graph scrolls all the same
    QCOMPARE(report.Texts.value(TPingLabel::Lost), QStringLiteral("1 [33.33%]"));
}

void TestIcmpUnit::roundTrips_data() {
    QTest::addColumn<QList<qint64>>("times"); // -1: nothing came back
    QTest::addColumn<double>("loss");
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("deviation");
    // clang-format off
    QTest::newRow("none-sent")        << QList<qint64>{}                  << 0.0   << qint64(0)   << qint64(0)   << 0.0   << 0.0;
    QTest::newRow("all-lost")         << QList<qint64>{-1, -1}            << 100.0 << qint64(0)   << qint64(0)   << 0.0   << 0.0;
    QTest::newRow("one-answer")       << QList<qint64>{400}               << 0.0   << qint64(400) << qint64(400) << 400.0 << 0.0;
    // Mean 5; squared deviations 9+1+1+1+0+0+4+16 = 32 over 8 times: 2.
    QTest::newRow("spread")           << QList<qint64>{2, 4, 4, 4, 5, 5, 7, 9} << 0.0 << qint64(2) << qint64(9) << 5.0 << 2.0;
    QTest::newRow("lost-not-timed")   << QList<qint64>{10, -1, 20}        << 100.0 / 3 << qint64(10) << qint64(20) << 15.0 << 5.0;
    QTest::newRow("first-not-lowest") << QList<qint64>{30, 0, -1, -1}     << 50.0  << qint64(0)   << qint64(30)  << 15.0  << 15.0;
    // Near the 32-bit limit the running mean keeps one millisecond apart.
    QTest::newRow("large-times")      << QList<qint64>{4000000000, 4000000002} << 0.0 << qint64(4000000000) << qint64(4000000002) << 4000000001.0 << 1.0;
    // clang-format on
}

// The account of a hop's probes or a ping's echoes.
void TestIcmpUnit::roundTrips() {
    QFETCH(QList<qint64>, times);
    TRoundTripStatistics statistics;
    for (const qint64 time : times)
        statistics.Add(time >= 0, time >= 0 ? quint32(time) : 0);
    QCOMPARE(statistics.Sent(), times.size());
    QCOMPARE(statistics.Received() + statistics.Lost(), statistics.Sent());
    QTEST(statistics.LossPercent(), "loss");
    QTEST(qint64(statistics.Min()), "min");
    QTEST(qint64(statistics.Max()), "max");
    QTEST(statistics.Mean(), "mean");
    QTEST(statistics.StandardDeviation(), "deviation");
}

void TestIcmpUnit::inputRanges_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    const QString size = QStringLiteral("Size (bytes) must be a whole number from 0 to 65507");
    const QString timeout = QStringLiteral("Timeout (ms) must be a whole number from 1 to 2147483647");
    const QString ttl = QStringLiteral("TTL must be a whole number from 1 to 255");
    const QString count = QStringLiteral("Number of ping to do must be a whole number from 1 to 2147483647");
    const QString hops = QStringLiteral("Maximum number of hops must be a whole number from 1 to 255");
    // clang-format off
    QTest::newRow("size-zero")          << "0"      << 0 << true  << QString();
    QTest::newRow("size-largest")       << "65507"  << 0 << true  << QString();
    QTest::newRow("size-past-ipv4")     << "65508"  << 0 << false << size;
    QTest::newRow("size-negative")      << "-1"     << 0 << false << size;
    QTest::newRow("size-not-number")    << "56b"    << 0 << false << size;
    QTest::newRow("size-empty")         << ""       << 0 << false << size;
    QTest::newRow("size-blanks-around") << " 56 "   << 0 << true  << QString();
    QTest::newRow("timeout-zero")       << "0"      << 1 << false << timeout;
    QTest::newRow("timeout-one")        << "1"      << 1 << true  << QString();
    QTest::newRow("timeout-overflow")   << "99999999999" << 1 << false << timeout;
    QTest::newRow("ttl-zero")           << "0"      << 2 << false << ttl;
    QTest::newRow("ttl-256")            << "256"    << 2 << false << ttl;
    QTest::newRow("ttl-255")            << "255"    << 2 << true  << QString();
    QTest::newRow("count-zero")         << "0"      << 3 << false << count;
    QTest::newRow("count-hex")          << "0x10"   << 3 << false << count;
    QTest::newRow("hops-zero")          << "0"      << 4 << false << hops;
    QTest::newRow("hops-64")            << "64"     << 4 << true  << QString();
    // clang-format on
}

void TestIcmpUnit::inputRanges() {
    QFETCH(QString, text);
    QFETCH(int, field);
    QFETCH(bool, valid);
    const TIcmpField fields[] = {IcmpSizeField, IcmpTimeoutField, IcmpTtlField, IcmpCountField,
                                 IcmpMaxHopsField};
    QString message;
    const std::optional<int> value = CheckIcmpNumber(text, fields[field], &message);
    QCOMPARE(value.has_value(), valid);
    if (valid)
        QCOMPARE(*value, text.trimmed().toInt());
    QTEST(message, "message");
}

void TestIcmpUnit::dottedAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("dotted");
    // clang-format off
    QTest::newRow("plain")          << "203.0.113.1"  << true  << "203.0.113.1";
    QTest::newRow("leading-zero")   << "203.0.113.01" << true  << "203.0.113.1";
    QTest::newRow("name")           << "b.qvx.test"   << false << QString();
    QTest::newRow("out-of-range")   << "203.0.113.256" << false << QString();
    QTest::newRow("empty")          << ""             << false << QString();
    QTest::newRow("trailing-blank") << "203.0.113.1 " << false << QString();
    // clang-format on
}

void TestIcmpUnit::dottedAddress() {
    QFETCH(QString, text);
    QFETCH(bool, parsed);
    quint32 address = 0;
    QCOMPARE(ParseDottedAddress(text, &address), parsed);
    if (parsed)
        QTEST(DottedAddress(address), "dotted");
}

void TestIcmpUnit::inboundPacket_data() {
    // What a raw ICMP socket hands the service: IP header (RFC 791), then ICMP
    // (RFC 792). The ICMP checksum is computed by the test (the bytes at 22-23).
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<bool>("corrupt"); // the checksum is made wrong
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("seq");
    const int other = int(TInboundKind::Other), reply = int(TInboundKind::EchoReply),
              report = int(TInboundKind::Report);
    // IP: 45 00 len | id | frag (DF) | ttl 3e proto 01 | sum | src 203.0.113.1 | dst 192.0.2.1
    const QByteArray replyPacket = QByteArray::fromHex("4500 0024 0000 4000 3e01 0000 cb007101 c0000201"
                                                       "00 00 0000 1234 0001 51766978 2e2e2e2e");
    // time exceeded from 192.0.2.2 quoting our echo request to 203.0.113.1, id 1234 seq 2
    const QByteArray reportPacket = QByteArray::fromHex("4500 0038 0000 0000 4001 0000 c0000202 c0000201"
                                                        "0b 00 0000 00000000"
                                                        "4500 0054 0000 4000 0101 0000 c0000201 cb007101"
                                                        "08 00 0000 1234 0002");
    QByteArray quotedReply = reportPacket;
    quotedReply[48] = 0x00; // the quoted message is an echo reply, not a request of ours
    QByteArray longIhl = replyPacket;
    longIhl[0] = 0x4F; // a 60-byte header in a 36-byte packet
    QByteArray notIpv4 = replyPacket;
    notIpv4[0] = 0x65;
    // clang-format off
    QTest::newRow("reply")                     << replyPacket           << false << reply  << 1;
    QTest::newRow("report-time-exceeded")      << reportPacket          << false << report << 2;
    QTest::newRow("reply-bad-checksum")        << replyPacket           << true  << other  << 0;
    QTest::newRow("header-cut")                << replyPacket.left(19)  << false << other  << 0;
    QTest::newRow("header-longer-than-packet") << longIhl               << false << other  << 0;
    QTest::newRow("icmp-cut")                  << replyPacket.left(24)  << false << other  << 0;
    QTest::newRow("report-quote-cut")          << reportPacket.left(50) << false << other  << 0;
    QTest::newRow("report-quotes-reply")       << quotedReply           << false << other  << 0;
    QTest::newRow("not-ipv4")                  << notIpv4               << false << other  << 0;
    QTest::newRow("empty")                     << QByteArray()          << false << other  << 0;
    // clang-format on
}

// Short, malformed or foreign packets are ignored; nothing is read past the end.
void TestIcmpUnit::inboundPacket() {
    QFETCH(QByteArray, packet);
    QFETCH(bool, corrupt);
    QFETCH(int, kind);
    if (packet.size() >= 24) {
        packet[22] = packet[23] = 0;
        const quint16 sum = qvx::icmp::Checksum(reinterpret_cast<const quint8 *>(packet.constData()) + 20,
                                                size_t(packet.size() - 20));
        packet[22] = char(sum >> 8);
        packet[23] = char(corrupt ? sum ^ 0x01 : sum);
    }
    const auto in = qvx::icmp::ParseRawPacket(reinterpret_cast<const quint8 *>(packet.constData()),
                                              size_t(packet.size()));
    QCOMPARE(int(in.Kind), kind);
    if (kind != int(TInboundKind::Other))
        QCOMPARE(in.Id, quint16(0x1234));
    if (kind == int(TInboundKind::EchoReply)) {
        QTEST(int(in.Seq), "seq");
        QCOMPARE(in.From, 0xCB007101u);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(in.Data), qsizetype(in.DataSize)),
                 QByteArray("Qvix...."));
        QCOMPARE(in.Ttl, quint8(0x3e));
        QCOMPARE(in.Flags, quint8(2)); // don't fragment
    }
    if (kind == int(TInboundKind::Report)) {
        QTEST(int(in.Seq), "seq");
        QCOMPARE(in.From, 0xC0000202u);
        QCOMPARE(in.Type, quint8(11));
        QCOMPARE(in.QuotedDestination, 0xCB007101u);
    }
}

void TestIcmpUnit::inboundMessage6_data() {
    // What an ICMPv6 socket hands the service: the message alone (RFC 4443),
    // its checksum already checked by the kernel.
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<quint32>("parameter");
    const int other = int(TInboundKind::Other), reply = int(TInboundKind::EchoReply),
              report = int(TInboundKind::Report);
    // type 129 | code | sum | id 1234 | seq 0002 | data
    const QByteArray replyMessage = QByteArray::fromHex("81 00 0000 1234 0002 51766978");
    // The quoted request's IPv6 header (RFC 8200 3): version 6, payload 16,
    // next header (filled per row), hop limit 1, 2001:db8:1::1 -> 2001:db8:113::1.
    const auto quoted = [](const char *next, const char *extension) -> QByteArray {
        return QByteArray::fromHex("60000000 0010") + QByteArray::fromHex(next) +
               QByteArray::fromHex("01 20010db8000100000000000000000001 20010db8011300000000000000000001") +
               QByteArray::fromHex(extension) + QByteArray::fromHex("80 00 0000 1234 0002 51766978");
    };
    const QByteArray exceeded = QByteArray::fromHex("03 00 0000 00000000") + quoted("3a", "");
    const QByteArray tooBig = QByteArray::fromHex("02 00 0000 00000500") + quoted("3a", "");
    // A fragment header (44): next 58, offset 0 with more fragments, identification.
    const QByteArray firstFragment =
        QByteArray::fromHex("03 00 0000 00000000") + quoted("2c", "3a 00 0001 00000007");
    const QByteArray laterFragment =
        QByteArray::fromHex("03 00 0000 00000000") + quoted("2c", "3a 00 00a9 00000007");
    // Hop-by-hop options (0): next 58, length 0 (8 bytes), a PadN option.
    const QByteArray hopByHop =
        QByteArray::fromHex("01 03 0000 00000000") + quoted("00", "3a 00 0104 00000000");
    QByteArray quotesReply = exceeded;
    quotesReply[48] = char(0x81); // the quoted message is an echo reply, not a request of ours
    QByteArray notIpv6 = exceeded;
    notIpv6[8] = 0x45;
    // clang-format off
    QTest::newRow("reply")                 << replyMessage          << reply  << 129 << 0u;
    QTest::newRow("report-hops-exceeded")  << exceeded              << report << 3   << 0u;
    QTest::newRow("report-too-big")        << tooBig                << report << 2   << 1280u;
    QTest::newRow("report-first-fragment") << firstFragment         << report << 3   << 0u;
    QTest::newRow("report-hop-by-hop")     << hopByHop              << report << 1   << 0u;
    QTest::newRow("later-fragment")        << laterFragment         << other  << 0   << 0u;
    QTest::newRow("report-quotes-reply")   << quotesReply           << other  << 0   << 0u;
    QTest::newRow("report-quote-not-ipv6") << notIpv6               << other  << 0   << 0u;
    QTest::newRow("report-quote-cut")      << exceeded.left(52)     << other  << 0   << 0u;
    QTest::newRow("reply-cut")             << replyMessage.left(7)  << other  << 0   << 0u;
    QTest::newRow("echo-request")          << QByteArray::fromHex("80 00 0000 1234 0002") << other << 0 << 0u;
    QTest::newRow("neighbour-solicit")     << QByteArray::fromHex("87 00 0000 00000000 20010db8000100000000000000000001") << other << 0 << 0u;
    QTest::newRow("empty")                 << QByteArray()          << other  << 0   << 0u;
    // clang-format on
}

// Replies and reports about our requests, extension headers in the quote
// walked; short, malformed or foreign messages are ignored.
void TestIcmpUnit::inboundMessage6() {
    QFETCH(QByteArray, message);
    QFETCH(int, kind);
    const auto in = qvx::icmp::ParseIcmp6Message(reinterpret_cast<const quint8 *>(message.constData()),
                                                 size_t(message.size()));
    QCOMPARE(int(in.Kind), kind);
    if (kind == int(TInboundKind::Other))
        return;
    QTEST(int(in.Type), "type");
    QTEST(in.Parameter, "parameter");
    QCOMPARE(in.Id, quint16(0x1234));
    QCOMPARE(in.Seq, quint16(2));
    if (kind == int(TInboundKind::EchoReply)) {
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(in.Data), qsizetype(in.DataSize)),
                 QByteArray("Qvix"));
    } else {
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(in.QuotedDestination), 16),
                 QByteArray::fromHex("20010db8011300000000000000000001"));
    }
}

QTEST_APPLESS_MAIN(TestIcmpUnit)
#include "tst_icmpunit.moc"
