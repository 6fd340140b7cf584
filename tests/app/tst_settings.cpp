#include "app/OptionForm.h"
#include "app/SettingsCatalogue.h"
#include "app/TForm1.h"
#include "app/ToolController.h"
#include "core/PrefUserStore.h"
#include "core/Proceduresregini.h"
#include "core/SysHelpers.h"
#include "tabs/icmp/PingTrackTab.h"
#include "tabs/portscan/PortScanFullDataForm.h"
#include "ui/DesignedSize.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

using qvx::settings::Kind;

namespace {

// Every stored value in save order, as the program's settings are laid out:
// the value name, its section, its kind, the control that carries it, the value
// the control is designed with, a different value for the round trip, and
// what a restart shows of it when that is not the changed value itself.
// Kinds: S edit text, B check state, C combo box, W window, I a number or list.
struct Row {
    const char *section;
    const char *key;
    char kind;
    const char *control;
    const char *designed;
    const char *changed;
    const char *restored = nullptr;
};

// clang-format off
const Row kRows[] = {
    {"Windows Position", "MainWindows",                  'W', nullptr,                         "680",  "900x470+33+44"},
    {"Whois",            "WhoisCB1",                     'C', "WhoisCB1",                      "",     "rt-query.example"},
    // The server history is seeded after the restore, which leaves the box
    // showing the last seeded server.
    {"Whois",            "WhoisCB2",                     'C', "WhoisCB2",                      "",     "rt-server.example", "whois.verisign-grs.com"},
    {"Whois",            "WhoisBS",                      'B', "WhoisBS",                       "0",    "1"},
    {"Whois",            "AlwaysClearWhois",             'B', "AlwaysClearWhois",              "1",    "0"},
    {"Finger",           "FingerCB1",                    'C', "FingerCB1",                     "",     "rt-user"},
    {"Finger",           "FingerCB2",                    'C', "FingerCB2",                     "",     "rt-finger.example"},
    {"Finger",           "AlwaysClearFinger",            'B', "AlwaysClearFinger",             "1",    "0"},
    {"DNS",              "DNSCB_Host",                   'C', "DNSCB_Host",                    "",     "rt-host.example"},
    {"DNS",              "DNSCB_IP",                     'C', "DNSCB_IP",                      "",     "192.0.2.7"},
    {"DNS",              "DNSCB_HOSTIP",                 'C', "DNSCB_HostIP",                  "",     "rt-hostip.example"},
    {"DNS",              "DNSCB_DNS",                    'C', "DNSCB_DNS",                     "",     "192.0.2.8"},
    {"DNS",              "DNSMethodeNB",                 'I', "DNSMethode",                    "1",    "5"},
    {"DNS",              "AlwaysClearDNS",               'B', "AlwaysClearDNS",                "1",    "0"},
    {"IP Monitor",       "PingTrackPingS",               'S', "PingTrackPingS",                "56",   "64"},
    {"IP Monitor",       "PingTrackPingT",               'S', "PingTrackPingT",                "500",  "900"},
    {"IP Monitor",       "AlwaysClearScanIP",            'B', "AlwaysClearIPTrack",            "1",    "0"},
    {"IP Monitor",       "RepeatPingTrack",              'B', "RepeatPingTrack",               "1",    "0"},
    {"IP Monitor",       "PingTrackRepeatDelay",         'S', "PingTrackRepeatDelay",          "60",   "30"},
    {"IP Monitor",       "PingTrackRepeatNB",            'S', "PingTrackRepeatNB",             "10",   "50"},
    {"IP Monitor",       "PingTrackTTL",                 'S', "PingTrackTTL",                  "64",   "32"},
    {"IP Monitor",       "DoNotFragPingTrack",           'B', "DoNotFragPingTrack",            "0",    "1"},
    // Chosen while re-pinging is still on; the restart restores the choice
    // although re-pinging is off by then and the radios are disabled.
    {"IP Monitor",       "PingTrackPersistant",          'B', "PingTrackPersistant",           "1",    "0"},
    {"IP Monitor",       "PingTrackNBRepeat",            'B', "PingTrackNBRepeat",             "0",    "1"},
    {"IP Monitor",       "PINGLVNB",                     'I', "lvPingTrack",                   "",     "rt-mon-a.example,192.0.2.9"},
    {"Ping",             "PingCB",                       'C', "PingCB",                        "",     "rt-ping.example"},
    {"Ping",             "PingS",                        'S', "PingS",                         "56",   "100"},
    {"Ping",             "PingT",                        'S', "PingT",                         "500",  "750"},
    {"Ping",             "AlwaysClearPing",              'B', "AlwaysClearPing",               "1",    "0"},
    {"Ping",             "PingNB",                       'S', "PingNB",                        "20",   "35"},
    {"Ping",             "PingTTL",                      'S', "PingTTL",                       "64",   "128"},
    {"Ping",             "DoNotFragPing",                'B', "DoNotFragPing",                 "0",    "1"},
    {"Trace Route",      "TraceCB",                      'C', "TraceCB",                       "",     "rt-trace.example"},
    {"Trace Route",      "TracePingS",                   'S', "TracePingS",                    "56",   "40"},
    {"Trace Route",      "TracePingT",                   'S', "TracePingT",                    "500",  "600"},
    {"Trace Route",      "AlwaysClearTraceRoute",        'B', "AlwaysClearTraceRoute",         "1",    "0"},
    {"Trace Route",      "TraceMaxHop",                  'S', "TraceMaxHop",                   "64",   "30"},
    {"Port Scan",        "ScanCB",                       'C', "ScanCB",                        "",     "rt-scan.example"},
    {"Port Scan",        "ScanStartVal",                 'S', "ScanStartVal",                  "1",    "20"},
    {"Port Scan",        "ScanStopVal",                  'S', "ScanStopVal",                   "500",  "80"},
    {"Port Scan",        "AlwaysClearScan",              'B', "AlwaysClearScanPort",           "1",    "0"},
    {"Port Scan",        "PortScanSimulConn",            'S', "PortScanSimulConn",             "1",    "8"},
    {"Port Scan",        "PortScanAttemptTimeout",       'S', "PortScanAttemptTimeout",        "2000", "750"},
    {"Port Scan",        "PortScanFullDataDisplay",      'B', "PortScanFullDataDisplay",       "0",    "1"},
    {"Port Scan",        "PortScanViewData",             'B', "PortScanViewData",              "1",    "0"},
    {"Port Scan",        "PortScanCDataProtect",         'B', "PortScanCDataProtect",          "1",    "0"},
    {"IP Scan",          "AlwaysClearScanIP",            'B', "AlwaysClearScanIP",             "1",    "0"},
    {"IP Scan",          "IPScanSimulConn",              'S', "IPScanSimulConn",               "1",    "4"},
    {"IP Scan",          "IPScanSimulThread",            'S', "IPScanSimulThread",             "1",    "2"},
    {"IP Scan",          "IP2ScanListNB",                'I', "IP2ScanList",                   "",     "1:192.168.1./255.255.255.0/C/1/254,0:10./255.0.0.0/A/0/300"},
    {"Net Stat",         "NETSTAT_FilterIP",             'B', "NETSTAT_FilterIP",              "0",    "1"},
    {"Net Stat",         "NETSTAT_FilterPORT",           'B', "NETSTAT_FilterPORT",            "0",    "1"},
    {"Net Stat",         "NETSTAT_RefreshConnList",      'B', "NETSTAT_RefreshConnList",       "0",    "1"},
    {"Net Stat",         "NETSTAT_RefreshConnListDelay", 'S', "NETSTAT_RefreshConnListDelay",  "10",   "5"},
    {"Net Stat",         "NETSTAT_RefreshProtoStat",     'B', "NETSTAT_RefreshProtoStat",      "0",    "1"},
    {"Net Stat",         "NETSTAT_RefreshProtoStatDelay",'S', "NETSTAT_RefreshProtoStatDelay", "10",   "15"},
    {"Time",             "LVTimeNB",                     'I', "lvTime",                        "",     "1:rt-time-a.example,0:192.0.2.10"},
    {"Time",             "TIME_LoadList",                'B', "TIME_LoadList",                 "1",    "0"},
    {"Time",             "TIME_AddListAuto",             'B', "TIME_AddListAuto",              "0",    "1"},
    {"DNS Cache",        "LocalDNS",                     'S', "LocalDNS",                      "",     "192.0.2.1"},
    {"DNS Cache",        "AutoFindServer",               'B', "AutoFindServer",                "0",    "0"},
    {"DNS Cache",        "EnterLocalServer",             'B', "EnterLocalServer",              "0",    "1"},
    {"DNS Cache",        "LocalDNSTimeOut",              'S', "LocalDNSTimeOut",               "2000", "1500"},
    {"DNS Cache",        "DNSCacheWhois",                'B', "DNSCacheWhois",                 "1",    "0"},
    {"DNS Cache",        "DNSCacheFinger",               'B', "DNSCacheFinger",                "1",    "0"},
    {"DNS Cache",        "DNSCachePing",                 'B', "DNSCachePing",                  "1",    "0"},
    {"DNS Cache",        "DNSCacheTime",                 'B', "DNSCacheTime",                  "1",    "0"},
    {"DNS Cache",        "DNSCacheTracert",              'B', "DNSCacheTracert",               "1",    "0"},
    {"Options",          "MaxItems",                     'S', "MaxItems",                      "15",   "20"},
    {"Options",          "Display_systray",              'B', "Display_systray",               "0",    "1"},
    {"Options",          "Display_MultiLines",           'B', "MultiLines",                    "0",    "1"},
    {"Options",          "Tabs_Flat",                    'B', "Tabs_Flat",                     "1",    "0"},
    {"Options",          "Tabs_Classic",                 'B', "Tabs_Classic",                  "0",    "0"},
    {"Options",          "Tabs_Buttons",                 'B', "Tabs_Buttons",                  "0",    "1"},
    // The hidden items of the component list.
    {"Components",       "Show ",                        'I', "ShowComponentList",             "",     "2,8"},
    {"Notification",     "NetSend",                      'B', "UseNetSendNotification",        "0",    "1"},
    {"Notification",     "NetSendHost",                  'S', "NetSendHost",                   "",     "rt-netsend-host"},
    {"Notification",     "SMTP",                         'B', "UseSMTPNotification",           "0",    "1"},
    {"Notification",     "SMTPHost",                     'S', "SMTPHost",                      "",     "mail.example"},
    {"Notification",     "SMTPPort",                     'S', "SMTPPort",                      "",     "2525"},
    {"Notification",     "SMTPFrom",                     'S', "SMTPFrom",                      "",     "from@example.com"},
    {"Notification",     "SMTPTo",                       'S', "SMTPTo",                        "",     "to@example.com"},
    {"Notification",     "NotifyIPTrack",                'B', "NotifyIPTrack",                 "0",    "1"},
    {"Notification",     "NotifyIPTrackTimeout",         'S', "NotifyIPTrackTimeout",          "10",   "3"},
    {"Notification",     "Desktop",                      'B', "UseDesktopNotification",        "0",    "1"},
    {"Notification",     "RunCommand",                   'B', "UseCommandNotification",        "0",    "1"},
    {"Notification",     "Command",                      'S', "NotifyCommand",                 "",     "/usr/local/bin/page-admin --to \"on call\""},
};

// The ten whois servers as the history shows them after seeding, newest first.
const QStringList kSeededWhois = {
    "whois.verisign-grs.com", "whois.internic.net", "whois.nic.fr", "whois.nic.ch", "whois.nic.uk",
    "whois.ripe.net", "whois.6bone.net", "whois.apnic.net", "whois.radb.net", "whois.arin.net",
};
// clang-format on

const QString kFoundServer = QStringLiteral("192.0.2.53");

char KindLetter(Kind kind) {
    switch (kind) {
    case Kind::String:
        return 'S';
    case Kind::Integer:
        return 'I';
    case Kind::Boolean:
        return 'B';
    case Kind::Combo:
        return 'C';
    case Kind::Window:
        return 'W';
    }
    return '?';
}

QString RowName(const Row &row) {
    const QString key = QString::fromLatin1(row.key).trimmed();
    return QString(QLatin1Char(row.kind)) + QLatin1Char('-') + QString::fromLatin1(row.section).remove(' ') +
           QLatin1Char('-') + key;
}

void WriteFile(const QString &path, const QByteArray &data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

// The program's windows in their start-up order; the options dialog's
// creation restores the settings.
struct WindowSet {
    std::unique_ptr<TForm1> main = std::make_unique<TForm1>();
    std::unique_ptr<TPortScanFullDataForm> fullData = MakeFullData(main.get());
    std::unique_ptr<TOptionForm> options = std::make_unique<TOptionForm>(main.get());

    static std::unique_ptr<TPortScanFullDataForm> MakeFullData(TForm1 *main) {
        auto window = std::make_unique<TPortScanFullDataForm>();
        main->PortScanFullDataForm = window.get();
        return window;
    }

    ~WindowSet() {
        options.reset();
        fullData.reset();
        main.reset();
    }

    QWidget *Control(const Row &row) const {
        if (!row.control)
            return main.get();
        if (QWidget *w = options->findChild<QWidget *>(QString::fromLatin1(row.control)))
            return w;
        return main->findChild<QWidget *>(QString::fromLatin1(row.control));
    }
    QAction *Act(const char *name) const { return main->findChild<QAction *>(QString::fromLatin1(name)); }
    template <class T> T *Find(const char *name) const {
        if (T *w = options->findChild<T *>(QString::fromLatin1(name)))
            return w;
        return main->findChild<T *>(QString::fromLatin1(name));
    }
};

QString ListState(const QTreeWidget *list, bool withCheck, int columns) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << item->text(c);
        QString row = cells.join(QLatin1Char('/'));
        if (withCheck)
            row.prepend(item->checkState(0) == Qt::Checked ? QStringLiteral("1:") : QStringLiteral("0:"));
        rows << row;
    }
    return rows.join(QLatin1Char(','));
}

