#include "tabs/icmp/IPScanTab.h"

#include "icmp/IPScanRange.h"
#include "icmp/IcmpInput.h"
#include "icmp/LinkAddresses.h"
#include "tabs/icmp/IPScanThread.h"
#include "ui/Controls.h"
#include "ui/DesignedSize.h"
#include "ui/Glyphs.h"
#include "ui/ReadableColour.h"
#include "ui/ToolHost.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>

using namespace qvx::controls;

namespace {

QLineEdit *Octet(QWidget *parent, const char *name, const QString &text = QString()) {
    QLineEdit *edit = Edit(parent, name, text, 36);
    edit->setMaxLength(3);
    edit->setAlignment(Qt::AlignHCenter);
    return edit;
}

QSpinBox *Position(QWidget *parent, const char *name, const QString &spoken) {
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setAccessibleName(spoken);
    spin->setRange(0, 254);
    spin->setMinimumWidth(qvx::Designed(100));
    return spin;
}

// Four octet edits in a row, dots between them, each named for a screen
// reader after the row ("IP octet 1").
QHBoxLayout *OctetRow(std::initializer_list<QLineEdit *> edits, const QString &spoken) {
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    int octet = 0;
    for (QLineEdit *edit : edits) {
        if (octet > 0)
            row->addWidget(new QLabel(QStringLiteral("."), edit->parentWidget()));
        row->addWidget(edit);
        edit->setAccessibleName(spoken + QStringLiteral(" octet ") + QString::number(++octet));
    }
    row->addStretch(1);
    return row;
}

} // namespace

