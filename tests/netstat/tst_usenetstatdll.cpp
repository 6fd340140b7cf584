#include "platform/mib2agent/SnmpExtension.h"

#include <QtTest>

// LoadAllNetStatFunctions in a program of its own (netstat_bind_probe), copied
// with the library into directories of the test's: the library beside the
// program comes first, then the dynamic loader's usual search; no library
// binds nothing and still succeeds.
class TstUsenetstatdll : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void binding_data();
    void binding();

private:
    QTemporaryDir m_root;
};

namespace {

bool CopyExecutable(const QString &from, const QString &to) {
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

} // namespace

void TstUsenetstatdll::initTestCase() {
    QVERIFY(m_root.isValid());
    const QDir root(m_root.path());
    // beside/: the program, the library, the agent. alone/: the program only.
    // search/: the library and the agent, for LD_LIBRARY_PATH.
    for (const char *dir : {"beside", "alone", "search"})
        QVERIFY(root.mkdir(QLatin1String(dir)));
    for (const char *dir : {"beside", "alone"})
        QVERIFY(CopyExecutable(QStringLiteral(QVX_BIND_PROBE), root.filePath(QLatin1String(dir) + "/probe")));
    for (const char *dir : {"beside", "search"}) {
        QVERIFY(CopyExecutable(QStringLiteral(QVX_NETSTAT_LIBRARY),
                               root.filePath(QLatin1String(dir) + "/QVX_NetStat.so")));
        QVERIFY(
            CopyExecutable(QStringLiteral(QVX_MIB2_AGENT),
                           root.filePath(QLatin1String(dir) + "/" + QLatin1String(snmp::kAgentFileName))));
    }
}

void TstUsenetstatdll::binding_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("searchPath");
    QTest::addColumn<QString>("expected"); // "<dir>" stands for the test's directory

    // INITDATA succeeds (class 0): the library found its agent in its own directory.
    QTest::newRow("beside-the-program")
        << "beside" << false << "loaded=1 missing=0 path=<dir>/beside/QVX_NetStat.so init=0";
    QTest::newRow("beside-before-search")
        << "beside" << true << "loaded=1 missing=0 path=<dir>/beside/QVX_NetStat.so init=0";
    QTest::newRow("usual-search") << "alone" << true
                                  << "loaded=1 missing=0 path=<dir>/search/QVX_NetStat.so init=0";
    QTest::newRow("no-library") << "alone" << false << "loaded=0 missing=20 path= init=-1";
}

void TstUsenetstatdll::binding() {
    QFETCH(QString, program);
    QFETCH(bool, searchPath);
    QFETCH(QString, expected);
    const QDir root(m_root.path());
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    if (searchPath)
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), root.filePath(QStringLiteral("search")));
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(root.filePath(program + QStringLiteral("/probe")), {});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed(),
             QString(expected).replace(QLatin1String("<dir>"), root.absolutePath()));
}

QTEST_GUILESS_MAIN(TstUsenetstatdll)
#include "tst_usenetstatdll.moc"
