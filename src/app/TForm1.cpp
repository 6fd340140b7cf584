#include "app/TForm1.h"

#include "app/Actions.h"
#include "app/FormAbout.h"
#include "app/OptionForm.h"
#include "app/ToolThread.h"
#include "app/VHForm.h"
#include "app/widgets/TAnimate.h"
#include "app/widgets/TListView.h"
#include "app/widgets/TStatusBar.h"
#include "dns/DNSCacheWindow.h"
#include "dns/DNSTab.h"
#include "dns/Dnsquery.h"
#include "icmp/IPScanTab.h"
#include "icmp/PingTab.h"
#include "icmp/PingTrackTab.h"
#include "icmp/TraceTab.h"
#include "net/Wsocket.h"
#include "netstat/NetStatTab.h"
#include "portscan/PortScanFullDataForm.h"
#include "portscan/PortScanTab.h"
#include "query/FingerTab.h"
#include "query/WhoisTab.h"
#include "time/TimeTab.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Running-list words of the caption, in registry order.
constexpr const char *kRunningWords[ToolCount] = {"Whois, ", "Finger, ",     "Port Scan, ", "Trace Route, ",
                                                  "Ping, ",  "IP Monitor, ", "IP Scan, ",   "Net Stat, "};

const QString kWaitingForDNS = QStringLiteral("Waiting for DNS reply...");

// A click that runs the handler whatever the button's state: the controller
// clicks Clear and Stop buttons that a running switch may have disabled.
void Click(QAbstractButton *button) {
    if (button)
        Q_EMIT button->clicked(button->isChecked());
}

void SetEnabled(std::initializer_list<QWidget *> widgets, bool enabled) {
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

// Start hidden and Stop shown while running; Stop is enabled again each time.
void SwapStartStop(QPushButton *start, QPushButton *stop, bool running) {
    start->setVisible(!running);
    stop->setEnabled(running);
    stop->setVisible(running);
}

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvix"));
    FormCreate();
}

TForm1::~TForm1() {
    // A lookup or an answer that is still due must not reach the tab while the
    // window is being taken apart.
    DnsQuery1->OnRequestDone = nullptr;
    WSocketDNS->OnDnsLookupDone = nullptr;
    delete DnsQuery1;
    delete WSocketDNS;
}

void TForm1::FormCreate() {
    CreateTabs();
    CreateActions();
    CreateMenus();
    CreatePopupMenus();
    WireTabs();
    WireEnterKeys();
    WireActions();
    CreateDNSComponents();

    // The first run shows a window 680 pixels wide; a stored position, restored
    // later, may change it.
    setMinimumSize(680, 300);
    resize(680, 508 + menuBar()->sizeHint().height());
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    TabSheet15->DNSMethode->setCurrentIndex(1);
    SetDNSInputMode(true, false, false, false);
    SetTabStyle(TTabStyle::Flat);
}

void TForm1::CreateTabs() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->tabBar()->setMouseTracking(true);
    setCentralWidget(PageControl1);

    TabSheet1 = new TWhoisTab(this);
    TabSheet2 = new TFingerTab(this);
    TabSheet15 = new TDNSTab(this);
    TabSheet14 = new TPingTrackTab(this);
    TabSheet8 = new TPingTab(this);
    TabSheet4 = new TTraceTab(this);
    TabSheet3 = new TPortScanTab(this);
    TabSheet11 = new TIPScanTab(this);
    TabSheet6 = new TNetStatTab(this);
    TabSheet18 = new TTimeTab(this);
    PageControl1->addTab(TabSheet1, QStringLiteral("&Whois"));
    PageControl1->addTab(TabSheet2, QStringLiteral("&Finger"));
    PageControl1->addTab(TabSheet15, QStringLiteral("DNS"));
    PageControl1->addTab(TabSheet14, QStringLiteral("IP &Monitor"));
    PageControl1->addTab(TabSheet8, QStringLiteral("P&ing"));
    PageControl1->addTab(TabSheet4, QStringLiteral("&Trace Route"));
    PageControl1->addTab(TabSheet3, QStringLiteral("&Port Scan"));
    PageControl1->addTab(TabSheet11, QStringLiteral("&IP Scan"));
    PageControl1->addTab(TabSheet6, QStringLiteral("Net Stats"));
    PageControl1->addTab(TabSheet18, QStringLiteral("Time"));

    Controls(TTool::Whois) = {TabSheet1->WhoisStart,
                              TabSheet1->WhoisStop,
                              TabSheet1->Ani1,
                              TabSheet1->WhoisStatusBar,
                              TWhoisTab::StatusPanel,
                              TWhoisTab::ResolvedPanel,
                              nullptr,
                              {TabSheet1->WhoisCB1, TabSheet1->WhoisCB2},
                              false};
    Controls(TTool::Finger) = {TabSheet2->FingerStart,
                               TabSheet2->FingerStop,
                               TabSheet2->Ani2,
                               TabSheet2->FingerStatusBar,
                               TFingerTab::StatusPanel,
                               TFingerTab::ResolvedPanel,
                               nullptr,
                               {TabSheet2->FingerCB1, TabSheet2->FingerCB2},
                               false};
    Controls(TTool::PortScan) = {
        TabSheet3->ScanStart,   TabSheet3->ScanStop,          TabSheet3->Ani3,
        TabSheet3->PSStatusBar, TPortScanTab::StatusPanel,    TPortScanTab::ResolvedPanel,
        TabSheet3->lvPortScan,  {TabSheet3->ScanCB, nullptr}, false};
    Controls(TTool::Trace) = {
        TabSheet4->TraceStart,       TabSheet4->TraceStop,          TabSheet4->Ani4,
        TabSheet4->TracertStatusBar, TTraceTab::StatusPanel,        TTraceTab::ResolvedPanel,
        TabSheet4->lvTrace,          {TabSheet4->TraceCB, nullptr}, true};
    Controls(TTool::Ping) = {TabSheet8->PingStart,     TabSheet8->PingStop,          TabSheet8->Ani5,
                             TabSheet8->PingStatusBar, TPingTab::StatusPanel,        TPingTab::ResolvedPanel,
                             TabSheet8->lvPing,        {TabSheet8->PingCB, nullptr}, false};
    Controls(TTool::PingTrack) = {TabSheet14->PingTrackStart,
                                  TabSheet14->PingTrackStop,
                                  TabSheet14->Ani6,
                                  TabSheet14->PingTrackStatusBar,
                                  TPingTrackTab::StatusPanel,
                                  -1,
                                  nullptr,
                                  {nullptr, nullptr},
                                  false};
    Controls(TTool::IPScan) = {TabSheet11->IPScanStart,     TabSheet11->IPScanStop,  TabSheet11->Ani7,
                               TabSheet11->IPScanStatusBar, TIPScanTab::StatusPanel, -1,
                               TabSheet11->IPresult,        {nullptr, nullptr},      true};
    Controls(TTool::NetStat) = {TabSheet6->NetStatStart,
                                TabSheet6->NetStatStop,
                                nullptr,
                                TabSheet6->NetStatStatusBar,
                                TNetStatTab::StatusPanel,
                                -1,
                                nullptr,
                                {nullptr, nullptr},
                                false};
}

