#include "OidText.h"
#include "netstat/Usenetstatdll.h"

#include <QtTest>

#include <arpa/inet.h>
#include <dlfcn.h>

// Our MIB-II agent, and QVX_NetStat over it, against Debian's snmpd in the
// test's own namespace (tests/peers/peer-snmpd.sh), with known sockets held
// by holdsockets.py. The SNMP clients always use 127.0.0.1:45678, so their
// own socket is known and left out of the comparison.
class TstNetStatPeer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void tablesEqualSnmpd_data();
    void tablesEqualSnmpd();
    void snapshotEqualsSnmpd();
    void ipv6SnapshotEqualsSnmpd();
    void getNextAgrees();
    void countersAgree();

private:
    QProcess m_holder;
    snmp::TQueryFunction m_query = nullptr;
};

namespace U = Usenetstatdll;

namespace {

const QString kClientPort = QStringLiteral("45678");

// Runs an SNMP client against the peer with numeric output; its lines.
QStringList Snmp(const QString &tool, const QStringList &oids) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIBS"), QString()); // numeric names, no MIB files
    p.setProcessEnvironment(env);
    p.start(tool, QStringList{QStringLiteral("-v2c"), QStringLiteral("-c"), QStringLiteral("public"),
                              QStringLiteral("-On"), QStringLiteral("-Oe"), QStringLiteral("-t"),
                              QStringLiteral("2"), QStringLiteral("-r"), QStringLiteral("1"),
                              QStringLiteral("--clientaddr=127.0.0.1:") + kClientPort,
                              QStringLiteral("--clientaddrUsesPort=yes"), QStringLiteral("127.0.0.1")} +
                      oids);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << tool << "failed:" << p.readAllStandardError();
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Whether a table row's name is the SNMP client's own socket (127.0.0.1 and
// the client's port, anywhere in the index).
bool IsClientSocket(const QString &name) {
    return QString(name + QLatin1Char('.'))
        .contains(QStringLiteral(".127.0.0.1.") + kClientPort + QLatin1Char('.'));
}

// ".1.3.6.1.2.1.6.9.0 = Gauge32: 2" -> "1.3.6.1.2.1.6.9.0 Gauge32 2".
QString Normalised(const QString &line) {
    const int eq = line.indexOf(QLatin1String(" = "));
    const QString name = line.left(eq).mid(line.startsWith(QLatin1Char('.')) ? 1 : 0);
    const QString rest = line.mid(eq + 3);
    const int colon = rest.indexOf(QLatin1String(": "));
    return name + QLatin1Char(' ') + rest.left(colon) + QLatin1Char(' ') + rest.mid(colon + 2).trimmed();
}

// The short string at field as text.
QString Text(const uint8_t *field) {
    return QString::fromLatin1(reinterpret_cast<const char *>(field) + 1, field[0]);
}

const char *const kStates[] = {"CLOSED",      "LISTEN",     "SYN_SENT",   "SYN_RECEIVED",
                               "ESTABLISHED", "FIN_WAIT_1", "FIN_WAIT_2", "CLOSE_WAIT",
                               "LAST_ACK",    "CLOSING",    "TIME_WAIT",  "TCB_DISCARD"};

// The request names of the 62 counters as the library's rule makes them
// (the object's own arc lowered by one, then .1.1), and the table starts.
QStringList CounterRequests() {
    const std::pair<int, QList<int>> groups[] = {
        {4, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}},
        {6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}},
        {7, {1, 2, 3, 4}},
    };
    QStringList names;
    for (const auto &[g, numbers] : groups)
        for (int n : numbers)
            names << QStringLiteral("1.3.6.1.2.1.%1.%2.1.1").arg(g).arg(n - 1);
    return names;
}

} // namespace

