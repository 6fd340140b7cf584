#include "app/SettingsCatalogue.h"

#include "app/ToolTable.h"
#include "core/Proceduresregini.h"
#include "ui/Glyphs.h"
#include "ui/ProceduresreginiUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <array>

namespace qvx::settings {

namespace {

void LoadDNSMethode(const Windows &w, const Entry &e);
void SaveDNSMethode(const Windows &w, const Entry &e);
void LoadPingTrackList(const Windows &w, const Entry &e);
void SavePingTrackList(const Windows &w, const Entry &e);
void LoadIPScanRanges(const Windows &w, const Entry &e);
void SaveIPScanRanges(const Windows &w, const Entry &e);
void LoadTimeServers(const Windows &w, const Entry &e);
void SaveTimeServers(const Windows &w, const Entry &e);
void LoadLocalServerChoice(const Windows &w, const Entry &e);
void LoadComponents(const Windows &w, const Entry &e);
void SaveComponents(const Windows &w, const Entry &e);

constexpr Kind S = Kind::String;
constexpr Kind I = Kind::Integer;
constexpr Kind B = Kind::Boolean;
constexpr Kind C = Kind::Combo;
constexpr Kind W = Kind::Window;
constexpr Home M = Home::Main;
constexpr Home O = Home::Options;

// clang-format off
const Entry kCatalogue[] = {
    // section             key                              kind designed home control                          bound action
    {"Windows Position",   "MainWindows",                   W, "",     M, nullptr,                          nullptr},

    {"Whois",              "WhoisCB1",                      C, "",     M, "WhoisCB1",                       nullptr},
    {"Whois",              "WhoisCB2",                      C, "",     M, "WhoisCB2",                       nullptr},
    {"Whois",              "WhoisBS",                       B, "0",    O, "WhoisBS",                        "Act_WhoisBS"},
    {"Whois",              "AlwaysClearWhois",              B, "1",    O, "AlwaysClearWhois",               "Act_WhoisClear"},

    {"Finger",             "FingerCB1",                     C, "",     M, "FingerCB1",                      nullptr},
    {"Finger",             "FingerCB2",                     C, "",     M, "FingerCB2",                      nullptr},
    {"Finger",             "AlwaysClearFinger",             B, "1",    O, "AlwaysClearFinger",              nullptr},

    {"DNS",                "DNSCB_Host",                    C, "",     M, "DNSCB_Host",                     nullptr},
    {"DNS",                "DNSCB_IP",                      C, "",     M, "DNSCB_IP",                       nullptr},
    {"DNS",                "DNSCB_HOSTIP",                  C, "",     M, "DNSCB_HostIP",                   nullptr},
    {"DNS",                "DNSCB_DNS",                     C, "",     M, "DNSCB_DNS",                      nullptr},
    {"DNS",                "DNSMethodeNB",                  I, "1",    M, "DNSMethode",                     nullptr, LoadDNSMethode, SaveDNSMethode},
    {"DNS",                "AlwaysClearDNS",                B, "1",    O, "AlwaysClearDNS",                 nullptr},

    {"IP Monitor",         "PingTrackPingS",                S, "56",   M, "PingTrackPingS",                 nullptr},
    {"IP Monitor",         "PingTrackPingT",                S, "500",  M, "PingTrackPingT",                 nullptr},
    {"IP Monitor",         "AlwaysClearScanIP",             B, "1",    O, "AlwaysClearIPTrack",             "Act_IPTrackClear"},
    {"IP Monitor",         "RepeatPingTrack",               B, "1",    O, "RepeatPingTrack",                "Act_IPTrackRepeat"},
    {"IP Monitor",         "PingTrackRepeatDelay",          S, "60",   O, "PingTrackRepeatDelay",           nullptr},
    {"IP Monitor",         "PingTrackRepeatNB",             S, "10",   O, "PingTrackRepeatNB",              nullptr},
    {"IP Monitor",         "PingTrackTTL",                  S, "64",   O, "PingTrackTTL",                   nullptr},
    {"IP Monitor",         "DoNotFragPingTrack",            B, "0",    O, "DoNotFragPingTrack",             "Act_IPTrackDNFP"},
    {"IP Monitor",         "PingTrackPersistant",           B, "1",    O, "PingTrackPersistant",            nullptr},
    {"IP Monitor",         "PingTrackNBRepeat",             B, "0",    O, "PingTrackNBRepeat",              nullptr},
    {"IP Monitor",         "PINGLVNB",                      I, "0",    M, "lvPingTrack",                    nullptr, LoadPingTrackList, SavePingTrackList},

    {"Ping",               "PingCB",                        C, "",     M, "PingCB",                         nullptr},
    {"Ping",               "PingS",                         S, "56",   M, "PingS",                          nullptr},
    {"Ping",               "PingT",                         S, "500",  M, "PingT",                          nullptr},
    {"Ping",               "AlwaysClearPing",               B, "1",    O, "AlwaysClearPing",                "Act_PingClear"},
    {"Ping",               "PingNB",                        S, "20",   O, "PingNB",                         nullptr},
    {"Ping",               "PingTTL",                       S, "64",   O, "PingTTL",                        nullptr},
    {"Ping",               "DoNotFragPing",                 B, "0",    O, "DoNotFragPing",                  "Act_PingDNFP"},

    {"Trace Route",        "TraceCB",                       C, "",     M, "TraceCB",                        nullptr},
    {"Trace Route",        "TracePingS",                    S, "56",   M, "TracePingS",                     nullptr},
    {"Trace Route",        "TracePingT",                    S, "500",  M, "TracePingT",                     nullptr},
    {"Trace Route",        "AlwaysClearTraceRoute",         B, "1",    O, "AlwaysClearTraceRoute",          "Act_TracertClear"},
    {"Trace Route",        "TraceMaxHop",                   S, "64",   O, "TraceMaxHop",                    nullptr},

    {"Port Scan",          "ScanCB",                        C, "",     M, "ScanCB",                         nullptr},
    {"Port Scan",          "ScanStartVal",                  S, "1",    M, "ScanStartVal",                   nullptr},
    {"Port Scan",          "ScanStopVal",                   S, "500",  M, "ScanStopVal",                    nullptr},
    {"Port Scan",          "AlwaysClearScan",               B, "1",    O, "AlwaysClearScanPort",            "Act_PortScanClear"},
    {"Port Scan",          "PortScanSimulConn",             S, "1",    O, "PortScanSimulConn",              nullptr},
    {"Port Scan",          "PortScanAttemptTimeout",        S, "2000", O, "PortScanAttemptTimeout",         nullptr},
    {"Port Scan",          "PortScanFullDataDisplay",       B, "0",    O, "PortScanFullDataDisplay",        "Act_PortScanFullDATADisplay"},
    {"Port Scan",          "PortScanViewData",              B, "1",    O, "PortScanViewData",               "Act_PortScanVRPD"},
    {"Port Scan",          "PortScanCDataProtect",          B, "1",    O, "PortScanCDataProtect",           "Act_PortScanCP"},

    {"IP Scan",            "AlwaysClearScanIP",             B, "1",    O, "AlwaysClearScanIP",              "Act_IPScanClear"},
    {"IP Scan",            "IPScanSimulConn",               S, "1",    O, "IPScanSimulConn",                nullptr},
    {"IP Scan",            "IPScanSimulThread",             S, "1",    O, "IPScanSimulThread",              nullptr},
    {"IP Scan",            "IP2ScanListNB",                 I, "0",    M, "IP2ScanList",                    nullptr, LoadIPScanRanges, SaveIPScanRanges},

    {"Net Stat",           "NETSTAT_FilterIP",              B, "0",    O, "NETSTAT_FilterIP",               "Act_NetStatFilterIP"},
    {"Net Stat",           "NETSTAT_FilterPORT",            B, "0",    O, "NETSTAT_FilterPORT",             "Act_NetStatFilterPort"},
    {"Net Stat",           "NETSTAT_RefreshConnList",       B, "0",    O, "NETSTAT_RefreshConnList",        nullptr},
    {"Net Stat",           "NETSTAT_RefreshConnListDelay",  S, "10",   O, "NETSTAT_RefreshConnListDelay",   nullptr},
    {"Net Stat",           "NETSTAT_RefreshProtoStat",      B, "0",    O, "NETSTAT_RefreshProtoStat",       nullptr},
    {"Net Stat",           "NETSTAT_RefreshProtoStatDelay", S, "10",   O, "NETSTAT_RefreshProtoStatDelay",  nullptr},

    {"Time",               "LVTimeNB",                      I, "0",    M, "lvTime",                         nullptr, LoadTimeServers, SaveTimeServers},
    {"Time",               "TIME_LoadList",                 B, "1",    O, "TIME_LoadList",                  "Act_TimeAddAllToCombo"},
    {"Time",               "TIME_AddListAuto",              B, "0",    O, "TIME_AddListAuto",               "Act_TimeAddAllAUTO"},

    {"DNS Cache",          "LocalDNS",                      S, "",     O, "LocalDNS",                       nullptr},
    {"DNS Cache",          "AutoFindServer",                B, "0",    O, "AutoFindServer",                 nullptr},
    {"DNS Cache",          "EnterLocalServer",              B, "0",    O, "EnterLocalServer",               nullptr, LoadLocalServerChoice},
    {"DNS Cache",          "LocalDNSTimeOut",               S, "2000", O, "LocalDNSTimeOut",                nullptr},
    {"DNS Cache",          "DNSCacheWhois",                 B, "1",    O, "DNSCacheWhois",                  "Act_DNS_CACHE_Whois"},
    {"DNS Cache",          "DNSCacheFinger",                B, "1",    O, "DNSCacheFinger",                 "Act_DNS_CACHE_Finger"},
    {"DNS Cache",          "DNSCachePing",                  B, "1",    O, "DNSCachePing",                   "Act_DNS_CACHE_Ping"},
    {"DNS Cache",          "DNSCacheTime",                  B, "1",    O, "DNSCacheTime",                   "Act_DNS_CACHE_Time"},
    {"DNS Cache",          "DNSCacheTracert",               B, "1",    O, "DNSCacheTracert",                "Act_DNS_CACHE_Tracert"},

    {"Options",            "MaxItems",                      S, "15",   O, "MaxItems",                       nullptr},
    {"Options",            "Display_systray",               B, "0",    O, "Display_systray",                "Act_Show_SysTray"},
    {"Options",            "Display_MultiLines",            B, "0",    O, "MultiLines",                     "Act_Show_MultiLines"},
    {"Options",            "Tabs_Flat",                     B, "1",    O, "Tabs_Flat",                      nullptr},
    {"Options",            "Tabs_Classic",                  B, "0",    O, "Tabs_Classic",                   nullptr},
    {"Options",            "Tabs_Buttons",                  B, "0",    O, "Tabs_Buttons",                   nullptr},

    {"Components",         "Show ",                         B, "1",    O, "ShowComponentList",              nullptr, LoadComponents, SaveComponents},

    {"Notification",       "NetSend",                       B, "0",    O, "UseNetSendNotification",         "Act_NotifyUseNetSend"},
    {"Notification",       "NetSendHost",                   S, "",     O, "NetSendHost",                    nullptr},
    {"Notification",       "SMTP",                          B, "0",    O, "UseSMTPNotification",            "Act_NotifyUseSMTP"},
    {"Notification",       "SMTPHost",                      S, "",     O, "SMTPHost",                       nullptr},
    {"Notification",       "SMTPPort",                      S, "",     O, "SMTPPort",                       nullptr},
    {"Notification",       "SMTPFrom",                      S, "",     O, "SMTPFrom",                       nullptr},
    {"Notification",       "SMTPTo",                        S, "",     O, "SMTPTo",                         nullptr},
    {"Notification",       "NotifyIPTrack",                 B, "0",    O, "NotifyIPTrack",                  "Act_NotifyIPMonitor"},
    {"Notification",       "NotifyIPTrackTimeout",          S, "10",   O, "NotifyIPTrackTimeout",           nullptr},
    // Beside the network message and the mail: the desktop's notification
    // service and a command of the user's, both off until chosen.
    {"Notification",       "Desktop",                       B, "0",    O, "UseDesktopNotification",         "Act_NotifyUseDesktop"},
    {"Notification",       "RunCommand",                    B, "0",    O, "UseCommandNotification",         "Act_NotifyUseCommand"},
    {"Notification",       "Command",                       S, "",     O, "NotifyCommand",                  nullptr},
};

// The IP Monitor options are read in an order of their own: the auto clear
// option after the delay, the host list last.
const std::array<const char *, 11> kIPMonitorRestoreOrder = {
    "PingTrackPingS", "PingTrackPingT", "RepeatPingTrack", "PingTrackRepeatDelay", "AlwaysClearScanIP",
    "PingTrackRepeatNB", "PingTrackTTL", "DoNotFragPingTrack", "PingTrackPersistant", "PingTrackNBRepeat",
    "PINGLVNB",
};

// clang-format on

// A stored count above this is damage, not a list that anyone typed in: it
// would only add empty rows for a very long time.
constexpr int kMaxStoredRows = 65536;

int StoredCount(const Entry &e) {
    return std::clamp(GetReadPref(QString::fromLatin1(e.key), 0), 0, kMaxStoredRows);
}

QString Key(const Entry &e, int index) {
    return QString::fromLatin1(e.key) + QString::number(index);
}
QString Key(const char *prefix, int index) {
    return QString::fromLatin1(prefix) + QString::number(index);
}

template <class T> T *ControlOf(const Windows &w, const Entry &e) {
    return qobject_cast<T *>(w.Control(e.home, e.control));
}

QTreeWidgetItem *AppendRow(QTreeWidget *list, const QStringList &texts) {
    auto *item = new QTreeWidgetItem(texts);
    list->addTopLevelItem(item);
    return item;
}

void SetRowChecked(QTreeWidgetItem *item, bool checked) {
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// The stored number selects a query type, whose inputs the DNS tab then shows
// as if the user had picked it.
void LoadDNSMethode(const Windows &w, const Entry &e) {
    auto *box = ControlOf<QComboBox>(w, e);
    if (!box)
        return;
    const int index = GetReadPref(QString::fromLatin1(e.key), box->currentIndex());
    if (index < 0 || index >= box->count())
        return;
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

void SaveDNSMethode(const Windows &w, const Entry &e) {
    if (auto *box = ControlOf<QComboBox>(w, e))
        WritePref(QString::fromLatin1(e.key), box->currentIndex());
}

// Hosts of the IP Monitor: only the host column is kept; an empty entry is
// skipped, so the other columns of a restored row start empty.
void LoadPingTrackList(const Windows &w, const Entry &e) {
    auto *list = ControlOf<QTreeWidget>(w, e);
    if (!list)
        return;
    const int count = StoredCount(e);
    for (int i = 0; i < count; ++i) {
        const QString host = GetReadPref(Key(e, i), QString());
        if (!host.isEmpty())
            AppendRow(list, {host, {}, {}, {}, {}, {}, {}});
    }
}

void SavePingTrackList(const Windows &w, const Entry &e) {
    auto *list = ControlOf<QTreeWidget>(w, e);
    if (!list)
        return;
    WritePref(QString::fromLatin1(e.key), list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        WritePref(Key(e, i), list->topLevelItem(i)->text(0));
}

// Range rows of the IP scan: the check state and the five range columns; the
// progress columns "Position" and "% done" belong to a run and start empty.
const char *const kRangeColumnKeys[5] = {"IP2ScanListNBCap", "IP2ScanListNB1sT", "IP2ScanListNB2st",
                                         "IP2ScanListNB3st", "IP2ScanListNB4st"};

void LoadIPScanRanges(const Windows &w, const Entry &e) {
    auto *list = ControlOf<QTreeWidget>(w, e);
    if (!list)
        return;
    const int count = StoredCount(e);
    for (int i = 0; i < count; ++i) {
        QStringList texts;
        for (const char *column : kRangeColumnKeys)
            texts << GetReadPref(Key(column, i), QString());
        texts << QString() << QString();
        QTreeWidgetItem *row = AppendRow(list, texts);
        row->setIcon(0, qvx::Glyph(1));
        SetRowChecked(row, GetReadPref(Key("IP2ScanListNBChk", i), true));
    }
}

void SaveIPScanRanges(const Windows &w, const Entry &e) {
    auto *list = ControlOf<QTreeWidget>(w, e);
    if (!list)
        return;
    WritePref(QString::fromLatin1(e.key), list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        WritePref(Key("IP2ScanListNBChk", i), row->checkState(0) == Qt::Checked);
        for (int c = 0; c < 5; ++c)
            WritePref(Key(kRangeColumnKeys[c], i), row->text(c));
    }
}

// Time servers with their check state; an empty server is skipped.
void LoadTimeServers(const Windows &w, const Entry &e) {
    auto *list = ControlOf<QTreeWidget>(w, e);
    if (!list)
        return;
    const int count = StoredCount(e);
    for (int i = 0; i < count; ++i) {
        const QString server = GetReadPref(Key(e, i), QString());
        const bool checked = GetReadPref(Key("LVTimeNBChk", i), true);
        if (!server.isEmpty())
            SetRowChecked(AppendRow(list, {server, {}, {}, {}, {}}), checked);
    }
}

void SaveTimeServers(const Windows &w, const Entry &e) {
    auto *list = ControlOf<QTreeWidget>(w, e);
    if (!list)
        return;
    WritePref(QString::fromLatin1(e.key), list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        WritePref(Key(e, i), row->text(0));
        WritePref(Key("LVTimeNBChk", i), row->checkState(0) == Qt::Checked);
    }
}

void RestorePlain(const Windows &w, const Entry &e);

// The DNS cache needs a server choice: with neither radio stored, the program
// looks for the local server itself.
void LoadLocalServerChoice(const Windows &w, const Entry &e) {
    RestorePlain(w, e);
    auto *autoFind = qobject_cast<QAbstractButton *>(w.Control(Home::Options, "AutoFindServer"));
    auto *enter = ControlOf<QAbstractButton>(w, e);
    if (autoFind && !autoFind->isChecked() && !(enter && enter->isChecked()))
        autoFind->click();
}

// The key carries a blank between "Show " and the number; a name without it
// is another value and is never read.
void LoadComponents(const Windows &w, const Entry &e) {
    auto *list = ControlOf<QListWidget>(w, e);
    if (!list)
        return;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const bool shown = item->checkState() == Qt::Checked;
        const bool stored = GetReadPref(ComponentKey(i), shown);
        if (stored != shown)
            item->setCheckState(stored ? Qt::Checked : Qt::Unchecked);
    }
}

void SaveComponents(const Windows &w, const Entry &e) {
    auto *list = ControlOf<QListWidget>(w, e);
    if (!list)
        return;
    for (int i = 0; i < list->count(); ++i)
        WritePref(ComponentKey(i), list->item(i)->checkState() == Qt::Checked);
}

void RestorePlain(const Windows &w, const Entry &e) {
    const QString key = QString::fromLatin1(e.key);
    switch (e.kind) {
    case Kind::Window:
        if (w.main)
            RestoreWindowsPref(key, w.main, true, true);
        return;
    case Kind::String:
        if (auto *edit = ControlOf<QLineEdit>(w, e))
            RestoreObject(key, edit);
        return;
    case Kind::Boolean:
        // A changed state arrives as a click, so the option's handler or
        // bound action runs and the option takes effect.
        if (auto *box = ControlOf<QCheckBox>(w, e))
            RestoreObject(key, box);
        else if (auto *radio = ControlOf<QRadioButton>(w, e))
            RestoreObject(key, radio);
        return;
    case Kind::Combo:
        if (auto *box = ControlOf<QComboBox>(w, e))
            RestoreObject(key, box);
        return;
    case Kind::Integer:
        return; // only the special values are numbers
    }
}

void SavePlain(const Windows &w, const Entry &e) {
    const QString key = QString::fromLatin1(e.key);
    switch (e.kind) {
    case Kind::Window:
        if (w.main)
            SaveWindowsPref(key, w.main, true, true);
        return;
    case Kind::String:
        if (auto *edit = ControlOf<QLineEdit>(w, e))
            SaveObject(key, edit);
        return;
    case Kind::Boolean:
        if (auto *box = ControlOf<QCheckBox>(w, e))
            SaveObject(key, box);
        else if (auto *radio = ControlOf<QRadioButton>(w, e))
            SaveObject(key, radio);
        return;
    case Kind::Combo:
        if (auto *box = ControlOf<QComboBox>(w, e))
            SaveObject(key, box);
        return;
    case Kind::Integer:
        return;
    }
}

// The store's switches of this program: everything in the per-user store
// under the maker's name.
void OpenProgramStore() {
    TOINI = false;
    TOREG = true;
    REGCompanyName = QStringLiteral("Corvalent");
    OpenPref();
}

} // namespace

QWidget *Windows::Control(Home home, const char *name) const {
    QWidget *window = home == Home::Main ? main : options;
    if (!window || !name)
        return window;
    return window->findChild<QWidget *>(QString::fromLatin1(name));
}

std::span<const Entry> Catalogue() {
    return kCatalogue;
}

std::vector<const Entry *> RestoreOrder() {
    std::vector<const Entry *> order;
    bool monitorPlaced = false;
    for (const Entry &e : kCatalogue) {
        if (qstrcmp(e.section, "IP Monitor") != 0) {
            order.push_back(&e);
        } else if (!monitorPlaced) {
            monitorPlaced = true;
            for (const char *key : kIPMonitorRestoreOrder)
                order.push_back(Find(QStringLiteral("IP Monitor"), QString::fromLatin1(key)));
        }
    }
    return order;
}

const Entry *Find(const QString &section, const QString &key) {
    for (const Entry &e : kCatalogue)
        if (section == QLatin1String(e.section) && key == QLatin1String(e.key))
            return &e;
    return nullptr;
}

QString ComponentName(int index) {
    return index >= 0 && index < ComponentCount ? QString::fromLatin1(ToolTable()[size_t(index)].componentKey)
                                                : QString();
}

QString ComponentKey(int index) {
    return QStringLiteral("Show ") + QString::number(index);
}

void LoadAllSettings(const Windows &windows) {
    OpenProgramStore();
    for (const Entry *e : RestoreOrder()) {
        CurrentSection = QString::fromLatin1(e->section);
        if (e->load)
            e->load(windows, *e);
        else
            RestorePlain(windows, *e);
    }
    ClosePref();
}

void SaveAllSettings(const Windows &windows) {
    OpenProgramStore();
    for (const Entry &e : kCatalogue) {
        CurrentSection = QString::fromLatin1(e.section);
        if (e.save)
            e.save(windows, e);
        else
            SavePlain(windows, e);
    }
    ClosePref();
}

} // namespace qvx::settings
