#include "CliRun.h"

#include <QDateTime>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

// quorvix time inside a private network namespace, against the time servers of
// tests/peers/peer-timeserver.sh: the inetd's time service on 198.51.100.2 and
// the scripted servers on 198.51.100.11.. (named in the hosts file), whose
// answers count from 2024-03-01 12:00:00 UTC.

namespace {

constexpr qint64 PlusTwoMs = qint64(1709294402) * 1000; // 2024-03-01 12:00:02 UTC

QJsonObject Row(const TCliRun &run, const QString &server) {
    for (const QJsonObject &row : run.OfType(QStringLiteral("server")))
        if (row.value(QStringLiteral("server")).toString() == server)
            return row;
    return {};
}

// The arguments that run `command` without CAP_SYS_TIME, or none when that
// cannot be made sure of (then nothing may run with --set).
QStringList WithoutClockRight(const QStringList &command) {
    if (geteuid() != 0)
        return command;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return {};
    const QStringList drop = {setpriv, QStringLiteral("--inh-caps=-sys_time"),
                              QStringLiteral("--bounding-set=-sys_time")};
    // The right must be gone from the effective set (CAP_SYS_TIME is bit 25).
    QProcess probe;
    probe.start(drop.first(),
                drop.mid(1) + QStringList{QStringLiteral("cat"), QStringLiteral("/proc/self/status")});
    if (!probe.waitForFinished(10000))
        return {};
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n'))
        if (line.startsWith("CapEff:")) {
            bool ok = false;
            const qulonglong effective = line.mid(7).trimmed().toULongLong(&ok, 16);
            if (ok && (effective & (1ULL << 25)) == 0)
                return drop + command;
        }
    return {};
}

} // namespace

