#include "app/OptionForm.h"

#include "app/SettingsCatalogue.h"
#include "app/TForm1.h"
#include "app/ToolController.h"
#include "app/ToolTable.h"
#include "core/SysHelpers.h"
#include "notify/DesktopNotifier.h"
#include "notify/NotifyCommand.h"
#include "notify/Proceduresnotification_netsend.h"
#include "notify/Proceduresnotification_smtp.h"
#include "tabs/dns/DNSCacheWindow.h"
#include "ui/Accessibility.h"
#include "ui/DesignedSize.h"
#include "ui/ReadableColour.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kProduct = QStringLiteral("Quorvix");

QString MenuText(const QString &text) {
    QString plain = text;
    plain.remove(QLatin1Char('&'));
    return plain;
}

void SetColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

TOptionForm::TOptionForm(TForm1 *mainWindow) : QDialog(nullptr), m_main(mainWindow) {
    setObjectName(QStringLiteral("OptionForm"));
    m_main->OptionForm = this;
    m_main->Controller->OptionsWindow = this;
    m_main->OnSaveAllSettings = [this] { SaveAllSettings(); };
    setWindowTitle(QStringLiteral("Quorvix Options"));
    BuildTree();
    BuildPages();
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("CloseBtn"));
    m_close->setAutoDefault(false);

    auto *body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addWidget(m_pages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    setFixedSize(qvx::Designed(QSize(640, 470)));

    ConnectHandlers();
    BindOptionActions();
    BindActionEffects();
    qvx::NameControls(this);
    FormCreate();
}

TOptionForm::~TOptionForm() {
    if (m_main->OptionForm == this) {
        m_main->OptionForm = nullptr;
        m_main->OnSaveAllSettings = nullptr;
    }
}

void TOptionForm::LoadAllSettings() {
    qvx::settings::LoadAllSettings({m_main, this});
}

void TOptionForm::SaveAllSettings() {
    qvx::settings::SaveAllSettings({m_main, this});
}

// Creation: restore every setting, let the tabs seed what depends on them
// (histories, lists), then show the main window, which the start-up left
// hidden until its options were in place.
void TOptionForm::FormCreate() {
    if (!NetMessageChannelAvailable()) {
        if (auto *box = findChild<QCheckBox *>(QStringLiteral("UseNetSendNotification")))
            box->setEnabled(false);
        for (const char *name : {"Act_NotifyUseNetSend", "Act_NotifyIPMonitor"})
            if (QAction *action = Act(name))
                action->setEnabled(false);
    }
    m_main->Controller->BeforeSettingsRestore();
    ActivateStartPage();
    LoadAllSettings();
    m_main->Controller->SettingsRestored();
    m_tree->expandAll();
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_main->show();
}

// The window opens on the Whois page.
void TOptionForm::ActivateStartPage() {
    m_main->ShowTab(m_main->PageControl1->findChild<QWidget *>(QLatin1String(ToolRow(TTool::Whois).sheet)));
}

