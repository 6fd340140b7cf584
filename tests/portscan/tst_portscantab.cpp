#include "app/TForm1.h"
#include "app/ToolController.h"
#include "tabs/portscan/PortScanFullDataForm.h"
#include "tabs/portscan/PortScanTab.h"
#include "ui/DesignedSize.h"
#include "ui/ToolThread.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>
#include <vector>

// The Port Scan tab in the main window, against an inetd and the greeters of
// tests/peers/greeters.py in a private network namespace (see
// tst_portscanworker.cpp for what runs on which port).

namespace {

constexpr int kTimeout = 20000;
const QString kGreeting = QStringLiteral("220 Quorvix test greeter\r");

struct Window {
    TForm1 form;
    TPortScanFullDataForm data;
    TPortScanTab *tab = form.TabSheet3;

    Window() {
        form.PortScanFullDataForm = &data;
        data.DisplayAction = form.Act_PortScanFullDATADisplay;
    }
    ~Window() {
        // A failed row must not leave a scan writing to a window that is gone,
        // and a worker still runs its last steps after the tab went idle.
        form.CloseCheck();
        for (const std::shared_ptr<TWorkerLife> &life : lives)
            life->WaitServingEvents();
    }
    std::vector<std::shared_ptr<TWorkerLife>> lives;
    void Track() {
        if (form.Controller->Worker(TTool::PortScan))
            lives.push_back(form.Controller->Worker(TTool::PortScan)->Life());
    }
    Q_DISABLE_COPY_MOVE(Window)

    QString Status() const { return tab->PSStatusBar->PanelText(TPortScanTab::StatusPanel); }
    bool Idle() const {
        return !form.Controller->Worker(TTool::PortScan) && tab->ScanStart->isVisibleTo(tab);
    }
    // Without a time-out of its own an attempt to port 200 never ends, which
    // holds a scan open for as long as a test needs.
    void Scan(const QString &host, const QString &start, const QString &stop, const QString &simul = "1",
              const QString &attemptTimeout = "0") {
        tab->ScanCB->setEditText(host);
        tab->ScanStartVal->setText(start);
        tab->ScanStopVal->setText(stop);
        tab->PortScanSimulConn = simul;
        tab->PortScanAttemptTimeout = attemptTimeout;
        tab->ScanStart->click();
        Track();
    }
    QStringList Ports() const {
        QStringList ports;
        for (int row = 0; row < tab->lvPortScan->RowCount(); ++row)
            ports << tab->lvPortScan->Cell(row, 0);
        return ports;
    }
    QStringList DataOf(const QString &port) const {
        QStringList texts;
        for (int row = 0; row < tab->lvPortScan->RowCount(); ++row)
            if (tab->lvPortScan->Cell(row, 0) == port)
                texts << tab->lvPortScan->Cell(row, 2);
        return texts;
    }
};

} // namespace

class TstPortScanTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void badNumbersRefusedBeforeStart_data();
    void badNumbersRefusedBeforeStart();
    void enterScansAndKeepsHost();
    void autoClearWithTwoScans_data();
    void autoClearWithTwoScans();
    void stopKeepsRowsAndShowsStopped();
    void startAboveStopScansNothing();
    void unresolvableHostEndsWithMessage();
    void rowClickShowsItsData();
    void fullDataWindow();
};

void TstPortScanTab::initTestCase() {
    if (qEnvironmentVariable("QVX_GREETERS_LOG").isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the greeters peer is not running");
        QSKIP("needs the inetd and greeters peers (run through ctest)");
    }
}

void TstPortScanTab::badNumbersRefusedBeforeStart_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("simul");
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<QString>("message");
    const QString badStart = QStringLiteral("Error : scan start must be a whole number from 1 to 65535");
    const QString badStop = QStringLiteral("Error : scan stop must be a whole number from 1 to 65535");
    const QString badSimul =
        QStringLiteral("Error : simultaneous connections must be a whole number of at least 1");
    const QString badTimeout =
        QStringLiteral("Error : attempt time-out (ms) must be a whole number from 0 to 600000");
    // clang-format off
    QTest::newRow("start-text")       << "abc" << "500" << "1" << "2000" << badStart;
    QTest::newRow("start-fraction")   << "2.5" << "500" << "1" << "2000" << badStart;
    QTest::newRow("start-zero")       << "0" << "500" << "1" << "2000" << badStart;
    QTest::newRow("start-empty")      << "" << "500" << "1" << "2000" << badStart;
    QTest::newRow("stop-65536")       << "1" << "65536" << "1" << "2000" << badStop;
    QTest::newRow("stop-negative")    << "1" << "-5" << "1" << "2000" << badStop;
    QTest::newRow("simul-zero")       << "1" << "500" << "0" << "2000" << badSimul;
    QTest::newRow("simul-text")       << "1" << "500" << "many" << "2000" << badSimul;
    QTest::newRow("timeout-negative") << "1" << "500" << "1" << "-1" << badTimeout;
    QTest::newRow("timeout-too-long") << "1" << "500" << "1" << "600001" << badTimeout;
    QTest::newRow("timeout-fraction") << "1" << "500" << "1" << "1.5" << badTimeout;
    QTest::newRow("timeout-empty")    << "1" << "500" << "1" << "" << badTimeout;
    // clang-format on
}

