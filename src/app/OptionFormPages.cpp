// The pages of the options dialog and its tree, with their designed values:
// what a first run shows and what a missing setting leaves in place.
#include "app/OptionForm.h"

#include "app/ToolTable.h"
#include "ui/DesignedSize.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Tree nodes in tree order; a node's absolute index is the index of its page.
struct Node {
    const char *caption;
    int parent; // absolute index of the parent node, -1 for a root
};
const Node kNodes[] = {
    {"Components", -1}, {"Whois", 0},      {"IP Monitor", 0}, {"Ping", 0},       {"Trace Route", 0},
    {"Port Scan", 0},   {"IP Scan", 0},    {"Net Stats", 0},  {"Time", 0},       {"Interface", -1},
    {"General", 9},     {"Components", 9}, {"Auto Clear", 9}, {"DNS Cache", -1}, {"Notification System", -1},
    {"IP Monitor", 14},
};

QString Text(const char *text) {
    return QString::fromUtf8(text);
}

QCheckBox *Check(QWidget *page, const char *name, const char *caption, bool checked) {
    auto *box = new QCheckBox(Text(caption), page);
    box->setObjectName(Text(name));
    box->setChecked(checked);
    return box;
}

QRadioButton *Radio(QWidget *page, const char *name, const char *caption, bool checked) {
    auto *radio = new QRadioButton(Text(caption), page);
    radio->setObjectName(Text(name));
    radio->setChecked(checked);
    return radio;
}

QLineEdit *Edit(QWidget *page, const char *name, const char *text, int width = 60) {
    auto *edit = new QLineEdit(Text(text), page);
    edit->setObjectName(Text(name));
    edit->setFixedWidth(qvx::Designed(width));
    return edit;
}

QLabel *Label(QWidget *page, const char *caption, const char *name = nullptr) {
    auto *label = new QLabel(Text(caption), page);
    if (name)
        label->setObjectName(Text(name));
    return label;
}

// A label and its box on one line.
QHBoxLayout *Row(QWidget *label, QWidget *box) {
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(box);
    row->addStretch(1);
    return row;
}

QLabel *Lines(QWidget *page, std::initializer_list<const char *> lines) {
    QStringList texts;
    for (const char *line : lines)
        texts << Text(line);
    auto *label = new QLabel(texts.join(QLatin1Char('\n')), page);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QVBoxLayout *Column(QWidget *page) {
    auto *column = new QVBoxLayout(page);
    column->setAlignment(Qt::AlignTop);
    return column;
}

} // namespace

QWidget *TOptionForm::AddPage(const char *name) {
    auto *page = new QWidget(m_pages);
    page->setObjectName(Text(name));
    m_pages->addWidget(page);
    return page;
}