void SetList(QTreeWidget *list, const QString &state, bool withCheck) {
    list->clear();
    for (const QString &row : state.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString cells = row;
        bool checked = true;
        if (withCheck) {
            checked = cells.startsWith(QLatin1Char('1'));
            cells = cells.mid(2);
        }
        auto *item = new QTreeWidgetItem(list, cells.split(QLatin1Char('/')));
        if (withCheck) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        }
    }
}

// What a control shows of its setting, as text.
QString StateOf(const WindowSet &w, const Row &row) {
    QWidget *control = w.Control(row);
    switch (row.kind) {
    case 'W':
        return QStringLiteral("%1x%2+%3+%4")
            .arg(control->width())
            .arg(control->height())
            .arg(control->x())
            .arg(control->y());
    case 'S':
        return qobject_cast<QLineEdit *>(control)->text();
    case 'B':
        return qobject_cast<QAbstractButton *>(control)->isChecked() ? QStringLiteral("1")
                                                                     : QStringLiteral("0");
    case 'C':
        return qobject_cast<QComboBox *>(control)->currentText();
    default:
        break;
    }
    const QString key = QString::fromLatin1(row.key);
    if (key == QLatin1String("DNSMethodeNB"))
        return QString::number(qobject_cast<QComboBox *>(control)->currentIndex());
    if (key == QLatin1String("PINGLVNB"))
        return ListState(qobject_cast<QTreeWidget *>(control), false, 1);
    if (key == QLatin1String("IP2ScanListNB"))
        return ListState(qobject_cast<QTreeWidget *>(control), true, 5);
    if (key == QLatin1String("LVTimeNB"))
        return ListState(qobject_cast<QTreeWidget *>(control), true, 1);
    auto *list = qobject_cast<QListWidget *>(control);
    QStringList hidden;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() != Qt::Checked)
            hidden << QString::number(i);
    return hidden.join(QLatin1Char(','));
}

