#include "Mib2View.h"
#include "OidText.h"
#include "ProcNetTables.h"
#include "SnmpExtension.h"
#include "SocketOwnerScan.h"

#include <QtTest>

#include <dlfcn.h>
#include <limits>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// The MIB-II agent's view over fixed statistics texts: parsing, MIB order,
// GETNEXT at every boundary, snapshots; and the agent library's entry points.
class TstMib2View : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void snmpFields_data();
    void snmpFields();
    void tcpStates_data();
    void tcpStates();
    void socketLines_data();
    void socketLines();
    void getNext_data();
    void getNext();
    void wholeViewInOrder();
    void missingFieldIsNotInView();
    void walkKeepsItsSnapshot();
    void countersReadOnlySnmp();
    void unreadableFileFails();
    void agentEntryPoints();
    void inetSocketLines_data();
    void inetSocketLines();
    void ipv6RunReadsItsFileOnly();
    void ownerScan();
    void pastListeners_data();
    void pastListeners();
};

namespace {

// Kernel 6.x layout; values chosen so that a field matched by position
// instead of by name shows (the extra fields are worth 99x).
const char kSnmp[] =
    "Ip: Forwarding DefaultTTL InReceives InHdrErrors InAddrErrors ForwDatagrams InUnknownProtos InDiscards "
    "InDelivers OutRequests OutDiscards OutNoRoutes ReasmTimeout ReasmReqds ReasmOKs ReasmFails FragOKs "
    "FragFails "
    "FragCreates OutTransmits\n"
    "Ip: 2 64 4294967301 404 405 406 407 408 409 410 411 412 413 414 415 416 417 418 419 990\n"
    "Icmp: InMsgs InErrors InCsumErrors InDestUnreachs InTimeExcds InParmProbs InSrcQuenchs InRedirects "
    "InEchos "
    "InEchoReps InTimestamps InTimestampReps InAddrMasks InAddrMaskReps OutMsgs OutErrors OutRateLimitGlobal "
    "OutRateLimitHost OutDestUnreachs OutTimeExcds OutParmProbs OutSrcQuenchs OutRedirects OutEchos "
    "OutEchoReps "
    "OutTimestamps OutTimestampReps OutAddrMasks OutAddrMaskReps\n"
    "Icmp: 501 502 999 503 504 505 506 507 508 509 510 511 512 513 514 515 998 997 516 517 518 519 520 521 "
    "522 "
    "523 524 525 526\n"
    "IcmpMsg: InType3 OutType3\n"
    "IcmpMsg: 3 2\n"
    "Tcp: RtoAlgorithm RtoMin RtoMax MaxConn ActiveOpens PassiveOpens AttemptFails EstabResets CurrEstab "
    "InSegs "
    "OutSegs RetransSegs InErrs OutRsts InCsumErrors\n"
    "Tcp: 1 200 120000 -1 605 606 607 608 609 610 611 612 614 615 996\n"
    "Udp: InDatagrams NoPorts InErrors OutDatagrams RcvbufErrors SndbufErrors InCsumErrors IgnoredMulti "
    "MemErrors\n"
    "Udp: 701 702 703 704 995 994 993 992 991\n"
    "UdpLite: InDatagrams NoPorts InErrors OutDatagrams RcvbufErrors SndbufErrors InCsumErrors IgnoredMulti "
    "MemErrors\n"
    "UdpLite: 0 0 0 0 0 0 0 0 0\n";

const char kTcpHeader[] =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode\n";
const char kTail[] =
    " 00000000:00000000 00:00000000 00000000     0        0 1 1 0000000000000000 100 0 0 10 0\n";

// 127.0.0.1:7000 listening twice (SO_REUSEPORT), an established pair with
// 127.0.0.1:50000, 203.0.113.9:443 -> 198.51.100.7:61000 in TIME_WAIT; a
// line that does not parse and a state without a MIB-II name are left out.
std::string TcpText() {
    std::string t = kTcpHeader;
    for (const char *line : {"   0: 0100007F:1B58 00000000:0000 0A", "   1: 0100007F:1B58 00000000:0000 0A",
                             "   2: 0100007F:C350 0100007F:1B58 01", "   3: 0100007F:1B58 0100007F:C350 01",
                             "   4: 097100CB:01BB 076433C6:EE48 06", "   5: 0100007F:1B5 00000000:0000 0A",
                             "   6: 0100007F:1B59 00000000:0000 0D"})
        t.append(line).append(kTail);
    return t;
}

std::string UdpText() {
    std::string t = "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
                    "timeout inode ref pointer drops\n";
    for (const char *line : {"  640: 00000000:14E9 00000000:0000 07", " 1287: 0100007F:1770 0100007F:14E9 01",
                             "11832: 0100007F:00A1 00000000:0000 07"})
        t.append(line).append(kTail);
    return t;
}

// The tail of a socket line with the given inode.
std::string Tail(int inode) {
    return " 00000000:00000000 00:00000000 00000000     0        0 " + std::to_string(inode) +
           " 1 0000000000000000 100 0 0 10 0\n";
}

// ::1:7000 and :::7001 listening; ::1:50000 -> ::1:7000 established;
// 2001:db8::9:443 -> ::ffff:198.51.100.7:61000 in TIME_WAIT (no inode); a
// line with a short address.
std::string Tcp6Text() {
    std::string t = kTcpHeader;
    t.append("   0: 00000000000000000000000001000000:1B58 00000000000000000000000000000000:0000 0A")
        .append(Tail(601));
    t.append("   1: 00000000000000000000000000000000:1B59 00000000000000000000000000000000:0000 0A")
        .append(Tail(602));
    t.append("   2: 00000000000000000000000001000000:C350 00000000000000000000000001000000:1B58 01")
        .append(Tail(603));
    t.append("   3: B80D0120000000000000000009000000:01BB 0000000000000000FFFF0000076433C6:EE48 06")
        .append(Tail(0));
    t.append("   4: 0000000000000000000000001000000:1B58 00000000000000000000000000000000:0000 0A")
        .append(Tail(604));
    return t;
}

// :::5353 unconnected; ::1:6001 connected to ::1:6000.
std::string Udp6Text() {
    std::string t = kTcpHeader;
    t.append("  10: 00000000000000000000000000000000:14E9 00000000000000000000000000000000:0000 07")
        .append(Tail(701));
    t.append("  11: 00000000000000000000000001000000:1771 00000000000000000000000001000000:1770 01")
        .append(Tail(702));
    return t;
}

// The files by TFile; the listeners' parts of tcp and tcp6 read as the whole.
class TFakeSource final : public mib2::TMib2Source {
public:
    std::string texts[5] = {kSnmp, TcpText(), UdpText(), Tcp6Text(), Udp6Text()};
    bool fails[5] = {false, false, false, false, false};
    int reads[7] = {0, 0, 0, 0, 0, 0, 0};
    // The IPv4 lines all have inode 1; 702 and 0 have no holder.
    std::map<uint64_t, uint32_t> owners = {{1, 50}, {601, 100}, {602, 100}, {603, 200}, {701, 300}};
    int walks = 0;

