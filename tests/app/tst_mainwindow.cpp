#include "app/TForm1.h"
#include "app/ToolController.h"
#include "tabs/icmp/IPScanTab.h"
#include "tabs/icmp/PingTab.h"
#include "tabs/icmp/PingTrackTab.h"
#include "tabs/icmp/TraceTab.h"
#include "tabs/portscan/PortScanTab.h"
#include "tabs/query/FingerTab.h"
#include "tabs/query/WhoisTab.h"
#include "ui/ToolTab.h"
#include "ui/ToolThread.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

// A tool worker for the tests: reports through the hand-off like a real one,
// optionally adds a row to its list, and waits on its private event until it
// is stopped (or ends at once when it should not wait).
class TestWorker final : public TToolThread {
public:
    QString status = QStringLiteral("Working");
    QString resolved;
    bool wait = true;
    bool succeed = false;
    // After the wake-up: one more hand-off, so that a waiter must serve it.
    bool reportAfterStop = false;

protected:
    void Execute() override {
        SetStatus(status);
        if (!resolved.isEmpty())
            SetResolved(resolved);
        if (SortedList)
            Synchronize([this] { SortedList->AddRow({status}); });
        Succeeded = succeed;
        while (wait && !Terminated())
            WaitEvent();
        if (reportAfterStop)
            SetStatus(QStringLiteral("Leaving"));
    }
};

const QString kIdle = QStringLiteral("Quorvix");

QString Running(const QString &list) {
    return QStringLiteral("Quorvix        Thread currently running: [") + list + QStringLiteral("]");
}

} // namespace

class TstMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void captionNamesRunningToolsInFixedOrder_data();
    void captionNamesRunningToolsInFixedOrder();
    void enterWithEmptyHostStartsNothing_data();
    void enterWithEmptyHostStartsNothing();
    void autoClear_data();
    void autoClear();
    void historyKeepsNewestFirstAndCaps_data();
    void historyKeepsNewestFirstAndCaps();
    void succeededRunAddsHostsToHistory();
    void stopWhileWaitingEndsOnceWithStopped();
    void twoWorkersReportOnlyToTheirOwnTabs();
    void listSortingOffWhileRunning();
    void reverseNamesLeftWaitingAreMarkedNotPerformed();
    void closeStopsEveryToolWaitsThenSaves();
    void exitEndsLoopWithoutCloseCheckOrSave();
    void windowsMenuSwitchesTabs_data();
    void windowsMenuSwitchesTabs();
    void optionActionsStartWithTheirDesignedState();

    // The lifecycle of runs, each as the race it is.
    void startOnBusySlotDoesNothing();
    void enterOnRunningIpMonitorStartsNothing();
    void startQueuedDuringThreadDoneWaitsForTheLastSteps();
    void secondCloseDuringTheWaitIsIgnored();
    void closeEndsTheProgramWithAnotherWindowShown();
    void notBuiltToolSaysSo();
    void firstRunSizeShowsWholeCaptionsAndTexts();

private:
    // The common Start of a tool, with a test worker in place of the tool's.
    bool Start(TTool tool, TestWorker *worker);
    TestWorker *Worker();
    void StopAll();

    std::unique_ptr<TForm1> m_form;
    QList<QPointer<TToolThread>> m_started;
};

void TstMainWindow::init() {
    m_form = std::make_unique<TForm1>();
    m_form->show();
}

void TstMainWindow::cleanup() {
    StopAll();
    m_form.reset();
    m_started.clear();
}

TestWorker *TstMainWindow::Worker() {
    auto *worker = new TestWorker;
    m_started.append(worker);
    return worker;
}

bool TstMainWindow::Start(TTool tool, TestWorker *worker) {
    // The tab's own Start, clicked as a user would, with the test worker in
    // place of the tool's.
    bool made = false;
    m_form->Controller->WorkerFactory = [worker, &made](TTool) -> TToolThread * {
        made = true;
        return worker;
    };
    m_form->Tab(tool)->Controls().start->click();
    m_form->Controller->WorkerFactory = nullptr;
    if (!made) {
        delete worker;
        m_started.removeAll(nullptr);
        return false;
    }
    return m_form->Slot(tool) == worker;
}

void TstMainWindow::StopAll() {
    for (const QPointer<TToolThread> &worker : std::as_const(m_started)) {
        if (!worker)
            continue;
        auto life = worker->Life();
        worker->RequestTerminate();
        life->WaitServingEvents();
    }
    for (const QPointer<TToolThread> &worker : std::as_const(m_started))
        QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 5000);
}

