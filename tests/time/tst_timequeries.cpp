#include "time/SystemClock.h"
#include "time/TimeQueries.h"
#include "time/WSTimeClient.h"

#include <QtTest>

#include <cerrno>

// The run over a server list against the time servers of
// tests/peers/peer-timeserver.sh, with a fake clock at 2024-03-01 12:00:00 UTC
// (the scripted servers answer +2 s, -1 s, ... from it), a zone one hour east of
// UTC and German date formats. Each server is reached by name, through the
// system's lookup (the hosts file) or through a resolver standing in for the
// DNS cache.

namespace {

constexpr int Timeout = 20000;
// The fake clock stands in the middle of its second, 12:00:00.5: a server
// whose clock is 2 s ahead then reads 12:00:02.5 and answers 12:00:02, and the
// difference is 2 s exactly.
constexpr qint64 FakeNowNs = qint64(1709294400) * 1000000000 + 500000000;

// The names of the hosts file, for the resolver that stands in for the cache.
QString CacheLookup(const QString &host) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("time-inetd.qvx.test"), QStringLiteral("198.51.100.2")},
        {QStringLiteral("time-plus2.qvx.test"), QStringLiteral("198.51.100.11")},
        {QStringLiteral("time-minus1.qvx.test"), QStringLiteral("198.51.100.12")},
        {QStringLiteral("time-2040.qvx.test"), QStringLiteral("198.51.100.13")},
        {QStringLiteral("time-silent.qvx.test"), QStringLiteral("198.51.100.14")},
        {QStringLiteral("time-close.qvx.test"), QStringLiteral("198.51.100.15")},
        {QStringLiteral("time-three.qvx.test"), QStringLiteral("198.51.100.16")},
        {QStringLiteral("time-hold.qvx.test"), QStringLiteral("198.51.100.18")},
        {QStringLiteral("time-refused.qvx.test"), QStringLiteral("198.51.100.20")},
        // An address is its own answer.
        {QStringLiteral("2001:db8:100::20"), QStringLiteral("2001:db8:100::20")},
    };
    return names.value(host);
}

// Everything a run reports, in order.
class TRecorder final : public TTimeQueryReport {
public:
    QStringList Statuses;
    QList<int> Gauge;
    QMap<int, QString> Addresses;
    QMap<int, TTimeRowResult> Results;
    int RowEnds = 0;
    QStringList Averages;
    QList<bool> Finished;
    std::function<void(const QString &)> OnStatus;

    void Status(const QString &text) override {
        Statuses << text;
        if (OnStatus)
            OnStatus(text);
    }
    void Progress(int percent) override { Gauge << percent; }
    void RowAddress(int row, const QString &address) override { Addresses[row] = address; }
    void RowResult(int row, const TTimeRowResult &result) override {
        ++RowEnds;
        Results[row] = result;
    }
    void Average(const QString &text) override { Averages << text; }
    void RunFinished(bool stopped) override { Finished << stopped; }
};

QList<TTimeServerRow> Rows(const QStringList &hosts) {
    QList<TTimeServerRow> rows;
    for (const QString &host : hosts)
        rows.append({host, true});
    return rows;
}

QStringList RowStatuses(const QString &host, const QString &address, const QString &end) {
    return {QStringLiteral("Contacting %1...").arg(host),
            QStringLiteral("%1 resolved to : %2. Querying time...").arg(host, address),
            QStringLiteral("Waiting response from %1...").arg(host), end.arg(host)};
}

const QString Received = QStringLiteral("Response from %1 received");
const QString NotReceived = QStringLiteral("No response from %1");

