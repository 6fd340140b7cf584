#include "IcmpTestNet.h"
#include "icmp/ICMP.h"
#include "icmp/LinkDiscovery.h"
#include "notify/Notification.h"
#include "tabs/icmp/IPScanThread.h"
#include "tabs/icmp/PingTrackThread.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QSignalSpy>
#include <QtTest>

#include <arpa/inet.h>
#include <memory>
#include <net/if.h>

// The IP scan and IP monitor workers in the sweep network of
// tests/peers/peer-pingsweep.sh: 198.51.100.10, .20 ... .200 answer (named
// h10.qvx.test ...), every other address of the /24 stays silent; and the
// hosts of its IPv6 link qlink0 found through ff02::1. Run with ICMP datagram
// sockets open (the test's own name) and closed as root ("_raw").
namespace {

QStringList LiveAddresses() {
    QStringList live;
    for (int i = 10; i <= 200; i += 10)
        live << QStringLiteral("198.51.100.%1").arg(i);
    return live;
}

// The lists and the status bar of the IP Scan tab, without the tab.
struct ScanWindow {
    TListView ranges;
    TListView results;
    TStatusBar bar;
    ScanWindow() {
        ranges.SetColumns({"IP Address", "Mask", "Class", "From", "To", "Position", "% done"});
        results.SetColumns({"IP", "msecs", "NsLookUp"});
        bar.AddLabel(QStringLiteral("Scan"));
        bar.AddGauge(70);
        bar.AddLabel(QStringLiteral("DNS"));
        bar.AddGauge(70);
        bar.AddLabel(QStringLiteral("Status"));
        bar.AddText();
    }
    void AddRange(const QString &prefix, const QString &cls, int from, int to, bool checked = true) {
        QTreeWidgetItem *row = ranges.AddRow(
            {prefix, "255.255.255.0", cls, QString::number(from), QString::number(to), QString(), QString()});
        row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    QStringList Column(int column) const {
        QStringList texts;
        for (int row = 0; row < results.RowCount(); ++row)
            texts << results.Cell(row, column);
        return texts;
    }
};

struct MonitorWindow {
    TListView servers;
    TStatusBar bar;
    MonitorWindow() {
        servers.SetColumns({"Server", "IP Address", "Bytes", "Time", "TTL", "Error Message", "Error"});
        bar.AddLabel(QStringLiteral("Repeat#"));
        bar.AddText(50);
        bar.AddGauge(70);
        bar.AddLabel(QStringLiteral("Status"));
        bar.AddText();
    }
    void Add(const QString &server) { servers.AddRow({server, {}, {}, {}, {}, {}, {}}); }
    QString Cell(int row, TPingTrackColumn column) const { return servers.Cell(row, int(column)); }
    int Image(int row) const { return servers.topLevelItem(row)->data(0, Qt::UserRole + 1).toInt(); }
};

} // namespace

class TstIPScanRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void echoToAllNodes();
    void linkHostsOnce();
    void sweepListsLiveHostsWithNames();
    void ipv6RangeAndLink();
    void uncheckedRowSkipped();
    void oneThreadNeverMoreThanTwoProbes();
    void stopMidSweep();
    void monitorOneRound();
    void monitorThreeRoundsWithDelay();
    void monitorNotifiesAtThreshold();
    void monitorNameNotFound();
    void monitorStopDuringPause();

private:
    Thread_IPscan *StartScan(ScanWindow &w, int threads, int conns = 8, int timeout = 300);
    Thread_PingTrack *StartMonitor(MonitorWindow &w, const TPingTrackSettings &s);
};

void TstIPScanRun::initTestCase() {
    if (qEnvironmentVariable("QVX_IN_NETNS") != QLatin1String("1"))
        QSKIP("the sweep network is not set up (run through ctest)");
}