void TForm1::CreateActions() {
    for (const qvx::TActionDef &def : qvx::ActionTable()) {
        auto *action = new QAction(QString::fromUtf8(def.caption), this);
        action->setObjectName(QLatin1String(def.name));
        action->setProperty("category", QString::fromUtf8(def.category));
        action->setCheckable(def.checkable);
        action->setChecked(def.checked);
        m_actions.insert(action->objectName(), action);
        m_actionList.append(action);
    }
    Act_EXIT = Action(QStringLiteral("Act_EXIT"));
    Act_Show_Options = Action(QStringLiteral("Act_Show_Options"));
    Act_Show_VersionH = Action(QStringLiteral("Act_Show_VersionH"));
    Act_Show_About = Action(QStringLiteral("Act_Show_About"));
    Act_Show_Email2support = Action(QStringLiteral("Act_Show_Email2support"));
    Act_Show_Web_Corvalent = Action(QStringLiteral("Act_Show_Web_Corvalent"));
    Act_Show_Web_QVX = Action(QStringLiteral("Act_Show_Web_QVX"));
    Act_Show_Web_Version = Action(QStringLiteral("Act_Show_Web_Version"));
    Act_Show_SysTray = Action(QStringLiteral("Act_Show_SysTray"));
    Act_Show_MultiLines = Action(QStringLiteral("Act_Show_MultiLines"));
    Act_WhoisBS = Action(QStringLiteral("Act_WhoisBS"));
    Act_WhoisClear = Action(QStringLiteral("Act_WhoisClear"));
    Act_PingClear = Action(QStringLiteral("Act_PingClear"));
    Act_TracertClear = Action(QStringLiteral("Act_TracertClear"));
    Act_PortScanClear = Action(QStringLiteral("Act_PortScanClear"));
    Act_IPScanClear = Action(QStringLiteral("Act_IPScanClear"));
    Act_IPTrackClear = Action(QStringLiteral("Act_IPTrackClear"));
    Act_IPTrackPersistent = Action(QStringLiteral("Act_IPTrackPersistent"));
    Act_PortScanFullDATADisplay = Action(QStringLiteral("Act_PortScanFullDATADisplay"));
}

QAction *TForm1::Action(const QString &name) const {
    return m_actions.value(name);
}

