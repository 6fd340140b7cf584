#pragma once

#include "app/ToolThread.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPlainTextEdit;
class TListView;
class TWSocket;

// The port scan worker: tries a TCP connection to every port of a range in
// increasing order, with at most MaxPending attempts outstanding, lists the
// ports that accept and logs what they send. It owns every socket of the scan
// and runs their handlers while it waits in its own event dispatching.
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
    bool ViewData = true;
    bool ChargenProtect = true;
    // lvPortScan and PortScanDATA; the status bar is TToolThread::StatusBar.
    TListView *List = nullptr;
    QPlainTextEdit *DataMemo = nullptr;

protected:
    void Execute() override;

private:
    struct Attempt;

    // False when the attempt failed inside Connect.
    bool StartAttempt(qint32 port);
    void WaitWhile(const std::function<bool()> &condition);
    void ReclaimOne();
    void SessionConnected(Attempt *attempt, TWSocket *socket, int error);
    void SessionClosed(Attempt *attempt);
    void DataAvailable(TWSocket *socket);
    QString WaitingText() const;
    int GaugeValue() const;

    int m_pending = 0;
    qint64 m_answerCounter = 0;
    std::vector<std::unique_ptr<Attempt>> m_sockets;
    // Set while Connect runs: a failure reported then ends the scan.
    bool m_inConnect = false;
    bool m_connectFailed = false;
    QString m_connectFailure;
};