// An echo to every node of the link: each host's reply, l3's twice, from
// link-local addresses; by the path this run set up.
void TstIPScanRun::echoToAllNodes() {
    TICMP icmp;
    icmp.SetTimeout(500);
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    inet_pton(AF_INET6, "ff02::1", &to.sin6_addr);
    to.sin6_scope_id = if_nametoindex("qlink0");
    const QList<TIcmpAnswer> answers =
        icmp.PingAll6(TSocketAddress::FromRaw(reinterpret_cast<const sockaddr *>(&to), sizeof to));
    QCOMPARE(OpenIcmpPath(AF_INET6), ExpectedIcmpPath());
    QCOMPARE(icmp.LastError(), 0);
    QStringList from;
    for (const TIcmpAnswer &answer : answers) {
        QVERIFY2(answer.From.startsWith(QLatin1String("fe80::")) &&
                     answer.From.endsWith(QLatin1String("%qlink0")),
                 qPrintable(answer.From));
        QCOMPARE(answer.Type, 129);
        QCOMPARE(answer.DataSize, 56);
        from << answer.From;
    }
    // Five nodes (this one too), one of them twice.
    QCOMPARE(answers.size(), 6);
    from.removeDuplicates();
    QCOMPARE(from.size(), 5);
}

// Each host of the link once: its link-local address, the global ones it
// answered from, its name; this machine marked; no such interface refused.
void TstIPScanRun::linkHostsOnce() {
    TLinkSettings settings;
    settings.Interface = QStringLiteral("qlink0");
    settings.PingTimeOut = 500;
    QString failure;
    const std::vector<TLinkHost> hosts = TLinkDiscovery().Run(settings, {}, &failure);
    QCOMPARE(failure, QString());
    QStringList rows;
    for (const TLinkHost &host : hosts) {
        QVERIFY2(host.LinkLocal.startsWith(QLatin1String("fe80::")) &&
                     host.LinkLocal.endsWith(QLatin1String("%qlink0")),
                 qPrintable(host.LinkLocal));
        QVERIFY(!host.HardwareAddress.isEmpty());
        rows << (host.Self ? QStringLiteral("self ") : QString()) + host.Global.join(QLatin1Char(' ')) +
                    QLatin1Char('|') + host.Name;
    }
    rows.sort();
    QCOMPARE(rows, (QStringList{"2001:db8:77::11|l1.qvx.test", "2001:db8:77::12 2001:db8:78::12|l2.qvx.test",
                                "2001:db8:77::13|l3.qvx.test", "self 2001:db8:77::1 2001:db8:78::1|", "|"}));

    settings.Interface = QStringLiteral("nosuch0");
    QVERIFY(TLinkDiscovery().Run(settings, {}, &failure).empty());
    QCOMPARE(failure, QStringLiteral("No interface named 'nosuch0'"));
}

Thread_IPscan *TstIPScanRun::StartScan(ScanWindow &w, int threads, int conns, int timeout) {
    auto *worker = new Thread_IPscan;
    worker->Settings.PingTimeOut = timeout;
    worker->Settings.NBSimulThread = threads;
    worker->Settings.NBSimulConnection = conns;
    worker->UseListViewForScan = &w.ranges;
    worker->UseListViewForResult = &w.results;
    worker->StatusBar = &w.bar;
    worker->StatusPanel = 5;
    worker->FreeOnTerminate = false;
    worker->Resume();
    return worker;
}

void TstIPScanRun::sweepListsLiveHostsWithNames() {
    ScanWindow w;
    w.AddRange(QStringLiteral("198.51.100."), QStringLiteral("C"), 1, 254);
    std::unique_ptr<Thread_IPscan> worker(StartScan(w, 254));
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
    QStringList found = w.Column(0);
    found.sort();
    QStringList live = LiveAddresses();
    live.sort();
    QCOMPARE(found, live);
    for (int row = 0; row < w.results.RowCount(); ++row)
        QCOMPARE(w.results.Cell(row, 2),
                 QStringLiteral("h%1.qvx.test").arg(w.results.Cell(row, 0).section(QLatin1Char('.'), 3)));
    QCOMPARE(w.ranges.Cell(0, 5), QStringLiteral("255")); // next position kept
    QCOMPARE(w.ranges.Cell(0, 6), QStringLiteral("100"));
    QCOMPARE(w.bar.GaugeValue(1), 100);
    QCOMPARE(w.bar.GaugeValue(3), 100);
    QCOMPARE(w.bar.PanelText(5), QString());
}