namespace {

QMenu *SubMenu(QMenu *parent, const char *name, const QString &title) {
    QMenu *menu = parent->addMenu(title);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

QAction *Entry(QMenu *menu, const char *name, const QString &text) {
    QAction *entry = menu->addAction(text);
    entry->setObjectName(QLatin1String(name));
    return entry;
}

// A menu entry that shows an action under another caption: it triggers the
// action and follows its checked and enabled state.
QAction *Mirror(QMenu *menu, const char *name, QAction *action, const QString &text) {
    auto *mirror = new QAction(text, menu);
    mirror->setObjectName(QLatin1String(name));
    mirror->setCheckable(action->isCheckable());
    mirror->setChecked(action->isChecked());
    mirror->setEnabled(action->isEnabled());
    QObject::connect(mirror, &QAction::triggered, action, [mirror, action] {
        // The mirror toggled itself; the action does so on its own trigger.
        mirror->setChecked(!mirror->isChecked());
        action->trigger();
    });
    QObject::connect(action, &QAction::changed, mirror, [mirror, action] {
        mirror->setChecked(action->isChecked());
        mirror->setEnabled(action->isEnabled());
        mirror->setVisible(action->isVisible());
    });
    menu->addAction(mirror);
    return mirror;
}

} // namespace

void TForm1::CreateMenus() {
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto act = [this](const char *name) { return Action(QLatin1String(name)); };

    File1 = bar->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Save1 = SubMenu(File1, "Save1", QStringLiteral("Save..."));
    for (const char *name :
         {"Act_EXP_Whois", "Act_EXP_Finger", "Act_EXP_DNS", "Act_EXP_DNS_DUMP", "Act_EXP_IPMon",
          "Act_EXP_Ping", "Act_EXP_Tracert", "Act_EXP_PortScan", "Act_EXP_IPScan"})
        Save1->addAction(act(name));
    File1->addSeparator();
    File1->addAction(Act_EXIT);

    Options1 = bar->addMenu(QStringLiteral("&Options"));
    Options1->setObjectName(QStringLiteral("Options1"));
    QMenu *whois = SubMenu(Options1, "Whois1", QStringLiteral("Whois"));
    whois->addActions({Act_WhoisBS, act("Act_DNS_CACHE_Whois"), Act_WhoisClear});
    // The IP Monitor shares the Ping entry: both are ping tools.
    QMenu *ping = SubMenu(Options1, "Ping2", QStringLiteral("Ping"));
    QMenu *ipMonitor = SubMenu(ping, "IPMonitor2", QStringLiteral("IP Monitor"));
    ipMonitor->addActions({act("Act_IPTrackRepeat"), Act_IPTrackPersistent, act("Act_IPTrackDNFP"),
                           act("Act_NotifyIPMonitor"), Act_IPTrackClear});
    ping->addSeparator();
    ping->addActions({act("Act_PingDNFP"), act("Act_DNS_CACHE_Ping"), Act_PingClear});
    QMenu *trace = SubMenu(Options1, "TraceRoute2", QStringLiteral("Trace Route"));
    trace->addActions({act("Act_DNS_CACHE_Tracert"), Act_TracertClear});
    QMenu *portScan = SubMenu(Options1, "PortScan1", QStringLiteral("Port Scan"));
    Mirror(portScan, "PortScanFullDATADisplay1", Act_PortScanFullDATADisplay,
           Act_PortScanFullDATADisplay->text() + QStringLiteral("..."));
    portScan->addActions({act("Act_PortScanVRPD"), act("Act_PortScanCP"), Act_PortScanClear});
    QMenu *ipScan = SubMenu(Options1, "IPScan2", QStringLiteral("IP Scan"));
    QMenu *method = SubMenu(ipScan, "ScanMethod2", act("Act_IPScanSM")->text());
    method->addAction(act("Act_IPScanSM_Ping"));
    ipScan->addAction(Act_IPScanClear);
    QMenu *netStats = SubMenu(Options1, "NetStats2", QStringLiteral("Net Stats"));
    netStats->addAction(act("Act_NetStatFilterIP"));
    Mirror(netStats, "NetStatFilterPort1", act("Act_NetStatFilterPort"), QStringLiteral("Filter Port = 0"));
    QMenu *dnsCache = SubMenu(Options1, "DnsCache1", QStringLiteral("Dns Cache"));
    dnsCache->addActions({act("Act_DNS_CACHE_Whois"), act("Act_DNS_CACHE_Finger"), act("Act_DNS_CACHE_Ping"),
                          act("Act_DNS_CACHE_Tracert"), act("Act_DNS_CACHE_Time")});
    dnsCache->addSeparator();
    QAction *showCache = Entry(dnsCache, "ShowDNScacheWindows1", QStringLiteral("Show DNS cache Windows..."));
    connect(showCache, &QAction::triggered, this, [this] {
        if (TDNSCache)
            TDNSCache->ShowCache(this);
    });
    Options1->addSeparator();
    Options1->addActions({Act_Show_SysTray, Act_Show_MultiLines});
    Options1->addSeparator();
    Options1->addAction(Act_Show_Options);

    Windows1 = bar->addMenu(QStringLiteral("&Windows"));
    Windows1->setObjectName(QStringLiteral("Windows1"));
    const std::pair<const char *, QWidget *> pages[] = {{"Whois2", TabSheet1},    {"Finger1", TabSheet2},
                                                        {"DNS1", TabSheet15},     {"IPMonitor1", TabSheet14},
                                                        {"Ping1", TabSheet8},     {"TraceRoute1", TabSheet4},
                                                        {"PortScan2", TabSheet3}, {"IPScan1", TabSheet11},
                                                        {"NetStats1", TabSheet6}, {"Time1", TabSheet18}};
    const QString titles[] = {QStringLiteral("Whois"),     QStringLiteral("Finger"),
                              QStringLiteral("DNS"),       QStringLiteral("IP Monitor"),
                              QStringLiteral("Ping"),      QStringLiteral("Trace Route"),
                              QStringLiteral("Port Scan"), QStringLiteral("IP Scan"),
                              QStringLiteral("Net Stats"), QStringLiteral("Time")};
    for (size_t i = 0; i < std::size(pages); ++i) {
        QWidget *page = pages[i].second;
        connect(Entry(Windows1, pages[i].first, titles[i]), &QAction::triggered, this,
                [this, page] { ShowTab(page); });
    }

    Information1 = bar->addMenu(QStringLiteral("&Information"));
    Information1->setObjectName(QStringLiteral("Information1"));
    Information1->addAction(Act_Show_VersionH);
    Information1->addAction(Act_Show_Email2support);
    QMenu *web = SubMenu(Information1, "Webpages1", QStringLiteral("Web pages"));
    web->addActions({Act_Show_Web_Corvalent, Act_Show_Web_QVX, Act_Show_Web_Version});
    Information1->addSeparator();
    Information1->addAction(Act_Show_About);

    TrayPopup = new QMenu(this);
    TrayPopup->setObjectName(QStringLiteral("TrayPopup"));
    TrayPopup->addAction(Act_Show_Options);
    TrayPopup->addMenu(Information1);
    TrayPopup->addSeparator();
    TrayPopup->addAction(Act_EXIT);
}

void TForm1::CreatePopupMenus() {
    const auto act = [this](const char *name) { return Action(QLatin1String(name)); };
    const auto popup = [this](const char *name, std::initializer_list<QWidget *> owners) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QLatin1String(name));
        for (QWidget *owner : owners) {
            owner->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(owner, &QWidget::customContextMenuRequested, menu,
                    [menu, owner](const QPoint &at) { menu->popup(owner->mapToGlobal(at)); });
        }
        return menu;
    };
    // List views show their menu over their rows, not over the header.
    const auto viewport = [](QAbstractScrollArea *view) { return view->viewport(); };

    WhoisPopup = popup("WhoisPopup", {TabSheet1, TabSheet1->Memo1});
    WhoisPopup->addActions({Act_WhoisBS, act("Act_DNS_CACHE_Whois"), act("Act_EXP_Whois"), Act_WhoisClear});

    FingerPopup = popup("FingerPopup", {TabSheet2, TabSheet2->Memo2});
    FingerPopup->addActions({act("Act_DNS_CACHE_Finger"), act("Act_EXP_Finger")});

    DNSPopup = popup("DNSPopup", {TabSheet15, viewport(TabSheet15->lvDNS), TabSheet15->DumpDNS});
    DNSPopup->addActions({act("Act_EXP_DNS"), act("Act_EXP_DNS_DUMP")});

    PingTrackPopup = popup("PingTrackPopup", {TabSheet14, viewport(TabSheet14->lvPingTrack)});
    PingTrackPopup->addAction(act("Act_IPTrackRepeat"));
    QMenu *delay = SubMenu(PingTrackPopup, "DelaytoRePing1", QStringLiteral("Delay to RePing (s)"));
    SubMenu(delay, "DelayCurrent1", QStringLiteral("Current"))->addAction(act("Act_IPTrackDelayVal"));
    delay->addSeparator();
    delay->addActions({act("Act_IPTrackDelay_10"), act("Act_IPTrackDelay_30"), act("Act_IPTrackDelay_60"),
                       act("Act_IPTrackDelay_120")});
    PingTrackRepeatMenu =
        SubMenu(PingTrackPopup, "NumberofRepeattodo1", QStringLiteral("Number of Repeat to do"));
    SubMenu(PingTrackRepeatMenu, "RepeatCurrent1", QStringLiteral("Current"))
        ->addAction(act("Act_IPTrackRepeatVal"));
    PingTrackRepeatMenu->addSeparator();
    PingTrackRepeatMenu->addActions(
        {act("Act_IPTrackRepeat_10"), act("Act_IPTrackRepeat_50"), act("Act_IPTrackRepeat_100")});
    PingTrackRepeatMenu->setEnabled(!Act_IPTrackPersistent->isChecked());
    PingTrackPopup->addActions({Act_IPTrackPersistent, act("Act_IPTrackDNFP"), act("Act_NotifyIPMonitor"),
                                act("Act_EXP_IPMon"), Act_IPTrackClear});

    PingPopup = popup("PingPopup", {TabSheet8, viewport(TabSheet8->lvPing)});
    QMenu *count = SubMenu(PingPopup, "NumberofPing1", act("Act_PingNBPTD")->text());
    SubMenu(count, "PingCurrent1", act("Act_PingCurr")->text())->addAction(act("Act_PingCurrVal"));
    count->addSeparator();
    for (const char *name : {"Act_PingNB1", "Act_PingNB5", "Act_PingNB10", "Act_PingNB20", "Act_PingNB50",
                             "Act_PingNB100", "Act_PingNB500"})
        count->addAction(act(name));
    PingPopup->addActions(
        {act("Act_PingDNFP"), act("Act_DNS_CACHE_Ping"), act("Act_EXP_Ping"), Act_PingClear});

    TracePopup = popup("TracePopup", {TabSheet4, viewport(TabSheet4->lvTrace)});
    Entry(TracePopup, "AddthisIPtotheIPmonitor3", QStringLiteral("Add selected IP to the IP monitor"));
    Entry(TracePopup, "AddthisHosttotheIPmonitor1", QStringLiteral("Add selected Host to the IP monitor"));
    TracePopup->addSeparator();
    TracePopup->addActions({act("Act_DNS_CACHE_Tracert"), act("Act_EXP_Tracert"), Act_TracertClear});

    PortScanPopup = popup("PortScanPopup", {TabSheet3, viewport(TabSheet3->lvPortScan)});
    PortScanPopup->addActions({Act_PortScanFullDATADisplay, act("Act_PortScanVRPD"), act("Act_PortScanCP"),
                               act("Act_EXP_PortScan"), Act_PortScanClear});

    IPScanPopup = popup("IPScanPopup", {viewport(TabSheet11->IPresult)});
    Entry(IPScanPopup, "AddthisIPtotheIPmonitor1", QStringLiteral("Add selected IP to the IP monitor"));
    Entry(IPScanPopup, "AddthisHosttotheIPmonitor2", QStringLiteral("Add selected Host to the IP monitor"));
    Entry(IPScanPopup, "TraceRoutetothisIP1", QStringLiteral("Trace Route to this IP"));
    IPScanPopup->addSeparator();
    SubMenu(IPScanPopup, "ScanMethod1", act("Act_IPScanSM")->text())->addAction(act("Act_IPScanSM_Ping"));
    IPScanPopup->addActions({act("Act_EXP_IPScan"), Act_IPScanClear});

    NetStatPopup = popup("NetStatPopup", {TabSheet6, viewport(TabSheet6->LV_NETSTAT)});
    NetStatPopup->addActions({act("Act_NetStatFilterIP"), act("Act_NetStatFilterPort")});

    TimePopup = popup("TimePopup", {TabSheet18, viewport(TabSheet18->lvTime)});
    TimePopup->addActions(
        {act("Act_DNS_CACHE_Time"), act("Act_TimeAddAllToCombo"), act("Act_TimeAddAllAUTO")});
}