void TstMainWindow::captionNamesRunningToolsInFixedOrder_data() {
    QTest::addColumn<QList<int>>("tools");
    QTest::addColumn<QString>("caption");
    // clang-format off
    QTest::newRow("none-idle")                 << QList<int>{} << kIdle;
    QTest::newRow("two-whois-ping")            << QList<int>{int(TTool::Whois), int(TTool::Ping)} << Running(QStringLiteral("Whois, Ping"));
    QTest::newRow("two-ping-started-first")    << QList<int>{int(TTool::Ping), int(TTool::Whois)} << Running(QStringLiteral("Whois, Ping"));
    QTest::newRow("two-trace-finger")          << QList<int>{int(TTool::Trace), int(TTool::Finger)} << Running(QStringLiteral("Finger, Trace Route"));
    QTest::newRow("one-portscan")              << QList<int>{int(TTool::PortScan)} << Running(QStringLiteral("Port Scan"));
    // clang-format on
}

void TstMainWindow::captionNamesRunningToolsInFixedOrder() {
    QFETCH(QList<int>, tools);
    QFETCH(QString, caption);
    m_form->TabSheet1->WhoisCB1->setEditText(QStringLiteral("example.test"));
    m_form->TabSheet1->WhoisCB2->setEditText(QStringLiteral("whois.example.test"));
    m_form->TabSheet2->FingerCB1->setEditText(QStringLiteral("user"));
    m_form->TabSheet2->FingerCB2->setEditText(QStringLiteral("finger.example.test"));
    m_form->TabSheet3->ScanCB->setEditText(QStringLiteral("127.0.0.1"));
    m_form->TabSheet4->TraceCB->setEditText(QStringLiteral("127.0.0.1"));
    m_form->TabSheet8->PingCB->setEditText(QStringLiteral("127.0.0.1"));
    for (int tool : tools)
        QVERIFY(Start(TTool(tool), Worker()));
    QCOMPARE(m_form->windowTitle(), caption);
    StopAll();
    QTRY_COMPARE_WITH_TIMEOUT(m_form->windowTitle(), kIdle, 5000);
}

void TstMainWindow::enterWithEmptyHostStartsNothing_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("ping-size") << QStringLiteral("PingT");
    QTest::newRow("ping-host") << QStringLiteral("PingCB");
    QTest::newRow("ping-timeout") << QStringLiteral("PingS");
}

void TstMainWindow::enterWithEmptyHostStartsNothing() {
    QFETCH(QString, box);
    int made = 0;
    m_form->Controller->WorkerFactory = [&made](TTool) -> TToolThread * {
        ++made;
        return nullptr;
    };
    TPingTab *ping = m_form->TabSheet8;
    ping->PingCB->setEditText(QString());
    auto *input = m_form->findChild<QWidget *>(box);
    QVERIFY(input);
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Return);
    QCOMPARE(ping->PingStatusBar->PanelText(TPingTab::StatusPanel),
             QStringLiteral("Error : you must enter a host"));
    QCOMPARE(made, 0);
    QVERIFY(m_form->Slot(TTool::Ping).isNull());
    QVERIFY(!ping->Ani5->Active());
    QVERIFY(!ping->PingStart->isHidden());
    QVERIFY(ping->PingStop->isHidden());
    QCOMPARE(m_form->windowTitle(), kIdle);
}

void TstMainWindow::autoClear_data() {
    QTest::addColumn<bool>("autoClear");
    QTest::addColumn<int>("rowsAfterSecondRun");
    QTest::newRow("on-empties-previous-result") << true << 1;
    QTest::newRow("off-results-accumulate") << false << 2;
}

void TstMainWindow::autoClear() {
    QFETCH(bool, autoClear);
    QFETCH(int, rowsAfterSecondRun);
    m_form->Act_PingClear->setChecked(autoClear);
    TPingTab *ping = m_form->TabSheet8;
    ping->PingCB->setEditText(QStringLiteral("127.0.0.1"));
    for (int run = 0; run < 2; ++run) {
        auto *worker = Worker();
        worker->wait = false;
        QVERIFY(Start(TTool::Ping, worker));
        QTRY_VERIFY_WITH_TIMEOUT(m_form->Slot(TTool::Ping).isNull() && !ping->PingStart->isHidden(), 5000);
    }
    QCOMPARE(ping->lvPing->RowCount(), rowsAfterSecondRun);
}