TIPScanTab::TIPScanTab(TToolHost *host, QWidget *parent) : TToolTab(TTool::IPScan, host, parent) {
    setObjectName(QStringLiteral("TabSheet11"));
    Label30 = Label(this, "Label30", QStringLiteral("Size (bytes) :"));
    Label31 = Label(this, "Label31", QStringLiteral("Timeout (ms) :"));
    PingS3 = Edit(this, "PingS3", QStringLiteral("56"));
    PingT3 = Edit(this, "PingT3", QStringLiteral("500"));
    IPScanStart = Button(this, "IPScanStart", QStringLiteral("Scan the IP"), 21);
    IPScanStart->setEnabled(false);
    IPScanStop = Button(this, "IPScanStop", QStringLiteral("Stop the scan"), 22);
    IPScanClear = Button(this, "IPScanClear", QStringLiteral("Clear results"), 17);
    Ani7 = Animation(this, "Ani7");
    // The pages after the row above them, so that Tab reaches them in that order.
    IPScanPages = new QTabWidget(this);
    IPScanPages->setObjectName(QStringLiteral("IPScanPages"));
    IPScanPages->addTab(MakeRangePage(), QStringLiteral("List of IP to scan"));
    IPScanPages->addTab(MakeResultPage(), QStringLiteral("Results"));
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
    ConnectEditor();
    Validate(false);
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
    GroupBox7->setLayout(OctetRow({IP1, IP2, IP3, IP4}, QStringLiteral("IP")));

    GroupBox8 = GroupBox(page, "GroupBox8", QStringLiteral("Mask"));
    M1 = Octet(GroupBox8, "M1", QStringLiteral("255"));
    M2 = Octet(GroupBox8, "M2", QStringLiteral("255"));
    M3 = Octet(GroupBox8, "M3", QStringLiteral("255"));
    M4 = Octet(GroupBox8, "M4", QStringLiteral("0"));
    GroupBox8->setLayout(OctetRow({M1, M2, M3, M4}, QStringLiteral("Mask")));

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
    octetRows->addLayout(OctetRow({RIP11, RIP12, RIP13, RIP14}, QStringLiteral("First address")));
    octetRows->addLayout(OctetRow({RIP21, RIP22, RIP23, RIP24}, QStringLiteral("Last address")));
    RangePages->addTab(octets, QStringLiteral("IP Range"));
    auto *numeric = new QWidget;
    numeric->setObjectName(QStringLiteral("NumericRangePage"));
    ScanD = Position(numeric, "ScanD", QStringLiteral("First position"));
    ScanF = Position(numeric, "ScanF", QStringLiteral("Last position"));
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
    editor->addWidget(MakeIPv6Group(page), 2, 0, 1, 3);
    // Tab reaches the IPv6 row, which stands above the list, before the list.
    QWidget::setTabOrder(AddIPv6Link, IP2ScanList);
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

QGroupBox *TIPScanTab::MakeIPv6Group(QWidget *page) {
    GroupIPv6 = GroupBox(page, "GroupIPv6", QStringLiteral("IPv6"));
    IPv6Range = Edit(GroupIPv6, "IPv6Range", QString(), 260);
    IPv6Range->setPlaceholderText(QStringLiteral("2001:db8::1-2001:db8::ff"));
    IPv6Range->setToolTip(QStringLiteral("An IPv6 address, a range or a prefix of at most 65,536 addresses"));
    AddIPv6Range = Button(GroupIPv6, "AddIPv6Range", QStringLiteral("Add IPv6"));
    IPv6Link = new QComboBox(GroupIPv6);
    IPv6Link->setObjectName(QStringLiteral("IPv6Link"));
    IPv6Link->setEditable(true);
    IPv6Link->addItems(LinkInterfaceNames());
    IPv6Link->setToolTip(QStringLiteral("The hosts on the link of this interface, found through ff02::1"));
    AddIPv6Link = Button(GroupIPv6, "AddIPv6Link", QStringLiteral("Add link"));
    auto *row = new QHBoxLayout(GroupIPv6);
    row->addWidget(IPv6Range, 1);
    row->addWidget(AddIPv6Range);
    row->addSpacing(12);
    row->addWidget(IPv6Link);
    row->addWidget(AddIPv6Link);
    connect(AddIPv6Range, &QPushButton::clicked, this, &TIPScanTab::AddIPv6RangeClick);
    connect(IPv6Range, &QLineEdit::returnPressed, this, &TIPScanTab::AddIPv6RangeClick);
    connect(AddIPv6Link, &QPushButton::clicked, this, &TIPScanTab::AddIPv6LinkClick);
    return GroupIPv6;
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
    QMenu *popup = MakePopup("IPScanPopup", {IPresult->viewport()});
    connect(MenuEntry(popup, "AddthisIPtotheIPmonitor1", QStringLiteral("Add selected IP to the IP monitor")),
            &QAction::triggered, this, &TIPScanTab::AddthisIPtotheIPmonitor1Click);
    connect(
        MenuEntry(popup, "AddthisHosttotheIPmonitor2", QStringLiteral("Add selected Host to the IP monitor")),
        &QAction::triggered, this, &TIPScanTab::AddthisHosttotheIPmonitor2Click);
    connect(MenuEntry(popup, "TraceRoutetothisIP1", QStringLiteral("Trace Route to this IP")),
            &QAction::triggered, this, &TIPScanTab::TraceRoutetothisIP1Click);
    popup->addSeparator();
    SubMenu(popup, "ScanMethod1", Act("Act_IPScanSM")->text())->addAction(Act("Act_IPScanSM_Ping"));
    popup->addActions({Act("Act_EXP_IPScan"), Act("Act_IPScanClear")});
}

void TIPScanTab::IPScanStartClick() {
    // Nothing to sweep: nothing happens.
    if (IP2ScanList->RowCount() == 0)
        return;
    // Bad numbers are refused before anything starts.
    QString problem;
    const std::optional<int> size = CheckIcmpNumber(PingS3->text(), IcmpSizeField, &problem);
    const std::optional<int> timeout =
        size ? CheckIcmpNumber(PingT3->text(), IcmpTimeoutField, &problem) : std::nullopt;
    const std::optional<int> threads =
        timeout ? CheckIcmpNumber(Host()->OptionText("IP Scan", "IPScanSimulThread", QStringLiteral("1")),
                                  IPScanThreadsField, &problem)
                : std::nullopt;
    const std::optional<int> conns =
        threads ? CheckIcmpNumber(Host()->OptionText("IP Scan", "IPScanSimulConn", QStringLiteral("1")),
                                  IPScanLookupsField, &problem)
                : std::nullopt;
    if (!conns) {
        IPScanStatusBar->SetPanelText(StatusPanel, problem);
        return;
    }
    if (!Host()->CheckStartInput(Tool(), nullptr, Host()->OptionChecked("IP Scan", "AlwaysClearScanIP", true),
                                 IPScanClear, nullptr, -1, Ani7))
        return;
    Host()->SetRunning(Tool(), true);
    if (TToolThread *substitute = Host()->MakeWorker(Tool())) {
        Host()->StartWorker(Tool(), substitute);
        return;
    }
    auto *worker = new Thread_IPscan;
    worker->Settings.PingSize = *size;
    worker->Settings.PingTimeOut = *timeout;
    worker->Settings.NBSimulThread = *threads;
    worker->Settings.NBSimulConnection = *conns;
    worker->ScanMethode_Ping = Host()->OptionChecked("IP Scan", "IPScanPING", true);
    worker->UseListViewForScan = IP2ScanList;
    worker->UseListViewForResult = IPresult;
    worker->ScanGaugePanel = ScanGaugePanel;
    worker->DNSGaugePanel = DNSGaugePanel;
    Host()->StartWorker(Tool(), worker);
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
    SwitchRunning({GroupBox6, GroupBox7, GroupBox8, GroupBox9, GroupIPv6, AddIPrangeToScan, DelIPrangeToScan,
                   Label30, Label31, PingS3, PingT3, IPScanClear},
                  IPScanStart, IPScanStop, running);
}

void TIPScanTab::BeforeSettingsRestore() {
    RC->click();
    IPScanPages->setCurrentWidget(TabSheet12);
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

// --- Range editor ---------------------------------------------------------

namespace {

using namespace qvx::ipscan;

// A valid value in the palette's own text colour, an invalid one in red (a
// shade of it that reads on this palette's ground).
void MarkValid(QWidget *widget, bool valid) {
    widget->setPalette(QPalette());
    if (valid)
        return;
    qvx::SetReadableColour(widget, QPalette::Text, Qt::red, QPalette::Base);
    qvx::SetReadableColour(widget, QPalette::WindowText, Qt::red, QPalette::Window);
}

// Sets a control's text without running its change handler's work.
struct Silence {
    explicit Silence(int &counter) : m_counter(counter) { ++m_counter; }
    ~Silence() { --m_counter; }
    int &m_counter;
};

} // namespace

void TIPScanTab::ConnectEditor() {
    connect(RA, &QRadioButton::clicked, this, &TIPScanTab::RAClick);
    connect(RB, &QRadioButton::clicked, this, &TIPScanTab::RBClick);
    connect(RC, &QRadioButton::clicked, this, &TIPScanTab::RCClick);
    const QList<QLineEdit *> prefix{IP1, IP2, IP3};
    for (int i = 0; i < prefix.size(); ++i)
        connect(prefix[i], &QLineEdit::textChanged, this, [this, i] { PrefixChange(i); });
    for (QLineEdit *mask : {M1, M2, M3, M4})
        connect(mask, &QLineEdit::textChanged, this, [this] {
            if (!m_silent)
                RecalcFromNumbers();
        });
    for (QSpinBox *spin : {ScanD, ScanF})
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            if (!m_silent)
                RecalcFromNumbers();
        });
    const QList<QLineEdit *> first = FirstOctets(), last = LastOctets();
    for (int i = 1; i < 4; ++i) {
        connect(first[i], &QLineEdit::textChanged, this, [this, i] { FirstOctetChange(i); });
        connect(last[i], &QLineEdit::textChanged, this, [this, i] { LastOctetChange(i); });
    }
    connect(AddIPrangeToScan, &QPushButton::clicked, this, &TIPScanTab::AddIPrangeToScanClick);
    connect(DelIPrangeToScan, &QPushButton::clicked, this, &TIPScanTab::DelIPrangeToScanClick);
    connect(IP2ScanList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *row) { IP2ScanListClick(row); });
    // Every change of the list, also rows restored from the settings.
    connect(IP2ScanList->model(), &QAbstractItemModel::rowsInserted, this, &TIPScanTab::IP2ScanListChange);
    connect(IP2ScanList->model(), &QAbstractItemModel::rowsRemoved, this, &TIPScanTab::IP2ScanListChange);
}