void TForm1::WireTabs() {
    // While the server is derived from the query, the server box is not for typing.
    connect(Act_WhoisBS, &QAction::triggered, this, [this] {
        if (TabSheet1->WhoisStart->isVisibleTo(TabSheet1))
            TabSheet1->WhoisCB2->setEnabled(!Act_WhoisBS->isChecked());
    });
    connect(Act_IPTrackPersistent, &QAction::triggered, this,
            [this] { PingTrackRepeatMenu->setEnabled(!Act_IPTrackPersistent->isChecked()); });
    connect(Act_PortScanFullDATADisplay, &QAction::triggered, this, [this] {
        if (PortScanFullDataForm)
            PortScanFullDataForm->setVisible(Act_PortScanFullDATADisplay->isChecked());
    });
}

void TForm1::WireEnterKeys() {
    const auto start = [this](QAbstractButton *button, std::initializer_list<QWidget *> boxes) {
        for (QWidget *box : boxes) {
            m_enterStarts.insert(box, button);
            box->installEventFilter(this);
            // Keys typed in an editable box may reach its line edit directly.
            if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit()) {
                m_enterStarts.insert(combo->lineEdit(), button);
                combo->lineEdit()->installEventFilter(this);
            }
        }
    };
    start(TabSheet1->WhoisStart, {TabSheet1->WhoisCB1, TabSheet1->WhoisCB2});
    start(TabSheet2->FingerStart, {TabSheet2->FingerCB1, TabSheet2->FingerCB2});
    start(TabSheet3->ScanStart, {TabSheet3->ScanCB, TabSheet3->ScanStartVal, TabSheet3->ScanStopVal});
    start(TabSheet8->PingStart, {TabSheet8->PingCB, TabSheet8->PingS, TabSheet8->PingT});
    start(TabSheet4->TraceStart, {TabSheet4->TraceCB, TabSheet4->TracePingS, TabSheet4->TracePingT});
    start(TabSheet15->DNSStart, {TabSheet15->DNSCB_Host, TabSheet15->DNSCB_IP, TabSheet15->DNSCB_DNS,
                                 TabSheet15->DNSCB_HostIP, TabSheet15->DNSMethode});
    start(TabSheet14->PingTrackStart,
          {TabSheet14->PingTrackServer, TabSheet14->PingTrackPingS, TabSheet14->PingTrackPingT});
}