// Changes a control as the user would: a click on a check box or radio
// button, typing into a box, a new history entry in a combo box.
void SetState(const WindowSet &w, const Row &row, const QString &value) {
    QWidget *control = w.Control(row);
    switch (row.kind) {
    case 'W': {
        const QStringList parts = value.split(QRegularExpression(QStringLiteral("[x+]")));
        control->resize(parts[0].toInt(), parts[1].toInt());
        control->move(parts[2].toInt(), parts[3].toInt());
        return;
    }
    case 'S':
        qobject_cast<QLineEdit *>(control)->setText(value);
        return;
    case 'B': {
        auto *button = qobject_cast<QAbstractButton *>(control);
        if (button->isChecked() != (value == QLatin1String("1")) && !qobject_cast<QRadioButton *>(button)) {
            button->click();
        } else if (value == QLatin1String("1") && !button->isChecked()) {
            button->click();
        }
        return;
    }
    case 'C': {
        auto *box = qobject_cast<QComboBox *>(control);
        box->addItem(value + QStringLiteral(".old"));
        box->setEditText(value);
        return;
    }
    default:
        break;
    }
    const QString key = QString::fromLatin1(row.key);
    if (key == QLatin1String("DNSMethodeNB")) {
        auto *box = qobject_cast<QComboBox *>(control);
        box->setCurrentIndex(value.toInt());
        Q_EMIT box->activated(value.toInt());
    } else if (key == QLatin1String("PINGLVNB")) {
        SetList(qobject_cast<QTreeWidget *>(control), value, false);
    } else if (key == QLatin1String("IP2ScanListNB") || key == QLatin1String("LVTimeNB")) {
        SetList(qobject_cast<QTreeWidget *>(control), value, true);
    } else {
        auto *list = qobject_cast<QListWidget *>(control);
        const QStringList hidden = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(hidden.contains(QString::number(i)) ? Qt::Unchecked : Qt::Checked);
    }
}

