#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TAnimate;
class TForm1;
class TStatusBar;

// The Finger tab: a query text, a server, and the server's answer.
class TFingerTab final : public QWidget {
    Q_OBJECT

public:
    explicit TFingerTab(TForm1 *form, QWidget *parent = nullptr);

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

    // Status bar panels.
    static constexpr int ResolvedPanel = 1;
    static constexpr int StatusPanel = 3;

    void FingerStartClick();
    void FingerStopClick();
    void FingerClearClick();

private:
    TForm1 *m_form;
};
