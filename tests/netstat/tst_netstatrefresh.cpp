#include "StubAgent.h"
#include "netstat/NetStatRefresh.h"
#include "netstat/Usenetstatdll.h"
#include "portscan/ServiceTable.h"

#include <QtTest>

#include <dlfcn.h>

// The Net Stats refresh loop: its countdown arithmetic and texts, and a run
// over QVX_NetStat bound as the program binds it, with the test agent
// (StubAgent.cpp) beside a copy of the library.
class TstNetStatRefresh : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void countdown_data();
    void countdown();
    void counterValueText_data();
    void counterValueText();
    void parseDelay_data();
    void parseDelay();
    void onePass_data();
    void onePass();
    void failingCallEndsRun();

private:
    QTemporaryDir m_root;
    TStubSetView m_setView = nullptr;
    TStubSetQueryFails m_setQueryFails = nullptr;
};

namespace U = Usenetstatdll;

namespace {

// Every call of the run, one line each.
struct TRecorder final : TNetStatReport {
    QStringList calls;
    QList<QStringList> connections;
    QMap<TCounterGroup, QList<QStringList>> counters;
    void ClearConnections() override { calls << QStringLiteral("clear"); }
    void AddConnections(const QList<QStringList> &rows) override {
        calls << QStringLiteral("rows %1").arg(rows.size());
        connections += rows;
    }
    void ConnectionsDone(int shown, int total) override { calls << TNetStatRefresh::CountLine(shown, total); }
    void ShowCounters(TCounterGroup group, const QList<QStringList> &rows) override {
        calls << QStringLiteral("counters %1").arg(int(group));
        counters[group] = rows;
    }
    void SetStatus(const QString &text) override { calls << QStringLiteral("status ") + text; }
};

snmp::TOid Oid(std::initializer_list<uint32_t> arcs) {
    snmp::TOid oid{};
    for (uint32_t a : arcs)
        oid.arcs[oid.length++] = a;
    return oid;
}

TStubVar Var(const snmp::TOid &name, uint8_t type, uint32_t number, std::array<uint8_t, 4> octets = {}) {
    TStubVar v{name, {}};
    v.value.type = type;
    v.value.number = number;
    if (type == snmp::kIpAddress) {
        v.value.octetCount = 4;
        std::copy(octets.begin(), octets.end(), v.value.octets);
    }
    return v;
}

// A name of a family-neutral table: the column, then an index of IPv6
// endpoints (each: type 2, length 16, the octets of ::N, the port).
snmp::TOid Ipv6Name(std::initializer_list<uint32_t> column,
                    std::initializer_list<std::pair<uint32_t, uint32_t>> ends, int instance = -1) {
    snmp::TOid name = Oid({1, 3, 6, 1, 2, 1});
    for (uint32_t a : column)
        name.arcs[name.length++] = a;
    for (const auto &[last, port] : ends) {
        name.arcs[name.length++] = 2;
        name.arcs[name.length++] = 16;
        for (int i = 0; i < 15; ++i)
            name.arcs[name.length++] = 0;
        name.arcs[name.length++] = last;
        name.arcs[name.length++] = port;
    }
    if (instance >= 0)
        name.arcs[name.length++] = uint32_t(instance);
    return name;
}

// Scalars worth g * 100 + n (tcpMaxConn: INTEGER -1), two TCP rows (a
// listener on 0.0.0.0:22, an established pair on 127.0.0.1), one UDP
// listener on port 0; and the same in IPv6: a listener on [::]:22, a pair
// on ::1, a UDP listener on [::1]:0.
QList<TStubVar> View() {
    QList<TStubVar> view;
    const std::pair<uint32_t, uint32_t> groups[] = {{4, 19}, {5, 26}, {6, 15}, {7, 4}};
    for (const auto &[g, last] : groups)
        for (uint32_t n = 1; n <= last; ++n) {
            if (g == 6 && n == 13) {
                // tcpConnTable: state, local address, local port, remote address, remote port.
                using A = std::array<uint8_t, 4>;
                const A any{0, 0, 0, 0}, lo{127, 0, 0, 1};
                const QList<std::tuple<A, uint32_t, A, uint32_t, uint32_t>> conns = {
                    {any, 22, any, 0, 2}, {lo, 7000, lo, 40000, 5}};
                for (uint32_t column = 1; column <= 5; ++column)
                    for (const auto &[l, lp, r, rp, state] : conns) {
                        const snmp::TOid name =
                            Oid({1,    3,    6,    1,    2,  1,    6,    13,   1,    column,
                                 l[0], l[1], l[2], l[3], lp, r[0], r[1], r[2], r[3], rp});
                        const uint32_t numbers[] = {state, 0, lp, 0, rp};
                        view << (column == 2 || column == 4
                                     ? Var(name, snmp::kIpAddress, 0, column == 2 ? l : r)
                                     : Var(name, snmp::kInteger, numbers[column - 1]));
                    }
                continue;
            }
            const bool integer = (g == 4 && (n <= 2 || n == 13)) || (g == 6 && n <= 4);
            view << Var(Oid({1, 3, 6, 1, 2, 1, g, n, 0}), integer ? snmp::kInteger : snmp::kCounter32,
                        g == 6 && n == 4 ? 0xFFFFFFFFu : g * 100 + n);
            if (g == 6 && n == 15) // tcpConnectionTable and tcpListenerTable follow tcpOutRsts
                view << Var(Ipv6Name({6, 19, 1, 7}, {{1, 7000}, {1, 40000}}), snmp::kInteger, 5)
                     << Var(Ipv6Name({6, 19, 1, 8}, {{1, 7000}, {1, 40000}}), snmp::kGauge32, 1)
                     << Var(Ipv6Name({6, 20, 1, 4}, {{0, 22}}), snmp::kGauge32, 1);
        }
    const std::initializer_list<uint32_t> udp = {127, 0, 0, 1, 0};
    snmp::TOid address = Oid({1, 3, 6, 1, 2, 1, 7, 5, 1, 1}), port = Oid({1, 3, 6, 1, 2, 1, 7, 5, 1, 2});
    for (uint32_t a : udp) {
        address.arcs[address.length++] = a;
        port.arcs[port.length++] = a;
    }
    view << Var(address, snmp::kIpAddress, 0, {127, 0, 0, 1}) << Var(port, snmp::kInteger, 0);
    view << Var(Ipv6Name({7, 7, 1, 8}, {{1, 0}, {0, 0}}, 9), snmp::kGauge32, 1);
    return view;
}

bool CopyFile(const QString &from, const QString &to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

void TstNetStatRefresh::initTestCase() {
    QVERIFY(m_root.isValid());
    QVERIFY(CopyFile(QStringLiteral(QVX_NETSTAT_LIBRARY), m_root.filePath(QStringLiteral("QVX_NetStat.so"))));
    const QString agent = m_root.filePath(QLatin1String(snmp::kAgentFileName));
    QVERIFY(CopyFile(QStringLiteral(QVX_STUB_AGENT), agent));
    void *stub = dlopen(QFile::encodeName(agent).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(stub, dlerror());
    m_setView = reinterpret_cast<TStubSetView>(dlsym(stub, "StubSetView"));
    m_setQueryFails = reinterpret_cast<TStubSetQueryFails>(dlsym(stub, "StubSetQueryFails"));
    QVERIFY(m_setView && m_setQueryFails);
    const QList<TStubVar> view = View();
    m_setView(view.data(), int32_t(view.size()));
    QVERIFY(U::LoadAllNetStatFunctionsFrom(m_root.path()));
    QCOMPARE(U::MissingNetStatExports(), QStringList());
}

void TstNetStatRefresh::cleanup() {
    m_setQueryFails(0);
}

void TstNetStatRefresh::countdown_data() {
    QTest::addColumn<int>("connPeriod"); // -1: no automatic refresh
    QTest::addColumn<int>("statsPeriod");
    QTest::addColumn<QList<int>>("connTimes"); // seconds of waits, up to 20
    QTest::addColumn<QList<int>>("statsTimes");
    QTest::newRow("both-off") << -1 << -1 << QList<int>{0} << QList<int>{0};
    QTest::newRow("stats-only-5") << -1 << 5 << QList<int>{0} << QList<int>{0, 5, 10, 15, 20};
    QTest::newRow("conn-only-7") << 7 << -1 << QList<int>{0, 7, 14} << QList<int>{0};
    QTest::newRow("10-and-4") << 10 << 4 << QList<int>{0, 10, 20} << QList<int>{0, 4, 8, 12, 16, 20};
    QTest::newRow("3-and-3") << 3 << 3 << QList<int>{0, 3, 6, 9, 12, 15, 18}
                             << QList<int>{0, 3, 6, 9, 12, 15, 18};
}

void TstNetStatRefresh::countdown() {
    QFETCH(int, connPeriod);
    QFETCH(int, statsPeriod);
    QFETCH(QList<int>, connTimes);
    QFETCH(QList<int>, statsTimes);
    // The loop of a run with the refreshes replaced by their time stamps.
    TNetStatCountdown countdown;
    QList<int> conn, stats;
    int t = 0;
    for (int pass = 0; pass < 100 && t <= 20; ++pass) {
        if (countdown.ConnCountdown == 0) {
            conn << t;
            countdown.ConnCountdown = connPeriod;
        }
        if (countdown.StatsCountdown == 0) {
            stats << t;
            countdown.StatsCountdown = statsPeriod;
        }
        if (countdown.Finished())
            break;
        t += countdown.NextWait();
    }
    QCOMPARE(conn, connTimes);
    QCOMPARE(stats, statsTimes);
}

void TstNetStatRefresh::counterValueText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer-minus-one") << "tcpMaxConn" << 0xFFFFFFFFu << "-1";
    QTest::newRow("integer-ttl") << "ipDefaultTTL" << 64u << "64";
    QTest::newRow("counter-above-2^31") << "ipInReceives" << 0xFFFFFFFFu << "4294967295";
    QTest::newRow("gauge") << "tcpCurrEstab" << 0x80000000u << "2147483648";
}

void TstNetStatRefresh::counterValueText() {
    QFETCH(QString, name);
    QFETCH(uint, value);
    QFETCH(QString, text);
    QCOMPARE(TNetStatRefresh::CounterValueText(name, value), text);
}

void TstNetStatRefresh::parseDelay_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds"); // -1: refused
    QTest::newRow("ten") << "10" << 10;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("blanks") << " 4 " << 4;
    QTest::newRow("int-max") << "2147483647" << 2147483647;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("fraction") << "1.5" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("letters") << "ten" << -1;
    QTest::newRow("too-large") << "2147483648" << -1;
}

void TstNetStatRefresh::parseDelay() {
    QFETCH(QString, text);
    QFETCH(int, seconds);
    int parsed = -1;
    QCOMPARE(TNetStatRefresh::ParseDelay(text, &parsed), seconds >= 0);
    if (seconds >= 0)
        QCOMPARE(parsed, seconds);
}

void TstNetStatRefresh::onePass_data() {
    QTest::addColumn<bool>("filterIP");
    QTest::addColumn<bool>("filterPort");
    QTest::addColumn<QStringList>("locals"); // local address:port of the rows shown
    QTest::addColumn<QString>("countLine");
    // IPv4 rows, then IPv6 rows; the filters hide both families' unspecified addresses.
    QTest::newRow("no-filter") << false << false << QStringList{"0.0.0.0:22", "127.0.0.1:7000", "127.0.0.1:0",
                                                                "[::]:22",    "[::1]:7000",     "[::1]:0"}
                               << "6 Connection(s) displayed [6 Actives]";
    QTest::newRow("filter-ip") << true << false
                               << QStringList{"127.0.0.1:7000", "127.0.0.1:0", "[::1]:7000", "[::1]:0"}
                               << "4 Connection(s) displayed [6 Actives]";
    QTest::newRow("filter-port") << false << true
                                 << QStringList{"0.0.0.0:22", "127.0.0.1:7000", "[::]:22", "[::1]:7000"}
                                 << "4 Connection(s) displayed [6 Actives]";
}

void TstNetStatRefresh::onePass() {
    QFETCH(bool, filterIP);
    QFETCH(bool, filterPort);
    QFETCH(QStringList, locals);
    QFETCH(QString, countLine);
    TRecorder report;
    TNetStatSettings settings;
    settings.FilterIP = filterIP;
    settings.FilterPort = filterPort;
    U::INITDATA();
    TNetStatRefresh refresh(report, settings);
    int waits = 0;
    QVERIFY(refresh.Run([] { return false; }, [&waits](int) { ++waits; }));
    U::FREEDATA();

    // Both refreshes off: one pass of each, no wait, then the run ends.
    QCOMPARE(waits, 0);
    QCOMPARE(report.calls, (QStringList{"clear", QStringLiteral("rows %1").arg(locals.size()), countLine,
                                        "counters 0", "counters 1", "counters 2", "counters 3"}));
    QStringList shown;
    for (const QStringList &row : report.connections)
        shown << (row[1].contains(QLatin1Char(':')) ? QLatin1Char('[') + row[1] + QLatin1Char(']') : row[1]) +
                     QLatin1Char(':') + row[2];
    QCOMPARE(shown, locals);
    if (!filterIP)
        QCOMPARE(report.connections.value(shown.indexOf(QStringLiteral("[::]:22"))),
                 (QStringList{"TCP", "::", "22", GetServiceFromPort(22, QStringLiteral("TCP")), "::", "0",
                              GetServiceFromPort(0, QStringLiteral("TCP")), "LISTEN"}));
    if (!filterIP)
        QCOMPARE(report.connections.first(),
                 (QStringList{"TCP", "0.0.0.0", "22", GetServiceFromPort(22, QStringLiteral("TCP")),
                              "0.0.0.0", "0", GetServiceFromPort(0, QStringLiteral("TCP")), "LISTEN"}));

    const QList<QStringList> tcp = report.counters[TCounterGroup::TCP];
    QCOMPARE(tcp.size(), 14);
    QCOMPARE(tcp[3], (QStringList{"Max Connections", "-1", "tcpMaxConn"}));
    QCOMPARE(report.counters[TCounterGroup::UDP].size(), 4);
    QCOMPARE(report.counters[TCounterGroup::IP].first(), (QStringList{"Default TTL", "402", "ipDefaultTTL"}));
    const QList<QStringList> icmp = report.counters[TCounterGroup::ICMP];
    QCOMPARE(icmp.size(), 13);
    QCOMPARE(icmp.first(), (QStringList{"Messages", "501", "514", "icmpInMsgs / icmpOutMsgs"}));
    QCOMPARE(icmp.last(),
             (QStringList{"Address Mask Replies", "513", "526", "icmpInAddrMaskReps / icmpOutAddrMaskReps"}));
}

void TstNetStatRefresh::failingCallEndsRun() {
    TRecorder report;
    TNetStatSettings settings;
    settings.AutoConn = true;
    settings.ConnDelay = 0;
    U::INITDATA();
    TNetStatRefresh refresh(report, settings);
    m_setQueryFails(1);
    int passes = 0;
    QVERIFY(!refresh.Run([&passes] { return ++passes > 50; }, [](int) {}));
    // The gate is open again: a new refresh is not refused.
    m_setQueryFails(0);
    QVERIFY(U::UpdateIPConnectionList());
    U::FREEDATA();
    QCOMPARE(report.calls, (QStringList{"clear", "status SNMP query failed."}));
}

QTEST_GUILESS_MAIN(TstNetStatRefresh)
#include "tst_netstatrefresh.moc"