void TForm1::WireActions() {
    connect(Act_EXIT, &QAction::triggered, this, [] { QCoreApplication::exit(0); });
    connect(Act_Show_Options, &QAction::triggered, this, [this] { ShowModalWindow(OptionForm); });
    connect(Act_Show_VersionH, &QAction::triggered, this, [this] { ShowModalWindow(VHForm); });
    connect(Act_Show_About, &QAction::triggered, this, [this] { ShowModalWindow(FormAbout); });
    connect(Act_Show_Email2support, &QAction::triggered, this, [this] {
        if (FormAbout)
            FormAbout->LabelSupportClick();
    });
    connect(Act_Show_Web_Corvalent, &QAction::triggered, this, [this] {
        if (FormAbout)
            FormAbout->CorvalentHomeClick();
    });
    connect(Act_Show_Web_QVX, &QAction::triggered, this, [this] {
        if (FormAbout)
            FormAbout->QVXHomeClick();
    });
    connect(Act_Show_Web_Version, &QAction::triggered, this, [this] {
        if (FormAbout)
            FormAbout->DownHomeClick();
    });
    connect(Act_Show_SysTray, &QAction::triggered, this,
            [this] { ShowSysTray(Act_Show_SysTray->isChecked()); });
    connect(Act_Show_MultiLines, &QAction::triggered, this,
            [this] { SetMultiLineTabs(Act_Show_MultiLines->isChecked()); });
}

