#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What the command line writes, and how it ends.
namespace cli {

enum ExitStatus { ExitDone = 0, ExitNoResult = 1, ExitUsage = 2, ExitInterrupted = 130 };

// One line on standard output, flushed at once: a reader at the other end of
// a pipe sees each result as it is found.
void PrintLine(const QString &line);
void PrintBytes(const QByteArray &bytes);
// One JSON object on a line of its own.
void PrintJson(const QJsonObject &object);
// A message on standard error.
void PrintError(const QString &text);
bool StderrIsTerminal();
// Rewrites the progress line on standard error (a terminal); empty clears it.
void PrintProgress(const QString &text);

// Text from a peer made safe for a terminal: printable ASCII as it is, every
// other byte (each character stands for the byte of the same code) as \xNN.
QString Printable(const QString &bytes);

} // namespace cli
