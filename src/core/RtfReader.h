#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A small reader for the rich text of the version history: groups,
// paragraphs, tabs and line breaks, bold, italic, underline and font size,
// "\'hh" bytes (Windows-1252) and "\u" characters. Tables, ignorable ("\*")
// and other non-text destinations (font and colour tables, pictures, objects,
// headers), and binary runs are skipped; colours and fonts are ignored, so the
// text takes the colours of the view that shows it.
//
// Any input gives a result in one pass over its bytes: a malformed file gives
// what could be read. Input that does not start as rich text reads as plain
// UTF-8 text, one paragraph a line. What is made is bounded whatever the
// input (a file of nothing but line breaks, or a format change at every
// character): reading stops at RtfMaxParagraphs paragraphs or RtfMaxRuns runs
// in all, and keeps what it has.
namespace qvx {

struct TRtfRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24; // font size in half points

    bool operator==(const TRtfRun &other) const = default;
};

using TRtfParagraph = QList<TRtfRun>;

inline constexpr qsizetype RtfMaxParagraphs = 20000;
inline constexpr qsizetype RtfMaxRuns = 200000;

QList<TRtfParagraph> ReadRtf(const QByteArray &data);

} // namespace qvx
