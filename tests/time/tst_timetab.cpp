#include "app/OptionForm.h"
#include "app/TForm1.h"
#include "app/ToolController.h"
#include "dns/DnsCache.h"
#include "tabs/dns/DNSCacheWindow.h"
#include "tabs/time/TimeTab.h"
#include "time/SystemClock.h"
#include "time/TimeQueries.h"
#include "ui/ToolThread.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>

// The Time tab of the real main window, driven as a user does, against the
// time servers of tests/peers/peer-timeserver.sh (inetd and scripted servers on
// a veth pair; their names come from the namespace's hosts file). The clock is
// a fake at 2024-03-01 12:00:00 UTC, the zone one hour east of UTC, the locale
// German. With the DNS cache option on, the servers' names are already in the
// cache; a name that is not goes to a DNS server address where no host
// answers, so its lookup lasts the cache's whole time-out.

namespace {

constexpr int Timeout = 20000;
// The fake clock stands in the middle of its second, 12:00:00.5: a server
// whose clock is 2 s ahead then reads 12:00:02.5 and answers 12:00:02, and the
// difference is 2 s exactly.
constexpr qint64 FakeNowNs = qint64(1709294400) * 1000000000 + 500000000;
const QString SilentDns = QStringLiteral("198.51.100.99");

const QHash<QString, QString> &TimeHosts() {
    static const QHash<QString, QString> hosts = {
        {QStringLiteral("time-plus2.qvx.test"), QStringLiteral("198.51.100.11")},
        {QStringLiteral("time-minus1.qvx.test"), QStringLiteral("198.51.100.12")},
        {QStringLiteral("time-2040.qvx.test"), QStringLiteral("198.51.100.13")},
        {QStringLiteral("time-silent.qvx.test"), QStringLiteral("198.51.100.14")},
        {QStringLiteral("time-close.qvx.test"), QStringLiteral("198.51.100.15")},
        {QStringLiteral("time-three.qvx.test"), QStringLiteral("198.51.100.16")},
        {QStringLiteral("time-split.qvx.test"), QStringLiteral("198.51.100.17")},
        {QStringLiteral("time-hold.qvx.test"), QStringLiteral("198.51.100.18")},
        {QStringLiteral("time-refused.qvx.test"), QStringLiteral("198.51.100.20")},
    };
    return hosts;
}

// A row as text: "checked|server|address|utc|local|difference".
QString RowText(const TListView *list, int row) {
    const QTreeWidgetItem *item = list->topLevelItem(row);
    if (!item)
        return QStringLiteral("(no row)");
    QStringList cells{item->checkState(0) == Qt::Checked ? QStringLiteral("x") : QStringLiteral("-")};
    for (int c = 0; c < 5; ++c)
        cells << item->text(c);
    return cells.join(QLatin1Char('|'));
}

// A tool worker that, once asked to stop, ends only when its gate opens: the
// window's close check waits for it meanwhile, serving events.
class THeldWorker final : public TToolThread {
public:
    explicit THeldWorker(QSemaphore &gate) : m_gate(gate) {}

protected:
    void Execute() override {
        while (!Terminated())
            WaitEvent();
        m_gate.acquire();
    }

private:
    QSemaphore &m_gate;
};

int ClosesSeenBy(const QString &address) {
    QFile log(qEnvironmentVariable("QVX_TIMED_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = QByteArray("close ") + address.toLatin1() + '\n';
    return int(log.readAll().count(line));
}

} // namespace

class TstTimeTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void averageAndSetTime_data();
    void averageAndSetTime();
    void setTimeRefused();
    void faultyServersEndTheirRows_data();
    void faultyServersEndTheirRows();
    void answerAfter2036();
    void uncheckedRowsSkipped();
    void stopDuringWait_data();
    void stopDuringWait();
    void stopDuringCacheLookup_data();
    void stopDuringCacheLookup();
    void clearKeepsAddressesAndChecks();
    void badInput_data();
    void badInput();
    void addAndDeleteServers();
    void clockTicks();
    void statusTextRepaintsOnlyItsPanel();
    void popupCarriesTheOptions();
    void closeMidRun();
    void closeCheckEndsRunAndWindowServesAgain();
    void shutdownEndsTheRun();
    void windowGoesDuringCacheLookup();
    void settingsRoundTrip();

private:
    void Configure(TForm1 &form) const;
    // A cache of the test's own with the time servers' names in it; a close
    // shuts the program's cache down, so a new one follows it.
    void MakeCache();
    void SetServers(const QStringList &hosts) const;
    // Clicks Start and waits for the run's end.
    void RunToEnd(TTimeTab *tab = nullptr) const;
    bool Idle(const TTimeTab *tab) const;
    QString Status() const { return Tab()->TimeStatusBar->PanelText(TTimeTab::StatusPanel); }
    TTimeTab *Tab() const { return m_form->TabSheet18; }
    void UseCache(bool on) const;

    QTemporaryDir m_config;
    std::unique_ptr<TTDNSCache> m_cache;
    std::unique_ptr<TForm1> m_form;
    QList<qint64> m_clockSets;
    int m_clockError = 0;
    qint64 m_nowNs = FakeNowNs;
};

void TstTimeTab::initTestCase() {
    if (qEnvironmentVariable("QVX_TIMED_LOG").isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the time server peers are not running");
        QSKIP("the time server peers are not running (run through ctest)");
    }
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    qvx::SetClockReader([this] { return m_nowNs; });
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
    MakeCache();
    m_form = std::make_unique<TForm1>();
    Configure(*m_form);
    m_form->show();
    m_form->ShowTab(Tab());
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TstTimeTab::MakeCache() {
    m_cache.reset();
    m_cache = std::make_unique<TTDNSCache>();
    QCOMPARE(TTDNSCache::Instance(), m_cache.get());
    for (auto it = TimeHosts().begin(); it != TimeHosts().end(); ++it)
        m_cache->AddEntry(it.key(), it.value());
    if (m_form)
        Configure(*m_form);
}

void TstTimeTab::Configure(TForm1 &form) const {
    form.TDNSCache = m_cache.get();
}

void TstTimeTab::init() {
    if (!m_form)
        return;
    m_clockSets.clear();
    m_clockError = 0;
    m_nowNs = FakeNowNs;
    if (m_cache->Cache()->IsShutDown())
        MakeCache();
    m_cache->SetLocalDNS(SilentDns);
    m_cache->SetLocalDNSTimeOut(500);
    UseCache(true);
    TTimeTab *t = Tab();
    QVERIFY(Idle(t));
    t->TimeClear->click();
    t->lvTime->clear();
    t->TimeTimeout->setText(QStringLiteral("4000"));
    t->TimeStatusBar->SetPanelText(TTimeTab::StatusPanel, QString());
}

void TstTimeTab::cleanup() {
    // A failed check may leave a run behind: it must not spill into the next test.
    if (m_form && !Idle(Tab())) {
        Tab()->TimeStop->click();
        QTRY_VERIFY_WITH_TIMEOUT(Idle(Tab()), Timeout);
    }
}

void TstTimeTab::cleanupTestCase() {
    m_form.reset();
    m_cache.reset();
    qvx::SetClockReader(nullptr);
    qvx::SetClockSetter(nullptr);
    qvx::SetTimeZoneSource(nullptr);
}

void TstTimeTab::UseCache(bool on) const {
    QAction *option = m_form->Action(QStringLiteral("Act_DNS_CACHE_Time"));
    if (option->isChecked() != on)
        option->trigger();
    QCOMPARE(option->isChecked(), on);
}

void TstTimeTab::SetServers(const QStringList &hosts) const {
    Tab()->lvTime->clear();
    for (const QString &host : hosts)
        Tab()->AddTimeServer(host, true);
}

bool TstTimeTab::Idle(const TTimeTab *tab) const {
    return !tab->TimeStart->isHidden() && tab->TimeStop->isHidden() && tab->TimeServer->isEnabled() &&
           tab->TimeClear->isEnabled() && tab->SetTimeBtn->isEnabled() && !tab->Ani9->Active();
}

void TstTimeTab::RunToEnd(TTimeTab *tab) const {
    if (!tab)
        tab = Tab();
    tab->TimeStart->click();
    // Running until the run's end: inputs, Clear, Set Time and the server
    // buttons disabled, Stop in Start's place, sorting off.
    QVERIFY(tab->TimeStart->isHidden());
    QVERIFY(!tab->TimeStop->isHidden() && tab->TimeStop->isEnabled());
    const QList<QWidget *> inputs = {tab->TimeServer, tab->TimeADDSERV, tab->TimeDELSERV, tab->TimeClear,
                                     tab->SetTimeBtn, tab->TimeTimeout, tab->Label10,     tab->Label20};
    for (QWidget *input : inputs)
        QVERIFY2(!input->isEnabled(), qPrintable(input->objectName()));
    QVERIFY(tab->Ani9->Active());
    QVERIFY(!tab->lvTime->SortOnClick());
    QTRY_VERIFY_WITH_TIMEOUT(Idle(tab), Timeout);
    QVERIFY(tab->lvTime->SortOnClick());
    // The Time tool has no worker: the caption never names it.
    QCOMPARE(tab->window()->windowTitle(), QStringLiteral("Quorvix"));
}

void TstTimeTab::averageAndSetTime_data() {
    QTest::addColumn<bool>("cache");
    QTest::newRow("system-lookup") << false;
    QTest::newRow("dns-cache") << true;
}

void TstTimeTab::averageAndSetTime() {
    QFETCH(bool, cache);
    UseCache(cache);
    const int plus2Row = m_cache->FindEntry(QStringLiteral("time-plus2.qvx.test"));
    const QString plus2Hits = m_cache->LVDNSCache->Cell(plus2Row, 2);
    TTimeTab *t = Tab();
    SetServers({QStringLiteral("time-plus2.qvx.test"), QStringLiteral("time-minus1.qvx.test")});
    RunToEnd();

    QCOMPARE(RowText(t->lvTime, 0), QStringLiteral("x|time-plus2.qvx.test|198.51.100.11|01.03.2024 "
                                                   "12:00:02|01.03.2024 13:00:02| 2 Seconds"));
    QCOMPARE(RowText(t->lvTime, 1), QStringLiteral("x|time-minus1.qvx.test|198.51.100.12|01.03.2024 "
                                                   "11:59:59|01.03.2024 12:59:59| -1 Seconds"));
    QCOMPARE(t->MoyDiff->text(), QStringLiteral(" 500 Milliseconds"));
    QCOMPARE(Status(), QStringLiteral("Response from time-minus1.qvx.test received"));
    QCOMPARE(t->TimeStatusBar->GaugeValue(TTimeTab::GaugePanel), 100);
    // The option chose the path: only the cache counts its hits.
    QCOMPARE(m_cache->LVDNSCache->Cell(plus2Row, 2) != plus2Hits, cache);

    // Set Time: now + 0.5 s handed to the clock exactly once.
    t->SetTimeBtn->click();
    QCOMPARE(m_clockSets, QList<qint64>{FakeNowNs + 500000000});
    QCOMPARE(Status(), QStringLiteral("Local Clock Set"));
    QCOMPARE(t->MoyDiff->text(), QString());
    t->SetTimeBtn->click();
    QCOMPARE(m_clockSets.size(), 1);
}

void TstTimeTab::setTimeRefused() {
    // Without the right to set the clock (the other reasons are the run's
    // own tests).
    TTimeTab *t = Tab();
    SetServers({QStringLiteral("time-plus2.qvx.test")});
    RunToEnd();
    m_clockError = EPERM;
    t->SetTimeBtn->click();
    QCOMPARE(Status(), QStringLiteral("Error : Local Clock not set (no permission, CAP_SYS_TIME is needed)"));
    // Nothing changed: the average stays and Set Time may be tried again.
    QCOMPARE(t->MoyDiff->text(), QStringLiteral(" 2 Seconds"));
    m_clockError = 0;
    t->SetTimeBtn->click();
    QCOMPARE(Status(), QStringLiteral("Local Clock Set"));
    QCOMPARE(m_clockSets, (QList<qint64>{FakeNowNs + 2000000000, FakeNowNs + 2000000000}));
}

void TstTimeTab::faultyServersEndTheirRows_data() {
    averageAndSetTime_data();
}

void TstTimeTab::faultyServersEndTheirRows() {
    // One run over every kind of fault, then a server that answers: each row
    // ends as it should, and the run goes on to the next.
    QFETCH(bool, cache);
    UseCache(cache);
    TTimeTab *t = Tab();
    t->TimeTimeout->setText(QStringLiteral("300"));
    SetServers({QStringLiteral("time-silent.qvx.test"), QStringLiteral("time-close.qvx.test"),
                QStringLiteral("time-three.qvx.test"), QStringLiteral("time-refused.qvx.test"),
                QStringLiteral("nowhere.qvx.test"), QStringLiteral("time-hold.qvx.test"),
                QStringLiteral("time-split.qvx.test"), QStringLiteral("time-plus2.qvx.test")});
    QElapsedTimer took;
    took.start();
    RunToEnd();
    // Only the silent server waits for the time-out (and, through the cache,
    // the unknown name for the cache's).
    QVERIFY2(took.elapsed() < 4000, qPrintable(QString::number(took.elapsed())));

    // clang-format off
    const QStringList expected = {
        "x|time-silent.qvx.test|198.51.100.14|Timeout||",
        "x|time-close.qvx.test|198.51.100.15|No answer||",
        "x|time-three.qvx.test|198.51.100.16|No answer||",
        "x|time-refused.qvx.test|198.51.100.20|Connection refused||",
        "x|nowhere.qvx.test|Can't resolve|||",
        // Answers, then keeps the line: the client lets go of it.
        "x|time-hold.qvx.test|198.51.100.18|01.03.2024 12:00:00|01.03.2024 13:00:00|",
        // Its four bytes come in two pieces.
        "x|time-split.qvx.test|198.51.100.17|01.03.2024 12:00:00|01.03.2024 13:00:00|",
        "x|time-plus2.qvx.test|198.51.100.11|01.03.2024 12:00:02|01.03.2024 13:00:02| 2 Seconds",
    };
    // clang-format on
    for (int row = 0; row < expected.size(); ++row)
        QCOMPARE(RowText(t->lvTime, row), expected.at(row));
    QCOMPARE(t->MoyDiff->text(), QStringLiteral(" 667 Milliseconds"));
    QCOMPARE(t->Queries()->DiffCount(), 3);
    QCOMPARE(Status(), QStringLiteral("Response from time-plus2.qvx.test received"));
    QCOMPARE(t->TimeStatusBar->GaugeValue(TTimeTab::GaugePanel), 100);
}

void TstTimeTab::answerAfter2036() {
    TTimeTab *t = Tab();
    SetServers({QStringLiteral("time-2040.qvx.test")});
    RunToEnd();
    QCOMPARE(RowText(t->lvTime, 0), QStringLiteral("x|time-2040.qvx.test|198.51.100.13|01.01.2040 "
                                                   "00:00:00|01.01.2040 01:00:00| 826 Weeks 1 Day 12 Hours"));
    QCOMPARE(t->MoyDiff->text(), QStringLiteral(" 826 Weeks 1 Day 12 Hours"));
}

void TstTimeTab::uncheckedRowsSkipped() {
    TTimeTab *t = Tab();
    t->lvTime->clear();
    t->AddTimeServer(QStringLiteral("time-plus2.qvx.test"), false);
    t->AddTimeServer(QStringLiteral("time-minus1.qvx.test"), true);
    t->AddTimeServer(QStringLiteral("time-silent.qvx.test"), false);
    const QStringList kept = {QStringLiteral("192.0.2.1"), QStringLiteral("kept"), QStringLiteral("kept"),
                              QStringLiteral("kept")};
    for (int c = 0; c < kept.size(); ++c)
        t->lvTime->topLevelItem(0)->setText(c + 1, kept.at(c));
    RunToEnd();
    QCOMPARE(RowText(t->lvTime, 0), QStringLiteral("-|time-plus2.qvx.test|192.0.2.1|kept|kept|kept"));
    QVERIFY(RowText(t->lvTime, 1).endsWith(QStringLiteral("| -1 Seconds")));
    QCOMPARE(RowText(t->lvTime, 2), QStringLiteral("-|time-silent.qvx.test||||"));
    // The gauge moves on past the unchecked last row as well.
    QCOMPARE(t->TimeStatusBar->GaugeValue(TTimeTab::GaugePanel), 100);
    QCOMPARE(t->MoyDiff->text(), QStringLiteral(" -1 Seconds"));
}

void TstTimeTab::stopDuringWait_data() {
    averageAndSetTime_data();
}

void TstTimeTab::stopDuringWait() {
    QFETCH(bool, cache);
    UseCache(cache);
    const int closesBefore = ClosesSeenBy(QStringLiteral("198.51.100.14"));
    TTimeTab *t = Tab();
    t->TimeTimeout->setText(QStringLiteral("600000"));
    SetServers({QStringLiteral("time-plus2.qvx.test"), QStringLiteral("time-silent.qvx.test"),
                QStringLiteral("time-minus1.qvx.test")});
    t->TimeStart->click();
    QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("Waiting response from time-silent.qvx.test..."),
                              Timeout);
    t->TimeStop->click();
    QVERIFY(Idle(t));
    // The stopped row's status is the last word; the gauge stays where the
    // first row left it, and the rows after it were never asked.
    QCOMPARE(Status(), QStringLiteral("No response from time-silent.qvx.test"));
    QCOMPARE(t->TimeStatusBar->GaugeValue(TTimeTab::GaugePanel), 33);
    QCOMPARE(RowText(t->lvTime, 1), QStringLiteral("x|time-silent.qvx.test|198.51.100.14|||"));
    QCOMPARE(RowText(t->lvTime, 2), QStringLiteral("x|time-minus1.qvx.test||||"));
    QTRY_COMPARE_WITH_TIMEOUT(ClosesSeenBy(QStringLiteral("198.51.100.14")), closesBefore + 1, Timeout);
    // The last row never ended: the clock is not set by this run.
    QCOMPARE(t->MoyDiff->text(), QStringLiteral(" 2 Seconds"));
    t->SetTimeBtn->click();
    QVERIFY(m_clockSets.isEmpty());
}

void TstTimeTab::stopDuringCacheLookup_data() {
    QTest::addColumn<bool>("shutdown");
    QTest::newRow("stop-clicked") << false;
    QTest::newRow("host-shuts-down") << true;
}

void TstTimeTab::stopDuringCacheLookup() {
    // The cache's lookup keeps the window serving its events; Stop pressed
    // meanwhile, or the program's end, ends the lookup at once and the run
    // with it, before any connection.
    QFETCH(bool, shutdown);
    m_cache->SetLocalDNSTimeOut(5000);
    TForm1 form;
    Configure(form);
    TTimeTab *t = form.TabSheet18;
    for (const char *host : {"not-cached.qvx.test", "time-plus2.qvx.test"})
        t->AddTimeServer(QLatin1String(host), true);
    const auto status = [t] { return t->TimeStatusBar->PanelText(TTimeTab::StatusPanel); };
    QString statusThen;
    QTimer::singleShot(300, t, [&] {
        statusThen = status();
        if (shutdown)
            form.Controller->Shutdown();
        else
            t->TimeStop->click();
    });
    QElapsedTimer took;
    took.start();
    t->TimeStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(Idle(t), Timeout);
    QVERIFY2(took.elapsed() < 2500, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(statusThen, QStringLiteral("Contacting not-cached.qvx.test..."));
    QCOMPARE(status(), QStringLiteral("No response from not-cached.qvx.test"));
    QCOMPARE(RowText(t->lvTime, 0), QStringLiteral("x|not-cached.qvx.test||||"));
    QCOMPARE(RowText(t->lvTime, 1), QStringLiteral("x|time-plus2.qvx.test||||"));
    QCOMPARE(t->TimeStatusBar->GaugeValue(TTimeTab::GaugePanel), 0);
    // Once the host shuts down, the run goes as well.
    if (shutdown)
        QTRY_VERIFY_WITH_TIMEOUT(!t->Queries(), Timeout);
    else
        QVERIFY(t->Queries());
}

void TstTimeTab::clearKeepsAddressesAndChecks() {
    TTimeTab *t = Tab();
    SetServers({QStringLiteral("time-plus2.qvx.test"), QStringLiteral("time-minus1.qvx.test")});
    RunToEnd();
    t->lvTime->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    t->TimeClear->click();
    QCOMPARE(RowText(t->lvTime, 0), QStringLiteral("x|time-plus2.qvx.test|198.51.100.11|||"));
    QCOMPARE(RowText(t->lvTime, 1), QStringLiteral("-|time-minus1.qvx.test|198.51.100.12|||"));
    QCOMPARE(t->MoyDiff->text(), QString());
    // The average is gone from view: Set Time has nothing to set by.
    t->SetTimeBtn->click();
    QVERIFY(m_clockSets.isEmpty());
}

void TstTimeTab::badInput_data() {
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<bool>("servers");
    QTest::addColumn<QString>("status");

    const QString wrongTimeout =
        QStringLiteral("Error : Timeout (ms) must be a whole number from 1 to 600000");
    // clang-format off
    QTest::newRow("timeout-zero")     << "0" << true << wrongTimeout;
    QTest::newRow("timeout-too-long") << "600001" << true << wrongTimeout;
    QTest::newRow("timeout-unit")     << "4 s" << true << wrongTimeout;
    QTest::newRow("timeout-negative") << "-5" << true << wrongTimeout;
    QTest::newRow("timeout-empty")    << "" << true << wrongTimeout;
    QTest::newRow("no-servers")       << "4000" << false << "Error : the server list is empty";
    // clang-format on
}

void TstTimeTab::badInput() {
    QFETCH(QString, timeout);
    QFETCH(bool, servers);
    QFETCH(QString, status);
    TTimeTab *t = Tab();
    SetServers(servers ? QStringList{QStringLiteral("time-plus2.qvx.test")} : QStringList());
    t->TimeTimeout->setText(timeout);
    t->TimeStart->click();
    QCOMPARE(Status(), status);
    QVERIFY(Idle(t));
    QVERIFY(!t->Queries()->Running());
    if (servers)
        QCOMPARE(RowText(t->lvTime, 0), QStringLiteral("x|time-plus2.qvx.test||||"));
}

void TstTimeTab::addAndDeleteServers() {
    TTimeTab *t = Tab();
    t->TimeServer->setEditText(QStringLiteral("  "));
    t->TimeADDSERV->click();
    QCOMPARE(t->lvTime->RowCount(), 0);
    QCOMPARE(Status(), QStringLiteral("Error : you must enter a server host name"));
    for (const char *host : {" time-a.example ", "time-b.example", "time-c.example"}) {
        t->TimeServer->setEditText(QLatin1String(host));
        t->TimeADDSERV->click();
    }
    QCOMPARE(RowText(t->lvTime, 0), QStringLiteral("x|time-a.example||||"));
    QCOMPARE(t->lvTime->RowCount(), 3);
    // Every selected row goes.
    t->lvTime->topLevelItem(0)->setSelected(true);
    t->lvTime->topLevelItem(2)->setSelected(true);
    t->TimeDELSERV->click();
    QCOMPARE(t->lvTime->RowCount(), 1);
    QCOMPARE(RowText(t->lvTime, 0), QStringLiteral("x|time-b.example||||"));
    t->TimeDELSERV->click(); // nothing selected: nothing goes
    QCOMPARE(t->lvTime->RowCount(), 1);
}

void TstTimeTab::clockTicks() {
    TStatusBar *bar = Tab()->TimeStatusBar;
    QCOMPARE(bar->PanelText(0), QStringLiteral("Local Time"));
    QCOMPARE(bar->PanelText(3), QStringLiteral("Status"));
    // Local time, with seconds, of the clock the tool reads and sets.
    QTRY_COMPARE_WITH_TIMEOUT(bar->PanelText(TTimeTab::ClockPanel), QStringLiteral("01.03.2024 13:00:00"),
                              3000);
    m_nowNs = FakeNowNs + 61000000000;
    QTRY_COMPARE_WITH_TIMEOUT(bar->PanelText(TTimeTab::ClockPanel), QStringLiteral("01.03.2024 13:01:01"),
                              3000);
}

namespace {

// Counts the paint events of the widgets it watches.
class TPaintCounter final : public QObject {
public:
    QHash<QObject *, int> Paints;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++Paints[watched];
        return false;
    }
};

} // namespace

void TstTimeTab::statusTextRepaintsOnlyItsPanel() {
    // A run writes a status text for every step: each must repaint its panel,
    // not the whole page (which would make a run over many servers slow).
    TTimeTab *t = Tab();
    const auto settle = [] {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    QLabel *panel = nullptr;
    t->TimeStatusBar->SetPanelText(TTimeTab::StatusPanel, QStringLiteral("probe"));
    for (QLabel *label : t->TimeStatusBar->findChildren<QLabel *>())
        if (label->text() == QLatin1String("probe"))
            panel = label;
    QVERIFY(panel);
    settle();
    TPaintCounter counter;
    panel->installEventFilter(&counter);
    t->TimeADDSERV->installEventFilter(&counter);
    t->MoyDiff->installEventFilter(&counter);
    for (const QString &text : {QStringLiteral("Waiting response from a-rather-long-server-name.qvx.test..."),
                                QStringLiteral("No response from x")}) {
        t->TimeStatusBar->SetPanelText(TTimeTab::StatusPanel, text);
        settle();
    }
    QVERIFY(counter.Paints.value(panel) > 0);
    QCOMPARE(counter.Paints.value(t->TimeADDSERV), 0);
    QCOMPARE(counter.Paints.value(t->MoyDiff), 0);
}

void TstTimeTab::popupCarriesTheOptions() {
    QMenu *popup = Tab()->Popup();
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), QStringLiteral("TimePopup"));
    QStringList names;
    for (const QAction *action : popup->actions())
        names << action->objectName();
    QCOMPARE(names,
             (QStringList{QStringLiteral("Act_DNS_CACHE_Time"), QStringLiteral("Act_TimeAddAllToCombo"),
                          QStringLiteral("Act_TimeAddAllAUTO")}));
    // The cache option toggles; the next Start follows it (see averageAndSetTime).
    QAction *cache = popup->actions().first();
    const bool was = cache->isChecked();
    cache->trigger();
    QCOMPARE(cache->isChecked(), !was);
}

