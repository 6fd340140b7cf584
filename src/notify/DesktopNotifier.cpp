#include "notify/DesktopNotifier.h"

#include "core/LogCategories.h"

#include <atomic>

namespace {

std::atomic<TDesktopNotifier *> g_notifier{nullptr};

} // namespace

TDesktopNotifier::~TDesktopNotifier() = default;

void SetDesktopNotifier(TDesktopNotifier *notifier) {
    g_notifier = notifier;
}

TDesktopNotifier *DesktopNotifier() {
    return g_notifier.load();
}

void DesktopNotify(const QString &text, QObject *context, std::function<void(const QString &)> done) {
    if (TDesktopNotifier *notifier = DesktopNotifier()) {
        notifier->Show(text, context, std::move(done));
        return;
    }
    const QString reason = QStringLiteral("this program has no client of the desktop's notification service");
    qCWarning(lcNotify).noquote() << "desktop notification:" << reason;
    if (done)
        done(reason);
}