void TOptionForm::ConnectHandlers() {
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { OptionTreeChange(node); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &TOptionForm::OptionTreeCollapsing);
    connect(m_autoFindServer, &QRadioButton::clicked, this, &TOptionForm::AutoFindServerClick);
    connect(m_enterLocalServer, &QRadioButton::clicked, this, &TOptionForm::EnterLocalServerClick);
    connect(m_localDNS, &QLineEdit::textChanged, this, &TOptionForm::LocalDNSChange);
    connect(m_localDNSTimeOut, &QLineEdit::textChanged, this, &TOptionForm::PassCacheOptions);
    connect(findChild<QRadioButton *>(QStringLiteral("Tabs_Flat")), &QRadioButton::clicked, this,
            &TOptionForm::Tabs_FlatClick);
    connect(findChild<QRadioButton *>(QStringLiteral("Tabs_Classic")), &QRadioButton::clicked, this,
            &TOptionForm::Tabs_ClassicClick);
    connect(findChild<QRadioButton *>(QStringLiteral("Tabs_Buttons")), &QRadioButton::clicked, this,
            &TOptionForm::Tabs_ButtonsClick);
    connect(m_pingTrackPersistant, &QRadioButton::clicked, this, &TOptionForm::PingTrackPersistantClick);
    connect(m_pingTrackNBRepeat, &QRadioButton::clicked, this, &TOptionForm::PingTrackNBRepeatClick);
    connect(m_pingTrackRepeatDelay, &QLineEdit::textChanged, this, &TOptionForm::PingTrackRepeatDelayChange);
    connect(m_pingTrackRepeatNB, &QLineEdit::textChanged, this, &TOptionForm::PingTrackRepeatNBChange);
    connect(m_pingNB, &QLineEdit::textChanged, this, &TOptionForm::PingNBChange);
    connect(findChild<QLineEdit *>(QStringLiteral("MaxItems")), &QLineEdit::textChanged, this,
            &TOptionForm::MaxItemsChange);
    connect(findChild<QPushButton *>(QStringLiteral("TestNetSend")), &QPushButton::clicked, this,
            &TOptionForm::TestNetSendClick);
    connect(findChild<QPushButton *>(QStringLiteral("SMTPTest")), &QPushButton::clicked, this,
            &TOptionForm::SMTPTestClick);
    connect(findChild<QPushButton *>(QStringLiteral("TestDesktopNotify")), &QPushButton::clicked, this,
            &TOptionForm::TestDesktopNotifyClick);
    connect(findChild<QPushButton *>(QStringLiteral("TestNotifyCommand")), &QPushButton::clicked, this,
            &TOptionForm::TestNotifyCommandClick);
    connect(m_showComponentList, &QListWidget::itemChanged, this, &TOptionForm::ShowComponentListChange);
}

// Every check box of an option with a menu command shows the state of that
// command's action: executing the action anywhere moves the box, and a click
// on the box executes the action, so its effects run once whichever was used.
void TOptionForm::BindOptionActions() {
    for (const qvx::settings::Entry &e : qvx::settings::Catalogue()) {
        if (e.kind != qvx::settings::Kind::Boolean || !e.action)
            continue;
        auto *box = findChild<QCheckBox *>(QString::fromLatin1(e.control));
        QAction *action = Act(e.action);
        if (box && action)
            BindCheckBox(box, action);
    }
}

void TOptionForm::BindCheckBox(QAbstractButton *box, QAction *action) {
    // The two time list options keep their state in their check box; as
    // checkable actions they show that one state in the menus too.
    action->setCheckable(true);
    box->setChecked(action->isChecked());
    box->setEnabled(action->isEnabled());
    connect(action, &QAction::toggled, box, &QAbstractButton::setChecked);
    connect(action, &QAction::changed, box, [box, action] { box->setEnabled(action->isEnabled()); });
    connect(box, &QAbstractButton::clicked, action, [box, action](bool checked) {
        if (action->isChecked() != checked)
            action->trigger();
        // A disabled action refuses: the box goes back to the action's state.
        box->setChecked(action->isChecked());
    });
}

