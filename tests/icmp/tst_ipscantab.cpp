#include "app/TForm1.h"
#include "tabs/icmp/IPScanTab.h"
#include "tabs/icmp/PingTrackTab.h"
#include "tabs/icmp/TraceTab.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The range editor of the IP Scan tab and the hand-over of result rows to the
// IP monitor, in the real main window (offscreen), found by object name.
class TstIPScanTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void classSetsEditor();
    void firstOctetRaisesLast();
    void lastOctetLowersFirst();
    void invalidOctetsRefused_data();
    void invalidOctetsRefused();
    void addAndLoadBack();
    void ipv6Rows_data();
    void ipv6Rows();
    void resultsGoToMonitor();

private:
    template <typename T> T *Find(const char *name) const {
        T *found = m_form->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QLineEdit *Edit(const char *name) const { return Find<QLineEdit>(name); }
    // Red, or the shade of red that reads on the palette's ground.
    static bool Red(QWidget *w) {
        const QColor text = w->palette().color(QPalette::Text).toHsl();
        return text.hslHue() == 0 && text.hslSaturation() == 255 &&
               text != qApp->palette().color(QPalette::Text);
    }
    void ClassC(const QString &a, const QString &b, const QString &c);

    QTemporaryDir m_config;
    std::unique_ptr<TForm1> m_form;
};

void TstIPScanTab::initTestCase() {
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    m_form = std::make_unique<TForm1>();
}

void TstIPScanTab::ClassC(const QString &a, const QString &b, const QString &c) {
    Find<QRadioButton>("RC")->click();
    Edit("IP1")->setText(a);
    Edit("IP2")->setText(b);
    Edit("IP3")->setText(c);
}

void TstIPScanTab::classSetsEditor() {
    Find<QRadioButton>("RA")->click();
    QCOMPARE(Edit("M1")->text(), QStringLiteral("255"));
    QVERIFY(!Edit("M1")->isEnabled());
    QCOMPARE(Edit("M2")->text(), QStringLiteral("0"));
    QVERIFY(!Edit("IP2")->isEnabled());
    QCOMPARE(Find<QSpinBox>("ScanF")->maximum(), 16581374);
    Edit("IP1")->setText(QStringLiteral("203"));
    QCOMPARE(Edit("RIP11")->text(), QStringLiteral("203"));
    QCOMPARE(Find<QLabel>("FromIP")->text(), QStringLiteral("203.0.0.0"));
    QCOMPARE(Find<QLabel>("ToIP")->text(), QStringLiteral("203.254.254.254"));
    ClassC(QStringLiteral("198"), QStringLiteral("51"), QStringLiteral("100"));
    QCOMPARE(Find<QSpinBox>("ScanF")->maximum(), 254);
    Find<QSpinBox>("ScanD")->setValue(1);
    Find<QSpinBox>("ScanF")->setValue(3);
    QCOMPARE(Edit("RIP14")->text(), QStringLiteral("1"));
    QCOMPARE(Edit("RIP24")->text(), QStringLiteral("3"));
    QCOMPARE(Find<QLabel>("ToIP")->text(), QStringLiteral("198.51.100.3"));
    QVERIFY(Find<QPushButton>("AddIPrangeToScan")->isEnabled());
}

void TstIPScanTab::firstOctetRaisesLast() {
    ClassC(QStringLiteral("198"), QStringLiteral("51"), QStringLiteral("100"));
    Find<QSpinBox>("ScanF")->setValue(20);
    Edit("RIP14")->setText(QStringLiteral("30"));
    QCOMPARE(Edit("RIP24")->text(), QStringLiteral("30"));
    QCOMPARE(Find<QSpinBox>("ScanD")->value(), 30);
    QCOMPARE(Find<QSpinBox>("ScanF")->value(), 30);
}

// Only the second octet of the last address lowers the first address's.
void TstIPScanTab::lastOctetLowersFirst() {
    Find<QRadioButton>("RA")->click();
    Edit("IP1")->setText(QStringLiteral("203"));
    Edit("RIP12")->setText(QStringLiteral("5"));
    QCOMPARE(Edit("RIP22")->text(), QStringLiteral("254")); // already above
    Edit("RIP22")->setText(QStringLiteral("3"));
    QCOMPARE(Edit("RIP12")->text(), QStringLiteral("3"));
    QCOMPARE(Find<QSpinBox>("ScanD")->value(), 3 * 65025);
    Edit("RIP13")->setText(QStringLiteral("9"));
    Edit("RIP23")->setText(QStringLiteral("2"));
    QCOMPARE(Edit("RIP13")->text(), QStringLiteral("9"));
}

