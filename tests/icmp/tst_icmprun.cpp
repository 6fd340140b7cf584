#include "IcmpTestNet.h"
#include "Recorders.h"
#include "icmp/Ping.h"
#include "icmp/PingSequence.h"
#include "icmp/SimplePing.h"
#include "icmp/TraceRoute.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <memory>

// The ping loop, the single probe and the trace loop against the routed
// network of tests/peers/peer-icmpnet.sh, each run on a thread of its own as
// a worker runs it. Hops from a: r1 192.0.2.2 (r1.qvx.test), r2 192.0.2.6
// (r2.qvx.test), then b 203.0.113.1 (b.qvx.test).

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
const QString Expired = QStringLiteral("TTL expired in transit");

} // namespace

class TestIcmpRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void engineCannotBeBuilt();
    void pingSecondOfThreeLost();
    void pingCacheOffName();
    void pingNameNotFound();
    void pingLateReplyNeverCounted();
    void pingStop();
    void pingBadSetting();
    void probe_data();
    void probe();
    void traceReachesHost_data();
    void traceReachesHost();
    void traceSilentHop();
    void traceMaxHopsToSilentAddress();
    void traceCacheOffNameNotFound();
    void traceWaitsForLateName();
    void traceStopWhileWaitingForNames();
    void traceStopDuringProbe();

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