    bool Read(TFile file, std::string &text) override {
        ++reads[static_cast<int>(file)];
        const int i = file == TFile::TcpListeners    ? 1
                      : file == TFile::Tcp6Listeners ? 3
                                                     : static_cast<int>(file);
        text = texts[i];
        return !fails[i];
    }
    uint32_t SocketOwner(uint64_t inode) override {
        const auto it = owners.find(inode);
        return it == owners.end() ? 0 : it->second;
    }
    void WalkBegins() override { ++walks; }
};

// "<name> <type> <value>", or "END" / "FAIL".
QString Answer(mib2::TMib2View &view, const QString &request) {
    snmp::TOid name = Oid(request);
    snmp::TValue value{};
    switch (view.GetNext(name, value)) {
    case mib2::TMib2View::TResult::EndOfView:
        return value.type == snmp::kNull ? QStringLiteral("END") : QStringLiteral("END without NULL");
    case mib2::TMib2View::TResult::Failure:
        return QStringLiteral("FAIL");
    case mib2::TMib2View::TResult::Answer:
        break;
    }
    return Dotted(name) + QLatin1Char(' ') + ValueText(value);
}

const QString kMib2 = QStringLiteral("1.3.6.1.2.1.");

} // namespace

void TstMib2View::snmpFields_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // "none" when the field gives nothing

    QTest::newRow("integer") << "Ip.DefaultTTL"
                             << "integer"
                             << "64";
    QTest::newRow("integer-negative") << "Tcp.MaxConn"
                                      << "integer"
                                      << "-1";
    QTest::newRow("counter-mod-2^32") << "Ip.InReceives"
                                      << "counter"
                                      << "5";
    QTest::newRow("after-an-added-field") << "Icmp.InDestUnreachs"
                                          << "counter"
                                          << "503";
    QTest::newRow("section-apart") << "Udp.InDatagrams"
                                   << "counter"
                                   << "701";
    QTest::newRow("missing") << "Ip.NoSuchField"
                             << "counter"
                             << "none";
    QTest::newRow("negative-is-no-counter") << "Tcp.MaxConn"
                                            << "counter"
                                            << "none";
}

