#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The text files that results are exported to, without any widget: a list as
// a column-aligned table, a memo as its lines. Files are UTF-8 without a
// byte-order mark, every line ending in CR LF, the last one too.
namespace qvx {

// Length of a text in characters (code points): what the table aligns on.
qsizetype CharacterCount(const QString &text);

// The table of a list: `captions` are its columns (the first one the rows'
// captions), `rows` their texts, missing ones read as empty. Each column is
// as wide as its longest text plus two blanks. Line 1 the captions, every one
// padded; line 2 a rule of dashes; then one line per row, the last column
// unpadded. Padding only appends: a text is never cut. A line break inside a
// cell becomes a blank, so that every row stays one line of the file.
QStringList FormatListLines(const QStringList &captions, const QList<QStringList> &rows);

// The logical lines of a memo's text: a text ending in a line break gives no
// extra empty line, an empty text no line at all.
QStringList MemoLines(const QString &text);

// The bytes of an export file.
QByteArray ExportFileBytes(const QStringList &lines);

// The JSON form of a list, as the command line writes its results: one
// object per row and line ("\n"), with "type": "row" and the row's texts
// under keys made of the column captions ("IP Address" gives "ip_address";
// an empty caption "column" and the column's number; a key taken twice gets
// "_2", "_3"...). Missing texts are empty.
QByteArray ListJsonLines(const QStringList &captions, const QList<QStringList> &rows);
// The key a column caption gives.
QString JsonKey(const QString &caption);

// Writes `bytes` to `fileName`, replacing the file only once the new one is
// whole: a failed write leaves an existing file as it was. False with the
// reason in `error`.
bool WriteExportFile(const QString &fileName, const QByteArray &bytes, QString *error);
bool WriteExportFile(const QString &fileName, const QStringList &lines, QString *error);

} // namespace qvx