QList<QLineEdit *> TIPScanTab::FirstOctets() const {
    return {RIP11, RIP12, RIP13, RIP14};
}

QList<QLineEdit *> TIPScanTab::LastOctets() const {
    return {RIP21, RIP22, RIP23, RIP24};
}

int TIPScanTab::FixedOctets() const {
    return RA->isChecked() ? 1 : RB->isChecked() ? 2 : RC->isChecked() ? 3 : 0;
}

void TIPScanTab::RAClick() {
    SetClass(1);
}

void TIPScanTab::RBClick() {
    SetClass(2);
}

void TIPScanTab::RCClick() {
    SetClass(3);
}

void TIPScanTab::SetClass(int fixed) {
    {
        Silence silence(m_silent);
        (fixed == 1 ? RA : fixed == 2 ? RB : RC)->setChecked(true);
        const QList<QLineEdit *> masks{M1, M2, M3, M4}, prefix{IP1, IP2, IP3, IP4};
        const QList<QLineEdit *> first = FirstOctets(), last = LastOctets();
        for (int i = 0; i < 4; ++i) {
            masks[i]->setText(i < fixed ? QStringLiteral("255") : QStringLiteral("0"));
            masks[i]->setEnabled(i != fixed - 1);
            prefix[i]->setEnabled(i < fixed);
            if (i >= fixed)
                prefix[i]->clear();
            first[i]->setEnabled(i >= fixed);
            last[i]->setEnabled(i >= fixed);
            first[i]->setText(i < fixed ? prefix[i]->text() : QStringLiteral("1"));
            last[i]->setText(i < fixed ? prefix[i]->text() : QStringLiteral("254"));
        }
        const int max = int(MaxPosition(fixed));
        ScanD->setMaximum(max);
        ScanF->setMaximum(max);
        ScanD->setValue(0);
        ScanF->setValue(max);
    }
    RecalcFromNumbers();
}