void TOptionForm::BuildTree() {
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("OptionTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setFixedWidth(qvx::Designed(180));
    // The tree never collapses: every page stays one click away.
    m_tree->setItemsExpandable(false);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setRootIsDecorated(false);
    std::vector<QTreeWidgetItem *> items;
    for (const Node &node : kNodes) {
        QTreeWidgetItem *item =
            node.parent < 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(items[size_t(node.parent)]);
        item->setText(0, Text(node.caption));
        item->setData(0, Qt::UserRole, int(items.size()));
        items.push_back(item);
    }
}

void TOptionForm::BuildPages() {
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("OptionPageControl"));

    // 0: Components
    {
        QWidget *page = AddPage("TAB_OPTION_1");
        Column(page)->addWidget(
            Lines(page, {"Here you can select the options to ", "customize the different functions of QVX"}));
    }
    // 1: Whois
    {
        QWidget *page = AddPage("TAB_OPTION_11");
        Column(page)->addWidget(Check(page, "WhoisBS", "Try to find the right server", false));
    }
    // 2: IP Monitor
    {
        QWidget *page = AddPage("TAB_OPTION_12");
        QVBoxLayout *column = Column(page);
        column->addWidget(Check(page, "RepeatPingTrack", "RePing host regulary", true));
        m_pingTrackRepeatDelayLabel = Label(page, "Delay to RePing (s) :", "LabelPingTrackRepeatDelay");
        m_pingTrackRepeatDelay = Edit(page, "PingTrackRepeatDelay", "60");
        column->addLayout(Row(m_pingTrackRepeatDelayLabel, m_pingTrackRepeatDelay));
        column->addWidget(Check(page, "DoNotFragPingTrack", "Do not fragment packet", false));
        column->addLayout(Row(Label(page, "TTL :"), Edit(page, "PingTrackTTL", "64")));
        // The two radios choose between each other only.
        auto *repeat = new QWidget(page);
        auto *repeatColumn = new QVBoxLayout(repeat);
        repeatColumn->setContentsMargins(0, 0, 0, 0);
        m_pingTrackPersistant = Radio(repeat, "PingTrackPersistant", "Persistent", true);
        m_pingTrackNBRepeat = Radio(repeat, "PingTrackNBRepeat", "Number of Repeat :", false);
        m_pingTrackRepeatNB = Edit(repeat, "PingTrackRepeatNB", "10");
        m_pingTrackRepeatNB->setEnabled(false);
        repeatColumn->addWidget(m_pingTrackPersistant);
        repeatColumn->addLayout(Row(m_pingTrackNBRepeat, m_pingTrackRepeatNB));
        column->addWidget(repeat);
    }
    // 3: Ping
    {
        QWidget *page = AddPage("TAB_OPTION_13");
        QVBoxLayout *column = Column(page);
        m_pingNB = Edit(page, "PingNB", "20");
        column->addLayout(Row(Label(page, "Numer of ping to do :"), m_pingNB));
        column->addLayout(Row(Label(page, "TTL :"), Edit(page, "PingTTL", "64")));
        column->addWidget(Check(page, "DoNotFragPing", "Do not fragment packet", false));
    }
    // 4: Trace Route
    {
        QWidget *page = AddPage("TAB_OPTION_14");
        Column(page)->addLayout(
            Row(Label(page, "Maximum number of hops :"), Edit(page, "TraceMaxHop", "64")));
    }
    // 5: Port Scan
    {
        QWidget *page = AddPage("TAB_OPTION_15");
        QVBoxLayout *column = Column(page);
        column->addLayout(
            Row(Label(page, "Simultaneous connections :"), Edit(page, "PortScanSimulConn", "1")));
        column->addLayout(
            Row(Label(page, "Attempt time-out (ms) :"), Edit(page, "PortScanAttemptTimeout", "2000")));
        column->addWidget(
            Check(page, "PortScanFullDataDisplay", "Show \"Full DATA display\" windows", false));
        column->addWidget(Check(page, "PortScanViewData", "View received port data", true));
        column->addWidget(Check(page, "PortScanCDataProtect", "Chargen port data flood protection", true));
    }
    // 6: IP Scan
    {
        QWidget *page = AddPage("TAB_OPTION_16");
        QVBoxLayout *column = Column(page);
        auto *method = new QGroupBox(Text("Method"), page);
        (new QVBoxLayout(method))->addWidget(Radio(method, "IPScanPING", "Ping", true));
        column->addWidget(method);
        column->addLayout(Row(Label(page, "Simultaneous connections :"), Edit(page, "IPScanSimulConn", "1")));
        column->addLayout(Row(Label(page, "Simultaneous Threads :"), Edit(page, "IPScanSimulThread", "1")));
        QCheckBox *filter = Check(page, "IPScanFilterFirsLastIP", "Filter the first && broadcast IP", true);
        filter->setEnabled(false);
        column->addWidget(filter);
    }
    // 7: Net Stats
    {
        QWidget *page = AddPage("TAB_OPTION_17");
        auto *group = new QGroupBox(Text("Net Stats (Connections List && Statistics)"), page);
        Column(page)->addWidget(group);
        auto *column = new QVBoxLayout(group);
        column->addWidget(Check(group, "NETSTAT_FilterIP", "Don't display IP = 0.0.0.0", false));
        column->addWidget(Check(group, "NETSTAT_FilterPORT", "Filtrer Port = 0", false));
        column->addWidget(Label(group, "Auto Refresh DATA :"));
        column->addLayout(Row(Check(group, "NETSTAT_RefreshConnList", "Connections List (s) :", false),
                              Edit(group, "NETSTAT_RefreshConnListDelay", "10")));
        column->addLayout(Row(Check(group, "NETSTAT_RefreshProtoStat", "Protocols Statistics (s) :", false),
                              Edit(group, "NETSTAT_RefreshProtoStatDelay", "10")));
    }
    // 8: Time
    {
        QWidget *page = AddPage("TAB_OPTION_18");
        QVBoxLayout *column = Column(page);
        column->addWidget(Check(page, "TIME_AddListAuto", "Add all server to list if empty", false));
        column->addWidget(Check(page, "TIME_LoadList", "Load list of server at startup", true));
    }
    // 9: Interface
    {
        QWidget *page = AddPage("TAB_OPTION_2");
        Column(page)->addWidget(Lines(
            page, {"Here you can select the options to ", "customize the interface and his ", "behaviour"}));
    }
    // 10: General
    {
        QWidget *page = AddPage("TAB_OPTION_21");
        QVBoxLayout *column = Column(page);
        column->addLayout(Row(Label(page, "Number of items in list :"), Edit(page, "MaxItems", "15")));
        column->addWidget(Check(page, "Display_systray", "Display in system tray", false));
        column->addWidget(Check(page, "MultiLines", "Multi lines Tabs", false));
        auto *tabs = new QGroupBox(Text("Display Tabs in :"), page);
        auto *tabsColumn = new QVBoxLayout(tabs);
        tabsColumn->addWidget(Radio(tabs, "Tabs_Flat", "Flats Buttons", true));
        tabsColumn->addWidget(Radio(tabs, "Tabs_Classic", "Classic Tabs", false));
        tabsColumn->addWidget(Radio(tabs, "Tabs_Buttons", "Buttons", false));
        column->addWidget(tabs);
    }
    // 11: Components of the interface
    {
        QWidget *page = AddPage("TAB_OPTION_22");
        QVBoxLayout *column = Column(page);
        column->addWidget(Lines(page, {"Select the components you want to ", "appear in the interface"}));
        m_showComponentList = new QListWidget(page);
        m_showComponentList->setObjectName(QStringLiteral("ShowComponentList"));
        // One item per tool, in tab order, named as in the stored component list.
        for (const TToolRow &row : ToolTable()) {
            auto *item = new QListWidgetItem(Text(row.componentKey), m_showComponentList);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        column->addWidget(m_showComponentList);
    }
    // 12: Auto Clear
    {
        QWidget *page = AddPage("TAB_OPTION_23");
        auto *group = new QGroupBox(Text("Auto clear previous results windows"), page);
        Column(page)->addWidget(group);
        auto *column = new QVBoxLayout(group);
        column->addWidget(Check(group, "AlwaysClearWhois", "Auto clear Whois windows", true));
        column->addWidget(Check(group, "AlwaysClearFinger", "Auto clear Finger windows", true));
        column->addWidget(Check(group, "AlwaysClearDNS", "Auto clear DNS windows", true));
        column->addWidget(Check(group, "AlwaysClearIPTrack", "Auto clear IP Monitor windows", true));
        column->addWidget(Check(group, "AlwaysClearPing", "Auto clear Ping windows", true));
        column->addWidget(Check(group, "AlwaysClearTraceRoute", "Auto clear Trace Route windows", true));
        column->addWidget(Check(group, "AlwaysClearScanPort", "Auto clear Port Scan windows", true));
        column->addWidget(Check(group, "AlwaysClearScanIP", "Auto clear IP Scan windows", true));
    }
    // 13: DNS Cache
    {
        QWidget *page = AddPage("TAB_OPTION_3");
        auto *group = new QGroupBox(Text("Use Cache for DNS request"), page);
        Column(page)->addWidget(group);
        auto *column = new QVBoxLayout(group);
        // Designed with neither radio checked: the restore picks one.
        m_autoFindServer = Radio(group, "AutoFindServer", "Try to find the local DNS server", false);
        m_enterLocalServer = Radio(group, "EnterLocalServer", "Enter a DNS server", false);
        column->addWidget(m_autoFindServer);
        column->addWidget(m_enterLocalServer);
        m_autoFindServerInfo = Label(group, "", "AutoFindServerINFO");
        m_autoFindServerInfo->setAutoFillBackground(true);
        column->addWidget(m_autoFindServerInfo);
        m_localDNSLabel = Label(group, "DNS server :", "LabelLocalDNS");
        m_localDNS = Edit(group, "LocalDNS", "", 160);
        column->addLayout(Row(m_localDNSLabel, m_localDNS));
        m_localDNSTimeOutLabel = Label(group, "DNS request Timeout (ms)", "LabelLocalDNSTimeOut");
        m_localDNSTimeOut = Edit(group, "LocalDNSTimeOut", "2000");
        column->addLayout(Row(m_localDNSTimeOutLabel, m_localDNSTimeOut));
        column->addWidget(Check(group, "DNSCacheWhois", "Use DNS Cache for Whois", true));
        column->addWidget(Check(group, "DNSCacheFinger", "Use DNS Cache for Finger", true));
        column->addWidget(Check(group, "DNSCachePing", "Use DNS Cache for Ping", true));
        column->addWidget(Check(group, "DNSCacheTracert", "Use DNS Cache for Trace Route", true));
        column->addWidget(Check(group, "DNSCacheTime", "Use DNS Cache for Time requests", true));
    }
    // 14: Notification System
    {
        QWidget *page = AddPage("TAB_OPTION_4");
        QVBoxLayout *column = Column(page);
        column->addWidget(Check(page, "UseNetSendNotification", "Use Net Send notification", false));
        auto *test = new QPushButton(Text("Try to Net Send a message"), page);
        test->setObjectName(QStringLiteral("TestNetSend"));
        auto *netSend = Row(Label(page, "Host :", "LabelNetSendHost"), Edit(page, "NetSendHost", "", 160));
        netSend->addWidget(test);
        column->addLayout(netSend);
        column->addSpacing(12);
        column->addWidget(Check(page, "UseSMTPNotification", "Use SMTP notification", false));
        QHBoxLayout *server = Row(Label(page, "Host :", "LabelSMTPHost"), Edit(page, "SMTPHost", "", 160));
        server->insertWidget(2, Label(page, ":", "LabelSMTPPort"));
        server->insertWidget(3, Edit(page, "SMTPPort", "", 50));
        column->addLayout(server);
        column->addLayout(Row(Label(page, "From :", "LabelSMTPFrom"), Edit(page, "SMTPFrom", "", 200)));
        column->addLayout(Row(Label(page, "To :", "LabelSMTPTo"), Edit(page, "SMTPTo", "", 200)));
        auto *mail = new QPushButton(Text("Try to send an Email"), page);
        mail->setObjectName(QStringLiteral("SMTPTest"));
        column->addWidget(mail, 0, Qt::AlignLeft);
        column->addSpacing(12);
        auto *desktop = new QPushButton(Text("Try to show a desktop notification"), page);
        desktop->setObjectName(QStringLiteral("TestDesktopNotify"));
        QHBoxLayout *desktopRow =
            Row(Check(page, "UseDesktopNotification", "Use desktop notification", false), desktop);
        column->addLayout(desktopRow);
        column->addSpacing(12);
        column->addWidget(Check(page, "UseCommandNotification", "Run a command on notification", false));
        QLineEdit *command = Edit(page, "NotifyCommand", "", 240);
        command->setToolTip(Text("The program and its arguments, run without a shell; the notification "
                                 "text is added as its last argument."));
        auto *run = new QPushButton(Text("Try to run the command"), page);
        run->setObjectName(QStringLiteral("TestNotifyCommand"));
        QHBoxLayout *commandRow = Row(Label(page, "Command :", "LabelNotifyCommand"), command);
        commandRow->insertWidget(2, run);
        column->addLayout(commandRow);
        // Why a test button sent nothing.
        QLabel *testMessage = Label(page, "", "NotifyTestMessage");
        testMessage->setWordWrap(true);
        column->addWidget(testMessage);
    }
    // 15: IP Monitor notification
    {
        QWidget *page = AddPage("TAB_OPTION_41");
        QVBoxLayout *column = Column(page);
        column->addWidget(Check(page, "NotifyIPTrack", "Notify IP Monitor deficiency", false));
        column->addLayout(Row(Label(page, "If timeout X times :", "LabelNotifyIPTrackTimeout"),
                              Edit(page, "NotifyIPTrackTimeout", "10")));
    }
}
