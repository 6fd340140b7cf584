#pragma once

#include "notify/NotifySenders.h"

#include <QString>

// Network messages to a named host (see TNetSendClient). The sends of
// NetSendThread run on threads of their own; nobody waits for them and their
// results are not reported.

// Whether the channel can be used: it needs nothing bound at run time, so it
// always can, and the first call has nothing to load.
bool NetSendInit();
// Whether this system can send network messages at all; the options dialog
// offers the channel only then.
bool NetMessageChannelAvailable();

// Sends message from `from` (the local host name when empty) to the host `to`
// and waits for the outcome (TNetSendStatus; 0 = delivered), at most
// qvx::NetSendWaitMs(). The calling thread's events are served meanwhile.
void NetSend(const QString &from, const QString &to, const QString &message, quint16 &status);
bool NetSend(const QString &from, const QString &to, const QString &message);
bool NetSend(const QString &to, const QString &message);

// One network message on a thread of its own that frees itself at the end.
class TNetSendThread final : public TNotifySenderThread {
    Q_OBJECT

public:
    explicit TNetSendThread(QObject *parent = nullptr);
    ~TNetSendThread() override;

    // Copies of the texts, set before the start.
    QString SenderName;
    QString ToName;
    QString Message;
    // The outcome of the send (TNetSendStatus), kept and not reported.
    quint16 Status = 0;

protected:
    void Execute() override;
};

// Starts a TNetSendThread with copies of the texts and returns at once.
void NetSendThread(const QString &from, const QString &to, const QString &message);
void NetSendThread(const QString &to, const QString &message);
