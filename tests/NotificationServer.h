#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

// A session bus of the test's own: dbus-daemon started by the test on a
// socket in a temporary folder, with a configuration that activates no
// service of the host's, ended with the test. Connections to it are opened by
// name (QDBusConnection::connectToBus), so nothing of the test reaches the
// user's own session bus.
class TPrivateBus {
public:
    TPrivateBus() = default;
    ~TPrivateBus() { Stop(); }
    Q_DISABLE_COPY_MOVE(TPrivateBus)

    static bool Available() {
        return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
    }

    // Starts the daemon; empty on success, else why not.
    QString Start() {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return file.errorString();
        m_address = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("bus"));
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>%1</listen>"
                       "<auth>EXTERNAL</auth>"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                       .arg(m_address)
                       .toUtf8());
        file.close();
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                               QStringLiteral("--print-address"), QStringLiteral("--config-file=") + config});
        m_daemon.start();
        // It prints its address once it listens.
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(10000))
            return QStringLiteral("dbus-daemon did not start: ") +
                   QString::fromLocal8Bit(m_daemon.readAllStandardError());
        m_daemon.readAllStandardOutput();
        return QString();
    }

    // A new connection to the bus under `name`; check isConnected().
    QDBusConnection Connect(const QString &name) const {
        return QDBusConnection::connectToBus(m_address, name);
    }

    void Stop() {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_address;
    QProcess m_daemon;
};

// One call of Notify as the server received it.
struct TReceivedNotification {
    QString AppName;
    uint ReplacesId = 0;
    QString AppIcon;
    QString Summary;
    QString Body;
    QStringList Actions;
    QVariantMap Hints;
    int ExpireTimeout = 0;
};

// The desktop's side of org.freedesktop.Notifications, as a desktop offers it
// on its session bus: records what it is shown and answers with an id, or
// (Silent) never answers.
class TNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    static QString Service() { return QStringLiteral("org.freedesktop.Notifications"); }

    // Takes the service's name on `bus` and serves it there.
    bool Serve(QDBusConnection bus) {
        m_bus = bus;
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                  QDBusConnection::ExportAllSlots) &&
               bus.registerService(Service());
    }
    // Gives the name and the object up, as a desktop without the service.
    void Withdraw() {
        m_bus.unregisterService(Service());
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    QList<TReceivedNotification> Received;
    bool Silent = false;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints,
                int expireTimeout) {
        Received << TReceivedNotification{appName, replacesId, appIcon, summary,
                                          body,    actions,    hints,   expireTimeout};
        // The answer held back is never given.
        if (Silent)
            setDelayedReply(true);
        return uint(Received.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    QDBusConnection m_bus{QString()};
};
