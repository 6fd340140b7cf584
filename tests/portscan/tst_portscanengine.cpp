#include "EngineRun.h"
#include "portscan/PortScanEngine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

// The scan engine without any window, as a command-line tool would run it,
// inside a private network namespace with an inetd (echo 7, discard 9,
// daytime 13, chargen 19, time 37) and the scripted peers of
// tests/peers/streamers.py (6000-6019 stream without end, 7000-7099 accept
// and hold, 7200 greets 50 ms after it accepts), and a host that never answers anything, 203.0.113.99
// (tests/peers/peer-blackhole.sh); over IPv6 (tests/peers/peer-inet6.sh) the
// inetd's services on ::1 and 2001:db8::1, 2001:db8:ff::99 that never answers,
// v6only.qvx.test (2001:db8::1 alone) and dual.qvx.test (::1, then 127.0.0.1).

namespace {

constexpr int kTimeout = 60000;

// Everything the engine reports, kept for the test thread.
class ScanLog final : public TPortScanReport {
    template <typename F> void Locked(F f) {
        std::lock_guard lock(m_mutex);
        f();
    }
    template <typename F> auto Get(F f) const {
        std::lock_guard lock(m_mutex);
        return f();
    }

public:
    void ScanBegins() override {
        Locked([this] { ++m_begins; });
    }
    void AttemptStarted(qint32, int) override {
        Locked([this] { ++m_started; });
    }
    void AttemptAnswered(const TPortAnswer &answer) override {
        Locked([&] {
            if (answer.Open)
                m_open.insert(answer.Port);
            if (answer.Silent)
                m_silent.insert(answer.Port);
            if (answer.Open)
                m_peers.insert(answer.Peer);
        });
    }
    void DataReceived(const TPortData &data) override {
        Locked([&] {
            m_firstLines[data.Port] = data.FirstLine;
            m_kept[data.Port] += data.Text.size();
            m_keptTotal += data.Text.size();
        });
    }
    void LogLine(const QString &line) override {
        Locked([&] { m_lines << line; });
    }
    void Status(const QString &text) override {
        Locked([&] { m_statuses << text; });
    }

    std::set<int> Open() const {
        return Get([this] { return m_open; });
    }
    std::set<int> Silent() const {
        return Get([this] { return m_silent; });
    }
    QStringList Lines() const {
        return Get([this] { return m_lines; });
    }
    QStringList Statuses() const {
        return Get([this] { return m_statuses; });
    }
    QString LastStatus() const { return Statuses().value(Statuses().size() - 1); }
    qsizetype Kept(int port) const {
        return Get([&] { return m_kept.value(port); });
    }
    QString FirstLine(int port) const {
        return Get([&] { return m_firstLines.value(port); });
    }
    qsizetype KeptTotal() const {
        return Get([this] { return m_keptTotal; });
    }
    int Started() const {
        return Get([this] { return m_started; });
    }
    // The addresses that accepted.
    QSet<QString> Peers() const {
        return Get([this] { return m_peers; });
    }

private:
    mutable std::mutex m_mutex;
    int m_begins = 0;
    int m_started = 0;
    std::set<int> m_open;
    std::set<int> m_silent;
    QSet<QString> m_peers;
    QHash<int, qsizetype> m_kept;
    QHash<int, QString> m_firstLines;
    qsizetype m_keptTotal = 0;
    QStringList m_lines;
    QStringList m_statuses;
};

// A scan running on a thread of its own.
struct Scan {
    ScanLog log;
    std::unique_ptr<TEngineRun> run;
    bool succeeded = false;

    explicit Scan(const TPortScanSettings &settings) {
        run = std::make_unique<TEngineRun>([this, settings](const std::function<bool()> &stop) {
            TPortScanEngine engine(settings, log, stop);
            engine.Run();
            succeeded = engine.Succeeded();
        });
    }
};

TPortScanSettings Settings(int start, int stop, int maxPending, bool viewData = false) {
    TPortScanSettings s;
    s.Host = QStringLiteral("127.0.0.1");
    s.StartPort = start;
    s.StopPort = stop;
    s.MaxPending = maxPending;
    s.ViewData = viewData;
    return s;
}

std::set<int> Range(int first, int last) {
    std::set<int> ports;
    for (int p = first; p <= last; ++p)
        ports.insert(p);
    return ports;
}

QString Text(const std::set<int> &ports) {
    QStringList list;
    for (int p : ports)
        list << QString::number(p);
    return list.join(QLatin1Char(' '));
}

// IPv4 TCP connections in this namespace held open to `port` by their client.
int ConnectionsTo(int port) {
    QFile file(QStringLiteral("/proc/net/tcp"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 4 || !fields[2].contains(':'))
            continue;
        if (fields[2].split(':').value(1).toInt(nullptr, 16) == port && fields[3] == "01")
            ++count;
    }
    return count;
}

const std::set<int> kInetd{7, 9, 13, 19, 37};

// A port whose connection attempts never complete: its accept queue of
// length 0 holds one finished handshake that nobody accepts, so the system
// drops every new SYN. A scan that reaches it runs until it is stopped.
class Tarpit final {
public:
    explicit Tarpit(quint16 port) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(m_listener, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || listen(m_listener, 0) != 0)
            return;
        m_filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(m_filler, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0)
            m_open = true;
    }
    ~Tarpit() {
        close(m_filler);
        close(m_listener);
    }
    Q_DISABLE_COPY_MOVE(Tarpit)
    bool IsOpen() const { return m_open; }

private:
    int m_listener = -1;
    int m_filler = -1;
    bool m_open = false;
};

} // namespace

class TstPortScanEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fullRangeListsExactlyTheListeners_data();
    void fullRangeListsExactlyTheListeners();
    void streamingPortsAreBounded();
    void descriptorLimitDoesNotEndTheScan();
    void silentHostEndsWithinTheTimeout_data();
    void silentHostEndsWithinTheTimeout();
    void mixedRangeCountsOnlySilentPorts();
    void lateGreetingIsNeverLost_data();
    void lateGreetingIsNeverLost();
    void lateDataWaitIsBoundedAndStops();
    void namesScanEveryAddress_data();
    void namesScanEveryAddress();
};

void TstPortScanEngine::initTestCase() {
    if (!qEnvironmentVariableIsSet("QVX_IN_NETNS")) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the scan peers are not running");
        QSKIP("needs the inetd and streamers peers (run through ctest)");
    }
}

void TstPortScanEngine::fullRangeListsExactlyTheListeners_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("maxPending");
    QTest::addColumn<bool>("streamers");
    QTest::addRow("pending-64") << "127.0.0.1" << 64 << true;
    QTest::addRow("pending-512") << "127.0.0.1" << 512 << true;
    // The streamers listen on IPv4 only.
    QTest::addRow("v6-pending-512") << "::1" << 512 << false;
}

// Ports 1-65535 of our own address: the attempts to the ephemeral range pick
// source ports from that same range, so some meet themselves or each other.
// Only what listens is listed.
void TstPortScanEngine::fullRangeListsExactlyTheListeners() {
    QFETCH(QString, host);
    QFETCH(int, maxPending);
    QFETCH(bool, streamers);
    std::set<int> expected = kInetd;
    if (streamers) {
        expected.merge(Range(6000, 6019));
        expected.merge(Range(7000, 7099));
        expected.insert(7200);
    }
    TPortScanSettings settings = Settings(1, 65535, maxPending);
    settings.Host = host;
    Scan scan(settings);
    QTRY_VERIFY_WITH_TIMEOUT(scan.run->Ended(), 180000);
    QCOMPARE(Text(scan.log.Open()), Text(expected));
    QCOMPARE(scan.log.Started(), 65535);
    QCOMPARE(scan.log.LastStatus(), QString());
}

