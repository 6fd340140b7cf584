#include "IcmpTestNet.h"
#include "Recorders.h"
#include "icmp/Ping.h"
#include "icmp/PingSequence.h"
#include "icmp/PingTrack.h"
#include "icmp/SimplePing.h"
#include "icmp/TraceRoute.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <memory>

// The ping loop, the single probe, the trace loop and the IP monitor against
// the routed network of tests/peers/peer-icmpnet.sh, each run on a thread of
// its own as a worker runs it, over IPv4 and IPv6. Hops from a: r1 192.0.2.2
// and 2001:db8:1::2 (r1.qvx.test), r2 192.0.2.6 and 2001:db8:2::2
// (r2.qvx.test), then b 203.0.113.1 and 2001:db8:113::1 (b.qvx.test), also
// 2001:db8:116::1 (b6.qvx.test, an IPv6 address only).

namespace {

constexpr unsigned long RunLimitMs = 60000;

// Runs `work` on a new thread (with its own event dispatching, as a worker)
// and waits for it.
bool RunOnThread(const std::function<void()> &work) {
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setObjectName(QStringLiteral("IcmpEngineRun"));
    thread->start();
    return thread->wait(RunLimitMs);
}

const QStringList Routers = {QStringLiteral("192.0.2.2"), QStringLiteral("192.0.2.6")};
const QStringList Routers6 = {QStringLiteral("2001:db8:1::2"), QStringLiteral("2001:db8:2::2")};
const QString Expired = QStringLiteral("TTL expired in transit");

// The IP monitor's list, as a tab would keep it.
class TMonitorRecorder final : public TPingTrackReport {
public:
    struct TRow {
        QStringList Cells = QStringList(7);
        int Image = -1;
    };
    QVector<TRow> Rows;
    QStringList Notified;

    explicit TMonitorRecorder(const QStringList &servers) {
        for (const QString &server : servers) {
            Rows.append(TRow());
            Rows.last().Cells[0] = server;
        }
    }
    QString Cell(int row, TPingTrackColumn column) const { return Rows[row].Cells[int(column)]; }
    void SetStatus(const QString &) override {}
    void SetRound(int) override {}
    void SetGauge(int) override {}
    int RowCount() override { return int(Rows.size()); }
    TPingTrackRow Row(int row) override {
        return {Cell(row, TPingTrackColumn::Server), Cell(row, TPingTrackColumn::IPAddress),
                Cell(row, TPingTrackColumn::Error), Rows[row].Image};
    }
    void SetCell(int row, TPingTrackColumn column, const QString &text) override {
        Rows[row].Cells[int(column)] = text;
    }
    void SetImage(int row, int image) override { Rows[row].Image = image; }
    void Notify(const QString &text) override { Notified << text; }
    void Pause(qint64) override {}
};

} // namespace

class TestIcmpRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void engineCannotBeBuilt();
    void pingSecondOfThreeLost_data();
    void pingSecondOfThreeLost();
    void pingCacheOffName_data();
    void pingCacheOffName();
    void pingNameNotFound();
    void pingLateReplyNeverCounted_data();
    void pingLateReplyNeverCounted();
    void pingStop();
    void pingBadSetting_data();
    void pingBadSetting();
    void probe_data();
    void probe();
    void traceReachesHost_data();
    void traceReachesHost();
    void traceSilentHop_data();
    void traceSilentHop();
    void traceStopsAtUnreachable_data();
    void traceStopsAtUnreachable();
    void traceMaxHopsToSilentAddress();
    void traceCacheOffNameNotFound();
    void traceWaitsForLateName_data();
    void traceWaitsForLateName();
    void traceStopWhileWaitingForNames();
    void traceStopDuringProbe();
    void monitorMixesFamilies();

private:
    bool m_none = false;
};

void TestIcmpRun::initTestCase() {
    m_none = ExpectedIcmpPath() == QLatin1String("none");
}

void TestIcmpRun::init() {
    if (m_none != (QTest::currentTestFunction() == QByteArray("engineCannotBeBuilt")))
        QSKIP(m_none ? "no echo socket in this run" : "only where no echo socket can be opened");
}

