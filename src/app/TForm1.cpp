#include "app/TForm1.h"

#include "app/Actions.h"
#include "app/FormAbout.h"
#include "app/OptionForm.h"
#include "app/ToolController.h"
#include "app/ToolTab.h"
#include "app/ToolThread.h"
#include "app/VHForm.h"
#include "app/widgets/TAnimate.h"
#include "app/widgets/TListView.h"
#include "app/widgets/TStatusBar.h"
#include "dns/DNSCacheWindow.h"
#include "dns/DNSTab.h"
#include "icmp/IPScanTab.h"
#include "icmp/PingTab.h"
#include "icmp/PingTrackTab.h"
#include "icmp/TraceTab.h"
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

TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvix"));
    FormCreate();
}

TForm1::~TForm1() {
    // No worker may outlive the tabs it reports to.
    Controller->Shutdown();
}

void TForm1::FormCreate() {
    CreateActions();
    CreateTabs();
    CreateMenus();
    CreatePopupMenus();
    WireTabs();
    WireEnterKeys();
    WireActions();

    // The first run shows a window 680 pixels wide; a stored position, restored
    // later, may change it.
    setMinimumSize(680, 300);
    resize(680, 508 + menuBar()->sizeHint().height());
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    SetTabStyle(TTabStyle::Flat);
}

void TForm1::CreateTabs() {
    Controller = new TToolController(this);
    Controller->FindAction = [this](const char *name) { return Action(QLatin1String(name)); };
    Controller->FindWindow = [this](const char *name) -> QWidget * {
        for (QWidget *window :
             std::initializer_list<QWidget *>{PortScanFullDataForm, TDNSCache, VHForm, FormAbout, OptionForm})
            if (window && window->objectName() == QLatin1String(name))
                return window;
        return nullptr;
    };

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->tabBar()->setMouseTracking(true);
    setCentralWidget(PageControl1);
    for (const TToolRow &row : ToolTable()) {
        auto *tab = static_cast<TToolTab *>(row.make(Controller));
        tab->setParent(PageControl1);
        Controller->AddTab(tab);
        PageControl1->addTab(tab, QString::fromLatin1(row.caption));
    }
    TabSheet1 = static_cast<TWhoisTab *>(Tab(TTool::Whois));
    TabSheet2 = static_cast<TFingerTab *>(Tab(TTool::Finger));
    TabSheet15 = static_cast<TDNSTab *>(Tab(TTool::DNS));
    TabSheet14 = static_cast<TPingTrackTab *>(Tab(TTool::PingTrack));
    TabSheet8 = static_cast<TPingTab *>(Tab(TTool::Ping));
    TabSheet4 = static_cast<TTraceTab *>(Tab(TTool::Trace));
    TabSheet3 = static_cast<TPortScanTab *>(Tab(TTool::PortScan));
    TabSheet11 = static_cast<TIPScanTab *>(Tab(TTool::IPScan));
    TabSheet6 = static_cast<TNetStatTab *>(Tab(TTool::NetStat));
    TabSheet18 = static_cast<TTimeTab *>(Tab(TTool::Time));
}

TToolTab *TForm1::Tab(TTool tool) const {
    return Controller->Tab(tool);
}

QPointer<TToolThread> &TForm1::Slot(TTool tool) {
    return Controller->Slot(tool);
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
    for (const TToolRow &row : ToolTable()) {
        QWidget *page = Tab(row.tool);
        connect(Entry(Windows1, row.windowsEntry, QString::fromLatin1(row.title)), &QAction::triggered, this,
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
    connect(Act_IPTrackPersistent, &QAction::triggered, this,
            [this] { PingTrackRepeatMenu->setEnabled(!Act_IPTrackPersistent->isChecked()); });
    connect(Act_PortScanFullDATADisplay, &QAction::triggered, this, [this] {
        if (PortScanFullDataForm)
            PortScanFullDataForm->setVisible(Act_PortScanFullDATADisplay->isChecked());
    });
}

void TForm1::WireEnterKeys() {
    for (const TToolRow &row : ToolTable()) {
        TToolTab *tab = Tab(row.tool);
        QAbstractButton *start = tab->Controls().start;
        for (QWidget *box : tab->EnterBoxes()) {
            m_enterStarts.insert(box, start);
            box->installEventFilter(this);
            // Keys typed in an editable box may reach its line edit directly.
            if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit()) {
                m_enterStarts.insert(combo->lineEdit(), start);
                combo->lineEdit()->installEventFilter(this);
            }
        }
    }
}

void TForm1::WireActions() {
    // Exit ends the message loop at once, without the close check's wait and
    // without saving; the start-up still ends every worker before the
    // windows go.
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

// --- The controller's operations under their window names ------------------

void TForm1::SetRunning(TTool tool, bool running) {
    Controller->SetRunning(tool, running);
}

void TForm1::ThreadDone(TTool tool) {
    Controller->ThreadDone(tool, Controller->Slot(tool));
}

void TForm1::UpdateRunningCaption() {
    Controller->UpdateRunningCaption();
}

void TForm1::AddToHistory(QComboBox *box) {
    Controller->AddToHistory(box);
}

void TForm1::CloseCheck() {
    Controller->CloseCheck();
}

void TForm1::SaveAllSettings() {
    if (OnSaveAllSettings)
        OnSaveAllSettings();
}

void TForm1::closeEvent(QCloseEvent *event) {
    // A second close while the first one waits for the workers is ignored.
    if (!Controller->CloseCheck()) {
        event->ignore();
        return;
    }
    SaveAllSettings();
    event->accept();
    // Closing the main window ends the program, whatever other window is shown.
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QAbstractButton *start = m_enterStarts.value(watched)) {
                // Enter stands for a click: never on a Start that is hidden
                // (its tool runs) or disabled.
                if (!start->isHidden() && start->isEnabled())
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