void TForm1::CreateDNSComponents() {
    DnsQuery1 = new TDnsQuery(this);
    DnsQuery1->setObjectName(QStringLiteral("DnsQuery1"));
    DnsQuery1->OnRequestDone = [this](TDnsQuery *, quint16 error) { DnsQuery1RequestDone(error); };
    WSocketDNS = new TWSocket(this);
    WSocketDNS->setObjectName(QStringLiteral("WSocketDNS"));
    WSocketDNS->OnDnsLookupDone = [this](TWSocket *, int error) { WSocketDNSDnsLookupDone(error); };
    // A refused lookup (a blank name) is reported through its lookup-done
    // event as well, so the report itself needs no exception.
    WSocketDNS->OnError = [](TWSocket *) {};
}

void TForm1::DnsQuery1RequestDone(quint16 error) {
    TabSheet15->DnsQueryRequestDone(error);
}

void TForm1::WSocketDNSDnsLookupDone(int error) {
    TabSheet15->WSocketDnsLookupDone(error);
}

void TForm1::ShowModalWindow(QWidget *window) {
    if (!window)
        return;
    // The main window stays disabled until the window is closed (see the
    // event filter).
    window->removeEventFilter(this);
    window->installEventFilter(this);
    setEnabled(false);
    window->show();
    window->raise();
    window->activateWindow();
}

void TForm1::ShowSysTray(bool show) {
    if (show) {
        if (!m_trayIcon) {
            m_trayIcon = new QSystemTrayIcon(windowIcon(), this);
            m_trayIcon->setObjectName(QStringLiteral("TrayIcon1"));
            m_trayIcon->setToolTip(QStringLiteral("Quorvix"));
            m_trayIcon->setContextMenu(TrayPopup);
            connect(m_trayIcon, &QSystemTrayIcon::activated, this,
                    [this](QSystemTrayIcon::ActivationReason reason) {
                        if (reason == QSystemTrayIcon::DoubleClick) {
                            showNormal();
                            raise();
                            activateWindow();
                        }
                    });
        }
        m_trayIcon->show();
        return;
    }
    if (m_trayIcon)
        m_trayIcon->hide();
    showNormal();
    raise();
    activateWindow();
}

void TForm1::SetMultiLineTabs(bool multiLine) {
    // A tab bar has one row: "multi-line" shows every tab at once, shrinking
    // and eliding captions rather than scrolling the row.
    QTabBar *tabs = PageControl1->tabBar();
    PageControl1->setUsesScrollButtons(!multiLine);
    PageControl1->setElideMode(multiLine ? Qt::ElideRight : Qt::ElideNone);
    tabs->setExpanding(multiLine);
    PageControl1->updateGeometry();
}

void TForm1::SetTabStyle(TTabStyle style) {
    // Flat buttons and buttons draw the tab row without the page frame; classic
    // tabs sit on a framed page.
    PageControl1->setDocumentMode(style != TTabStyle::Classic);
    PageControl1->tabBar()->setDrawBase(style == TTabStyle::Classic);
    PageControl1->setProperty("tabStyle", int(style));
    PageControl1->setStyleSheet(
        style == TTabStyle::Buttons
            ? QStringLiteral("QTabBar::tab { border: 1px solid palette(mid); "
                             "border-radius: 3px; padding: 3px 8px; margin: 1px; }"
                             "QTabBar::tab:selected { background: palette(midlight); }")
            : QString());
}

void TForm1::ShowTab(QWidget *tab) {
    const int index = PageControl1->indexOf(tab);
    if (index >= 0)
        PageControl1->setCurrentIndex(index);
}

bool TForm1::OptionChecked(const char *checkBoxName, bool designed) const {
    if (OptionForm)
        if (auto *box = OptionForm->findChild<QAbstractButton *>(QLatin1String(checkBoxName)))
            return box->isChecked();
    return designed;
}

QString TForm1::OptionText(const char *editName, const QString &designed) const {
    if (OptionForm)
        if (auto *edit = OptionForm->findChild<QLineEdit *>(QLatin1String(editName)))
            return edit->text();
    return designed;
}

