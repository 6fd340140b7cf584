#include "tabs/portscan/PortScanTab.h"

#include "portscan/ScanNumbers.h"
#include "tabs/portscan/PortScanFullDataForm.h"
#include "tabs/portscan/Thread_PortScan.h"
#include "ui/Controls.h"
#include "ui/ToolHost.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qvx::controls;

TPortScanTab::TPortScanTab(TToolHost *host, QWidget *parent) : TToolTab(TTool::PortScan, host, parent) {
    setObjectName(QStringLiteral("TabSheet3"));
    Label5 = Label(this, "Label5", QStringLiteral("Host / IP :"));
    Label6 = Label(this, "Label6", QStringLiteral("Scan start :"));
    Label7 = Label(this, "Label7", QStringLiteral("Scan stop :"));
    ScanCB = HistoryBox(this, "ScanCB");
    ScanStartVal = Edit(this, "ScanStartVal", QStringLiteral("1"));
    ScanStopVal = Edit(this, "ScanStopVal", QStringLiteral("500"));
    ScanStart = Button(this, "ScanStart", QStringLiteral("&Start"), 21);
    ScanStop = Button(this, "ScanStop", QStringLiteral("&Stop"), 22);
    ScanClear = Button(this, "ScanClear", QStringLiteral("&Clear"), 17);
    Ani3 = Animation(this, "Ani3");
    lvPortScan = ListView(this, "lvPortScan",
                          {QStringLiteral("Port Opened"), QStringLiteral("Service Name (Default)"),
                           QStringLiteral("DATA received")},
                          {90, 160, 0});
    PSStatusBar = StatusBar(this, "PSStatusBar");
    PSStatusBar->AddLabel(QStringLiteral("Resolved"));
    PSStatusBar->AddText(90, Qt::AlignHCenter);
    PSStatusBar->AddGauge(70);
    PSStatusBar->AddLabel(QStringLiteral("Last sended"));
    PSStatusBar->AddText(45, Qt::AlignHCenter, QStringLiteral("0"));
    PSStatusBar->AddLabel(QStringLiteral("Last received"));
    PSStatusBar->AddText(45, Qt::AlignHCenter, QStringLiteral("0"));
    PSStatusBar->AddLabel(QStringLiteral("Status"));
    PSStatusBar->AddText();

    auto *inputs = new QGridLayout;
    inputs->addWidget(Label5, 0, 0);
    inputs->addWidget(ScanCB, 0, 1, 1, 3);
    inputs->addWidget(Ani3, 0, 4, Qt::AlignLeft | Qt::AlignVCenter);
    inputs->addWidget(Label6, 1, 0);
    inputs->addWidget(ScanStartVal, 1, 1);
    inputs->addWidget(Label7, 1, 2, Qt::AlignRight);
    inputs->addWidget(ScanStopVal, 1, 3, Qt::AlignLeft);
    inputs->setColumnStretch(3, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    top->addLayout(ButtonColumn(ScanStart, ScanStop, ScanClear));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lvPortScan, 1);
    layout->addWidget(PSStatusBar);

    MakePopup("PortScanPopup", {this, lvPortScan->viewport()})
        ->addActions({Act("Act_PortScanFullDATADisplay"), Act("Act_PortScanVRPD"), Act("Act_PortScanCP"),
                      Act("Act_EXP_PortScan"), Act("Act_PortScanClear")});
    connect(ScanStart, &QPushButton::clicked, this, &TPortScanTab::ScanStartClick);
    connect(ScanStop, &QPushButton::clicked, this, &TPortScanTab::ScanStopClick);
    connect(ScanClear, &QPushButton::clicked, this, &TPortScanTab::ScanClearClick);
    connect(lvPortScan, &QTreeWidget::itemClicked, this, &TPortScanTab::lvPortScanClick);
}

QPlainTextEdit *TPortScanTab::PortScanDATA() const {
    auto *form = qobject_cast<TPortScanFullDataForm *>(Host()->Window("PortScanFullDataForm"));
    return form ? form->PortScanDATA : nullptr;
}

QString TPortScanTab::SimulConnText() const {
    return Host()->OptionText("Port Scan", "PortScanSimulConn", PortScanSimulConn);
}

void TPortScanTab::ScanStartClick() {
    // The numbers are checked before anything changes, so a typing error
    // neither clears the last result nor leaves the tab half started.
    TScanNumbers numbers;
    const QString refusal = ReadScanNumbers(
        ScanStartVal->text(), ScanStopVal->text(), SimulConnText(),
        Host()->OptionText("Port Scan", "PortScanAttemptTimeout", PortScanAttemptTimeout), &numbers);
    const int startPort = numbers.StartPort;
    const int stopPort = numbers.StopPort;
    const int maxPending = numbers.MaxPending;
    if (!refusal.isEmpty() && !ScanCB->currentText().isEmpty()) {
        PSStatusBar->SetPanelText(StatusPanel, refusal);
        return;
    }
    if (!Host()->CheckStartInput(Tool(), ScanCB, Host()->OptionChecked("Port Scan", "AlwaysClearScan", true),
                                 ScanClear, PSStatusBar, StatusPanel, Ani3))
        return;
    // A start above the stop scans nothing: the worker only resets the panels
    // and ends at once, and its end stops the animation.
    if (startPort <= stopPort)
        Host()->SetRunning(Tool(), true);
    if (TToolThread *substitute = Host()->MakeWorker(Tool())) {
        Host()->StartWorker(Tool(), substitute);
        return;
    }
    auto *worker = new Thread_PortScan;
    worker->StartPort = startPort;
    worker->StopPort = stopPort;
    worker->ScanHost = ScanCB->currentText();
    worker->List = lvPortScan;
    worker->DataMemo = PortScanDATA();
    worker->StatusBar = PSStatusBar;
    worker->ViewData = Host()->OptionChecked("Port Scan", "PortScanViewData", true);
    worker->ChargenProtect = Host()->OptionChecked("Port Scan", "PortScanCDataProtect", true);
    worker->MaxPending = maxPending;
    worker->AttemptTimeoutMs = numbers.AttemptTimeoutMs;
    Host()->StartWorker(Tool(), worker);
}

TToolControls TPortScanTab::Controls() const {
    TToolControls c;
    c.start = ScanStart;
    c.stop = ScanStop;
    c.animation = Ani3;
    c.statusBar = PSStatusBar;
    c.statusPanel = StatusPanel;
    c.resolvedPanel = ResolvedPanel;
    c.list = lvPortScan;
    c.history = {ScanCB};
    return c;
}

void TPortScanTab::SetRunning(bool running) {
    SwitchRunning({Label5, Label6, Label7, ScanCB, ScanStartVal, ScanStopVal, ScanClear}, ScanStart, ScanStop,
                  running);
}

QList<QWidget *> TPortScanTab::EnterBoxes() const {
    return {ScanCB, ScanStartVal, ScanStopVal};
}

void TPortScanTab::ScanStopClick() {
    Host()->StopWorker(Tool());
}

void TPortScanTab::ScanClearClick() {
    if (QPlainTextEdit *memo = PortScanDATA())
        memo->clear();
    lvPortScan->ClearRows();
}

void TPortScanTab::lvPortScanClick(QTreeWidgetItem *item) {
    if (QPlainTextEdit *memo = PortScanDATA(); memo && item)
        memo->setPlainText(item->text(Thread_PortScan::kDataColumn));
}
