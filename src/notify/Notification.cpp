#include "notify/Notification.h"

#include "notify/DesktopNotifier.h"
#include "notify/NotifyCommand.h"
#include "notify/Proceduresnotification_netsend.h"
#include "notify/Proceduresnotification_smtp.h"

namespace {

const QString Product = QStringLiteral("Quorvix");

} // namespace

TNotification *TNotification::Instance() {
    static TNotification *instance = new TNotification;
    return instance;
}

void Notify(const TNotifyOptions &options, const QString &text) {
    Q_EMIT TNotification::Instance()->Notified(text);
    // An empty host still starts its send, which fails like any other.
    if (options.UseNetSend)
        NetSendThread(Product, options.NetSendHost, text);
    if (options.UseSMTP)
        MailSendThread(options.SMTPFrom, Product, options.SMTPTo, text, text, options.SMTPHost,
                       options.SMTPPort);
    if (options.UseDesktop)
        DesktopNotify(text);
    if (options.UseCommand)
        CommandSendThread(options.Command, text);
}
