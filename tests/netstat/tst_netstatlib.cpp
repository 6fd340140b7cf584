#include "StubAgent.h"
#include "netstat/Usenetstatdll.h"
#include "netstatlib/ShortString.h"

#include <QtTest>

#include <cstring>
#include <dlfcn.h>
#include <thread>

// QVX_NetStat bound as the program binds it (Usenetstatdll, by export name),
// with a test agent beside it: a copy of the library in a directory of its own
// next to StubAgent built as the agent's file, so that the library loads the
// stub from its own directory. The test sets the stub's view and faults.
class TstNetStatLib : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void shortString_data();
    void shortString();
    void connectionRecord_data();
    void connectionRecord();
    void counters_data();
    void counters();
    void emptyTcpTable();
    void dataLock();
    void indexOutOfRange_data();
    void indexOutOfRange();
    void failures_data();
    void failures();
    void agentMissing_data();
    void agentMissing();
    void lockWaitsAtMost100ms();
    void refreshEnteredAgainIsRefused();
    void beforeInitData();
    void errorReport();
    void ipv6Snapshot();
    void ipv6Record();
    void ipv6Failures_data();
    void ipv6Failures();
    void ipv6DataLock();

private:
    QTemporaryDir m_root;
    QString m_stubDir;
    struct {
        TStubSetView setView;
        TStubSetInitResult setInitResult;
        TStubSetQueryFails setQueryFails;
        TStubHoldNextQuery holdNextQuery;
        TStubHolding holding;
        TStubRelease release;
        TStubCallDuringNextQuery callDuringNextQuery;
        TStubQueryCount queryCount;
    } m_stub{};
};

namespace U = Usenetstatdll;

namespace {

snmp::TOid Oid(std::initializer_list<uint32_t> arcs) {
    snmp::TOid oid{};
    for (uint32_t a : arcs)
        oid.arcs[oid.length++] = a;
    return oid;
}

TStubVar Number(const snmp::TOid &name, uint8_t type, uint32_t number) {
    TStubVar v{name, {}};
    v.value.type = type;
    v.value.number = number;
    return v;
}

TStubVar Address(const snmp::TOid &name, std::array<uint8_t, 4> octets) {
    TStubVar v{name, {}};
    v.value.type = snmp::kIpAddress;
    v.value.octetCount = 4;
    std::copy(octets.begin(), octets.end(), v.value.octets);
    return v;
}

struct TConn {
    std::array<uint8_t, 4> local;
    uint32_t localPort;
    std::array<uint8_t, 4> remote;
    uint32_t remotePort;
    int32_t state;
};

snmp::TOid Column(uint32_t group, uint32_t column, std::initializer_list<uint32_t> index) {
    snmp::TOid oid = Oid({1, 3, 6, 1, 2, 1, group, group == 6 ? 13u : 5u, 1, column});
    for (uint32_t a : index)
        oid.arcs[oid.length++] = a;
    return oid;
}

// The five columns of tcpConnTable for these connections.
void AddTcpTable(QList<TStubVar> &view, const QList<TConn> &conns) {
    for (const TConn &c : conns) {
        const auto &l = c.local;
        const auto &r = c.remote;
        const std::initializer_list<uint32_t> index = {l[0], l[1], l[2], l[3], c.localPort,
                                                       r[0], r[1], r[2], r[3], c.remotePort};
        view << Number(Column(6, 1, index), snmp::kInteger, static_cast<uint32_t>(c.state))
             << Address(Column(6, 2, index), l) << Number(Column(6, 3, index), snmp::kInteger, c.localPort)
             << Address(Column(6, 4, index), r) << Number(Column(6, 5, index), snmp::kInteger, c.remotePort);
    }
}

void AddUdpTable(QList<TStubVar> &view, const QList<std::pair<std::array<uint8_t, 4>, uint32_t>> &listeners) {
    for (const auto &[a, port] : listeners) {
        const std::initializer_list<uint32_t> index = {a[0], a[1], a[2], a[3], port};
        view << Address(Column(7, 1, index), a) << Number(Column(7, 2, index), snmp::kInteger, port);
    }
}

// Every scalar instance g.n.0 of the four groups, worth g * 100 + n, except
// tcpMaxConn: INTEGER -1.
void AddScalars(QList<TStubVar> &view) {
    const std::pair<uint32_t, QList<uint32_t>> groups[] = {
        {4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}},
        {6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}},
        {7, {1, 2, 3, 4}},
    };
    for (const auto &[g, numbers] : groups)
        for (uint32_t n : numbers) {
            const bool integer = (g == 4 && (n <= 2 || n == 13)) || (g == 6 && n <= 4);
            const uint8_t type = integer            ? snmp::kInteger
                                 : g == 6 && n == 9 ? snmp::kGauge32
                                                    : snmp::kCounter32;
            view << Number(Oid({1, 3, 6, 1, 2, 1, g, n, 0}), type,
                           g == 6 && n == 4 ? 0xFFFFFFFFu : g * 100 + n);
        }
}

// An endpoint of a family-neutral index: InetAddressType, the address's
// length and octets, the port.
QList<uint32_t> Endpoint(const QByteArray &octets, uint32_t port) {
    QList<uint32_t> arcs = {octets.size() == 16 ? 2u : 1u, static_cast<uint32_t>(octets.size())};
    for (char c : octets)
        arcs << static_cast<uint8_t>(c);
    return arcs << port;
}

