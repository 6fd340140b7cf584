#include "app/TForm1.h"
#include "app/ToolController.h"
#include "netstat/Usenetstatdll.h"
#include "portscan/ServiceTable.h"
#include "tabs/netstat/NetStatTab.h"
#include "ui/ToolThread.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The Net Stats tab in the main window over the real QVX_NetStat and its
// agent, inside the test's own namespace: holdsockets.py holds known sockets,
// `ss` and snmpd (tests/peers/peer-snmpd.sh) are the references.

namespace {

constexpr int kTimeout = 20000;

// The options the tab reads at Start, in stand-ins for the options dialog's
// controls (found by their names, as the controller finds the real ones).
struct Options {
    QWidget page;
    QCheckBox *refreshConn = Check("NETSTAT_RefreshConnList");
    QLineEdit *connDelay = Edit("NETSTAT_RefreshConnListDelay", "10");
    QCheckBox *refreshStats = Check("NETSTAT_RefreshProtoStat");
    QLineEdit *statsDelay = Edit("NETSTAT_RefreshProtoStatDelay", "10");

    QCheckBox *Check(const char *name) {
        auto *box = new QCheckBox(&page);
        box->setObjectName(QLatin1String(name));
        return box;
    }
    QLineEdit *Edit(const char *name, const char *text) {
        auto *edit = new QLineEdit(QLatin1String(text), &page);
        edit->setObjectName(QLatin1String(name));
        return edit;
    }
};

struct Window {
    TForm1 form;
    Options options;
    TNetStatTab *tab = form.TabSheet6;
    std::shared_ptr<TWorkerLife> life;

    Window() { form.Controller->OptionsWindow = &options.page; }
    ~Window() {
        form.CloseCheck();
        if (life)
            life->WaitServingEvents();
    }
    Q_DISABLE_COPY_MOVE(Window)

    void Start() {
        tab->NetStatStart->click();
        if (TToolThread *worker = form.Controller->Worker(TTool::NetStat))
            life = worker->Life();
    }
    bool Ended() const { return !life || life->Ended(); }
    bool Idle() const {
        return Ended() && tab->NetStatStart->isVisibleTo(tab) && !tab->NetStatStop->isVisibleTo(tab);
    }
    QString Status() const { return tab->NetStatStatusBar->PanelText(TNetStatTab::StatusPanel); }
    QStringList Rows(TListView *list) const {
        QStringList rows;
        for (int row = 0; row < list->RowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < list->columnCount(); ++column)
                cells << list->Cell(row, column);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    void Filters(bool ip, bool port) {
        form.Action(QStringLiteral("Act_NetStatFilterIP"))->setChecked(ip);
        form.Action(QStringLiteral("Act_NetStatFilterPort"))->setChecked(port);
    }
};

QString Run(const QString &program, const QStringList &arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIBS"), QString());
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLatin1(p.readAllStandardOutput());
}

// The IPv4 TCP sockets as `ss` sees them: "address|port|state" per socket,
// states in the MIB's names.
QSet<QString> SsTcp() {
    QSet<QString> rows;
    const QStringList lines = Run(QStringLiteral("ss"), {QStringLiteral("-tan4")}).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(1)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() < 5)
            continue;
        const QString state = f[0] == QLatin1String("ESTAB") ? QStringLiteral("ESTABLISHED")
                              : f[0] == QLatin1String("SYN-RECV")
                                  ? QStringLiteral("SYN_RECEIVED")
                                  : QString(f[0]).replace(QLatin1Char('-'), QLatin1Char('_'));
        const int colon = int(f[3].lastIndexOf(QLatin1Char(':')));
        rows << f[3].left(colon) + QLatin1Char('|') + f[3].mid(colon + 1) + QLatin1Char('|') + state;
    }
    return rows;
}

