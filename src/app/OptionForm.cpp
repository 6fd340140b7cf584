#include "app/OptionForm.h"

#include "app/SettingsCatalogue.h"
#include "app/SysHelpers.h"
#include "notify/Proceduresnotification_netsend.h"
#include "notify/Proceduresnotification_smtp.h"
#include "time/Timeservlist.h"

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

// The ten whois servers that seed the Whois server history, in this order:
// the American, routing, Asia-Pacific and experimental IPv6 registries, the
// European registry, the United Kingdom, Switzerland and France, then two for
// the generic top-level domains.
const char *const kWhoisServers[] = {
    "whois.arin.net", "whois.radb.net", "whois.apnic.net", "whois.6bone.net",    "whois.ripe.net",
    "whois.nic.uk",   "whois.nic.ch",   "whois.nic.fr",    "whois.internic.net", "whois.verisign-grs.com",
};

// What one component of the interface shows or hides with its check.
struct Component {
    const char *sheet;
    const char *windowsEntry;
    std::initializer_list<const char *> saveEntries;
    const char *optionsEntry; // null: the tool has no submenu of its own
};
const Component kComponents[qvx::settings::ComponentCount] = {
    {"TabSheet1", "Whois", {"Export Whois result..."}, "Whois"},
    {"TabSheet2", "Finger", {"Export Finger result..."}, nullptr},
    {"TabSheet15", "DNS", {"Export DNS result...", "Export DNS DUMP result..."}, nullptr},
    {"TabSheet14", "IP Monitor", {"Export IP Monitor result..."}, nullptr},
    {"TabSheet8", "Ping", {"Export Ping result..."}, nullptr},
    {"TabSheet4", "Trace Route", {"Export Trace Route result..."}, "Trace Route"},
    {"TabSheet3", "Port Scan", {"Export Port Scan result..."}, "Port Scan"},
    {"TabSheet11", "IP Scan", {"Export IP Scan result..."}, "IP Scan"},
    {"TabSheet6", "Net Stats", {}, "Net Stats"},
    {"TabSheet18", "Time", {}, nullptr},
};
constexpr int kIPMonitorItem = 3;
constexpr int kPingItem = 4;

enum PageControlStyle { StyleFlatButtons, StyleClassicTabs, StyleButtons };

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

// The tab widget that holds a page, and the page's index in it.
QTabWidget *TabsOf(QWidget *page, int *index) {
    for (QWidget *w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            *index = tabs->indexOf(page);
            if (*index >= 0)
                return tabs;
        }
    }
    return nullptr;
}

} // namespace

TOptionForm::TOptionForm(QWidget *mainWindow) : QDialog(nullptr), m_main(mainWindow) {
    setObjectName(QStringLiteral("OptionForm"));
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
    setFixedSize(640, 470);

    ConnectHandlers();
    BindOptionActions();
    BindActionEffects();
    FormCreate();
}

TOptionForm::~TOptionForm() = default;

void TOptionForm::LoadAllSettings() {
    qvx::settings::LoadAllSettings({m_main, this});
}

void TOptionForm::SaveAllSettings() {
    qvx::settings::SaveAllSettings({m_main, this});
}

// Creation: restore every setting, seed the histories, then show the main
// window, which the start-up left hidden until its options were in place.
void TOptionForm::FormCreate() {
    if (!NetMessageChannelAvailable()) {
        if (auto *box = findChild<QCheckBox *>(QStringLiteral("UseNetSendNotification")))
            box->setEnabled(false);
        for (const char *name : {"Act_NotifyUseNetSend", "Act_NotifyIPMonitor"})
            if (QAction *action = Act(name))
                action->setEnabled(false);
    }
    if (auto *classC = qobject_cast<QRadioButton *>(MainControl("RC")))
        classC->click();
    ActivateStartPages();
    LoadAllSettings();
    SeedWhoisServers();
    SeedTimeServers();
    m_tree->expandAll();
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    if (m_main)
        m_main->show();
}

void TOptionForm::ActivateStartPages() {
    for (const char *sheet : {"TabSheet1", "TabSheet12", "TabSheet7"}) {
        int index = -1;
        if (QTabWidget *tabs = TabsOf(MainControl(sheet), &index))
            tabs->setCurrentIndex(index);
    }
}

