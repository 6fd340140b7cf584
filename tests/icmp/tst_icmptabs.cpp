// The Ping and Trace Route tabs with their real workers, in the routed network
// of tests/peers/peer-icmpnet.sh: what a user sees on the tab, from Start to the
// end of the run.

#include "IcmpTestNet.h"

#include "app/TForm1.h"
#include "app/ToolController.h"
#include "dns/DnsCache.h"
#include "tabs/dns/DNSCacheWindow.h"
#include "tabs/icmp/PingTab.h"
#include "tabs/icmp/TraceTab.h"
#include "ui/ToolThread.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TPerformanceGraph.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Every text a status panel shows, in order: a text panel announces each new
// text with a tool-tip change.
class TStatusLog final : public QObject {
public:
    TStatusLog(TStatusBar *bar, int panel) : m_bar(bar), m_panel(panel) {
        for (QLabel *label : bar->findChildren<QLabel *>())
            label->installEventFilter(this);
    }
    QStringList Texts;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::ToolTipChange) {
            const QString text = m_bar->PanelText(m_panel);
            if (Texts.isEmpty() || Texts.last() != text)
                Texts << text;
        }
        return false;
    }

private:
    TStatusBar *m_bar;
    int m_panel;
};

// True when `texts` shows `expected` in this order (other texts between them).
bool InOrder(const QStringList &texts, const QStringList &expected) {
    qsizetype from = 0;
    for (const QString &text : expected) {
        from = texts.indexOf(text, from);
        if (from < 0) {
            qWarning() << "not in order:" << expected << "in" << texts;
            return false;
        }
        ++from;
    }
    return true;
}

QStringList Column(const TListView *list, int column) {
    QStringList texts;
    for (int row = 0; row < list->RowCount(); ++row)
        texts << list->Cell(row, column);
    return texts;
}

const QStringList Routers = {QStringLiteral("192.0.2.2"), QStringLiteral("192.0.2.6")};
const QString Expired = QStringLiteral("TTL expired in transit");

} // namespace

class TestIcmpTabs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void handleRefusedSaysWhy();
    void badInputStartsNothing_data();
    void badInputStartsNothing();
    void pingSecondOfThreeLost();
    void pingResolves_data();
    void pingResolves();
    void pingStopAndClearMidRun();
    void traceReachesHostWithNames_data();
    void traceReachesHostWithNames();
    void traceSilentHop();
    void traceMaxHopsToSilentAddress();
    void traceStopAndClearMidRun();
    void traceStopWhileWaitingForName();

private:
    // Clicks Start and waits until the run has ended and the tab is idle.
    void RunToEnd(TTool tool, int timeoutMs = 15000);
    void WaitIdle(TTool tool, int timeoutMs = 15000);
    void SetOption(const char *name, const QString &text);

    bool m_none = false;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<TTDNSCache> m_cache;
    std::unique_ptr<QWidget> m_options;
    TPingTab *m_ping = nullptr;
    TTraceTab *m_trace = nullptr;
};

void TestIcmpTabs::initTestCase() {
    m_none = ExpectedIcmpPath() == QLatin1String("none");
}

void TestIcmpTabs::init() {
    const QByteArray test = QTest::currentTestFunction();
    const bool anyPath = test == "badInputStartsNothing";
    if (!anyPath && m_none != (test == "handleRefusedSaysWhy"))
        QSKIP(m_none ? "no echo socket in this run" : "only where no echo socket can be opened");
    m_form = std::make_unique<TForm1>();
    m_cache = std::make_unique<TTDNSCache>();
    m_cache->SetLocalDNS(QStringLiteral("127.0.0.1"));
    m_form->TDNSCache = m_cache.get();
    // The options the tabs read from the options dialog: its edits by name.
    m_options = std::make_unique<QWidget>();
    for (const char *name : {"PingNB", "PingTTL", "TraceMaxHop"}) {
        auto *edit = new QLineEdit(m_options.get());
        edit->setObjectName(QLatin1String(name));
    }
    SetOption("PingNB", QStringLiteral("20"));
    SetOption("PingTTL", QStringLiteral("64"));
    SetOption("TraceMaxHop", QStringLiteral("64"));
    m_form->Controller->OptionsWindow = m_options.get();
    m_form->show();
    m_ping = m_form->TabSheet8;
    m_trace = m_form->TabSheet4;
}

