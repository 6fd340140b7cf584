#include "dns/UdpResponder.h"
#include "tabs/portscan/Thread_PortScan.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

#include <memory>

// Runs inside a private network namespace with an inetd (echo 7, discard 9,
// daytime 13, chargen 19, time 37) and the scripted greeters of
// tests/peers/greeters.py (CR LF greeting 21, two-chunk greeting 25, silent
// open connection 80, an attempt that never completes on 200, accept and
// close on 201).

namespace {

constexpr int kTimeout = 20000;

// The window parts a scan writes to, laid out as on the Port Scan tab.
struct ScanView {
    TStatusBar bar;
    TListView list;
    QPlainTextEdit memo;

    ScanView() {
        bar.AddLabel(QStringLiteral("Resolved"));
        bar.AddText(90, Qt::AlignHCenter);
        bar.AddGauge(70);
        bar.AddLabel(QStringLiteral("Last sended"));
        bar.AddText(50, Qt::AlignHCenter, QStringLiteral("0"));
        bar.AddLabel(QStringLiteral("Last received"));
        bar.AddText(50, Qt::AlignHCenter, QStringLiteral("0"));
        bar.AddLabel(QStringLiteral("Status"));
        bar.AddText();
        list.SetColumns({QStringLiteral("Port Opened"), QStringLiteral("Service Name (Default)"),
                         QStringLiteral("DATA received")});
        memo.setReadOnly(true);
    }
    QString Status() const { return bar.PanelText(Thread_PortScan::kStatusPanel); }
    QString LastSent() const { return bar.PanelText(Thread_PortScan::kLastSentPanel); }
    QString LastReceived() const { return bar.PanelText(Thread_PortScan::kLastReceivedPanel); }
    int Gauge() const { return bar.GaugeValue(Thread_PortScan::kGaugePanel); }
    QStringList Column(int column) const {
        QStringList texts;
        for (int row = 0; row < list.RowCount(); ++row)
            texts << list.Cell(row, column);
        return texts;
    }
    QString DataOf(const QString &port) const {
        for (int row = 0; row < list.RowCount(); ++row)
            if (list.Cell(row, 0) == port)
                return list.Cell(row, Thread_PortScan::kDataColumn);
        return QStringLiteral("<no row>");
    }
    int MemoCount(const QString &line) const { return int(memo.toPlainText().count(line)); }
};

struct ScanSettings {
    QString host = QStringLiteral("127.0.0.1");
    int start = 1;
    int stop = 100;
    int maxPending = 1;
    bool viewData = true;
    bool chargenProtect = true;
    // None of its own: an attempt to port 200 then lasts until the scan is stopped.
    int attemptTimeoutMs = 0;
};

// A running scan; the worker frees itself, `life` outlives it.
struct Scan {
    std::shared_ptr<TWorkerLife> life;
    QPointer<Thread_PortScan> worker;
    bool succeeded = false;
    int doneCalls = 0;