// Without a right to ICMP sockets a run ends at once with the reason and the
// remedies as its status, and nothing else.
void TestIcmpRun::engineCannotBeBuilt() {
    TPingRecorder pings;
    TPingSettings ping;
    ping.Host = QStringLiteral("203.0.113.1");
    bool pingSucceeded = true;
    TTraceRecorder traces;
    TTraceSettings trace;
    trace.Host = QStringLiteral("203.0.113.1");
    bool traceSucceeded = true;
    QVERIFY(RunOnThread([&] {
        pingSucceeded = TPingSequence(pings).Run(ping, {});
        traceSucceeded = TTraceRoute(traces).Run(trace, {});
    }));
    QVERIFY(!pingSucceeded);
    QCOMPARE(pings.Statuses.size(), 1);
    QVERIFY(pings.Statuses[0].startsWith(QStringLiteral("Unable to get ping handle: ")));
    QVERIFY(pings.Statuses[0].contains(QStringLiteral("setcap cap_net_raw+ep")));
    QVERIFY(pings.Rows.isEmpty());
    QVERIFY(!traceSucceeded);
    QCOMPARE(traces.Statuses, pings.Statuses);
    QVERIFY(traces.Hops.isEmpty());
}

void TestIcmpRun::pingSecondOfThreeLost_data() {
    QTest::addColumn<QString>("host");
    QTest::newRow("ipv4") << QStringLiteral("203.0.113.9");
    QTest::newRow("ipv6") << QStringLiteral("2001:db8:113::9");
}

// Three echoes, r2 drops the second: rows 1 to 3, the counters and the status
// after the third echo, then the status emptied.
void TestIcmpRun::pingSecondOfThreeLost() {
    QFETCH(QString, host);
    TPingRecorder report;
    TPingSettings settings;
    settings.Host = host;
    settings.NBofPingToDo = 3;
    settings.PingTimeOut = 300;
    settings.TimeToLive = 60;
    bool succeeded = false;
    QVERIFY(RunOnThread([&] { succeeded = TPingSequence(report, QLocale::c()).Run(settings, {}); }));
    QVERIFY(succeeded);
    QCOMPARE(report.Rows.size(), 3);
    const QStringList captions = {report.Rows[0][0], report.Rows[1][0], report.Rows[2][0]};
    QCOMPARE(captions, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(report.Rows[1], (QStringList{QStringLiteral("2"), host, QStringLiteral("0 Bytes"),
                                          QStringLiteral("Timeout"), QStringLiteral("60")}));
    QCOMPARE(report.Rows[0][2], QStringLiteral("56 Bytes"));
    QVERIFY(report.Rows[2][3].endsWith(QStringLiteral(" ms")));
    QCOMPARE(report.Rows[2][4], QStringLiteral("60"));
    QCOMPARE(report.Images, (QVector<int>{PingImageReply, PingImageLost, PingImageReply}));
    QCOMPARE(report.Texts.value(TPingLabel::Send), QStringLiteral("3"));
    QCOMPARE(report.Texts.value(TPingLabel::Received), QStringLiteral("2 [66.67%]"));
    QCOMPARE(report.Texts.value(TPingLabel::Lost), QStringLiteral("1 [33.33%]"));
    QCOMPARE(report.Statuses.first(), QStringLiteral("Pinging..."));
    QCOMPARE(report.Statuses.mid(report.Statuses.size() - 2),
             (QStringList{
                 QStringLiteral("Pinging... Received packet 3, 66.67% packet received, 33.33% packet lost"),
                 QString()}));
    QCOMPARE(report.Gauge, 100);
    QCOMPARE(report.Points.size(), 2);
    QCOMPARE(report.GraphUpdates, 3);
    QCOMPARE(report.Resolved, QStringLiteral("<unset>")); // the cache resolved it
}

void TestIcmpRun::pingCacheOffName_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("address");
    const int any = int(TAddressFamily::Any);
    QTest::newRow("both-families") << "b.qvx.test" << any << "203.0.113.1";
    QTest::newRow("both-families-ipv6") << "b.qvx.test" << int(TAddressFamily::IPv6) << "2001:db8:113::1";
    QTest::newRow("ipv6-only") << "b6.qvx.test" << any << "2001:db8:116::1";
}