// An IPv6 address from hex, "20010db8000000000000000000000001".
QByteArray V6(const char *hex) {
    return QByteArray::fromHex(hex);
}

snmp::TOid InetName(std::initializer_list<uint32_t> column, const QList<uint32_t> &index) {
    snmp::TOid oid = Oid({1, 3, 6, 1, 2, 1});
    for (uint32_t a : column)
        oid.arcs[oid.length++] = a;
    for (uint32_t a : index)
        oid.arcs[oid.length++] = a;
    return oid;
}

// A connection in tcpConnectionTable (state and process columns).
void AddConnection(QList<TStubVar> &view, const QList<uint32_t> &local, const QList<uint32_t> &remote,
                   int32_t state) {
    view << Number(InetName({6, 19, 1, 7}, local + remote), snmp::kInteger, static_cast<uint32_t>(state))
         << Number(InetName({6, 19, 1, 8}, local + remote), snmp::kGauge32, 4242);
}

void AddListener(QList<TStubVar> &view, const QList<uint32_t> &local) {
    view << Number(InetName({6, 20, 1, 4}, local), snmp::kGauge32, 4242);
}

void AddEndpoint(QList<TStubVar> &view, const QList<uint32_t> &local, const QList<uint32_t> &remote,
                 uint32_t instance) {
    view << Number(InetName({7, 7, 1, 8}, local + remote + QList<uint32_t>{instance}), snmp::kGauge32, 4242);
}

// The stub's view, sorted by name as an agent serves it.
void SetSortedView(TStubSetView setView, QList<TStubVar> view) {
    std::sort(view.begin(), view.end(), [](const TStubVar &a, const TStubVar &b) {
        return std::lexicographical_compare(a.name.arcs, a.name.arcs + a.name.length, b.name.arcs,
                                            b.name.arcs + b.name.length);
    });
    setView(view.data(), static_cast<int32_t>(view.size()));
}

// The rows of the IPv6 snapshot as "protocol local port remote port state".
QStringList Ipv6Rows() {
    QStringList rows;
    for (int i = 0; i < U::NBofIPv6Connection(); ++i) {
        TIPv6ConnectionRecord r;
        U::GetIPv6ConnectionNB(&r, i);
        const auto text = [](const uint8_t *field) {
            return QString::fromLatin1(reinterpret_cast<const char *>(field) + 1, field[0]);
        };
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(text(r.protocol), text(r.localAddress))
                    .arg(r.localPort)
                    .arg(text(r.remoteAddress))
                    .arg(r.remotePort)
                    .arg(text(r.stateName));
    }
    return rows;
}

// The table of the record tests: a listener that the agent gives a remote
// port, states 0 and 13, an address whose first octet is above 127, and a
// UDP listener.
const QList<TConn> kConns = {
    {{127, 0, 0, 1}, 7000, {0, 0, 0, 0}, 4321, 2},
    {{127, 0, 0, 1}, 7001, {127, 0, 0, 1}, 50000, 0},
    {{127, 0, 0, 1}, 7002, {127, 0, 0, 1}, 50001, 13},
    {{203, 0, 113, 9}, 443, {198, 51, 100, 7}, 61000, 5},
};

QList<TStubVar> StandardView() {
    QList<TStubVar> view;
    AddScalars(view);
    AddTcpTable(view, kConns);
    AddUdpTable(view, {{{0, 0, 0, 0}, 5353}});
    return view;
}

template <typename T> T Resolve(void *library, const char *name) {
    return reinterpret_cast<T>(dlsym(library, name));
}

struct TFailure {
    int32_t errorClass;
    QString message;
};

TFailure LastFailure() {
    char text[256];
    const int32_t c = U::GetNetStatError(text, sizeof text);
    return {c, QString::fromLatin1(text)};
}

QByteArray ShortString(const QByteArray &text, int capacity) {
    QByteArray bytes(capacity + 1, '\0');
    const int n = std::min<int>(text.size(), capacity);
    bytes[0] = static_cast<char>(n);
    bytes.replace(1, n, text.left(n));
    return bytes;
}

QByteArray Le32(int32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}

// The record export of a counter group (4 IP, 5 ICMP, 6 TCP, 7 UDP).
netstat::TGetStatsNB StatsGetter(int group) {
    return group == 4   ? U::GetIPStatsNB
           : group == 5 ? U::GetICMPStatsNB
           : group == 6 ? U::GetTCPStatsNB
                        : U::GetUDPStatsNB;
}

template <typename R> QByteArray Bytes(const R &record) {
    return QByteArray(reinterpret_cast<const char *>(&record), sizeof record);
}

template <typename R> R Poisoned() {
    R record;
    std::memset(&record, 0xA5, sizeof record);
    return record;
}