void TestIcmpTabs::cleanup() {
    if (m_form)
        m_form->Controller->Shutdown();
    m_form.reset();
    m_cache.reset();
    m_options.reset();
}

void TestIcmpTabs::SetOption(const char *name, const QString &text) {
    m_options->findChild<QLineEdit *>(QLatin1String(name))->setText(text);
}

void TestIcmpTabs::WaitIdle(TTool tool, int timeoutMs) {
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Slot(tool).isNull() && !m_form->Tab(tool)->Controls().start->isHidden(),
                             timeoutMs);
}

void TestIcmpTabs::RunToEnd(TTool tool, int timeoutMs) {
    m_form->Tab(tool)->Controls().start->click();
    WaitIdle(tool, timeoutMs);
}

// Without a right to ICMP sockets Start ends at once: the message, the reason
// and both remedies in the status panel, the tab idle, nothing listed.
void TestIcmpTabs::handleRefusedSaysWhy() {
    m_ping->PingCB->setEditText(QStringLiteral("203.0.113.1"));
    RunToEnd(TTool::Ping);
    const QString status = m_ping->PingStatusBar->PanelText(TPingTab::StatusPanel);
    QVERIFY2(status.startsWith(QStringLiteral("Unable to get ping handle")), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("ping_group_range")), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("setcap cap_net_raw+ep")), qPrintable(status));
    QCOMPARE(m_ping->lvPing->RowCount(), 0);
    QVERIFY(!m_ping->Ani5->Active());

    m_trace->TraceCB->setEditText(QStringLiteral("203.0.113.1"));
    RunToEnd(TTool::Trace);
    QCOMPARE(m_trace->TracertStatusBar->PanelText(TTraceTab::StatusPanel), status);
    QCOMPARE(m_trace->lvTrace->RowCount(), 0);
    QVERIFY(!m_trace->Ani4->Active());
}

void TestIcmpTabs::badInputStartsNothing_data() {
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("field"); // an edit of the tab, or an option
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const int ping = int(TTool::Ping);
    const int trace = int(TTool::Trace);
    const QString size = QStringLiteral("Error : Size (bytes) must be a whole number from 0 to 65507");
    const QString timeout =
        QStringLiteral("Error : Timeout (ms) must be a whole number from 1 to 2147483647");
    // clang-format off
    QTest::newRow("ping-size-text")      << ping  << "PingS"       << "abc"   << size;
    QTest::newRow("ping-size-over-ipv4") << ping  << "PingS"       << "65508" << size;
    QTest::newRow("ping-size-negative")  << ping  << "PingS"       << "-1"    << size;
    QTest::newRow("ping-timeout-zero")   << ping  << "PingT"       << "0"     << timeout;
    QTest::newRow("ping-count-zero")     << ping  << "PingNB"      << "0"     << "Error : Number of ping to do must be a whole number from 1 to 2147483647";
    QTest::newRow("ping-ttl-256")        << ping  << "PingTTL"     << "256"   << "Error : TTL must be a whole number from 1 to 255";
    QTest::newRow("ping-ttl-empty")      << ping  << "PingTTL"     << ""      << "Error : TTL must be a whole number from 1 to 255";
    QTest::newRow("trace-size-text")     << trace << "TracePingS"  << "1e3"   << size;
    QTest::newRow("trace-timeout-text")  << trace << "TracePingT"  << "fast"  << timeout;
    QTest::newRow("trace-hops-zero")     << trace << "TraceMaxHop" << "0"     << "Error : Maximum number of hops must be a whole number from 1 to 255";
    QTest::newRow("trace-hops-256")      << trace << "TraceMaxHop" << "256"   << "Error : Maximum number of hops must be a whole number from 1 to 255";
    // clang-format on
}