// Without the cache the run looks the name up on its own thread, then pings
// there: the IPv4 address of a name that has one, unless IPv6 is asked for.
void TestIcmpRun::pingCacheOffName() {
    QFETCH(QString, host);
    QFETCH(int, family);
    QFETCH(QString, address);
    TPingRecorder report;
    TPingSettings settings;
    settings.Host = host;
    settings.Family = TAddressFamily(family);
    settings.UseDNSCache = false;
    settings.NBofPingToDo = 2;
    bool succeeded = false;
    QVERIFY(RunOnThread([&] { succeeded = TPingSequence(report).Run(settings, {}); }));
    QVERIFY(succeeded);
    QVERIFY(report.Calls.contains(QStringLiteral("resolved:")));
    QCOMPARE(report.Resolved, address);
    QCOMPARE(report.Rows.size(), 2);
    QCOMPARE(report.Rows[1][1], address);
    QCOMPARE(report.Images, (QVector<int>{PingImageReply, PingImageReply}));
}

void TestIcmpRun::pingNameNotFound() {
    TPingRecorder report;
    TPingSettings settings;
    settings.Host = QStringLiteral("missing.qvx.test");
    settings.UseDNSCache = false;
    bool succeeded = true;
    QVERIFY(RunOnThread([&] { succeeded = TPingSequence(report).Run(settings, {}); }));
    QVERIFY(!succeeded);
    QCOMPARE(report.Statuses.last(), QStringLiteral("Host 'missing.qvx.test' not found"));
    QVERIFY(report.Rows.isEmpty());
}

void TestIcmpRun::pingLateReplyNeverCounted_data() {
    QTest::addColumn<QString>("host");
    QTest::newRow("ipv4") << QStringLiteral("203.0.113.129");
    QTest::newRow("ipv6") << QStringLiteral("2001:db8:113::129");
}

// The responder answers the first echo 400 ms late, during the second echo:
// that reply counts for neither.
void TestIcmpRun::pingLateReplyNeverCounted() {
    QFETCH(QString, host);
    TPingRecorder report;
    TPingSettings settings;
    settings.Host = host;
    settings.NBofPingToDo = 2;
    settings.PingTimeOut = 300;
    QVERIFY(RunOnThread([&] { TPingSequence(report, QLocale::c()).Run(settings, {}); }));
    QCOMPARE(report.Images, (QVector<int>{PingImageLost, PingImageLost}));
    QCOMPARE(report.Texts.value(TPingLabel::Received), QStringLiteral("0 [0.00%]"));
    QCOMPARE(report.Texts.value(TPingLabel::Lost), QStringLiteral("2 [100.00%]"));
}

// Stop ends the sequence after the echo in flight, the status emptied.
void TestIcmpRun::pingStop() {
    TPingRecorder report;
    TPingSettings settings;
    settings.Host = QStringLiteral("203.0.113.1");
    settings.NBofPingToDo = 100000;
    bool succeeded = false;
    QVERIFY(RunOnThread(
        [&] { succeeded = TPingSequence(report).Run(settings, [&] { return report.Rows.size() >= 3; }); }));
    QVERIFY(succeeded);
    QCOMPARE(report.Rows.size(), 3);
    QCOMPARE(report.Statuses.last(), QString());
    QCOMPARE(report.Gauge, 1); // 100 - 99997 x 100 / 100000, in integers
}

void TestIcmpRun::pingBadSetting_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("status");
    QTest::newRow("ipv4-size") << "203.0.113.1" << 65508
                               << "Size (bytes) must be a whole number from 0 to 65507";
    // A name may give an IPv4 address: IPv4's limit.
    QTest::newRow("name-size") << "b6.qvx.test" << 65508
                               << "Size (bytes) must be a whole number from 0 to 65507";
    QTest::newRow("ipv6-size") << "2001:db8:113::1" << 65528
                               << "Size (bytes) must be a whole number from 0 to 65527";
}

void TestIcmpRun::pingBadSetting() {
    QFETCH(QString, host);
    QFETCH(int, size);
    TPingRecorder report;
    TPingSettings settings;
    settings.Host = host;
    settings.PingSize = size;
    bool succeeded = true;
    QVERIFY(RunOnThread([&] { succeeded = TPingSequence(report).Run(settings, {}); }));
    QVERIFY(!succeeded);
    QTEST(report.Statuses.value(0), "status");
    QCOMPARE(report.Statuses.size(), 1);
    QVERIFY(report.Rows.isEmpty());
}

