#pragma once

#include "ui/ToolTab.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAnimate;
class TListView;
class TStatusBar;

// The Trace Route tab: a host, probe settings and one row per hop.
class TTraceTab final : public TToolTab {
    Q_OBJECT

public:
    explicit TTraceTab(TToolHost *host, QWidget *parent = nullptr);

    TToolControls Controls() const override;
    void SetRunning(bool running) override;
    QList<QWidget *> EnterBoxes() const override;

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
};
