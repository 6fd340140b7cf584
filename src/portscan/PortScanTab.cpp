#include "portscan/PortScanTab.h"

#include "app/Controls.h"
#include "app/TForm1.h"
#include "app/widgets/TAnimate.h"
#include "app/widgets/TListView.h"
#include "app/widgets/TStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace qvx::controls;

TPortScanTab::TPortScanTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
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

    connect(ScanStart, &QPushButton::clicked, this, &TPortScanTab::ScanStartClick);
    connect(ScanStop, &QPushButton::clicked, this, &TPortScanTab::ScanStopClick);
    connect(ScanClear, &QPushButton::clicked, this, &TPortScanTab::ScanClearClick);
}

void TPortScanTab::ScanStartClick() {
    if (!m_form->CheckStartInput(ScanCB, m_form->Act_PortScanClear->isChecked(), ScanClear, PSStatusBar,
                                 StatusPanel, Ani3))
        return;
    m_form->SetPortScanRunning(true);
    m_form->StartWorker(TTool::PortScan, m_form->MakeWorker(TTool::PortScan));
}

void TPortScanTab::ScanStopClick() {
    m_form->StopWorker(TTool::PortScan);
}

void TPortScanTab::ScanClearClick() {
    lvPortScan->ClearRows();
}