void TstMib2View::snmpFields() {
    QFETCH(QString, key);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    const mib2::TSnmpFields fields = mib2::ParseSnmp(kSnmp);
    const std::string k = key.toStdString();
    std::optional<int64_t> got;
    if (kind == QLatin1String("integer")) {
        if (const auto v = mib2::FieldInteger(fields, k))
            got = *v;
    } else if (const auto v = mib2::FieldCounter(fields, k)) {
        got = *v;
    }
    QCOMPARE(got ? QString::number(*got) : QStringLiteral("none"), expected);
}

void TstMib2View::tcpStates_data() {
    QTest::addColumn<uint>("kernel");
    QTest::addColumn<int>("mib");
    // clang-format off
    const std::pair<uint, int> rows[] = {{0x01, 5}, {0x02, 3}, {0x03, 4}, {0x04, 6}, {0x05, 7}, {0x06, 11},
                                         {0x07, 1}, {0x08, 8}, {0x09, 9}, {0x0A, 2}, {0x0B, 10}, {0x0C, 4},
                                         {0x00, 0}, {0x0D, 0}, {0xFF, 0}};
    // clang-format on
    for (const auto &[kernel, mib] : rows)
        QTest::addRow("%02X-%d", kernel, mib) << kernel << mib;
}

void TstMib2View::tcpStates() {
    QFETCH(uint, kernel);
    QFETCH(int, mib);
    QCOMPARE(mib2::MibTcpState(kernel), mib);
}

void TstMib2View::socketLines_data() {
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected"); // index arcs and state, or "" when left out

    // clang-format off
    QTest::newRow("tcp-listen")     << true << "   0: 0100007F:1B58 00000000:0000 0A" << "127.0.0.1.7000.0.0.0.0.0 2";
    QTest::newRow("tcp-host-order") << true << "   4: 097100CB:01BB 076433C6:EE48 06"
                                    << "203.0.113.9.443.198.51.100.7.61000 11";
    QTest::newRow("tcp-short-port") << true << "   5: 0100007F:1B5 00000000:0000 0A" << "";
    QTest::newRow("tcp-short-addr") << true << "   5: 100007F:1B58 00000000:0000 0A" << "";
    QTest::newRow("tcp-no-state")   << true << "   5: 0100007F:1B58 00000000:0000" << "";
    QTest::newRow("tcp-header")     << true << "  sl  local_address rem_address   st" << "";
    QTest::newRow("tcp-unknown")    << true << "   6: 0100007F:1B59 00000000:0000 0D" << "";
    QTest::newRow("udp-unconnected") << false << "  640: 00000000:14E9 00000000:0000 07" << "0.0.0.0.5353.0.0.0.0.0 0";
    QTest::newRow("udp-connected")  << false << " 1287: 0100007F:1770 0100007F:14E9 01" << "";
    // clang-format on
}

void TstMib2View::socketLines() {
    QFETCH(bool, tcp);
    QFETCH(QString, line);
    QFETCH(QString, expected);
    const std::string text = line.toStdString() + kTail;
    const std::vector<mib2::TConnRow> rows = tcp ? mib2::ParseTcp(text) : mib2::ParseUdp(text);
    QStringList got;
    for (const mib2::TConnRow &r : rows) {
        QStringList arcs;
        for (uint32_t a : r.index)
            arcs << QString::number(a);
        got << arcs.join(QLatin1Char('.')) + QLatin1Char(' ') + QString::number(r.state);
    }
    QCOMPARE(got.join(QLatin1Char('|')), expected);
}

