// The first run's window on this platform's interface font, at the scale the
// run is given (QT_SCALE_FACTOR 1, 1.5 or 2; ctest runs each) on a screen of
// 1280 by 900 logical pixels: the window as designed, grown by the font's
// ratio to the designed font, shows every caption whole and, in its columns,
// labels and status panels, every result text of a first run that the
// designed window showed. Each text is measured with its widget's font
// against the room the widget has.
#include "app/TForm1.h"
#include "core/SysHelpers.h"
#include "tabs/dns/DNSTab.h"
#include "tabs/icmp/IPScanTab.h"
#include "tabs/icmp/PingTab.h"
#include "tabs/icmp/PingTrackTab.h"
#include "tabs/icmp/TraceTab.h"
#include "tabs/netstat/NetStatTab.h"
#include "tabs/portscan/PortScanTab.h"
#include "tabs/query/FingerTab.h"
#include "tabs/query/WhoisTab.h"
#include "tabs/time/TimeTab.h"
#include "time/TimeTexts.h"
#include "ui/DesignedSize.h"
#include "ui/Glyphs.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

// The screen of every run, in logical pixels.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;

QString Plain(QString caption) {
    caption.remove(QLatin1Char('&'));
    return caption;
}

QString Short(QString text) {
    return text.size() > 40 ? text.left(37) + QStringLiteral("...") : text;
}

} // namespace

class TstWindowSizes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void firstRunWindow();
    void captionsWhole_data();
    void captionsWhole();
    void columnTextsWhole_data();
    void columnTextsWhole();
    void labelTextsWhole_data();
    void labelTextsWhole();
    void statusTextsWhole_data();
    void statusTextsWhole();
    void longTextsShowInTooltips();

private:
    QWidget *Sheet(const QString &name) const;
    void ShowSheet(QWidget *sheet);
    static void AddSheets();

    std::unique_ptr<TForm1> m_form;
};

void TstWindowSizes::initTestCase() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    qInfo("scale %s, font %s, design ratio %.3f, screen %dx%d", qgetenv("QT_SCALE_FACTOR").constData(),
          qPrintable(QApplication::font().toString()), qvx::DesignRatio(), screen->geometry().width(),
          screen->geometry().height());
    QCOMPARE(screen->geometry().size(), QSize(kScreenWidth, kScreenHeight));
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TstWindowSizes::cleanupTestCase() {
    m_form.reset();
}

QWidget *TstWindowSizes::Sheet(const QString &name) const {
    return m_form->PageControl1->findChild<QWidget *>(name);
}