// The tab's IPv6 rows: a range swept from its first address, its names
// looked up; a link's hosts each once (its link-local address, then the
// global ones it answered from), named by a global address.
void TstIPScanRun::ipv6RangeAndLink() {
    ScanWindow w;
    QTreeWidgetItem *range =
        w.ranges.AddRow({"2001:db8:51::1-2001:db8:51::ff", "", "IPv6", "0", "254", QString(), QString()});
    range->setCheckState(0, Qt::Checked);
    QTreeWidgetItem *link = w.ranges.AddRow({"ff02::1%qlink0", "", "Link", "0", "0", QString(), QString()});
    link->setCheckState(0, Qt::Checked);
    std::unique_ptr<Thread_IPscan> worker(StartScan(w, 254));
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
    QStringList rows;
    for (int row = 0; row < w.results.RowCount(); ++row) {
        // The link-local address varies from run to run: its form only.
        QString ip = w.results.Cell(row, 0);
        if (ip.startsWith(QLatin1String("fe80::"))) {
            QVERIFY2(ip.section(QLatin1Char(' '), 0, 0).endsWith(QLatin1String("%qlink0")), qPrintable(ip));
            ip = QStringLiteral("fe80") +
                 ip.mid(ip.indexOf(QLatin1Char(' ')) < 0 ? ip.size() : ip.indexOf(QLatin1Char(' ')));
        }
        rows << ip + QLatin1Char('|') + w.results.Cell(row, 2);
    }
    QStringList swept, linked;
    for (const QString &row : rows)
        (row.startsWith(QLatin1String("fe80")) ? linked : swept) << row;
    QStringList expected;
    for (int i = 10; i <= 90; i += 10)
        expected << QStringLiteral("2001:db8:51::%1|h%1.qvx.test").arg(i);
    swept.sort();
    QCOMPARE(swept, expected);
    linked.sort();
    QCOMPARE(linked, (QStringList{"fe80 2001:db8:77::1 2001:db8:78::1|", "fe80 2001:db8:77::11|l1.qvx.test",
                                  "fe80 2001:db8:77::12 2001:db8:78::12|l2.qvx.test",
                                  "fe80 2001:db8:77::13|l3.qvx.test", "fe80|"}));
    QCOMPARE(w.ranges.Cell(0, 5), QStringLiteral("255"));
    QCOMPARE(w.ranges.Cell(0, 6), QStringLiteral("100"));
    QCOMPARE(w.ranges.Cell(1, 6), QStringLiteral("100"));
}

void TstIPScanRun::uncheckedRowSkipped() {
    ScanWindow w;
    w.AddRange(QStringLiteral("198.51.100."), QStringLiteral("C"), 9, 11);
    w.AddRange(QStringLiteral("198.51.100."), QStringLiteral("C"), 20, 20, false);
    w.AddRange(QStringLiteral("198.51.100."), QStringLiteral("C"), 30, 30);
    // A stored row with "From" above "To" is skipped and not counted.
    w.AddRange(QStringLiteral("198.51.100."), QStringLiteral("C"), 50, 40);
    std::unique_ptr<Thread_IPscan> worker(StartScan(w, 4));
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 10000);
    // Probes in flight together end in any order: so do their rows.
    QStringList found = w.Column(0);
    found.sort();
    QCOMPARE(found, (QStringList{"198.51.100.10", "198.51.100.30"}));
    QCOMPARE(w.ranges.Cell(0, 5), QStringLiteral("12"));
    QCOMPARE(w.ranges.Cell(1, 5), QString());
    QCOMPARE(w.ranges.Cell(1, 6), QString());
    QCOMPARE(w.ranges.Cell(2, 6), QStringLiteral("100")); // one-address range
    QCOMPARE(w.ranges.Cell(3, 5), QString());
    QCOMPARE(w.bar.GaugeValue(1), 100);
}