    Scan() = default;
    Q_DISABLE_COPY_MOVE(Scan)
    // A row that failed half-way must not leave its worker writing to a view
    // that is gone.
    ~Scan() {
        Stop();
        if (life)
            life->WaitServingEvents();
    }
    bool Ended() const { return life->Ended(); }
    void Stop() {
        if (worker && worker->Running)
            worker->RequestTerminate();
    }
};

std::unique_ptr<Scan> StartScan(ScanView &view, const ScanSettings &settings) {
    auto scan = std::make_unique<Scan>();
    auto *worker = new Thread_PortScan;
    worker->ScanHost = settings.host;
    worker->StartPort = settings.start;
    worker->StopPort = settings.stop;
    worker->MaxPending = settings.maxPending;
    worker->ViewData = settings.viewData;
    worker->ChargenProtect = settings.chargenProtect;
    worker->AttemptTimeoutMs = settings.attemptTimeoutMs;
    worker->List = &view.list;
    worker->DataMemo = &view.memo;
    worker->StatusBar = &view.bar;
    Scan *raw = scan.get();
    worker->OnTerminate = [raw, worker] {
        ++raw->doneCalls;
        raw->succeeded = worker->Succeeded;
    };
    scan->life = worker->Life();
    scan->worker = worker;
    worker->Resume();
    return scan;
}

// IPv4 TCP connections in this namespace that go to `port` and are still held
// open by the connecting side (established, connecting, or closed only by the
// peer); a socket that was closed (FIN-WAIT, TIME-WAIT) does not count.
int ConnectionsTo(int port) {
    QFile file(QStringLiteral("/proc/net/tcp"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 4 || !fields[2].contains(':'))
            continue;
        const int remotePort = fields[2].split(':').value(1).toInt(nullptr, 16);
        const QByteArray state = fields[3];
        if (remotePort == port && (state == "01" || state == "02" || state == "08"))
            ++count;
    }
    return count;
}

// "accept <port>" / "close <port>" lines the greeters wrote since `from`.
QStringList GreeterLog(qint64 from) {
    QFile file(qEnvironmentVariable("QVX_GREETERS_LOG"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(from);
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

qint64 GreeterLogSize() {
    return QFile(qEnvironmentVariable("QVX_GREETERS_LOG")).size();
}

} // namespace

class TstPortScanWorker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void scanFindsOpenPorts_data();
    void scanFindsOpenPorts();
    void maxPendingBoundsAttempts_data();
    void maxPendingBoundsAttempts();
    void greetingsShowFirstLineOfLatestChunk();
    void viewDataDecidesReading_data();
    void viewDataDecidesReading();
    void chargenProtection_data();
    void chargenProtection();
    void stopDuringLongScan();
    void gaugeOfOnePortRange();
    void startAfterStopScansNothing();
    void unresolvableHostEndsScan();
    void selfConnectIsNotOpen_data();
    void selfConnectIsNotOpen();
    void hostResolvedOnce();
    void silentPortIsCountedAtTheEnd();
};

void TstPortScanWorker::initTestCase() {
    if (qEnvironmentVariable("QVX_GREETERS_LOG").isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the greeters peer is not running");
        QSKIP("needs the inetd and greeters peers (run through ctest)");
    }
}

void TstPortScanWorker::scanFindsOpenPorts_data() {
    QTest::addColumn<int>("maxPending");
    QTest::addRow("pending-1") << 1;
    QTest::addRow("pending-64") << 64;
    QTest::addRow("pending-512") << 512;
}

// Ports 1..100: exactly the open ones, each with its service name; one at a time
// they answer in increasing order. The gauge ends at 100, every connection that
// the scan opened is closed at its end, and the host has answered.
void TstPortScanWorker::scanFindsOpenPorts() {
    QFETCH(int, maxPending);
    const qint64 logStart = GreeterLogSize();
    ScanView view;
    ScanSettings settings;
    settings.maxPending = maxPending;
    auto scan = StartScan(view, settings);
    QTRY_VERIFY_WITH_TIMEOUT(scan->Ended(), kTimeout);

    const QStringList expectedPorts{"7", "9", "13", "19", "21", "25", "37", "80"};
    QStringList ports = view.Column(0);
    if (maxPending > 1)
        std::sort(ports.begin(), ports.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QCOMPARE(ports, expectedPorts);
    for (int row = 0; row < view.list.RowCount(); ++row) {
        const QString port = view.list.Cell(row, 0);
        const QString name = view.list.Cell(row, 1);
        if (port == QLatin1String("21"))
            QCOMPARE(name, QStringLiteral("ftp"));
        else if (port == QLatin1String("80"))
            QCOMPARE(name, QStringLiteral("Web"));
        else if (port == QLatin1String("19"))
            QCOMPARE(name, QStringLiteral("chargen (ttytst source)"));
        else if (port == QLatin1String("25"))
            QCOMPARE(name, QStringLiteral("smtp (mail)"));
    }
    QCOMPARE(view.Gauge(), 100);
    QCOMPARE(view.LastSent(), QStringLiteral("100"));
    QCOMPARE(view.Status(), QString());
    QCOMPARE(view.bar.PanelText(Thread_PortScan::kResolvedPanel), QStringLiteral("127.0.0.1"));
    QCOMPARE(scan->doneCalls, 1);
    QVERIFY(scan->succeeded);
    QVERIFY(view.list.SortOnClick());
    for (int port : {21, 25, 80})
        QTRY_COMPARE_WITH_TIMEOUT(ConnectionsTo(port), 0, kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(GreeterLog(logStart).count(QStringLiteral("close 80")) == 1, kTimeout);
}

void TstPortScanWorker::maxPendingBoundsAttempts_data() {
    QTest::addColumn<int>("maxPending");
    QTest::addColumn<QString>("lastSent");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("triesNext");
    // Port 200 never answers: one attempt at a time, the scan cannot pass it;
    // with two it goes on to the end and waits there, 205 answered last while
    // it still counted.
    QTest::addRow("pending-1-waits") << 1 << "200"
                                     << "Waiting for 1 Replies" << false;
    QTest::addRow("pending-2-goes-on") << 2 << "205"
                                       << "Waiting for 2 Replies" << true;
}

void TstPortScanWorker::maxPendingBoundsAttempts() {
    QFETCH(int, maxPending);
    QFETCH(QString, lastSent);
    QFETCH(QString, status);
    QFETCH(bool, triesNext);
    const qint64 logStart = GreeterLogSize();
    // The greeters hold one connection of their own to 200.
    const int heldTo200 = ConnectionsTo(200);
    ScanView view;
    ScanSettings settings;
    settings.start = 195;
    settings.stop = 205;
    settings.maxPending = maxPending;
    auto scan = StartScan(view, settings);
    QTRY_COMPARE_WITH_TIMEOUT(view.LastSent(), lastSent, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(view.Status(), status, kTimeout);
    if (triesNext)
        QTRY_VERIFY_WITH_TIMEOUT(GreeterLog(logStart).contains(QStringLiteral("accept 201")), kTimeout);
    QVERIFY(!scan->Ended());
    scan->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(scan->Ended(), kTimeout);
    QCOMPARE(view.Status(), QStringLiteral("Stopped"));
    QCOMPARE(view.LastSent(), lastSent);
    QCOMPARE(GreeterLog(logStart).contains(QStringLiteral("accept 201")), triesNext);
    QCOMPARE(view.Column(0), triesNext ? QStringList{"201"} : QStringList{});
    QTRY_COMPARE_WITH_TIMEOUT(ConnectionsTo(200), heldTo200, kTimeout);
}

// The data column holds the text before the first LF of the latest chunk, CR
// kept; a later chunk without LF empties it. Every chunk is logged.
void TstPortScanWorker::greetingsShowFirstLineOfLatestChunk() {
    ScanView view;
    ScanSettings settings;
    settings.start = 20;
    settings.stop = 200;
    auto scan = StartScan(view, settings);
    QTRY_COMPARE_WITH_TIMEOUT(view.DataOf(QStringLiteral("21")), QStringLiteral("220 Quorvix test greeter\r"),
                              kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(view.MemoCount(QStringLiteral("DATA begin for port 25 [smtp (mail)]:")), 2,
                              kTimeout);
    QCOMPARE(view.DataOf(QStringLiteral("25")), QString());
    const QString memo = view.memo.toPlainText();
    QVERIFY(memo.contains(QStringLiteral("DATA begin for port 21 [ftp]:\n220 Quorvix test greeter")));
    QVERIFY(memo.contains(QStringLiteral("220-Quorvix chunked greeting")));
    QVERIFY(memo.contains(QStringLiteral("220 second chunk without line end\nDATA end.\n")));
    QCOMPARE(view.MemoCount(QStringLiteral("DATA end.")),
             view.MemoCount(QStringLiteral("DATA begin for port")));
    scan->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(scan->Ended(), kTimeout);
    QCOMPARE(view.DataOf(QStringLiteral("21")), QStringLiteral("220 Quorvix test greeter\r"));
}

void TstPortScanWorker::viewDataDecidesReading_data() {
    QTest::addColumn<bool>("viewData");
    QTest::addRow("viewdata-on") << true;
    QTest::addRow("viewdata-off") << false;
}

// Daytime sends its line and closes: once the scan has seen that close, the
// line was delivered before it, so it shows only when data is viewed.
void TstPortScanWorker::viewDataDecidesReading() {
    QFETCH(bool, viewData);
    ScanView view;
    ScanSettings settings;
    settings.start = 13;
    settings.stop = 200;
    settings.viewData = viewData;
    auto scan = StartScan(view, settings);
    QTRY_COMPARE_WITH_TIMEOUT(view.LastSent(), QStringLiteral("200"), kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(ConnectionsTo(13), 0, kTimeout);
    QCOMPARE(view.MemoCount(QStringLiteral("DATA begin for port 13 [daytime]:")), viewData ? 1 : 0);
    QCOMPARE(view.DataOf(QStringLiteral("13")).isEmpty(), !viewData);
    if (!viewData) {
        QCOMPARE(view.memo.toPlainText(), QString());
        QCOMPARE(view.Column(2), QStringList(view.list.RowCount(), QString()));
    }
    scan->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(scan->Ended(), kTimeout);
}

void TstPortScanWorker::chargenProtection_data() {
    QTest::addColumn<bool>("protect");
    QTest::addRow("chargen-protected") << true;
    QTest::addRow("chargen-flooding") << false;
}

void TstPortScanWorker::chargenProtection() {
    QFETCH(bool, protect);
    const QString protectionLine = QStringLiteral("Port 19 chargen detected - protection on : socket closed");
    const QString block = QStringLiteral("DATA begin for port 19 [chargen (ttytst source)]:");
    ScanView view;
    ScanSettings settings;
    settings.start = 19;
    settings.stop = 200;
    // Every attempt at once: the run then lasts only for the one to 200, and
    // does not step port by port through a flood of data.
    settings.maxPending = 256;
    settings.chargenProtect = protect;
    auto scan = StartScan(view, settings);
    if (protect) {
        QTRY_COMPARE_WITH_TIMEOUT(view.MemoCount(protectionLine), 1, kTimeout);
        // Closed at once: the flood does not reach the log.
        QTRY_COMPARE_WITH_TIMEOUT(ConnectionsTo(19), 0, kTimeout);
    } else {
        // Block after block while the run lasts...
        QTRY_VERIFY_WITH_TIMEOUT(view.MemoCount(block) >= 3, kTimeout);
        QCOMPARE(ConnectionsTo(19), 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(view.LastSent(), QStringLiteral("200"), kTimeout);
    scan->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(scan->Ended(), kTimeout);
    // ...and the end of the run closes the connection.
    QTRY_COMPARE_WITH_TIMEOUT(ConnectionsTo(19), 0, kTimeout);
    QCOMPARE(view.MemoCount(protectionLine), protect ? 1 : 0);
    if (protect)
        QCOMPARE(view.MemoCount(block), 0);
    QCOMPARE(view.DataOf(QStringLiteral("19")).isEmpty(), protect);
}

// Stop in the middle of the whole range: "Stopped", the rows found so far stay,
// and every socket of the scan is closed, open connections included.
void TstPortScanWorker::stopDuringLongScan() {
    const qint64 logStart = GreeterLogSize();
    const int heldTo200 = ConnectionsTo(200);
    ScanView view;
    ScanSettings settings;
    settings.start = 1;
    settings.stop = 65535;
    auto scan = StartScan(view, settings);
    QTRY_COMPARE_WITH_TIMEOUT(view.LastSent(), QStringLiteral("200"), kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(ConnectionsTo(21) == 1 && ConnectionsTo(80) == 1, kTimeout);
    scan->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(scan->Ended(), kTimeout);
    QCOMPARE(view.Status(), QStringLiteral("Stopped"));
    QCOMPARE(view.Column(0), (QStringList{"7", "9", "13", "19", "21", "25", "37", "80"}));
    QVERIFY(view.Gauge() < 100);
    for (int port : {21, 25, 80})
        QTRY_COMPARE_WITH_TIMEOUT(ConnectionsTo(port), 0, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(ConnectionsTo(200), heldTo200, kTimeout);
    for (const QString &line :
         {QStringLiteral("close 21"), QStringLiteral("close 25"), QStringLiteral("close 80")})
        QTRY_VERIFY_WITH_TIMEOUT(GreeterLog(logStart).contains(line), kTimeout);
    QVERIFY(view.list.SortOnClick());
}

// One port has nothing to divide by: its answer completes the gauge.
void TstPortScanWorker::gaugeOfOnePortRange() {
    ScanView view;
    ScanSettings settings;
    settings.start = 80;
    settings.stop = 80;
    auto scan = StartScan(view, settings);
    QTRY_VERIFY_WITH_TIMEOUT(scan->Ended(), kTimeout);
    QCOMPARE(view.Column(0), QStringList{"80"});
    QCOMPARE(view.Gauge(), 100);
    QCOMPARE(view.LastReceived(), QStringLiteral("80"));
}

// A start port above the stop port: nothing is tried, the panels are reset and
// the data log is emptied.
void TstPortScanWorker::startAfterStopScansNothing() {
    const qint64 logStart = GreeterLogSize();
    ScanView view;
    view.bar.SetPanelText(Thread_PortScan::kResolvedPanel, QStringLiteral("192.0.2.1"));
    view.bar.SetPanelText(Thread_PortScan::kLastSentPanel, QStringLiteral("33"));
    view.bar.SetPanelText(Thread_PortScan::kLastReceivedPanel, QStringLiteral("32"));
    view.bar.SetPanelText(Thread_PortScan::kStatusPanel, QStringLiteral("old"));
    view.bar.SetGauge(Thread_PortScan::kGaugePanel, 40);
    view.memo.setPlainText(QStringLiteral("old data"));
    ScanSettings settings;
    settings.start = 81;
    settings.stop = 21;
    auto scan = StartScan(view, settings);
    QTRY_VERIFY_WITH_TIMEOUT(scan->Ended(), kTimeout);
    QCOMPARE(view.bar.PanelText(Thread_PortScan::kResolvedPanel), QString());
    QCOMPARE(view.LastSent(), QStringLiteral("0"));
    QCOMPARE(view.LastReceived(), QStringLiteral("0"));
    QCOMPARE(view.Status(), QString());
    QCOMPARE(view.Gauge(), 0);
    QCOMPARE(view.memo.toPlainText(), QString());
    QCOMPARE(view.list.RowCount(), 0);
    QVERIFY(!scan->succeeded);
    QVERIFY(!GreeterLog(logStart).contains(QStringLiteral("accept 21")));
}

// A name that does not resolve fails inside the first connect: the scan ends
// at once with a message that names the host, instead of waiting for ever.
void TstPortScanWorker::unresolvableHostEndsScan() {
    ScanView view;
    ScanSettings settings;
    settings.host = QStringLiteral("nohost.invalid");
    auto scan = StartScan(view, settings);
    QTRY_VERIFY_WITH_TIMEOUT(scan->Ended(), kTimeout);
    QVERIFY2(view.Status().startsWith(QStringLiteral("Error : cannot connect to nohost.invalid")),
             qPrintable(view.Status()));
    QCOMPARE(view.LastSent(), QStringLiteral("0"));
    QCOMPARE(view.list.RowCount(), 0);
    QVERIFY(!scan->succeeded);
    QCOMPARE(scan->doneCalls, 1);
}

namespace {

// The namespace's range of source ports that the system picks from.
class LocalPortRange final {
public:
    explicit LocalPortRange(const QByteArray &range) {
        QFile file(Path());
        if (file.open(QIODevice::ReadOnly))
            m_saved = file.readAll();
        Write(range);
    }
    ~LocalPortRange() { Write(m_saved); }
    Q_DISABLE_COPY_MOVE(LocalPortRange)

private:
    static QString Path() { return QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"); }
    static void Write(const QByteArray &range) {
        QFile file(Path());
        if (file.open(QIODevice::WriteOnly))
            file.write(range);
    }
    QByteArray m_saved;
};

} // namespace

void TstPortScanWorker::selfConnectIsNotOpen_data() {
    QTest::addColumn<int>("maxPending");
    // A port that met itself stays taken a while: each row has its own.
    QTest::addColumn<int>("port");
    QTest::addRow("pending-1") << 1 << 40000;
    QTest::addRow("pending-2") << 2 << 40002;
}

// With the system's source ports narrowed to the one port scanned, the
// attempt to it leaves from that very port and meets itself (TCP's
// simultaneous open): the connect succeeds though nothing listens there. A
// full scan of our own address meets this by chance in the ephemeral range.
// Nothing accepted the connection: the port is not open.
void TstPortScanWorker::selfConnectIsNotOpen() {
    QFETCH(int, maxPending);
    QFETCH(int, port);
    LocalPortRange narrow(QByteArray::number(port) + ' ' + QByteArray::number(port));
    ScanView view;
    ScanSettings settings;
    settings.start = port;
    settings.stop = port;
    settings.maxPending = maxPending;
    auto scan = StartScan(view, settings);
    QTRY_VERIFY_WITH_TIMEOUT(scan->Ended(), kTimeout);
    QCOMPARE(view.Column(0), QStringList());
    QCOMPARE(view.Status(), QString());
}

// A scan by name asks the resolver once, not once per port: one question for
// each family (A, and AAAA, which has no answer here).
void TstPortScanWorker::hostResolvedOnce() {
    UdpResponder names("127.0.0.1", 53);
    QVERIFY2(names.IsOpen(), "127.0.0.1:53 is taken");
    QMap<int, int> questions; // by type
    names.Serve([&questions](const QByteArray &request) {
        // The question's type follows its name, which starts after the header.
        qsizetype at = 12;
        while (at < request.size() && request[at] != 0)
            at += 1 + quint8(request[at]);
        const int type =
            at + 2 < request.size() ? quint8(request[at + 1]) << 8 | quint8(request[at + 2]) : -1;
        ++questions[type];
        if (type != 1)
            return UdpResponder::Answer(request, "8180", 0, {});
        // scan.qvx.test A 127.0.0.1
        return UdpResponder::Answer(request, "8180", 1,
                                    QByteArray::fromHex("c00c 0001 0001 0000003c 0004 7f000001"));
    });
    ScanView view;
    ScanSettings settings;
    settings.host = QStringLiteral("scan.qvx.test");
    settings.start = 1;
    settings.stop = 40;
    settings.maxPending = 8;
    settings.viewData = false;
    auto scan = StartScan(view, settings);
    QTRY_VERIFY_WITH_TIMEOUT(scan->Ended(), kTimeout);
    QStringList ports = view.Column(0);
    std::sort(ports.begin(), ports.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QCOMPARE(ports, (QStringList{"7", "9", "13", "19", "21", "25", "37"}));
    QCOMPARE(questions, (QMap<int, int>{{1, 1}, {28, 1}}));
}

// With a time-out of its own the scan passes port 200, which never answers,
// ends by itself with the open row, and says in the status and the data log
// that one port did not answer; the refused ones around it are not counted.
void TstPortScanWorker::silentPortIsCountedAtTheEnd() {
    const int heldTo200 = ConnectionsTo(200);
    ScanView view;
    ScanSettings settings;
    settings.start = 195;
    settings.stop = 205;
    settings.maxPending = 16;
    settings.attemptTimeoutMs = 300;
    auto scan = StartScan(view, settings);
    QTRY_VERIFY_WITH_TIMEOUT(scan->Ended(), kTimeout);
    const QString note = QStringLiteral("1 port did not answer (filtered or host down)");
    QCOMPARE(view.Status(), note);
    QCOMPARE(view.MemoCount(note), 1);
    QCOMPARE(view.Column(0), QStringList{"201"});
    QCOMPARE(view.Gauge(), 100);
    QTRY_COMPARE_WITH_TIMEOUT(ConnectionsTo(200), heldTo200, kTimeout);
}

QTEST_MAIN(TstPortScanWorker)
#include "tst_portscanworker.moc"
