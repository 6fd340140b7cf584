#pragma once

#include "ui/ToolThread.h"

#include <QString>

class QPlainTextEdit;

// The worker of the one-line query tools: runs the query exchange on its own
// thread (which creates and dispatches the socket) and shows what it reports
// on the tab, through the main-thread hand-off only.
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
    class Report;
    void AppendToMemo(const QString &text);

    QString m_port;
    // Handed to the main thread by AppendToMemo.
    QString m_memoText;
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
