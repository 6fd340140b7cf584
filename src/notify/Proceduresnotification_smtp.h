#pragma once

#include <QString>

// Sends one mail through an SMTP server on a short-lived thread of its own;
// nobody waits for it and its result is not reported.
void MailSendThread(const QString &senderAddress, const QString &senderName, const QString &recipient,
                    const QString &subject, const QString &body, const QString &server, const QString &port);