void TstIPScanTab::invalidOctetsRefused_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("prefix-empty")       << "IP3"   << "";
    QTest::newRow("prefix-256")         << "IP1"   << "256";
    QTest::newRow("prefix-letters")     << "IP2"   << "x1";
    QTest::newRow("mask-300")           << "M4"    << "300";
    // Base 255 has no digit 255: "1.255" would sweep "2.0".
    QTest::newRow("host-255-first")     << "RIP14" << "255";
    QTest::newRow("host-255-last")      << "RIP24" << "255";
    // clang-format on
}

void TstIPScanTab::invalidOctetsRefused() {
    QFETCH(QString, edit);
    QFETCH(QString, text);
    ClassC(QStringLiteral("198"), QStringLiteral("51"), QStringLiteral("100"));
    QVERIFY(Find<QPushButton>("AddIPrangeToScan")->isEnabled());
    QLineEdit *target = Edit(edit.toLatin1().constData());
    target->setText(text);
    QVERIFY(Red(target));
    QVERIFY(!Find<QPushButton>("AddIPrangeToScan")->isEnabled());
    ClassC(QStringLiteral("198"), QStringLiteral("51"), QStringLiteral("100"));
    QVERIFY(!Red(target));
}

void TstIPScanTab::addAndLoadBack() {
    auto *ranges = Find<TListView>("IP2ScanList");
    ranges->clear();
    QVERIFY(!Find<QPushButton>("IPScanStart")->isEnabled());
    Find<QRadioButton>("RB")->click();
    Edit("IP1")->setText(QStringLiteral("198"));
    Edit("IP2")->setText(QStringLiteral("51"));
    Find<QSpinBox>("ScanD")->setValue(0);
    Find<QSpinBox>("ScanF")->setValue(300);
    QCOMPARE(Find<QLabel>("ToIP")->text(), QStringLiteral("198.51.1.45"));
    Find<QPushButton>("AddIPrangeToScan")->click();
    QCOMPARE(ranges->RowCount(), 1);
    QCOMPARE(ranges->topLevelItem(0)->checkState(0), Qt::Checked);
    const QStringList row{"198.51.", "255.255.0.0", "B", "0", "300", "", ""};
    for (int column = 0; column < row.size(); ++column)
        QCOMPARE(ranges->Cell(0, column), row[column]);
    QVERIFY(Find<QPushButton>("IPScanStart")->isEnabled());
    ClassC(QStringLiteral("203"), QStringLiteral("0"), QStringLiteral("113"));
    m_form->TabSheet11->IP2ScanListClick(ranges->topLevelItem(0));
    QVERIFY(Find<QRadioButton>("RB")->isChecked());
    QCOMPARE(Edit("IP2")->text(), QStringLiteral("51"));
    QCOMPARE(Find<QSpinBox>("ScanF")->value(), 300);
    ranges->topLevelItem(0)->setSelected(true);
    Find<QPushButton>("DelIPrangeToScan")->click();
    QCOMPARE(ranges->RowCount(), 0);
    QVERIFY(!Find<QPushButton>("IPScanStart")->isEnabled());
}

void TstIPScanTab::ipv6Rows_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("row"); // empty: refused
    QTest::addColumn<QString>("status");
    // clang-format off
    QTest::newRow("range")       << "2001:DB8::1-2001:db8::ff" << QStringList{"2001:db8::1-2001:db8::ff", "", "IPv6", "0", "254", "", ""} << "";
    QTest::newRow("prefix-112")  << "2001:db8::/112"           << QStringList{"2001:db8::-2001:db8::ffff", "", "IPv6", "0", "65535", "", ""} << "";
    QTest::newRow("one-address") << " 2001:db8::7 "            << QStringList{"2001:db8::7", "", "IPv6", "0", "0", "", ""} << "";
    QTest::newRow("too-many")    << "2001:db8::/64"            << QStringList{}
                                 << "Error : an IPv6 range may hold at most 65,536 addresses (a /112), and this one holds 2^64";
    QTest::newRow("backwards")   << "2001:db8::9-2001:db8::1"  << QStringList{}
                                 << "Error : the range is backwards (its first address is above its last)";
    // clang-format on
}