TToolThread *TForm1::MakeWorker(TTool tool) const {
    return WorkerFactory ? WorkerFactory(tool) : nullptr;
}

QPointer<TToolThread> &TForm1::Slot(TTool tool) {
    switch (tool) {
    case TTool::Whois:
        return WhoisThread;
    case TTool::Finger:
        return FingerThread;
    case TTool::PortScan:
        return PortScanThread;
    case TTool::Trace:
        return TraceThread;
    case TTool::Ping:
        return PingThread;
    case TTool::PingTrack:
        return PingTrackThread;
    case TTool::IPScan:
        return IPScanThread;
    case TTool::NetStat:
        break;
    }
    return NetStatThread;
}

QPushButton *TForm1::StopButton(TTool tool) const {
    return Controls(tool).stop;
}

QPushButton *TForm1::StartButton(TTool tool) const {
    return Controls(tool).start;
}

// --- The common operations -------------------------------------------------

bool TForm1::CheckStartInput(QComboBox *hostBox, bool autoClear, QAbstractButton *clearButton,
                             TStatusBar *statusBar, int statusPanel, TAnimate *animation) {
    if (hostBox && hostBox->currentText().isEmpty()) {
        if (statusBar)
            statusBar->SetPanelText(statusPanel, QStringLiteral("Error : you must enter a host"));
        return false;
    }
    if (autoClear)
        Click(clearButton);
    if (animation)
        animation->SetActive(true);
    if (hostBox && hostBox->lineEdit())
        hostBox->lineEdit()->selectAll();
    return true;
}

void TForm1::SetWhoisRunning(bool running) {
    TWhoisTab *t = TabSheet1;
    SetEnabled({t->Label1, t->Label2, t->WhoisCB1, t->WhoisClear}, !running);
    // The server is derived from the query while "Try to find the right
    // server" is on: not for typing, running or not.
    t->WhoisCB2->setEnabled(!running && !Act_WhoisBS->isChecked());
    SwapStartStop(t->WhoisStart, t->WhoisStop, running);
}

void TForm1::SetFingerRunning(bool running) {
    TFingerTab *t = TabSheet2;
    SetEnabled({t->Label3, t->Label4, t->FingerCB1, t->FingerCB2, t->FingerClear}, !running);
    SwapStartStop(t->FingerStart, t->FingerStop, running);
}

void TForm1::SetPortScanRunning(bool running) {
    TPortScanTab *t = TabSheet3;
    SetEnabled({t->Label5, t->Label6, t->Label7, t->ScanCB, t->ScanStartVal, t->ScanStopVal, t->ScanClear},
               !running);
    SwapStartStop(t->ScanStart, t->ScanStop, running);
}

void TForm1::SetTraceRunning(bool running) {
    TTraceTab *t = TabSheet4;
    SetEnabled({t->Label11, t->Label12, t->Label13, t->TracePingS, t->TracePingT, t->TraceCB, t->TraceClear},
               !running);
    SwapStartStop(t->TraceStart, t->TraceStop, running);
}

void TForm1::SetPingRunning(bool running) {
    TPingTab *t = TabSheet8;
    SetEnabled({t->Label14, t->Label15, t->Label16, t->PingS, t->PingT, t->PingCB, t->PingClear}, !running);
    SwapStartStop(t->PingStart, t->PingStop, running);
}

void TForm1::SetPingTrackRunning(bool running) {
    TPingTrackTab *t = TabSheet14;
    SetEnabled({t->Label17, t->Label18, t->Label19, t->PingTrackPingS, t->PingTrackPingT, t->PingTrackADDSERV,
                t->PingTrackDELSERV, t->PingTrackClear},
               !running);
    SwapStartStop(t->PingTrackStart, t->PingTrackStop, running);
}

void TForm1::SetIPScanRunning(bool running) {
    TIPScanTab *t = TabSheet11;
    SetEnabled({t->GroupBox6, t->GroupBox7, t->GroupBox8, t->GroupBox9, t->AddIPrangeToScan,
                t->DelIPrangeToScan, t->Label30, t->Label31, t->PingS3, t->PingT3, t->IPScanClear},
               !running);
    SwapStartStop(t->IPScanStart, t->IPScanStop, running);
}

void TForm1::SetTimeRunning(bool running) {
    TTimeTab *t = TabSheet18;
    SetEnabled({t->Label10, t->TimeServer, t->TimeADDSERV, t->TimeDELSERV, t->TimeClear, t->SetTimeBtn,
                t->Label20, t->TimeTimeout},
               !running);
    SwapStartStop(t->TimeStart, t->TimeStop, running);
}

void TForm1::SetRunning(TTool tool, bool running) {
    switch (tool) {
    case TTool::Whois:
        return SetWhoisRunning(running);
    case TTool::Finger:
        return SetFingerRunning(running);
    case TTool::PortScan:
        return SetPortScanRunning(running);
    case TTool::Trace:
        return SetTraceRunning(running);
    case TTool::Ping:
        return SetPingRunning(running);
    case TTool::PingTrack:
        return SetPingTrackRunning(running);
    case TTool::IPScan:
        return SetIPScanRunning(running);
    case TTool::NetStat:
        // Its Start and Stop swap themselves.
        return;
    }
}