bool CopyFile(const QString &from, const QString &to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

void TstNetStatLib::initTestCase() {
    QVERIFY(m_root.isValid());
    // Three directories, each with its own copy of the library: the stub as
    // the agent; no agent at all; an agent without its query entry point.
    const QDir root(m_root.path());
    for (const char *dir : {"stub", "noagent", "noquery"}) {
        QVERIFY(root.mkdir(QLatin1String(dir)));
        QVERIFY(CopyFile(QStringLiteral(QVX_NETSTAT_LIBRARY),
                         root.filePath(QLatin1String(dir) + "/QVX_NetStat.so")));
    }
    m_stubDir = root.filePath(QStringLiteral("stub"));
    const QString agent = m_stubDir + QLatin1Char('/') + QLatin1String(snmp::kAgentFileName);
    QVERIFY(CopyFile(QStringLiteral(QVX_STUB_AGENT), agent));
    QVERIFY(CopyFile(QStringLiteral(QVX_STUB_AGENT_NO_QUERY),
                     root.filePath(QStringLiteral("noquery/") + QLatin1String(snmp::kAgentFileName))));

    // The same path as the library uses: the same loaded stub.
    void *stub = dlopen(QFile::encodeName(agent).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(stub, dlerror());
    m_stub.setView = Resolve<TStubSetView>(stub, "StubSetView");
    m_stub.setInitResult = Resolve<TStubSetInitResult>(stub, "StubSetInitResult");
    m_stub.setQueryFails = Resolve<TStubSetQueryFails>(stub, "StubSetQueryFails");
    m_stub.holdNextQuery = Resolve<TStubHoldNextQuery>(stub, "StubHoldNextQuery");
    m_stub.holding = Resolve<TStubHolding>(stub, "StubHolding");
    m_stub.release = Resolve<TStubRelease>(stub, "StubRelease");
    m_stub.callDuringNextQuery = Resolve<TStubCallDuringNextQuery>(stub, "StubCallDuringNextQuery");
    m_stub.queryCount = Resolve<TStubQueryCount>(stub, "StubQueryCount");
    QVERIFY(m_stub.setView && m_stub.queryCount);
}

void TstNetStatLib::init() {
    QVERIFY(U::LoadAllNetStatFunctionsFrom(m_stubDir));
    QVERIFY(U::NetStatLibraryLoaded());
    QCOMPARE(U::MissingNetStatExports(), QStringList());
    const QList<TStubVar> view = StandardView();
    m_stub.setView(view.data(), static_cast<int32_t>(view.size()));
    m_stub.setInitResult(1);
    m_stub.setQueryFails(0);
    U::INITDATA();
    QCOMPARE(U::GetNetStatError(nullptr, 0), netstat::kNoError);
}

void TstNetStatLib::cleanup() {
    U::UnLockDATA();
    U::FREEDATA();
}

void TstNetStatLib::shortString_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QByteArray>("expected");

    // clang-format off
    QTest::newRow("empty")          << QByteArray()       << 3  << QByteArray::fromHex("00 000000");
    QTest::newRow("fits")           << QByteArray("TC")   << 3  << QByteArray::fromHex("02 5443 00");
    QTest::newRow("exact-capacity") << QByteArray("TCP")  << 3  << QByteArray::fromHex("03 544350");
    QTest::newRow("longer-is-cut")  << QByteArray("TCPX") << 3  << QByteArray::fromHex("03 544350");
    QTest::newRow("address-16")     << QByteArray("255.255.255.255") << 16
        << QByteArray::fromHex("0f 3235352e3235352e3235352e323535 00");
    QTest::newRow("cut-at-255")     << QByteArray(300, 'x') << 255
        << QByteArray(1, '\xff') + QByteArray(255, 'x');
    // clang-format on
}

void TstNetStatLib::shortString() {
    QFETCH(QByteArray, text);
    QFETCH(int, capacity);
    QFETCH(QByteArray, expected);
    QByteArray field(capacity + 1, '\x5a');
    WriteShortString(reinterpret_cast<uint8_t *>(field.data()), static_cast<size_t>(capacity),
                     std::string_view(text.constData(), static_cast<size_t>(text.size())));
    QCOMPARE(field.toHex(' '), expected.toHex(' '));
}

void TstNetStatLib::connectionRecord_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("protocol");
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<int>("localPort");
    QTest::addColumn<QByteArray>("remote");
    QTest::addColumn<int>("remotePort");
    QTest::addColumn<QByteArray>("state");

    // clang-format off
    QTest::newRow("listen-remote-port-is-0") << 0 << QByteArray("TCP") << QByteArray("127.0.0.1") << 7000
                                             << QByteArray("0.0.0.0") << 0 << QByteArray("LISTEN");
    QTest::newRow("state-0-unknown")         << 1 << QByteArray("TCP") << QByteArray("127.0.0.1") << 7001
                                             << QByteArray("127.0.0.1") << 50000 << QByteArray("UNKNOWN");
    QTest::newRow("state-13-unknown")        << 2 << QByteArray("TCP") << QByteArray("127.0.0.1") << 7002
                                             << QByteArray("127.0.0.1") << 50001 << QByteArray("UNKNOWN");
    QTest::newRow("high-first-octet")        << 3 << QByteArray("TCP") << QByteArray("203.0.113.9") << 443
                                             << QByteArray("198.51.100.7") << 61000 << QByteArray("ESTABLISHED");
    QTest::newRow("udp-listener")            << 4 << QByteArray("UDP") << QByteArray("0.0.0.0") << 5353
                                             << QByteArray("0.0.0.0") << 0 << QByteArray("LISTEN");
    // clang-format on
}

