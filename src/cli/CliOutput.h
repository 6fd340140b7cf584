#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What the command line writes, and how it ends.
namespace cli {

enum ExitStatus { ExitDone = 0, ExitNoResult = 1, ExitUsage = 2, ExitInterrupted = 130 };

// The command that runs, for the messages on standard error ("quorvix ping: ...").
void SetCommandName(const QString &name);

// One line on standard output, flushed at once: a reader at the other end of
// a pipe sees each result as it is found.
void PrintLine(const QString &line);
void PrintBytes(const QByteArray &bytes);
// One JSON object on a line of its own.
void PrintJson(const QJsonObject &object);
// A message on standard error, after the program's and the command's name.
// The tabs' own "Error : " before a message is left out: the name says it.
void PrintError(const QString &text);
// The message without the tabs' own "Error : " (or "Error: ") before it.
QString WithoutErrorWord(const QString &text);
bool StderrIsTerminal();
// Rewrites the progress line on standard error (a terminal); empty clears it.
// Every line printed clears it first, so a result never runs into it.
void PrintProgress(const QString &text);

// Text from a peer made safe for a terminal: printable ASCII as it is, every
// other byte (each character stands for the byte of the same code) as \xNN.
QString Printable(const QString &bytes);
// Decoded text from a peer made safe for a terminal: every character kept
// but the control characters (C0 other than tab and line feed, DEL, C1),
// which are written as \xNN; a backslash stays a backslash.
QString WithoutControls(const QString &text);

// A round trip time in microseconds as ping shows it, in milliseconds with
// three significant decimals at most: "0.056", "1.23", "12.3", "123".
QString MillisecondsText(qint64 microseconds);
// The same as a JSON number: milliseconds with microseconds (0.056).
double Milliseconds(qint64 microseconds);
// The time now, RFC 3339 in UTC with milliseconds ("2026-12-13T05:33:26.123Z").
QString TimeStamp();

} // namespace cli