void TstMainWindow::historyKeepsNewestFirstAndCaps_data() {
    QTest::addColumn<int>("maxItems");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // The box holds host0 (newest) .. host<entries-1> (oldest).
    // clang-format off
    QTest::newRow("full-new-host-drops-oldest") << 15 << 15 << "new.test" << 15 << "new.test" << "host13";
    QTest::newRow("full-known-host-unchanged")  << 15 << 15 << "host7"    << 15 << "host0"    << "host14";
    QTest::newRow("short-new-host-grows")       << 15 << 3  << "new.test" << 4  << "new.test" << "host2";
    QTest::newRow("case-differs-is-new")        << 15 << 3  << "HOST1"    << 4  << "HOST1"    << "host2";
    QTest::newRow("empty-list")                 << 15 << 0  << "new.test" << 1  << "new.test" << "new.test";
    QTest::newRow("smaller-cap")                << 5  << 5  << "new.test" << 5  << "new.test" << "host3";
    // clang-format on
}

void TstMainWindow::historyKeepsNewestFirstAndCaps() {
    QFETCH(int, maxItems);
    QFETCH(int, entries);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    m_form->Controller->MaxItems = maxItems;
    QComboBox *box = m_form->TabSheet8->PingCB;
    for (int i = 0; i < entries; ++i)
        box->addItem(QStringLiteral("host%1").arg(i));
    box->setEditText(text);
    m_form->AddToHistory(box);
    QCOMPARE(box->count(), count);
    QCOMPARE(box->itemText(0), first);
    QCOMPARE(box->itemText(box->count() - 1), last);
    QCOMPARE(box->currentText(), text);
}

void TstMainWindow::succeededRunAddsHostsToHistory() {
    TWhoisTab *whois = m_form->TabSheet1;
    whois->WhoisCB1->setEditText(QStringLiteral("example.test"));
    whois->WhoisCB2->setEditText(QStringLiteral("whois.example.test"));
    auto *worker = Worker();
    worker->wait = false;
    worker->succeed = true;
    QVERIFY(Start(TTool::Whois, worker));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Slot(TTool::Whois).isNull() && !whois->WhoisStart->isHidden(), 5000);
    QCOMPARE(whois->WhoisCB1->itemText(0), QStringLiteral("example.test"));
    QCOMPARE(whois->WhoisCB2->itemText(0), QStringLiteral("whois.example.test"));

    // A run that got no answer leaves the history alone.
    TPingTab *ping = m_form->TabSheet8;
    ping->PingCB->setEditText(QStringLiteral("127.0.0.1"));
    worker = Worker();
    worker->wait = false;
    QVERIFY(Start(TTool::Ping, worker));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Slot(TTool::Ping).isNull() && !ping->PingStart->isHidden(), 5000);
    QCOMPARE(ping->PingCB->count(), 0);
}

void TstMainWindow::stopWhileWaitingEndsOnceWithStopped() {
    TPingTab *ping = m_form->TabSheet8;
    ping->PingCB->setEditText(QStringLiteral("127.0.0.1"));
    auto *worker = Worker();
    int done = 0;
    worker->OnTerminate = [this, &done] {
        ++done;
        m_form->PingThreadDone();
    };
    QPointer<TToolThread> guard(worker);
    auto life = worker->Life();
    QVERIFY(Start(TTool::Ping, worker));
    QVERIFY(ping->PingStart->isHidden());
    QVERIFY(!ping->PingStop->isHidden());
    QVERIFY(!ping->PingCB->isEnabled());
    QVERIFY(!ping->Label15->isEnabled());
    QVERIFY(!ping->PingClear->isEnabled());
    QVERIFY(ping->Ani5->Active());
    QTRY_COMPARE_WITH_TIMEOUT(ping->PingStatusBar->PanelText(TPingTab::StatusPanel),
                              QStringLiteral("Working"), 5000);

    ping->PingStop->click();
    // Stop only asks; the tab stays running until the worker has ended.
    QVERIFY(!ping->PingStop->isEnabled());
    life->WaitServingEvents();
    QCOMPARE(done, 1);
    QCOMPARE(ping->PingStatusBar->PanelText(TPingTab::StatusPanel), QStringLiteral("Stopped"));
    QVERIFY(!ping->PingStart->isHidden());
    QVERIFY(ping->PingStop->isHidden());
    QVERIFY(ping->PingCB->isEnabled());
    QVERIFY(!ping->Ani5->Active());
    QVERIFY(m_form->Slot(TTool::Ping).isNull());
    QCOMPARE(m_form->windowTitle(), kIdle);
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
    QCOMPARE(done, 1);

    // The slot is free again: Stop does nothing and a new Start works.
    ping->PingStop->click();
    worker = Worker();
    worker->wait = false;
    QVERIFY(Start(TTool::Ping, worker));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Slot(TTool::Ping).isNull() && !ping->PingStart->isHidden(), 5000);
}

