#pragma once

#include "notify/NotifySenders.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>

// How a notification command ended.
struct TCommandOutcome {
    enum class TEnd { Exited, NotStarted, Crashed, TimedOut, Stopped };
    TEnd End = TEnd::NotStarted;
    // Its exit status, when it exited.
    int ExitCode = 0;
    // Why it could not start, or what killed it.
    QString Error;
    // The end of what it wrote to its standard error, for the log.
    QByteArray ErrorOutput;

    bool Succeeded() const { return End == TEnd::Exited && ExitCode == 0; }
    // One line: "exited with status 3", "could not start: ...", "was killed after 30000 ms".
    QString Describe() const;
};
Q_DECLARE_METATYPE(TCommandOutcome)

// The program and arguments that a notification command runs: the words of
// `command` (blanks separate them, double quotes group them, as in
// QProcess::splitCommand; no shell, so no variables, globs or pipes), then
// `text` as one more argument, whatever it holds. Empty when `command` holds
// no word.
QStringList NotifyCommandLine(const QString &command, const QString &text);

// One run of a notification command on a thread of its own that frees itself
// at the end. Its standard input is empty and its standard output discarded;
// the end of its standard error goes to the log when it fails. It runs in a
// process group of its own, which is killed, with whatever the command
// started, when it outlives qvx::CommandWaitMs() or the thread is stopped.
// Failures are logged.
class TCommandSendThread final : public TNotifySenderThread {
    Q_OBJECT

public:
    explicit TCommandSendThread(QObject *parent = nullptr);
    ~TCommandSendThread() override;

    // Copies of the texts, set before the start.
    QString Command;
    QString Text;

Q_SIGNALS:
    // Emitted on the thread at the end: a receiver on another thread gets it
    // queued, before the thread's object is freed.
    void Ended(const TCommandOutcome &outcome);

protected:
    void Execute() override;
};

// Starts a TCommandSendThread with copies of the texts and returns at once.
// `done`, when set, gets the outcome on `context`'s thread while `context`
// lives.
void CommandSendThread(const QString &command, const QString &text, QObject *context = nullptr,
                       std::function<void(const TCommandOutcome &)> done = {});
