#include "desktop/DBusNotifier.h"

#include "core/LogCategories.h"
#include "core/ProductInfo.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

// An alert says that a host went down: critical, so that the desktop keeps
// it until someone has seen it.
constexpr uchar UrgencyCritical = 2;

} // namespace

TDBusNotifier::TDBusNotifier(const QString &connectionName, int replyWaitMs)
    : m_connectionName(connectionName), m_replyWaitMs(replyWaitMs) {}

TDBusNotifier::~TDBusNotifier() = default;

void TDBusNotifier::Show(const QString &text, QObject *context, std::function<void(const QString &)> done) {
    const QPointer<QObject> receiver(context);
    const bool hasReceiver = context != nullptr;
    const auto finish = [receiver, hasReceiver, done](const QString &reason) {
        if (!reason.isEmpty())
            qCWarning(lcNotify).noquote() << "desktop notification:" << reason;
        if (done && (!hasReceiver || receiver))
            done(reason);
    };
    const QDBusConnection bus =
        m_connectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_connectionName);
    if (!bus.isConnected()) {
        finish(QStringLiteral("no session bus: ") + bus.lastError().message());
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    const QString appId = QString::fromLatin1(qvx::product::kAppId);
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints,
    // expire_timeout): a new notification (id 0), the text as its summary,
    // no actions, the server's own time-out (-1).
    call << QStringLiteral("Quorvix") << uint(0) << appId << text << QString() << QStringList()
         << QVariantMap{{QStringLiteral("urgency"), QVariant::fromValue(UrgencyCritical)},
                        {QStringLiteral("desktop-entry"), appId}}
         << -1;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, m_replyWaitMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [finish](QDBusPendingCallWatcher *w) {
                         const QDBusPendingReply<uint> reply = *w;
                         w->deleteLater();
                         if (reply.isError())
                             finish(reply.error().name() + QStringLiteral(": ") + reply.error().message());
                         else
                             finish(QString());
                     });
}
