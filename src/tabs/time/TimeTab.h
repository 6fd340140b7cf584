#pragma once

#include "time/TimeQueryReport.h"
#include "ui/ToolTab.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TAnimate;
class TListView;
class TStatusBar;
class TTimeQueries;

// The Time tab: a list of time servers, their differences from the local
// clock, and the setting of the clock by the average difference. It runs on
// the main thread: its run over the server list (TTimeQueries) is driven by
// the event loop and reports here, row by row.
class TTimeTab final : public TToolTab, private TTimeQueryReport {
    Q_OBJECT

public:
    explicit TTimeTab(TToolHost *host, QWidget *parent = nullptr);
    ~TTimeTab() override;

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

    // Appends a server row with four empty columns; an empty host adds nothing.
    void AddTimeServer(const QString &host, bool checked);
    // The built-in servers: into the server box's drop-down, or as checked rows
    // of a list emptied first.
    void FillTimeServerCombo();
    void AddAllTimeServers();
    // Once the settings are restored, the two list options fill what is
    // still empty: the server box's drop-down, the list of servers.
    void SettingsRestored() override;

    void TimeADDSERVClick();
    void TimeDELSERVClick();
    void TimeStartClick();
    void TimeStopClick();
    void TimeClearClick();
    void SetTimeBtnClick();

    // The run over the server list; null from the host's shutdown (or a
    // close) until the next Start.
    TTimeQueries *Queries() const { return m_queries.get(); }

private:
    void MakeQueries();
    // TTimeQueryReport: the run's reports, shown on the tab.
    void Status(const QString &text) override;
    void Progress(int percent) override;
    void RowAddress(int row, const QString &address) override;
    void RowResult(int row, const TTimeRowResult &result) override;
    void Average(const QString &text) override;
    void RunFinished(bool stopped) override;

    // The DNS cache's address for `host` (the run's resolver while the
    // option is on).
    QString ResolveThroughCache(const QString &host);
    // Once the host shuts down (the program ends, or the window is closing),
    // the run is stopped and destroyed, from the event loop (never from
    // inside one of its own reports).
    void WatchShutdown();
    void EndRunForShutdown();
    void ShowIdle();
    // "Local Time": the local clock with seconds, redrawn at each new second.
    void TickClock();

    std::unique_ptr<TTimeQueries> m_queries;
    QTimer *m_clockTimer;
    bool m_running = false;
    bool m_endQueued = false;
};
