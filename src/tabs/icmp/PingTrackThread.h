#pragma once

#include "icmp/PingTrack.h"
#include "notify/Notification.h"
#include "ui/ToolThread.h"

#include <functional>
#include <memory>
#include <mutex>

class TEventSemaphore;
class TListView;

// The IP monitor worker: runs a TPingTrack over the tab's server list and
// touches the rows only through the hand-off, so servers added from other
// tools during a run join its rounds.
class Thread_PingTrack final : public TToolThread, private TPingTrackReport {
    Q_OBJECT

public:
    explicit Thread_PingTrack(QObject *parent = nullptr);

    TPingTrackSettings Settings;
    TListView *UseListView = nullptr;
    int RoundPanel = 1;
    int GaugePanel = 2;
    // The notification options at the moment of an alert (main thread); none
    // set: every channel off.
    std::function<TNotifyOptions()> NotifyOptions;

    // Stop: ends a pause between rounds at once.
    void ReleasePause();

protected:
    void Execute() override;

private:
    void SetStatus(const QString &text) override;
    void SetRound(int round) override;
    void SetGauge(int percent) override;
    int RowCount() override;
    TPingTrackRow Row(int row) override;
    void SetCell(int row, TPingTrackColumn column, const QString &text) override;
    void SetImage(int row, int image) override;
    void Notify(const QString &text) override;
    void Pause(qint64 ms) override;

    std::mutex m_pauseMutex;
    // Made for each pause and dropped after it.
    std::shared_ptr<TEventSemaphore> m_pause;
};