// Nothing starts and nothing is cleared: the last result stays.
void TstPortScanTab::badNumbersRefusedBeforeStart() {
    QFETCH(QString, start);
    QFETCH(QString, stop);
    QFETCH(QString, simul);
    QFETCH(QString, timeout);
    QFETCH(QString, message);
    Window w;
    w.tab->lvPortScan->AddRow({"21", "ftp", "old"});
    w.data.PortScanDATA->setPlainText(QStringLiteral("old data"));
    w.Scan(QStringLiteral("127.0.0.1"), start, stop, simul, timeout);
    QCOMPARE(w.Status(), message);
    QVERIFY(w.Idle());
    QVERIFY(!w.tab->Ani3->Active());
    QCOMPARE(w.tab->lvPortScan->RowCount(), 1);
    QCOMPARE(w.data.PortScanDATA->toPlainText(), QStringLiteral("old data"));
}

// Enter in the stop box starts the scan; the tab runs (sorting off, caption)
// and returns to idle with the open ports listed and the host in the history.
void TstPortScanTab::enterScansAndKeepsHost() {
    Window w;
    w.tab->ScanCB->setEditText(QStringLiteral("127.0.0.1"));
    w.tab->ScanStartVal->setText(QStringLiteral("1"));
    w.tab->ScanStopVal->setText(QStringLiteral("100"));
    QTest::keyClick(w.tab->ScanStopVal, Qt::Key_Return);
    w.Track();
    QVERIFY(w.form.Controller->Worker(TTool::PortScan));
    QVERIFY(w.form.windowTitle().endsWith(QStringLiteral("Thread currently running: [Port Scan]")));
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(), kTimeout);
    QCOMPARE(w.Ports(), (QStringList{"7", "9", "13", "19", "21", "25", "37", "80"}));
    QCOMPARE(w.tab->PSStatusBar->GaugeValue(TPortScanTab::GaugePanel), 100);
    QCOMPARE(w.tab->ScanCB->itemText(0), QStringLiteral("127.0.0.1"));
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Quorvix"));
    QVERIFY(!w.tab->Ani3->Active());
    QTRY_VERIFY_WITH_TIMEOUT(w.tab->lvPortScan->SortOnClick(), kTimeout);
}

void TstPortScanTab::autoClearWithTwoScans_data() {
    QTest::addColumn<bool>("autoClear");
    QTest::addRow("autoclear-on") << true;
    QTest::addRow("autoclear-off") << false;
}

// Two scans that each wait for the greeting of 21: with auto clear off the
// rows accumulate, and the second greeting sets the data of both rows.
void TstPortScanTab::autoClearWithTwoScans() {
    QFETCH(bool, autoClear);
    Window w;
    if (w.form.Act_PortScanClear->isChecked() != autoClear)
        w.form.Act_PortScanClear->trigger();
    for (int scan = 1; scan <= 2; ++scan) {
        // Port 200 keeps the scan open until the greeting has been seen.
        w.Scan(QStringLiteral("127.0.0.1"), QStringLiteral("20"), QStringLiteral("200"),
               QStringLiteral("256"));
        QTRY_COMPARE_WITH_TIMEOUT(w.DataOf(QStringLiteral("21")).count(kGreeting), autoClear ? 1 : scan,
                                  kTimeout);
        w.tab->ScanStop->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.Idle(), kTimeout);
    }
    QCOMPARE(w.DataOf(QStringLiteral("21")), QStringList(autoClear ? 1 : 2, kGreeting));
}

