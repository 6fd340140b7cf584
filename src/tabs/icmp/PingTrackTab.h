#pragma once

#include "notify/Notification.h"
#include "ui/ToolTab.h"

class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class TAnimate;
class TListView;
class TStatusBar;

// The IP Monitor tab: a list of servers pinged round after round.
class TPingTrackTab final : public TToolTab {
    Q_OBJECT

public:
    explicit TPingTrackTab(TToolHost *host, QWidget *parent = nullptr);

    TToolControls Controls() const override;
    void SetRunning(bool running) override;
    QList<QWidget *> EnterBoxes() const override;
    // The number of rounds is on offer only while the monitor is not persistent.
    void OptionChanged(const char *section, const char *key) override;

    QLabel *Label17;
    QLabel *Label18;
    QLabel *Label19;
    QLineEdit *PingTrackServer;
    QLineEdit *PingTrackPingS;
    QLineEdit *PingTrackPingT;
    QPushButton *PingTrackADDSERV;
    QPushButton *PingTrackDELSERV;
    QPushButton *PingTrackStart;
    QPushButton *PingTrackStop;
    QPushButton *PingTrackClear;
    TAnimate *Ani6;
    TListView *lvPingTrack;
    TStatusBar *PingTrackStatusBar;

    static constexpr int RepeatPanel = 1;
    static constexpr int GaugePanel = 2;
    static constexpr int StatusPanel = 4;
    // The pop-up entry "Number of Repeat to do", enabled only when not
    // persistent.
    QMenu *PingTrackRepeatMenu = nullptr;

    // Columns of a server row.
    enum Column { ColServer, ColIP, ColBytes, ColTime, ColTTL, ColErrorMessage, ColError };

    // The one add routine: a row with `host` as its caption; empty text is
    // ignored, duplicates are allowed.
    void AddServer(const QString &host);
    void ReceiveHost(const QString &host, bool start) override;
    // The notification options as the tool host's option readers give them now.
    TNotifyOptions NotifyOptions() const;
    void PingTrackADDSERVClick();
    void PingTrackDELSERVClick();
    void PingTrackStartClick();
    void PingTrackStopClick();
    void PingTrackClearClick();
};
