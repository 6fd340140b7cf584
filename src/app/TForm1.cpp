#include "app/TForm1.h"

#include "app/Actions.h"
#include "app/ExportController.h"
#include "app/FormAbout.h"
#include "app/MainMenu.h"
#include "app/OptionForm.h"
#include "app/SecondaryWindows.h"
#include "app/ToolController.h"
#include "app/Tray.h"
#include "app/VHForm.h"
#include "dns/DnsCache.h"
#include "netstat/Usenetstatdll.h"
#include "notify/NotifySenders.h"
#include "tabs/dns/DNSCacheWindow.h"
#include "tabs/dns/DNSTab.h"
#include "tabs/icmp/IPScanTab.h"
#include "tabs/icmp/PingTab.h"
#include "tabs/icmp/PingTrackTab.h"
#include "tabs/icmp/TraceTab.h"
#include "tabs/netstat/NetStatTab.h"
#include "tabs/portscan/PortScanFullDataForm.h"
#include "tabs/portscan/PortScanTab.h"
#include "tabs/query/FingerTab.h"
#include "tabs/query/WhoisTab.h"
#include "tabs/time/TimeTab.h"
#include "ui/Accessibility.h"
#include "ui/DesignedSize.h"
#include "ui/ToolTab.h"
#include "ui/ToolThread.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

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
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

namespace {

class TCompactTabStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? value / 2 : value;
    }
};

} // namespace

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
    Usenetstatdll::LoadAllNetStatFunctions(); // binds nothing when the library is missing: Start says so
    CreateActions();
    CreateTabs();
    qvx::BuildMainMenu(this);
    Exports = new TExportController(Controller, this);
    Tray = new TTray(this, TrayPopup);
    m_secondaryWindows = new TSecondaryWindows(this);
    WireTabs();
    WireEnterKeys();
    WireActions();

    // The first run shows a window 680 designed pixels wide (scaled for the
    // interface font), within the screen; a stored position, restored later,
    // may change it.
    QSize minimum = qvx::Designed(QSize(680, 300));
    QSize first(qvx::Designed(680), qvx::Designed(508) + menuBar()->sizeHint().height());
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        minimum = minimum.boundedTo(area.size());
        first = first.boundedTo(area.size());
        move(area.center() - QPoint(first.width() / 2, first.height() / 2));
    }
    setMinimumSize(minimum);
    resize(first);
    SetTabStyle(TTabStyle::Flat);
    // Every control named for assistive technologies, the tab row first.
    PageControl1->tabBar()->setAccessibleName(QStringLiteral("Tools"));
    qvx::NameControls(this);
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
    // Tabs padded a little less than the style's default, so that the ten
    // captions fit the first-run width without scroll arrows.
    auto *compact = new TCompactTabStyle;
    compact->setParent(PageControl1);
    PageControl1->tabBar()->setStyle(compact);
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

void TForm1::WireTabs() {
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
            [this] { Tray->SetShown(Act_Show_SysTray->isChecked()); });
    connect(Act_Show_MultiLines, &QAction::triggered, this,
            [this] { SetMultiLineTabs(Act_Show_MultiLines->isChecked()); });
}

void TForm1::ShowModalWindow(QWidget *window) {
    m_secondaryWindows->Show(window);
}

void TForm1::ModalWindowClosed(QWidget *window) {
    m_secondaryWindows->Closed(window);
}

QSystemTrayIcon *TForm1::TrayIcon() const {
    return Tray->Icon();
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
    // A notification still being sent is asked to stop, briefly waited for;
    // a DNS cache lookup still pending (a Start waiting for its server) ends.
    qvx::StopNotificationSenders();
    if (TDnsCache *cache = TDnsCache::Instance())
        cache->Shutdown();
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
    }
    return QMainWindow::eventFilter(watched, event);
}
