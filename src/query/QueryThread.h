#pragma once

#include "app/ToolThread.h"
#include "query/QueryAnswer.h"

#include <QString>

class QPlainTextEdit;
class TWSocket;

// The worker of the one-line query tools: connects to ServerHost on its port,
// sends QueryText and one LF, then appends everything the server sends to the
// result memo until the server closes the connection. The socket is created
// and dispatched inside the worker's own thread.
class TQueryThread : public TToolThread {
    Q_OBJECT

public:
    ~TQueryThread() override;

    // Copies of the tab's inputs, set before Resume.
    QString QueryText;
    QString ServerHost;
    QPlainTextEdit *ResultMemo = nullptr;

    QString Port() const { return m_port; }

    // Panels of the tab's status bar that the worker writes to.
    static constexpr int ResolvedPanelIndex = 1;
    static constexpr int StatusPanelIndex = 3;

protected:
    TQueryThread(const QString &port, const QString &threadName, QObject *parent);
    void Execute() override;

private:
    void SessionConnected(TWSocket *socket, int error);
    void DataAvailable(TWSocket *socket, int error);
    void SessionClosed(TWSocket *socket, int error);
    void ConnectError();
    void AppendToMemo(const QString &text);

    QString m_port;
    TQueryAnswer m_answer;
    // Handed to the main thread by AppendToMemo.
    QString m_memoText;
    // The connection attempt itself failed: its close is a failure, not the
    // end of an answer.
    int m_connectError = 0;
};

// Finger: TCP port 79.
class Thread_Finger final : public TQueryThread {
    Q_OBJECT

public:
    explicit Thread_Finger(QObject *parent = nullptr);
};

// Whois: TCP port 43.
class Thread_Whois final : public TQueryThread {
    Q_OBJECT

public:
    explicit Thread_Whois(QObject *parent = nullptr);
};
