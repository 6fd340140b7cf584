#include "tabs/netstat/NetStatTab.h"

#include "netstat/Usenetstatdll.h"
#include "tabs/netstat/Thread_NetStat.h"
#include "ui/Controls.h"
#include "ui/ToolHost.h"
#include "ui/ToolThread.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

using namespace qvx::controls;

namespace {

const QStringList kCounterColumns = {QStringLiteral("Property"), QStringLiteral("Value"),
                                     QStringLiteral("(OS Name)")};
const QList<int> kCounterWidths = {250, 100, 200};

QWidget *Page(const char *name, QWidget *child) {
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(child);
    return page;
}

} // namespace

TNetStatTab::TNetStatTab(TToolHost *host, QWidget *parent) : TToolTab(TTool::NetStat, host, parent) {
    setObjectName(QStringLiteral("TabSheet6"));
    // The buttons before the pages below them, so that Tab reaches them in that order.
    NetStatStart = Button(this, "NetStatStart", QStringLiteral("Start Monitoring"), 20);
    NetStatStop = Button(this, "NetStatStop", QStringLiteral("Stop Monitoring"), 22);
    NetStatStop->hide();
    NetStatPages = new QTabWidget(this);
    NetStatPages->setObjectName(QStringLiteral("NetStatPages"));

    TabSheet7 = new QWidget;
    TabSheet7->setObjectName(QStringLiteral("TabSheet7"));
    LV_NETSTAT = ListView(TabSheet7, "LV_NETSTAT",
                          {QStringLiteral("Protocol"), QStringLiteral("Local IP"), QStringLiteral("Port"),
                           QStringLiteral("Service Name"), QStringLiteral("Distant IP"),
                           QStringLiteral("Port"), QStringLiteral("Service Name"), QStringLiteral("State")},
                          {65, 100, 45, 120, 100, 45, 120, 143});
    NetStatStatusBar = StatusBar(TabSheet7, "NetStatStatusBar");
    NetStatStatusBar->AddLabel(QStringLiteral("Number of connections"));
    NetStatStatusBar->AddText(0, Qt::AlignHCenter);
    auto *connections = new QVBoxLayout(TabSheet7);
    connections->addWidget(LV_NETSTAT, 1);
    connections->addWidget(NetStatStatusBar);
    NetStatPages->addTab(TabSheet7, QStringLiteral("&Connections List"));

    ProtocolsPage = new QWidget;
    ProtocolsPage->setObjectName(QStringLiteral("ProtocolsPage"));
    ProtocolPages = new QTabWidget(ProtocolsPage);
    ProtocolPages->setObjectName(QStringLiteral("ProtocolPages"));
    IPSTAT = ListView(nullptr, "IPSTAT", kCounterColumns, kCounterWidths);
    ProtocolPages->addTab(Page("IPStatPage", IPSTAT), QStringLiteral("&IP"));
    auto *tcpUdp = new QWidget;
    tcpUdp->setObjectName(QStringLiteral("TCPUDPStatPage"));
    GroupTCP = GroupBox(tcpUdp, "GroupTCP", QStringLiteral("TCP"));
    TCPSTAT = ListView(GroupTCP, "TCPSTAT", kCounterColumns, kCounterWidths);
    (new QVBoxLayout(GroupTCP))->addWidget(TCPSTAT);
    GroupUDP = GroupBox(tcpUdp, "GroupUDP", QStringLiteral("UDP"));
    UDPSTAT = ListView(GroupUDP, "UDPSTAT", kCounterColumns, kCounterWidths);
    (new QVBoxLayout(GroupUDP))->addWidget(UDPSTAT);
    auto *tcpUdpLayout = new QVBoxLayout(tcpUdp);
    tcpUdpLayout->addWidget(GroupTCP, 1);
    tcpUdpLayout->addWidget(GroupUDP, 1);
    ProtocolPages->addTab(tcpUdp, QStringLiteral("&TCP / UDP"));
    ICMPSTAT = ListView(nullptr, "ICMPSTAT",
                        {QStringLiteral("Property"), QStringLiteral("Received"), QStringLiteral("Sent"),
                         QStringLiteral("(OS Name)")},
                        {250, 100, 100, 200});
    ProtocolPages->addTab(Page("ICMPStatPage", ICMPSTAT), QStringLiteral("I&CMP"));
    (new QVBoxLayout(ProtocolsPage))->addWidget(ProtocolPages);
    NetStatPages->addTab(ProtocolsPage, QStringLiteral("&Protocols Statistics"));

    // The counter lists keep the library's order.
    for (TListView *list : {IPSTAT, TCPSTAT, UDPSTAT, ICMPSTAT})
        list->SetSortOnClick(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(NetStatStart);
    buttons->addWidget(NetStatStop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(NetStatPages, 1);

    MakePopup("NetStatPopup", {this, LV_NETSTAT->viewport()})
        ->addActions({Act("Act_NetStatFilterIP"), Act("Act_NetStatFilterPort")});
    connect(NetStatStart, &QPushButton::clicked, this, &TNetStatTab::NetStatStartClick);
    connect(NetStatStop, &QPushButton::clicked, this, &TNetStatTab::NetStatStopClick);
}

QString TNetStatTab::ReadSettings(TNetStatSettings *settings) const {
    const char *section = "Net Stat";
    settings->AutoConn = Host()->OptionChecked(section, "NETSTAT_RefreshConnList", false);
    settings->AutoStats = Host()->OptionChecked(section, "NETSTAT_RefreshProtoStat", false);
    settings->FilterIP = Host()->OptionChecked(section, "NETSTAT_FilterIP", false);
    settings->FilterPort = Host()->OptionChecked(section, "NETSTAT_FilterPORT", false);
    // Only a delay in use must be a number: an unused one stops nothing.
    if (settings->AutoConn &&
        !TNetStatRefresh::ParseDelay(
            Host()->OptionText(section, "NETSTAT_RefreshConnListDelay", QStringLiteral("10")),
            &settings->ConnDelay))
        return QStringLiteral(
            "Error : the Connections List delay must be a whole number of seconds (0 or more)");
    if (settings->AutoStats &&
        !TNetStatRefresh::ParseDelay(
            Host()->OptionText(section, "NETSTAT_RefreshProtoStatDelay", QStringLiteral("10")),
            &settings->StatsDelay))
        return QStringLiteral(
            "Error : the Protocols Statistics delay must be a whole number of seconds (0 or more)");
    return {};
}

void TNetStatTab::NetStatStartClick() {
    if (!Host()->CheckStartInput(Tool(), nullptr, false, nullptr, nullptr, -1, nullptr))
        return;
    // Everything is checked before the tab changes: a refusal leaves it idle,
    // says why, and calls nothing of the library.
    TToolThread *substitute = Host()->MakeWorker(Tool());
    TNetStatSettings settings;
    QString refusal = ReadSettings(&settings);
    if (refusal.isEmpty() && !substitute)
        refusal = Usenetstatdll::NetStatLibraryProblem();
    if (!refusal.isEmpty()) {
        NetStatStatusBar->SetPanelText(StatusPanel, refusal);
        delete substitute;
        return;
    }
    Host()->SetRunning(Tool(), true);
    if (substitute) {
        Host()->StartWorker(Tool(), substitute);
        return;
    }
    auto *worker = new Thread_NetStat(settings); // INITDATA, here on the main thread
    worker->StatusBar = NetStatStatusBar;
    worker->LV_NETSTAT = LV_NETSTAT;
    worker->IPSTAT = IPSTAT;
    worker->TCPSTAT = TCPSTAT;
    worker->UDPSTAT = UDPSTAT;
    worker->ICMPSTAT = ICMPSTAT;
    Host()->StartWorker(Tool(), worker);
}

void TNetStatTab::NetStatStopClick() {
    // Stop waits, still serving the worker's hand-offs, until it has ended.
    if (TToolThread *worker = Host()->Worker(Tool()); worker && worker->Running) {
        auto life = worker->Life();
        worker->RequestTerminate();
        life->WaitServingEvents();
    }
    Host()->AbandonStart(Tool());
}

TToolControls TNetStatTab::Controls() const {
    TToolControls c;
    c.start = NetStatStart;
    c.stop = NetStatStop;
    c.statusBar = NetStatStatusBar;
    c.statusPanel = StatusPanel;
    return c;
}

void TNetStatTab::SetRunning(bool running) {
    SwitchRunning({}, NetStatStart, NetStatStop, running);
}

void TNetStatTab::BeforeSettingsRestore() {
    NetStatPages->setCurrentWidget(TabSheet7);
}

QList<QWidget *> TNetStatTab::EnterBoxes() const {
    return {};
}
