#pragma once

#include "net/Wsocket.h"
#include "query/QueryAnswer.h"
#include "query/QueryReport.h"

#include <QString>
#include <QStringList>

#include <functional>

struct TQuerySettings {
    // Sent as typed (one byte per character), followed by one LF.
    QString QueryText;
    // Host name or address of the server, and its port ("43", "79").
    QString ServerHost;
    QString Port;
    // The family a name is resolved to and an address must have (the
    // command line's -4 / -6).
    TAddressFamily Family = TAddressFamily::Any;
};

// The one-line query of whois and finger: connects to ServerHost on Port,
// sends QueryText and one LF, then reports everything the server sends until
// it closes the connection, the answer limit is reached or a stop is asked.
// Runs on the calling thread, dispatching its events while it waits; whoever
// makes `stopRequested` true wakes that thread's event dispatcher. Links
// QtCore and the socket layer only.
class TQueryExchange final {
public:
    TQueryExchange(TQuerySettings settings, TQueryReport &report, std::function<bool()> stopRequested);
    Q_DISABLE_COPY_MOVE(TQueryExchange)

    void Run();

    // Data arrived from the server.
    bool Succeeded() const { return m_succeeded; }
    const TQueryAnswer &Answer() const { return m_answer; }

private:
    bool Stopped() const;
    void WaitWhile(TWSocket &socket, const std::function<bool()> &condition);
    bool ResolveServer(TWSocket &socket, QStringList *addresses);
    void SessionConnected(TWSocket *socket, int error);
    void DataAvailable(TWSocket *socket);
    void SessionClosed(TWSocket *socket);
    void ConnectError();

    TQuerySettings m_settings;
    TQueryReport &m_report;
    std::function<bool()> m_stopRequested;
    TQueryAnswer m_answer;
    bool m_succeeded = false;
    // The connection attempt itself failed: its close is a failure, not the
    // end of an answer.
    int m_connectError = 0;
};