void TstMainWindow::twoWorkersReportOnlyToTheirOwnTabs() {
    TWhoisTab *whois = m_form->TabSheet1;
    TFingerTab *finger = m_form->TabSheet2;
    whois->WhoisCB1->setEditText(QStringLiteral("example.test"));
    whois->WhoisCB2->setEditText(QStringLiteral("whois.example.test"));
    finger->FingerCB1->setEditText(QStringLiteral("user"));
    finger->FingerCB2->setEditText(QStringLiteral("finger.example.test"));
    auto *a = Worker();
    a->status = QStringLiteral("Whois work");
    a->resolved = QStringLiteral("192.0.2.1");
    auto *b = Worker();
    b->status = QStringLiteral("Finger work");
    b->resolved = QStringLiteral("198.51.100.2");
    QVERIFY(Start(TTool::Whois, a));
    QVERIFY(Start(TTool::Finger, b));
    QTRY_COMPARE_WITH_TIMEOUT(whois->WhoisStatusBar->PanelText(TWhoisTab::ResolvedPanel),
                              QStringLiteral("192.0.2.1"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(finger->FingerStatusBar->PanelText(TFingerTab::ResolvedPanel),
                              QStringLiteral("198.51.100.2"), 5000);
    QCOMPARE(whois->WhoisStatusBar->PanelText(TWhoisTab::StatusPanel), QStringLiteral("Whois work"));
    QCOMPARE(finger->FingerStatusBar->PanelText(TFingerTab::StatusPanel), QStringLiteral("Finger work"));
    QCOMPARE(m_form->windowTitle(), Running(QStringLiteral("Whois, Finger")));

    // Stopping one leaves the other running and its panels untouched.
    auto life = a->Life();
    whois->WhoisStop->click();
    life->WaitServingEvents();
    QCOMPARE(whois->WhoisStatusBar->PanelText(TWhoisTab::StatusPanel), QStringLiteral("Stopped"));
    QCOMPARE(finger->FingerStatusBar->PanelText(TFingerTab::StatusPanel), QStringLiteral("Finger work"));
    QVERIFY(!finger->FingerStop->isHidden());
    QCOMPARE(m_form->windowTitle(), Running(QStringLiteral("Finger")));
}

void TstMainWindow::listSortingOffWhileRunning() {
    TPortScanTab *scan = m_form->TabSheet3;
    scan->ScanCB->setEditText(QStringLiteral("127.0.0.1"));
    m_form->Act_PortScanClear->setChecked(false);
    scan->lvPortScan->AddRow({QStringLiteral("80")});
    auto *worker = Worker();
    worker->status = QStringLiteral("22");
    QVERIFY(Start(TTool::PortScan, worker));
    QTRY_COMPARE_WITH_TIMEOUT(scan->lvPortScan->RowCount(), 2, 5000);
    QVERIFY(!scan->lvPortScan->SortOnClick());
    // A header click keeps the arrival order while the worker runs.
    scan->lvPortScan->header()->sectionClicked(0);
    QCOMPARE(scan->lvPortScan->Cell(0, 0), QStringLiteral("80"));

    scan->ScanStop->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Slot(TTool::PortScan).isNull() && !scan->ScanStart->isHidden(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(scan->lvPortScan->SortOnClick(), 5000);
    scan->lvPortScan->header()->sectionClicked(0);
    QCOMPARE(scan->lvPortScan->Cell(0, 0), QStringLiteral("22"));
}

void TstMainWindow::reverseNamesLeftWaitingAreMarkedNotPerformed() {
    TTraceTab *trace = m_form->TabSheet4;
    const QString waiting = QStringLiteral("Waiting for DNS reply...");
    trace->lvTrace->AddRow(
        {QStringLiteral("1"), QStringLiteral("192.0.2.1"), QStringLiteral("gw.example.test")});
    trace->lvTrace->AddRow({QStringLiteral("2"), QStringLiteral("192.0.2.2"), waiting});
    trace->lvTrace->AddRow({QStringLiteral("3"), QStringLiteral("192.0.2.3"), QString()});
    // A run that ends while a row still waits for its reverse name.
    m_form->Act_TracertClear->setChecked(false);
    trace->TraceCB->setEditText(QStringLiteral("192.0.2.3"));
    auto *worker = Worker();
    worker->wait = false;
    QVERIFY(Start(TTool::Trace, worker));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Slot(TTool::Trace).isNull(), 5000);
    QCOMPARE(trace->lvTrace->Cell(0, 2), QStringLiteral("gw.example.test"));
    QCOMPARE(trace->lvTrace->Cell(1, 2), QStringLiteral("Reverse DNS not performed"));
    QCOMPARE(trace->lvTrace->Cell(2, 2), QString());
    QVERIFY(!trace->TraceStart->isHidden());
}

void TstMainWindow::closeStopsEveryToolWaitsThenSaves() {
    m_form->TabSheet1->WhoisCB1->setEditText(QStringLiteral("example.test"));
    m_form->TabSheet1->WhoisCB2->setEditText(QStringLiteral("whois.example.test"));
    m_form->TabSheet3->ScanCB->setEditText(QStringLiteral("127.0.0.1"));
    m_form->TabSheet8->PingCB->setEditText(QStringLiteral("127.0.0.1"));
    QList<std::shared_ptr<TWorkerLife>> lives;
    for (TTool tool : {TTool::Ping, TTool::Whois, TTool::PortScan}) {
        auto *worker = Worker();
        worker->reportAfterStop = true;
        lives.append(worker->Life());
        QVERIFY(Start(tool, worker));
    }
    QCOMPARE(m_form->windowTitle(), Running(QStringLiteral("Whois, Port Scan, Ping")));

    int saves = 0;
    bool allEndedAtSave = false;
    QStringList slotsAtSave;
    m_form->OnSaveAllSettings = [&] {
        ++saves;
        allEndedAtSave =
            std::all_of(lives.begin(), lives.end(), [](const auto &life) { return life->Ended(); });
        for (TTool tool : {TTool::Whois, TTool::PortScan, TTool::Ping})
            if (!m_form->Slot(tool).isNull())
                slotsAtSave << QString::number(int(tool));
    };
    QVERIFY(m_form->close());
    QCOMPARE(saves, 1);
    QVERIFY(allEndedAtSave);
    QVERIFY(slotsAtSave.isEmpty());
    // Each worker's hand-off after the wake-up was served during the wait.
    QCOMPARE(m_form->TabSheet8->PingStatusBar->PanelText(TPingTab::StatusPanel), QStringLiteral("Stopped"));
    QCOMPARE(m_form->windowTitle(), kIdle);
}

void TstMainWindow::exitEndsLoopWithoutCloseCheckOrSave() {
    m_form->TabSheet8->PingCB->setEditText(QStringLiteral("127.0.0.1"));
    auto *worker = Worker();
    QVERIFY(Start(TTool::Ping, worker));
    int saves = 0;
    m_form->OnSaveAllSettings = [&saves] { ++saves; };
    // Exit ends the application's main loop itself.
    QTimer::singleShot(0, m_form->Act_EXIT, &QAction::trigger);
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(saves, 0);
    QVERIFY(!m_form->isHidden());
    QVERIFY(!m_form->Slot(TTool::Ping).isNull());
    QVERIFY(m_form->Slot(TTool::Ping)->Running);
    // The program then ends every worker before a window goes.
    auto life = worker->Life();
    m_form->Controller->Shutdown();
    QVERIFY(life->Ended());
    m_form.reset();
}

void TstMainWindow::windowsMenuSwitchesTabs_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("page");
    QTest::newRow("whois") << "Whois2"
                           << "TabSheet1";
    QTest::newRow("dns") << "DNS1"
                         << "TabSheet15";
    QTest::newRow("port-scan") << "PortScan2"
                               << "TabSheet3";
    QTest::newRow("net-stats") << "NetStats1"
                               << "TabSheet6";
    QTest::newRow("time-last") << "Time1"
                               << "TabSheet18";
}

void TstMainWindow::windowsMenuSwitchesTabs() {
    QFETCH(QString, entry);
    QFETCH(QString, page);
    m_form->PageControl1->setCurrentIndex(4);
    auto *action = m_form->Windows1->findChild<QAction *>(entry);
    if (!action)
        for (QAction *candidate : m_form->Windows1->actions())
            if (candidate->objectName() == entry)
                action = candidate;
    QVERIFY(action);
    action->trigger();
    QCOMPARE(m_form->PageControl1->currentWidget()->objectName(), page);
}

void TstMainWindow::optionActionsStartWithTheirDesignedState() {
    QStringList checked;
    for (QAction *action : m_form->AllActions())
        if (action->isChecked())
            checked << action->objectName();
    checked.sort();
    QStringList expected = {QStringLiteral("Act_WhoisClear"),        QStringLiteral("Act_PortScanClear"),
                            QStringLiteral("Act_PortScanVRPD"),      QStringLiteral("Act_PortScanCP"),
                            QStringLiteral("Act_IPScanClear"),       QStringLiteral("Act_IPScanSM_Ping"),
                            QStringLiteral("Act_PingClear"),         QStringLiteral("Act_TracertClear"),
                            QStringLiteral("Act_IPTrackClear"),      QStringLiteral("Act_IPTrackRepeat"),
                            QStringLiteral("Act_IPTrackPersistent"), QStringLiteral("Act_TimeAddAllToCombo"),
                            QStringLiteral("Act_DNS_CACHE_Whois"),   QStringLiteral("Act_DNS_CACHE_Finger"),
                            QStringLiteral("Act_DNS_CACHE_Ping"),    QStringLiteral("Act_DNS_CACHE_Tracert"),
                            QStringLiteral("Act_DNS_CACHE_Time")};
    expected.sort();
    QCOMPARE(checked, expected);
}

void TstMainWindow::startOnBusySlotDoesNothing() {
    TPingTab *ping = m_form->TabSheet8;
    ping->PingCB->setEditText(QStringLiteral("127.0.0.1"));
    auto *first = Worker();
    QVERIFY(Start(TTool::Ping, first));
    QTRY_COMPARE_WITH_TIMEOUT(ping->lvPing->RowCount(), 1, 5000);
    // A second Start reaching the tab (a queued click on the hidden button)
    // makes no worker, clears nothing and leaves the first run registered.
    int made = 0;
    m_form->Controller->WorkerFactory = [&made](TTool) -> TToolThread * {
        ++made;
        return nullptr;
    };
    ping->PingStart->click();
    QCOMPARE(made, 0);
    QCOMPARE(m_form->Slot(TTool::Ping).data(), first);
    QCOMPARE(ping->lvPing->RowCount(), 1);
    QVERIFY(ping->Ani5->Active());
}

void TstMainWindow::enterOnRunningIpMonitorStartsNothing() {
    TPingTrackTab *monitor = m_form->TabSheet14;
    monitor->lvPingTrack->AddRow({QStringLiteral("192.0.2.1")});
    auto *first = Worker();
    QVERIFY(Start(TTool::PingTrack, first));
    QVERIFY(monitor->PingTrackStart->isHidden());
    int made = 0;
    m_form->Controller->WorkerFactory = [&made](TTool) -> TToolThread * {
        ++made;
        return nullptr;
    };
    monitor->PingTrackServer->setFocus();
    QTest::keyClick(monitor->PingTrackServer, Qt::Key_Return);
    QCOMPARE(made, 0);
    QCOMPARE(m_form->Slot(TTool::PingTrack).data(), first);
    QCOMPARE(monitor->lvPingTrack->RowCount(), 1);
    QCOMPARE(m_form->windowTitle(), Running(QStringLiteral("IP Monitor")));
}

void TstMainWindow::startQueuedDuringThreadDoneWaitsForTheLastSteps() {
    TPingTab *ping = m_form->TabSheet8;
    ping->PingCB->setEditText(QStringLiteral("127.0.0.1"));
    auto *first = Worker();
    first->wait = false;
    auto *second = Worker();
    second->status = QStringLiteral("Second run");
    auto firstLife = first->Life();
    // The second click of a double click arrives while the first run ends.
    first->OnTerminate = [this, ping, second] {
        m_form->Controller->WorkerFactory = [second](TTool) -> TToolThread * { return second; };
        QTimer::singleShot(0, ping->PingStart, &QPushButton::click);
        m_form->PingThreadDone();
    };
    QVERIFY(Start(TTool::Ping, first));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Slot(TTool::Ping).data() == second, 5000);
    m_form->Controller->WorkerFactory = nullptr;
    // The first run's last steps (sorting back on) landed before the second began.
    QVERIFY(firstLife->Ended());
    QTRY_COMPARE_WITH_TIMEOUT(ping->PingStatusBar->PanelText(TPingTab::StatusPanel),
                              QStringLiteral("Second run"), 5000);
    QVERIFY(!ping->lvPing->SortOnClick());
    QVERIFY(ping->PingStart->isHidden());
}