void TstWindowSizes::ShowSheet(QWidget *sheet) {
    m_form->PageControl1->setCurrentWidget(sheet);
    // Nested pages show their first page, as at a first run.
    for (auto *pages : sheet->findChildren<QTabWidget *>())
        pages->setCurrentIndex(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

void TstWindowSizes::AddSheets() {
    QTest::addColumn<QString>("sheet");
    for (const char *sheet : {"TabSheet1", "TabSheet2", "TabSheet15", "TabSheet14", "TabSheet8", "TabSheet4",
                              "TabSheet3", "TabSheet11", "TabSheet6", "TabSheet18"})
        QTest::newRow(sheet) << QString::fromLatin1(sheet);
}

// The designed window, scaled, within the screen; every tab caption shown
// without scroll arrows.
void TstWindowSizes::firstRunWindow() {
    const int menu = m_form->menuBar()->sizeHint().height();
    QCOMPARE(m_form->size(), QSize(qvx::Designed(680), qvx::Designed(508) + menu));
    QCOMPARE(m_form->minimumSize(), qvx::Designed(QSize(680, 300)));
    QVERIFY(qvx::DesignRatio() >= 1.0);
    QTabBar *tabs = m_form->PageControl1->tabBar();
    QVERIFY2(tabs->sizeHint().width() <= m_form->PageControl1->width(),
             qPrintable(QStringLiteral("tabs need %1, have %2")
                            .arg(tabs->sizeHint().width())
                            .arg(m_form->PageControl1->width())));
}

void TstWindowSizes::captionsWhole_data() {
    AddSheets();
}

// Every caption of the tab: labels, buttons, box titles, the captions of its
// pages, the fixed texts of its status bar and the captions of its lists'
// columns (wrapped onto more lines where the column is narrower).
void TstWindowSizes::captionsWhole() {
    QFETCH(QString, sheet);
    QWidget *tab = Sheet(sheet);
    QVERIFY(tab);
    ShowSheet(tab);
    QStringList cut;
    for (QWidget *widget : tab->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty()) {
            if (label->sizeHint().width() > label->width())
                cut << QStringLiteral("label \"%1\" needs %2, has %3")
                           .arg(label->text())
                           .arg(label->sizeHint().width())
                           .arg(label->width());
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget);
                   button && !button->text().isEmpty()) {
            if (button->sizeHint().width() > button->width())
                cut << QStringLiteral("button \"%1\" needs %2, has %3")
                           .arg(Plain(button->text()))
                           .arg(button->sizeHint().width())
                           .arg(button->width());
        } else if (auto *box = qobject_cast<QGroupBox *>(widget); box && !box->title().isEmpty()) {
            if (box->fontMetrics().horizontalAdvance(Plain(box->title())) > box->contentsRect().width())
                cut << QStringLiteral("box \"%1\"").arg(box->title());
        } else if (auto *bar = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->fontMetrics().horizontalAdvance(Plain(bar->tabText(i))) > bar->tabRect(i).width() ||
                    bar->tabRect(i).right() >= bar->width())
                    cut << QStringLiteral("page \"%1\"").arg(Plain(bar->tabText(i)));
        } else if (auto *list = qobject_cast<TListView *>(widget)) {
            const QHeaderView *header = list->header();
            const int margin = list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 0; c < list->columnCount(); ++c) {
                const QString caption = list->headerItem()->text(c);
                const int room = header->sectionSize(c) - 2 * margin;
                const QRect lines =
                    header->fontMetrics().boundingRect(QRect(0, 0, room, 1 << 16), Qt::TextWordWrap, caption);
                if (lines.width() > room || lines.height() > header->height() - 2)
                    cut << QStringLiteral("%1 column \"%2\": %3x%4 in %5x%6")
                               .arg(list->objectName(), caption)
                               .arg(lines.width())
                               .arg(lines.height())
                               .arg(room)
                               .arg(header->height() - 2);
            }
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void TstWindowSizes::columnTextsWhole_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("glyph");  // the row's picture, -1 for none
    QTest::addColumn<bool>("shown"); // the column in sight without scrolling
    // clang-format off
    QTest::newRow("ping-nb")            << "TabSheet8"  << "lvPing"      << 0 << "20"                           << 15 << true;
    QTest::newRow("ping-address")       << "TabSheet8"  << "lvPing"      << 1 << "203.0.113.254"                << -1 << true;
    QTest::newRow("ping-bytes")         << "TabSheet8"  << "lvPing"      << 2 << "56 Bytes"                     << -1 << true;
    QTest::newRow("ping-time")          << "TabSheet8"  << "lvPing"      << 3 << "4000 ms"                      << -1 << true;
    QTest::newRow("ping-timeout")       << "TabSheet8"  << "lvPing"      << 3 << "Timeout"                      << -1 << true;
    QTest::newRow("ping-ttl")           << "TabSheet8"  << "lvPing"      << 4 << "255"                          << -1 << true;
    QTest::newRow("trace-hop")          << "TabSheet4"  << "lvTrace"     << 0 << "30"                           << -1 << true;
    QTest::newRow("trace-address")      << "TabSheet4"  << "lvTrace"     << 1 << "198.51.100.254"               << -1 << true;
    QTest::newRow("trace-no-reverse")   << "TabSheet4"  << "lvTrace"     << 2 << "Reverse DNS not performed"    << -1 << true;
    QTest::newRow("trace-name")         << "TabSheet4"  << "lvTrace"     << 2 << "router-2.example.test"        << -1 << true;
    QTest::newRow("trace-time")         << "TabSheet4"  << "lvTrace"     << 3 << "4000 ms"                      << -1 << true;
    QTest::newRow("trace-ttl-expired")  << "TabSheet4"  << "lvTrace"     << 4 << "TTL expired in transit"       << -1 << true;
    QTest::newRow("trace-unreachable")  << "TabSheet4"  << "lvTrace"     << 4 << "Destination host unreachable" << -1 << true;
    QTest::newRow("monitor-server")     << "TabSheet14" << "lvPingTrack" << 0 << "server-1.example.test"        << 0  << true;
    QTest::newRow("monitor-address")    << "TabSheet14" << "lvPingTrack" << 1 << "198.51.100.254"               << -1 << true;
    QTest::newRow("monitor-not-found")  << "TabSheet14" << "lvPingTrack" << 1 << "Not found"                    << -1 << true;
    QTest::newRow("monitor-bytes")      << "TabSheet14" << "lvPingTrack" << 2 << "56 Bytes"                     << -1 << true;
    QTest::newRow("monitor-time")       << "TabSheet14" << "lvPingTrack" << 3 << "4000 ms"                      << -1 << true;
    QTest::newRow("monitor-timeout")    << "TabSheet14" << "lvPingTrack" << 3 << "Timeout"                      << -1 << true;
    QTest::newRow("monitor-ttl")        << "TabSheet14" << "lvPingTrack" << 4 << "255"                          << -1 << true;
    QTest::newRow("monitor-unreach")    << "TabSheet14" << "lvPingTrack" << 5 << "Destination host unreachable" << -1 << true;
    QTest::newRow("monitor-timed-out")  << "TabSheet14" << "lvPingTrack" << 5 << "Request timed out"            << -1 << true;
    QTest::newRow("monitor-errors")     << "TabSheet14" << "lvPingTrack" << 6 << "100"                          << -1 << true;
    QTest::newRow("scan-port")          << "TabSheet3"  << "lvPortScan"  << 0 << "65535"                        << -1 << true;
    QTest::newRow("scan-service")       << "TabSheet3"  << "lvPortScan"  << 1 << "netbios-ssn"                  << -1 << true;
    QTest::newRow("ipscan-address")     << "TabSheet11" << "IPresult"    << 0 << "198.51.100.254"               << -1 << true;
    QTest::newRow("ipscan-msecs")       << "TabSheet11" << "IPresult"    << 1 << "4000"                         << -1 << true;
    QTest::newRow("ipscan-no-reverse")  << "TabSheet11" << "IPresult"    << 2 << "Reverse DNS not performed"    << -1 << true;
    QTest::newRow("range-prefix")       << "TabSheet11" << "IP2ScanList" << 0 << "198.51.100."                  << 1  << true;
    QTest::newRow("range-mask")         << "TabSheet11" << "IP2ScanList" << 1 << "255.255.255.0"                << -1 << true;
    QTest::newRow("range-to")           << "TabSheet11" << "IP2ScanList" << 4 << "16581374"                     << -1 << true;
    QTest::newRow("range-position")     << "TabSheet11" << "IP2ScanList" << 5 << "16581374"                     << -1 << true;
    QTest::newRow("range-done")         << "TabSheet11" << "IP2ScanList" << 6 << "100"                          << -1 << true;
    QTest::newRow("dns-field")          << "TabSheet15" << "lvDNS"       << 0 << "RecursionAvailable"           << -1 << true;
    QTest::newRow("dns-address")        << "TabSheet15" << "lvDNS"       << 1 << "198.51.100.254"               << -1 << true;
    QTest::newRow("dns-name")           << "TabSheet15" << "lvDNS"       << 1 << "mail.example.test"            << -1 << true;
    QTest::newRow("time-server")        << "TabSheet18" << "lvTime"      << 0 << "time.example.test"            << -1 << true;
    QTest::newRow("time-address")       << "TabSheet18" << "lvTime"      << 1 << "198.51.100.254"               << -1 << true;
    QTest::newRow("time-utc")           << "TabSheet18" << "lvTime"      << 2 << TimeDateTimeText(45351.5)      << -1 << true;
    QTest::newRow("time-local")         << "TabSheet18" << "lvTime"      << 3 << TimeDateTimeText(45351.5)      << -1 << true;
    QTest::newRow("time-difference")    << "TabSheet18" << "lvTime"      << 4 << TimeDifferenceText(2000)       << -1 << true;
    // More columns than the designed window showed: each wide enough, not all in sight.
    QTest::newRow("netstat-protocol")   << "TabSheet6"  << "LV_NETSTAT"  << 0 << "TCP"                          << -1 << false;
    QTest::newRow("netstat-local")      << "TabSheet6"  << "LV_NETSTAT"  << 1 << "198.51.100.254"               << -1 << false;
    QTest::newRow("netstat-port")       << "TabSheet6"  << "LV_NETSTAT"  << 2 << "65535"                        << -1 << false;
    QTest::newRow("netstat-service")    << "TabSheet6"  << "LV_NETSTAT"  << 3 << "netbios-ssn"                  << -1 << false;
    QTest::newRow("netstat-state")      << "TabSheet6"  << "LV_NETSTAT"  << 7 << "ESTABLISHED"                  << -1 << false;
    // clang-format on
}