void TstTimeTab::closeMidRun() {
    // Closing the window while a server keeps the run waiting, then the end
    // of the program: the run goes with its tab, and lets go of the server.
    const int closesBefore = ClosesSeenBy(QStringLiteral("198.51.100.14"));
    auto form = std::make_unique<TForm1>();
    Configure(*form);
    form->show();
    TTimeTab *t = form->TabSheet18;
    t->AddTimeServer(QStringLiteral("time-silent.qvx.test"), true);
    t->TimeTimeout->setText(QStringLiteral("600000"));
    t->TimeStart->click();
    QTRY_COMPARE_WITH_TIMEOUT(t->TimeStatusBar->PanelText(TTimeTab::StatusPanel),
                              QStringLiteral("Waiting response from time-silent.qvx.test..."), Timeout);
    QVERIFY(form->close());
    form->Controller->Shutdown();
    form.reset();
    QTRY_COMPARE_WITH_TIMEOUT(ClosesSeenBy(QStringLiteral("198.51.100.14")), closesBefore + 1, Timeout);
}

void TstTimeTab::closeCheckEndsRunAndWindowServesAgain() {
    // The close check waits for a worker tool, serving events: a row of the
    // Time run that ends meanwhile finds the host closing, and the run goes.
    // The window, kept after all, runs the Time tool again.
    auto form = std::make_unique<TForm1>();
    Configure(*form);
    TTimeTab *t = form->TabSheet18;
    for (const char *host : {"time-split.qvx.test", "time-plus2.qvx.test"})
        t->AddTimeServer(QLatin1String(host), true);
    QSemaphore gate;
    QVERIFY(form->Controller->StartWorker(TTool::Finger, new THeldWorker(gate)));
    t->TimeStart->click();
    QTRY_COMPARE_WITH_TIMEOUT(t->TimeStatusBar->PanelText(TTimeTab::StatusPanel),
                              QStringLiteral("Waiting response from time-split.qvx.test..."), Timeout);
    // The split server's answer is complete 200 ms after the connection.
    QTimer::singleShot(1000, t, [&gate] { gate.release(); });
    form->Controller->CloseCheck();
    QVERIFY(!t->Queries());
    QVERIFY(Idle(t));
    QVERIFY(RowText(t->lvTime, 0).endsWith(QStringLiteral("|01.03.2024 12:00:00|01.03.2024 13:00:00|")));
    QCOMPARE(RowText(t->lvTime, 1), QStringLiteral("x|time-plus2.qvx.test||||"));

    t->TimeClear->click();
    RunToEnd(t);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(t->Queries());
    QCOMPARE(RowText(t->lvTime, 1), QStringLiteral("x|time-plus2.qvx.test|198.51.100.11|01.03.2024 "
                                                   "12:00:02|01.03.2024 13:00:02| 2 Seconds"));
    QCOMPARE(t->MoyDiff->text(), QStringLiteral(" 1 Second"));
}

