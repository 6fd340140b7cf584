#include "notify/Notification.h"

#include "app/OptionForm.h"
#include "notify/Proceduresnotification_netsend.h"
#include "notify/Proceduresnotification_smtp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

namespace {

const QString Product = QStringLiteral("Quorvix");

// The options dialog: one per program, a window of its own.
const TOptionForm *OptionDialog() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (const auto *form = qobject_cast<const TOptionForm *>(widget))
            return form;
    return nullptr;
}

} // namespace

TNotification *TNotification::Instance() {
    static TNotification *instance = new TNotification;
    return instance;
}

TNotifyOptions CurrentNotifyOptions() {
    TNotifyOptions options;
    const TOptionForm *form = OptionDialog();
    if (!form)
        return options;
    const auto checked = [form](const char *name) {
        const auto *box = form->findChild<QAbstractButton *>(QString::fromLatin1(name));
        return box && box->isChecked();
    };
    const auto text = [form](const char *name) {
        const auto *edit = form->findChild<QLineEdit *>(QString::fromLatin1(name));
        return edit ? edit->text() : QString();
    };
    options.UseNetSend = checked("UseNetSendNotification");
    options.NetSendHost = text("NetSendHost");
    options.UseSMTP = checked("UseSMTPNotification");
    options.SMTPHost = text("SMTPHost");
    options.SMTPPort = text("SMTPPort");
    options.SMTPFrom = text("SMTPFrom");
    options.SMTPTo = text("SMTPTo");
    return options;
}

void Notify(const QString &text) {
    const TNotifyOptions options = CurrentNotifyOptions();
    Q_EMIT TNotification::Instance()->Notified(text);
    // An empty host still starts its send, which fails like any other.
    if (options.UseNetSend)
        NetSendThread(Product, options.NetSendHost, text);
    if (options.UseSMTP)
        MailSendThread(options.SMTPFrom, Product, options.SMTPTo, text, text, options.SMTPHost,
                       options.SMTPPort);
}