void TIPScanTab::PrefixChange(int octet) {
    if (m_silent)
        return;
    {
        Silence silence(m_silent);
        const QString text = QList<QLineEdit *>{IP1, IP2, IP3}[octet]->text();
        FirstOctets()[octet]->setText(text);
        LastOctets()[octet]->setText(text);
    }
    RecalcFromNumbers();
}

void TIPScanTab::FirstOctetChange(int octet) {
    if (m_silent)
        return;
    // Raising a first-address octet above the last address's raises that one too.
    const int first = OctetValue(FirstOctets()[octet]->text());
    if (first >= 0 && first > OctetValue(LastOctets()[octet]->text())) {
        Silence silence(m_silent);
        LastOctets()[octet]->setText(FirstOctets()[octet]->text());
    }
    RecalcFromOctets();
}

void TIPScanTab::LastOctetChange(int octet) {
    if (m_silent)
        return;
    // Lowering the last address's leading octet below the first lowers that one too.
    const int last = OctetValue(LastOctets()[octet]->text());
    if (octet == 1 && last >= 0 && last < OctetValue(FirstOctets()[octet]->text())) {
        Silence silence(m_silent);
        FirstOctets()[octet]->setText(LastOctets()[octet]->text());
    }
    RecalcFromOctets();
}

void TIPScanTab::RecalcFromOctets() {
    const int fixed = FixedOctets();
    if (fixed == 0) {
        Validate(false);
        return;
    }
    const auto position = [fixed](const QList<QLineEdit *> &edits) {
        QList<int> octets;
        for (int i = fixed; i < 4; ++i)
            octets << OctetValue(edits[i]->text());
        return PositionOf(octets, fixed);
    };
    const qint64 first = position(FirstOctets()), last = position(LastOctets());
    {
        Silence silence(m_silent);
        if (first >= 0)
            ScanD->setValue(int(first));
        if (last >= 0)
            ScanF->setValue(int(last));
    }
    ShowFromTo();
    Validate(false);
}

