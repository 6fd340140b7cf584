#pragma once

#include <QString>

#include <functional>

class QObject;

// The desktop's notification service as the engine sees it. The program
// installs the client it has (desktop/ talks to the service over D-Bus); the
// engine only calls it, and has none of its own.
class TDesktopNotifier {
public:
    virtual ~TDesktopNotifier();

    // Hands `text` to the service and returns without waiting for it.
    // `done`, when set, is called on the calling thread (at once when the
    // service cannot even be asked), unless `context` was given and is gone:
    // with an empty text when the service took the notification, else with
    // why not. Failures are logged. Main thread.
    virtual void Show(const QString &text, QObject *context, std::function<void(const QString &)> done) = 0;
};

// The program's client, or none (null). The caller keeps it alive while it is
// installed.
void SetDesktopNotifier(TDesktopNotifier *notifier);
TDesktopNotifier *DesktopNotifier();

// Shows `text` through the installed client; without one, logs and tells
// `done` so at once.
void DesktopNotify(const QString &text, QObject *context = nullptr,
                   std::function<void(const QString &)> done = {});
