#include "NotificationServer.h"
#include "core/ProductInfo.h"
#include "desktop/DBusNotifier.h"
#include "notify/DesktopNotifier.h"
#include "notify/Notification.h"

#include <QtTest>

#include <memory>
#include <optional>

// The desktop notification as a desktop's notification service receives it:
// a server of the test's own on a private session bus.
class TstDesktopNotify : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (!TPrivateBus::Available()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("dbus-daemon is not installed");
            QSKIP("dbus-daemon is not installed");
        }
        const QString problem = m_bus.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(m_bus.Connect(ServerConnection).isConnected());
        QVERIFY(m_bus.Connect(ClientConnection).isConnected());
        QVERIFY(m_server.Serve(QDBusConnection(ServerConnection)));
    }
    void cleanupTestCase() {
        SetDesktopNotifier(nullptr);
        QDBusConnection::disconnectFromBus(ClientConnection);
        QDBusConnection::disconnectFromBus(ServerConnection);
        m_bus.Stop();
    }
    void init() {
        m_server.Received.clear();
        m_server.Silent = false;
    }

    // What the service is shown: one new notification from Quorvix with the
    // text as its summary, critical, naming the program's desktop entry.
    void shown() {
        TDBusNotifier notifier(ClientConnection);
        const QString text = QStringLiteral(
            "h10.qvx.test [198.51.100.10] Is unreacheable since 120 seconds (2 Pings where sended)");
        std::optional<QString> failure;
        notifier.Show(text, this, [&failure](const QString &reason) { failure = reason; });
        QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), 5000);
        QCOMPARE(*failure, QString());
        QCOMPARE(m_server.Received.size(), 1);
        const TReceivedNotification &n = m_server.Received.first();
        const QString appId = QString::fromLatin1(qvx::product::kAppId);
        QCOMPARE(n.AppName, QStringLiteral("Quorvix"));
        QCOMPARE(n.ReplacesId, 0u);
        QCOMPARE(n.AppIcon, appId);
        QCOMPARE(n.Summary, text);
        QCOMPARE(n.Body, QString());
        QCOMPARE(n.Actions, QStringList());
        QCOMPARE(n.ExpireTimeout, -1);
        QCOMPARE(n.Hints.value(QStringLiteral("urgency")).typeId(), int(QMetaType::UChar));
        QCOMPARE(n.Hints.value(QStringLiteral("urgency")).toInt(), 2);
        QCOMPARE(n.Hints.value(QStringLiteral("desktop-entry")).toString(), appId);
    }

    // The IP monitor's path: Notify with the desktop channel on reaches the
    // installed client; with it off, nothing is shown.
    void throughNotify() {
        TDBusNotifier notifier(ClientConnection);
        SetDesktopNotifier(&notifier);
        TNotifyOptions options;
        Notify(options, QStringLiteral("not shown"));
        options.UseDesktop = true;
        Notify(options, QStringLiteral("shown"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.Received.size(), 1, 5000);
        QCOMPARE(m_server.Received.first().Summary, QStringLiteral("shown"));
        SetDesktopNotifier(nullptr);
    }

    void failures_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<bool>("withdrawn");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("reason");
        // clang-format off
        QTest::newRow("no-service")     << ClientConnection << true  << false << "org.freedesktop.DBus.Error.ServiceUnknown: ";
        QTest::newRow("never-answers")  << ClientConnection << false << true  << "org.freedesktop.DBus.Error.NoReply: ";
        QTest::newRow("no-bus")         << "qvx-no-such-bus" << false << false << "no session bus: ";
        // clang-format on
    }

    // Told to the caller, within the bound of the call.
    void failures() {
        QFETCH(QString, connection);
        QFETCH(bool, withdrawn);
        QFETCH(bool, silent);
        QFETCH(QString, reason);
        if (withdrawn)
            m_server.Withdraw();
        m_server.Silent = silent;
        TDBusNotifier notifier(connection, 300);
        std::optional<QString> failure;
        QElapsedTimer clock;
        clock.start();
        notifier.Show(QStringLiteral("lost"), this, [&failure](const QString &why) { failure = why; });
        QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), 5000);
        QVERIFY2(failure->startsWith(reason), qPrintable(*failure));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        if (withdrawn)
            QVERIFY(m_server.Serve(QDBusConnection(ServerConnection)));
    }

    // Without a client in the program, the channel says so.
    void noClient() {
        SetDesktopNotifier(nullptr);
        std::optional<QString> failure;
        DesktopNotify(QStringLiteral("nowhere"), this, [&failure](const QString &why) { failure = why; });
        QVERIFY(failure.has_value());
        QVERIFY(!failure->isEmpty());
    }

private:
    inline static const QString ServerConnection = QStringLiteral("qvx-test-server");
    inline static const QString ClientConnection = QStringLiteral("qvx-test-client");
    TPrivateBus m_bus;
    TNotificationServer m_server;
};

QTEST_GUILESS_MAIN(TstDesktopNotify)
#include "tst_desktopnotify.moc"
