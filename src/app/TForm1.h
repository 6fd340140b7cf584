#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>

class QAbstractButton;
class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTabWidget;
class TAnimate;
class TDnsQuery;
class TListView;
class TStatusBar;
class TToolThread;
class TWSocket;
class TWhoisTab;
class TFingerTab;
class TDNSTab;
class TPingTrackTab;
class TPingTab;
class TTraceTab;
class TPortScanTab;
class TIPScanTab;
class TNetStatTab;
class TTimeTab;
class TPortScanFullDataForm;
class TTDNSCache;
class TVHForm;
class TFormAbout;
class TOptionForm;

// The threaded tools, in the order in which the registry is walked (caption,
// close check).
enum class TTool { Whois, Finger, PortScan, Trace, Ping, PingTrack, IPScan, NetStat };
inline constexpr int ToolCount = 8;

// The look of the page control's tabs (options dialog, "Display Tabs in :").
enum class TTabStyle { Flat, Classic, Buttons };

// The main window: one tab per tool, the menus and actions, and the tool
// controller that every tab's Start, Stop and Clear go through.
class TForm1 final : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    QTabWidget *PageControl1 = nullptr;
    TWhoisTab *TabSheet1 = nullptr;
    TFingerTab *TabSheet2 = nullptr;
    TDNSTab *TabSheet15 = nullptr;
    TPingTrackTab *TabSheet14 = nullptr;
    TPingTab *TabSheet8 = nullptr;
    TTraceTab *TabSheet4 = nullptr;
    TPortScanTab *TabSheet3 = nullptr;
    TIPScanTab *TabSheet11 = nullptr;
    TNetStatTab *TabSheet6 = nullptr;
    TTimeTab *TabSheet18 = nullptr;

    // The secondary windows, created after this one and handed over by the
    // start-up; null where a window does not exist (tests).
    TPortScanFullDataForm *PortScanFullDataForm = nullptr;
    TTDNSCache *TDNSCache = nullptr;
    TVHForm *VHForm = nullptr;
    TFormAbout *FormAbout = nullptr;
    TOptionForm *OptionForm = nullptr;

    // Running-thread registry: the worker of each threaded tool, or null. The
    // registry does not own the workers; a worker that freed itself reads as
    // null.
    QPointer<TToolThread> WhoisThread;
    QPointer<TToolThread> FingerThread;
    QPointer<TToolThread> PortScanThread;
    QPointer<TToolThread> TraceThread;
    QPointer<TToolThread> PingThread;
    QPointer<TToolThread> PingTrackThread;
    QPointer<TToolThread> IPScanThread;
    QPointer<TToolThread> NetStatThread;
    QPointer<TToolThread> &Slot(TTool tool);

    // The DNS tab's components, kept for the whole run: the query component
    // of its advanced query types and the socket whose system-resolver
    // lookups serve the simple ones. Their completion events come to the
    // handlers below.
    TDnsQuery *DnsQuery1 = nullptr;
    TWSocket *WSocketDNS = nullptr;
    void DnsQuery1RequestDone(quint16 error);
    void WSocketDNSDnsLookupDone(int error);

    // "Number of items in list": the length of every drop-down history.
    int MaxItems = 15;

    // The close handler's settings save; empty until the settings are kept.
    std::function<void()> OnSaveAllSettings;
    // Makes the worker of a tool whose tab has no worker of its own yet; the
    // tab's Start gives up when this is empty or returns null.
    std::function<TToolThread *(TTool)> WorkerFactory;
    TToolThread *MakeWorker(TTool tool) const;

    // The action list, by name ("Act_PingClear"), and the ones the window
    // itself acts on.
    QAction *Action(const QString &name) const;
    QList<QAction *> AllActions() const { return m_actionList; }
    QAction *Act_EXIT = nullptr;
    QAction *Act_Show_Options = nullptr;
    QAction *Act_Show_VersionH = nullptr;
    QAction *Act_Show_About = nullptr;
    QAction *Act_Show_Email2support = nullptr;
    QAction *Act_Show_Web_Corvalent = nullptr;
    QAction *Act_Show_Web_QVX = nullptr;
    QAction *Act_Show_Web_Version = nullptr;
    QAction *Act_Show_SysTray = nullptr;
    QAction *Act_Show_MultiLines = nullptr;
    QAction *Act_WhoisBS = nullptr;
    QAction *Act_WhoisClear = nullptr;
    QAction *Act_PingClear = nullptr;
    QAction *Act_TracertClear = nullptr;
    QAction *Act_PortScanClear = nullptr;
    QAction *Act_IPScanClear = nullptr;
    QAction *Act_IPTrackClear = nullptr;
    QAction *Act_IPTrackPersistent = nullptr;
    QAction *Act_PortScanFullDATADisplay = nullptr;

    // Menus: the main menu, the pop-up menu of each tab and the tray's.
    QMenu *File1 = nullptr;
    QMenu *Save1 = nullptr;
    QMenu *Options1 = nullptr;
    QMenu *Windows1 = nullptr;
    QMenu *Information1 = nullptr;
    QMenu *WhoisPopup = nullptr;
    QMenu *FingerPopup = nullptr;
    QMenu *DNSPopup = nullptr;
    QMenu *PingTrackPopup = nullptr;
    QMenu *PingPopup = nullptr;
    QMenu *TracePopup = nullptr;
    QMenu *PortScanPopup = nullptr;
    QMenu *IPScanPopup = nullptr;
    QMenu *NetStatPopup = nullptr;
    QMenu *TimePopup = nullptr;
    QMenu *TrayPopup = nullptr;
    // The IP Monitor entry "Number of Repeat to do", enabled only when not
    // persistent.
    QMenu *PingTrackRepeatMenu = nullptr;
    // The tray icon exists only once it has been shown.
    QSystemTrayIcon *TrayIcon() const { return m_trayIcon; }

    // The state of an option check box of the options dialog that no action
    // mirrors; `designed` while the dialog has no such box.
    bool OptionChecked(const char *checkBoxName, bool designed) const;
    // The text of an edit box of the options dialog (a time-out, a server);
    // `designed` while the dialog has no such box.
    QString OptionText(const char *editName, const QString &designed) const;

    // The common pre-start check. `hostBox` may be null (no host to check),
    // `statusBar` null or `statusPanel` negative (no panel). True when the
    // Start may go on.
    bool CheckStartInput(QComboBox *hostBox, bool autoClear, QAbstractButton *clearButton,
                         TStatusBar *statusBar, int statusPanel, TAnimate *animation);

    // Running switches: inputs and Clear disabled, Start hidden, Stop shown
    // while running; the reverse when idle.
    void SetWhoisRunning(bool running);
    void SetFingerRunning(bool running);
    void SetPortScanRunning(bool running);
    void SetTraceRunning(bool running);
    void SetPingRunning(bool running);
    void SetPingTrackRunning(bool running);
    void SetIPScanRunning(bool running);
    void SetTimeRunning(bool running);
    void SetRunning(TTool tool, bool running);

    // On-terminate handlers of the workers (main thread); a Start that gives
    // up after switching its tab to running calls them too.
    void WhoisThreadDone() { ThreadDone(TTool::Whois); }
    void FingerThreadDone() { ThreadDone(TTool::Finger); }
    void PortScanThreadDone() { ThreadDone(TTool::PortScan); }
    void TraceThreadDone() { ThreadDone(TTool::Trace); }
    void PingThreadDone() { ThreadDone(TTool::Ping); }
    void PingTrackThreadDone() { ThreadDone(TTool::PingTrack); }
    void IPScanThreadDone() { ThreadDone(TTool::IPScan); }
    void ThreadDone(TTool tool);

    void UpdateRunningCaption();
    void SetMainCaption(const QString &runningList);
    void AddToHistory(QComboBox *box);
    static void StopAnimation(TAnimate *animation);
    void SetDNSInputMode(bool showHost, bool showIP, bool showHostIP, bool serverEnabled);

    // The end of every Start: registers the worker in the tool's slot, gives
    // it the tab's status bar, panels and list (where it has none yet) and the
    // tool's on-terminate handler, resumes it and rewrites the caption. A null
    // worker gives up: the tab returns to idle.
    void StartWorker(TTool tool, TToolThread *worker);
    // The common Stop: disables Stop; asks a running worker to end and wakes it.
    void StopWorker(TTool tool);
    QPushButton *StopButton(TTool tool) const;
    QPushButton *StartButton(TTool tool) const;

    // Stops every running tool and waits for each, still serving hand-offs.
    void CloseCheck();
    void SaveAllSettings();

    void SetMultiLineTabs(bool multiLine);
    void SetTabStyle(TTabStyle style);
    // Makes the tab the active page ("Windows" menu).
    void ShowTab(QWidget *tab);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ToolControls {
        QPushButton *start = nullptr;
        QPushButton *stop = nullptr;
        TAnimate *animation = nullptr;
        TStatusBar *statusBar = nullptr;
        int statusPanel = -1;
        int resolvedPanel = -1;
        // The list the worker fills in arrival order (sorting off meanwhile).
        TListView *list = nullptr;
        // Boxes whose history grows when the worker succeeded.
        QComboBox *history[2] = {nullptr, nullptr};
        // Rows still waiting for a reverse name get a final text at the end.
        bool finishReverseNames = false;
    };

    void FormCreate();
    void CreateTabs();
    void CreateActions();
    void CreateMenus();
    void CreatePopupMenus();
    void WireTabs();
    void WireEnterKeys();
    void WireActions();
    void CreateDNSComponents();
    void ShowModalWindow(QWidget *window);
    void ShowSysTray(bool show);
    ToolControls &Controls(TTool tool) { return m_tools[size_t(tool)]; }
    const ToolControls &Controls(TTool tool) const { return m_tools[size_t(tool)]; }

    QHash<QString, QAction *> m_actions;
    QList<QAction *> m_actionList;
    std::array<ToolControls, ToolCount> m_tools;
    // Input boxes in which Enter clicks their tab's Start.
    QHash<QObject *, QAbstractButton *> m_enterStarts;
    QSystemTrayIcon *m_trayIcon = nullptr;
};
