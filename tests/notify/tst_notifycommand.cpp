#include "notify/Notification.h"
#include "notify/NotifyCommand.h"
#include "notify/NotifySenders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <optional>

// The command channel with real programs: a script that records the
// arguments it was given, one that hangs with a child of its own, and
// programs that fail or do not exist.
namespace {

const QString AlertText =
    QStringLiteral("h10.qvx.test [198.51.100.10] Is unreacheable since 120 seconds (2 Pings where sended)");

// Whether a process is gone (or only a zombie waiting for its parent).
bool Gone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace

class TstNotifyCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Writes each argument it gets, NUL-terminated, into args.<its pid>.
        WriteScript("record",
                    "#!/bin/sh\nout=\"$(dirname \"$0\")/args.$$\"\n"
                    "for a; do printf '%s\\0' \"$a\"; done > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
        // Leaves its own pid and its child's where the test finds them, then
        // waits for the child for ever.
        WriteScript("hang",
                    "#!/bin/sh\nsleep 120 &\necho \"$$ $!\" > \"$(dirname \"$0\")/hang.pids\"\nwait\n");
        WriteScript("fail", "#!/bin/sh\necho \"cannot reach the pager\" >&2\nexit 3\n");
    }
    void init() { qvx::SetCommandWaitMs(30000); }
    void cleanup() {
        QVERIFY(qvx::StopNotificationSenders(5000));
        for (const QString &name : QDir(m_dir.path()).entryList({QStringLiteral("args.*")}))
            QFile::remove(m_dir.filePath(name));
    }

    void arguments_data() {
        QTest::addColumn<QString>("command"); // %1: the recorder's path
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("recorded");
        // clang-format off
        QTest::newRow("text-alone")     << "%1" << AlertText << QStringList{AlertText};
        QTest::newRow("fixed-words")    << "%1 -t quorvix" << AlertText << QStringList{"-t", "quorvix", AlertText};
        QTest::newRow("quoted-word")    << "%1 \"two words\"" << AlertText << QStringList{"two words", AlertText};
        // A host name from a hostile name server reaches no shell.
        const QString hostile = QStringLiteral("x; touch pwned $(touch pwned) `touch pwned` \"q\" 'q' * | >pwned");
        QTest::newRow("shell-characters") << "%1" << hostile << QStringList{hostile};
        QTest::newRow("lines-and-utf8") << "%1" << QString::fromUtf8("Caf\xc3\xa9\nline two") << QStringList{QString::fromUtf8("Caf\xc3\xa9\nline two")};
        QTest::newRow("empty-text")     << "%1" << "" << QStringList{""};
        // clang-format on
    }