void TIPScanTab::RecalcFromNumbers() {
    const int fixed = FixedOctets();
    if (fixed != 0) {
        Silence silence(m_silent);
        const QStringList first = HostPart(ScanD->value(), fixed).split(QLatin1Char('.'));
        const QStringList last = HostPart(ScanF->value(), fixed).split(QLatin1Char('.'));
        for (int i = fixed; i < 4; ++i) {
            FirstOctets()[i]->setText(first[i - fixed]);
            LastOctets()[i]->setText(last[i - fixed]);
        }
    }
    ShowFromTo();
    Validate(false);
}

void TIPScanTab::ShowFromTo() {
    const int fixed = FixedOctets();
    QString prefix;
    for (int i = 0; i < fixed; ++i)
        prefix += QList<QLineEdit *>{IP1, IP2, IP3}[i]->text() + QLatin1Char('.');
    FromIP->setText(fixed ? prefix + HostPart(ScanD->value(), fixed) : QString());
    ToIP->setText(fixed ? prefix + HostPart(ScanF->value(), fixed) : QString());
}

bool TIPScanTab::Validate(bool focusInvalid) {
    const int fixed = FixedOctets();
    bool valid = fixed != 0;
    bool prefixValid = true;
    QLineEdit *firstInvalid = nullptr;
    const auto check = [&](QLineEdit *edit, int max) {
        const int value = OctetValue(edit->text());
        const bool ok = value >= 0 && value <= max;
        MarkValid(edit, ok);
        return ok;
    };
    const QList<QLineEdit *> prefix{IP1, IP2, IP3};
    for (int i = 0; i < 3; ++i) {
        if (!prefix[i]->isEnabled()) {
            MarkValid(prefix[i], true);
            continue;
        }
        if (!check(prefix[i], 255)) {
            prefixValid = false;
            if (!firstInvalid)
                firstInvalid = prefix[i];
        }
    }
    for (QLineEdit *mask : {M1, M2, M3, M4})
        valid = check(mask, 255) && valid;
    // Host octets stop at 254: the numbering in base 255 cannot hold a 255.
    const QList<QLineEdit *> first = FirstOctets(), last = LastOctets();
    for (int i = 0; i < 4; ++i) {
        const int max = i < fixed ? 255 : HostOctetMax;
        valid = check(first[i], max) && valid;
        valid = check(last[i], max) && valid;
    }
    // "From" above "To" is no range.
    const bool ordered = ScanD->value() <= ScanF->value();
    MarkValid(ScanD, ordered);
    MarkValid(ScanF, ordered);
    MarkValid(FromIP, prefixValid);
    MarkValid(ToIP, prefixValid);
    valid = valid && prefixValid && ordered;
    AddIPrangeToScan->setEnabled(valid);
    if (focusInvalid && firstInvalid)
        firstInvalid->setFocus();
    return valid;
}

void TIPScanTab::AddIPrangeToScanClick() {
    if (!Validate(true))
        return;
    const int fixed = FixedOctets();
    QString prefix;
    for (int i = 0; i < fixed; ++i)
        prefix +=
            QString::number(OctetValue(QList<QLineEdit *>{IP1, IP2, IP3}[i]->text())) + QLatin1Char('.');
    const QString mask = QStringList{M1->text(), M2->text(), M3->text(), M4->text()}.join(QLatin1Char('.'));
    AddRangeRow({prefix, mask, ClassLetter(fixed), QString::number(ScanD->value()),
                 QString::number(ScanF->value()), QString(), QString()});
}

void TIPScanTab::AddRangeRow(const QStringList &texts) {
    QTreeWidgetItem *row = IP2ScanList->AddRow(texts);
    row->setCheckState(0, Qt::Checked);
    row->setIcon(0, qvx::Glyph(1));
}

// An IPv6 range: positions 0 to its count - 1 from its first address.
void TIPScanTab::AddIPv6RangeClick() {
    TAddress6 first, last;
    if (const QString why = ParseRange6(IPv6Range->text(), &first, &last); !why.isEmpty()) {
        IPScanStatusBar->SetPanelText(StatusPanel, QStringLiteral("Error : ") + why);
        IPv6Range->setFocus();
        return;
    }
    IPScanStatusBar->SetPanelText(StatusPanel, QString());
    const quint64 count = Count6(first, last).value_or(1);
    AddRangeRow({Range6Text(first, last), QString(), QString::fromLatin1(IPScanClassIPv6),
                 QStringLiteral("0"), QString::number(count - 1), QString(), QString()});
}