void TstNetStatLib::connectionRecord() {
    QFETCH(int, index);
    QFETCH(QByteArray, protocol);
    QFETCH(QByteArray, local);
    QFETCH(int, localPort);
    QFETCH(QByteArray, remote);
    QFETCH(int, remotePort);
    QFETCH(QByteArray, state);

    const int before = m_stub.queryCount();
    QVERIFY(U::UpdateIPConnectionList());
    // One query per table cell, and one past the end of each table.
    QCOMPARE(m_stub.queryCount() - before, 4 * 5 + 1 + 1 * 2 + 1);
    U::LockDATA();
    QCOMPARE(U::NBofConnection(), 5);
    TConnectionRecord record = Poisoned<TConnectionRecord>();
    U::GetConnectionNB(&record, index);
    QCOMPARE(LastFailure().errorClass, netstat::kNoError);

    const QByteArray expected = ShortString(protocol, 3) + ShortString(local, 16) + QByteArray(3, '\0') +
                                Le32(localPort) + ShortString(remote, 16) + QByteArray(3, '\0') +
                                Le32(remotePort) + ShortString(state, 255);
    QCOMPARE(expected.size(), 308);
    QCOMPARE(Bytes(record).toHex(' '), expected.toHex(' '));
    if (index == 3) {
        // The same bytes written out, offsets 0 to 51.
        const QByteArray head =
            QByteArray::fromHex("03 544350"                            // 0 protocol
                                "0b 3230332e302e3131332e39 0000000000" // 4 local address
                                "000000"                               // 21 padding
                                "bb010000"                             // 24 local port 443
                                "0c 3139382e35312e3130302e37 00000000" // 28 remote address
                                "000000"                               // 45 padding
                                "48ee0000");                           // 48 remote port 61000
        QCOMPARE(Bytes(record).left(52).toHex(' '), head.toHex(' '));
    }
}

void TstNetStatLib::counters_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<uint>("value");

    // The stub's scalar g.n.0 is worth g * 100 + n: the value shows which
    // object the counter's request reached.
    // clang-format off
    struct Row { int group; const char *name; const char *description; uint value; };
    const Row rows[] = {
        {7, "udpInDatagrams", "Datagrams Received", 701}, {7, "udpNoPorts", "No Ports", 702},
        {7, "udpInErrors", "Receive Errors", 703}, {7, "udpOutDatagrams", "Datagrams Sent", 704},
        {6, "tcpRtoAlgorithm", "R to Algorithm", 601}, {6, "tcpRtoMin", "R to Min", 602},
        {6, "tcpRtoMax", "R to Max", 603}, {6, "tcpMaxConn", "Max Connections", 0xFFFFFFFFu},
        {6, "tcpActiveOpens", "Active Opens", 605}, {6, "tcpPassiveOpens", "Passive Opens", 606},
        {6, "tcpAttemptsFails", "Failed Connection Attempts", 607}, {6, "tcpEstabResets", "Reset Connections", 608},
        {6, "tcpCurrEstab", "Current Connections", 609}, {6, "tcpInSegs", "Segments Received", 610},
        {6, "tcpOutSegs", "Segments Sent", 611}, {6, "tcpRetransSegs", "Segments Retransmitted", 612},
        // Asked past the connection table: not the first connection's state.
        {6, "tcpInErrs", "Receive Errors", 614}, {6, "tcpOutRsts", "Output Rsts", 615},
        {4, "ipDefaultTTL", "Default TTL", 402}, {4, "ipInReceives", "Packets Received", 403},
        {4, "ipInHdrErrors", "Received Header Errors", 404}, {4, "ipInAddrErrors", "Received Address Errors", 405},
        {4, "ipForwDatagrams", "Datagrams Forwarded", 406}, {4, "ipInUnknownProtos", "Unknown Protocols Received", 407},
        {4, "ipInDiscards", "Received Packets Discarded", 408}, {4, "ipInDelivers", "Received Packets Delivered", 409},
        {4, "ipOutRequests", "Output Requests", 410}, {4, "ipOutDiscards", "Discarded Output Packets", 411},
        {4, "ipOutNoRoutes", "Output Packet No Route", 412}, {4, "ipReasmTimeout", "Reassembly Timeout", 413},
        {4, "ipReasmReqds", "Reassembly Required", 414}, {4, "ipReasmOKs", "Reassembly Successful", 415},
        {4, "ipReasmFails", "Reassembly Failures", 416}, {4, "ipFragOKs", "Datagrams Successfully Fragmented", 417},
        {4, "ipFragFails", "Datagrams Failing Fragmentation", 418}, {4, "ipFragCreates", "Fragments Created", 419},
        {5, "icmpInMsgs", "Messages", 501}, {5, "icmpInErrors", "Errors", 502},
        {5, "icmpInDestUnreachs", "Destination Unreachable", 503}, {5, "icmpInTimeExcds", "Time Exceeded", 504},
        {5, "icmpInParmProbs", "Parameter Problems", 505}, {5, "icmpInSrcQuenchs", "Source Quenches", 506},
        {5, "icmpInRedirects", "Redirects", 507}, {5, "icmpInEchos", "Echos", 508},
        {5, "icmpInEchoReps", "Echo Replies", 509}, {5, "icmpInTimestamps", "Timestamps", 510},
        {5, "icmpInTimestampReps", "Timestamp Replies", 511}, {5, "icmpInAddrMasks", "Address Masks", 512},
        {5, "icmpInAddrMaskReps", "Address Mask Replies", 513},
        {5, "icmpOutMsgs", "Messages", 514}, {5, "icmpOutErrors", "Errors", 515},
        {5, "icmpOutDestUnreachs", "Destination Unreachable", 516}, {5, "icmpOutTimeExcds", "Time Exceeded", 517},
        {5, "icmpOutParmProbs", "Parameter Problems", 518}, {5, "icmpOutSrcQuenchs", "Source Quenches", 519},
        {5, "icmpOutRedirects", "Redirects", 520}, {5, "icmpOutEchos", "Echos", 521},
        {5, "icmpOutEchoReps", "Echo Replies", 522}, {5, "icmpOutTimestamps", "Timestamps", 523},
        {5, "icmpOutTimestampReps", "Timestamp Replies", 524}, {5, "icmpOutAddrMasks", "Address Masks", 525},
        {5, "icmpOutAddrMaskReps", "Address Mask Replies", 526},
    };
    // clang-format on
    QHash<int, int> next;
    for (const Row &r : rows) {
        const int index = next[r.group]++;
        QTest::addRow("%s-%d-%s",
                      r.group == 4   ? "ip"
                      : r.group == 5 ? "icmp"
                      : r.group == 6 ? "tcp"
                                     : "udp",
                      index, r.name)
            << r.group << index << QByteArray(r.name) << QByteArray(r.description) << r.value;
    }
}