    // The text arrives as one argument after the command's own words, as it was.
    void arguments() {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(QStringList, recorded);
        const QString commandLine = command.arg(Script("record"));
        std::optional<TCommandOutcome> outcome;
        CommandSendThread(commandLine, text, this, [&outcome](const TCommandOutcome &o) { outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QVERIFY2(outcome->Succeeded(), qPrintable(outcome->Describe()));
        QCOMPARE(Recorded(), QList<QStringList>{recorded});
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("pwned"))));
    }

    void failures_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("described");
        // clang-format off
        QTest::newRow("exit-status")  << Script("fail") << int(TCommandOutcome::TEnd::Exited) << "exited with status 3";
        QTest::newRow("no-such-file") << m_dir.filePath("missing") << int(TCommandOutcome::TEnd::NotStarted) << "could not start: ";
        QTest::newRow("not-in-path")  << "qvx-no-such-command-here" << int(TCommandOutcome::TEnd::NotStarted) << "could not start: ";
        QTest::newRow("not-a-program") << m_dir.path() << int(TCommandOutcome::TEnd::NotStarted) << "could not start: ";
        QTest::newRow("blank")        << "  " << int(TCommandOutcome::TEnd::NotStarted) << "could not start: no command is set";
        // clang-format on
    }

    // Each failure is told (and logged) as what it is; nothing waits long.
    void failures() {
        QFETCH(QString, command);
        QFETCH(int, end);
        QFETCH(QString, described);
        std::optional<TCommandOutcome> outcome;
        QElapsedTimer clock;
        clock.start();
        CommandSendThread(command, AlertText, this, [&outcome](const TCommandOutcome &o) { outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QVERIFY(!outcome->Succeeded());
        QCOMPARE(int(outcome->End), end);
        QVERIFY2(outcome->Describe().startsWith(described), qPrintable(outcome->Describe()));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        if (command == Script("fail"))
            QCOMPARE(outcome->ErrorOutput, QByteArray("cannot reach the pager\n"));
    }

    // A command that hangs is killed at the bound, with the child it started.
    void hangsUntilTheBound() {
        qvx::SetCommandWaitMs(1500);
        std::optional<TCommandOutcome> outcome;
        QElapsedTimer clock;
        clock.start();
        CommandSendThread(Script("hang"), AlertText, this,
                          [&outcome](const TCommandOutcome &o) { outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        const qint64 took = clock.elapsed();
        QCOMPARE(int(outcome->End), int(TCommandOutcome::TEnd::TimedOut));
        QCOMPARE(outcome->Describe(), QStringLiteral("was killed after 1500 ms"));
        QVERIFY2(took >= 1500 && took < 6000, qPrintable(QString::number(took)));
        CheckHangEnded();
    }

    // The program's end stops a command still running, at once.
    void stoppedAtTheEnd() {
        std::optional<TCommandOutcome> outcome;
        CommandSendThread(Script("hang"), AlertText, this,
                          [&outcome](const TCommandOutcome &o) { outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir.filePath(QStringLiteral("hang.pids"))), 10000);
        QCOMPARE(qvx::RunningNotificationSenders(), 1);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(qvx::StopNotificationSenders(5000));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(qvx::PendingNotificationSenders(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 5000);
        QCOMPARE(int(outcome->End), int(TCommandOutcome::TEnd::Stopped));
        CheckHangEnded();
    }

    // The alert's path: Notify with the command channel on runs it once with
    // the text; with it off, not at all.
    void throughNotify() {
        TNotifyOptions options;
        options.Command = Script("record") + QStringLiteral(" --alert");
        Notify(options, QStringLiteral("not run"));
        options.UseCommand = true;
        Notify(options, AlertText);
        QTRY_COMPARE_WITH_TIMEOUT(qvx::RunningNotificationSenders(), 0, 10000);
        QCOMPARE(Recorded(), (QList<QStringList>{{QStringLiteral("--alert"), AlertText}}));
    }

private:
    QString Script(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    void WriteScript(const char *name, const char *body) {
        QFile file(Script(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.close();
        QVERIFY(
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // What each run of the recorder got.
    QList<QStringList> Recorded() const {
        QList<QStringList> runs;
        const QDir dir(m_dir.path());
        for (const QString &name : dir.entryList({QStringLiteral("args.*")}, QDir::Files)) {
            if (name.endsWith(QStringLiteral(".part")))
                continue;
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QStringList arguments;
            QByteArray bytes = file.readAll();
            bytes.chop(1);
            for (const QByteArray &argument : bytes.split('\0'))
                arguments << QString::fromUtf8(argument);
            if (bytes.isEmpty() && file.size() == 0)
                arguments.clear();
            runs << arguments;
        }
        return runs;
    }

    // The hanging script and its sleeping child are both gone. (Should they
    // not be, they are ended here, so that a failure leaves nothing behind.)
    void CheckHangEnded() {
        QFile pids(m_dir.filePath(QStringLiteral("hang.pids")));
        QVERIFY(pids.open(QIODevice::ReadOnly));
        const QList<QByteArray> both = pids.readAll().trimmed().split(' ');
        pids.close();
        pids.remove();
        QCOMPARE(both.size(), 2);
        struct TLeftovers {
            QList<QByteArray> pids;
            ~TLeftovers() {
                for (const QByteArray &pid : pids)
                    if (pid.toInt() > 1 && !Gone(pid.toInt()))
                        ::kill(pid.toInt(), SIGKILL);
            }
        } leftovers{both};
        for (const QByteArray &pid : both)
            QTRY_VERIFY2_WITH_TIMEOUT(Gone(pid.toLongLong()), pid.constData(), 5000);
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TstNotifyCommand)
#include "tst_notifycommand.moc"