void TstIPScanRun::oneThreadNeverMoreThanTwoProbes() {
    ScanWindow w;
    w.AddRange(QStringLiteral("198.51.100."), QStringLiteral("C"), 8, 21);
    std::unique_ptr<Thread_IPscan> worker(StartScan(w, 1, 1, 100));
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 15000);
    QCOMPARE(worker->MostProbesInFlight(), 2);
    QCOMPARE(w.Column(0), (QStringList{"198.51.100.10", "198.51.100.20"}));
}

void TstIPScanRun::stopMidSweep() {
    ScanWindow w;
    w.AddRange(QStringLiteral("198.51.100."), QStringLiteral("C"), 1, 254);
    std::unique_ptr<Thread_IPscan> worker(StartScan(w, 2, 1, 500));
    QTRY_VERIFY_WITH_TIMEOUT(w.ranges.Cell(0, 5).toInt() > 12, 10000);
    worker->RequestTerminate();
    // In-flight probes end within their time-out, unreported.
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 3000);
    QVERIFY(w.ranges.Cell(0, 5).toInt() < 100);
    QCOMPARE(w.bar.PanelText(5), QStringLiteral("Stopped"));
    for (const QString &name : w.Column(2))
        QCOMPARE(name, QStringLiteral("Reverse DNS not performed"));
}

Thread_PingTrack *TstIPScanRun::StartMonitor(MonitorWindow &w, const TPingTrackSettings &s) {
    auto *worker = new Thread_PingTrack;
    worker->Settings = s;
    worker->UseListView = &w.servers;
    worker->StatusBar = &w.bar;
    worker->StatusPanel = 4;
    worker->FreeOnTerminate = false;
    worker->Resume();
    return worker;
}

void TstIPScanRun::monitorOneRound() {
    MonitorWindow w;
    w.Add(QStringLiteral("198.51.100.10"));
    w.Add(QStringLiteral("h20.qvx.test"));
    TPingTrackSettings s;
    s.PingTimeOut = 300;
    s.Repeat = false;
    s.NBOfRepeat = s.WaitForRepeat = -1;
    std::unique_ptr<Thread_PingTrack> worker(StartMonitor(w, s));
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
    QCOMPARE(w.bar.PanelText(1), QStringLiteral("1"));
    QCOMPARE(w.Cell(1, TPingTrackColumn::IPAddress), QStringLiteral("198.51.100.20"));
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(w.Image(row), PingTrackImageUp);
        QCOMPARE(w.Cell(row, TPingTrackColumn::Error), QStringLiteral("0"));
        QCOMPARE(w.Cell(row, TPingTrackColumn::Bytes), QStringLiteral("56 Bytes"));
        QVERIFY(w.Cell(row, TPingTrackColumn::Time).endsWith(QLatin1String(" ms")));
        QCOMPARE(w.Cell(row, TPingTrackColumn::TTL), QStringLiteral("64"));
    }
}

// The engine on the test's own thread, with every report recorded in order.
void TstIPScanRun::monitorThreeRoundsWithDelay() {
    struct Recorder final : TPingTrackReport {
        QStringList log;
        QStringList cells{QStringLiteral("198.51.100.30"), {}, {}, {}, {}, {}, {}};
        void SetStatus(const QString &text) override { log << QStringLiteral("status ") + text; }
        void SetRound(int round) override { log << QStringLiteral("round %1").arg(round); }
        void SetGauge(int) override {}
        int RowCount() override { return 1; }
        TPingTrackRow Row(int) override { return {cells[0], cells[1], cells[6], -1}; }
        void SetCell(int, TPingTrackColumn column, const QString &text) override {
            cells[int(column)] = text;
        }
        void SetImage(int, int) override {}
        void Notify(const QString &) override { log << QStringLiteral("notify"); }
        void Pause(qint64 ms) override { log << QStringLiteral("pause %1").arg(ms); }
    } recorder;
    TPingTrackSettings s;
    s.PingTimeOut = 300;
    s.IsPersistant = false;
    s.NBOfRepeat = 3;
    s.WaitForRepeat = 1;
    TPingTrack track(recorder);
    QCOMPARE(track.Run(s, {}), 3);
    const QString ping = QStringLiteral("status Pinging 198.51.100.30...");
    const QString waiting = QStringLiteral("status Waiting 1 seconds to reping...");
    QCOMPARE(recorder.log,
             (QStringList{"round 0", "status Pinging...", ping, "round 1", waiting, "pause 1000", ping,
                          "round 2", waiting, "pause 1000", ping, "round 3", waiting, "status "}));
    QCOMPARE(recorder.cells[int(TPingTrackColumn::Error)], QStringLiteral("0"));
}