void TstPortScanTab::stopKeepsRowsAndShowsStopped() {
    Window w;
    w.Scan(QStringLiteral("127.0.0.1"), QStringLiteral("1"), QStringLiteral("65535"));
    QTRY_COMPARE_WITH_TIMEOUT(w.tab->PSStatusBar->PanelText(TPortScanTab::LastSentPanel),
                              QStringLiteral("200"), kTimeout);
    QVERIFY(!w.tab->lvPortScan->SortOnClick());
    w.tab->ScanStop->click();
    QVERIFY(!w.tab->ScanStop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(), kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(w.Status(), QStringLiteral("Stopped"), kTimeout);
    QCOMPARE(w.Ports(), (QStringList{"7", "9", "13", "19", "21", "25", "37", "80"}));
    QTRY_VERIFY_WITH_TIMEOUT(w.tab->lvPortScan->SortOnClick(), kTimeout);
}

// Not switched to running; the worker resets the panels and empties the log.
void TstPortScanTab::startAboveStopScansNothing() {
    Window w;
    w.tab->PSStatusBar->SetPanelText(TPortScanTab::LastSentPanel, QStringLiteral("44"));
    w.data.PortScanDATA->setPlainText(QStringLiteral("old data"));
    w.Scan(QStringLiteral("127.0.0.1"), QStringLiteral("600"), QStringLiteral("500"));
    QVERIFY(w.tab->ScanStart->isVisibleTo(w.tab));
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(), kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!w.tab->Ani3->Active(), kTimeout);
    QCOMPARE(w.tab->PSStatusBar->PanelText(TPortScanTab::LastSentPanel), QStringLiteral("0"));
    QCOMPARE(w.data.PortScanDATA->toPlainText(), QString());
    QCOMPARE(w.tab->lvPortScan->RowCount(), 0);
    QCOMPARE(w.Status(), QString());
}

void TstPortScanTab::unresolvableHostEndsWithMessage() {
    Window w;
    w.Scan(QStringLiteral("nohost.invalid"), QStringLiteral("1"), QStringLiteral("500"));
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(), kTimeout);
    QVERIFY2(w.Status().startsWith(QStringLiteral("Error : cannot connect to nohost.invalid")),
             qPrintable(w.Status()));
    QCOMPARE(w.tab->ScanCB->count(), 0);
    QVERIFY(!w.tab->Ani3->Active());
}

void TstPortScanTab::rowClickShowsItsData() {
    Window w;
    w.tab->lvPortScan->AddRow({"21", "ftp", kGreeting});
    w.tab->lvPortScan->AddRow({"80", "Web", QString()});
    w.data.PortScanDATA->setPlainText(QStringLiteral("log"));
    w.form.PageControl1->setCurrentWidget(w.tab);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    QTreeWidgetItem *row = w.tab->lvPortScan->topLevelItem(0);
    QTest::mouseClick(w.tab->lvPortScan->viewport(), Qt::LeftButton, {},
                      w.tab->lvPortScan->visualItemRect(row).center());
    // The memo shows the CR that the row keeps as a line end.
    QCOMPARE(w.data.PortScanDATA->toPlainText(), QStringLiteral("220 Quorvix test greeter\n"));
    w.tab->ScanClear->click();
    QCOMPARE(w.tab->lvPortScan->RowCount(), 0);
    QCOMPARE(w.data.PortScanDATA->toPlainText(), QString());
}

// A tool window on top, shown and hidden by its action; closing it unchecks
// the action.
void TstPortScanTab::fullDataWindow() {
    Window w;
    QAction *display = w.form.Act_PortScanFullDATADisplay;
    QVERIFY(!display->isChecked());
    QVERIFY(!w.data.isVisible());
    QCOMPARE(w.data.windowTitle(), QStringLiteral("Port Scan Full DATA display"));
    QVERIFY(w.data.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(w.data.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(w.data.PortScanDATA->objectName(), QStringLiteral("PortScanDATA"));
    QVERIFY(w.data.PortScanDATA->isReadOnly());
    display->trigger();
    QVERIFY(w.data.isVisible());
    QCOMPARE(w.data.size(), qvx::Designed(QSize(444, 270)));
    w.data.close();
    QVERIFY(!w.data.isVisible());
    QVERIFY(!display->isChecked());
    display->trigger();
    QVERIFY(w.data.isVisible());
    display->trigger();
    QVERIFY(!w.data.isVisible());
}

QTEST_MAIN(TstPortScanTab)
#include "tst_portscantab.moc"