// The IPv6 TCP sockets and UDP listeners as `ss -tan -6` and `ss -uan -6`
// see them, in the tab's words: "protocol|local|port|remote|port|state",
// sorted. ss writes [::1]:7000, and * for a socket of both families on ::.
QStringList SsIpv6Rows() {
    const auto split = [](const QString &endpoint) -> QString {
        const int colon = int(endpoint.lastIndexOf(QLatin1Char(':')));
        QString address = endpoint.left(colon);
        if (address == QLatin1String("*"))
            address = QStringLiteral("::");
        address.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        const QString port = endpoint.mid(colon + 1);
        return address + QLatin1Char('|') + (port == QLatin1String("*") ? QStringLiteral("0") : port);
    };
    QStringList rows;
    for (const char *protocol : {"TCP", "UDP"}) {
        const QString option = QLatin1String(protocol) == QLatin1String("TCP") ? QStringLiteral("-tan6")
                                                                               : QStringLiteral("-uan6");
        const QStringList lines = Run(QStringLiteral("ss"), {option}).split(QLatin1Char('\n'));
        for (const QString &line : lines.mid(1)) {
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            if (f.size() < 5)
                continue;
            QString state = f[0] == QLatin1String("ESTAB")      ? QStringLiteral("ESTABLISHED")
                            : f[0] == QLatin1String("SYN-RECV") ? QStringLiteral("SYN_RECEIVED")
                            : f[0] == QLatin1String("UNCONN")
                                ? QStringLiteral("LISTEN")
                                : QString(f[0]).replace(QLatin1Char('-'), QLatin1Char('_'));
            if (QLatin1String(protocol) == QLatin1String("UDP") && f[0] != QLatin1String("UNCONN"))
                continue; // a connected UDP socket is no listener
            rows << QLatin1String(protocol) + QLatin1Char('|') + split(f[3]) + QLatin1Char('|') +
                        split(f[4]) + QLatin1Char('|') + state;
        }
    }
    rows.sort();
    return rows;
}

} // namespace

class TstNetStatTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void onePassShowsTheTables();
    void filters_data();
    void filters();
    void countersUpdatedInPlace();
    void badDelayStartsNothing_data();
    void badDelayStartsNothing();
    void timedRefreshesThenStop();
    void stopDuringLongWaitEndsAtOnce();
    void userSortRestoredAfterRefresh();
    void ipv6RowsEqualSs();

private:
    QProcess m_holder;
};

void TstNetStatTab::initTestCase() {
    // Before the library is bound: Start says so and starts nothing.
    {
        Window w;
        w.Start();
        QVERIFY(!w.form.Controller->Worker(TTool::NetStat));
        QCOMPARE(w.Status(),
                 QStringLiteral("Error : the statistics library QVX_NetStat.so could not be loaded"));
        QVERIFY(w.Idle());
    }
    if (QStandardPaths::findExecutable(QStringLiteral("ss")).isEmpty())
        QSKIP("ss (iproute2) is not installed");
    m_holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_holder.start(QStringLiteral("python3"),
                   {qEnvironmentVariable("QVX_TEST_DATA") + QStringLiteral("/holdsockets.py")});
    QByteArray output;
    auto ready = [&] {
        output += m_holder.readAllStandardOutput();
        return output.contains("ready") || m_holder.state() == QProcess::NotRunning;
    };
    QTRY_VERIFY_WITH_TIMEOUT(ready(), 15000);
    QCOMPARE(m_holder.state(), QProcess::Running);
    QVERIFY(Usenetstatdll::LoadAllNetStatFunctionsFrom(QStringLiteral(QVX_NETSTAT_DIR)));
    QCOMPARE(Usenetstatdll::MissingNetStatExports(), QStringList());
}

void TstNetStatTab::cleanupTestCase() {
    if (m_holder.state() != QProcess::NotRunning) {
        m_holder.closeWriteChannel();
        if (!m_holder.waitForFinished(5000))
            m_holder.kill();
    }
}

void TstNetStatTab::onePassShowsTheTables() {
    Window w;
    const QSet<QString> before = SsTcp();
    w.Start();
    QVERIFY(w.tab->NetStatStop->isVisibleTo(w.tab));
    QVERIFY(w.form.windowTitle().contains(QStringLiteral("Net Stat")));
    // Both refreshes off: one pass, then the worker ends by itself and the
    // tab is back to Start.
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(), kTimeout);
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Quorvix"));
    const QSet<QString> after = SsTcp();

    QSet<QString> tcp;
    int udp = 0;
    for (int row = 0; row < w.tab->LV_NETSTAT->RowCount(); ++row) {
        const auto cell = [&](int column) { return w.tab->LV_NETSTAT->Cell(row, column); };
        QCOMPARE(cell(3), GetServiceFromPort(cell(2).toInt(), cell(0)));
        QCOMPARE(cell(6), GetServiceFromPort(cell(5).toInt(), cell(0)));
        if (cell(0) == QLatin1String("UDP")) {
            ++udp;
            const QString remote = cell(4) + cell(5) + cell(7);
            QVERIFY2(remote == QLatin1String("0.0.0.00LISTEN") || remote == QLatin1String("::0LISTEN"),
                     qPrintable(remote));
            continue;
        }
        QCOMPARE(cell(0), QStringLiteral("TCP"));
        if (cell(7) == QLatin1String("LISTEN"))
            QCOMPARE(cell(5), QStringLiteral("0"));
        tcp << cell(1) + QLatin1Char('|') + cell(2) + QLatin1Char('|') + cell(7);
    }
    // What ss shows both before and after is there (snmpd's own sockets are UDP).
    QVERIFY(tcp.contains(before & after));
    QVERIFY(tcp.contains(QStringLiteral("203.0.113.9|8000|LISTEN")));
    QVERIFY(tcp.contains(QStringLiteral("0.0.0.0|7001|LISTEN")));
    QVERIFY(udp >= 3);
    const int n = w.tab->LV_NETSTAT->RowCount();
    QCOMPARE(w.Status(), QStringLiteral("%1 Connection(s) displayed [%1 Actives]").arg(n));

    QCOMPARE(w.tab->IPSTAT->RowCount(), 18);
    QCOMPARE(w.tab->TCPSTAT->RowCount(), 14);
    QCOMPARE(w.tab->UDPSTAT->RowCount(), 4);
    QCOMPARE(w.tab->ICMPSTAT->RowCount(), 13);
    QCOMPARE(w.tab->ICMPSTAT->Cell(0, 0), QStringLiteral("Messages"));
    QCOMPARE(w.tab->ICMPSTAT->Cell(0, 3), QStringLiteral("icmpInMsgs / icmpOutMsgs"));
    // An INTEGER counter reads as snmpd gives it (Linux: tcpMaxConn = -1).
    const QString snmpd = Run(QStringLiteral("snmpget"), {"-v2c", "-c", "public", "-On", "-Oqv", "-t", "2",
                                                          "127.0.0.1", "1.3.6.1.2.1.6.4.0"})
                              .trimmed();
    QCOMPARE(w.tab->TCPSTAT->Cell(3, 2), QStringLiteral("tcpMaxConn"));
    QCOMPARE(w.tab->TCPSTAT->Cell(3, 1), snmpd);
}

