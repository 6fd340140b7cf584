#include "notify/Proceduresnotification_smtp.h"

// The mail thread comes with the SMTP client; until then a send goes nowhere,
// as one to an unreachable server would.
void MailSendThread(const QString &senderAddress, const QString &senderName, const QString &recipient,
                    const QString &subject, const QString &body, const QString &server, const QString &port) {
    Q_UNUSED(senderAddress);
    Q_UNUSED(senderName);
    Q_UNUSED(recipient);
    Q_UNUSED(subject);
    Q_UNUSED(body);
    Q_UNUSED(server);
    Q_UNUSED(port);
}