void TstNetStatPeer::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("snmpwalk")).isEmpty())
        QSKIP("the SNMP clients (package snmp) are not installed");
    m_holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_holder.start(QStringLiteral("python3"),
                   {qEnvironmentVariable("QVX_TEST_DATA") + QStringLiteral("/holdsockets.py")});
    QByteArray output;
    auto ready = [&] {
        output += m_holder.readAllStandardOutput();
        return output.contains("ready") || m_holder.state() == QProcess::NotRunning;
    };
    QTRY_VERIFY_WITH_TIMEOUT(ready(), 15000);
    QCOMPARE(m_holder.state(), QProcess::Running);

    QVERIFY(U::LoadAllNetStatFunctionsFrom(QStringLiteral(QVX_NETSTAT_DIR)));
    QCOMPARE(U::MissingNetStatExports(), QStringList());
    U::INITDATA();
    QCOMPARE(U::GetNetStatError(nullptr, 0), netstat::kNoError);
    // The agent beside it, as the library loaded it.
    void *agent = dlopen(QVX_NETSTAT_DIR "/QVX_Mib2Agent.so", RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(agent, dlerror());
    m_query = reinterpret_cast<snmp::TQueryFunction>(dlsym(agent, snmp::kQueryName));
    QVERIFY(m_query);
}

void TstNetStatPeer::cleanupTestCase() {
    if (U::FREEDATA)
        U::FREEDATA();
    if (m_holder.state() != QProcess::NotRunning) {
        m_holder.closeWriteChannel(); // the holder ends when its input closes
        if (!m_holder.waitForFinished(5000))
            m_holder.kill();
    }
}

void TstNetStatPeer::tablesEqualSnmpd_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("atLeast"); // lines of the held sockets alone
    QTest::newRow("tcpConnTable") << "1.3.6.1.2.1.6.13" << 5 * 14;
    QTest::newRow("udpTable") << "1.3.6.1.2.1.7.5" << 2 * 3;
    // Both families; the IPv6 rows alone: 4 + 2 + 2 + 1 connections (the
    // IPv4-mapped one's server end among them) x 2 columns, 4 listeners, 4
    // UDP sockets.
    QTest::newRow("tcpConnectionTable") << "1.3.6.1.2.1.6.19" << 9 * 2;
    QTest::newRow("tcpListenerTable") << "1.3.6.1.2.1.6.20" << 4;
    QTest::newRow("udpEndpointTable") << "1.3.6.1.2.1.7.7" << 4;
}

void TstNetStatPeer::tablesEqualSnmpd() {
    QFETCH(QString, table);
    QFETCH(int, atLeast);
    QStringList theirs;
    for (const QString &line : Snmp(QStringLiteral("snmpwalk"), {table})) {
        const QString row = Normalised(line);
        if (!IsClientSocket(row.section(QLatin1Char(' '), 0, 0)))
            theirs << row;
    }
    QStringList ours;
    snmp::TVarBind binding{};
    binding.name = Oid(table);
    snmp::TVarBindList bindings{&binding, 1};
    for (int i = 0; i < 10000; ++i) {
        int32_t status = 0, index = 0;
        QVERIFY(m_query(snmp::kGetNext, &bindings, &status, &index));
        const QString name = Dotted(binding.name);
        if (binding.value.type == snmp::kNull || !name.startsWith(table + QLatin1Char('.')))
            break;
        ours << name + QLatin1Char(' ') + ValueText(binding.value);
    }
    QVERIFY(theirs.size() >= atLeast);
    QCOMPARE(ours, theirs);
}

