#include "notify/NotifyCommand.h"

#include "core/LogCategories.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// What of a failed command's standard error the log keeps: its last lines.
constexpr qsizetype KeptErrorBytes = 1024;

// The command and whatever it started share its process group (the child
// makes it), so one signal ends them all and nothing is left running.
void KillGroup(QProcess &process) {
    const qint64 pid = process.processId();
    if (pid > 0 && process.state() != QProcess::NotRunning)
        ::kill(-pid_t(pid), SIGKILL);
    process.kill();
}

} // namespace

QString TCommandOutcome::Describe() const {
    switch (End) {
    case TEnd::Exited:
        return ExitCode == 0 ? QStringLiteral("ended")
                             : QStringLiteral("exited with status %1").arg(ExitCode);
    case TEnd::NotStarted:
        return QStringLiteral("could not start: ") + Error;
    case TEnd::Crashed:
        return QStringLiteral("ended abnormally: ") + Error;
    case TEnd::TimedOut:
        return QStringLiteral("was killed after ") + Error;
    case TEnd::Stopped:
        return QStringLiteral("was stopped");
    }
    return QString();
}

QStringList NotifyCommandLine(const QString &command, const QString &text) {
    QStringList line = QProcess::splitCommand(command);
    if (!line.isEmpty())
        line << text;
    return line;
}

TCommandSendThread::TCommandSendThread(QObject *parent) : TNotifySenderThread(parent) {
    setObjectName(QStringLiteral("TCommandSendThread"));
}

TCommandSendThread::~TCommandSendThread() = default;

void TCommandSendThread::Execute() {
    TCommandOutcome outcome;
    const QStringList line = NotifyCommandLine(Command, Text);
    if (line.isEmpty()) {
        outcome.Error = QStringLiteral("no command is set");
    } else if (Stopped()) {
        outcome.End = TCommandOutcome::TEnd::Stopped;
    } else {
        QProcess process;
        process.setProgram(line.first());
        process.setArguments(line.mid(1));
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        QObject::connect(&process, &QProcess::readyReadStandardError, &process, [&process, &outcome] {
            outcome.ErrorOutput += process.readAllStandardError();
            if (outcome.ErrorOutput.size() > KeptErrorBytes)
                outcome.ErrorOutput = outcome.ErrorOutput.right(KeptErrorBytes);
        });

        QEventLoop loop;
        bool ended = false;
        bool timedOut = false;
        bool stopped = false;
        const auto end = [&loop, &ended] {
            ended = true;
            loop.quit();
        };
        QObject::connect(&process, &QProcess::finished, &loop, end);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, [end](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                end();
        });
        QTimer bound;
        bound.setSingleShot(true);
        bound.setTimerType(Qt::PreciseTimer);
        QObject::connect(&bound, &QTimer::timeout, &process, [&process, &timedOut] {
            timedOut = true;
            KillGroup(process);
        });
        SetStopHandler([&process, &stopped] {
            stopped = true;
            KillGroup(process);
        });
        const int boundMs = qvx::CommandWaitMs();
        bound.start(boundMs);
        process.start();
        if (!ended && process.state() != QProcess::NotRunning)
            loop.exec();
        SetStopHandler(nullptr);
        // The group was killed: its leader goes at once.
        if (process.state() != QProcess::NotRunning) {
            KillGroup(process);
            process.waitForFinished(1000);
        }
        outcome.ErrorOutput += process.readAllStandardError();
        outcome.ErrorOutput = outcome.ErrorOutput.right(KeptErrorBytes);
        if (process.error() == QProcess::FailedToStart) {
            outcome.Error = process.errorString();
        } else if (timedOut) {
            outcome.End = TCommandOutcome::TEnd::TimedOut;
            outcome.Error = QStringLiteral("%1 ms").arg(boundMs);
        } else if (stopped) {
            outcome.End = TCommandOutcome::TEnd::Stopped;
        } else if (process.exitStatus() == QProcess::CrashExit) {
            outcome.End = TCommandOutcome::TEnd::Crashed;
            outcome.Error = process.errorString();
        } else {
            outcome.End = TCommandOutcome::TEnd::Exited;
            outcome.ExitCode = process.exitCode();
        }
    }
    const QString program = line.value(0);
    if (outcome.Succeeded())
        qCDebug(lcNotify) << "notification command" << program << "ended";
    else
        qCWarning(lcNotify).noquote() << "notification command" << program << outcome.Describe()
                                      << QString::fromLocal8Bit(outcome.ErrorOutput).trimmed();
    Q_EMIT Ended(outcome);
}

void CommandSendThread(const QString &command, const QString &text, QObject *context,
                       std::function<void(const TCommandOutcome &)> done) {
    auto *thread = new TCommandSendThread;
    thread->Command = command;
    thread->Text = text;
    if (done)
        QObject::connect(thread, &TCommandSendThread::Ended, context ? context : thread,
                         [done = std::move(done)](const TCommandOutcome &outcome) { done(outcome); });
    thread->start();
}