void TstMainWindow::secondCloseDuringTheWaitIsIgnored() {
    TPingTab *ping = m_form->TabSheet8;
    ping->PingCB->setEditText(QStringLiteral("127.0.0.1"));
    auto *worker = Worker();
    worker->reportAfterStop = true;
    bool enabledDuringWait = true;
    bool secondClose = true;
    worker->OnTerminate = [this, &enabledDuringWait, &secondClose] {
        enabledDuringWait = m_form->isEnabled();
        // A close event of its own, as the window system or the tray sends it.
        QCloseEvent event;
        QCoreApplication::sendEvent(m_form.get(), &event);
        secondClose = event.isAccepted();
        m_form->PingThreadDone();
    };
    QVERIFY(Start(TTool::Ping, worker));
    int saves = 0;
    m_form->OnSaveAllSettings = [&saves] { ++saves; };
    QVERIFY(m_form->close());
    QVERIFY(!enabledDuringWait);
    QVERIFY(!secondClose);
    QCOMPARE(saves, 1);
    QCOMPARE(ping->PingStatusBar->PanelText(TPingTab::StatusPanel), QStringLiteral("Stopped"));
}

void TstMainWindow::closeEndsTheProgramWithAnotherWindowShown() {
    // A window of its own stays shown (the DNS cache window, About, Options):
    // closing the main window still ends the loop.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other window"));
    other.show();
    int saves = 0;
    m_form->OnSaveAllSettings = [&saves] { ++saves; };
    QTimer::singleShot(0, m_form.get(), &QWidget::close);
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(saves, 1);
}