void TstNetStatLib::counters() {
    QFETCH(int, group);
    QFETCH(int, index);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, description);
    QFETCH(uint, value);

    QCOMPARE(U::NBofUDPStats(), 4);
    QCOMPARE(U::NBofTCPStats(), 14);
    QCOMPARE(U::NBofIPStats(), 18);
    QCOMPARE(U::NBofICMPStats(), 26);
    QVERIFY(U::UpdateStatsList());
    U::LockDATA();
    const netstat::TGetStatsNB get = StatsGetter(group);
    TCounterRecord record = Poisoned<TCounterRecord>();
    const int before = m_stub.queryCount();
    get(&record, index);
    QCOMPARE(m_stub.queryCount() - before, 1); // one live query, nothing cached
    QCOMPARE(LastFailure().errorClass, netstat::kNoError);
    const QByteArray expected =
        ShortString(name, 255) + Le32(static_cast<int32_t>(value)) + ShortString(description, 255);
    QCOMPARE(Bytes(record).toHex(' '), expected.toHex(' '));
}

void TstNetStatLib::emptyTcpTable() {
    QList<TStubVar> view;
    AddScalars(view);
    AddUdpTable(view, {{{0, 0, 0, 0}, 68}, {{127, 0, 0, 1}, 53}});
    m_stub.setView(view.data(), static_cast<int32_t>(view.size()));
    QVERIFY(U::UpdateIPConnectionList());
    QCOMPARE(U::NBofConnection(), 2);
    for (int i = 0; i < 2; ++i) {
        TConnectionRecord record;
        U::GetConnectionNB(&record, i);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(record.protocol) + 1, record.protocol[0]),
                 QByteArray("UDP"));
    }
}

void TstNetStatLib::dataLock() {
    QVERIFY(U::UpdateIPConnectionList());
    QCOMPARE(U::NBofConnection(), 5);
    U::LockDATA();
    // The table changes in the agent, but a locked snapshot is kept.
    QList<TStubVar> view;
    AddScalars(view);
    AddUdpTable(view, {{{0, 0, 0, 0}, 68}});
    m_stub.setView(view.data(), static_cast<int32_t>(view.size()));
    const int before = m_stub.queryCount();
    QVERIFY(!U::UpdateIPConnectionList());
    QVERIFY(!U::UpdateStatsList());
    QCOMPARE(LastFailure().errorClass, netstat::kNoError); // refused, not failed
    QCOMPARE(m_stub.queryCount(), before);
    QCOMPARE(U::NBofConnection(), 5);
    TConnectionRecord record;
    U::GetConnectionNB(&record, 4);
    QCOMPARE(record.localPort, 5353);
    U::UnLockDATA();
    QVERIFY(U::UpdateStatsList());
    QVERIFY(U::UpdateIPConnectionList());
    QCOMPARE(U::NBofConnection(), 1);
}

void TstNetStatLib::indexOutOfRange_data() {
    QTest::addColumn<int>("table"); // 0 connections, 4..7 the counter groups
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");

    QTest::newRow("connection-minus-1") << 0 << -1 << "List index out of bounds (-1)";
    QTest::newRow("connection-count") << 0 << 5 << "List index out of bounds (5)";
    QTest::newRow("ip-count") << 4 << 18 << "List index out of bounds (18)";
    QTest::newRow("icmp-minus-1") << 5 << -1 << "List index out of bounds (-1)";
    QTest::newRow("tcp-count") << 6 << 14 << "List index out of bounds (14)";
    QTest::newRow("udp-large") << 7 << 2147483647 << "List index out of bounds (2147483647)";
}

void TstNetStatLib::indexOutOfRange() {
    QFETCH(int, table);
    QFETCH(int, index);
    QFETCH(QString, message);
    QVERIFY(U::UpdateIPConnectionList());
    const int before = m_stub.queryCount();
    QByteArray untouched, after;
    if (table == 0) {
        TConnectionRecord record = Poisoned<TConnectionRecord>();
        untouched = Bytes(record);
        U::GetConnectionNB(&record, index);
        after = Bytes(record);
    } else {
        TCounterRecord record = Poisoned<TCounterRecord>();
        untouched = Bytes(record);
        StatsGetter(table)(&record, index);
        after = Bytes(record);
    }
    const TFailure f = LastFailure();
    QCOMPARE(f.errorClass, netstat::kListError);
    QCOMPARE(f.message, message);
    QVERIFY(after == untouched);
    QCOMPARE(m_stub.queryCount(), before); // no agent query for a bad index
}