void TForm1::ThreadDone(TTool tool) {
    const ToolControls &c = Controls(tool);
    QPointer<TToolThread> &slot = Slot(tool);
    if (slot) {
        slot->Running = false;
        if (slot->Succeeded)
            for (QComboBox *box : c.history)
                if (box)
                    AddToHistory(box);
    }
    if (c.finishReverseNames && c.list)
        for (int row = 0; row < c.list->RowCount(); ++row) {
            QTreeWidgetItem *item = c.list->topLevelItem(row);
            if (item->text(2) == kWaitingForDNS)
                item->setText(2, QStringLiteral("Reverse DNS not performed"));
        }
    StopAnimation(c.animation);
    SetRunning(tool, false);
    UpdateRunningCaption();
}

void TForm1::UpdateRunningCaption() {
    QString running;
    for (int i = 0; i < ToolCount; ++i) {
        QPointer<TToolThread> &slot = Slot(TTool(i));
        if (slot && !slot->Running)
            slot = nullptr;
        if (slot)
            running += QLatin1String(kRunningWords[i]);
    }
    if (!running.isEmpty()) {
        running.chop(2);
        running = QStringLiteral("Thread currently running: [") + running + QStringLiteral("]");
    }
    SetMainCaption(running);
}

void TForm1::SetMainCaption(const QString &runningList) {
    setWindowTitle(runningList.isEmpty()
                       ? QStringLiteral("Quorvix")
                       : QStringLiteral("Quorvix") + QString(8, QLatin1Char(' ')) + runningList);
    // The caption shows at once, even in the middle of a long handler.
    QCoreApplication::processEvents();
}

void TForm1::AddToHistory(QComboBox *box) {
    const QString text = box->currentText();
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i) == text)
            return;
    const bool full = box->count() >= MaxItems;
    box->insertItem(0, text);
    if (full)
        box->removeItem(box->count() - 1);
    box->setCurrentIndex(0);
}

void TForm1::StopAnimation(TAnimate *animation) {
    if (animation)
        animation->SetActive(false);
}

void TForm1::SetDNSInputMode(bool showHost, bool showIP, bool showHostIP, bool serverEnabled) {
    TDNSTab *t = TabSheet15;
    t->DNSCB_Host->setVisible(showHost);
    t->DNSCB_IP->setVisible(showIP);
    t->DNSCB_HostIP->setVisible(showHostIP);
    t->Label51->setEnabled(serverEnabled);
    t->DNSCB_DNS->setEnabled(serverEnabled);
    if (showHost)
        t->DNSLabel->setText(QStringLiteral("Host name :"));
    else if (showIP)
        t->DNSLabel->setText(QStringLiteral("IP :"));
    else if (showHostIP)
        t->DNSLabel->setText(QStringLiteral("Host / IP :"));
}

void TForm1::StartWorker(TTool tool, TToolThread *worker) {
    const ToolControls &c = Controls(tool);
    if (!worker) {
        // Nothing to run: the tab goes back to idle as if the work had ended.
        if (tool == TTool::NetStat)
            return;
        ThreadDone(tool);
        return;
    }
    if (!worker->StatusBar) {
        worker->StatusBar = c.statusBar;
        worker->StatusPanel = c.statusPanel;
        worker->ResolvedPanel = c.resolvedPanel;
    }
    if (!worker->SortedList)
        worker->SortedList = c.list;
    if (tool != TTool::NetStat && !worker->OnTerminate)
        worker->OnTerminate = [this, tool] { ThreadDone(tool); };
    Slot(tool) = worker;
    worker->Resume();
    UpdateRunningCaption();
}

void TForm1::StopWorker(TTool tool) {
    Controls(tool).stop->setEnabled(false);
    TToolThread *worker = Slot(tool);
    // Termination also wakes a worker that waits on its private event; the tab
    // returns to idle only when the worker has really ended.
    if (worker && worker->Running)
        worker->RequestTerminate();
}

void TForm1::CloseCheck() {
    for (int i = 0; i < ToolCount; ++i) {
        const TTool tool = TTool(i);
        TToolThread *worker = Slot(tool);
        if (!worker || !worker->Running)
            continue;
        // The worker frees itself: wait on what outlives it.
        auto life = worker->Life();
        Click(StopButton(tool));
        life->WaitServingEvents();
    }
}

void TForm1::SaveAllSettings() {
    if (OnSaveAllSettings)
        OnSaveAllSettings();
}

void TForm1::closeEvent(QCloseEvent *event) {
    CloseCheck();
    SaveAllSettings();
    event->accept();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QAbstractButton *start = m_enterStarts.value(watched)) {
                start->click();
                return true;
            }
        }
    } else if (event->type() == QEvent::Hide) {
        // A window shown over the disabled main window was closed.
        if (watched == OptionForm || watched == VHForm || watched == FormAbout) {
            watched->removeEventFilter(this);
            setEnabled(true);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
