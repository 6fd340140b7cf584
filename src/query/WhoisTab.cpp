#include "query/WhoisTab.h"

#include "app/Controls.h"
#include "app/Fonctionschaine.h"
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

TWhoisTab::TWhoisTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
    setObjectName(QStringLiteral("TabSheet1"));
    Label1 = Label(this, "Label1", QStringLiteral("Find text :"));
    Label2 = Label(this, "Label2", QStringLiteral("Server :"));
    WhoisCB1 = HistoryBox(this, "WhoisCB1");
    WhoisCB2 = HistoryBox(this, "WhoisCB2");
    WhoisStart = Button(this, "WhoisStart", QStringLiteral("&Start"), 21);
    WhoisStop = Button(this, "WhoisStop", QStringLiteral("&Stop"), 22);
    WhoisClear = Button(this, "WhoisClear", QStringLiteral("&Clear"), 17);
    Ani1 = Animation(this, "Ani1");
    Memo1 = Memo(this, "Memo1");
    WhoisStatusBar = StatusBar(this, "WhoisStatusBar");
    WhoisStatusBar->AddLabel(QStringLiteral("Resolved"));
    WhoisStatusBar->AddText(90, Qt::AlignHCenter);
    WhoisStatusBar->AddLabel(QStringLiteral("Status"));
    WhoisStatusBar->AddText(350);

    auto *inputs = new QGridLayout;
    inputs->addWidget(Label1, 0, 0);
    inputs->addWidget(WhoisCB1, 0, 1);
    inputs->addWidget(Label2, 1, 0);
    inputs->addWidget(WhoisCB2, 1, 1);
    inputs->addWidget(Ani1, 0, 2, Qt::AlignLeft | Qt::AlignVCenter);
    inputs->setColumnStretch(1, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    top->addLayout(ButtonColumn(WhoisStart, WhoisStop, WhoisClear));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);
    layout->addWidget(WhoisStatusBar);

    connect(WhoisStart, &QPushButton::clicked, this, &TWhoisTab::WhoisStartClick);
    connect(WhoisStop, &QPushButton::clicked, this, &TWhoisTab::WhoisStopClick);
    connect(WhoisClear, &QPushButton::clicked, this, &TWhoisTab::WhoisClearClick);
}

void TWhoisTab::WhoisStartClick() {
    if (!m_form->CheckStartInput(WhoisCB1, m_form->Act_WhoisClear->isChecked(), WhoisClear, WhoisStatusBar,
                                 StatusPanel, Ani1))
        return;
    // Checked before a server is derived, so an empty box is refused with the
    // option on as well.
    if (WhoisCB2->currentText().isEmpty()) {
        WhoisStatusBar->SetPanelText(StatusPanel,
                                     QStringLiteral("Error : you must enter a server host name"));
        TForm1::StopAnimation(Ani1);
        return;
    }
    m_form->SetWhoisRunning(true);
    if (m_form->Act_WhoisBS->isChecked())
        WhoisCB2->setEditText(DerivedServer(WhoisCB1->currentText()));
    const QString host =
        qvx::query::ResolveServer(m_form, TTool::Whois, QStringLiteral("Whois"), WhoisCB2, WhoisStatusBar);
    if (host.isEmpty()) {
        m_form->WhoisThreadDone();
        return;
    }
    auto *worker = new Thread_Whois;
    worker->QueryText = WhoisCB1->currentText();
    worker->ServerHost = host;
    worker->ResultMemo = Memo1;
    m_form->StartWorker(TTool::Whois, worker);
}

QString TWhoisTab::DerivedServer(const QString &query) {
    // The registry of the query's top-level label, taken as typed.
    return QStringLiteral("whois.nic.") + DroiteDroite(QStringLiteral("."), query);
}

void TWhoisTab::WhoisStopClick() {
    m_form->StopWorker(TTool::Whois);
}

void TWhoisTab::WhoisClearClick() {
    WhoisStatusBar->SetPanelText(StatusPanel, QString());
    WhoisStatusBar->SetPanelText(ResolvedPanel, QString());
    Memo1->setVisible(false);
    Memo1->clear();
    Memo1->setVisible(true);
}