QAction *MenuEntry(QWidget *main, const QStringList &path) {
    auto *bar = main->findChild<QMenuBar *>();
    if (!bar)
        return nullptr;
    QList<QAction *> entries = bar->actions();
    QAction *found = nullptr;
    for (const QString &caption : path) {
        found = nullptr;
        for (QAction *entry : entries)
            if (QString(entry->text()).remove(QLatin1Char('&')) == caption)
                found = entry;
        if (!found)
            return nullptr;
        entries = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

QStringList Items(const QComboBox *box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class TstSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void catalogueLayout();
    void restoreOrderOfTheIPMonitor();
    void firstRunDefaults_data();
    void firstRunDefaults();
    void firstRunFindsTheLocalServer();
    void firstRunWithoutLocalServer();
    void roundTrip_data();
    void roundTrip();
    void restoreAppliesTheOptions_data();
    void restoreAppliesTheOptions();
    void persistentFromTheMenu();
    void storedLayout_data();
    void storedLayout();
    void componentKeyNeedsTheBlank_data();
    void componentKeyNeedsTheBlank();
    void hidingComponents_data();
    void hidingComponents();
    void monitorListSkipsEmptyHosts();
    void storedCountsAreBounded();
    void enteredServerLeftEmpty();
    void currentValueEntries_data();
    void currentValueEntries();
    void optionActionsAndBoxesAgree_data();
    void optionActionsAndBoxesAgree();
    void dependentControls_data();
    void dependentControls();
    void builtInServerLists_data();
    void builtInServerLists();
    void optionTree();
    void closingReenablesTheMainWindow();

private:
    void UseResolver(const QByteArray &content);
    void RemoveStore();
    void RunRoundTrip();
    // Writes values into the program's store as an earlier run would have.
    void Store(const QString &section, const QList<QPair<QString, QVariant>> &values);

    QTemporaryDir m_dir;
    std::unique_ptr<WindowSet> m_firstRun;
    // The round trip: states at the save and the windows after the restart.
    std::unique_ptr<WindowSet> m_restarted;
    QHash<QString, QStringList> m_savedItems;
    QByteArray m_savedStore;
};

void TstSettings::initTestCase() {
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    // The store is named after the program file.
    qvx::SetPrefProgramFile(m_dir.filePath(QStringLiteral("QVX")));
}

void TstSettings::init() {
    RemoveStore();
    UseResolver("nameserver " + kFoundServer.toLatin1() + "\nnameserver 192.0.2.54\n");
}

void TstSettings::cleanupTestCase() {
    m_firstRun.reset();
    m_restarted.reset();
    qvx::SetResolverConfigPath(QString());
    qvx::SetPrefProgramFile(QString());
}

void TstSettings::UseResolver(const QByteArray &content) {
    const QString path = m_dir.filePath(QStringLiteral("resolv.conf"));
    WriteFile(path, content);
    qvx::SetResolverConfigPath(path);
}

void TstSettings::RemoveStore() {
    QFile::remove(qvx::UserStoreFilePath(QStringLiteral("Corvalent"), QStringLiteral("QVX")));
}

void TstSettings::Store(const QString &section, const QList<QPair<QString, QVariant>> &values) {
    TOINI = false;
    TOREG = true;
    REGCompanyName = QStringLiteral("Corvalent");
    OpenPref();
    for (const auto &[key, value] : values) {
        if (value.typeId() == QMetaType::Int)
            WritePref(section, key, value.toInt());
        else if (value.typeId() == QMetaType::Bool)
            WritePref(section, key, value.toBool());
        else
            WritePref(section, key, value.toString());
    }
    QVERIFY(ClosePref());
}

// The catalogue holds every value in the order of the save, with its section,
// kind, control and designed value.
void TstSettings::catalogueLayout() {
    const auto catalogue = qvx::settings::Catalogue();
    QCOMPARE(catalogue.size(), std::size(kRows));
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row &row = kRows[i];
        const qvx::settings::Entry &e = catalogue[i];
        const QString at = QStringLiteral("entry %1 (%2)").arg(i).arg(RowName(row));
        QVERIFY2(qstrcmp(e.section, row.section) == 0,
                 qPrintable(at + QStringLiteral(": section ") + e.section));
        QVERIFY2(qstrcmp(e.key, row.key) == 0, qPrintable(at + QStringLiteral(": key ") + e.key));
        QVERIFY2(KindLetter(e.kind) == row.kind || (row.kind == 'I' && e.load), qPrintable(at));
        QVERIFY2(qstrcmp(e.control, row.control) == 0, qPrintable(at + QStringLiteral(": control")));
        if (row.kind != 'I' && row.kind != 'W')
            QVERIFY2(qstrcmp(e.designed, row.designed) == 0, qPrintable(at + QStringLiteral(": designed")));
    }
}

void TstSettings::restoreOrderOfTheIPMonitor() {
    QStringList monitor;
    for (const qvx::settings::Entry *e : qvx::settings::RestoreOrder())
        if (qstrcmp(e->section, "IP Monitor") == 0)
            monitor << QString::fromLatin1(e->key);
    const QStringList expected = {
        "PingTrackPingS",      "PingTrackPingT",    "RepeatPingTrack", "PingTrackRepeatDelay",
        "AlwaysClearScanIP",   "PingTrackRepeatNB", "PingTrackTTL",    "DoNotFragPingTrack",
        "PingTrackPersistant", "PingTrackNBRepeat", "PINGLVNB"};
    QCOMPARE(monitor, expected);
    QCOMPARE(qvx::settings::RestoreOrder().size(), qvx::settings::Catalogue().size());
}

void TstSettings::firstRunDefaults_data() {
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < std::size(kRows); ++i)
        QTest::newRow(qPrintable(RowName(kRows[i]))) << int(i);
    if (m_firstRun)
        return;
    init();
    m_firstRun = std::make_unique<WindowSet>();
}

// No store yet: every control shows its designed value; the DNS cache page
// has looked for the local server, and the Whois server box shows the last
// seeded server.
void TstSettings::firstRunDefaults() {
    QFETCH(int, index);
    const Row &row = kRows[index];
    const WindowSet &w = *m_firstRun;
    QWidget *control = w.Control(row);
    QVERIFY2(control, row.control);
    QString expected = QString::fromLatin1(row.designed);
    const QString key = QString::fromLatin1(row.key);
    if (row.kind == 'W') {
        // 680 designed pixels, as wide as the screen allows.
        QCOMPARE(control->width(),
                 std::min(qvx::Designed(680), control->screen()->availableGeometry().width()));
        return;
    }
    if (key == QLatin1String("WhoisCB2"))
        expected = kSeededWhois.first();
    else if (key == QLatin1String("AutoFindServer"))
        expected = QStringLiteral("1");
    else if (key == QLatin1String("LocalDNS") || key == QLatin1String("DNSCB_DNS"))
        expected = kFoundServer; // the DNS tab's empty server box takes the found server
    QCOMPARE(StateOf(w, row), expected);
}

void TstSettings::firstRunFindsTheLocalServer() {
    const WindowSet w;
    auto *info = w.Find<QLabel>("AutoFindServerINFO");
    QCOMPARE(info->text(), QStringLiteral("DNS Server found at : ") + kFoundServer);
    QCOMPARE(info->palette().color(QPalette::Window), QColor(0, 255, 0));
    QVERIFY(w.Find<QLineEdit>("LocalDNS")->isReadOnly());
    for (const char *name :
         {"DNSCacheWhois", "DNSCacheFinger", "DNSCachePing", "DNSCacheTime", "DNSCacheTracert"}) {
        QVERIFY2(w.Find<QCheckBox>(name)->isEnabled(), name);
        QVERIFY2(w.Find<QCheckBox>(name)->isChecked(), name);
    }
    QVERIFY(w.Find<QLineEdit>("LocalDNSTimeOut")->isEnabled());
    QCOMPARE(Items(w.Find<QComboBox>("WhoisCB2")), kSeededWhois);
}

// Without a name server the cache options are off and disabled, and the page
// says so in red.
void TstSettings::firstRunWithoutLocalServer() {
    UseResolver("# no name server\nsearch example.com\n");
    const WindowSet w;
    auto *info = w.Find<QLabel>("AutoFindServerINFO");
    QCOMPARE(info->text(), QStringLiteral("Couldn't find a local DNS Server"));
    QCOMPARE(info->palette().color(QPalette::Window), QColor(Qt::red));
    QVERIFY(w.Find<QLineEdit>("LocalDNS")->text().isEmpty());
    for (const char *name :
         {"DNSCacheWhois", "DNSCacheFinger", "DNSCachePing", "DNSCacheTime", "DNSCacheTracert"}) {
        QVERIFY2(!w.Find<QCheckBox>(name)->isEnabled(), name);
        QVERIFY2(!w.Find<QCheckBox>(name)->isChecked(), name);
    }
    QVERIFY(!w.Find<QLineEdit>("LocalDNSTimeOut")->isEnabled());
    QVERIFY(!w.Find<QLabel>("LabelLocalDNSTimeOut")->isEnabled());
}