void TestIcmpRun::probe_data() {
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("hostIP");
    QTest::addColumn<int>("ttl");
    QTest::addColumn<bool>("trace");
    QTest::addColumn<bool>("probed");
    QTest::addColumn<bool>("noReply");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("replying");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("target");
    // clang-format off
    QTest::newRow("plain-ttl-stays-64")     << "" << "203.0.113.1"  << 1 << false << true  << false << true  << ""            << false << "No error" << "203.0.113.1";
    QTest::newRow("trace-ttl-1-router")     << "" << "203.0.113.1"  << 1 << true  << true  << true  << true  << "192.0.2.2"   << false << Expired << "203.0.113.1";
    QTest::newRow("trace-ttl-3-reached")    << "" << "203.0.113.01" << 3 << true  << true  << false << true  << "203.0.113.1" << true  << "No error" << "203.0.113.1";
    QTest::newRow("trace-silent-hop")       << "" << "203.0.113.3"  << 2 << true  << true  << true  << false << "0.0.0.0"     << false << "Request timed out" << "203.0.113.3";
    QTest::newRow("name-dotted-at-once")    << "203.0.113.1" << ""  << 3 << true  << true  << false << true  << "203.0.113.1" << true  << "No error" << "203.0.113.1";
    QTest::newRow("name-looked-up")         << "b.qvx.test"  << ""  << 2 << true  << true  << true  << true  << "192.0.2.6"   << false << Expired << "203.0.113.1";
    QTest::newRow("name-not-found")         << "missing.qvx.test" << "" << 3 << true << false << false << false << ""         << false << "" << "";
    QTest::newRow("v6-plain")               << "" << "2001:db8:113::1" << 1 << false << true << false << true  << ""              << false << "No error"          << "2001:db8:113::1";
    QTest::newRow("v6-trace-hop-1-router")  << "" << "2001:db8:113::1" << 1 << true  << true << true  << true  << "2001:db8:1::2"   << false << Expired             << "2001:db8:113::1";
    QTest::newRow("v6-trace-hop-3-reached") << "" << "[2001:DB8:113::1]" << 3 << true << true << false << true << "2001:db8:113::1" << true  << "No error"          << "2001:db8:113::1";
    QTest::newRow("v6-trace-silent-hop")    << "" << "2001:db8:113::3" << 2 << true  << true << true  << false << "::"              << false << "Request timed out" << "2001:db8:113::3";
    QTest::newRow("v6-name-literal")        << "2001:db8:113::1" << "" << 3 << true << true << false << true << "2001:db8:113::1" << true  << "No error"          << "2001:db8:113::1";
    QTest::newRow("v6-name-looked-up")      << "b6.qvx.test" << ""     << 2 << true  << true << true  << true  << "2001:db8:2::2"   << false << Expired             << "2001:db8:116::1";
    // clang-format on
}

// One probe in both modes, on its own thread: a dotted name completes inside
// the lookup call and a real lookup completes as an event that the probe's
// wait serves; neither is missed.
void TestIcmpRun::probe() {
    QFETCH(QString, hostName);
    QFETCH(QString, hostIP);
    QFETCH(int, ttl);
    QFETCH(bool, trace);
    TSimplePingRequest request;
    request.HostName = hostName;
    request.HostIP = hostIP;
    request.TimeToLive = ttl;
    request.IsTracert = trace;
    request.PingTimeOut = 300;
    TSimplePingResult result;
    QVERIFY(RunOnThread([&] {
        TPing ping;
        result = TSimplePing(ping).Run(request);
    }));
    QTEST(result.Probed, "probed");
    QTEST(result.NoReply, "noReply");
    QTEST(result.Answered, "answered");
    QTEST(result.ReplyingAddress, "replying");
    QTEST(result.DestinationReached, "reached");
    QTEST(result.ErrorText, "error");
    QTEST(result.TargetAddress, "target");
    if (result.Probed) {
        QCOMPARE(result.ProbedHost, hostName);
        QCOMPARE(result.IPv6, result.TargetAddress.contains(QLatin1Char(':')));
    } else {
        // Nothing was sent: the results stay empty.
        QVERIFY(result.LookupError != 0);
        QVERIFY(result.ProbedHost.isEmpty());
        QVERIFY(result.TargetAddress.isEmpty());
    }
}

