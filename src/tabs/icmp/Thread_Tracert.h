#pragma once

#include "ui/ToolThread.h"

#include <QString>

class TListView;

// The Trace Route worker: runs one trace on its own thread (probes and reverse
// lookups) and shows every change it reports on the Trace Route tab, one
// main-thread step per change, in order.
class Thread_Tracert final : public TToolThread {
    Q_OBJECT

public:
    explicit Thread_Tracert(QObject *parent = nullptr);

    // Inputs, copied from the tab before the worker is resumed.
    int PingSize = 56;
    int PingTimeOut = 500;
    QString Host;
    int MaxNBofHOP = 64;
    // lvTrace; the status bar is TToolThread::StatusBar (UseStatusBar).
    TListView *UseListView = nullptr;
    bool UseDNSCache = true;

protected:
    void Execute() override;
};