class TstCliTime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVX_REQUIRE_PEERS(InNamespace() && !qEnvironmentVariable("QVX_TIMED_LOG").isEmpty(),
                          "the time server peers");
    }

    // Each server's row in both forms, whatever became of it, and the average
    // of those that answered.
    void serversAndAverage() {
        const QStringList servers = {"time-plus2.qvx.test",  "198.51.100.2",          "time-2040.qvx.test",
                                     "time-silent.qvx.test", "time-refused.qvx.test", "nowhere.qvx.test",
                                     "time-close.qvx.test"};
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const TCliRun json = RunCli(QStringList{"time", "--timeout", "300", "--json"} + servers);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(json.Exit, 0);
        QCOMPARE(json.OfType("server").size(), servers.size());

        const QJsonObject plus2 = Row(json, "time-plus2.qvx.test");
        QCOMPARE(plus2.value("address").toString(), QStringLiteral("198.51.100.11"));
        QCOMPARE(plus2.value("outcome").toString(), QStringLiteral("answered"));
        QCOMPARE(plus2.value("utc").toString(), QStringLiteral("2024-03-01T12:00:02Z"));
        const qint64 plus2Offset = plus2.value("offset_ms").toInteger();
        // A whole-second answer is taken at the middle of its second.
        QVERIFY(plus2Offset <= PlusTwoMs + 500 - before && plus2Offset >= PlusTwoMs + 500 - after);
        // The inetd shares this clock and counts whole seconds: within half a
        // second of it.
        const qint64 inetdOffset = Row(json, "198.51.100.2").value("offset_ms").toInteger();
        QVERIFY2(qAbs(inetdOffset) <= 600, qPrintable(QString::number(inetdOffset)));
        const QJsonObject after2036 = Row(json, "time-2040.qvx.test");
        QCOMPARE(after2036.value("utc").toString(), QStringLiteral("2040-01-01T00:00:00Z"));

        // clang-format off
        const QList<QStringList> failed = {
            {"time-silent.qvx.test",  "198.51.100.14", "timeout",        "Timeout"},
            {"time-refused.qvx.test", "198.51.100.20", "connect_failed", "Connection refused"},
            {"nowhere.qvx.test",      "",              "cant_resolve",   ""},
            {"time-close.qvx.test",   "198.51.100.15", "no_answer",      "No answer"},
        };
        // clang-format on
        for (const QStringList &expected : failed) {
            const QJsonObject row = Row(json, expected.at(0));
            QCOMPARE(row.value("address").toString(), expected.at(1));
            QCOMPARE(row.value("outcome").toString(), expected.at(2));
            QCOMPARE(row.value("error").toString(), expected.at(3));
            QVERIFY(!row.contains("offset_ms"));
        }

        const QJsonObject summary = json.Summary();
        QCOMPARE(summary.value("servers").toInt(), servers.size());
        QCOMPARE(summary.value("answered").toInt(), 3);
        const qint64 sum = plus2Offset + inetdOffset + after2036.value("offset_ms").toInteger();
        QVERIFY(qAbs(summary.value("average_ms").toInteger() * 3 - sum) <= 2);
        QCOMPARE(summary.value("set").toBool(), false);
        QCOMPARE(summary.value("clock_set").toBool(), false);

        const TCliRun human = RunCli(QStringList{"time", "--timeout", "300"} + servers);
        QCOMPARE(human.Exit, 0);
        const QString out = QString::fromUtf8(human.Out);
        for (const char *part :
             {"time-plus2.qvx.test              198.51.100.11   2024-03-01 12:00:02 UTC -",
              "time-2040.qvx.test               198.51.100.13   2040-01-01 00:00:00 UTC +",
              "time-silent.qvx.test             198.51.100.14   Timeout\n",
              "time-refused.qvx.test            198.51.100.20   Connection refused\n",
              "nowhere.qvx.test                                 Can't resolve\n",
              "time-close.qvx.test              198.51.100.15   No answer\n", "(3 of 7 servers answered)\n"})
            QVERIFY2(out.contains(QLatin1String(part)), qPrintable(out));
    }

    void exitStatus_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("message");
        const QString timeout = QStringLiteral("must be from 1 ms to 600000 ms");
        // clang-format off
        QTest::newRow("no-server")      << QStringList{"time"} << 2
                                        << "quorvix time: you must enter a server host name, or --all for the built-in list";
        QTest::newRow("blank-server")   << QStringList{"time", " "} << 2 << "quorvix time: you must enter a server host name";
        QTest::newRow("all-and-server") << QStringList{"time", "--all", "198.51.100.2"} << 2
                                        << "quorvix time: give servers or --all, not both";
        QTest::newRow("timeout-zero")   << QStringList{"time", "198.51.100.2", "--timeout", "0"} << 2 << timeout;
        // Refused before any of the built-in (public) servers is asked.
        QTest::newRow("all-bad-timeout") << QStringList{"time", "--all", "--timeout", "600001"} << 2 << timeout;
        QTest::newRow("none-answered")  << QStringList{"time", "time-close.qvx.test"} << 1 << "No server answered";
        QTest::newRow("set-none-answered") << QStringList{"time", "time-close.qvx.test", "--set"} << 1
                                           << "No server answered: the clock was not set";
        // clang-format on
    }

    void exitStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, message);
        VerifyExit(arguments, exit, message);
    }

    // --set without the right to set the clock says so plainly and changes
    // nothing. Never run with the right: this must not move the machine's clock.
    void setWithoutTheRight() {
        const QStringList command =
            WithoutClockRight({QStringLiteral(QVX_CLI), QStringLiteral("time"),
                               QStringLiteral("198.51.100.2"), QStringLiteral("--set")});
        if (command.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("setpriv (util-linux) is needed to drop CAP_SYS_TIME");
            QSKIP("cannot drop CAP_SYS_TIME here (setpriv missing)");
        }
        const QString refused =
            QStringLiteral("quorvix time: Local Clock not set (no permission, CAP_SYS_TIME is needed)");
        for (const bool json : {true, false}) {
            QProcess process;
            process.start(command.first(), command.mid(1) + (json ? QStringList{"--json"} : QStringList{}));
            QVERIFY(process.waitForFinished(30000));
            QCOMPARE(process.exitCode(), 1);
            TCliRun run;
            run.Out = process.readAllStandardOutput();
            run.Err = process.readAllStandardError();
            if (json) {
                QVERIFY(ParseJsonLines(run));
                const QJsonObject summary = run.Summary();
                QCOMPARE(summary.value("set").toBool(), true);
                QCOMPARE(summary.value("clock_set").toBool(), false);
                QCOMPARE(QStringLiteral("quorvix time: ") + summary.value("status").toString(), refused);
                QCOMPARE(summary.value("answered").toInt(), 1);
            } else {
                QVERIFY2(QString::fromUtf8(run.Err).contains(refused), run.Err.constData());
                QVERIFY(run.Out.contains("Average difference: "));
            }
        }
    }

    // Ctrl-C while a server keeps the run waiting: the rows so far and the
    // summary are printed.
    void interruptKeepsRows() {
        const TCliRun run = RunCliInterrupted({"time", "time-plus2.qvx.test", "time-silent.qvx.test",
                                               "time-minus1.qvx.test", "--timeout", "600000", "--json"},
                                              "time-plus2.qvx.test");
        QCOMPARE(run.Exit, 130);
        QCOMPARE(run.OfType("server").size(), 1);
        QCOMPARE(run.Summary().value("interrupted").toBool(), true);
        QCOMPARE(run.Summary().value("answered").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TstCliTime)
#include "tst_clitime.moc"