void TestIcmpRun::traceReachesHost_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("cache");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("name");
    const QStringList v4 = Routers + QStringList{QStringLiteral("203.0.113.1")};
    const QStringList v6 = Routers6 + QStringList{QStringLiteral("2001:db8:113::1")};
    const QString b = QStringLiteral("b.qvx.test");
    QTest::newRow("cache-address") << QStringLiteral("203.0.113.1") << true << v4 << b;
    // The cache hands back such a text unchanged: addresses are compared, not texts.
    QTest::newRow("cache-address-leading-zero") << QStringLiteral("203.0.113.01") << true << v4 << b;
    QTest::newRow("no-cache-name") << QStringLiteral("b.qvx.test") << false << v4 << b;
    // The names of IPv6 hops come from ip6.arpa.
    QTest::newRow("v6-cache-address") << QStringLiteral("2001:db8:113:0::1") << true << v6 << b;
    QTest::newRow("v6-no-cache-name")
        << QStringLiteral("b6.qvx.test") << false << Routers6 + QStringList{QStringLiteral("2001:db8:116::1")}
        << QStringLiteral("b6.qvx.test");
}

// Three hops with their names, "Host reached...", then the status emptied.
void TestIcmpRun::traceReachesHost() {
    QFETCH(QString, host);
    QFETCH(bool, cache);
    QFETCH(QString, name);
    TTraceRecorder report;
    TTraceSettings settings;
    settings.Host = host;
    settings.UseDNSCache = cache;
    bool succeeded = false;
    QVERIFY(RunOnThread([&] { succeeded = TTraceRoute(report).Run(settings, {}); }));
    QVERIFY(succeeded);
    QTEST(report.Column(&TTraceHop::IPAddress), "addresses");
    QCOMPARE(report.Column(&TTraceHop::Hostname),
             (QStringList{QStringLiteral("r1.qvx.test"), QStringLiteral("r2.qvx.test"), name}));
    QCOMPARE(report.Column(&TTraceHop::ErrorMessage),
             (QStringList{Expired, Expired, QStringLiteral("No error")}));
    const QRegularExpression time(QStringLiteral("^\\d+ ms$"));
    for (const TTraceHop &hop : report.Hops)
        QVERIFY2(time.match(hop.Time).hasMatch(), qPrintable(hop.Time));
    QCOMPARE(report.Hops[2].Hop, 3);
    QCOMPARE(report.Statuses.first(), QStringLiteral("Starting Trace"));
    QCOMPARE(report.Statuses[1],
             QStringLiteral("Tracing route to ") + host + QStringLiteral(" with TTL = 1 ..."));
    QVERIFY(report.Statuses.contains(QStringLiteral("Host reached...")));
    QCOMPARE(report.Statuses.last(), QString());
    QCOMPARE(report.Resolved, cache ? QStringLiteral("<unset>") : QString());
}

void TestIcmpRun::traceSilentHop_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("nobody");
    QTest::newRow("ipv4") << "203.0.113.3"
                          << "0.0.0.0";
    QTest::newRow("ipv6") << "2001:db8:113::3"
                          << "::";
}

// r2 drops what reaches it with TTL 1: hop 2 shows "Timeout" and its
// zero address; the trace goes on to the destination.
void TestIcmpRun::traceSilentHop() {
    QFETCH(QString, host);
    QFETCH(QString, nobody);
    TTraceRecorder report;
    TTraceSettings settings;
    settings.Host = host;
    settings.PingTimeOut = 300;
    bool succeeded = false;
    QVERIFY(RunOnThread([&] { succeeded = TTraceRoute(report).Run(settings, {}); }));
    QVERIFY(succeeded);
    QCOMPARE(report.Hops.size(), 3);
    QCOMPARE(report.Hops[1].IPAddress, nobody);
    QCOMPARE(report.Hops[1].Time, QStringLiteral("Timeout"));
    QCOMPARE(report.Hops[1].ErrorMessage, QStringLiteral("Request timed out"));
    QCOMPARE(report.Hops[1].Hostname, QString()); // the lookup of the zero address failed
    QCOMPARE(report.Hops[2].IPAddress, host);
}

void TestIcmpRun::traceStopsAtUnreachable_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("router");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::newRow("ipv4") << "203.0.113.2"
                          << "192.0.2.6" << 3 << 1;
    QTest::newRow("ipv6") << "2001:db8:113::2"
                          << "2001:db8:2::2" << 1 << 3;
}

