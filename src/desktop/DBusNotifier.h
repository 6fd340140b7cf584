#pragma once

#include "notify/DesktopNotifier.h"

#include <QString>

// The desktop's notification service over D-Bus (the org.freedesktop.
// Notifications interface that desktops provide on the session bus): each
// text becomes one notification from "Quorvix", with the program's icon and
// desktop entry. The call is asynchronous and bounded; its failure (no bus,
// no service, no answer) is logged and told to the caller.
class TDBusNotifier final : public TDesktopNotifier {
public:
    // `connectionName`: a connection of QDBusConnection's by that name (a
    // test's private bus); empty for the session bus. `replyWaitMs`: how long
    // the service has to answer a notification.
    explicit TDBusNotifier(const QString &connectionName = QString(), int replyWaitMs = 5000);
    ~TDBusNotifier() override;
    Q_DISABLE_COPY_MOVE(TDBusNotifier)

    void Show(const QString &text, QObject *context, std::function<void(const QString &)> done) override;

private:
    QString m_connectionName;
    int m_replyWaitMs;
};
