#pragma once

#include <QDialog>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TForm1;

// The options dialog "Quorvix Options": a tree of pages on the left, the page
// of the selected node on the right. Its controls carry the options, so every
// change is live: there is no apply and no cancel. Created hidden once at
// start-up, after the main window; its creation restores every setting and
// then shows the main window.
class TOptionForm final : public QDialog {
    Q_OBJECT

public:
    // mainWindow: the window whose controls, actions and menus the options
    // drive; the dialog registers itself there and takes over its settings
    // save at close. The dialog is a window of its own, not a child of it, so
    // that disabling the main window while the dialog is open leaves it usable.
    explicit TOptionForm(TForm1 *mainWindow);
    ~TOptionForm() override;

    TForm1 *MainWindow() const { return m_main; }

    // The whole catalogue of settings, from and into the per-user store.
    void LoadAllSettings();
    void SaveAllSettings();

    // Handlers of the dialog's controls.
    void OptionTreeChange(QTreeWidgetItem *node);
    void OptionTreeCollapsing(QTreeWidgetItem *node);
    void FormClose();
    void AutoFindServerClick();
    void EnterLocalServerClick();
    void LocalDNSChange();
    void PassCacheOptions();
    void Tabs_FlatClick();
    void Tabs_ClassicClick();
    void Tabs_ButtonsClick();
    void PingTrackPersistantClick();
    void PingTrackNBRepeatClick();
    void PingTrackRepeatDelayChange();
    void PingTrackRepeatNBChange();
    void PingNBChange();
    void TestNetSendClick();
    void SMTPTestClick();
    void TestDesktopNotifyClick();
    void TestNotifyCommandClick();
    void ShowComponentListChange(QListWidgetItem *item);
    // Shared by the three DNS server handlers: the cache options are on offer
    // only while there is a server to ask.
    void UpdateDNSCacheAvailability();

protected:
    void showEvent(QShowEvent *event) override;

public Q_SLOTS:
    void done(int result) override;

private:
    void FormCreate();
    void BuildPages();
    QWidget *AddPage(const char *name);
    void BuildTree();
    void ConnectHandlers();
    void BindOptionActions();
    void BindActionEffects();
    void BindCheckBox(QAbstractButton *box, QAction *action);

    QAction *Act(const char *name) const;
    QAction *MenuEntry(const QStringList &path) const;
    void ShowMenuEntry(const QStringList &path, bool visible) const;
    void SetPageControlStyle(int style);
    void UpdatePingTrackRepeat();
    void UpdateNumberOfRepeatMenu();
    void SetNotifyNetSendEnabled(bool on);
    void SetNotifySMTPEnabled(bool on);
    void SetNotifyDesktopEnabled(bool on);
    void SetNotifyCommandEnabled(bool on);
    void SetNotifyIPTrackEnabled(bool on);
    void ActivateStartPage();
    void MaxItemsChange();

    TForm1 *m_main;
    QTreeWidget *m_tree = nullptr;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_close = nullptr;

    // Controls the handlers touch; the others are found by name.
    QLineEdit *m_localDNS = nullptr;
    QLabel *m_autoFindServerInfo = nullptr;
    QLabel *m_localDNSLabel = nullptr;
    QLabel *m_localDNSTimeOutLabel = nullptr;
    QLineEdit *m_localDNSTimeOut = nullptr;
    QRadioButton *m_autoFindServer = nullptr;
    QRadioButton *m_enterLocalServer = nullptr;
    QRadioButton *m_pingTrackPersistant = nullptr;
    QRadioButton *m_pingTrackNBRepeat = nullptr;
    QLineEdit *m_pingTrackRepeatNB = nullptr;
    QLineEdit *m_pingTrackRepeatDelay = nullptr;
    QLabel *m_pingTrackRepeatDelayLabel = nullptr;
    QLineEdit *m_pingNB = nullptr;
    QListWidget *m_showComponentList = nullptr;
};
