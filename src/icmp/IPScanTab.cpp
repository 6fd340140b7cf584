#include "icmp/IPScanTab.h"

#include "app/Controls.h"
#include "app/ToolHost.h"
#include "app/widgets/TAnimate.h"
#include "app/widgets/TListView.h"
#include "app/widgets/TStatusBar.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace qvx::controls;

namespace {

QLineEdit *Octet(QWidget *parent, const char *name, const QString &text = QString()) {
    QLineEdit *edit = Edit(parent, name, text, 36);
    edit->setMaxLength(3);
    edit->setAlignment(Qt::AlignHCenter);
    return edit;
}

QSpinBox *Position(QWidget *parent, const char *name) {
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(0, 254);
    spin->setMinimumWidth(100);
    return spin;
}

// Four octet edits in a row, dots between them.
QHBoxLayout *OctetRow(std::initializer_list<QLineEdit *> edits) {
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    bool first = true;
    for (QLineEdit *edit : edits) {
        if (!first)
            row->addWidget(new QLabel(QStringLiteral("."), edit->parentWidget()));
        row->addWidget(edit);
        first = false;
    }
    row->addStretch(1);
    return row;
}

} // namespace

TIPScanTab::TIPScanTab(TToolHost *host, QWidget *parent) : TToolTab(TTool::IPScan, host, parent) {
    setObjectName(QStringLiteral("TabSheet11"));
    IPScanPages = new QTabWidget(this);
    IPScanPages->setObjectName(QStringLiteral("IPScanPages"));
    IPScanPages->addTab(MakeRangePage(), QStringLiteral("List of IP to scan"));
    IPScanPages->addTab(MakeResultPage(), QStringLiteral("Results"));

    Label30 = Label(this, "Label30", QStringLiteral("Size (bytes) :"));
    Label31 = Label(this, "Label31", QStringLiteral("Timeout (ms) :"));
    PingS3 = Edit(this, "PingS3", QStringLiteral("56"));
    PingT3 = Edit(this, "PingT3", QStringLiteral("500"));
    IPScanStart = Button(this, "IPScanStart", QStringLiteral("Scan the IP"), 21);
    IPScanStart->setEnabled(false);
    IPScanStop = Button(this, "IPScanStop", QStringLiteral("Stop the scan"), 22);
    IPScanClear = Button(this, "IPScanClear", QStringLiteral("Clear results"), 17);
    Ani7 = Animation(this, "Ani7");
    IPScanStatusBar = StatusBar(this, "IPScanStatusBar");
    IPScanStatusBar->AddLabel(QStringLiteral("Scan"));
    IPScanStatusBar->AddGauge(70);
    IPScanStatusBar->AddLabel(QStringLiteral("DNS"));
    IPScanStatusBar->AddGauge(70);
    IPScanStatusBar->AddLabel(QStringLiteral("Status"));
    IPScanStatusBar->AddText();

    auto *probe = new QHBoxLayout;
    probe->addWidget(Label30);
    probe->addWidget(PingS3);
    probe->addSpacing(8);
    probe->addWidget(Label31);
    probe->addWidget(PingT3);
    probe->addSpacing(8);
    probe->addWidget(Ani7);
    probe->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(IPScanStart);
    buttons->addWidget(IPScanStop);
    buttons->addWidget(IPScanClear);
    IPScanStop->hide();
    probe->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(probe);
    layout->addWidget(IPScanPages, 1);
    layout->addWidget(IPScanStatusBar);

    BuildPopup();
    connect(IPScanStart, &QPushButton::clicked, this, &TIPScanTab::IPScanStartClick);
    connect(IPScanStop, &QPushButton::clicked, this, &TIPScanTab::IPScanStopClick);
    connect(IPScanClear, &QPushButton::clicked, this, &TIPScanTab::IPScanClearClick);
}