// A result row as the tool writes it: its text whole in its column (with the
// row's picture and check box where it has them), the column in sight.
void TstWindowSizes::columnTextsWhole() {
    QFETCH(QString, sheet);
    QFETCH(QString, list);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(int, glyph);
    QFETCH(bool, shown);
    QWidget *tab = Sheet(sheet);
    QVERIFY(tab);
    auto *view = tab->findChild<TListView *>(list);
    QVERIFY(view);
    // The list's own page in front.
    for (QWidget *up = view; up && up != tab; up = up->parentWidget())
        if (auto *pages =
                qobject_cast<QTabWidget *>(up->parentWidget() ? up->parentWidget()->parentWidget() : nullptr))
            pages->setCurrentWidget(up);
    m_form->PageControl1->setCurrentWidget(tab);
    QStringList texts(view->columnCount());
    texts[column] = text;
    QTreeWidgetItem *row = view->AddRow(texts);
    if (glyph >= 0)
        row->setIcon(0, qvx::Glyph(glyph));
    if (view->objectName() == QLatin1String("IP2ScanList") || view->objectName() == QLatin1String("lvTime"))
        row->setCheckState(0, Qt::Checked);
    QCoreApplication::processEvents();
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.rect = view->visualItemRect(row);
    const QModelIndex index = view->indexFromItem(row, column);
    const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
    const int has = view->columnWidth(column);
    const int right = view->header()->sectionViewportPosition(column) + has;
    const int viewport = view->viewport()->width();
    delete row;
    QVERIFY2(needed <= has,
             qPrintable(QStringLiteral("\"%1\" needs %2, has %3").arg(text).arg(needed).arg(has)));
    if (shown)
        QVERIFY2(
            right <= viewport,
            qPrintable(QStringLiteral("column %1 ends at %2 of %3").arg(column).arg(right).arg(viewport)));
}