// Three echoes, r2 drops the second: rows 1 to 3, the counters and the status
// after the third echo, then the status emptied.
void TestIcmpRun::pingSecondOfThreeLost() {
    TPingRecorder report;
    TPingSettings settings;
    settings.Host = QStringLiteral("203.0.113.9");
    settings.NBofPingToDo = 3;
    settings.PingTimeOut = 300;
    settings.TimeToLive = 60;
    bool succeeded = false;
    QVERIFY(RunOnThread([&] { succeeded = TPingSequence(report, QLocale::c()).Run(settings, {}); }));
    QVERIFY(succeeded);
    QCOMPARE(report.Rows.size(), 3);
    const QStringList captions = {report.Rows[0][0], report.Rows[1][0], report.Rows[2][0]};
    QCOMPARE(captions, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(report.Rows[1],
             (QStringList{QStringLiteral("2"), QStringLiteral("203.0.113.9"), QStringLiteral("0 Bytes"),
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

// Without the cache the run looks the name up on its own thread, then pings there.
void TestIcmpRun::pingCacheOffName() {
    TPingRecorder report;
    TPingSettings settings;
    settings.Host = QStringLiteral("b.qvx.test");
    settings.UseDNSCache = false;
    settings.NBofPingToDo = 2;
    bool succeeded = false;
    QVERIFY(RunOnThread([&] { succeeded = TPingSequence(report).Run(settings, {}); }));
    QVERIFY(succeeded);
    QVERIFY(report.Calls.contains(QStringLiteral("resolved:")));
    QCOMPARE(report.Resolved, QStringLiteral("203.0.113.1"));
    QCOMPARE(report.Rows.size(), 2);
    QCOMPARE(report.Rows[1][1], QStringLiteral("203.0.113.1"));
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

// The responder answers the first echo 400 ms late, during the second echo:
// that reply counts for neither.
void TestIcmpRun::pingLateReplyNeverCounted() {
    TPingRecorder report;
    TPingSettings settings;
    settings.Host = QStringLiteral("203.0.113.129");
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

void TestIcmpRun::pingBadSetting() {
    TPingRecorder report;
    TPingSettings settings;
    settings.Host = QStringLiteral("203.0.113.1");
    settings.PingSize = 65508;
    bool succeeded = true;
    QVERIFY(RunOnThread([&] { succeeded = TPingSequence(report).Run(settings, {}); }));
    QVERIFY(!succeeded);
    QCOMPARE(report.Statuses,
             QStringList{QStringLiteral("Size (bytes) must be a whole number from 0 to 65507")});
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
    // clang-format off
    QTest::newRow("plain-ttl-stays-64")     << "" << "203.0.113.1"  << 1 << false << true  << false << true  << ""            << false << "No error";
    QTest::newRow("trace-ttl-1-router")     << "" << "203.0.113.1"  << 1 << true  << true  << true  << true  << "192.0.2.2"   << false << Expired;
    QTest::newRow("trace-ttl-3-reached")    << "" << "203.0.113.01" << 3 << true  << true  << false << true  << "203.0.113.1" << true  << "No error";
    QTest::newRow("trace-silent-hop")       << "" << "203.0.113.3"  << 2 << true  << true  << true  << false << "0.0.0.0"     << false << "Request timed out";
    QTest::newRow("name-dotted-at-once")    << "203.0.113.1" << ""  << 3 << true  << true  << false << true  << "203.0.113.1" << true  << "No error";
    QTest::newRow("name-looked-up")         << "b.qvx.test"  << ""  << 2 << true  << true  << true  << true  << "192.0.2.6"   << false << Expired;
    QTest::newRow("name-not-found")         << "missing.qvx.test" << "" << 3 << true << false << false << false << ""         << false << "";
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
    if (result.Probed) {
        QCOMPARE(result.ProbedHost, hostName);
        QCOMPARE(result.TargetAddress, hostIP.startsWith(QLatin1String("203.0.113.3"))
                                           ? QStringLiteral("203.0.113.3")
                                           : QStringLiteral("203.0.113.1"));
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
    QTest::newRow("cache-address") << QStringLiteral("203.0.113.1") << true;
    // The cache hands back such a text unchanged: addresses are compared, not texts.
    QTest::newRow("cache-address-leading-zero") << QStringLiteral("203.0.113.01") << true;
    QTest::newRow("no-cache-name") << QStringLiteral("b.qvx.test") << false;
}

// Three hops with their names, "Host reached...", then the status emptied.
void TestIcmpRun::traceReachesHost() {
    QFETCH(QString, host);
    QFETCH(bool, cache);
    TTraceRecorder report;
    TTraceSettings settings;
    settings.Host = host;
    settings.UseDNSCache = cache;
    bool succeeded = false;
    QVERIFY(RunOnThread([&] { succeeded = TTraceRoute(report).Run(settings, {}); }));
    QVERIFY(succeeded);
    QCOMPARE(report.Column(&TTraceHop::IPAddress), Routers + QStringList{QStringLiteral("203.0.113.1")});
    QCOMPARE(report.Column(&TTraceHop::Hostname),
             (QStringList{QStringLiteral("r1.qvx.test"), QStringLiteral("r2.qvx.test"),
                          QStringLiteral("b.qvx.test")}));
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

// r2 drops what reaches it with TTL 1: hop 2 shows "Timeout" and its
// zero address; the trace goes on to the destination.
void TestIcmpRun::traceSilentHop() {
    TTraceRecorder report;
    TTraceSettings settings;
    settings.Host = QStringLiteral("203.0.113.3");
    settings.PingTimeOut = 300;
    bool succeeded = false;
    QVERIFY(RunOnThread([&] { succeeded = TTraceRoute(report).Run(settings, {}); }));
    QVERIFY(succeeded);
    QCOMPARE(report.Hops.size(), 3);
    QCOMPARE(report.Hops[1].IPAddress, QStringLiteral("0.0.0.0"));
    QCOMPARE(report.Hops[1].Time, QStringLiteral("Timeout"));
    QCOMPARE(report.Hops[1].ErrorMessage, QStringLiteral("Request timed out"));
    QCOMPARE(report.Hops[1].Hostname, QString()); // the lookup of 0.0.0.0 failed
    QCOMPARE(report.Hops[2].IPAddress, QStringLiteral("203.0.113.3"));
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

// The destination's reverse name comes 1.5 s late: the trace says it waits for
// it, and ends once it came.
void TestIcmpRun::traceWaitsForLateName() {
    TTraceRecorder report;
    TTraceSettings settings;
    settings.Host = QStringLiteral("203.0.113.10");
    QVERIFY(RunOnThread([&] { TTraceRoute(report).Run(settings, {}); }));
    QCOMPARE(report.Hops.size(), 3);
    QCOMPARE(report.Hops[2].Hostname, QStringLiteral("slow.qvx.test"));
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

QTEST_GUILESS_MAIN(TestIcmpRun)
#include "tst_icmprun.moc"