void TstMib2View::getNext_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("expected");

    const QString conn = QStringLiteral("6.13.1.%1.");
    // clang-format off
    QTest::newRow("empty-name")          << "" << kMib2 + "4.1.0 INTEGER 2";
    QTest::newRow("before-mib2")         << "1.3.6" << kMib2 + "4.1.0 INTEGER 2";
    QTest::newRow("ip-lowered")          << kMib2 + "4.1.1.1" << kMib2 + "4.2.0 INTEGER 64";
    QTest::newRow("instance-itself")     << kMib2 + "4.2.0" << kMib2 + "4.3.0 Counter32 5";
    QTest::newRow("ip-reasm-timeout")    << kMib2 + "4.12.1.1" << kMib2 + "4.13.0 INTEGER 413";
    QTest::newRow("icmp-by-name")        << kMib2 + "5.2.1.1" << kMib2 + "5.3.0 Counter32 503";
    QTest::newRow("icmp-out-by-name")    << kMib2 + "5.15.1.1" << kMib2 + "5.16.0 Counter32 516";
    QTest::newRow("icmp-last")           << kMib2 + "5.25.1.1" << kMib2 + "5.26.0 Counter32 526";
    QTest::newRow("group-prefix")        << kMib2 + "6" << kMib2 + "6.1.0 INTEGER 1";
    QTest::newRow("tcp-maxconn")         << kMib2 + "6.3.1.1" << kMib2 + "6.4.0 INTEGER -1";
    QTest::newRow("tcp-currestab-gauge") << kMib2 + "6.8.1.1" << kMib2 + "6.9.0 Gauge32 609";
    QTest::newRow("tcp-table-start")     << kMib2 + "6.13.1.1" << kMib2 + conn.arg(1) + "127.0.0.1.7000.0.0.0.0.0 INTEGER 2";
    QTest::newRow("tcp-after-scalars")   << kMib2 + "6.12.0" << kMib2 + conn.arg(1) + "127.0.0.1.7000.0.0.0.0.0 INTEGER 2";
    QTest::newRow("tcp-next-row")        << kMib2 + conn.arg(1) + "127.0.0.1.7000.0.0.0.0.0"
                                         << kMib2 + conn.arg(1) + "127.0.0.1.7000.127.0.0.1.50000 INTEGER 5";
    QTest::newRow("tcp-short-index")     << kMib2 + conn.arg(1) + "127.0.0.1.7001"
                                         << kMib2 + conn.arg(1) + "127.0.0.1.50000.127.0.0.1.7000 INTEGER 5";
    QTest::newRow("tcp-arc-above-255")   << kMib2 + conn.arg(1) + "127.0.0.1.70000"
                                         << kMib2 + conn.arg(1) + "203.0.113.9.443.198.51.100.7.61000 INTEGER 11";
    QTest::newRow("tcp-next-column")     << kMib2 + conn.arg(1) + "203.0.113.9.443.198.51.100.7.61000"
                                         << kMib2 + conn.arg(2) + "127.0.0.1.7000.0.0.0.0.0 IpAddress 127.0.0.1";
    QTest::newRow("tcp-local-port")      << kMib2 + conn.arg(2) + "255"
                                         << kMib2 + conn.arg(3) + "127.0.0.1.7000.0.0.0.0.0 INTEGER 7000";
    QTest::newRow("tcp-remote-address")  << kMib2 + conn.arg(3) + "255"
                                         << kMib2 + conn.arg(4) + "127.0.0.1.7000.0.0.0.0.0 IpAddress 0.0.0.0";
    QTest::newRow("tcp-index-last-arc")  << kMib2 + conn.arg(4) + "203.0.113.9.443.198.51.100.7.60999"
                                         << kMib2 + conn.arg(4) + "203.0.113.9.443.198.51.100.7.61000 IpAddress 198.51.100.7";
    QTest::newRow("tcp-table-end")       << kMib2 + conn.arg(5) + "255" << kMib2 + "6.14.0 Counter32 614";
    QTest::newRow("tcpInErrs-lowered")   << kMib2 + "6.13.1.1" << kMib2 + conn.arg(1) + "127.0.0.1.7000.0.0.0.0.0 INTEGER 2";
    QTest::newRow("tcpInErrs-past-table") << kMib2 + "6.13.2.0" << kMib2 + "6.14.0 Counter32 614";
    QTest::newRow("udp-first")           << kMib2 + "7.0.1.1" << kMib2 + "7.1.0 Counter32 701";
    QTest::newRow("udp-table-start")     << kMib2 + "7.5.1.1" << kMib2 + "7.5.1.1.0.0.0.0.5353 IpAddress 0.0.0.0";
    QTest::newRow("udp-port-column")     << kMib2 + "7.5.1.1.127.0.0.1.161" << kMib2 + "7.5.1.2.0.0.0.0.5353 INTEGER 5353";
    const QString v4 = QStringLiteral("1.4.");
    const QString lo6 = QStringLiteral("2.16.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.1.");
    const QString any6 = QStringLiteral("2.16.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.");
    const QString doc6 = QStringLiteral("2.16.32.1.13.184.0.0.0.0.0.0.0.0.0.0.0.9.");
    const QString mapped6 = QStringLiteral("2.16.0.0.0.0.0.0.0.0.0.0.255.255.198.51.100.7.");
    QTest::newRow("udp-table-end")       << kMib2 + "7.5.1.2.127.0.0.1.161"
                                         << kMib2 + "7.7.1.8." + v4 + "0.0.0.0.5353." + v4 + "0.0.0.0.0.1 Gauge32 50";
    // The family-neutral tables: IPv4 rows, then IPv6 rows; no listener in
    // tcpConnectionTable; the process that holds each socket.
    QTest::newRow("tcpconn-start")       << kMib2 + "6.15.0"
                                         << kMib2 + "6.19.1.7." + v4 + "127.0.0.1.7000." + v4 + "127.0.0.1.50000 INTEGER 5";
    QTest::newRow("tcpconn-ipv6-run")    << kMib2 + "6.19.1.7.2"
                                         << kMib2 + "6.19.1.7." + lo6 + "50000." + lo6 + "7000 INTEGER 5";
    QTest::newRow("tcpconn-mapped-peer") << kMib2 + "6.19.1.7." + lo6 + "50000." + lo6 + "7000"
                                         << kMib2 + "6.19.1.7." + doc6 + "443." + mapped6 + "61000 INTEGER 11";
    QTest::newRow("tcpconn-process")     << kMib2 + "6.19.1.7." + doc6 + "443." + mapped6 + "61000"
                                         << kMib2 + "6.19.1.8." + v4 + "127.0.0.1.7000." + v4 + "127.0.0.1.50000 Gauge32 50";
    QTest::newRow("tcpconn-no-holder")   << kMib2 + "6.19.1.8." + lo6 + "50000." + lo6 + "7000"
                                         << kMib2 + "6.19.1.8." + doc6 + "443." + mapped6 + "61000 Gauge32 0";
    QTest::newRow("listener-start")      << kMib2 + "6.19.2"
                                         << kMib2 + "6.20.1.4." + v4 + "127.0.0.1.7000 Gauge32 50";
    QTest::newRow("listener-ipv6-run")   << kMib2 + "6.20.1.4.2"
                                         << kMib2 + "6.20.1.4." + any6 + "7001 Gauge32 100";
    QTest::newRow("listener-index-cut")  << kMib2 + "6.20.1.4." + any6 + "7001.0"
                                         << kMib2 + "6.20.1.4." + lo6 + "7000 Gauge32 100";
    QTest::newRow("after-tcp-tables")    << kMib2 + "6.20.1.4." + lo6 + "7000" << kMib2 + "7.1.0 Counter32 701";
    QTest::newRow("endpoint-ipv6-run")   << kMib2 + "7.7.1.8.2"
                                         << kMib2 + "7.7.1.8." + any6 + "5353." + any6 + "0.701 Gauge32 300";
    QTest::newRow("endpoint-connected")  << kMib2 + "7.7.1.8." + any6 + "5353." + any6 + "0.701"
                                         << kMib2 + "7.7.1.8." + lo6 + "6001." + lo6 + "6000.702 Gauge32 0";
    QTest::newRow("end-of-view")         << kMib2 + "7.7.1.8." + lo6 + "6001." + lo6 + "6000.702" << "END";
    QTest::newRow("past-mib2")           << "1.3.6.1.2.2" << "END";
    // clang-format on
}

