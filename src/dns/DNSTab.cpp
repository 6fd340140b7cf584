#include "dns/DNSTab.h"

#include "app/Controls.h"
#include "app/TForm1.h"
#include "app/widgets/TAnimate.h"
#include "app/widgets/TListView.h"
#include "app/widgets/TStatusBar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qvx::controls;

namespace {

// Upper case as typed: the main answer is always shown in capitals.
class UpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

TDNSTab::TDNSTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
    setObjectName(QStringLiteral("TabSheet15"));
    LabelQueryType = Label(this, "LabelQueryType", QStringLiteral("Query type :"));
    DNSMethode = new QComboBox(this);
    DNSMethode->setObjectName(QStringLiteral("DNSMethode"));
    DNSMethode->addItems({QStringLiteral("---------------------------Simple---------------------------"),
                          QStringLiteral("Get a IP from a Host Name"),
                          QStringLiteral("Get a Host Name from a IP"),
                          QStringLiteral("------------------------Advanced------------------------"),
                          QStringLiteral("ALookup      (Name -> IP)"),
                          QStringLiteral("PTRLookup (IP -> Name)"), QStringLiteral("MXLooup")});
    DNSLabel = Label(this, "DNSLabel", QStringLiteral("Host name :"));
    DNSCB_Host = HistoryBox(this, "DNSCB_Host");
    DNSCB_IP = HistoryBox(this, "DNSCB_IP");
    DNSCB_HostIP = HistoryBox(this, "DNSCB_HostIP");
    Label51 = Label(this, "Label51", QStringLiteral("Server :"));
    DNSCB_DNS = HistoryBox(this, "DNSCB_DNS");
    DNSStart = Button(this, "DNSStart", QStringLiteral("&Query DNS"), 21);
    DNSClear = Button(this, "DNSClear", QStringLiteral("&Clear"), 17);
    Ani8 = Animation(this, "Ani8");
    LabelResult = Label(this, "LabelResult", QStringLiteral("Result :"));
    Result_DNS = Edit(this, "Result_DNS", QString(), 0);
    Result_DNS->setReadOnly(true);
    Result_DNS->setValidator(new UpperCaseValidator(Result_DNS));
    GroupResult = GroupBox(this, "GroupResult", QStringLiteral("Result"));
    lvDNS = ListView(GroupResult, "lvDNS", {QStringLiteral("Name"), QStringLiteral("Value")}, {100, 200});
    GroupDump = GroupBox(this, "GroupDump", QStringLiteral("Response dump"));
    DumpDNS = Memo(GroupDump, "DumpDNS");
    DNSStatusBar = StatusBar(this, "DNSStatusBar");
    DNSStatusBar->AddLabel(QStringLiteral("Status"));
    DNSStatusBar->AddText(350);

    auto *inputs = new QGridLayout;
    inputs->addWidget(LabelQueryType, 0, 0);
    inputs->addWidget(DNSMethode, 0, 1);
    inputs->addWidget(Ani8, 0, 2, Qt::AlignLeft | Qt::AlignVCenter);
    inputs->addWidget(DNSLabel, 1, 0);
    // The three input boxes share one place; only one is shown at a time.
    inputs->addWidget(DNSCB_Host, 1, 1);
    inputs->addWidget(DNSCB_IP, 1, 1);
    inputs->addWidget(DNSCB_HostIP, 1, 1);
    inputs->addWidget(Label51, 2, 0);
    inputs->addWidget(DNSCB_DNS, 2, 1);
    inputs->addWidget(LabelResult, 3, 0);
    inputs->addWidget(Result_DNS, 3, 1);
    inputs->setColumnStretch(1, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(DNSStart);
    buttons->addWidget(DNSClear);
    buttons->addStretch(1);
    top->addLayout(buttons);

    (new QVBoxLayout(GroupResult))->addWidget(lvDNS);
    (new QVBoxLayout(GroupDump))->addWidget(DumpDNS);
    auto *results = new QHBoxLayout;
    results->addWidget(GroupResult, 1);
    results->addWidget(GroupDump, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(results, 1);
    layout->addWidget(DNSStatusBar);

    DNSCB_IP->hide();
    DNSCB_HostIP->hide();
    Label51->setEnabled(false);
    DNSCB_DNS->setEnabled(false);

    connect(DNSClear, &QPushButton::clicked, this, &TDNSTab::DNSClearClick);
}

void TDNSTab::DNSClearClick() {
    lvDNS->ClearRows();
    DumpDNS->setVisible(false);
    DumpDNS->clear();
    DumpDNS->setVisible(true);
}