void TstSettings::roundTrip_data() {
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < std::size(kRows); ++i)
        QTest::newRow(qPrintable(RowName(kRows[i]))) << int(i);
    RunRoundTrip();
}

// One run changes every setting and saves at its close; a second run starts
// from the same store and is checked by the tests that follow.
void TstSettings::RunRoundTrip() {
    if (m_restarted)
        return;
    init();
    {
        const WindowSet first;
        // Radio buttons first: a choice is made while the option that
        // enables it is still on.
        for (const bool radios : {true, false}) {
            for (const Row &row : kRows) {
                QWidget *control = first.Control(row);
                if (control && bool(qobject_cast<QRadioButton *>(control)) == radios)
                    SetState(first, row, QString::fromLatin1(row.changed));
            }
        }
        for (const Row &row : kRows) {
            if (auto *box = qobject_cast<QComboBox *>(first.Control(row)); box && row.kind == 'C')
                m_savedItems.insert(QString::fromLatin1(row.key), Items(box));
        }
        // Closing the main window saves every setting.
        first.main->close();
    }
    QFile store(qvx::UserStoreFilePath(QStringLiteral("Corvalent"), QStringLiteral("QVX")));
    if (store.open(QIODevice::ReadOnly))
        m_savedStore = store.readAll();
    m_restarted = std::make_unique<WindowSet>();
}

// Every value changed in one run is back in the next.
void TstSettings::roundTrip() {
    QFETCH(int, index);
    const Row &row = kRows[index];
    QVERIFY2(m_restarted->Control(row), row.control);
    const QString expected = QString::fromLatin1(row.restored ? row.restored : row.changed);
    QCOMPARE(StateOf(*m_restarted, row), expected);
    if (row.kind == 'C') {
        const QStringList saved = m_savedItems.value(QString::fromLatin1(row.key));
        QVERIFY(saved.contains(QString::fromLatin1(row.changed) + QStringLiteral(".old")));
        QCOMPARE(Items(qobject_cast<QComboBox *>(m_restarted->Control(row))), saved);
    }
}

void TstSettings::restoreAppliesTheOptions_data() {
    QTest::addColumn<QString>("effect");
    for (const char *effect : {"tab-style-buttons", "multi-line-tabs", "tray-icon", "full-data-window",
                               "hidden-tabs", "notification-fields", "persistent-action",
                               "current-ping-count", "whois-server-box", "history-length", "cache-server"})
        QTest::newRow(effect) << QString::fromLatin1(effect);
    RunRoundTrip();
}

// The options restored in the round trip took effect during the restore, as
// their handlers and actions ran.
void TstSettings::restoreAppliesTheOptions() {
    QFETCH(QString, effect);
    const WindowSet &w = *m_restarted;
    TForm1 &main = *w.main;
    if (effect == QLatin1String("tab-style-buttons")) {
        QCOMPARE(main.PageControl1->property("tabStyle").toInt(), int(TTabStyle::Buttons));
    } else if (effect == QLatin1String("multi-line-tabs")) {
        QVERIFY(!main.PageControl1->usesScrollButtons());
    } else if (effect == QLatin1String("tray-icon")) {
        QVERIFY(main.TrayIcon());
        QVERIFY(main.TrayIcon()->isVisible());
    } else if (effect == QLatin1String("full-data-window")) {
        QVERIFY(w.fullData->isVisible());
    } else if (effect == QLatin1String("hidden-tabs")) {
        QVERIFY(!main.PageControl1->isTabVisible(2));
        QVERIFY(!main.PageControl1->isTabVisible(8));
        QVERIFY(main.PageControl1->isTabVisible(9));
    } else if (effect == QLatin1String("notification-fields")) {
        for (const char *name :
             {"NetSendHost", "TestNetSend", "SMTPHost", "SMTPTest", "NotifyIPTrackTimeout"})
            QVERIFY2(w.Find<QWidget>(name)->isEnabled(), name);
    } else if (effect == QLatin1String("persistent-action")) {
        QVERIFY(!main.Act_IPTrackPersistent->isChecked());
        QVERIFY(main.TabSheet14->PingTrackRepeatMenu->isEnabled());
        // Re-pinging is off, so the repeat count stays out of reach.
        QVERIFY(!w.Find<QLineEdit>("PingTrackRepeatNB")->isEnabled());
    } else if (effect == QLatin1String("current-ping-count")) {
        QCOMPARE(w.Act("Act_PingCurrVal")->text(), QStringLiteral("35"));
        QCOMPARE(w.Act("Act_IPTrackDelayVal")->text(), QStringLiteral("30"));
    } else if (effect == QLatin1String("whois-server-box")) {
        QVERIFY(!w.Find<QComboBox>("WhoisCB2")->isEnabled());
    } else if (effect == QLatin1String("history-length")) {
        QCOMPARE(main.Controller->MaxItems, 20);
    } else if (effect == QLatin1String("cache-server")) {
        QVERIFY(!w.Find<QLineEdit>("LocalDNS")->isReadOnly());
        QCOMPARE(w.Find<QLabel>("AutoFindServerINFO")->text(),
                 QStringLiteral("Be sure to enter a valid DNS IP"));
        QVERIFY(w.Act("Act_DNS_CACHE_Ping")->isEnabled());
    } else {
        QFAIL("unknown effect");
    }
}

// "Persistent" from the menu moves the dialog's radio buttons and the
// "Number of Repeat to do" menu with it.
void TstSettings::persistentFromTheMenu() {
    const WindowSet w;
    QAction *persistent = w.main->Act_IPTrackPersistent;
    QVERIFY(persistent->isChecked());
    QVERIFY(!w.main->TabSheet14->PingTrackRepeatMenu->isEnabled());
    persistent->trigger();
    QVERIFY(w.Find<QRadioButton>("PingTrackNBRepeat")->isChecked());
    QVERIFY(w.Find<QLineEdit>("PingTrackRepeatNB")->isEnabled());
    QVERIFY(w.main->TabSheet14->PingTrackRepeatMenu->isEnabled());
    persistent->trigger();
    QVERIFY(w.Find<QRadioButton>("PingTrackPersistant")->isChecked());
    QVERIFY(!w.Find<QLineEdit>("PingTrackRepeatNB")->isEnabled());
    QVERIFY(!w.main->TabSheet14->PingTrackRepeatMenu->isEnabled());
    w.Find<QRadioButton>("PingTrackNBRepeat")->click();
    QVERIFY(!persistent->isChecked());
    QVERIFY(w.main->TabSheet14->PingTrackRepeatMenu->isEnabled());
}