void TstNetStatTab::filters_data() {
    QTest::addColumn<bool>("ip");
    QTest::addColumn<bool>("port");
    QTest::newRow("ip") << true << false;
    QTest::newRow("port") << false << true;
    QTest::newRow("both") << true << true;
}

void TstNetStatTab::filters() {
    QFETCH(bool, ip);
    QFETCH(bool, port);
    Window w;
    w.Filters(ip, port);
    w.Start();
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(), kTimeout);
    const int shown = w.tab->LV_NETSTAT->RowCount();
    QVERIFY(shown > 0);
    for (int row = 0; row < shown; ++row) {
        if (ip)
            QVERIFY(w.tab->LV_NETSTAT->Cell(row, 1) != QLatin1String("0.0.0.0") &&
                    w.tab->LV_NETSTAT->Cell(row, 1) != QLatin1String("::"));
        if (port)
            QVERIFY(w.tab->LV_NETSTAT->Cell(row, 2) != QLatin1String("0"));
    }
    const QStringList status = w.Status().split(QLatin1Char(' '));
    QCOMPARE(status.value(0).toInt(), shown);
    // The listener on 0.0.0.0:7001 and the UDP socket on 0.0.0.0:5353 are hidden.
    if (ip)
        QVERIFY(status.value(3).mid(1).toInt() > shown);
}

void TstNetStatTab::countersUpdatedInPlace() {
    Window w;
    w.Start();
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(), kTimeout);
    const int activeOpens = 4; // "Active Opens"
    QCOMPARE(w.tab->TCPSTAT->Cell(activeOpens, 2), QStringLiteral("tcpActiveOpens"));
    QTreeWidgetItem *item = w.tab->TCPSTAT->topLevelItem(activeOpens);
    const qulonglong opens = item->text(1).toULongLong();
    const QStringList icmp = w.Rows(w.tab->ICMPSTAT);

    // One more active open: a connection to the held listener (the kernel
    // completes it at once on loopback).
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(7000);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0;
    const auto closeSocket = qScopeGuard([fd] { ::close(fd); });
    QVERIFY(connected);
    w.Start();
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(), kTimeout);
    QCOMPARE(w.tab->TCPSTAT->RowCount(), 14);
    QCOMPARE(w.tab->TCPSTAT->topLevelItem(activeOpens), item); // the same row, changed
    QVERIFY(item->text(1).toULongLong() > opens);
    QCOMPARE(w.tab->ICMPSTAT->RowCount(), 13);
    QCOMPARE(w.Rows(w.tab->ICMPSTAT).first().section(QLatin1Char('|'), 0, 0),
             icmp.first().section('|', 0, 0));
}

void TstNetStatTab::badDelayStartsNothing_data() {
    QTest::addColumn<bool>("conn");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("message");
    const QString connMessage =
        QStringLiteral("Error : the Connections List delay must be a whole number of seconds (0 or more)");
    const QString statsMessage = QStringLiteral(
        "Error : the Protocols Statistics delay must be a whole number of seconds (0 or more)");
    QTest::newRow("conn-negative") << true << "-1" << connMessage;
    QTest::newRow("conn-fraction") << true << "2.5" << connMessage;
    QTest::newRow("stats-empty") << false << "" << statsMessage;
    QTest::newRow("stats-letters") << false << "ten" << statsMessage;
}