// Connections the scripted servers saw the client close.
int ClosesSeenBy(const QString &address) {
    QFile log(qEnvironmentVariable("QVX_TIMED_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = "close " + address.toLatin1() + "\n";
    return int(log.readAll().count(line));
}

} // namespace

class TstTimeQueries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void averageAndSetClock_data();
    void averageAndSetClock();
    void setClockRefused_data();
    void setClockRefused();
    void faultyServer_data();
    void faultyServer();
    void uncheckedRowsSkipped();
    void stopDuringWait_data();
    void stopDuringWait();
    void stopAndDestroyDuringCacheLookup_data();
    void stopAndDestroyDuringCacheLookup();
    void nothingStarts();
    void noAnswerSetsNothing();
    void clearedAverageSetsNothing();
    void realClockAgainstInetd();
    void addressesOfEachFamily_data();
    void addressesOfEachFamily();

private:
    // Runs `rows` to its end; the resolver stands in for the cache when `cache`.
    void Run(TTimeQueries &queries, TRecorder &report, const QList<TTimeServerRow> &rows, bool cache,
             const QString &timeout = QStringLiteral("4000"));

    QList<qint64> m_clockSets;
    int m_clockError = 0;
};

void TstTimeQueries::initTestCase() {
    if (qEnvironmentVariable("QVX_TIMED_LOG").isEmpty() ||
        CacheLookup(QStringLiteral("time-plus2.qvx.test")).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the time server peers are not running");
        QSKIP("the time server peers are not running");
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TstTimeQueries::init() {
    m_clockSets.clear();
    m_clockError = 0;
    qvx::SetClockReader([] { return FakeNowNs; });
    qvx::SetClockSetter([this](qint64 ns) {
        m_clockSets << ns;
        return m_clockError;
    });
    qvx::SetTimeZoneSource([](TDateTime) {
        TTimeZoneState zone;
        zone.mode = TTimeZoneState::Standard;
        zone.bias = -60;
        return zone;
    });
}

void TstTimeQueries::cleanup() {
    qvx::SetClockReader(nullptr);
    qvx::SetClockSetter(nullptr);
    qvx::SetTimeZoneSource(nullptr);
}

void TstTimeQueries::Run(TTimeQueries &queries, TRecorder &report, const QList<TTimeServerRow> &rows,
                         bool cache, const QString &timeout) {
    if (cache)
        queries.Resolver = CacheLookup;
    const qsizetype finished = report.Finished.size();
    QVERIFY(queries.RunTimeQueries(rows, timeout));
    QVERIFY(queries.Running());
    QCOMPARE(report.Finished.size(), finished); // the first row is asked from the event loop
    QTRY_COMPARE_WITH_TIMEOUT(report.Finished.size(), finished + 1, Timeout);
    QVERIFY(!queries.Running());
}

void TstTimeQueries::averageAndSetClock_data() {
    QTest::addColumn<bool>("cache");
    QTest::newRow("system-lookup") << false;
    QTest::newRow("cache") << true;
}

void TstTimeQueries::averageAndSetClock() {
    QFETCH(bool, cache);
    TRecorder report;
    TTimeQueries queries(report);
    const QString plus2 = QStringLiteral("time-plus2.qvx.test");
    const QString minus1 = QStringLiteral("time-minus1.qvx.test");
    Run(queries, report, Rows({plus2, minus1}), cache);

    QCOMPARE(report.Finished, QList<bool>{false});
    QCOMPARE(report.Statuses, RowStatuses(plus2, QStringLiteral("198.51.100.11"), Received) +
                                  RowStatuses(minus1, QStringLiteral("198.51.100.12"), Received));
    QCOMPARE(report.Gauge, (QList<int>{0, 50, 100}));
    QCOMPARE(report.Addresses.value(0), QStringLiteral("198.51.100.11"));
    QCOMPARE(report.Addresses.value(1), QStringLiteral("198.51.100.12"));

    const TTimeRowResult first = report.Results.value(0);
    QCOMPARE(first.Outcome, TTimeOutcome::Answered);
    QCOMPARE(first.Address, QStringLiteral("198.51.100.11"));
    QCOMPARE(first.Utc, QStringLiteral("01.03.2024 12:00:02"));
    QCOMPARE(first.Local, QStringLiteral("01.03.2024 13:00:02"));
    QCOMPARE(first.Difference, QStringLiteral(" 2 Seconds"));
    QCOMPARE(first.DifferenceMs, 2000);
    QCOMPARE(first.ServerSeconds, qint64(3918283202));
    const TTimeRowResult second = report.Results.value(1);
    QCOMPARE(second.Difference, QStringLiteral(" -1 Seconds"));
    QCOMPARE(second.DifferenceMs, -1000);

    QCOMPARE(report.Averages,
             (QStringList{QStringLiteral(" 2 Seconds"), QStringLiteral(" 500 Milliseconds")}));
    QCOMPARE(queries.DiffCount(), 2);
    QCOMPARE(queries.DiffSum(), 1.0 / 86400.0);
    QCOMPARE(queries.AverageDifferenceMs(), 500);
    QVERIFY(queries.RowDone());

    // Set Time: now + 0.5 s, exactly, once; the average is withdrawn.
    QVERIFY(queries.SetClock());
    QCOMPARE(m_clockSets, QList<qint64>{FakeNowNs + 500000000});
    QCOMPARE(report.Statuses.last(), QStringLiteral("Local Clock Set"));
    QCOMPARE(report.Averages.last(), QString());
    QVERIFY(!queries.SetClock());
    QCOMPARE(m_clockSets.size(), 1);
}

void TstTimeQueries::setClockRefused_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("status");
    QTest::newRow("eperm") << EPERM << "Error : Local Clock not set (no permission, CAP_SYS_TIME is needed)";
    QTest::newRow("einval") << EINVAL << "Error : Local Clock not set (Invalid argument)";
}

void TstTimeQueries::setClockRefused() {
    QFETCH(int, error);
    QFETCH(QString, status);
    TRecorder report;
    TTimeQueries queries(report);
    Run(queries, report, Rows({QStringLiteral("time-plus2.qvx.test")}), true);
    m_clockError = error;
    QVERIFY(!queries.SetClock());
    QCOMPARE(report.Statuses.last(), status);
    // Nothing changed: the average is still on show and may be tried again.
    QCOMPARE(report.Averages, QStringList{QStringLiteral(" 2 Seconds")});
    QVERIFY(queries.AverageShown());
    m_clockError = 0;
    QVERIFY(queries.SetClock());
    QCOMPARE(m_clockSets, (QList<qint64>{FakeNowNs + 2000000000, FakeNowNs + 2000000000}));
}

void TstTimeQueries::faultyServer_data() {
    QTest::addColumn<bool>("cache");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("address"); // the address column
    QTest::addColumn<TTimeOutcome>("outcome");
    QTest::addColumn<QString>("utc");
    QTest::addColumn<qint64>("differenceMs");
    QTest::addColumn<QString>("difference");

    // clang-format off
    for (const bool cache : {false, true}) {
        const char *path = cache ? "cache" : "lookup";
        QTest::addRow("%s-silent", path)         << cache << "time-silent.qvx.test" << "198.51.100.14"
            << TTimeOutcome::Timeout << "Timeout" << qint64(0) << "";
        QTest::addRow("%s-closes-at-once", path) << cache << "time-close.qvx.test" << "198.51.100.15"
            << TTimeOutcome::NoAnswer << "No answer" << qint64(0) << "";
        QTest::addRow("%s-three-bytes", path)    << cache << "time-three.qvx.test" << "198.51.100.16"
            << TTimeOutcome::NoAnswer << "No answer" << qint64(0) << "";
        QTest::addRow("%s-refused", path)        << cache << "time-refused.qvx.test" << "198.51.100.20"
            << TTimeOutcome::ConnectFailed << "Connection refused" << qint64(0) << "";
        QTest::addRow("%s-refused-v6", path)     << cache << "2001:db8:100::20" << "2001:db8:100::20"
            << TTimeOutcome::ConnectFailed << "Connection refused" << qint64(0) << "";
        QTest::addRow("%s-unresolvable", path)   << cache << "nowhere.qvx.test" << "Can't resolve"
            << TTimeOutcome::CantResolve << "" << qint64(0) << "";
        // Answers, but keeps the line: the client lets go so the next row is asked.
        QTest::addRow("%s-holds-line", path)     << cache << "time-hold.qvx.test" << "198.51.100.18"
            << TTimeOutcome::Answered << "01.03.2024 12:00:00" << qint64(0) << "";
        QTest::addRow("%s-after-2036", path)     << cache << "time-2040.qvx.test" << "198.51.100.13"
            << TTimeOutcome::Answered << "01.01.2040 00:00:00" << qint64(499694400000)
            << " 826 Weeks 1 Day 12 Hours";
    }
    // clang-format on
}

void TstTimeQueries::faultyServer() {
    QFETCH(bool, cache);
    QFETCH(QString, host);
    QFETCH(QString, address);
    QFETCH(TTimeOutcome, outcome);
    QFETCH(QString, utc);
    QFETCH(qint64, differenceMs);
    QFETCH(QString, difference);

    const int closesBefore = ClosesSeenBy(address);
    TRecorder report;
    TTimeQueries queries(report);
    QElapsedTimer took;
    took.start();
    // A server that answers follows: the run goes on after the fault.
    Run(queries, report, Rows({host, QStringLiteral("time-plus2.qvx.test")}), cache, QStringLiteral("300"));

    QCOMPARE(report.Finished, QList<bool>{false});
    QCOMPARE(report.RowEnds, 2);
    const TTimeRowResult row = report.Results.value(0);
    QCOMPARE(row.Outcome, outcome);
    QCOMPARE(row.Address, address);
    QCOMPARE(report.Addresses.value(0), address);
    QCOMPARE(row.Utc, utc);
    QCOMPARE(row.DifferenceMs, differenceMs);
    QCOMPARE(row.Difference, difference);
    const bool answered = outcome == TTimeOutcome::Answered;
    QVERIFY(answered || (row.Local.isEmpty() && row.Difference.isEmpty()));
    if (outcome == TTimeOutcome::CantResolve)
        QCOMPARE(report.Statuses.mid(0, 2),
                 (QStringList{QStringLiteral("Contacting %1...").arg(host), NotReceived.arg(host)}));
    else
        QCOMPARE(report.Statuses.mid(0, 4), RowStatuses(host, address, answered ? Received : NotReceived));
    // Only a time-out waits for the time-out.
    if (outcome == TTimeOutcome::Timeout)
        QVERIFY(took.elapsed() >= 300);
    else
        QVERIFY2(took.elapsed() < 3000, qPrintable(QString::number(took.elapsed())));

    QCOMPARE(report.Results.value(1).DifferenceMs, 2000);
    QCOMPARE(queries.DiffCount(), answered ? 2 : 1);
    QCOMPARE(queries.AverageDifferenceMs(), answered ? (differenceMs + 2000) / 2 : 2000);
    QCOMPARE(report.Gauge, (QList<int>{0, 50, 100}));
    if (host == QLatin1String("time-silent.qvx.test") || host == QLatin1String("time-hold.qvx.test"))
        QTRY_COMPARE_WITH_TIMEOUT(ClosesSeenBy(address), closesBefore + 1, Timeout);
}

void TstTimeQueries::uncheckedRowsSkipped() {
    TRecorder report;
    TTimeQueries queries(report);
    const QString minus1 = QStringLiteral("time-minus1.qvx.test");
    const QList<TTimeServerRow> rows = {{QStringLiteral("time-plus2.qvx.test"), false},
                                        {minus1, true},
                                        {QStringLiteral("time-silent.qvx.test"), false}};
    Run(queries, report, rows, false);
    QCOMPARE(report.Results.keys(), QList<int>{1});
    QCOMPARE(report.Addresses.keys(), QList<int>{1});
    QCOMPARE(report.Statuses, RowStatuses(minus1, QStringLiteral("198.51.100.12"), Received));
    QCOMPARE(report.Gauge, (QList<int>{0, 33, 66, 100}));
    QCOMPARE(queries.AverageDifferenceMs(), -1000);
}

void TstTimeQueries::stopDuringWait_data() {
    averageAndSetClock_data();
}

void TstTimeQueries::stopDuringWait() {
    QFETCH(bool, cache);
    const int closesBefore = ClosesSeenBy(QStringLiteral("198.51.100.14"));
    TRecorder report;
    TTimeQueries queries(report);
    const QString silent = QStringLiteral("time-silent.qvx.test");
    report.OnStatus = [&](const QString &text) {
        if (text.startsWith(QLatin1String("Waiting response")))
            QTimer::singleShot(50, &queries, [&] { queries.Stop(); });
    };
    Run(queries, report,
        Rows({QStringLiteral("time-plus2.qvx.test"), silent, QStringLiteral("time-minus1.qvx.test")}), cache);
    QCOMPARE(report.Finished, QList<bool>{true});
    QVERIFY(queries.StopRequested());
    // The stopped row's status is the last word; the row itself is untouched
    // and the gauge stays where the first row left it.
    QCOMPARE(report.Statuses.mid(4), RowStatuses(silent, QStringLiteral("198.51.100.14"), NotReceived));
    QCOMPARE(report.Results.keys(), QList<int>{0});
    QCOMPARE(report.Gauge, (QList<int>{0, 33}));
    QVERIFY(!queries.RowDone());
    QVERIFY(!queries.SetClock()); // the last row never ended
    QCOMPARE(queries.Client().State(), wsClosed);
    QTRY_COMPARE_WITH_TIMEOUT(ClosesSeenBy(QStringLiteral("198.51.100.14")), closesBefore + 1, Timeout);
}

void TstTimeQueries::stopAndDestroyDuringCacheLookup_data() {
    QTest::addColumn<bool>("destroy");
    QTest::newRow("stop") << false;
    QTest::newRow("destroy") << true;
}

void TstTimeQueries::stopAndDestroyDuringCacheLookup() {
    // The cache keeps the window alive while it looks a name up: Stop, or the
    // run's end with its window, may come in the middle of that wait.
    QFETCH(bool, destroy);
    TRecorder report;
    auto *queries = new TTimeQueries(report);
    QPointer<TTimeQueries> alive(queries);
    int lookups = 0;
    queries->Resolver = [&](const QString &host) {
        ++lookups;
        QEventLoop wait;
        QTimer::singleShot(20, &wait, [&] {
            if (destroy)
                delete queries;
            else
                queries->Stop();
        });
        QTimer::singleShot(200, &wait, &QEventLoop::quit);
        wait.exec();
        return CacheLookup(host);
    };
    QVERIFY(queries->RunTimeQueries(
        Rows({QStringLiteral("time-plus2.qvx.test"), QStringLiteral("time-minus1.qvx.test")}),
        QStringLiteral("4000")));
    if (destroy) {
        QTRY_VERIFY_WITH_TIMEOUT(!alive, Timeout);
        QTest::qWait(50); // anything left over from the run would run now
        QVERIFY(report.Finished.isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(report.Finished, QList<bool>{true}, Timeout);
        QCOMPARE(report.Statuses, (QStringList{QStringLiteral("Contacting time-plus2.qvx.test..."),
                                               QStringLiteral("No response from time-plus2.qvx.test")}));
        QCOMPARE(queries->Client().State(), wsClosed);
        delete queries;
    }
    QCOMPARE(lookups, 1);
    QVERIFY(report.Results.isEmpty());
}

void TstTimeQueries::nothingStarts() {
    TRecorder report;
    TTimeQueries queries(report);
    const QList<TTimeServerRow> rows = Rows({QStringLiteral("time-plus2.qvx.test")});
    for (const QString &bad : {QStringLiteral("0"), QStringLiteral("600001"), QStringLiteral("4 s")}) {
        QVERIFY(!queries.RunTimeQueries(rows, bad));
        QCOMPARE(report.Statuses.last(), TTimeQueries::TimeoutErrorText());
    }
    QVERIFY(!queries.RunTimeQueries({}, QStringLiteral("4000")));
    QCOMPARE(report.Statuses.size(), 3);
    QVERIFY(!queries.Running());
    // A run under way is not started twice.
    QVERIFY(queries.RunTimeQueries(rows, QStringLiteral("4000")));
    QVERIFY(!queries.RunTimeQueries(rows, QStringLiteral("4000")));
    QTRY_COMPARE_WITH_TIMEOUT(report.Finished.size(), 1, Timeout);
    QTest::qWait(20);
    QCOMPARE(report.Finished.size(), 1);
    QCOMPARE(report.RowEnds, 1);
}

void TstTimeQueries::noAnswerSetsNothing() {
    TRecorder report;
    TTimeQueries queries(report);
    Run(queries, report, Rows({QStringLiteral("time-close.qvx.test")}), true);
    QCOMPARE(queries.DiffCount(), 0);
    QVERIFY(queries.RowDone());
    QVERIFY(!queries.SetClock());
    QVERIFY(m_clockSets.isEmpty());
    QVERIFY(report.Averages.isEmpty());
}

void TstTimeQueries::clearedAverageSetsNothing() {
    TRecorder report;
    TTimeQueries queries(report);
    Run(queries, report, Rows({QStringLiteral("time-plus2.qvx.test")}), true);
    QVERIFY(queries.AverageShown());
    queries.ClearAverage();
    QVERIFY(!queries.SetClock());
    QVERIFY(m_clockSets.isEmpty());
    // A new run withdraws the old average before asking anyone.
    QVERIFY(queries.AverageShown() == false);
    Run(queries, report, Rows({QStringLiteral("time-plus2.qvx.test")}), true);
    QVERIFY(queries.AverageShown());
    Run(queries, report, Rows({QStringLiteral("time-close.qvx.test")}), true);
    QCOMPARE(report.Averages,
             (QStringList{QStringLiteral(" 2 Seconds"), QStringLiteral(" 2 Seconds"), QString()}));
    QVERIFY(!queries.SetClock());
}

// The inetd's time service reads this machine's clock and answers in whole
// seconds. Asked 20 times, 50 ms apart, so that the questions fall all over
// its second: each difference lies within half a second (and the round trip)
// of 0, and their mean near 0. Taking the answer as exact would put the mean
// near -0.5 s.
void TstTimeQueries::realClockAgainstInetd() {
    qvx::SetClockReader(nullptr);
    constexpr int Queries = 20;
    constexpr int SpacingMs = 50;
    TRecorder report;
    TTimeQueries queries(report);
    QElapsedTimer clock;
    clock.start();
    QList<qint64> differences;
    for (int i = 0; i < Queries; ++i) {
        // Spacing the questions, not awaiting a result.
        const qint64 due = qint64(i) * SpacingMs - clock.elapsed();
        if (due > 0)
            QTest::qWait(int(due));
        Run(queries, report, Rows({QStringLiteral("time-inetd.qvx.test")}), false);
        const TTimeRowResult row = report.Results.value(0);
        QCOMPARE(row.Outcome, TTimeOutcome::Answered);
        differences << row.DifferenceMs;
    }
    qint64 sum = 0;
    for (const qint64 ms : differences) {
        QVERIFY2(qAbs(ms) <= 600, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        sum += ms;
    }
    const double mean = double(sum) / Queries;
    qInfo() << "differences" << differences << "mean" << mean << "ms";
    QVERIFY2(qAbs(mean) <= 100, qPrintable(QStringLiteral("mean %1 ms").arg(mean)));
}

void TstTimeQueries::addressesOfEachFamily_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("address"); // the address column
    // clang-format off
    QTest::newRow("v4-name")     << "time-inetd.qvx.test" << "198.51.100.2";
    QTest::newRow("v6-address")  << "2001:db8:100::2"     << "2001:db8:100::2";
    QTest::newRow("v6-name")     << "time6.qvx.test"      << "2001:db8:100::2";
    // Its IPv6 address comes first and refuses: the IPv4 one answers, and the
    // row names it.
    QTest::newRow("dual-name")   << "time-dual.qvx.test"  << "198.51.100.2";
    // clang-format on
}

// The inetd's time service over either family, by address or by name.
void TstTimeQueries::addressesOfEachFamily() {
    QFETCH(QString, host);
    QFETCH(QString, address);
    qvx::SetClockReader(nullptr);
    TRecorder report;
    TTimeQueries queries(report);
    Run(queries, report, Rows({host}), false);
    const TTimeRowResult row = report.Results.value(0);
    QCOMPARE(row.Outcome, TTimeOutcome::Answered);
    QCOMPARE(row.Address, address);
    QCOMPARE(report.Addresses.value(0), address);
    // Whole seconds, taken at the middle of theirs.
    QVERIFY2(qAbs(row.DifferenceMs) <= 600, qPrintable(QString::number(row.DifferenceMs)));
}

QTEST_GUILESS_MAIN(TstTimeQueries)
#include "tst_timequeries.moc"