// The IPv6 group beside the classes: a range becomes a row of its own
// class, whose positions count from its first address; a range of more
// than 65,536 addresses is refused in words, and the class editor is
// left as it was.
void TstIPScanTab::ipv6Rows() {
    QFETCH(QString, typed);
    QFETCH(QStringList, row);
    QFETCH(QString, status);
    auto *ranges = Find<TListView>("IP2ScanList");
    ranges->clear();
    Find<QRadioButton>("RC")->click();
    Edit("IPv6Range")->setText(typed);
    Find<QPushButton>("AddIPv6Range")->click();
    QCOMPARE(m_form->TabSheet11->IPScanStatusBar->PanelText(5), status);
    QCOMPARE(ranges->RowCount(), row.isEmpty() ? 0 : 1);
    for (int column = 0; column < row.size(); ++column)
        QCOMPARE(ranges->Cell(0, column), row[column]);
    QVERIFY(Find<QRadioButton>("RC")->isChecked());
    if (!row.isEmpty()) {
        Edit("IPv6Range")->clear();
        m_form->TabSheet11->IP2ScanListClick(ranges->topLevelItem(0));
        QCOMPARE(Edit("IPv6Range")->text(), row[0]);
    }
    // A link by its interface; one that is not there is refused.
    auto *link = Find<QComboBox>("IPv6Link");
    link->setEditText(QStringLiteral("lo"));
    Find<QPushButton>("AddIPv6Link")->click();
    QCOMPARE(ranges->Cell(ranges->RowCount() - 1, 0), QStringLiteral("ff02::1%lo"));
    QCOMPARE(ranges->Cell(ranges->RowCount() - 1, 2), QStringLiteral("Link"));
    const int rows = ranges->RowCount();
    link->setEditText(QStringLiteral("nosuch0"));
    Find<QPushButton>("AddIPv6Link")->click();
    QCOMPARE(ranges->RowCount(), rows);
    QCOMPARE(m_form->TabSheet11->IPScanStatusBar->PanelText(5),
             QStringLiteral("Error : no interface named 'nosuch0'"));
}

void TstIPScanTab::resultsGoToMonitor() {
    auto *results = Find<TListView>("IPresult");
    auto *servers = Find<TListView>("lvPingTrack");
    servers->clear();
    results->AddRow({"198.51.100.10", "1", "h10.qvx.test"});
    results->AddRow({"198.51.100.20", "1", "Reverse DNS not performed"});
    results->AddRow({"198.51.100.30", "1", ""});
    // A host of a link: its link-local address is the one it is reached by.
    results->AddRow({"fe80::12%eth0 2001:db8:77::12", "1", "l2.qvx.test"});
    for (int row = 0; row < 4; ++row)
        results->topLevelItem(row)->setSelected(true);
    m_form->TabSheet11->AddthisIPtotheIPmonitor1Click();
    m_form->TabSheet11->AddthisHosttotheIPmonitor2Click();
    QStringList added;
    for (int row = 0; row < servers->RowCount(); ++row)
        added << servers->Cell(row, 0);
    QCOMPARE(added, (QStringList{"198.51.100.10", "198.51.100.20", "198.51.100.30", "fe80::12%eth0",
                                 "h10.qvx.test", "l2.qvx.test"}));
    // The Add button and an empty box: nothing is added.
    Edit("PingTrackServer")->clear();
    Find<QPushButton>("PingTrackADDSERV")->click();
    QCOMPARE(servers->RowCount(), 6);
    // "Trace Route to this IP" fills the trace's host box (Start needs the network: not clicked here).
    results->clearSelection();
    results->topLevelItem(1)->setSelected(true);
    m_form->TabSheet4->TraceCB->setEnabled(false);
    m_form->TabSheet11->TraceRoutetothisIP1Click();
    QCOMPARE(m_form->TabSheet4->TraceCB->currentText(), QString());
}

QTEST_MAIN(TstIPScanTab)
#include "tst_ipscantab.moc"