// Every open port streams without end: what is kept stays within the bounds (per
// port and in all), each port is still read (its connection stays open, not
// stalled), the data log says where the bounds were met, and a Stop ends the
// scan at once.
void TstPortScanEngine::streamingPortsAreBounded() {
    // 6020 keeps the scan running while the others stream.
    Tarpit tarpit(6020);
    QVERIFY(tarpit.IsOpen());
    TPortScanSettings settings = Settings(6000, 6020, 64, true);
    settings.PortDataLimit = 32 * 1024;
    settings.TotalDataLimit = 512 * 1024;
    settings.AttemptTimeoutMs = 0;
    Scan scan(settings);
    QTRY_COMPARE_WITH_TIMEOUT(int(scan.log.Open().size()), 20, kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(scan.log.KeptTotal() >= 512 * 1024, kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(
        scan.log.Lines().contains(QStringLiteral(
            "DATA limit reached: only the first 512 KB of all ports are shown, the rest is dropped")),
        kTimeout);
    QCOMPARE(scan.log.KeptTotal(), qsizetype(512 * 1024));
    for (int port = 6000; port <= 6019; ++port)
        QVERIFY2(scan.log.Kept(port) <= 32 * 1024, qPrintable(QString::number(port)));
    QVERIFY(!scan.log.Lines().filter(QStringLiteral("DATA limit reached for port")).isEmpty());
    QVERIFY(!scan.run->Ended());
    // Still reading: the streams go on flowing into the scan and are dropped.
    for (int port : {6000, 6019})
        QCOMPARE(ConnectionsTo(port), 1);

    QElapsedTimer stopping;
    stopping.start();
    scan.run->Stop();
    // Today's bound is generous for a shared machine; the scan ends after
    // its current batch of reads.
    QTRY_VERIFY_WITH_TIMEOUT(scan.run->Ended(), 2000);
    qInfo() << "stopped after" << stopping.elapsed() << "ms";
    QCOMPARE(scan.log.KeptTotal(), qsizetype(512 * 1024));
    QCOMPARE(
        scan.log.LastStatus(),
        QStringLiteral("Data limit reached: only the first 32 KB of each port and 512 KB in all are shown"));
    for (int port : {6000, 6019})
        QTRY_COMPARE_WITH_TIMEOUT(ConnectionsTo(port), 0, kTimeout);
}

// A descriptor limit far below the setting and a host with more open ports
// than the limit holds: the setting is capped and said so, an attempt that
// meets the limit waits for a descriptor, and the scan lists every port.
void TstPortScanEngine::descriptorLimitDoesNotEndTheScan() {
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low{96, 96};
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);
    auto restore = qScopeGuard([&saved] { setrlimit(RLIMIT_NOFILE, &saved); });

    Scan scan(Settings(6990, 7110, 500));
    QTRY_VERIFY_WITH_TIMEOUT(scan.run->Ended(), kTimeout);
    QCOMPARE(Text(scan.log.Open()), Text(Range(7000, 7099)));
    const QString status = scan.log.LastStatus();
    QVERIFY2(status.startsWith(QStringLiteral("Simultaneous connections limited to ")), qPrintable(status));
    QVERIFY2(status.endsWith(QStringLiteral(" by the open file limit (96)")), qPrintable(status));
    QVERIFY(!scan.log.Lines().filter(QStringLiteral("connection closed early")).isEmpty());
}

void TstPortScanEngine::silentHostEndsWithinTheTimeout_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("maxPending");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("status");
    // All at once, and in rounds where each time-out lets the next attempt go.
    // clang-format off
    QTest::addRow("all-at-once") << "203.0.113.99" << 5 << 5 << 300 << "5 ports did not answer (filtered or host down)";
    QTest::addRow("in-rounds") << "203.0.113.99" << 6 << 2 << 200 << "6 ports did not answer (filtered or host down)";
    QTest::addRow("one-port") << "203.0.113.99" << 1 << 1 << 200 << "1 port did not answer (filtered or host down)";
    QTest::addRow("v6-in-rounds") << "2001:db8:ff::99" << 6 << 2 << 200 << "6 ports did not answer (filtered or host down)";
    // clang-format on
}

// Without its own time-out each attempt would wait for the system's (about two
// minutes): the scan ends after (ports / simultaneous) time-outs, and says why
// nothing was found.
void TstPortScanEngine::silentHostEndsWithinTheTimeout() {
    QFETCH(QString, host);
    QFETCH(int, stop);
    QFETCH(int, maxPending);
    QFETCH(int, timeoutMs);
    QFETCH(QString, status);
    TPortScanSettings settings = Settings(1, stop, maxPending);
    settings.Host = host;
    settings.AttemptTimeoutMs = timeoutMs;
    QElapsedTimer clock;
    clock.start();
    Scan scan(settings);
    QTRY_VERIFY_WITH_TIMEOUT(scan.run->Ended(), kTimeout);
    // Far below the system's time-out; the margin is for a loaded machine.
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(Text(scan.log.Silent()), Text(Range(1, stop)));
    QVERIFY(scan.log.Open().empty());
    QCOMPARE(scan.log.LastStatus(), status);
    QCOMPARE(scan.log.Lines(), QStringList{status});
}

// Open, refused and never-answering ports in one range (the tarpit's accept
// queue is full, so its SYNs are dropped): only the tarpit counts as silent,
// the open ports are listed as without a time-out.
void TstPortScanEngine::mixedRangeCountsOnlySilentPorts() {
    Tarpit tarpit(6020);
    QVERIFY(tarpit.IsOpen());
    TPortScanSettings settings = Settings(6995, 7005, 16);
    settings.AttemptTimeoutMs = 300;
    Scan lower(settings);
    QTRY_VERIFY_WITH_TIMEOUT(lower.run->Ended(), kTimeout);
    QCOMPARE(Text(lower.log.Open()), Text(Range(7000, 7005)));
    QVERIFY(lower.log.Silent().empty());
    QCOMPARE(lower.log.LastStatus(), QString());

    settings.StartPort = 6018;
    settings.StopPort = 6022;
    Scan mixed(settings);
    QTRY_VERIFY_WITH_TIMEOUT(mixed.run->Ended(), kTimeout);
    QCOMPARE(Text(mixed.log.Open()), Text(Range(6018, 6019)));
    QCOMPARE(Text(mixed.log.Silent()), QStringLiteral("6020"));
    QCOMPARE(mixed.log.LastStatus(), QStringLiteral("1 port did not answer (filtered or host down)"));
}

