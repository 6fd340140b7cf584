#pragma once

#include <QCommandLineParser>
#include <QStringList>

namespace cli {

// Parses the program's arguments (the subcommand first among the positional
// ones, declared by the caller so that the usage line names it) with --help
// added; the counts are of the positional arguments after the subcommand: returns -1 when the command is to
// run, else the exit status (0 after --help, 2 after a usage error, told on standard error).
int ParseCommand(QCommandLineParser &parser, const QStringList &arguments, int minPositional,
                 int maxPositional);

// Reads a server's port (1-65535) and a time-out in milliseconds (at least
// 1); on failure returns the refusal text.
QString ReadPortAndTimeout(const QString &portText, const QString &timeoutText, int *port, int *timeoutMs);

// A usage error: the message on standard error, and the status to exit with.
int UsageError(const QString &message);

} // namespace cli