void TstMainWindow::notBuiltToolSaysSo() {
    // A Start that gets no worker (a tool not part of the build) says so and
    // returns the tab to idle.
    TIPScanTab *scan = m_form->TabSheet11;
    m_form->Controller->SetRunning(TTool::IPScan, true);
    QVERIFY(!m_form->Controller->StartWorker(TTool::IPScan, nullptr));
    QVERIFY(m_form->Slot(TTool::IPScan).isNull());
    QCOMPARE(scan->IPScanStatusBar->PanelText(TIPScanTab::StatusPanel),
             QStringLiteral("Error : IP Scan is not available in this build"));
    QVERIFY(!scan->IPScanStart->isHidden());
    QVERIFY(!scan->Ani7->Active());
}

void TstMainWindow::firstRunSizeShowsWholeCaptionsAndTexts() {
    // Every tab caption fits the first-run width: no scroll arrows.
    QTabBar *tabs = m_form->PageControl1->tabBar();
    QVERIFY2(tabs->sizeHint().width() <= m_form->PageControl1->width(),
             qPrintable(QStringLiteral("tabs need %1, have %2")
                            .arg(tabs->sizeHint().width())
                            .arg(m_form->PageControl1->width())));
    // No column caption of a result list is cut at its designed width.
    for (TListView *list : m_form->findChildren<TListView *>())
        for (int column = 0; column < list->columnCount() - 1; ++column)
            QVERIFY2(list->columnWidth(column) >= list->header()->sectionSizeHint(column),
                     qPrintable(list->objectName() + QStringLiteral(" column ") + QString::number(column)));
    // A status text longer than its panel can be read whole.
    TStatusBar *bar = m_form->TabSheet3->PSStatusBar;
    const QString text =
        QStringLiteral("Error : cannot connect to no-such-host.example.test : host not found");
    bar->SetPanelText(TPortScanTab::StatusPanel, text);
    auto *panel = qobject_cast<QLabel *>(bar->findChildren<QLabel *>().last());
    QVERIFY(panel);
    QCOMPARE(panel->toolTip(), text);
}

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