void TstSettings::storedLayout_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // "number:N" or "string:TEXT"

    // clang-format off
    QTest::newRow("window-width")      << "Windows Position" << "MainWindows_W"        << "number:900";
    QTest::newRow("window-top")        << "Windows Position" << "MainWindows_T"        << "number:44";
    QTest::newRow("combo-text")        << "Ping"             << "PingCB_Txt"           << "string:rt-ping.example";
    QTest::newRow("combo-count")       << "Ping"             << "PingCB_NB"            << "number:1";
    QTest::newRow("combo-item")        << "Ping"             << "PingCB_N0"            << "string:rt-ping.example.old";
    QTest::newRow("boolean-true")      << "Whois"            << "WhoisBS"              << "string:1";
    QTest::newRow("boolean-false")     << "Whois"            << "AlwaysClearWhois"     << "string:0";
    QTest::newRow("edit")              << "Ping"             << "PingNB"               << "string:35";
    QTest::newRow("method-number")     << "DNS"              << "DNSMethodeNB"         << "number:5";
    QTest::newRow("monitor-clear")     << "IP Monitor"       << "AlwaysClearScanIP"    << "string:0";
    QTest::newRow("monitor-count")     << "IP Monitor"       << "PINGLVNB"             << "number:2";
    QTest::newRow("monitor-host")      << "IP Monitor"       << "PINGLVNB1"            << "string:192.0.2.9";
    QTest::newRow("scan-clear")        << "IP Scan"          << "AlwaysClearScanIP"    << "string:0";
    QTest::newRow("range-count")       << "IP Scan"          << "IP2ScanListNB"        << "number:2";
    QTest::newRow("range-check")       << "IP Scan"          << "IP2ScanListNBChk1"    << "string:0";
    QTest::newRow("range-address")     << "IP Scan"          << "IP2ScanListNBCap0"    << "string:192.168.1.";
    QTest::newRow("range-mask")        << "IP Scan"          << "IP2ScanListNB1sT0"    << "string:255.255.255.0";
    QTest::newRow("range-class")       << "IP Scan"          << "IP2ScanListNB2st1"    << "string:A";
    QTest::newRow("range-from")        << "IP Scan"          << "IP2ScanListNB3st0"    << "string:1";
    QTest::newRow("range-to")          << "IP Scan"          << "IP2ScanListNB4st1"    << "string:300";
    QTest::newRow("time-count")        << "Time"             << "LVTimeNB"             << "number:2";
    QTest::newRow("time-server")       << "Time"             << "LVTimeNB1"            << "string:192.0.2.10";
    QTest::newRow("time-check")        << "Time"             << "LVTimeNBChk1"         << "string:0";
    QTest::newRow("component-shown")   << "Components"       << "Show 0"               << "string:1";
    QTest::newRow("component-hidden")  << "Components"       << "Show 8"               << "string:0";
    QTest::newRow("multi-lines")       << "Options"          << "Display_MultiLines"   << "string:1";
    QTest::newRow("cache-server")      << "DNS Cache"        << "LocalDNS"             << "string:192.0.2.1";
    QTest::newRow("notify-net-send")   << "Notification"     << "NetSend"              << "string:1";
    // clang-format on
    RunRoundTrip();
}

// The store that the save wrote holds the key path of the program, one key per
// section, and the value names and kinds of the settings.
void TstSettings::storedLayout() {
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QVERIFY2(!m_savedStore.isEmpty(), "the round trip saved nothing");
    const TPrefStoreData data = TPrefStoreData::Parse(m_savedStore);
    const QString key = QStringLiteral("Software\\Corvalent\\QVX\\") + section;
    QVERIFY2(data.HasKey(key), qPrintable(key));
    const TPrefStoreData::Value *stored = data.Find(key, name);
    QVERIFY2(stored, qPrintable(name));
    const QString actual = stored->kind == TPrefStoreData::Kind::Number
                               ? QStringLiteral("number:") + QString::number(stored->number)
                               : QStringLiteral("string:") + stored->text;
    QCOMPARE(actual, value);
    // The names are exact: a name without the blank after "Show" is another one.
    if (name.startsWith(QLatin1String("Show ")))
        QVERIFY(!data.Find(key, QString(name).remove(QLatin1Char(' '))));
}

void TstSettings::componentKeyNeedsTheBlank_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::newRow("key-with-blank") << "Show 3" << false;
    QTest::newRow("key-without-blank") << "Show3" << true;
}

void TstSettings::componentKeyNeedsTheBlank() {
    QFETCH(QString, name);
    QFETCH(bool, shown);
    Store(QStringLiteral("Components"), {{name, false}});
    const WindowSet w;
    QCOMPARE(w.Find<QListWidget>("ShowComponentList")->item(3)->checkState() == Qt::Checked, shown);
    QCOMPARE(w.main->PageControl1->isTabVisible(
                 w.main->PageControl1->indexOf(w.main->findChild<QWidget *>(QStringLiteral("TabSheet14")))),
             shown);
}

void TstSettings::hidingComponents_data() {
    QTest::addColumn<QList<int>>("hide");
    QTest::addColumn<QList<int>>("showAgain");
    QTest::addColumn<bool>("pingOptions");
    QTest::newRow("hide-ping-and-monitor") << QList<int>{3, 4} << QList<int>{} << false;
    QTest::newRow("hide-ping") << QList<int>{4} << QList<int>{} << true;
    QTest::newRow("hide-monitor") << QList<int>{3} << QList<int>{} << true;
    QTest::newRow("hide-both-then-show-ping") << QList<int>{3, 4} << QList<int>{4} << true;
    QTest::newRow("hide-net-stat") << QList<int>{8} << QList<int>{} << true;
    QTest::newRow("hide-time") << QList<int>{9} << QList<int>{} << true;
    QTest::newRow("hide-all") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{} << false;
}