QWidget *TIPScanTab::MakeRangePage() {
    TabSheet12 = new QWidget;
    TabSheet12->setObjectName(QStringLiteral("TabSheet12"));
    QWidget *page = TabSheet12;

    GroupBox6 = GroupBox(page, "GroupBox6", QStringLiteral("Class"));
    RA = new QRadioButton(QStringLiteral("A"), GroupBox6);
    RA->setObjectName(QStringLiteral("RA"));
    RB = new QRadioButton(QStringLiteral("B"), GroupBox6);
    RB->setObjectName(QStringLiteral("RB"));
    RC = new QRadioButton(QStringLiteral("C"), GroupBox6);
    RC->setObjectName(QStringLiteral("RC"));
    auto *classes = new QHBoxLayout(GroupBox6);
    classes->addWidget(RA);
    classes->addWidget(RB);
    classes->addWidget(RC);

    GroupBox7 = GroupBox(page, "GroupBox7", QStringLiteral("IP"));
    IP1 = Octet(GroupBox7, "IP1");
    IP2 = Octet(GroupBox7, "IP2");
    IP3 = Octet(GroupBox7, "IP3");
    IP4 = Octet(GroupBox7, "IP4");
    IP4->setEnabled(false);
    GroupBox7->setLayout(OctetRow({IP1, IP2, IP3, IP4}));

    GroupBox8 = GroupBox(page, "GroupBox8", QStringLiteral("Mask"));
    M1 = Octet(GroupBox8, "M1", QStringLiteral("255"));
    M2 = Octet(GroupBox8, "M2", QStringLiteral("255"));
    M3 = Octet(GroupBox8, "M3", QStringLiteral("255"));
    M4 = Octet(GroupBox8, "M4", QStringLiteral("0"));
    GroupBox8->setLayout(OctetRow({M1, M2, M3, M4}));

    RangePages = new QTabWidget(page);
    RangePages->setObjectName(QStringLiteral("RangePages"));
    auto *octets = new QWidget;
    octets->setObjectName(QStringLiteral("IPRangePage"));
    RIP11 = Octet(octets, "RIP11");
    RIP12 = Octet(octets, "RIP12");
    RIP13 = Octet(octets, "RIP13");
    RIP14 = Octet(octets, "RIP14");
    RIP21 = Octet(octets, "RIP21");
    RIP22 = Octet(octets, "RIP22");
    RIP23 = Octet(octets, "RIP23");
    RIP24 = Octet(octets, "RIP24");
    RIP11->setEnabled(false);
    RIP21->setEnabled(false);
    auto *octetRows = new QVBoxLayout(octets);
    octetRows->addLayout(OctetRow({RIP11, RIP12, RIP13, RIP14}));
    octetRows->addLayout(OctetRow({RIP21, RIP22, RIP23, RIP24}));
    RangePages->addTab(octets, QStringLiteral("IP Range"));
    auto *numeric = new QWidget;
    numeric->setObjectName(QStringLiteral("NumericRangePage"));
    ScanD = Position(numeric, "ScanD");
    ScanF = Position(numeric, "ScanF");
    auto *numericRows = new QVBoxLayout(numeric);
    numericRows->addWidget(ScanD);
    numericRows->addWidget(ScanF);
    RangePages->addTab(numeric, QStringLiteral("Numeric Range"));

    GroupBox9 = GroupBox(page, "GroupBox9", QStringLiteral("Scan from"));
    FromIP = Label(GroupBox9, "FromIP", QString());
    ToIP = Label(GroupBox9, "ToIP", QString());
    auto *fromTo = new QGridLayout(GroupBox9);
    fromTo->addWidget(new QLabel(QStringLiteral("From :"), GroupBox9), 0, 0);
    fromTo->addWidget(FromIP, 0, 1);
    fromTo->addWidget(new QLabel(QStringLiteral("To :"), GroupBox9), 1, 0);
    fromTo->addWidget(ToIP, 1, 1);
    fromTo->setColumnStretch(1, 1);

    AddIPrangeToScan = Button(page, "AddIPrangeToScan", QStringLiteral("Add IP"));
    AddIPrangeToScan->setEnabled(false);
    DelIPrangeToScan = Button(page, "DelIPrangeToScan", QStringLiteral("Delete IP"));
    DelIPrangeToScan->setEnabled(false);
    IP2ScanList = ListView(page, "IP2ScanList",
                           {QStringLiteral("IP Address"), QStringLiteral("Mask"), QStringLiteral("Class"),
                            QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Position"),
                            QStringLiteral("% done")},
                           {100, 100, 45, 70, 70, 70, 50}, true);

    auto *editor = new QGridLayout;
    editor->addWidget(GroupBox6, 0, 0);
    editor->addWidget(GroupBox7, 0, 1);
    editor->addWidget(GroupBox8, 0, 2);
    editor->addWidget(RangePages, 1, 0, 1, 2);
    editor->addWidget(GroupBox9, 1, 2);
    auto *rangeButtons = new QVBoxLayout;
    rangeButtons->addWidget(AddIPrangeToScan);
    rangeButtons->addWidget(DelIPrangeToScan);
    rangeButtons->addStretch(1);
    editor->addLayout(rangeButtons, 0, 3, 2, 1);
    editor->setColumnStretch(2, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(editor);
    layout->addWidget(IP2ScanList, 1);
    return page;
}

QWidget *TIPScanTab::MakeResultPage() {
    TabSheet13 = new QWidget;
    TabSheet13->setObjectName(QStringLiteral("TabSheet13"));
    IPresult = ListView(TabSheet13, "IPresult",
                        {QStringLiteral("IP"), QStringLiteral("msecs"), QStringLiteral("NsLookUp")},
                        {120, 70, 0}, true);
    auto *layout = new QVBoxLayout(TabSheet13);
    layout->addWidget(IPresult);
    return TabSheet13;
}

void TIPScanTab::BuildPopup() {
    QMenu *popup = MakePopup({IPresult->viewport()});
    MenuEntry(popup, "AddthisIPtotheIPmonitor1", QStringLiteral("Add selected IP to the IP monitor"));
    MenuEntry(popup, "AddthisHosttotheIPmonitor2", QStringLiteral("Add selected Host to the IP monitor"));
    MenuEntry(popup, "TraceRoutetothisIP1", QStringLiteral("Trace Route to this IP"));
    popup->addSeparator();
    SubMenu(popup, "ScanMethod1", Act("Act_IPScanSM")->text())->addAction(Act("Act_IPScanSM_Ping"));
    popup->addActions({Act("Act_EXP_IPScan"), Act("Act_IPScanClear")});
}

void TIPScanTab::IPScanStartClick() {
    // Nothing to sweep: nothing happens.
    if (IP2ScanList->RowCount() == 0)
        return;
    if (!Host()->CheckStartInput(Tool(), nullptr, Host()->OptionChecked("IP Scan", "AlwaysClearScanIP", true),
                                 IPScanClear, nullptr, -1, Ani7))
        return;
    Host()->SetRunning(Tool(), true);
    Host()->StartWorker(Tool(), Host()->MakeWorker(Tool()));
}

TToolControls TIPScanTab::Controls() const {
    TToolControls c;
    c.start = IPScanStart;
    c.stop = IPScanStop;
    c.animation = Ani7;
    c.statusBar = IPScanStatusBar;
    c.statusPanel = StatusPanel;
    c.list = IPresult;
    c.finishReverseNames = true;
    return c;
}

void TIPScanTab::SetRunning(bool running) {
    SwitchRunning({GroupBox6, GroupBox7, GroupBox8, GroupBox9, AddIPrangeToScan, DelIPrangeToScan, Label30,
                   Label31, PingS3, PingT3, IPScanClear},
                  IPScanStart, IPScanStop, running);
}

QList<QWidget *> TIPScanTab::EnterBoxes() const {
    return {};
}

void TIPScanTab::IPScanStopClick() {
    Host()->StopWorker(Tool());
}

void TIPScanTab::IPScanClearClick() {
    IPresult->ClearRows();
}
