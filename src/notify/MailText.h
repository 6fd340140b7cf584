#pragma once

#include "core/SysHelpers.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Pieces of a mail as it goes on the wire (RFC 5321 / RFC 5322 / RFC 2045).

// "Tue, 5 Mar 2024 09:07:03 +0530": the local time by `zone` at the UTC instant,
// English names whatever the locale, and the zone as a sign and four digits:
// "+" east of UTC, "-" otherwise (UTC itself included), "-0000" when the zone
// is unknown.
QString Rfc822DateTime(const QDateTime &utc, const TTimeZoneState &zone);
// The same for now, in the system's time zone (or the one a test set).
QString Rfc822DateTime();

// A header value on one line: each CR LF, lone CR or lone LF becomes one
// blank, and so does a NUL, so that a value cannot start a header or a
// command of its own.
QString HeaderValueOneLine(const QString &value);

// True when an envelope address or HELO name holds CR, LF or NUL: such a text
// would end the command line early and start another one.
bool HasLineBreakOrNul(const QString &text);

// The lines of a message text, split at CR LF, lone LF and lone CR. An empty
// text is one empty line.
QList<QByteArray> SplitMessageLines(const QByteArray &text);

// One line of the message body as it is sent: pieces of at most 998 octets
// (RFC 5321 4.5.3.1.6) after dot-stuffing (RFC 5321 4.5.2), a piece that
// begins with "." carrying one more in front. A long line is split, never
// cut, and never inside a UTF-8 sequence when that can be helped.
QList<QByteArray> WireDataLines(const QByteArray &line);

// A header line folded to lines of at most 998 octets (RFC 5322 2.2.3):
// before a blank where there is one, else with a blank put in.
QList<QByteArray> FoldHeaderLine(const QByteArray &line);

// Base64 (RFC 4648, standard alphabet, padded) in lines of at most 76
// characters (RFC 2045 6.8).
QList<QByteArray> Base64Lines(const QByteArray &data);