// A hidden component loses its tab and its menu entries; the Options "Ping"
// submenu serves both Ping and the IP monitor and goes only with both.
void TstSettings::hidingComponents() {
    QFETCH(QList<int>, hide);
    QFETCH(QList<int>, showAgain);
    QFETCH(bool, pingOptions);
    const WindowSet w;
    auto *list = w.Find<QListWidget>("ShowComponentList");
    for (int i : hide)
        list->item(i)->setCheckState(Qt::Unchecked);
    for (int i : showAgain)
        list->item(i)->setCheckState(Qt::Checked);
    const char *const sheets[] = {"TabSheet1", "TabSheet2", "TabSheet15", "TabSheet14", "TabSheet8",
                                  "TabSheet4", "TabSheet3", "TabSheet11", "TabSheet6",  "TabSheet18"};
    const char *const windowsEntries[] = {"Whois",       "Finger",    "DNS",     "IP Monitor", "Ping",
                                          "Trace Route", "Port Scan", "IP Scan", "Net Stats",  "Time"};
    QTabWidget *tabs = w.main->PageControl1;
    for (int i = 0; i < 10; ++i) {
        const bool shown = !hide.contains(i) || showAgain.contains(i);
        const int tab = tabs->indexOf(w.main->findChild<QWidget *>(QString::fromLatin1(sheets[i])));
        QVERIFY2(tab >= 0, sheets[i]);
        QVERIFY2(tabs->isTabVisible(tab) == shown, sheets[i]);
        QAction *entry =
            MenuEntry(w.main.get(), {QStringLiteral("Windows"), QString::fromLatin1(windowsEntries[i])});
        QVERIFY2(entry && entry->isVisible() == shown, windowsEntries[i]);
    }
    QAction *pingEntry = MenuEntry(w.main.get(), {QStringLiteral("Options"), QStringLiteral("Ping")});
    QVERIFY(pingEntry);
    QCOMPARE(pingEntry->isVisible(), pingOptions);
}

// Three hosts stored, the second of them empty: two rows come back.
void TstSettings::monitorListSkipsEmptyHosts() {
    Store(QStringLiteral("IP Monitor"), {{QStringLiteral("PINGLVNB"), 3},
                                         {QStringLiteral("PINGLVNB0"), QStringLiteral("192.0.2.21")},
                                         {QStringLiteral("PINGLVNB1"), QString()},
                                         {QStringLiteral("PINGLVNB2"), QStringLiteral("rt-host.example")}});
    const WindowSet w;
    auto *list = w.Find<QTreeWidget>("lvPingTrack");
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("192.0.2.21"));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("rt-host.example"));
    for (int c = 1; c < list->columnCount(); ++c)
        QVERIFY(list->topLevelItem(1)->text(c).isEmpty());
}

// A damaged count does not keep the start-up reading for ever.
void TstSettings::storedCountsAreBounded() {
    Store(QStringLiteral("IP Monitor"), {{QStringLiteral("PINGLVNB"), std::numeric_limits<int>::max()}});
    Store(QStringLiteral("Time"), {{QStringLiteral("LVTimeNB"), std::numeric_limits<int>::max()},
                                   {QStringLiteral("LVTimeNB1"), QStringLiteral("192.0.2.30")}});
    const WindowSet w;
    QCOMPARE(w.Find<QTreeWidget>("lvPingTrack")->topLevelItemCount(), 0);
    QCOMPARE(w.Find<QTreeWidget>("lvTime")->topLevelItemCount(), 1);
}

// "Enter a DNS server" stored with no server: the cache options stay off.
void TstSettings::enteredServerLeftEmpty() {
    Store(QStringLiteral("DNS Cache"), {{QStringLiteral("LocalDNS"), QString()},
                                        {QStringLiteral("EnterLocalServer"), true},
                                        {QStringLiteral("DNSCachePing"), true}});
    const WindowSet w;
    QVERIFY(w.Find<QRadioButton>("EnterLocalServer")->isChecked());
    QVERIFY(!w.Find<QRadioButton>("AutoFindServer")->isChecked());
    QCOMPARE(w.Find<QLabel>("AutoFindServerINFO")->text(), QStringLiteral("Be sure to enter a valid DNS IP"));
    QVERIFY(!w.Find<QLineEdit>("LocalDNS")->isReadOnly());
    for (const char *name :
         {"DNSCacheWhois", "DNSCacheFinger", "DNSCachePing", "DNSCacheTime", "DNSCacheTracert"}) {
        QVERIFY2(!w.Find<QCheckBox>(name)->isEnabled(), name);
        const QByteArray action = QByteArrayLiteral("Act_DNS_CACHE_") + QByteArray(name).mid(8);
        QAction *a = w.Act(action.constData());
        QVERIFY2(a, action.constData());
        QVERIFY2(!w.Find<QCheckBox>(name)->isChecked(), name);
        QVERIFY2(!a->isEnabled() && !a->isChecked(), action.constData());
    }
    // Typing a server brings them back, unchecked.
    w.Find<QLineEdit>("LocalDNS")->setText(QStringLiteral("192.0.2.2"));
    QVERIFY(w.Find<QCheckBox>("DNSCachePing")->isEnabled());
    QVERIFY(!w.Find<QCheckBox>("DNSCachePing")->isChecked());
}

void TstSettings::currentValueEntries_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("valueAction");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("currentAction");
    QTest::newRow("ping-typed-35") << "PingNB" << QString() << "35"
                                   << "Act_PingCurrVal";
    QTest::newRow("ping-menu-500") << "PingNB"
                                   << "Act_PingNB500"
                                   << "500"
                                   << "Act_PingCurrVal";
    QTest::newRow("delay-menu-120") << "PingTrackRepeatDelay"
                                    << "Act_IPTrackDelay_120"
                                    << "120"
                                    << "Act_IPTrackDelayVal";
    QTest::newRow("repeat-typed-7") << "PingTrackRepeatNB" << QString() << "7"
                                    << "Act_IPTrackRepeatVal";
    QTest::newRow("repeat-menu-100") << "PingTrackRepeatNB"
                                     << "Act_IPTrackRepeat_100"
                                     << "100"
                                     << "Act_IPTrackRepeatVal";
}

// The "Current" entries of the value menus read what the option box holds,
// and the value commands write into that box.
void TstSettings::currentValueEntries() {
    QFETCH(QString, edit);
    QFETCH(QString, valueAction);
    QFETCH(QString, value);
    QFETCH(QString, currentAction);
    const WindowSet w;
    auto *box = w.Find<QLineEdit>(edit.toLatin1().constData());
    QAction *current = w.Act(currentAction.toLatin1().constData());
    QVERIFY(current);
    if (valueAction.isEmpty()) {
        box->setText(value);
    } else {
        w.Act(valueAction.toLatin1().constData())->trigger();
        QCOMPARE(box->text(), value);
    }
    QCOMPARE(current->text(), value);
}

void TstSettings::optionActionsAndBoxesAgree_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("box");
    for (const qvx::settings::Entry &e : qvx::settings::Catalogue())
        if (e.kind == Kind::Boolean && e.action)
            QTest::newRow(e.action) << QString::fromLatin1(e.action) << QString::fromLatin1(e.control);
}