void TstIPScanRun::monitorNotifiesAtThreshold() {
    MonitorWindow w;
    w.Add(QStringLiteral("198.51.100.11")); // silent
    w.Add(QStringLiteral("198.51.100.40")); // answers
    TPingTrackSettings s;
    s.PingTimeOut = 200;
    s.IsPersistant = false;
    s.NBOfRepeat = 4;
    s.WaitForRepeat = 0;
    s.NotifyAfterTimeout = 2;
    QSignalSpy notified(TNotification::Instance(), &TNotification::Notified);
    std::unique_ptr<Thread_PingTrack> worker(StartMonitor(w, s));
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 10000);
    QCOMPARE(notified.count(), 2);
    QCOMPARE(notified.at(0).at(0).toString(),
             QStringLiteral(
                 "198.51.100.11 [198.51.100.11] Is unreacheable since 0 seconds (2 Pings where sended)"));
    QCOMPARE(notified.at(1).at(0).toString(),
             QStringLiteral(
                 "198.51.100.11 [198.51.100.11] Is unreacheable since 0 seconds (4 Pings where sended)"));
    QCOMPARE(w.Cell(0, TPingTrackColumn::Error), QStringLiteral("4"));
    QCOMPARE(w.Cell(0, TPingTrackColumn::Time), QStringLiteral("Timeout"));
    QCOMPARE(w.Image(0), PingTrackImageAlert);
    QCOMPARE(w.Image(1), PingTrackImageUp);
    QCOMPARE(w.Cell(1, TPingTrackColumn::Error), QStringLiteral("0"));
}

void TstIPScanRun::monitorNameNotFound() {
    MonitorWindow w;
    w.Add(QStringLiteral("nowhere.qvx.test"));
    w.Add(QStringLiteral("198.51.100.50"));
    TPingTrackSettings s;
    s.PingTimeOut = 300;
    s.IsPersistant = false;
    s.NBOfRepeat = 2;
    s.WaitForRepeat = 0;
    std::unique_ptr<Thread_PingTrack> worker(StartMonitor(w, s));
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 15000);
    QCOMPARE(w.Cell(0, TPingTrackColumn::IPAddress), QStringLiteral("Not found"));
    // Looked up once, then skipped: the count stays at 1.
    QCOMPARE(w.Cell(0, TPingTrackColumn::Error), QStringLiteral("1"));
    QCOMPARE(w.Cell(1, TPingTrackColumn::Error), QStringLiteral("0"));
}

void TstIPScanRun::monitorStopDuringPause() {
    MonitorWindow w;
    w.Add(QStringLiteral("198.51.100.60"));
    TPingTrackSettings s;
    s.PingTimeOut = 300;
    s.WaitForRepeat = 60;
    std::unique_ptr<Thread_PingTrack> worker(StartMonitor(w, s));
    QTRY_COMPARE_WITH_TIMEOUT(w.bar.PanelText(4), QStringLiteral("Waiting 60 seconds to reping..."), 5000);
    worker->RequestTerminate();
    worker->ReleasePause();
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 1000);
    QCOMPARE(w.bar.PanelText(1), QStringLiteral("1"));
    QCOMPARE(w.bar.PanelText(4), QStringLiteral("Stopped"));
}

QTEST_MAIN(TstIPScanRun)
#include "tst_ipscanrun.moc"
