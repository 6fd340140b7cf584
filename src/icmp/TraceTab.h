#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAnimate;
class TForm1;
class TListView;
class TStatusBar;

// The Trace Route tab: a host, probe settings and one row per hop.
class TTraceTab final : public QWidget {
    Q_OBJECT

public:
    explicit TTraceTab(TForm1 *form, QWidget *parent = nullptr);

    QLabel *Label11;
    QLabel *Label12;
    QLabel *Label13;
    QComboBox *TraceCB;
    QLineEdit *TracePingS;
    QLineEdit *TracePingT;
    QPushButton *TraceStart;
    QPushButton *TraceStop;
    QPushButton *TraceClear;
    TAnimate *Ani4;
    TListView *lvTrace;
    TStatusBar *TracertStatusBar;

    static constexpr int ResolvedPanel = 1;
    static constexpr int StatusPanel = 3;
    enum Column { ColHop, ColIP, ColHostname, ColTime, ColErrorMessage };

    void TraceStartClick();
    void TraceStopClick();
    void TraceClearClick();

private:
    TForm1 *m_form;
};