// Whichever place changes an option, the menu command and the dialog's
// check box show the same state.
void TstSettings::optionActionsAndBoxesAgree() {
    QFETCH(QString, action);
    QFETCH(QString, box);
    const WindowSet w;
    QAction *a = w.Act(action.toLatin1().constData());
    auto *b = w.Find<QCheckBox>(box.toLatin1().constData());
    QVERIFY(a);
    QVERIFY(a->isEnabled());
    const bool start = b->isChecked();
    QCOMPARE(a->isChecked(), start);
    a->trigger();
    QCOMPARE(a->isChecked(), !start);
    QCOMPARE(b->isChecked(), !start);
    b->click();
    QCOMPARE(b->isChecked(), start);
    QCOMPARE(a->isChecked(), start);
}

void TstSettings::dependentControls_data() {
    QTest::addColumn<QString>("click");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    QTest::newRow("smtp-on") << "UseSMTPNotification" << QStringList{"SMTPHost", "SMTPPort", "SMTPFrom",
                                                                     "SMTPTo",   "SMTPTest", "LabelSMTPFrom"}
                             << QStringList{"NetSendHost", "TestNetSend", "NotifyIPTrackTimeout"};
    QTest::newRow("net-send-on") << "UseNetSendNotification"
                                 << QStringList{"NetSendHost", "TestNetSend", "LabelNetSendHost"}
                                 << QStringList{"SMTPHost", "SMTPTest"};
    QTest::newRow("desktop-on") << "UseDesktopNotification" << QStringList{"TestDesktopNotify"}
                                << QStringList{"NotifyCommand", "TestNotifyCommand", "SMTPHost"};
    QTest::newRow("command-on") << "UseCommandNotification"
                                << QStringList{"NotifyCommand", "TestNotifyCommand", "LabelNotifyCommand"}
                                << QStringList{"TestDesktopNotify", "NetSendHost"};
    QTest::newRow("notify-monitor-on")
        << "NotifyIPTrack" << QStringList{"NotifyIPTrackTimeout", "LabelNotifyIPTrackTimeout"}
        << QStringList{"NetSendHost"};
    QTest::newRow("repeat-count-chosen")
        << "PingTrackNBRepeat" << QStringList{"PingTrackRepeatNB", "PingTrackRepeatDelay"} << QStringList{};
    QTest::newRow("re-ping-off") << "RepeatPingTrack" << QStringList{}
                                 << QStringList{"PingTrackRepeatDelay", "LabelPingTrackRepeatDelay",
                                                "PingTrackPersistant", "PingTrackNBRepeat",
                                                "PingTrackRepeatNB"};
    QTest::newRow("whois-find-server") << "WhoisBS" << QStringList{} << QStringList{"WhoisCB2"};
}

void TstSettings::dependentControls() {
    QFETCH(QString, click);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    const WindowSet w;
    w.Find<QAbstractButton>(click.toLatin1().constData())->click();
    for (const QString &name : enabled) {
        QWidget *control = w.Find<QWidget>(name.toLatin1().constData());
        QVERIFY2(control, qPrintable(name));
        QVERIFY2(control->isEnabled(), qPrintable(name));
    }
    for (const QString &name : disabled) {
        QWidget *control = w.Find<QWidget>(name.toLatin1().constData());
        QVERIFY2(control, qPrintable(name));
        QVERIFY2(!control->isEnabled(), qPrintable(name));
    }
}

void TstSettings::builtInServerLists_data() {
    QTest::addColumn<bool>("loadList");
    QTest::addColumn<bool>("addAuto");
    QTest::newRow("defaults") << true << false;
    QTest::newRow("both-on") << true << true;
    QTest::newRow("both-off") << false << false;
}

// The built-in time servers fill the server box and, when asked, the list.
void TstSettings::builtInServerLists() {
    QFETCH(bool, loadList);
    QFETCH(bool, addAuto);
    Store(QStringLiteral("Time"),
          {{QStringLiteral("TIME_LoadList"), loadList}, {QStringLiteral("TIME_AddListAuto"), addAuto}});
    const WindowSet w;
    auto *box = w.Find<QComboBox>("TimeServer");
    auto *list = w.Find<QTreeWidget>("lvTime");
    QCOMPARE(box->count(), loadList ? 66 : 0);
    if (loadList)
        QCOMPARE(box->itemText(0), QStringLiteral("129.6.15.28"));
    QCOMPARE(list->topLevelItemCount(), addAuto ? 66 : 0);
    if (addAuto)
        QCOMPARE(list->topLevelItem(65)->checkState(0), Qt::Checked);
}

// Sixteen nodes in tree order, always expanded; a node shows its page.
void TstSettings::optionTree() {
    const WindowSet w;
    TOptionForm &dialog = *w.options;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Quorvix Options"));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("OptionTree"));
    QVERIFY(tree);
    const QStringList expected = {"Components",    "  Whois",     "  IP Monitor",        "  Ping",
                                  "  Trace Route", "  Port Scan", "  IP Scan",           "  Net Stats",
                                  "  Time",        "Interface",   "  General",           "  Components",
                                  "  Auto Clear",  "DNS Cache",   "Notification System", "  IP Monitor"};
    const QStringList pages = {"TAB_OPTION_1",  "TAB_OPTION_11", "TAB_OPTION_12", "TAB_OPTION_13",
                               "TAB_OPTION_14", "TAB_OPTION_15", "TAB_OPTION_16", "TAB_OPTION_17",
                               "TAB_OPTION_18", "TAB_OPTION_2",  "TAB_OPTION_21", "TAB_OPTION_22",
                               "TAB_OPTION_23", "TAB_OPTION_3",  "TAB_OPTION_4",  "TAB_OPTION_41"};
    QStringList nodes;
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        nodes << ((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
        items << *it;
    }
    QCOMPARE(nodes, expected);
    auto *stack = dialog.findChild<QStackedWidget *>();
    for (int i = 0; i < items.size(); ++i) {
        tree->setCurrentItem(items[i]);
        QCOMPARE(stack->currentWidget()->objectName(), pages[i]);
        if (items[i]->childCount())
            QVERIFY(items[i]->isExpanded());
    }
    tree->collapseItem(items[0]);
    QVERIFY(items[0]->isExpanded());
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("CloseBtn"))->text(), QStringLiteral("&Close"));
}

void TstSettings::closingReenablesTheMainWindow() {
    const WindowSet w;
    if (QAction *show = w.Act("Act_Show_Options"))
        show->trigger();
    else {
        w.main->setEnabled(false);
        w.options->show();
    }
    QVERIFY(w.options->isVisible());
    QVERIFY(!w.main->isEnabled());
    QVERIFY(w.options->isEnabled());
    w.options->findChild<QPushButton *>(QStringLiteral("CloseBtn"))->click();
    QVERIFY(!w.options->isVisible());
    QVERIFY(w.main->isEnabled());
}

QTEST_MAIN(TstSettings)
#include "tst_settings.moc"