void TstNetStatLib::failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("errorClass");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rowsLeft"); // rows of a failed refresh; -1 for a counter read

    QTest::newRow("walk-query-fails")
        << "query-fails" << netstat::kConnListRefreshError << "SNMP query failed." << 0;
    QTest::newRow("counter-query-fails")
        << "query-fails" << netstat::kNetstatError << "SNMP query failed." << -1;
    QTest::newRow("counter-ipaddress")
        << "counter-ipaddress" << netstat::kNetstatError << "Unexpected result type" << -1;
    // Only the state column, then the end of the view: the rows made stay.
    QTest::newRow("tcp-null-mid-walk") << "tcp-null-mid-walk" << netstat::kConnListRefreshError
                                       << "Unexpected end of query results encountered." << 2;
    QTest::newRow("udp-null-mid-walk") << "udp-null-mid-walk" << netstat::kConnListRefreshError
                                       << "Unexpected end of query results encountered." << 4 + 1;
    // The local address column has one entry more than the state column.
    QTest::newRow("column-too-long") << "column-too-long" << netstat::kListError
                                     << "List index out of bounds (4)" << 4;
}

void TstNetStatLib::failures() {
    QFETCH(QString, fault);
    QFETCH(int, errorClass);
    QFETCH(QString, message);
    QFETCH(int, rowsLeft);

    QList<TStubVar> view;
    if (fault == QLatin1String("query-fails")) {
        m_stub.setQueryFails(1);
    } else if (fault == QLatin1String("counter-ipaddress")) {
        view << Address(Oid({1, 3, 6, 1, 2, 1, 6, 1, 0}), {10, 0, 0, 1});
    } else if (fault == QLatin1String("tcp-null-mid-walk")) {
        view << Number(Column(6, 1, {127, 0, 0, 1, 1, 0, 0, 0, 0, 0}), snmp::kInteger, 2)
             << Number(Column(6, 1, {127, 0, 0, 1, 2, 0, 0, 0, 0, 0}), snmp::kInteger, 2);
    } else if (fault == QLatin1String("udp-null-mid-walk")) {
        AddTcpTable(view, kConns);
        view << Address(Column(7, 1, {0, 0, 0, 0, 68}), {0, 0, 0, 0});
    } else if (fault == QLatin1String("column-too-long")) {
        AddTcpTable(view, kConns);
        view << Address(Column(6, 2, {255, 0, 0, 0, 1, 0, 0, 0, 0, 0}), {255, 0, 0, 0});
    }
    if (!view.isEmpty())
        m_stub.setView(view.data(), static_cast<int32_t>(view.size()));

    if (rowsLeft < 0) {
        TCounterRecord record = Poisoned<TCounterRecord>();
        const QByteArray untouched = Bytes(record);
        U::GetTCPStatsNB(&record, 0);
        QVERIFY(Bytes(record) == untouched);
    } else {
        QVERIFY(!U::UpdateIPConnectionList());
    }
    const TFailure f = LastFailure();
    QCOMPARE(f.errorClass, errorClass);
    QCOMPARE(f.message, message);
    if (rowsLeft >= 0)
        QCOMPARE(U::NBofConnection(), rowsLeft);
}

void TstNetStatLib::agentMissing_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("message");
    QTest::newRow("no-agent-file") << "noagent"
                                   << "SNMP extension agent library is not available.";
    QTest::newRow("no-query-entry") << "noquery"
                                    << "SNMP extension agent library is not available.";
    QTest::newRow("init-false") << "stub"
                                << "Error initializing SNMP extension agent.";
}

void TstNetStatLib::agentMissing() {
    QFETCH(QString, dir);
    QFETCH(QString, message);
    U::FREEDATA();
    QVERIFY(U::LoadAllNetStatFunctionsFrom(QDir(m_root.path()).filePath(dir)));
    m_stub.setInitResult(0);
    U::INITDATA();
    const TFailure f = LastFailure();
    QCOMPARE(f.errorClass, netstat::kConnListError);
    QCOMPARE(f.message, message);
    // Nothing was created: the exports refuse instead of crashing.
    QVERIFY(!U::UpdateIPConnectionList());
    QCOMPARE(U::NBofConnection(), 0);
    QCOMPARE(U::NBofTCPStats(), 0);
}

void TstNetStatLib::lockWaitsAtMost100ms() {
    bool otherResult = false;
    m_stub.holdNextQuery();
    std::thread other([&otherResult] { otherResult = U::UpdateIPConnectionList(); });
    QTRY_VERIFY_WITH_TIMEOUT(m_stub.holding(), 5000);
    QElapsedTimer timer;
    timer.start();
    const bool result = U::UpdateIPConnectionList();
    const qint64 waited = timer.elapsed();
    const TFailure f = LastFailure();
    m_stub.release();
    other.join();
    QVERIFY(!result);
    QCOMPARE(f.errorClass, netstat::kConnListLockError);
    QCOMPARE(f.message, QStringLiteral("Connection list lock failure"));
    QVERIFY2(waited >= 90, qPrintable(QString::number(waited)));
    QVERIFY(otherResult); // the refresh holding the lock went on
    QCOMPARE(U::NBofConnection(), 5);
}

namespace {
QList<bool> NestedResults;
QList<TFailure> NestedFailures;
void RefreshTwiceFromAgent() {
    for (int i = 0; i < 2; ++i) {
        NestedResults << U::UpdateIPConnectionList();
        NestedFailures << LastFailure();
    }
}
} // namespace

