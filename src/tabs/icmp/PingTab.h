#pragma once

#include "ui/ToolTab.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAnimate;
class TListView;
class TPerformanceGraph;
class TStatusBar;

// The Ping tab: a host, probe settings, one row per echo, running
// statistics and a graph of the round-trip times.
class TPingTab final : public TToolTab {
    Q_OBJECT

public:
    explicit TPingTab(TToolHost *host, QWidget *parent = nullptr);

    TToolControls Controls() const override;
    void SetRunning(bool running) override;
    QList<QWidget *> EnterBoxes() const override;

    QLabel *Label14;
    QLabel *Label15;
    QLabel *Label16;
    QComboBox *PingCB;
    QLineEdit *PingS;
    QLineEdit *PingT;
    QPushButton *PingStart;
    QPushButton *PingStop;
    QPushButton *PingClear;
    TAnimate *Ani5;
    TListView *lvPing;
    QLabel *PLabelsend;
    QLabel *PLabelreceived;
    QLabel *PLabellost;
    QLabel *PLabelmin;
    QLabel *PLabelmax;
    QLabel *PLabelmoy;
    QLabel *IMG_PINGBlue;
    QLabel *IMG_PINGGreen;
    QLabel *IMG_PINGRed;
    TStatusBar *PingStatusBar;
    TPerformanceGraph *PingPerformanceGraph;

    static constexpr int ResolvedPanel = 1;
    static constexpr int GaugePanel = 2;
    static constexpr int GraphPanel = 3;
    static constexpr int StatusPanel = 5;

    void PingStartClick();
    void PingStopClick();
    void PingClearClick();
};