void TstWindowSizes::labelTextsWhole_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("ping-send")       << "TabSheet8"  << "PLabelsend"     << "20";
    QTest::newRow("ping-received")   << "TabSheet8"  << "PLabelreceived" << "20 [100.00%]";
    QTest::newRow("ping-lost")       << "TabSheet8"  << "PLabellost"     << "20 [100.00%]";
    QTest::newRow("ping-min")        << "TabSheet8"  << "PLabelmin"      << "4000";
    QTest::newRow("ping-max")        << "TabSheet8"  << "PLabelmax"      << "4000";
    QTest::newRow("ping-mean")       << "TabSheet8"  << "PLabelmoy"      << "4,000";
    QTest::newRow("ipscan-from")     << "TabSheet11" << "FromIP"         << "198.51.100.254";
    QTest::newRow("ipscan-to")       << "TabSheet11" << "ToIP"           << "198.51.100.254";
    // clang-format on
}

// The statistics and the range editor's addresses, whole beside their captions.
void TstWindowSizes::labelTextsWhole() {
    QFETCH(QString, sheet);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QWidget *tab = Sheet(sheet);
    QVERIFY(tab);
    ShowSheet(tab);
    auto *value = tab->findChild<QLabel *>(label);
    QVERIFY(value);
    const QString before = value->text();
    value->setText(text);
    ShowSheet(tab);
    const int needed = value->sizeHint().width();
    const int has = value->width();
    value->setText(before);
    QVERIFY2(needed <= has,
             qPrintable(QStringLiteral("\"%1\" needs %2, has %3").arg(text).arg(needed).arg(has)));
}