void TstNetStatLib::refreshEnteredAgainIsRefused() {
    // A refresh entered again from the thread running one (here from inside
    // an agent query) is refused every time, and the running one goes on.
    NestedResults.clear();
    NestedFailures.clear();
    m_stub.callDuringNextQuery(&RefreshTwiceFromAgent);
    QVERIFY(U::UpdateIPConnectionList());
    QCOMPARE(LastFailure().errorClass, netstat::kNoError);
    QCOMPARE(NestedResults, QList<bool>({false, false}));
    for (const TFailure &f : NestedFailures) {
        QCOMPARE(f.errorClass, netstat::kConnListError);
        QCOMPARE(f.message, QStringLiteral("Requested operation is not supported in the current state."));
    }
    QCOMPARE(U::NBofConnection(), 5);
}

void TstNetStatLib::beforeInitData() {
    U::FREEDATA();
    const QString notNow = QStringLiteral("Requested operation is not supported in the current state.");
    QVERIFY(!U::UpdateIPConnectionList());
    QCOMPARE(LastFailure().message, notNow);
    QCOMPARE(U::NBofConnection(), 0);
    QCOMPARE(U::NBofICMPStats(), 0);
    QCOMPARE(LastFailure().errorClass, netstat::kConnListError);
    TCounterRecord record = Poisoned<TCounterRecord>();
    const QByteArray untouched = Bytes(record);
    U::GetIPStatsNB(&record, 0);
    QVERIFY(Bytes(record) == untouched);
    QCOMPARE(LastFailure().message, notNow);
    QVERIFY(U::UpdateStatsList()); // reads no object
}

void TstNetStatLib::errorReport() {
    TConnectionRecord record;
    U::GetConnectionNB(&record, 99);
    char text[5];
    QCOMPARE(U::GetNetStatError(text, sizeof text), netstat::kListError);
    QCOMPARE(QByteArray(text), QByteArray("List")); // cut, ended by a zero byte
    QCOMPARE(U::GetNetStatError(nullptr, 0), netstat::kListError);
    QCOMPARE(LastFailure().errorClass, netstat::kListError); // reading does not clear
    QCOMPARE(U::NBofConnection(), 0);                        // the next export does
    QCOMPARE(LastFailure().errorClass, netstat::kNoError);
    QCOMPARE(LastFailure().message, QString());
}

void TstNetStatLib::ipv6Snapshot() {
    const QByteArray any = V6("00000000000000000000000000000000");
    const QByteArray loop = V6("00000000000000000000000000000001");
    const QByteArray doc = V6("20010db8000000000000000000000001");
    const QByteArray mapped = V6("00000000000000000000ffff7f000001");
    const QByteArray ipv4 = QByteArray::fromHex("7f000001");
    QList<TStubVar> view = StandardView();
    // IPv4 rows of the same tables are left to the IPv4 snapshot.
    AddConnection(view, Endpoint(ipv4, 80), Endpoint(ipv4, 50000), 5);
    AddListener(view, Endpoint(QByteArray(4, '\0'), 22));
    AddEndpoint(view, Endpoint(QByteArray(4, '\0'), 68), Endpoint(QByteArray(4, '\0'), 0), 7);
    AddConnection(view, Endpoint(doc, 443), Endpoint(V6("20010db8000000010001000100010001"), 61000), 5);
    AddConnection(view, Endpoint(loop, 7000), Endpoint(loop, 50001), 11);
    AddConnection(view, Endpoint(mapped, 7002), Endpoint(mapped, 50002), 8);
    AddConnection(view, Endpoint(V6("20010db8000000000001000000000001"), 1), Endpoint(any, 0), 13);
    AddListener(view, Endpoint(any, 7001));
    AddListener(view, Endpoint(loop, 7000));
    AddEndpoint(view, Endpoint(any, 5353), Endpoint(any, 0), 11);
    AddEndpoint(view, Endpoint(any, 5353), Endpoint(any, 0), 12);      // two sockets, one endpoint
    AddEndpoint(view, Endpoint(loop, 6001), Endpoint(loop, 6000), 13); // connected: no listener
    AddEndpoint(view, Endpoint(doc, 6002), Endpoint(any, 0), 14);
    SetSortedView(m_stub.setView, view);

    QVERIFY(U::UpdateIPConnectionList());
    const int ipv4Rows = U::NBofConnection();
    const int before = m_stub.queryCount();
    QVERIFY(U::UpdateIPv6ConnectionList());
    QCOMPARE(LastFailure().errorClass, netstat::kNoError);
    // One request per row, and one past each of the three runs.
    QCOMPARE(m_stub.queryCount() - before, 4 + 2 + 4 + 3);
    QCOMPARE(U::NBofConnection(), ipv4Rows); // the IPv4 snapshot is another one
    // TCP in the order of the endpoints (a listener before the connections of
    // its address and port), then the UDP listeners; RFC 5952 texts.
    QCOMPARE(Ipv6Rows(), QStringList({
                             "TCP :: 7001 :: 0 LISTEN",
                             "TCP ::1 7000 :: 0 LISTEN",
                             "TCP ::1 7000 ::1 50001 TIME_WAIT",
                             "TCP ::ffff:127.0.0.1 7002 ::ffff:127.0.0.1 50002 CLOSE_WAIT",
                             "TCP 2001:db8::1 443 2001:db8:0:1:1:1:1:1 61000 ESTABLISHED",
                             "TCP 2001:db8::1:0:0:1 1 :: 0 UNKNOWN",
                             "UDP :: 5353 :: 0 LISTEN",
                             "UDP :: 5353 :: 0 LISTEN",
                             "UDP 2001:db8::1 6002 :: 0 LISTEN",
                         }));

    // Protocols limits the walks as it does for IPv4: only the UDP run.
    QList<TStubVar> udpOnly;
    AddEndpoint(udpOnly, Endpoint(loop, 53), Endpoint(any, 0), 1);
    SetSortedView(m_stub.setView, udpOnly);
    QVERIFY(U::UpdateIPv6ConnectionList());
    QCOMPARE(Ipv6Rows(), QStringList({"UDP ::1 53 :: 0 LISTEN"}));
}