// A number out of range names the field and its range; the tab stays idle,
// the last result stays, nothing starts.
void TestIcmpTabs::badInputStartsNothing() {
    QFETCH(int, tool);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto *edit = m_form->findChild<QLineEdit *>(field);
    if (!edit)
        edit = m_options->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setText(text);
    const TToolControls c = m_form->Tab(TTool(tool))->Controls();
    c.history.first()->setEditText(QStringLiteral("203.0.113.1"));
    c.list->AddRow({QStringLiteral("last result")});
    int made = 0;
    m_form->Controller->WorkerFactory = [&made](TTool) -> TToolThread * {
        ++made;
        return nullptr;
    };
    c.start->click();
    m_form->Controller->WorkerFactory = nullptr;
    QCOMPARE(c.statusBar->PanelText(c.statusPanel), message);
    QCOMPARE(made, 0);
    QVERIFY(m_form->Slot(TTool(tool)).isNull());
    QCOMPARE(c.list->RowCount(), 1);
    QVERIFY(!c.start->isHidden());
    QVERIFY(c.stop->isHidden());
    QVERIFY(!c.animation->Active());
}

// Three echoes, r2 drops the second: rows 1 to 3 with their images and texts,
// the labels, the graph, the status after the third echo, then the status emptied.
void TestIcmpTabs::pingSecondOfThreeLost() {
    SetOption("PingNB", QStringLiteral("3"));
    SetOption("PingTTL", QStringLiteral("60"));
    m_ping->PingT->setText(QStringLiteral("300"));
    m_ping->PingCB->setEditText(QStringLiteral("203.0.113.9"));
    TStatusLog status(m_ping->PingStatusBar, TPingTab::StatusPanel);
    RunToEnd(TTool::Ping);
    TListView *list = m_ping->lvPing;
    QCOMPARE(Column(list, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(Column(list, 1), QStringList(3, QStringLiteral("203.0.113.9")));
    QCOMPARE(Column(list, 2), (QStringList{QStringLiteral("56 Bytes"), QStringLiteral("0 Bytes"),
                                           QStringLiteral("56 Bytes")}));
    QCOMPARE(list->Cell(1, 3), QStringLiteral("Timeout"));
    QVERIFY(list->Cell(0, 3).endsWith(QStringLiteral(" ms")));
    QVERIFY(list->Cell(2, 3).endsWith(QStringLiteral(" ms")));
    QCOMPARE(Column(list, 4), QStringList(3, QStringLiteral("60")));
    for (int row = 0; row < 3; ++row)
        QVERIFY(!list->topLevelItem(row)->icon(0).isNull());
    QCOMPARE(m_ping->PLabelsend->text(), QStringLiteral("3"));
    QCOMPARE(m_ping->PLabelreceived->text(), QStringLiteral("2 [66.67%]"));
    QCOMPARE(m_ping->PLabelreceived->toolTip(), QStringLiteral("2"));
    QCOMPARE(m_ping->PLabellost->text(), QStringLiteral("1 [33.33%]"));
    QCOMPARE(m_ping->PLabellost->toolTip(), QStringLiteral("1"));
    QCOMPARE(m_ping->PLabelmin->property("Tag").toInt(), 0);
    QVERIFY(m_ping->PLabelmin->text().toInt() <= m_ping->PLabelmax->text().toInt());
    // Auto clear's black point, then one bar per reply.
    QCOMPARE(m_ping->PingPerformanceGraph->PointCount(), 3);
    QCOMPARE(m_ping->PingStatusBar->GaugeValue(TPingTab::GaugePanel), 100);
    // The resolving text first: numbers go through the cache too.
    QVERIFY(InOrder(status.Texts, {QStringLiteral("Resolving host to Ping '203.0.113.9'..."),
                                   QStringLiteral("Pinging...")}));
    QCOMPARE(status.Texts.mid(status.Texts.size() - 2),
             (QStringList{
                 QStringLiteral("Pinging... Received packet 3, 66.67% packet received, 33.33% packet lost"),
                 QString()}));
    QCOMPARE(m_ping->PingCB->count(), 1); // a run that pinged adds the host to the history
}

void TestIcmpTabs::pingResolves_data() {
    QTest::addColumn<bool>("cache");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("resolved");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("cached");
    // clang-format off
    QTest::newRow("cache-name")          << true  << "b.qvx.test"       << "203.0.113.1" << "" << 1 << true;
    QTest::newRow("no-cache-name")       << false << "b.qvx.test"       << "203.0.113.1" << "" << 1 << false;
    QTest::newRow("cache-not-found")     << true  << "missing.qvx.test" << ""            << "Host to Ping 'missing.qvx.test' not found" << 0 << false;
    QTest::newRow("no-cache-not-found")  << false << "missing.qvx.test" << ""            << "Host 'missing.qvx.test' not found" << 0 << false;
    // A name with an IPv6 address only, and an IPv6 address: pinged over ICMPv6.
    QTest::newRow("cache-ipv6-name")     << true  << "b6.qvx.test"      << "2001:db8:116::1" << "" << 1 << true;
    QTest::newRow("no-cache-ipv6-name")  << false << "b6.qvx.test"      << "2001:db8:116::1" << "" << 1 << false;
    QTest::newRow("cache-ipv6-address")  << true  << "2001:db8:113::1"  << "2001:db8:113::1" << "" << 1 << false;
    QTest::newRow("no-cache-ipv6-address") << false << "2001:db8:113::1" << "2001:db8:113::1" << "" << 1 << false;
    // clang-format on
}

// A name through the DNS cache at Start, or through the worker's own lookup.
void TestIcmpTabs::pingResolves() {
    QFETCH(bool, cache);
    QFETCH(QString, host);
    QFETCH(QString, resolved);
    QFETCH(QString, status);
    QFETCH(int, rows);
    SetOption("PingNB", QStringLiteral("1"));
    m_form->Action(QStringLiteral("Act_DNS_CACHE_Ping"))->setChecked(cache);
    m_ping->PingCB->setEditText(host);
    RunToEnd(TTool::Ping);
    QCOMPARE(m_ping->PingStatusBar->PanelText(TPingTab::ResolvedPanel), resolved);
    QCOMPARE(m_ping->PingStatusBar->PanelText(TPingTab::StatusPanel), status);
    QCOMPARE(m_ping->lvPing->RowCount(), rows);
    if (rows)
        QCOMPARE(m_ping->lvPing->Cell(0, 1), resolved);
    const dns::TFamily family = resolved.contains(QLatin1Char(':')) ? dns::TFamily::IPv6 : dns::TFamily::IPv4;
    QTEST(m_cache->Cache()->FindEntry(host, family) >= 0, "cached");
    QCOMPARE(m_ping->PingCB->count(), rows); // only a run that pinged adds the host
}

// Clear during a run empties the list and later rows continue the numbering;
// Stop ends the run after the echo in flight, "Stopped", tab idle.
void TestIcmpTabs::pingStopAndClearMidRun() {
    SetOption("PingNB", QStringLiteral("50"));
    m_ping->PingT->setText(QStringLiteral("150"));
    m_ping->PingCB->setEditText(QStringLiteral("203.0.113.4")); // nobody answers
    m_ping->PingStart->click();
    QVERIFY(m_ping->PingStart->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(m_ping->lvPing->RowCount() >= 2, 5000);
    m_ping->PingClearClick();
    QCOMPARE(m_ping->lvPing->RowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_ping->lvPing->RowCount() >= 1, 5000);
    QVERIFY(m_ping->lvPing->Cell(0, 0).toInt() >= 3);
    QCOMPARE(m_ping->lvPing->Cell(0, 3), QStringLiteral("Timeout"));
    m_ping->PingStop->click();
    WaitIdle(TTool::Ping, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_ping->PingStatusBar->PanelText(TPingTab::StatusPanel),
                              QStringLiteral("Stopped"), 5000);
    const int rows = m_ping->lvPing->RowCount();
    QVERIFY(m_ping->PLabelsend->text().toInt() < 50);
    QVERIFY(!m_ping->Ani5->Active());
    QTest::qWait(300); // two time-outs: nothing more arrives
    QCOMPARE(m_ping->lvPing->RowCount(), rows);
}

void TestIcmpTabs::traceReachesHostWithNames_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("ipv4") << "203.0.113.1" << Routers + QStringList{QStringLiteral("203.0.113.1")};
    // Hop limits rise as TTLs do; the names come from ip6.arpa.
    QTest::newRow("ipv6") << "2001:db8:113::1"
                          << QStringList{QStringLiteral("2001:db8:1::2"), QStringLiteral("2001:db8:2::2"),
                                         QStringLiteral("2001:db8:113::1")};
}

// Three hops with their reverse names, "Host reached...", then the status
// emptied once the names are in; the host goes into the history.
void TestIcmpTabs::traceReachesHostWithNames() {
    QFETCH(QString, host);
    m_trace->TraceCB->setEditText(host);
    TStatusLog status(m_trace->TracertStatusBar, TTraceTab::StatusPanel);
    RunToEnd(TTool::Trace);
    TListView *list = m_trace->lvTrace;
    QCOMPARE(Column(list, TTraceTab::ColHop),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QTEST(Column(list, TTraceTab::ColIP), "addresses");
    QCOMPARE(Column(list, TTraceTab::ColHostname),
             (QStringList{QStringLiteral("r1.qvx.test"), QStringLiteral("r2.qvx.test"),
                          QStringLiteral("b.qvx.test")}));
    QCOMPARE(Column(list, TTraceTab::ColErrorMessage),
             (QStringList{Expired, Expired, QStringLiteral("No error")}));
    for (const QString &time : Column(list, TTraceTab::ColTime))
        QVERIFY2(time.endsWith(QStringLiteral(" ms")), qPrintable(time));
    QVERIFY(InOrder(status.Texts,
                    {QStringLiteral("Resolving host to trace '") + host + QStringLiteral("'..."),
                     QStringLiteral("Starting Trace"),
                     QStringLiteral("Tracing route to ") + host + QStringLiteral(" with TTL = 1 ..."),
                     QStringLiteral("Tracing route to ") + host + QStringLiteral(" with TTL = 3 ..."),
                     QStringLiteral("Host reached...")}));
    QCOMPARE(status.Texts.last(), QString());
    QCOMPARE(m_trace->TracertStatusBar->PanelText(TTraceTab::ResolvedPanel), host);
    QCOMPARE(m_trace->TraceCB->count(), 1);
    QVERIFY(list->SortOnClick()); // back on after the run
}

// r2 drops what reaches it with TTL 1: hop 2 "Timeout" with the engine's text.
void TestIcmpTabs::traceSilentHop() {
    m_trace->TracePingT->setText(QStringLiteral("300"));
    m_trace->TraceCB->setEditText(QStringLiteral("203.0.113.3"));
    RunToEnd(TTool::Trace);
    TListView *list = m_trace->lvTrace;
    QCOMPARE(list->RowCount(), 3);
    QCOMPARE(list->Cell(1, TTraceTab::ColTime), QStringLiteral("Timeout"));
    QCOMPARE(list->Cell(1, TTraceTab::ColErrorMessage), QStringLiteral("Request timed out"));
    QCOMPARE(list->Cell(1, TTraceTab::ColHostname), QString());
    QCOMPARE(list->Cell(2, TTraceTab::ColIP), QStringLiteral("203.0.113.3"));
    QCOMPARE(list->Cell(2, TTraceTab::ColErrorMessage), QStringLiteral("No error"));
}

// TraceMaxHop 5 to an address nobody answers: rows 1 to 5, then the maximum.
void TestIcmpTabs::traceMaxHopsToSilentAddress() {
    SetOption("TraceMaxHop", QStringLiteral("5"));
    m_trace->TracePingT->setText(QStringLiteral("200"));
    m_trace->TraceCB->setEditText(QStringLiteral("203.0.113.4"));
    TStatusLog status(m_trace->TracertStatusBar, TTraceTab::StatusPanel);
    RunToEnd(TTool::Trace);
    TListView *list = m_trace->lvTrace;
    QCOMPARE(Column(list, TTraceTab::ColHop),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                          QStringLiteral("5")}));
    QCOMPARE(Column(list, TTraceTab::ColIP).mid(0, 2), Routers);
    QCOMPARE(Column(list, TTraceTab::ColTime).mid(2), QStringList(3, QStringLiteral("Timeout")));
    QVERIFY(status.Texts.contains(QStringLiteral("Maximum number of HOPs reached (5)")));
    QVERIFY(!status.Texts.contains(QStringLiteral("Host reached...")));
    QCOMPARE(status.Texts.last(), QString());
    QCOMPARE(m_trace->TraceCB->count(), 0); // not reached: no history entry
}

// Clear during a trace: later rows are still added and hop numbers continue.
// Stop: the probe in flight adds no row; "Stopped", the tab idle.
void TestIcmpTabs::traceStopAndClearMidRun() {
    m_trace->TracePingT->setText(QStringLiteral("300"));
    m_trace->TraceCB->setEditText(QStringLiteral("203.0.113.4"));
    m_trace->TraceStart->click();
    TListView *list = m_trace->lvTrace;
    QTRY_VERIFY_WITH_TIMEOUT(list->RowCount() >= 3, 5000);
    m_trace->TraceClearClick();
    QCOMPARE(list->RowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(list->RowCount() >= 1, 5000);
    QVERIFY(list->Cell(0, TTraceTab::ColHop).toInt() >= 4);
    m_trace->TraceStop->click();
    WaitIdle(TTool::Trace, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_trace->TracertStatusBar->PanelText(TTraceTab::StatusPanel),
                              QStringLiteral("Stopped"), 5000);
    const int rows = list->RowCount();
    QTest::qWait(400); // longer than a probe: nothing more arrives
    QCOMPARE(list->RowCount(), rows);
    QVERIFY(!m_trace->Ani4->Active());
}

// The late reverse name of 203.0.113.10: the trace waits for one name (the
// worker's " DNS reply...", or the lookup handler's " Dns reply..." when the
// routers' names were still on their way) until Stop, and then the row says
// "Reverse DNS not performed".
void TestIcmpTabs::traceStopWhileWaitingForName() {
    m_trace->TraceCB->setEditText(QStringLiteral("203.0.113.10"));
    m_trace->TraceStart->click();
    const QStringList waiting = {QStringLiteral("Waiting for 1 DNS reply..."),
                                 QStringLiteral("Waiting for 1 Dns reply...")};
    QTRY_VERIFY_WITH_TIMEOUT(waiting.contains(m_trace->TracertStatusBar->PanelText(TTraceTab::StatusPanel)),
                             5000);
    TListView *list = m_trace->lvTrace;
    QCOMPARE(list->RowCount(), 3);
    QCOMPARE(list->Cell(2, TTraceTab::ColHostname), QStringLiteral("Waiting for DNS reply..."));
    m_trace->TraceStop->click();
    WaitIdle(TTool::Trace, 5000);
    QCOMPARE(list->Cell(2, TTraceTab::ColHostname), QStringLiteral("Reverse DNS not performed"));
    QCOMPARE(list->Cell(1, TTraceTab::ColHostname), QStringLiteral("r2.qvx.test"));
    QTRY_COMPARE_WITH_TIMEOUT(m_trace->TracertStatusBar->PanelText(TTraceTab::StatusPanel),
                              QStringLiteral("Stopped"), 5000);
}

QTEST_MAIN(TestIcmpTabs)
#include "tst_icmptabs.moc"
