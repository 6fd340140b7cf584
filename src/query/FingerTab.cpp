#include "query/FingerTab.h"

#include "app/Controls.h"
#include "app/TForm1.h"
#include "app/widgets/TAnimate.h"
#include "app/widgets/TStatusBar.h"
#include "query/QueryStart.h"
#include "query/QueryThread.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qvx::controls;

TFingerTab::TFingerTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
    setObjectName(QStringLiteral("TabSheet2"));
    Label3 = Label(this, "Label3", QStringLiteral("Find text :"));
    Label4 = Label(this, "Label4", QStringLiteral("Server :"));
    FingerCB1 = HistoryBox(this, "FingerCB1");
    FingerCB2 = HistoryBox(this, "FingerCB2");
    FingerStart = Button(this, "FingerStart", QStringLiteral("&Start"), 21);
    FingerStop = Button(this, "FingerStop", QStringLiteral("&Stop"), 22);
    FingerClear = Button(this, "FingerClear", QStringLiteral("&Clear"), 17);
    Ani2 = Animation(this, "Ani2");
    Memo2 = Memo(this, "Memo2");
    FingerStatusBar = StatusBar(this, "FingerStatusBar");
    FingerStatusBar->AddLabel(QStringLiteral("Resolved"));
    FingerStatusBar->AddText(90, Qt::AlignHCenter);
    FingerStatusBar->AddLabel(QStringLiteral("Status"));
    FingerStatusBar->AddText(350);

    auto *inputs = new QGridLayout;
    inputs->addWidget(Label3, 0, 0);
    inputs->addWidget(FingerCB1, 0, 1);
    inputs->addWidget(Label4, 1, 0);
    inputs->addWidget(FingerCB2, 1, 1);
    inputs->addWidget(Ani2, 0, 2, Qt::AlignLeft | Qt::AlignVCenter);
    inputs->setColumnStretch(1, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    top->addLayout(ButtonColumn(FingerStart, FingerStop, FingerClear));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo2, 1);
    layout->addWidget(FingerStatusBar);

    connect(FingerStart, &QPushButton::clicked, this, &TFingerTab::FingerStartClick);
    connect(FingerStop, &QPushButton::clicked, this, &TFingerTab::FingerStopClick);
    connect(FingerClear, &QPushButton::clicked, this, &TFingerTab::FingerClearClick);
}

void TFingerTab::FingerStartClick() {
    if (!m_form->CheckStartInput(FingerCB1, m_form->OptionChecked("AlwaysClearFinger", true), FingerClear,
                                 FingerStatusBar, StatusPanel, Ani2))
        return;
    if (FingerCB2->currentText().isEmpty()) {
        FingerStatusBar->SetPanelText(StatusPanel,
                                      QStringLiteral("Error : you must enter a server host name"));
        TForm1::StopAnimation(Ani2);
        return;
    }
    m_form->SetFingerRunning(true);
    const QString host = qvx::query::ResolveServer(m_form, TTool::Finger, QStringLiteral("Finger"), FingerCB2,
                                                   FingerStatusBar);
    if (host.isEmpty()) {
        m_form->FingerThreadDone();
        return;
    }
    auto *worker = new Thread_Finger;
    worker->QueryText = FingerCB1->currentText();
    worker->ServerHost = host;
    worker->ResultMemo = Memo2;
    m_form->StartWorker(TTool::Finger, worker);
}

void TFingerTab::FingerStopClick() {
    m_form->StopWorker(TTool::Finger);
}

void TFingerTab::FingerClearClick() {
    FingerStatusBar->SetPanelText(StatusPanel, QString());
    FingerStatusBar->SetPanelText(ResolvedPanel, QString());
    Memo2->setVisible(false);
    Memo2->clear();
    Memo2->setVisible(true);
}