void TstTimeTab::shutdownEndsTheRun() {
    // Exit: once the host is shutting down, the run ends at the next thing it
    // reports and is destroyed; the rows after it are never asked.
    auto form = std::make_unique<TForm1>();
    Configure(*form);
    TTimeTab *t = form->TabSheet18;
    for (const char *host : {"time-split.qvx.test", "time-plus2.qvx.test"})
        t->AddTimeServer(QLatin1String(host), true);
    t->TimeStart->click();
    QTRY_COMPARE_WITH_TIMEOUT(t->TimeStatusBar->PanelText(TTimeTab::StatusPanel),
                              QStringLiteral("Waiting response from time-split.qvx.test..."), Timeout);
    form->Controller->Shutdown();
    QTRY_VERIFY_WITH_TIMEOUT(!t->Queries(), Timeout);
    QVERIFY(Idle(t));
    QCOMPARE(RowText(t->lvTime, 1), QStringLiteral("x|time-plus2.qvx.test||||"));
    // Nothing starts any more, and nothing else reacts.
    t->TimeStart->click();
    t->TimeStop->click();
    t->SetTimeBtn->click();
    t->TimeClear->click();
    QVERIFY(Idle(t));
    QVERIFY(m_clockSets.isEmpty());
}

void TstTimeTab::windowGoesDuringCacheLookup() {
    // The window is taken apart while the DNS cache looks a server up (and
    // serves events meanwhile): the lookup ends with it, and nothing of the
    // run or of its tab is touched afterwards (the sanitizers watch); the next
    // row is never asked.
    m_cache->SetLocalDNSTimeOut(5000);
    auto *form = new TForm1;
    Configure(*form);
    QPointer<TForm1> alive(form);
    TTimeTab *t = form->TabSheet18;
    for (const char *host : {"not-cached.qvx.test", "time-hold.qvx.test"})
        t->AddTimeServer(QLatin1String(host), true);
    const int closesBefore = ClosesSeenBy(QStringLiteral("198.51.100.18"));
    QString statusAtDelete;
    QTimer::singleShot(200, form, [form, &statusAtDelete] {
        statusAtDelete = form->TabSheet18->TimeStatusBar->PanelText(TTimeTab::StatusPanel);
        delete form;
    });
    QElapsedTimer took;
    took.start();
    t->TimeStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(!alive, Timeout);
    QVERIFY2(took.elapsed() < 2500, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(statusAtDelete, QStringLiteral("Contacting not-cached.qvx.test..."));
    QCOMPARE(ClosesSeenBy(QStringLiteral("198.51.100.18")), closesBefore);
}

void TstTimeTab::settingsRoundTrip() {
    // The Time section: the servers with their checks and the two list
    // options; the server box, the time-out and the results are not kept.
    {
        TForm1 form;
        Configure(form);
        TOptionForm options(&form);
        TTimeTab *t = form.TabSheet18;
        t->lvTime->clear();
        t->AddTimeServer(QStringLiteral("time-plus2.qvx.test"), true);
        t->AddTimeServer(QStringLiteral("192.0.2.37"), false);
        t->lvTime->topLevelItem(0)->setText(TTimeTab::ColUTC, QStringLiteral("not kept"));
        t->TimeTimeout->setText(QStringLiteral("900"));
        options.findChild<QCheckBox *>(QStringLiteral("TIME_LoadList"))->click();
        options.findChild<QCheckBox *>(QStringLiteral("TIME_AddListAuto"))->click();
        QAction *cache = form.Action(QStringLiteral("Act_DNS_CACHE_Time"));
        QVERIFY(cache->isEnabled());
        cache->trigger();
        QVERIFY(!cache->isChecked());
        options.SaveAllSettings();
    }
    TForm1 form;
    Configure(form);
    TOptionForm options(&form);
    TTimeTab *t = form.TabSheet18;
    QCOMPARE(t->lvTime->RowCount(), 2);
    QCOMPARE(RowText(t->lvTime, 0), QStringLiteral("x|time-plus2.qvx.test||||"));
    QCOMPARE(RowText(t->lvTime, 1), QStringLiteral("-|192.0.2.37||||"));
    QCOMPARE(t->TimeTimeout->text(), QStringLiteral("4000"));
    QVERIFY(!options.findChild<QCheckBox *>(QStringLiteral("TIME_LoadList"))->isChecked());
    QVERIFY(options.findChild<QCheckBox *>(QStringLiteral("TIME_AddListAuto"))->isChecked());
    QVERIFY(!form.Action(QStringLiteral("Act_DNS_CACHE_Time"))->isChecked());
    QVERIFY(!options.findChild<QCheckBox *>(QStringLiteral("DNSCacheTime"))->isChecked());
    // Not loaded at start-up, and the list was not empty: nothing added.
    QCOMPARE(t->TimeServer->count(), 0);
}

QTEST_MAIN(TstTimeTab)
#include "tst_timetab.moc"
