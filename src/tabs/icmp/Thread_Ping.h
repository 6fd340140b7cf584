#pragma once

#include "ui/ToolThread.h"

#include <QString>

class QLabel;
class TListView;
class TPerformanceGraph;

// The Ping worker: runs one ping sequence on its own thread and shows every
// change it reports on the Ping tab, one main-thread step per change, in order.
class Thread_Ping final : public TToolThread {
    Q_OBJECT

public:
    explicit Thread_Ping(QObject *parent = nullptr);

    // Inputs, copied from the tab before the worker is resumed.
    int PingSize = 56;
    int PingTimeOut = 500;
    int TimeToLive = 64;
    int NBofPingToDo = 20;
    bool DoNotFragmentPaket = false;
    QString Host;
    QLabel *Label_Min = nullptr;
    QLabel *Label_Max = nullptr;
    QLabel *Label_Moy = nullptr;
    QLabel *Label_Send = nullptr;
    QLabel *Label_Received = nullptr;
    QLabel *Label_Lost = nullptr;
    // lvPing; the status bar is TToolThread::StatusBar (UseStatusBar).
    TListView *UseListView = nullptr;
    TPerformanceGraph *PingGraph = nullptr;
    int GaugePanel = -1;
    bool UseDNSCache = true;

protected:
    void Execute() override;
};