void TstNetStatPeer::snapshotEqualsSnmpd() {
    // snmpd's tables as the records the library fills.
    QStringList expected;
    for (const QString &line : Snmp(QStringLiteral("snmpwalk"), {QStringLiteral("1.3.6.1.2.1.6.13.1.1")})) {
        const QStringList arcs =
            Normalised(line).section(QLatin1Char(' '), 0, 0).split(QLatin1Char('.')).mid(10);
        const int state = Normalised(line).section(QLatin1Char(' '), 2, 2).toInt();
        QCOMPARE(arcs.size(), 10);
        expected << QStringLiteral("TCP %1 %2 %3 %4 %5")
                        .arg(arcs.mid(0, 4).join(QLatin1Char('.')), arcs[4],
                             arcs.mid(5, 4).join(QLatin1Char('.')),
                             state == 2 ? QStringLiteral("0") : arcs[9],
                             QLatin1String(state >= 1 && state <= 12 ? kStates[state - 1] : "UNKNOWN"));
    }
    for (const QString &line : Snmp(QStringLiteral("snmpwalk"), {QStringLiteral("1.3.6.1.2.1.7.5.1.1")})) {
        const QStringList arcs =
            Normalised(line).section(QLatin1Char(' '), 0, 0).split(QLatin1Char('.')).mid(10);
        if (arcs.value(4) != kClientPort)
            expected << QStringLiteral("UDP %1 %2 0.0.0.0 0 LISTEN")
                            .arg(arcs.mid(0, 4).join(QLatin1Char('.')), arcs[4]);
    }

    QVERIFY(U::UpdateIPConnectionList());
    U::LockDATA();
    QStringList rows;
    for (int i = 0; i < U::NBofConnection(); ++i) {
        TConnectionRecord r;
        U::GetConnectionNB(&r, i);
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(Text(r.protocol), Text(r.localAddress))
                    .arg(r.localPort)
                    .arg(Text(r.remoteAddress))
                    .arg(r.remotePort)
                    .arg(Text(r.stateName));
    }
    U::UnLockDATA();
    QCOMPARE(U::GetNetStatError(nullptr, 0), netstat::kNoError);
    QCOMPARE(rows, expected);

    // The held sockets are there: one row for the two SO_REUSEPORT
    // listeners, the address above 127, the closing states; a connected UDP
    // socket is no listener.
    QCOMPARE(rows.count(QStringLiteral("TCP 127.0.0.1 7002 0.0.0.0 0 LISTEN")), 1);
    QVERIFY(rows.contains(QStringLiteral("TCP 203.0.113.9 8000 0.0.0.0 0 LISTEN")));
    QVERIFY(rows.contains(QStringLiteral("UDP 203.0.113.9 6002 0.0.0.0 0 LISTEN")));
    QVERIFY(!rows.filter(QStringLiteral(" TIME_WAIT")).isEmpty());
    QVERIFY(!rows.filter(QStringLiteral(" FIN_WAIT_2")).isEmpty());
    QVERIFY(!rows.filter(QStringLiteral(" CLOSE_WAIT")).isEmpty());
    QVERIFY(rows.filter(QStringLiteral("UDP 127.0.0.1 6001 ")).isEmpty());
}

namespace {

// An IPv6 row from the arcs of a family-neutral index at pos: type 2, 16,
// the octets, the port; "" when it is not IPv6.
struct TEndpoint {
    QByteArray octets;
    int port = -1;
};

TEndpoint ReadEndpoint(const QStringList &arcs, int &pos) {
    TEndpoint e;
    if (arcs.value(pos) != QLatin1String("2") || arcs.value(pos + 1) != QLatin1String("16"))
        return e;
    for (int i = 0; i < 16; ++i)
        e.octets.append(static_cast<char>(arcs.value(pos + 2 + i).toInt()));
    e.port = arcs.value(pos + 18).toInt();
    pos += 19;
    return e;
}

QString Text(const TEndpoint &e) {
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(AF_INET6, e.octets.constData(), text, sizeof text);
    return QString::fromLatin1(text) + QLatin1Char(' ') + QString::number(e.port);
}

} // namespace

