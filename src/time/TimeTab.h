#pragma once

#include "app/ToolTab.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAnimate;
class TListView;
class TStatusBar;

// The Time tab: a list of time servers, their differences from the local
// clock, and the setting of the clock by the average difference.
class TTimeTab final : public TToolTab {
    Q_OBJECT

public:
    explicit TTimeTab(TToolHost *host, QWidget *parent = nullptr);

    TToolControls Controls() const override;
    void SetRunning(bool running) override;
    QList<QWidget *> EnterBoxes() const override;

    QLabel *Label10;
    QComboBox *TimeServer;
    QPushButton *TimeADDSERV;
    QPushButton *TimeDELSERV;
    QLabel *Label20;
    QLineEdit *TimeTimeout;
    QLabel *LabelMoyDiff;
    QLineEdit *MoyDiff;
    QPushButton *TimeStart;
    QPushButton *TimeStop;
    QPushButton *TimeClear;
    QPushButton *SetTimeBtn;
    TAnimate *Ani9;
    TListView *lvTime;
    TStatusBar *TimeStatusBar;

    static constexpr int ClockPanel = 1;
    static constexpr int GaugePanel = 2;
    static constexpr int StatusPanel = 4;
    // Columns of a server row; the caption is the server.
    enum Column { ColServer, ColIP, ColUTC, ColLocal, ColDifference };

    void TimeClearClick();
};