void TstMib2View::getNext() {
    QFETCH(QString, request);
    QFETCH(QString, expected);
    TFakeSource source;
    mib2::TMib2View view(source);
    QCOMPARE(Answer(view, request), expected);
}

void TstMib2View::wholeViewInOrder() {
    TFakeSource source;
    mib2::TMib2View view(source);
    QStringList names;
    QString request = QStringLiteral("1.3.6.1.2.1");
    for (int i = 0; i < 200; ++i) {
        const QString answer = Answer(view, request);
        if (answer == QLatin1String("END"))
            break;
        request = answer.section(QLatin1Char(' '), 0, 0);
        names << request;
    }
    // 19 IP, 26 ICMP and 14 TCP scalars, 4 connections x 5 columns; 5
    // connections x 2 columns (3 IPv4, 2 IPv6), 3 listeners; 4 UDP scalars, 2
    // listeners x 2 columns, 5 endpoints (3 IPv4, 2 IPv6).
    QCOMPARE(names.size(), 19 + 26 + 14 + 4 * 5 + 5 * 2 + 3 + 4 + 2 * 2 + 5);
    for (int i = 1; i < names.size(); ++i) {
        const snmp::TOid a = Oid(names[i - 1]);
        const snmp::TOid b = Oid(names[i]);
        QVERIFY2(std::lexicographical_compare(a.arcs, a.arcs + a.length, b.arcs, b.arcs + b.length),
                 qPrintable(names[i - 1] + " then " + names[i]));
    }
    QCOMPARE(names.indexOf(kMib2 + "6.14.0"), names.indexOf(kMib2 + "6.12.0") + 21);
    // One read of each file for the whole walk, shared by the tables made from it.
    QCOMPARE(source.reads[1], 1);
    QCOMPARE(source.reads[3], 1);
    QCOMPARE(source.walks, 1);
    QCOMPARE(source.reads[5] + source.reads[6], 0);
}

