#pragma once

#include "app/ToolTable.h"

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
class TExportController;
class TSecondaryWindows;
class TToolController;
class TTray;
class TToolTab;
class TToolThread;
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

    // The tool controller: registry, Start / Stop / end of a run, caption,
    // histories, close check. The tabs see it only as their tool host.
    TToolController *Controller = nullptr;
    // The export actions and their one save dialog (ExportDialog).
    TExportController *Exports = nullptr;
    // The tray icon, shown while "Display in system tray" is checked.
    TTray *Tray = nullptr;
    // The registry slot of a threaded tool: its running worker or null.
    QPointer<TToolThread> &Slot(TTool tool);
    // The tab of a tool, from the table of tools.
    TToolTab *Tab(TTool tool) const;

    // The close handler's settings save; empty until the settings are kept.
    std::function<void()> OnSaveAllSettings;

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

    // Menus: the main menu and the tray's; each tab carries its own pop-up.
    QMenu *File1 = nullptr;
    QMenu *Save1 = nullptr;
    QMenu *Options1 = nullptr;
    QMenu *Windows1 = nullptr;
    QMenu *Information1 = nullptr;
    QMenu *TrayPopup = nullptr;
    // The tray icon exists only once it has been shown.
    QSystemTrayIcon *TrayIcon() const;

    // Running switches: inputs and Clear disabled, Start hidden, Stop shown
    // while running; the reverse when idle. Each tab carries its own.
    void SetWhoisRunning(bool running) { SetRunning(TTool::Whois, running); }
    void SetFingerRunning(bool running) { SetRunning(TTool::Finger, running); }
    void SetPortScanRunning(bool running) { SetRunning(TTool::PortScan, running); }
    void SetTraceRunning(bool running) { SetRunning(TTool::Trace, running); }
    void SetPingRunning(bool running) { SetRunning(TTool::Ping, running); }
    void SetPingTrackRunning(bool running) { SetRunning(TTool::PingTrack, running); }
    void SetIPScanRunning(bool running) { SetRunning(TTool::IPScan, running); }
    void SetTimeRunning(bool running) { SetRunning(TTool::Time, running); }
    void SetRunning(TTool tool, bool running);

    // On-terminate handlers of the workers (main thread): they act on the
    // worker registered for the tool.
    void WhoisThreadDone() { ThreadDone(TTool::Whois); }
    void FingerThreadDone() { ThreadDone(TTool::Finger); }
    void PortScanThreadDone() { ThreadDone(TTool::PortScan); }
    void TraceThreadDone() { ThreadDone(TTool::Trace); }
    void PingThreadDone() { ThreadDone(TTool::Ping); }
    void PingTrackThreadDone() { ThreadDone(TTool::PingTrack); }
    void IPScanThreadDone() { ThreadDone(TTool::IPScan); }
    void ThreadDone(TTool tool);

    void UpdateRunningCaption();
    void AddToHistory(QComboBox *box);

    // Stops every running tool and waits for each, still serving hand-offs.
    void CloseCheck();
    void SaveAllSettings();

    void SetMultiLineTabs(bool multiLine);
    void SetTabStyle(TTabStyle style);
    // Makes the tab the active page ("Windows" menu).
    void ShowTab(QWidget *tab);
    // Options, About or the version history shown over this window, which
    // stays disabled until the last of them has closed.
    void ShowModalWindow(QWidget *window);
    void ModalWindowClosed(QWidget *window);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void CreateTabs();
    void CreateActions();
    void WireTabs();
    void WireEnterKeys();
    void WireActions();

    QHash<QString, QAction *> m_actions;
    QList<QAction *> m_actionList;
    // Input boxes in which Enter clicks their tab's Start.
    QHash<QObject *, QAbstractButton *> m_enterStarts;
    TSecondaryWindows *m_secondaryWindows = nullptr;
};