void TstPortScanEngine::lateGreetingIsNeverLost_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("maxPending");
    QTest::addRow("alone") << 7200 << 1;
    QTest::addRow("last-of-range-one-by-one") << 7190 << 1;
    QTest::addRow("last-of-range-at-once") << 7190 << 11;
}

// The greeter speaks 50 ms after it accepts, when its attempt (the last one)
// has long been answered: the scan must still be there to read it, every time.
void TstPortScanEngine::lateGreetingIsNeverLost() {
    QFETCH(int, start);
    QFETCH(int, maxPending);
    for (int run = 0; run < 20; ++run) {
        QElapsedTimer clock;
        clock.start();
        Scan scan(Settings(start, 7200, maxPending, true));
        QTRY_VERIFY_WITH_TIMEOUT(scan.run->Ended(), kTimeout);
        QCOMPARE(Text(scan.log.Open()), QStringLiteral("7200"));
        QVERIFY2(scan.log.FirstLine(7200) == QStringLiteral("220 late greeter ready\r"),
                 qPrintable(QStringLiteral("run %1: %2").arg(run).arg(scan.log.FirstLine(7200))));
        // The greeting ends the wait: it went quiet after it, long before the grace.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
}

// Open ports that never send are waited for no longer than the grace (the
// 100 holders of 7000-7099, all opened at the end of the range), a port that
// closes is not waited for, and a Stop during the wait ends the scan at once.
void TstPortScanEngine::lateDataWaitIsBoundedAndStops() {
    TPortScanSettings settings = Settings(7000, 7099, 100, true);
    settings.LateDataGraceMs = 300;
    QElapsedTimer clock;
    clock.start();
    Scan bounded(settings);
    QTRY_VERIFY_WITH_TIMEOUT(bounded.run->Ended(), kTimeout);
    QCOMPARE(int(bounded.log.Open().size()), 100);
    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));

    // Daytime (13) tells the time and closes: the scan ends without a grace.
    settings = Settings(13, 13, 1, true);
    settings.LateDataGraceMs = 60000;
    clock.restart();
    Scan closing(settings);
    QTRY_VERIFY_WITH_TIMEOUT(closing.run->Ended(), 20000);
    QVERIFY(!closing.log.FirstLine(13).isEmpty());

    settings = Settings(7000, 7000, 1, true);
    settings.LateDataGraceMs = 60000;
    Scan stopped(settings);
    QTRY_COMPARE_WITH_TIMEOUT(int(stopped.log.Open().size()), 1, kTimeout);
    QVERIFY(!stopped.run->Ended());
    clock.restart();
    stopped.run->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(stopped.run->Ended(), 2000);
    qInfo() << "stopped in its late-data wait after" << clock.elapsed() << "ms";
    QTRY_COMPARE_WITH_TIMEOUT(ConnectionsTo(7000), 0, kTimeout);
}

void TstPortScanEngine::namesScanEveryAddress_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("stop");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("peer");
    // clang-format off
    QTest::addRow("v6-only-name") << "v6only.qvx.test" << 1 << 40 << "7 9 13 19 37" << "2001:db8::1";
    // ::1 refuses the streamers' ports: each goes on to 127.0.0.1, which accepts.
    QTest::addRow("dual-v4-listeners") << "dual.qvx.test" << 6995 << 7005 << "7000 7001 7002 7003 7004 7005"
                                       << "127.0.0.1";
    QTest::addRow("dual-v6-first") << "dual.qvx.test" << 1 << 40 << "7 9 13 19 37" << "::1";
    // clang-format on
}

// A name is scanned on all its addresses in the system's order: a port is
// open when any of them accepts it, refused when all refuse.
void TstPortScanEngine::namesScanEveryAddress() {
    QFETCH(QString, host);
    QFETCH(int, start);
    QFETCH(int, stop);
    QFETCH(QString, open);
    QFETCH(QString, peer);
    TPortScanSettings settings = Settings(start, stop, 16);
    settings.Host = host;
    settings.AttemptTimeoutMs = 1000;
    Scan scan(settings);
    QTRY_VERIFY_WITH_TIMEOUT(scan.run->Ended(), kTimeout);
    QCOMPARE(Text(scan.log.Open()), open);
    QVERIFY(scan.log.Silent().empty());
    QCOMPARE(scan.log.Peers(), QSet<QString>{peer});
    QCOMPARE(scan.log.LastStatus(), QString());
}

QTEST_GUILESS_MAIN(TstPortScanEngine)
#include "tst_portscanengine.moc"