void TstNetStatTab::badDelayStartsNothing() {
    QFETCH(bool, conn);
    QFETCH(QString, delay);
    QFETCH(QString, message);
    Window w;
    (conn ? w.options.refreshConn : w.options.refreshStats)->setChecked(true);
    (conn ? w.options.connDelay : w.options.statsDelay)->setText(delay);
    w.Start();
    QVERIFY(!w.form.Controller->Worker(TTool::NetStat));
    QCOMPARE(w.Status(), message);
    QVERIFY(w.Idle());
    QCOMPARE(w.tab->LV_NETSTAT->RowCount(), 0);
}

void TstNetStatTab::timedRefreshesThenStop() {
    Window w;
    w.options.refreshConn->setChecked(true);
    w.options.connDelay->setText(QStringLiteral("1"));
    w.options.refreshStats->setChecked(true);
    w.options.statsDelay->setText(QStringLiteral("2"));
    int clears = 0;
    connect(w.tab->LV_NETSTAT->model(), &QAbstractItemModel::modelReset, this, [&clears] { ++clears; });
    w.Start();
    // Connections at 0, 1, 2 s: three passes, the list rebuilt each time.
    QTRY_VERIFY_WITH_TIMEOUT(clears >= 3 && w.Status().contains(QStringLiteral("Actives")), kTimeout);
    QVERIFY(!w.Ended());
    QVERIFY(w.tab->NetStatStop->isVisibleTo(w.tab));
    w.tab->NetStatStop->click();
    QVERIFY(w.Ended());
    QVERIFY(w.Idle());
    QCOMPARE(w.Status(), QStringLiteral("Stopped"));
    QVERIFY(w.tab->LV_NETSTAT->RowCount() > 0); // the rows stay
    QCOMPARE(w.tab->ICMPSTAT->RowCount(), 13);
}

void TstNetStatTab::stopDuringLongWaitEndsAtOnce() {
    Window w;
    w.options.refreshConn->setChecked(true);
    w.options.connDelay->setText(QStringLiteral("3600"));
    w.Start();
    QTRY_VERIFY_WITH_TIMEOUT(w.Status().contains(QStringLiteral("Actives")), kTimeout);
    QElapsedTimer timer;
    timer.start();
    w.tab->NetStatStop->click(); // returns once the worker has ended
    QVERIFY(w.Ended());
    QVERIFY2(timer.elapsed() < 5000, "Stop waited for the refresh period");
    QVERIFY(w.Idle());
}

void TstNetStatTab::userSortRestoredAfterRefresh() {
    Window w;
    TListView *list = w.tab->LV_NETSTAT;
    // Sorted by local port, descending: two clicks on its header.
    list->header()->sectionClicked(2);
    list->header()->sectionClicked(2);
    w.Start();
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(), kTimeout);
    QVERIFY(list->RowCount() > 2);
    QCOMPARE(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    for (int row = 1; row < list->RowCount(); ++row)
        QVERIFY(list->Cell(row - 1, 2) >= list->Cell(row, 2)); // text order, as a header click sorts
}

void TstNetStatTab::ipv6RowsEqualSs() {
    // The IPv6 rows, beside the IPv4 ones in the same list, are what ss
    // shows; a socket may end between two looks (TIME_WAIT), so the
    // comparison is made when ss saw the same before and after the pass.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Window w;
        const QStringList before = SsIpv6Rows();
        w.Start();
        QTRY_VERIFY_WITH_TIMEOUT(w.Idle(), kTimeout);
        if (SsIpv6Rows() != before)
            continue;
        QStringList rows;
        int ipv4 = 0;
        for (const QString &row : w.Rows(w.tab->LV_NETSTAT)) {
            const QStringList c = row.split(QLatin1Char('|'));
            if (!c[1].contains(QLatin1Char(':'))) {
                ++ipv4;
                continue;
            }
            rows << QStringList{c[0], c[1], c[2], c[4], c[5], c[7]}.join(QLatin1Char('|'));
        }
        rows.sort();
        QCOMPARE(rows, before);
        QVERIFY2(rows.size() >= 300, "the held IPv6 sockets are missing");
        QVERIFY(ipv4 > 0);
        QCOMPARE(rows.filter(QStringLiteral("TCP|::ffff:127.0.0.1|7102|::ffff:127.0.0.1|")).size(), 1);
        QVERIFY(rows.contains(QStringLiteral("UDP|2001:db8::9|6102|::|0|LISTEN")));
        return;
    }
    QFAIL("the IPv6 sockets kept changing while the tab read them");
}

QTEST_MAIN(TstNetStatTab)
#include "tst_netstattab.moc"
