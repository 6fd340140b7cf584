#pragma once

#include "tabs/query/QueryTab.h"

// The Finger tab: a query text, a server, and the server's answer.
class TFingerTab final : public TQueryTab {
    Q_OBJECT

public:
    explicit TFingerTab(TToolHost *host, QWidget *parent = nullptr);

    QLabel *Label3;
    QLabel *Label4;
    QComboBox *FingerCB1;
    QComboBox *FingerCB2;
    QPushButton *FingerStart;
    QPushButton *FingerStop;
    QPushButton *FingerClear;
    TAnimate *Ani2;
    QPlainTextEdit *Memo2;
    TStatusBar *FingerStatusBar;

    void FingerStartClick();
    void FingerStopClick();
    void FingerClearClick();

protected:
    TQueryThread *NewWorker() const override;
};