void TstNetStatLib::ipv6Record() {
    // The record byte for byte: the fields of TConnectionRecord, wider
    // addresses, zeros wherever nothing is written.
    QList<TStubVar> view;
    AddConnection(view, Endpoint(V6("ffffffffffffffffffffffffffffffff"), 65535),
                  Endpoint(V6("00000000000000000000ffffffffffff"), 1), 5);
    SetSortedView(m_stub.setView, view);
    QVERIFY(U::UpdateIPv6ConnectionList());
    QCOMPARE(U::NBofIPv6Connection(), 1);
    TIPv6ConnectionRecord record = Poisoned<TIPv6ConnectionRecord>();
    U::GetIPv6ConnectionNB(&record, 0);
    const QByteArray expected =
        ShortString("TCP", 3) + ShortString("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 45) +
        QByteArray(2, '\0') + Le32(65535) + ShortString("::ffff:255.255.255.255", 45) + QByteArray(2, '\0') +
        Le32(1) + ShortString("ESTABLISHED", 255);
    QCOMPARE(Bytes(record).toHex(' '), expected.toHex(' '));

    // A row outside the snapshot: a list error, the record untouched.
    TIPv6ConnectionRecord untouched = Poisoned<TIPv6ConnectionRecord>();
    record = untouched;
    U::GetIPv6ConnectionNB(&record, 1);
    QCOMPARE(LastFailure().message, QStringLiteral("List index out of bounds (1)"));
    QVERIFY(Bytes(record) == Bytes(untouched));
}

void TstNetStatLib::ipv6Failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rowsLeft");

    // clang-format off
    QTest::newRow("query-fails")         << "query-fails" << "SNMP query failed." << 0;
    // An index that is not two endpoints: the agent is not to be trusted.
    QTest::newRow("index-port-too-big")  << "port"        << "Unexpected object identifier in query results." << 1;
    QTest::newRow("index-octet-too-big") << "octet"       << "Unexpected object identifier in query results." << 1;
    QTest::newRow("index-bad-length")    << "length"      << "Unexpected object identifier in query results." << 1;
    QTest::newRow("index-arc-after")     << "trailing"    << "Unexpected object identifier in query results." << 1;
    QTest::newRow("index-cut-short")     << "short"       << "Unexpected object identifier in query results." << 1;
    QTest::newRow("state-not-integer")   << "type"        << "Unexpected object identifier in query results." << 1;
    // clang-format on
}

void TstNetStatLib::ipv6Failures() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(int, rowsLeft);
    const QByteArray loop = V6("00000000000000000000000000000001");
    QList<TStubVar> view;
    AddConnection(view, Endpoint(loop, 1), Endpoint(loop, 2), 5); // a good row first
    QList<uint32_t> bad = Endpoint(loop, 3) + Endpoint(loop, 4);
    if (fault == QLatin1String("port"))
        bad[18] = 65536;
    else if (fault == QLatin1String("octet"))
        bad[5] = 256;
    else if (fault == QLatin1String("length"))
        bad[20] = 15;
    else if (fault == QLatin1String("trailing"))
        bad << 0;
    else if (fault == QLatin1String("short"))
        bad.removeLast();
    view << Number(InetName({6, 19, 1, 7}, bad),
                   fault == QLatin1String("type") ? snmp::kGauge32 : snmp::kInteger, 5);
    SetSortedView(m_stub.setView, view);
    if (fault == QLatin1String("query-fails"))
        m_stub.setQueryFails(1);
    QVERIFY(!U::UpdateIPv6ConnectionList());
    const TFailure f = LastFailure();
    QCOMPARE(f.errorClass, netstat::kConnListRefreshError);
    QCOMPARE(f.message, message);
    QCOMPARE(U::NBofIPv6Connection(), rowsLeft);
}

void TstNetStatLib::ipv6DataLock() {
    QList<TStubVar> view;
    AddListener(view, Endpoint(V6("00000000000000000000000000000001"), 22));
    SetSortedView(m_stub.setView, view);
    QVERIFY(U::UpdateIPv6ConnectionList());
    U::LockDATA();
    m_stub.setView(nullptr, 0);
    const int before = m_stub.queryCount();
    QVERIFY(!U::UpdateIPv6ConnectionList()); // refused, not failed: the snapshot stays
    QCOMPARE(LastFailure().errorClass, netstat::kNoError);
    QCOMPARE(m_stub.queryCount(), before);
    QCOMPARE(Ipv6Rows(), QStringList({"TCP ::1 22 :: 0 LISTEN"}));
    U::UnLockDATA();
    QVERIFY(U::UpdateIPv6ConnectionList());
    QCOMPARE(U::NBofIPv6Connection(), 0);
}

QTEST_GUILESS_MAIN(TstNetStatLib)
#include "tst_netstatlib.moc"