// A link: the hosts that answer ff02::1 on the interface.
void TIPScanTab::AddIPv6LinkClick() {
    const QString name = IPv6Link->currentText().trimmed();
    if (LinkInterface(name).Index == 0) {
        IPScanStatusBar->SetPanelText(StatusPanel, QStringLiteral("Error : no interface named '") + name +
                                                       QLatin1Char('\''));
        return;
    }
    IPScanStatusBar->SetPanelText(StatusPanel, QString());
    AddRangeRow({QStringLiteral("ff02::1%") + name, QString(), QString::fromLatin1(IPScanClassLink),
                 QStringLiteral("0"), QStringLiteral("0"), QString(), QString()});
}

void TIPScanTab::DelIPrangeToScanClick() {
    const QList<QTreeWidgetItem *> selected = IP2ScanList->selectedItems();
    for (QTreeWidgetItem *row : selected)
        delete row;
    IP2ScanListChange();
}

void TIPScanTab::IP2ScanListChange() {
    const bool rows = IP2ScanList->RowCount() > 0;
    DelIPrangeToScan->setEnabled(rows);
    IPScanStart->setEnabled(rows);
}

void TIPScanTab::IP2ScanListClick(QTreeWidgetItem *row) {
    if (row->text(2) == QLatin1String(IPScanClassIPv6)) {
        IPv6Range->setText(row->text(0));
        return;
    }
    if (row->text(2) == QLatin1String(IPScanClassLink)) {
        IPv6Link->setEditText(row->text(0).section(QLatin1Char('%'), 1));
        return;
    }
    const int fixed = FixedOctetsOf(row->text(2));
    if (fixed == 0)
        return;
    SetClass(fixed);
    {
        Silence silence(m_silent);
        const QStringList prefix = row->text(0).split(QLatin1Char('.'), Qt::SkipEmptyParts);
        const QList<QLineEdit *> prefixEdits{IP1, IP2, IP3};
        for (int i = 0; i < fixed && i < prefix.size(); ++i) {
            prefixEdits[i]->setText(prefix[i]);
            FirstOctets()[i]->setText(prefix[i]);
            LastOctets()[i]->setText(prefix[i]);
        }
        const QStringList mask = row->text(1).split(QLatin1Char('.'));
        const QList<QLineEdit *> masks{M1, M2, M3, M4};
        for (int i = 0; i < 4 && i < mask.size(); ++i)
            masks[i]->setText(mask[i]);
        ScanD->setValue(row->text(3).toInt());
        ScanF->setValue(row->text(4).toInt());
    }
    RecalcFromNumbers();
}

// --- Results pop-up ---------------------------------------------------------

void TIPScanTab::SendSelected(int column, bool skipPlaceholders) {
    for (int i = 0; i < IPresult->RowCount(); ++i) {
        QTreeWidgetItem *row = IPresult->topLevelItem(i);
        if (!row->isSelected())
            continue;
        // A link's host: its first address, the link-local one.
        const QString text =
            column == ColIP ? row->text(column).section(QLatin1Char(' '), 0, 0) : row->text(column);
        // A name still to come is no host.
        if (text.isEmpty() || (skipPlaceholders && (text == QLatin1String("Reverse DNS not performed") ||
                                                    text == QLatin1String("Waiting for DNS reply..."))))
            continue;
        Host()->SendToTool(TTool::PingTrack, text, false);
    }
}

void TIPScanTab::AddthisIPtotheIPmonitor1Click() {
    SendSelected(ColIP, false);
}

void TIPScanTab::AddthisHosttotheIPmonitor2Click() {
    SendSelected(ColNsLookUp, true);
}

void TIPScanTab::TraceRoutetothisIP1Click() {
    const QList<QTreeWidgetItem *> selected = IPresult->selectedItems();
    if (!selected.isEmpty())
        Host()->SendToTool(TTool::Trace, selected.first()->text(ColIP).section(QLatin1Char(' '), 0, 0), true);
}