// A trace that stops where a router reports the destination unreachable
// (the command line's): hop 3 is r2's report, in its protocol's type and code.
void TestIcmpRun::traceStopsAtUnreachable() {
    QFETCH(QString, host);
    TTraceRecorder report;
    TTraceSettings settings;
    settings.Host = host;
    settings.StopAtUnreachable = true;
    QString outcome;
    bool succeeded = true;
    QVERIFY(RunOnThread([&] {
        TTraceRoute trace(report);
        succeeded = trace.Run(settings, {});
        outcome = trace.Outcome();
    }));
    QVERIFY(!succeeded);
    QCOMPARE(report.Hops.size(), 3);
    QTEST(report.Hops[2].IPAddress, "router");
    QCOMPARE(report.Hops[2].ErrorMessage, QStringLiteral("Destination host unreachable"));
    QCOMPARE(outcome, QStringLiteral("Destination host unreachable"));
    QCOMPARE(report.Hops[2].Probes.size(), 1);
    QTEST(report.Hops[2].Probes[0].IcmpType, "type");
    QTEST(report.Hops[2].Probes[0].IcmpCode, "code");
    QCOMPARE(report.Hops[2].Probes[0].IPv6, host.contains(QLatin1Char(':')));
}

// A destination that never answers, at most 5 hops: rows 1 to 5, then the maximum's status.
void TestIcmpRun::traceMaxHopsToSilentAddress() {
    TTraceRecorder report;
    TTraceSettings settings;
    settings.Host = QStringLiteral("203.0.113.4");
    settings.PingTimeOut = 200;
    settings.MaxNBofHOP = 5;
    bool succeeded = true;
    QVERIFY(RunOnThread([&] { succeeded = TTraceRoute(report).Run(settings, {}); }));
    QVERIFY(!succeeded);
    QCOMPARE(report.Hops.size(), 5);
    QCOMPARE(report.Column(&TTraceHop::Time).mid(2), QStringList(3, QStringLiteral("Timeout")));
    QCOMPARE(report.Column(&TTraceHop::IPAddress).mid(0, 2), Routers);
    QVERIFY(report.Statuses.contains(QStringLiteral("Maximum number of HOPs reached (5)")));
    QVERIFY(!report.Statuses.contains(QStringLiteral("Host reached...")));
    QCOMPARE(report.Statuses.last(), QString());
}

// Without the cache every probe looks the name up again; a name that is not
// found fills each row with the message, no address and no lookup.
void TestIcmpRun::traceCacheOffNameNotFound() {
    TTraceRecorder report;
    TTraceSettings settings;
    settings.Host = QStringLiteral("missing.qvx.test");
    settings.UseDNSCache = false;
    settings.MaxNBofHOP = 3;
    QVERIFY(RunOnThread([&] { TTraceRoute(report).Run(settings, {}); }));
    QCOMPARE(report.Hops.size(), 3);
    QCOMPARE(report.Column(&TTraceHop::IPAddress), QStringList(3, QString()));
    QCOMPARE(report.Column(&TTraceHop::Hostname), QStringList(3, QString()));
    QCOMPARE(report.Column(&TTraceHop::ErrorMessage),
             QStringList(3, QStringLiteral("Host 'missing.qvx.test' not found")));
    QCOMPARE(report.NameChanges, 0);
    QVERIFY(report.Statuses.contains(QStringLiteral("Maximum number of HOPs reached (3)")));
}

void TestIcmpRun::traceWaitsForLateName_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("name");
    QTest::newRow("ipv4") << "203.0.113.10"
                          << "slow.qvx.test";
    QTest::newRow("ipv6") << "2001:db8:113::10"
                          << "slow6.qvx.test";
}

// The destination's reverse name comes 1.5 s late: the trace says it waits for
// it, and ends once it came.
void TestIcmpRun::traceWaitsForLateName() {
    QFETCH(QString, host);
    TTraceRecorder report;
    TTraceSettings settings;
    settings.Host = host;
    QVERIFY(RunOnThread([&] { TTraceRoute(report).Run(settings, {}); }));
    QCOMPARE(report.Hops.size(), 3);
    QTEST(report.Hops[2].Hostname, "name");
    const qsizetype reached = report.Statuses.indexOf(QStringLiteral("Host reached..."));
    QVERIFY(reached >= 0);
    // The names of the routers may still be on their way too, then the count falls to 1.
    const QStringList waiting = report.Statuses.mid(reached + 1, report.Statuses.size() - reached - 2);
    QVERIFY2(waiting.contains(QStringLiteral("Waiting for 1 DNS reply...")) ||
                 waiting.contains(QStringLiteral("Waiting for 1 Dns reply...")),
             qPrintable(waiting.join(QLatin1Char('|'))));
    QVERIFY(waiting.first().startsWith(QStringLiteral("Waiting for ")));
    QCOMPARE(report.Statuses.last(), QString());
}