void TOptionForm::SeedWhoisServers() {
    auto *box = qobject_cast<QComboBox *>(MainControl("WhoisCB2"));
    if (!box)
        return;
    for (const char *server : kWhoisServers) {
        box->setEditText(QString::fromLatin1(server));
        AddToHistory(box);
    }
}

void TOptionForm::SeedTimeServers() {
    const QStringList &servers = Timeservlist::TimeServers();
    auto *loadList = findChild<QCheckBox *>(QStringLiteral("TIME_LoadList"));
    auto *combo = qobject_cast<QComboBox *>(MainControl("TimeServer"));
    if (loadList && loadList->isChecked() && combo && combo->count() == 0) {
        const QString text = combo->currentText();
        combo->addItems(servers);
        combo->setEditText(text);
    }
    auto *addAuto = findChild<QCheckBox *>(QStringLiteral("TIME_AddListAuto"));
    auto *list = qobject_cast<QTreeWidget *>(MainControl("lvTime"));
    if (addAuto && addAuto->isChecked() && list && list->topLevelItemCount() == 0) {
        list->clear();
        for (const QString &server : servers) {
            auto *row = new QTreeWidgetItem(list, {server, {}, {}, {}, {}});
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(0, Qt::Checked);
        }
    }
}

void TOptionForm::ConnectHandlers() {
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { OptionTreeChange(node); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &TOptionForm::OptionTreeCollapsing);
    connect(m_autoFindServer, &QRadioButton::clicked, this, &TOptionForm::AutoFindServerClick);
    connect(m_enterLocalServer, &QRadioButton::clicked, this, &TOptionForm::EnterLocalServerClick);
    connect(m_localDNS, &QLineEdit::textChanged, this, &TOptionForm::LocalDNSChange);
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
    connect(findChild<QPushButton *>(QStringLiteral("TestNetSend")), &QPushButton::clicked, this,
            &TOptionForm::TestNetSendClick);
    connect(findChild<QPushButton *>(QStringLiteral("SMTPTest")), &QPushButton::clicked, this,
            &TOptionForm::SMTPTestClick);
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

// Effects that follow an option's state: they hang on the state change of
// the action (or of the check box while the window has no such action), so a
// change made by code, such as the cache options going off without a server,
// keeps them right as well.
void TOptionForm::BindActionEffects() {
    const auto onOption = [this](const char *action, const char *box, auto effect) {
        if (QAction *a = Act(action)) {
            connect(a, &QAction::toggled, this, effect);
            effect(a->isChecked());
        } else if (auto *b = findChild<QCheckBox *>(QString::fromLatin1(box))) {
            connect(b, &QCheckBox::toggled, this, effect);
            effect(b->isChecked());
        }
    };
    onOption("Act_WhoisBS", "WhoisBS", [this](bool on) {
        if (QWidget *server = MainControl("WhoisCB2"))
            server->setEnabled(!on);
    });
    onOption("Act_PortScanFullDATADisplay", "PortScanFullDataDisplay", [](bool on) {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->inherits("TPortScanFullDataForm"))
                window->setVisible(on);
    });
    onOption("Act_IPTrackRepeat", "RepeatPingTrack", [this](bool) { UpdatePingTrackRepeat(); });
    onOption("Act_NotifyIPMonitor", "NotifyIPTrack", [this](bool on) { SetNotifyIPTrackEnabled(on); });
    onOption("Act_NotifyUseNetSend", "UseNetSendNotification",
             [this](bool on) { SetNotifyNetSendEnabled(on); });
    onOption("Act_NotifyUseSMTP", "UseSMTPNotification", [this](bool on) { SetNotifySMTPEnabled(on); });

    if (QAction *persistent = Act("Act_IPTrackPersistent")) {
        connect(persistent, &QAction::toggled, this, [this](bool on) {
            if (on) {
                m_pingTrackPersistant->setChecked(true);
                PingTrackPersistantClick();
            } else {
                m_pingTrackNBRepeat->setChecked(true);
                PingTrackNBRepeatClick();
            }
        });
    }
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
    if (m_main)
        m_main->setEnabled(true);
}

