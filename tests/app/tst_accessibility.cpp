// What a screen-reader or keyboard user meets in the main window: every
// control of every tab has an accessible name (a push button its caption
// without the mnemonic), and Tab walks each tab's controls in reading order.
#include "app/TForm1.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TPerformanceGraph.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

// The parts of a compound control (the edit of a combo box, a list's
// viewport, header and scroll bars, a tab row's scroll buttons) are spoken as
// part of it: they are not controls of their own.
bool InsideCompound(const QWidget *widget, const QWidget *root) {
    for (const QWidget *outer = widget->parentWidget(); outer && outer != root; outer = outer->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(outer) || qobject_cast<const QComboBox *>(outer) ||
            qobject_cast<const QAbstractSpinBox *>(outer) || qobject_cast<const QTabBar *>(outer))
            return true;
    return false;
}

// A control: what takes the keyboard, and what shows a state or a result
// (gauges, pictures, lists, the graph, the busy animation).
bool IsControl(QWidget *widget) {
    if (qobject_cast<TPerformanceGraph *>(widget) || qobject_cast<TAnimate *>(widget))
        return true;
    if (widget->focusPolicy() & Qt::TabFocus)
        return true;
    const QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return false;
    switch (face->role()) {
    case QAccessible::ProgressBar:
    case QAccessible::Graphic:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::PageTabList:
        return true;
    default:
        return false;
    }
}

QString Describe(const QWidget *widget) {
    if (qobject_cast<const QTabBar *>(widget))
        return widget->parentWidget()->objectName() + QStringLiteral(" tabs");
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) +
                                                QStringLiteral(" in ") + widget->parentWidget()->objectName()
                                          : widget->objectName();
}

} // namespace

class TstAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void everyControlHasAName_data();
    void everyControlHasAName();
    void tabWalksTheControlsInReadingOrder_data();
    void tabWalksTheControlsInReadingOrder();

private:
    QWidget *Sheet(const QString &name) const;

    std::unique_ptr<TForm1> m_form;
};

void TstAccessibility::init() {
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TstAccessibility::cleanup() {
    m_form.reset();
}

QWidget *TstAccessibility::Sheet(const QString &name) const {
    return m_form->PageControl1->findChild<QWidget *>(name);
}

void TstAccessibility::everyControlHasAName_data() {
    QTest::addColumn<QString>("sheet");
    for (const char *sheet : {"TabSheet1", "TabSheet2", "TabSheet15", "TabSheet14", "TabSheet8", "TabSheet4",
                              "TabSheet3", "TabSheet11", "TabSheet6", "TabSheet18"})
        QTest::newRow(sheet) << QString::fromLatin1(sheet);
}

// Every control of the tab, shown or hidden (a Stop button, the DNS tab's
// other input boxes), says what it is; a push button says its caption
// without the mnemonic mark.
void TstAccessibility::everyControlHasAName() {
    QFETCH(QString, sheet);
    QWidget *tab = Sheet(sheet);
    QVERIFY(tab);
    m_form->PageControl1->setCurrentWidget(tab);
    QStringList unnamed;
    QStringList marked;
    for (QWidget *widget : tab->findChildren<QWidget *>()) {
        if (InsideCompound(widget, tab) || !IsControl(widget))
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face);
        const QString name = face->text(QAccessible::Name).trimmed();
        if (name.isEmpty())
            unnamed << Describe(widget);
        if (auto *button = qobject_cast<QAbstractButton *>(widget); button && !button->text().isEmpty()) {
            QString caption = button->text();
            caption.remove(QLatin1Char('&'));
            if (name != caption)
                marked << Describe(widget) + QStringLiteral(" says \"") + name + QLatin1Char('"');
        }
    }
    QVERIFY2(unnamed.isEmpty(),
             qPrintable(QStringLiteral("no accessible name: ") + unnamed.join(QStringLiteral(", "))));
    QVERIFY2(marked.isEmpty(), qPrintable(marked.join(QStringLiteral("; "))));
    // The tab row is named too.
    QVERIFY(!QAccessible::queryAccessibleInterface(m_form->PageControl1->tabBar())
                 ->text(QAccessible::Name)
                 .isEmpty());
}

void TstAccessibility::tabWalksTheControlsInReadingOrder_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("order");
    // clang-format off
    QTest::newRow("whois")       << "TabSheet1"  << QStringList{"WhoisCB1", "WhoisCB2", "WhoisStart", "WhoisClear", "Memo1"};
    QTest::newRow("finger")      << "TabSheet2"  << QStringList{"FingerCB1", "FingerCB2", "FingerStart", "FingerClear", "Memo2"};
    QTest::newRow("dns")         << "TabSheet15" << QStringList{"DNSMethode", "DNSCB_Host", "DNSStart", "DNSClear", "Result_DNS", "lvDNS", "DumpDNS"};
    QTest::newRow("ip-monitor")  << "TabSheet14" << QStringList{"PingTrackServer", "PingTrackPingS", "PingTrackPingT", "PingTrackADDSERV", "PingTrackDELSERV", "PingTrackStart", "PingTrackClear", "lvPingTrack"};
    QTest::newRow("ping")        << "TabSheet8"  << QStringList{"PingCB", "PingS", "PingT", "PingStart", "PingClear", "lvPing"};
    QTest::newRow("trace-route") << "TabSheet4"  << QStringList{"TraceCB", "TracePingS", "TracePingT", "TraceStart", "TraceClear", "lvTrace"};
    QTest::newRow("port-scan")   << "TabSheet3"  << QStringList{"ScanCB", "ScanStartVal", "ScanStopVal", "ScanStart", "ScanClear", "lvPortScan"};
    QTest::newRow("ip-scan")     << "TabSheet11" << QStringList{"PingS3", "PingT3", "IPScanClear", "IPScanPages tabs", "RA", "IP1", "IP2", "IP3", "M1", "M2", "M3", "M4", "RangePages tabs", "RIP12", "RIP13", "RIP14", "RIP22", "RIP23", "RIP24", "IPv6Range", "AddIPv6Range", "IPv6Link", "AddIPv6Link", "IP2ScanList"};
    QTest::newRow("net-stats")   << "TabSheet6"  << QStringList{"NetStatStart", "NetStatPages tabs", "LV_NETSTAT"};
    QTest::newRow("time")        << "TabSheet18" << QStringList{"TimeServer", "TimeADDSERV", "TimeDELSERV", "TimeTimeout", "MoyDiff", "TimeStart", "TimeClear", "SetTimeBtn", "lvTime"};
    // clang-format on
}

// Tab from the first control of a tab reaches every control that takes the
// keyboard there, once each, in the order a reader meets them: the inputs,
// the buttons beside them, then the result.
void TstAccessibility::tabWalksTheControlsInReadingOrder() {
    QFETCH(QString, sheet);
    QFETCH(QStringList, order);
    QWidget *tab = Sheet(sheet);
    QVERIFY(tab);
    m_form->PageControl1->setCurrentWidget(tab);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    auto *first = tab->findChild<QWidget *>(order.first());
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), first);
    QStringList walked{Describe(first)};
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || !tab->isAncestorOf(now) || now == first)
            break;
        // Inside a compound control the focus is the control's.
        while (now->focusProxy())
            now = now->focusProxy();
        walked << Describe(now->parentWidget() && qobject_cast<QComboBox *>(now->parentWidget())
                               ? now->parentWidget()
                               : now);
    }
    QCOMPARE(walked, order);
}

QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
