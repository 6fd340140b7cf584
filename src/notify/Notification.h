#pragma once

#include <QObject>
#include <QString>

// The notification options at the moment of an alert: which channels carry it
// and where to.
struct TNotifyOptions {
    bool UseNetSend = false;
    QString NetSendHost;
    bool UseSMTP = false;
    QString SMTPHost;
    QString SMTPPort;
    QString SMTPFrom;
    QString SMTPTo;
    // The desktop's notification service.
    bool UseDesktop = false;
    // A command of the user's, run with the text as its last argument.
    bool UseCommand = false;
    QString Command;
};

// Hands `text` to every notification channel that `options` switch on: a
// network message to NetSendHost, a mail from SMTPFrom to SMTPTo through
// SMTPHost:SMTPPort with `text` as subject and body, a notification on the
// desktop, and a run of Command with `text` as its last argument. Main
// thread; each send runs on a thread of its own with copies of the texts (the
// desktop's is an asynchronous call), and Notify returns at once. Nothing
// about the outcome is reported; failures are logged.
void Notify(const TNotifyOptions &options, const QString &text);

// Tells every Notify, before the sends start: what a test of a caller (the IP
// monitor) observes.
class TNotification final : public QObject {
    Q_OBJECT

public:
    static TNotification *Instance();

Q_SIGNALS:
    void Notified(const QString &text);

private:
    TNotification() = default;
};
