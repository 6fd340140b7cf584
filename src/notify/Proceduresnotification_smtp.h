#pragma once

#include "notify/NotifySenders.h"

#include <QString>

class QEventLoop;
class TSmtpCli;

// One mail through an SMTP server, on a thread of its own that frees itself
// at the end: Open, Mail, Quit, each step waited for in turn. The outcome is
// not reported.
class TMailSendThread final : public TNotifySenderThread {
    Q_OBJECT

public:
    explicit TMailSendThread(QObject *parent = nullptr);
    ~TMailSendThread() override;

    // Copies of the texts, set before the start.
    QString SenderAddress;
    QString SenderName;
    QString Recipient;
    QString Subject;
    QString Body;
    QString Server;
    // An empty port means the SMTP port, 25.
    QString Port;

protected:
    void Execute() override;

private:
    void SmtpClientRequestDone();
    // Waits until the client is ready again, the thread is stopped (the
    // client is then aborted) or the wait's bound has passed.
    void LocalWaitLoop();
    void KillLocalWaitLoop();

    TSmtpCli *m_smtpClient = nullptr;
    QEventLoop *m_waitLoop = nullptr;
};

// Starts a TMailSendThread with copies of the seven texts and returns at once.
void MailSendThread(const QString &senderAddress, const QString &senderName, const QString &recipient,
                    const QString &subject, const QString &body, const QString &server, const QString &port);

// Whether an SMTP port text can be used: empty (25) or a number from 1 to
// 65535.
bool MailPortUsable(const QString &port);