void TstNetStatPeer::ipv6SnapshotEqualsSnmpd() {
    // snmpd's family-neutral tables as the IPv6 records: TCP connections and
    // listeners in the order of their endpoints, then the UDP sockets with no
    // remote endpoint, in MIB order.
    QList<std::pair<QByteArray, QString>> tcp; // sort key, row
    QStringList udp;
    const QString zero = QStringLiteral(":: 0");
    for (const QString &table :
         {QStringLiteral("1.3.6.1.2.1.6.19.1.7"), QStringLiteral("1.3.6.1.2.1.6.20.1.4"),
          QStringLiteral("1.3.6.1.2.1.7.7.1.8")})
        for (const QString &line : Snmp(QStringLiteral("snmpwalk"), {table})) {
            const QString row = Normalised(line);
            const QStringList arcs = row.section(QLatin1Char(' '), 0, 0).split(QLatin1Char('.'));
            int pos = 10;
            const TEndpoint local = ReadEndpoint(arcs, pos);
            if (local.port < 0 || IsClientSocket(row.section(QLatin1Char(' '), 0, 0)))
                continue;
            const bool listener = table.endsWith(QLatin1String("6.20.1.4"));
            const TEndpoint remote = listener ? TEndpoint{QByteArray(16, '\0'), 0} : ReadEndpoint(arcs, pos);
            QVERIFY2(remote.port >= 0, qPrintable(row));
            if (table.endsWith(QLatin1String("7.7.1.8"))) {
                if (Text(remote) == zero)
                    udp << QStringLiteral("UDP ") + Text(local) + QStringLiteral(" :: 0 LISTEN");
                continue;
            }
            const int state = listener ? 2 : row.section(QLatin1Char(' '), 2, 2).toInt();
            const QByteArray key = local.octets + QByteArray::number(local.port).rightJustified(5, '0') +
                                   remote.octets + QByteArray::number(remote.port).rightJustified(5, '0');
            tcp.append(
                {key, QStringLiteral("TCP %1 %2 %3")
                          .arg(Text(local), listener ? zero : Text(remote),
                               QLatin1String(state >= 1 && state <= 12 ? kStates[state - 1] : "UNKNOWN"))});
        }
    std::stable_sort(tcp.begin(), tcp.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList expected;
    for (const auto &row : tcp)
        expected << row.second;
    expected += udp;

    QVERIFY(U::UpdateIPv6ConnectionList());
    U::LockDATA();
    QStringList rows;
    for (int i = 0; i < U::NBofIPv6Connection(); ++i) {
        TIPv6ConnectionRecord r;
        U::GetIPv6ConnectionNB(&r, i);
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(Text(r.protocol), Text(r.localAddress))
                    .arg(r.localPort)
                    .arg(Text(r.remoteAddress))
                    .arg(r.remotePort)
                    .arg(Text(r.stateName));
    }
    U::UnLockDATA();
    QCOMPARE(U::GetNetStatError(nullptr, 0), netstat::kNoError);
    QCOMPARE(rows, expected);

    // The held sockets are there, in RFC 5952 text; a connected UDP socket
    // and the IPv4 sockets are not.
    for (const char *row :
         {"TCP ::1 7100 :: 0 LISTEN", "TCP :: 7101 :: 0 LISTEN", "TCP :: 7102 :: 0 LISTEN",
          "TCP 2001:db8::9 8100 :: 0 LISTEN", "UDP 2001:db8::9 6102 :: 0 LISTEN", "UDP :: 6101 :: 0 LISTEN"})
        QVERIFY2(rows.contains(QLatin1String(row)), row);
    QCOMPARE(rows.filter(QStringLiteral("TCP ::ffff:127.0.0.1 7102 ::ffff:127.0.0.1 ")).size(), 1);
    QVERIFY(!rows.filter(QStringLiteral(" TIME_WAIT")).isEmpty());
    QVERIFY(rows.filter(QStringLiteral("UDP ::1 6103 ")).isEmpty());
    QVERIFY(rows.filter(QStringLiteral(" 127.0.0.1 ")).isEmpty());
}

void TstNetStatPeer::getNextAgrees() {
    // The 62 counter requests (including tcpInErrs lowered the usual way,
    // which reaches the first connection), the name the library asks
    // tcpInErrs by, and the two table starts.
    const QStringList requests = CounterRequests() << QStringLiteral("1.3.6.1.2.1.6.13.2.0")
                                                   << QStringLiteral("1.3.6.1.2.1.6.13.1.1")
                                                   << QStringLiteral("1.3.6.1.2.1.7.5.1.1");
    for (int start = 0; start < requests.size(); start += 16) {
        const QStringList chunk = requests.mid(start, 16);
        const QStringList theirs = Snmp(QStringLiteral("snmpgetnext"), chunk);
        QCOMPARE(theirs.size(), chunk.size());
        for (int i = 0; i < chunk.size(); ++i) {
            snmp::TVarBind binding{};
            binding.name = Oid(chunk[i]);
            snmp::TVarBindList bindings{&binding, 1};
            int32_t status = 0, index = 0;
            QVERIFY(m_query(snmp::kGetNext, &bindings, &status, &index));
            const QString ours = Dotted(binding.name) + QLatin1Char(' ') + ValueText(binding.value);
            const QString their = Normalised(theirs[i]);
            // Names and types agree; values too, except counters that move.
            const bool moving =
                their.contains(QLatin1String(" Counter32 ")) || their.contains(QLatin1String(" Gauge32 "));
            QCOMPARE(moving ? ours.section(QLatin1Char(' '), 0, 1) : ours,
                     moving ? their.section(QLatin1Char(' '), 0, 1) : their);
        }
    }
}

void TstNetStatPeer::countersAgree() {
    const netstat::TNBofStats counts[] = {U::NBofUDPStats, U::NBofTCPStats, U::NBofIPStats, U::NBofICMPStats};
    const netstat::TGetStatsNB gets[] = {U::GetUDPStatsNB, U::GetTCPStatsNB, U::GetIPStatsNB,
                                         U::GetICMPStatsNB};
    struct TRead {
        QString name;
        uint32_t value;
    };
    auto readAll = [&] {
        QList<TRead> values;
        U::UpdateStatsList();
        U::LockDATA();
        for (int g = 0; g < 4; ++g)
            for (int i = 0; i < counts[g](); ++i) {
                TCounterRecord r;
                gets[g](&r, i);
                values << TRead{Text(r.name), r.value};
            }
        U::UnLockDATA();
        return values;
    };
    // The instances the counters read, in the library's order.
    QStringList instances;
    for (const char *g : {"7", "6", "4", "5"})
        for (const QString &request : CounterRequests())
            if (request.section(QLatin1Char('.'), 6, 6) == QLatin1String(g)) {
                const int n = request.section(QLatin1Char('.'), 7, 7).toInt() + 1;
                instances << request.section(QLatin1Char('.'), 0, 6) + QStringLiteral(".%1.0").arg(n);
            }
    QCOMPARE(instances.size(), 62);

    // snmpd answers from caches of a few seconds, one per group, reloaded at
    // the first request after they expire: a counter agrees once snmpd's
    // value, read in one request between two reads of ours, lies between them.
    QMap<int, QString> pending; // counter index -> its last disagreement
    for (int i = 0; i < 62; ++i)
        pending.insert(i, QStringLiteral("not read"));
    auto agreed = [&] {
        const QList<TRead> before = readAll();
        const QStringList theirs = Snmp(QStringLiteral("snmpget"), instances);
        const QList<TRead> after = readAll();
        if (before.size() != 62 || theirs.size() != 62 || after.size() != 62)
            return false;
        for (const int i : pending.keys()) {
            const QString their = Normalised(theirs[i]);
            const QString type = their.section(QLatin1Char(' '), 1, 1);
            const qint64 value = their.section(QLatin1Char(' '), 2, 2).toLongLong();
            // INTEGER objects are settings: equal. Counters and gauges move.
            const bool ok = type == QLatin1String("INTEGER")
                                ? static_cast<int32_t>(before[i].value) == value &&
                                      static_cast<int32_t>(after[i].value) == value
                                : std::min(before[i].value, after[i].value) <= value &&
                                      value <= std::max(before[i].value, after[i].value);
            if (ok)
                pending.remove(i);
            else
                pending[i] = QStringLiteral("%1: ours %2..%3, snmpd %4")
                                 .arg(before[i].name)
                                 .arg(before[i].value)
                                 .arg(after[i].value)
                                 .arg(their);
        }
        return pending.isEmpty();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(agreed(), qPrintable(QStringList(pending.values()).join(QStringLiteral("; "))),
                              30000);
}

QTEST_GUILESS_MAIN(TstNetStatPeer)
#include "tst_netstatpeer.moc"
