#pragma once

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/types.h>

// One run of quorvix: its exit status, what it wrote, and its standard output
// read back as JSON lines when it was asked for them.
struct TCliRun {
    int Exit = -1;
    QByteArray Out;
    QByteArray Err;
    QList<QJsonObject> Objects;

    QList<QJsonObject> OfType(const QString &type) const {
        QList<QJsonObject> found;
        for (const QJsonObject &object : Objects)
            if (object.value(QStringLiteral("type")).toString() == type)
                found << object;
        return found;
    }
    QJsonObject Summary() const { return OfType(QStringLiteral("summary")).value(0); }
};

inline bool ParseJsonLines(TCliRun &run) {
    for (const QByteArray &line : run.Out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (!document.isObject() || !document.object().contains(QStringLiteral("type")))
            return false;
        run.Objects << document.object();
    }
    return true;
}

inline TCliRun RunCli(const QStringList &arguments, int timeoutMs = 120000) {
    QProcess process;
    process.start(QStringLiteral(QVX_CLI), arguments);
    TCliRun run;
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (arguments.contains(QStringLiteral("--json")) && !ParseJsonLines(run))
        run.Exit = -2;
    return run;
}

// Runs quorvix until `marker` shows on its standard output, then sends it
// Ctrl-C: the run as it ended (Exit -1 when the marker never came).
inline TCliRun RunCliInterrupted(const QStringList &arguments, const QByteArray &marker,
                                 int timeoutMs = 30000) {
    QProcess process;
    process.start(QStringLiteral(QVX_CLI), arguments);
    TCliRun run;
    if (!process.waitForStarted())
        return run;
    QDeadlineTimer deadline(timeoutMs);
    while (!run.Out.contains(marker) && !deadline.hasExpired() && process.state() == QProcess::Running)
        if (process.waitForReadyRead(int(deadline.remainingTime())))
            run.Out += process.readAllStandardOutput();
    if (!run.Out.contains(marker)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    ::kill(pid_t(process.processId()), SIGINT);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.Out += process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (arguments.contains(QStringLiteral("--json")) && !ParseJsonLines(run))
        run.Exit = -2;
    return run;
}

// The exit status and a piece of standard error of one run; a usage error
// (2) writes nothing on standard output.
inline void VerifyExit(const QStringList &arguments, int exit, const QString &message) {
    const TCliRun run = RunCli(arguments);
    QCOMPARE(run.Exit, exit);
    QVERIFY2(QString::fromUtf8(run.Err).contains(message), run.Err.constData());
    if (exit == 2)
        QVERIFY(run.Out.isEmpty());
}

inline bool InNamespace() {
    return qEnvironmentVariableIsSet("QVX_IN_NETNS");
}

// Peers are started by ctest in a private network namespace: without them a
// test skips, and under CI it fails, so that nothing silently stops running.
#define QVX_REQUIRE_PEERS(ready, what)                                                                       \
    do {                                                                                                     \
        if (!(ready)) {                                                                                      \
            if (qEnvironmentVariableIsSet("CI"))                                                             \
                QFAIL(what " is not set up");                                                                \
            QSKIP("needs " what " (run through ctest)");                                                     \
        }                                                                                                    \
    } while (false)