// Effects that follow an option's state hang on the state change of its
// action rather than on its execution, so they hold whichever way the state
// changed: menu, pop-up menu, dialog or restore.
void TOptionForm::BindActionEffects() {
    const auto onOption = [this](const char *action, auto effect) {
        QAction *a = Act(action);
        connect(a, &QAction::toggled, this, effect);
        effect(a->isChecked());
    };
    onOption("Act_IPTrackRepeat", [this](bool) { UpdatePingTrackRepeat(); });
    onOption("Act_NotifyIPMonitor", [this](bool on) { SetNotifyIPTrackEnabled(on); });
    onOption("Act_NotifyUseNetSend", [this](bool on) { SetNotifyNetSendEnabled(on); });
    onOption("Act_NotifyUseSMTP", [this](bool on) { SetNotifySMTPEnabled(on); });
    onOption("Act_NotifyUseDesktop", [this](bool on) { SetNotifyDesktopEnabled(on); });
    onOption("Act_NotifyUseCommand", [this](bool on) { SetNotifyCommandEnabled(on); });

    connect(m_main->Act_IPTrackPersistent, &QAction::toggled, this, [this](bool on) {
        if (on) {
            m_pingTrackPersistant->setChecked(true);
            PingTrackPersistantClick();
        } else {
            m_pingTrackNBRepeat->setChecked(true);
            PingTrackNBRepeatClick();
        }
    });
    UpdateNumberOfRepeatMenu();

    // The value commands write their number into the option's box.
    const auto onValue = [this](const char *action, QLineEdit *edit, const char *value) {
        if (QAction *a = Act(action))
            connect(a, &QAction::triggered, edit,
                    [edit, value] { edit->setText(QString::fromLatin1(value)); });
    };
    onValue("Act_IPTrackRepeat_10", m_pingTrackRepeatNB, "10");
    onValue("Act_IPTrackRepeat_50", m_pingTrackRepeatNB, "50");
    onValue("Act_IPTrackRepeat_100", m_pingTrackRepeatNB, "100");
    onValue("Act_IPTrackDelay_10", m_pingTrackRepeatDelay, "10");
    onValue("Act_IPTrackDelay_30", m_pingTrackRepeatDelay, "30");
    onValue("Act_IPTrackDelay_60", m_pingTrackRepeatDelay, "60");
    onValue("Act_IPTrackDelay_120", m_pingTrackRepeatDelay, "120");
    for (const char *count : {"1", "5", "10", "20", "50", "100", "500"}) {
        const QByteArray name = QByteArrayLiteral("Act_PingNB") + count;
        onValue(name.constData(), m_pingNB, count);
    }
    PingTrackRepeatDelayChange();
    PingTrackRepeatNBChange();
    PingNBChange();
}

void TOptionForm::OptionTreeChange(QTreeWidgetItem *node) {
    if (!node)
        return;
    const int page = node->data(0, Qt::UserRole).toInt();
    if (page >= 0 && page < m_pages->count())
        m_pages->setCurrentIndex(page);
}

void TOptionForm::OptionTreeCollapsing(QTreeWidgetItem *node) {
    if (node)
        node->setExpanded(true);
}

void TOptionForm::FormClose() {
    // Enabled again unless About or the version history is still shown.
    m_main->ModalWindowClosed(this);
}

void TOptionForm::AutoFindServerClick() {
    m_localDNS->setReadOnly(true);
    SetColour(m_localDNS, QPalette::Base, palette().color(QPalette::Window));
    QString server = GetLocalDNSServer();
    const qsizetype comma = server.indexOf(QLatin1Char(','));
    if (comma >= 0)
        server.truncate(comma);
    // Red or lime behind the palette's text, in a shade that the text reads on.
    SetColour(m_autoFindServerInfo, QPalette::WindowText, palette().color(QPalette::WindowText));
    if (server.isEmpty()) {
        qvx::SetReadableColour(m_autoFindServerInfo, QPalette::Window, Qt::red, QPalette::WindowText);
        m_autoFindServerInfo->setText(QStringLiteral("Couldn't find a local DNS Server"));
    } else {
        qvx::SetReadableColour(m_autoFindServerInfo, QPalette::Window, QColor(0, 255, 0),
                               QPalette::WindowText);
        m_autoFindServerInfo->setText(QStringLiteral("DNS Server found at : ") + server);
    }
    m_localDNS->setText(server);
    UpdateDNSCacheAvailability();
}

