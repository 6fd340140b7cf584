#pragma once

#include "ui/ToolThread.h"

#include <QString>

class QPlainTextEdit;
class TListView;

// The port scan worker: runs the scan engine on its own thread and shows what
// it reports on the Port Scan tab, through the main-thread hand-off only.
class Thread_PortScan final : public TToolThread {
    Q_OBJECT

public:
    // Panels of PSStatusBar that the scan writes.
    static constexpr int kResolvedPanel = 1;
    static constexpr int kGaugePanel = 2;
    static constexpr int kLastSentPanel = 4;
    static constexpr int kLastReceivedPanel = 6;
    static constexpr int kStatusPanel = 8;
    // Column of lvPortScan with the first line of what the port sent.
    static constexpr int kDataColumn = 2;

    explicit Thread_PortScan(QObject *parent = nullptr);
    ~Thread_PortScan() override;

    // Inputs, copied from the tab before the worker is resumed.
    QString ScanHost;
    qint32 StartPort = 1;
    qint32 StopPort = 0;
    int MaxPending = 1;
    // 0: the system's connect time-out.
    int AttemptTimeoutMs = 2000;
    bool ViewData = true;
    bool ChargenProtect = true;
    // lvPortScan and PortScanDATA; the status bar is TToolThread::StatusBar.
    TListView *List = nullptr;
    QPlainTextEdit *DataMemo = nullptr;

protected:
    void Execute() override;

private:
    class Report;
};
