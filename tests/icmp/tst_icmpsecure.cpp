#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// A user without rights runs a copy of a program beside its echo service (as
// in a build tree) or with it in the installed layout (the run-time libraries'
// folder relative to the program), in a namespace whose ICMP datagram sockets
// are closed. Given CAP_NET_RAW by a file capability, the program runs in
// secure mode (the loader ignores LD_LIBRARY_PATH and an $ORIGIN outside the
// system's folders) and still loads the service from either place, as long as
// root owns it and nobody else may write it; without the capability it says
// which right to grant.

namespace {

constexpr int Nobody = 65534;

} // namespace

class TestIcmpSecure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void run_data();
    void run();

private:
    QString m_setcap;
    QString m_setpriv;
};

void TestIcmpSecure::initTestCase() {
    if (geteuid() != 0)
        QSKIP("needs root to grant a file capability");
    m_setcap = QStandardPaths::findExecutable(QStringLiteral("setcap"),
                                              {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    m_setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    QVERIFY2(!m_setcap.isEmpty(), "setcap (libcap2-bin) is not installed");
    QVERIFY2(!m_setpriv.isEmpty(), "setpriv (util-linux) is not installed");
    QCOMPARE(QFile(QStringLiteral("/proc/sys/net/ipv4/ping_group_range")).open(QIODevice::ReadOnly), true);
}

void TestIcmpSecure::run_data() {
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("capability");
    QTest::addColumn<int>("libraryOwner");
    QTest::addColumn<int>("libraryMode");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("output");
    // <lib>: the library's folder, <bin>: the program's.
    const QString refused = QStringLiteral(" must be owned by root and writable by nobody else");
    // clang-format off
    QTest::newRow("capability-loads-beside")  << false << true  << 0      << 0755 << 0
        << QStringList{QStringLiteral("secure=1 loaded=<lib>/libQVX_Icmp.so path=raw replies=1 status=0")};
    QTest::newRow("capability-foreign-owner") << false << true  << Nobody << 0755 << 2
        << QStringList{QStringLiteral("secure=1 Unable to register libQVX_Icmp.so: <lib>/libQVX_Icmp.so") + refused};
    QTest::newRow("capability-group-writable") << false << true << 0      << 0775 << 2
        << QStringList{QStringLiteral("secure=1 Unable to register libQVX_Icmp.so: <lib>/libQVX_Icmp.so") + refused};
    QTest::newRow("no-right-says-which")      << false << false << 0      << 0755 << 2
        << QStringList{QStringLiteral("secure=0 Unable to get ping handle: ICMP datagram sockets are not open to group 65534"),
                       QStringLiteral("sysctl -w net.ipv4.ping_group_range=\"65534 65534\""),
                       QStringLiteral("setcap cap_net_raw+ep <bin>/icmp_echo_once")};
    // Installed under a prefix outside the system's folders, where the loader
    // drops the $ORIGIN run path in secure mode.
    QTest::newRow("installed-capability-loads") << true << true << 0     << 0644 << 0
        << QStringList{QStringLiteral("secure=1 loaded=<lib>/libQVX_Icmp.so path=raw replies=1 status=0")};
    QTest::newRow("installed-foreign-owner")    << true << true << Nobody << 0644 << 2
        << QStringList{QStringLiteral("secure=1 Unable to register libQVX_Icmp.so: <lib>/libQVX_Icmp.so") + refused};
    QTest::newRow("installed-no-capability")    << true << false << 0    << 0644 << 2
        << QStringList{QStringLiteral("secure=0 Unable to get ping handle: ICMP datagram sockets are not open to group 65534")};
    // clang-format on
}

void TestIcmpSecure::run() {
    QFETCH(bool, installed);
    QFETCH(bool, capability);
    QFETCH(int, libraryOwner);
    QFETCH(int, libraryMode);
    QFETCH(QStringList, output);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qvx-secure-XXXXXX"));
    QVERIFY(dir.isValid());
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther));
    const QString binFolder = installed ? dir.filePath(QStringLiteral("bin")) : dir.path();
    const QString libFolder =
        installed ? QDir::cleanPath(binFolder + QStringLiteral("/" QVX_LIBRARY_DIR_FROM_PROGRAM))
                  : dir.path();
    QVERIFY(QDir().mkpath(binFolder) && QDir().mkpath(libFolder));
    const QString program = binFolder + QStringLiteral("/icmp_echo_once");
    const QString library = libFolder + QStringLiteral("/libQVX_Icmp.so");
    QVERIFY(QFile::copy(QStringLiteral(QVX_ECHO_ONCE), program));
    QVERIFY(QFile::copy(QStringLiteral(QVX_ICMP_SERVICE), library));
    QCOMPARE(chmod(program.toLocal8Bit().constData(), 0755), 0);
    QCOMPARE(chmod(library.toLocal8Bit().constData(), mode_t(libraryMode)), 0);
    QCOMPARE(chown(library.toLocal8Bit().constData(), uid_t(libraryOwner), gid_t(0)), 0);
    if (capability)
        QCOMPARE(QProcess::execute(m_setcap, {QStringLiteral("cap_net_raw+ep"), program}), 0);

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Ignored in secure mode; without the capability it must not matter either.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("/nonexistent"));
    // The leak checker cannot run in a process that may not be traced.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    run.setProcessEnvironment(env);
    run.start(m_setpriv,
              {QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(Nobody),
               QStringLiteral("--clear-groups"), QStringLiteral("--"), program, QStringLiteral("127.0.0.1")});
    QVERIFY(run.waitForFinished(15000));
    const QString printed = QString::fromLocal8Bit(run.readAllStandardOutput());
    const QString diagnostics = QString::fromLocal8Bit(run.readAllStandardError());
    for (QString expected : output) {
        expected.replace(QStringLiteral("<lib>"), libFolder).replace(QStringLiteral("<bin>"), binFolder);
        QVERIFY2(printed.contains(expected), qPrintable(printed + QLatin1Char('|') + diagnostics));
    }
    QTEST(run.exitCode(), "exitCode");
}

QTEST_GUILESS_MAIN(TestIcmpSecure)
#include "tst_icmpsecure.moc"