void TstWindowSizes::statusTextsWhole_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("whois-resolved")   << "TabSheet1"  << "WhoisStatusBar"     << 1 << "198.51.100.254";
    QTest::newRow("whois-no-server")  << "TabSheet1"  << "WhoisStatusBar"     << 3 << "Error : you must enter a server host name";
    QTest::newRow("whois-resolving")  << "TabSheet1"  << "WhoisStatusBar"     << 3 << "Resolving Whois server 'whois.example.test'...";
    QTest::newRow("finger-resolved")  << "TabSheet2"  << "FingerStatusBar"    << 1 << "198.51.100.254";
    QTest::newRow("finger-no-host")   << "TabSheet2"  << "FingerStatusBar"    << 3 << "Error : you must enter a host";
    QTest::newRow("dns-no-name")      << "TabSheet15" << "DNSStatusBar"       << 1 << "Error : you must enter a Host Name or a IP";
    QTest::newRow("monitor-round")    << "TabSheet14" << "PingTrackStatusBar" << 1 << "1000";
    QTest::newRow("monitor-waiting")  << "TabSheet14" << "PingTrackStatusBar" << 4 << "Waiting 60 seconds to reping...";
    QTest::newRow("ping-resolved")    << "TabSheet8"  << "PingStatusBar"      << 1 << "203.0.113.254";
    QTest::newRow("ping-not-found")   << "TabSheet8"  << "PingStatusBar"      << 5 << "Host to Ping 'www.example.test' not found";
    QTest::newRow("trace-resolved")   << "TabSheet4"  << "TracertStatusBar"   << 1 << "198.51.100.254";
    QTest::newRow("trace-waiting")    << "TabSheet4"  << "TracertStatusBar"   << 3 << "Waiting for 1 DNS reply...";
    QTest::newRow("scan-resolved")    << "TabSheet3"  << "PSStatusBar"        << 1 << "198.51.100.254";
    QTest::newRow("scan-sent")        << "TabSheet3"  << "PSStatusBar"        << 4 << "65535";
    QTest::newRow("scan-received")    << "TabSheet3"  << "PSStatusBar"        << 6 << "65535";
    QTest::newRow("scan-no-host")     << "TabSheet3"  << "PSStatusBar"        << 8 << "Error : you must enter a host";
    QTest::newRow("ipscan-testing")   << "TabSheet11" << "IPScanStatusBar"    << 5 << "Testing this IP : 198.51.100.254";
    QTest::newRow("netstat-count")    << "TabSheet6"  << "NetStatStatusBar"   << 1 << "12345";
    QTest::newRow("time-clock")       << "TabSheet18" << "TimeStatusBar"      << 1 << TimeDateTimeText(45351.5);
    QTest::newRow("time-empty-list")  << "TabSheet18" << "TimeStatusBar"      << 4 << "Error : the server list is empty";
    // clang-format on
}

// A status text of a first run, whole in its panel.
void TstWindowSizes::statusTextsWhole() {
    QFETCH(QString, sheet);
    QFETCH(QString, bar);
    QFETCH(int, panel);
    QFETCH(QString, text);
    QWidget *tab = Sheet(sheet);
    QVERIFY(tab);
    auto *status = tab->findChild<TStatusBar *>(bar);
    QVERIFY(status);
    const QString before = status->PanelText(panel);
    status->SetPanelText(panel, text);
    ShowSheet(tab);
    QLabel *label = status->PanelLabel(panel);
    QVERIFY(label);
    const int needed = label->sizeHint().width();
    const int has = label->width();
    status->SetPanelText(panel, before);
    QVERIFY2(needed <= has,
             qPrintable(QStringLiteral("\"%1\" needs %2, has %3").arg(Short(text)).arg(needed).arg(has)));
}

// A text longer than its column or panel can still be read whole.
void TstWindowSizes::longTextsShowInTooltips() {
    const QString longText =
        QStringLiteral("Error : cannot connect to a-rather-long-host-name.example.test : "
                       "Connection refused (#10061)");
    TStatusBar *bar = m_form->TabSheet3->PSStatusBar;
    bar->SetPanelText(TPortScanTab::StatusPanel, longText);
    QCOMPARE(bar->PanelLabel(TPortScanTab::StatusPanel)->toolTip(), longText);
    bar->SetPanelText(TPortScanTab::StatusPanel, QString());

    TListView *list = m_form->TabSheet4->lvTrace;
    ShowSheet(m_form->TabSheet4);
    const QString name = QStringLiteral("a-very-long-reverse-name-of-a-router.backbone.example.test");
    QTreeWidgetItem *row = list->AddRow({QStringLiteral("1"), QStringLiteral("198.51.100.1"), name});
    QCoreApplication::processEvents();
    const QRect cell = list->visualItemRect(row).intersected(
        QRect(list->header()->sectionViewportPosition(2), 0, list->columnWidth(2), 1 << 16));
    QVERIFY(!cell.isEmpty());
    QHelpEvent help(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(list->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), name);
    QToolTip::hideText();
    delete row;
}

int main(int argc, char **argv) {
    // A screen of kScreenWidth by kScreenHeight logical pixels at the run's scale.
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"Test\", \"x\": 0, \"y\": 0, \"width\": %1, "
                              "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(qRound(kScreenWidth * scale))
                   .arg(qRound(kScreenHeight * scale))
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TstWindowSizes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowsizes.moc"