// Stop while waiting for names: no more waiting, the row says why it has none.
void TestIcmpRun::traceStopWhileWaitingForNames() {
    TTraceRecorder report;
    TTraceSettings settings;
    settings.Host = QStringLiteral("203.0.113.10");
    QElapsedTimer clock;
    bool succeeded = false;
    QVERIFY(RunOnThread([&] {
        succeeded = TTraceRoute(report).Run(settings, [&] {
            if (!clock.isValid() && !report.Statuses.isEmpty() &&
                report.Statuses.last().startsWith(QStringLiteral("Waiting for ")))
                clock.start();
            return clock.isValid();
        });
    }));
    QVERIFY(succeeded);
    QVERIFY(clock.elapsed() < 1000); // well before the name would have come
    QCOMPARE(report.Hops.size(), 3);
    QCOMPARE(report.Hops[2].Hostname, QStringLiteral("Reverse DNS not performed"));
    QCOMPARE(report.Statuses.last(), QString());
}

// Stop during a probe: that probe adds no row, and nothing more is probed.
void TestIcmpRun::traceStopDuringProbe() {
    TTraceRecorder report;
    TTraceSettings settings;
    settings.Host = QStringLiteral("203.0.113.4");
    settings.PingTimeOut = 300;
    settings.MaxNBofHOP = 10;
    QElapsedTimer sinceThird;
    QVERIFY(RunOnThread([&] {
        TTraceRoute(report).Run(settings, [&] {
            if (report.Hops.size() == 3 && !sinceThird.isValid())
                sinceThird.start();
            // True only once the fourth probe is under way.
            return sinceThird.isValid() && sinceThird.elapsed() >= 100;
        });
    }));
    QCOMPARE(report.Hops.size(), 3);
    QVERIFY(!report.Statuses.contains(QStringLiteral("Maximum number of HOPs reached (10)")));
    QCOMPARE(report.Statuses.last(), QString());
}

// One list of servers of both families, by address (as typed, brackets
// included) and by name: each is pinged in its own family, the silent one is
// notified at once, named as typed, and a name not found is marked.
void TestIcmpRun::monitorMixesFamilies() {
    TMonitorRecorder report({QStringLiteral("203.0.113.1"), QStringLiteral("2001:db8:113::1"),
                             QStringLiteral("b6.qvx.test"), QStringLiteral("[2001:db8:113::4]"),
                             QStringLiteral("b.qvx.test"), QStringLiteral("missing.qvx.test")});
    TPingTrackSettings settings;
    settings.Repeat = false;
    settings.NotifyAfterTimeout = 1;
    int rounds = 0;
    QVERIFY(RunOnThread([&] { rounds = TPingTrack(report).Run(settings, {}); }));
    QCOMPARE(rounds, 1);
    QStringList addresses, images;
    for (int row = 0; row < report.Rows.size(); ++row) {
        addresses << report.Cell(row, TPingTrackColumn::IPAddress);
        images << QString::number(report.Rows[row].Image);
    }
    QCOMPARE(addresses, (QStringList{"203.0.113.1", "2001:db8:113::1", "2001:db8:116::1", "2001:db8:113::4",
                                     "203.0.113.1", "Not found"}));
    QCOMPARE(images, (QStringList{"0", "0", "0", "35", "0", "-1"}));
    QCOMPARE(report.Cell(3, TPingTrackColumn::Time), QStringLiteral("Timeout"));
    QCOMPARE(report.Cell(3, TPingTrackColumn::ErrorMessage), QStringLiteral("Request timed out"));
    QCOMPARE(report.Notified,
             QStringList{QStringLiteral("[2001:db8:113::4] [2001:db8:113::4] Is unreacheable "
                                        "since 0 seconds (1 Pings where sended)")});
}

QTEST_GUILESS_MAIN(TestIcmpRun)
#include "tst_icmprun.moc"
