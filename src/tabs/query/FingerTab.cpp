#include "tabs/query/FingerTab.h"

#include "tabs/query/QueryThread.h"
#include "ui/ToolHost.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

TFingerTab::TFingerTab(TToolHost *host, QWidget *parent)
    : TQueryTab(TTool::Finger, QStringLiteral("Finger"),
                {"TabSheet2", "Label3", "Label4", "FingerCB1", "FingerCB2", "FingerStart", "FingerStop",
                 "FingerClear", "Ani2", "Memo2", "FingerStatusBar"},
                host, parent),
      Label3(m_queryLabel), Label4(m_serverLabel), FingerCB1(m_queryBox), FingerCB2(m_serverBox),
      FingerStart(m_start), FingerStop(m_stop), FingerClear(m_clear), Ani2(m_animation), Memo2(m_memo),
      FingerStatusBar(m_statusBar) {
    connect(FingerStart, &QPushButton::clicked, this, &TFingerTab::FingerStartClick);
    connect(FingerStop, &QPushButton::clicked, this, &TFingerTab::FingerStopClick);
    connect(FingerClear, &QPushButton::clicked, this, &TFingerTab::FingerClearClick);
    MakePopup("FingerPopup", {this, Memo2})->addActions({Act("Act_DNS_CACHE_Finger"), Act("Act_EXP_Finger")});
}

void TFingerTab::FingerStartClick() {
    StartQuery(Host()->OptionChecked("Finger", "AlwaysClearFinger", true));
}

TQueryThread *TFingerTab::NewWorker() const {
    return new Thread_Finger;
}

void TFingerTab::FingerStopClick() {
    StopQuery();
}

void TFingerTab::FingerClearClick() {
    ClearQuery();
}