void TstMib2View::missingFieldIsNotInView() {
    TFakeSource source;
    source.texts[0] = "Ip: Forwarding DefaultTTL ReasmReqds\nIp: 1 64 414\n";
    mib2::TMib2View view(source);
    QCOMPARE(Answer(view, kMib2 + "4.2.0"), kMib2 + "4.14.0 Counter32 414");
}

void TstMib2View::walkKeepsItsSnapshot() {
    TFakeSource source;
    mib2::TMib2View view(source);
    QString answer = Answer(view, kMib2 + "6.13.1.1");
    QCOMPARE(source.reads[1], 1);
    // Connections come and go while the walk goes on: it keeps its table.
    source.texts[1] = std::string(kTcpHeader) + "   0: 0100007F:0016 00000000:0000 0A" + kTail;
    int answers = 1;
    for (; answers < 50 && answer.startsWith(kMib2 + "6.13."); ++answers)
        answer = Answer(view, answer.section(QLatin1Char(' '), 0, 0));
    QCOMPARE(answers, 4 * 5 + 1);
    QCOMPARE(answer, kMib2 + "6.14.0 Counter32 614");
    QCOMPARE(source.reads[1], 1);
    // A request entering the table afresh sees the table as it is now.
    QCOMPARE(Answer(view, kMib2 + "6.13.1.1"), kMib2 + "6.13.1.1.127.0.0.1.22.0.0.0.0.0 INTEGER 2");
    QCOMPARE(source.reads[1], 2);
    // So does one that does not continue from the previous answer.
    QCOMPARE(Answer(view, kMib2 + "6.13.1.3"), kMib2 + "6.13.1.3.127.0.0.1.22.0.0.0.0.0 INTEGER 22");
    QCOMPARE(source.reads[1], 3);
}

void TstMib2View::countersReadOnlySnmp() {
    TFakeSource source;
    mib2::TMib2View view(source);
    QCOMPARE(Answer(view, kMib2 + "6.13.2.0"), kMib2 + "6.14.0 Counter32 614");
    QCOMPARE(Answer(view, kMib2 + "4.1.1.1"), kMib2 + "4.2.0 INTEGER 64");
    QCOMPARE(source.reads[0], 2);
    QCOMPARE(source.reads[1], 0);
    QCOMPARE(source.reads[2], 0);
}

void TstMib2View::unreadableFileFails() {
    for (int file = 0; file < 3; ++file) {
        TFakeSource source;
        source.fails[file] = true;
        mib2::TMib2View view(source);
        const QString request = kMib2 + QLatin1String(file == 0   ? "4.1.1.1"
                                                      : file == 1 ? "6.13.1.1"
                                                                  : "7.5.1.1");
        QCOMPARE(Answer(view, request), QStringLiteral("FAIL"));
    }
}