void TOptionForm::EnterLocalServerClick() {
    m_localDNS->setReadOnly(false);
    SetColour(m_localDNS, QPalette::Base, QApplication::palette().color(QPalette::Base));
    // The tooltip's colours go together: a dark palette's window text on a
    // light tooltip ground would not read.
    SetColour(m_autoFindServerInfo, QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    SetColour(m_autoFindServerInfo, QPalette::WindowText,
              QApplication::palette().color(QPalette::ToolTipText));
    m_autoFindServerInfo->setText(QStringLiteral("Be sure to enter a valid DNS IP"));
    UpdateDNSCacheAvailability();
}

void TOptionForm::LocalDNSChange() {
    UpdateDNSCacheAvailability();
    PassCacheOptions();
}

// Every tool resolves through the one DNS cache: it asks the server and waits
// the time-out that this page shows, from the restore on and at every edit.
void TOptionForm::PassCacheOptions() {
    TTDNSCache *cache = m_main && m_main->TDNSCache ? m_main->TDNSCache : TTDNSCache::Instance();
    if (!cache)
        return;
    cache->SetLocalDNS(m_localDNS->text());
    bool ok = false;
    const int ms = m_localDNSTimeOut->text().trimmed().toInt(&ok);
    // A text that is no whole number keeps the cache's own time-out.
    if (ok)
        cache->SetLocalDNSTimeOut(ms);
}

void TOptionForm::UpdateDNSCacheAvailability() {
    const bool available = !m_localDNS->text().isEmpty();
    // The check boxes follow their actions.
    for (const char *name : {"Act_DNS_CACHE_Whois", "Act_DNS_CACHE_Finger", "Act_DNS_CACHE_Ping",
                             "Act_DNS_CACHE_Tracert", "Act_DNS_CACHE_Time"}) {
        QAction *action = Act(name);
        if (!available)
            action->setChecked(false);
        action->setEnabled(available);
    }
    m_localDNSLabel->setEnabled(available);
    m_localDNSTimeOutLabel->setEnabled(available);
    m_localDNSTimeOut->setEnabled(available);
    // The DNS tab takes the server into its empty server box.
    m_main->Controller->OptionChanged("DNS Cache", "LocalDNS");
}

void TOptionForm::Tabs_FlatClick() {
    m_main->SetTabStyle(TTabStyle::Flat);
}

void TOptionForm::Tabs_ClassicClick() {
    m_main->SetTabStyle(TTabStyle::Classic);
}

void TOptionForm::Tabs_ButtonsClick() {
    m_main->SetTabStyle(TTabStyle::Buttons);
}

// The main window keeps the histories at this length. The box is read as the
// user types; what is no number (or below zero) leaves the designed length.
void TOptionForm::MaxItemsChange() {
    bool ok = false;
    const int items = findChild<QLineEdit *>(QStringLiteral("MaxItems"))->text().toInt(&ok);
    m_main->Controller->MaxItems = ok && items >= 0 ? items : 15;
}

void TOptionForm::PingTrackPersistantClick() {
    m_main->Act_IPTrackPersistent->setChecked(true);
    UpdatePingTrackRepeat();
}

void TOptionForm::PingTrackNBRepeatClick() {
    m_main->Act_IPTrackPersistent->setChecked(false);
    UpdatePingTrackRepeat();
}

// With re-pinging off, neither the delay nor the repeat choice applies; the
// number of rounds applies only to a monitor that is not persistent.
void TOptionForm::UpdatePingTrackRepeat() {
    auto *repeat = findChild<QCheckBox *>(QStringLiteral("RepeatPingTrack"));
    const bool repeating = !repeat || repeat->isChecked();
    m_pingTrackRepeatDelayLabel->setEnabled(repeating);
    m_pingTrackRepeatDelay->setEnabled(repeating);
    m_pingTrackPersistant->setEnabled(repeating);
    m_pingTrackNBRepeat->setEnabled(repeating);
    m_pingTrackRepeatNB->setEnabled(repeating && m_pingTrackNBRepeat->isChecked());
    UpdateNumberOfRepeatMenu();
}

// The IP monitor's pop-up offers a number of rounds only when not persistent.
void TOptionForm::UpdateNumberOfRepeatMenu() {
    m_main->Controller->OptionChanged("IP Monitor", "PingTrackPersistant");
}

void TOptionForm::PingTrackRepeatDelayChange() {
    if (QAction *current = Act("Act_IPTrackDelayVal"))
        current->setText(m_pingTrackRepeatDelay->text());
}

void TOptionForm::PingTrackRepeatNBChange() {
    if (QAction *current = Act("Act_IPTrackRepeatVal"))
        current->setText(m_pingTrackRepeatNB->text());
}

void TOptionForm::PingNBChange() {
    if (QAction *current = Act("Act_PingCurrVal"))
        current->setText(m_pingNB->text());
}

void TOptionForm::SetNotifyNetSendEnabled(bool on) {
    for (const char *name : {"LabelNetSendHost", "NetSendHost", "TestNetSend"})
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setEnabled(on);
}

void TOptionForm::SetNotifySMTPEnabled(bool on) {
    for (const char *name : {"LabelSMTPHost", "SMTPHost", "LabelSMTPPort", "SMTPPort", "LabelSMTPFrom",
                             "SMTPFrom", "LabelSMTPTo", "SMTPTo", "SMTPTest"})
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setEnabled(on);
}

void TOptionForm::SetNotifyDesktopEnabled(bool on) {
    if (auto *w = findChild<QWidget *>(QStringLiteral("TestDesktopNotify")))
        w->setEnabled(on);
}

void TOptionForm::SetNotifyCommandEnabled(bool on) {
    for (const char *name : {"LabelNotifyCommand", "NotifyCommand", "TestNotifyCommand"})
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setEnabled(on);
}

void TOptionForm::SetNotifyIPTrackEnabled(bool on) {
    for (const char *name : {"LabelNotifyIPTrackTimeout", "NotifyIPTrackTimeout"})
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setEnabled(on);
}

// The tests send with what the page shows; an unusable box is named on the
// page instead, and nothing is sent. Their outcome is not reported.
void TOptionForm::TestNetSendClick() {
    auto *message = findChild<QLabel *>(QStringLiteral("NotifyTestMessage"));
    const QString host = findChild<QLineEdit *>(QStringLiteral("NetSendHost"))->text().trimmed();
    if (host.isEmpty()) {
        message->setText(QStringLiteral("Enter the host to send the message to."));
        return;
    }
    message->clear();
    NetSendThread(kProduct, host, QStringLiteral("Net Send test message from Quorvix"));
}

void TOptionForm::SMTPTestClick() {
    auto *message = findChild<QLabel *>(QStringLiteral("NotifyTestMessage"));
    const auto text = [this](const char *name) {
        return findChild<QLineEdit *>(QString::fromLatin1(name))->text();
    };
    QStringList missing;
    if (text("SMTPHost").trimmed().isEmpty())
        missing << QStringLiteral("the SMTP host");
    if (text("SMTPFrom").trimmed().isEmpty())
        missing << QStringLiteral("the From address");
    if (text("SMTPTo").trimmed().isEmpty())
        missing << QStringLiteral("the To address");
    if (!missing.isEmpty()) {
        message->setText(QStringLiteral("Enter %1 first.").arg(missing.join(QStringLiteral(", "))));
        return;
    }
    if (!MailPortUsable(text("SMTPPort"))) {
        message->setText(QStringLiteral("The SMTP port must be a number from 1 to 65535 (empty means 25)."));
        return;
    }
    message->clear();
    MailSendThread(text("SMTPFrom"), kProduct, text("SMTPTo"),
                   QStringLiteral("Email test message from Quorvix"), QStringLiteral("Test Message"),
                   text("SMTPHost"), text("SMTPPort"));
}

void TOptionForm::ShowComponentListChange(QListWidgetItem *item) {
    const int index = m_showComponentList->row(item);
    if (index < 0 || index >= qvx::settings::ComponentCount)
        return;
    const bool shown = item->checkState() == Qt::Checked;
    const TToolRow &row = ToolTable()[size_t(index)];
    // A hidden tool keeps its page (and its settings), only its tab goes.
    QTabWidget *tabs = m_main->PageControl1;
    const int tab = tabs->indexOf(m_main->Tab(row.tool));
    if (tab >= 0)
        tabs->setTabVisible(tab, shown);
    ShowMenuEntry({QStringLiteral("Windows"), QString::fromLatin1(row.title)}, shown);
    for (const TExportRow &exportRow : row.exports)
        if (exportRow.action)
            if (QAction *action = Act(exportRow.action))
                ShowMenuEntry({QStringLiteral("File"), QStringLiteral("Save..."), MenuText(action->text())},
                              shown);
    if (row.optionsMenu)
        ShowMenuEntry({QStringLiteral("Options"), QString::fromLatin1(row.optionsMenu)}, shown);
    // Ping and the IP monitor share the Options "Ping" submenu.
    if (m_showComponentList->count() >= 9) {
        const bool pingOptions =
            m_showComponentList->item(TabIndex(TTool::PingTrack))->checkState() == Qt::Checked ||
            m_showComponentList->item(TabIndex(TTool::Ping))->checkState() == Qt::Checked;
        ShowMenuEntry({QStringLiteral("Options"), QStringLiteral("Ping")}, pingOptions);
    }
}

QAction *TOptionForm::Act(const char *name) const {
    return m_main->Action(QString::fromLatin1(name));
}

// A menu entry by the captions on its way from the menu bar, accelerators
// left out.
QAction *TOptionForm::MenuEntry(const QStringList &path) const {
    QList<QAction *> entries = m_main->menuBar()->actions();
    QAction *found = nullptr;
    for (const QString &caption : path) {
        found = nullptr;
        for (QAction *entry : entries) {
            if (MenuText(entry->text()) == caption) {
                found = entry;
                break;
            }
        }
        if (!found)
            return nullptr;
        entries = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

void TOptionForm::ShowMenuEntry(const QStringList &path, bool visible) const {
    if (QAction *entry = MenuEntry(path))
        entry->setVisible(visible);
}

void TOptionForm::showEvent(QShowEvent *event) {
    move(m_main->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

// Every way of closing the dialog (its button, the window's close box,
// Escape) ends here.
void TOptionForm::done(int result) {
    QDialog::done(result);
    FormClose();
}

// The desktop's and the command's tests say how they went: nothing else
// would tell a user why no notification appeared.
void TOptionForm::TestDesktopNotifyClick() {
    auto *message = findChild<QLabel *>(QStringLiteral("NotifyTestMessage"));
    message->clear();
    DesktopNotify(QStringLiteral("Desktop notification test message from Quorvix"), message,
                  [message](const QString &failure) {
                      message->setText(failure.isEmpty()
                                           ? QStringLiteral("The desktop took the test notification.")
                                           : QStringLiteral("No desktop notification: ") + failure);
                  });
}

void TOptionForm::TestNotifyCommandClick() {
    auto *message = findChild<QLabel *>(QStringLiteral("NotifyTestMessage"));
    const QString command = findChild<QLineEdit *>(QStringLiteral("NotifyCommand"))->text();
    if (NotifyCommandLine(command, QString()).isEmpty()) {
        message->setText(QStringLiteral("Enter the command to run."));
        return;
    }
    message->clear();
    CommandSendThread(command, QStringLiteral("Command test message from Quorvix"), message,
                      [message](const TCommandOutcome &outcome) {
                          message->setText(QStringLiteral("The test command ") + outcome.Describe() +
                                           QLatin1Char('.'));
                      });
}