void TOptionForm::AutoFindServerClick() {
    m_localDNS->setReadOnly(true);
    SetColour(m_localDNS, QPalette::Base, palette().color(QPalette::Window));
    QString server = GetLocalDNSServer();
    const qsizetype comma = server.indexOf(QLatin1Char(','));
    if (comma >= 0)
        server.truncate(comma);
    if (server.isEmpty()) {
        SetColour(m_autoFindServerInfo, QPalette::Window, Qt::red);
        m_autoFindServerInfo->setText(QStringLiteral("Couldn't find a local DNS Server"));
    } else {
        SetColour(m_autoFindServerInfo, QPalette::Window, QColor(0, 255, 0));
        m_autoFindServerInfo->setText(QStringLiteral("DNS Server found at : ") + server);
    }
    m_localDNS->setText(server);
    UpdateDNSCacheAvailability();
}

void TOptionForm::EnterLocalServerClick() {
    m_localDNS->setReadOnly(false);
    SetColour(m_localDNS, QPalette::Base, QApplication::palette().color(QPalette::Base));
    SetColour(m_autoFindServerInfo, QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    m_autoFindServerInfo->setText(QStringLiteral("Be sure to enter a valid DNS IP"));
    UpdateDNSCacheAvailability();
}

void TOptionForm::LocalDNSChange() {
    UpdateDNSCacheAvailability();
}

void TOptionForm::UpdateDNSCacheAvailability() {
    const bool available = !m_localDNS->text().isEmpty();
    const std::pair<const char *, const char *> options[] = {
        {"Act_DNS_CACHE_Whois", "DNSCacheWhois"}, {"Act_DNS_CACHE_Finger", "DNSCacheFinger"},
        {"Act_DNS_CACHE_Ping", "DNSCachePing"},   {"Act_DNS_CACHE_Tracert", "DNSCacheTracert"},
        {"Act_DNS_CACHE_Time", "DNSCacheTime"},
    };
    for (const auto &[actionName, boxName] : options) {
        // The check box follows its action; without one it carries the option.
        QAction *action = Act(actionName);
        QAbstractButton *box = findChild<QCheckBox *>(QString::fromLatin1(boxName));
        if (action) {
            if (!available)
                action->setChecked(false);
            action->setEnabled(available);
        } else if (box) {
            if (!available)
                box->setChecked(false);
            box->setEnabled(available);
        }
    }
    m_localDNSLabel->setEnabled(available);
    m_localDNSTimeOutLabel->setEnabled(available);
    m_localDNSTimeOut->setEnabled(available);
    if (!available)
        return;
    auto *server = qobject_cast<QComboBox *>(MainControl("DNSCB_DNS"));
    if (server && server->currentText().isEmpty())
        server->setEditText(m_localDNS->text());
}

void TOptionForm::Tabs_FlatClick() {
    SetPageControlStyle(StyleFlatButtons);
}

void TOptionForm::Tabs_ClassicClick() {
    SetPageControlStyle(StyleClassicTabs);
}

void TOptionForm::Tabs_ButtonsClick() {
    SetPageControlStyle(StyleButtons);
}

void TOptionForm::SetPageControlStyle(int style) {
    auto *tabs = qobject_cast<QTabWidget *>(MainControl("PageControl1"));
    if (!tabs)
        return;
    switch (style) {
    case StyleFlatButtons:
        tabs->setDocumentMode(true);
        tabs->tabBar()->setStyleSheet(QStringLiteral(
            "QTabBar::tab { border: none; padding: 4px 10px; margin: 1px; background: transparent; }"
            "QTabBar::tab:selected { background: palette(midlight); }"
            "QTabBar::tab:hover { background: palette(light); }"));
        break;
    case StyleClassicTabs:
        tabs->setDocumentMode(false);
        tabs->tabBar()->setStyleSheet(QString());
        break;
    case StyleButtons:
        tabs->setDocumentMode(true);
        tabs->tabBar()->setStyleSheet(QStringLiteral(
            "QTabBar::tab { border: 1px solid palette(dark); border-radius: 3px; padding: 4px 10px;"
            " margin: 2px; background: palette(button); }"
            "QTabBar::tab:selected { background: palette(mid); }"));
        break;
    default:
        break;
    }
}

void TOptionForm::PingTrackPersistantClick() {
    if (QAction *persistent = Act("Act_IPTrackPersistent"))
        persistent->setChecked(true);
    UpdatePingTrackRepeat();
}

void TOptionForm::PingTrackNBRepeatClick() {
    if (QAction *persistent = Act("Act_IPTrackPersistent"))
        persistent->setChecked(false);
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

void TOptionForm::UpdateNumberOfRepeatMenu() {
    QAction *persistent = Act("Act_IPTrackPersistent");
    if (!persistent || !m_main)
        return;
    const bool enabled = !persistent->isChecked();
    for (QMenu *menu : m_main->findChildren<QMenu *>())
        if (MenuText(menu->title()) == QLatin1String("Number of Repeat to do"))
            menu->menuAction()->setEnabled(enabled);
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

void TOptionForm::SetNotifyIPTrackEnabled(bool on) {
    for (const char *name : {"LabelNotifyIPTrackTimeout", "NotifyIPTrackTimeout"})
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setEnabled(on);
}

void TOptionForm::TestNetSendClick() {
    auto *host = findChild<QLineEdit *>(QStringLiteral("NetSendHost"));
    NetSendThread(kProduct, host->text(), QStringLiteral("Net Send test message from Quorvix"));
}

void TOptionForm::SMTPTestClick() {
    const auto text = [this](const char *name) {
        return findChild<QLineEdit *>(QString::fromLatin1(name))->text();
    };
    MailSendThread(text("SMTPFrom"), kProduct, text("SMTPTo"),
                   QStringLiteral("Email test message from Quorvix"), QStringLiteral("Test Message"),
                   text("SMTPHost"), text("SMTPPort"));
}

void TOptionForm::ShowComponentListChange(QListWidgetItem *item) {
    const int index = m_showComponentList->row(item);
    if (index < 0 || index >= qvx::settings::ComponentCount)
        return;
    const bool shown = item->checkState() == Qt::Checked;
    const Component &c = kComponents[index];
    int tab = -1;
    if (QTabWidget *tabs = TabsOf(MainControl(c.sheet), &tab))
        tabs->setTabVisible(tab, shown);
    ShowMenuEntry({QStringLiteral("Windows"), QString::fromLatin1(c.windowsEntry)}, shown);
    for (const char *entry : c.saveEntries)
        ShowMenuEntry({QStringLiteral("File"), QStringLiteral("Save..."), QString::fromLatin1(entry)}, shown);
    if (c.optionsEntry)
        ShowMenuEntry({QStringLiteral("Options"), QString::fromLatin1(c.optionsEntry)}, shown);
    // Ping and the IP monitor share the Options "Ping" submenu.
    if (m_showComponentList->count() >= 9) {
        const bool pingOptions = m_showComponentList->item(kIPMonitorItem)->checkState() == Qt::Checked ||
                                 m_showComponentList->item(kPingItem)->checkState() == Qt::Checked;
        ShowMenuEntry({QStringLiteral("Options"), QStringLiteral("Ping")}, pingOptions);
    }
}

QAction *TOptionForm::Act(const char *name) const {
    return m_main ? m_main->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
}

QWidget *TOptionForm::MainControl(const char *name) const {
    return m_main ? m_main->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
}

// A menu entry by the captions on its way from the menu bar, accelerators
// left out.
QAction *TOptionForm::MenuEntry(const QStringList &path) const {
    auto *bar = m_main ? m_main->findChild<QMenuBar *>() : nullptr;
    if (!bar || path.isEmpty())
        return nullptr;
    QList<QAction *> entries = bar->actions();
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
    if (m_main)
        move(m_main->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

// Every way of closing the dialog (its button, the window's close box,
// Escape) ends here.
void TOptionForm::done(int result) {
    QDialog::done(result);
    FormClose();
}

// Until the main window keeps the histories itself.
void TOptionForm::AddToHistory(QComboBox *box) {
    const QString text = box->currentText();
    if (box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    bool ok = false;
    const int maxItems = findChild<QLineEdit *>(QStringLiteral("MaxItems"))->text().toInt(&ok);
    const int before = box->count();
    box->insertItem(0, text);
    if (ok && before >= maxItems)
        box->removeItem(box->count() - 1);
    box->setEditText(text);
}