void TstMib2View::agentEntryPoints() {
    void *agent = dlopen(QVX_MIB2_AGENT, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(agent, dlerror());
    const auto init = reinterpret_cast<snmp::TInitFunction>(dlsym(agent, snmp::kInitName));
    const auto query = reinterpret_cast<snmp::TQueryFunction>(dlsym(agent, snmp::kQueryName));
    QVERIFY(init && query);
    void *trap = &trap;
    snmp::TOid supported{};
    QVERIFY(init(0, &trap, &supported));
    QVERIFY(trap == nullptr);
    QCOMPARE(Dotted(supported), QStringLiteral("1.3.6.1.2.1"));

    snmp::TVarBind bindings[2]{};
    bindings[0].name = Oid(kMib2 + "4.1.1.1");
    snmp::TVarBindList list{bindings, 1};
    int32_t status = -1, index = -1;
    QVERIFY(!query(snmp::kGet, &list, &status, &index)); // GETNEXT only
    QCOMPARE(status, snmp::kGenErr);
    list.count = 2;
    QVERIFY(!query(snmp::kGetNext, &list, &status, &index)); // one binding only
    list.count = 1;
    bindings[0].name.length = snmp::kMaxArcs + 1;
    QVERIFY(!query(snmp::kGetNext, &list, &status, &index));
    bindings[0].name = Oid(kMib2 + "4.1.1.1");
    QVERIFY(query(snmp::kGetNext, &list, &status, &index));
    QCOMPARE(status, snmp::kNoError);
    QCOMPARE(Dotted(bindings[0].name), kMib2 + "4.2.0");
    QCOMPARE(bindings[0].value.type, snmp::kInteger);
    bindings[0].name = Oid(QStringLiteral("1.3.6.1.2.2"));
    QVERIFY(query(snmp::kGetNext, &list, &status, &index)); // the end is an answer, not a failure
    QCOMPARE(bindings[0].value.type, snmp::kNull);
    QCOMPARE(status, snmp::kNoSuchName);
    dlclose(agent);
}

void TstMib2View::inetSocketLines_data() {
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected"); // "local port remote port state inode", or "" when left out

    // clang-format off
    QTest::newRow("v4-host-order")   << false << "   4: 097100CB:01BB 076433C6:EE48 06"
                                     << "cb007109 443 c6336407 61000 6 1";
    QTest::newRow("v6-words")        << true << "   0: B80D0120000000000000000009000000:01BB 00000000000000000000000001000000:C350 01"
                                     << "20010db8000000000000000000000009 443 00000000000000000000000000000001 50000 1 1";
    QTest::newRow("v6-mapped")       << true << "   0: 0000000000000000FFFF00000100007F:1B58 0000000000000000FFFF00000100007F:C350 01"
                                     << "00000000000000000000ffff7f000001 7000 00000000000000000000ffff7f000001 50000 1 1";
    QTest::newRow("v6-short-word")   << true << "   0: 0000000000000000000000001000000:1B58 00000000000000000000000000000000:0000 0A" << "";
    QTest::newRow("v6-as-v4")        << false << "   0: 00000000000000000000000001000000:1B58 00000000000000000000000000000000:0000 0A" << "";
    QTest::newRow("v4-as-v6")        << true << "   4: 097100CB:01BB 076433C6:EE48 06" << "";
    QTest::newRow("v6-header")       << true << "  sl  local_address                         remote_address" << "";
    // clang-format on
}

void TstMib2View::inetSocketLines() {
    QFETCH(bool, ipv6);
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QStringList got;
    for (const mib2::TInetSocket &s : mib2::ParseInetSockets(line.toStdString() + Tail(1), ipv6)) {
        const int octets = s.family == mib2::kInetIPv6 ? 16 : 4;
        got << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(QByteArray(reinterpret_cast<const char *>(s.local.data()), octets).toHex())
                   .arg(s.localPort)
                   .arg(QByteArray(reinterpret_cast<const char *>(s.remote.data()), octets).toHex())
                   .arg(s.remotePort)
                   .arg(s.kernelState)
                   .arg(s.inode);
    }
    QCOMPARE(got.join(QLatin1Char('|')), expected);
}

void TstMib2View::ipv6RunReadsItsFileOnly() {
    // A walk of the IPv6 rows never reads the IPv4 files, nor the other protocol's.
    TFakeSource source;
    mib2::TMib2View view(source);
    QString answer = Answer(view, kMib2 + "6.19.1.7.2");
    for (int i = 0; i < 10 && answer.startsWith(kMib2 + "6.19.1.7.2."); ++i)
        answer = Answer(view, answer.section(QLatin1Char(' '), 0, 0));
    QVERIFY2(answer.startsWith(kMib2 + "6.19.1.8.1.4."), qPrintable(answer));
    // ...until the walk goes on into the next column, which begins with the IPv4 rows.
    QCOMPARE(source.reads[3], 1);
    QCOMPARE(source.reads[1], 1);
    Answer(view, kMib2 + "7.7.1.8.2");
    QCOMPARE(source.reads[2], 0);
    QCOMPARE(source.reads[4], 1);
    QCOMPARE(source.walks, 2);

    // No IPv6 in the kernel: empty files, empty runs.
    source.texts[3].clear();
    source.texts[4].clear();
    QCOMPARE(Answer(view, kMib2 + "6.20.1.4.2"), kMib2 + "7.1.0 Counter32 701");
    QCOMPARE(source.reads[6], 1); // a walk of the listeners alone reads their part of tcp6
    QCOMPARE(source.reads[3], 1);
    QCOMPARE(Answer(view, kMib2 + "7.7.1.8.2"), QStringLiteral("END"));
    source.fails[3] = true;
    QCOMPARE(Answer(view, kMib2 + "6.20.1.4.2"), QStringLiteral("FAIL"));
}

void TstMib2View::ownerScan() {
    // This process's own sockets, found through /proc.
    const auto inodeOf = [](int fd) {
        struct stat st {};
        return fstat(fd, &st) == 0 ? uint64_t(st.st_ino) : 0;
    };
    int first[2];
    QVERIFY(socketpair(AF_UNIX, SOCK_STREAM, 0, first) == 0);
    mib2::TSocketOwnerScan scan;
    QCOMPARE(scan.Owner(inodeOf(first[0])), uint32_t(getpid()));
    QCOMPARE(scan.Owner(0), 0u);
    // A socket no process holds: not found, after one more pass from the start.
    QCOMPARE(scan.Owner(std::numeric_limits<uint64_t>::max()), 0u);
    // A socket made after the passes of this walk is found in the next walk.
    int later[2];
    QVERIFY(socketpair(AF_UNIX, SOCK_STREAM, 0, later) == 0);
    QCOMPARE(scan.Owner(inodeOf(later[1])), 0u);
    scan.WalkBegins();
    QCOMPARE(scan.Owner(inodeOf(later[1])), uint32_t(getpid()));
    QCOMPARE(scan.Owner(inodeOf(first[1])), uint32_t(getpid()));
    for (int fd : {first[0], first[1], later[0], later[1]})
        close(fd);
}

void TstMib2View::pastListeners_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("past");
    const QString header = QString::fromLatin1(kTcpHeader);
    const QString listen =
        QStringLiteral("   0: 0100007F:1B58 00000000:0000 0A") + QString::fromStdString(Tail(1));
    const QString established =
        QStringLiteral("   1: 0100007F:C350 0100007F:1B58 01") + QString::fromStdString(Tail(2));
    // clang-format off
    QTest::newRow("header-only")          << header << 0 << false;
    QTest::newRow("listeners-only")       << header + listen + listen << 0 << false;
    QTest::newRow("then-established")     << header + listen + established << 0 << true;
    QTest::newRow("established-cut")      << header + listen + established.left(20) << 0 << false;
    QTest::newRow("from-a-later-slice")   << header + listen + established << int(header.size() + listen.size()) << true;
    QTest::newRow("from-inside-a-line")   << header + established << int(header.size() + 5) << true;
    QTest::newRow("earlier-slice-unread") << header + established + listen << int(header.size() + established.size()) << false;
    // clang-format on
}

void TstMib2View::pastListeners() {
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(bool, past);
    const std::string bytes = text.toStdString();
    QCOMPARE(mib2::PastListeners(bytes, size_t(from)), past);
}

QTEST_APPLESS_MAIN(TstMib2View)
#include "tst_mib2view.moc"
