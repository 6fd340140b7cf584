#pragma once

#include <QByteArray>
#include <QString>

// The text that a whois or finger answer adds to the result memo, chunk by
// chunk as it arrives. Bytes are shown as they come (one character per byte);
// CR LF, LF and a lone CR each become one line break, also when a CR ends one
// chunk and its LF begins the next. What the memo keeps is capped, so that a
// server that never stops sending cannot exhaust memory or the window, and a
// line without end is broken every MaxLineLength bytes: the memo lays a line
// out again whole at every append, so one endless line would freeze it.
class TQueryAnswer final {
public:
    // 1 MiB: far above any real answer (a few KB), still quick for the memo.
    static constexpr qsizetype DefaultLimit = 1024 * 1024;
    // Far above any real line; a memo of such lines still takes 1 MiB at once.
    static constexpr qsizetype DefaultMaxLineLength = 4096;

    explicit TQueryAnswer(qsizetype limit = DefaultLimit, qsizetype maxLineLength = DefaultMaxLineLength);

    // The text to append for one chunk. Once the limit is reached the rest of
    // the chunk, and every later chunk, adds nothing.
    QString Append(const QByteArray &chunk);

    bool LimitReached() const { return m_limitReached; }
    // Bytes of the answer taken so far (at most the limit).
    qsizetype Kept() const { return m_kept; }
    qsizetype Limit() const { return m_limit; }

private:
    qsizetype m_limit;
    qsizetype m_maxLineLength;
    qsizetype m_kept = 0;
    // Characters of the line being shown, since its last line break.
    qsizetype m_lineLength = 0;
    bool m_limitReached = false;
    // The last byte taken was a CR: an LF that follows it is the same line break.
    bool m_afterCR = false;
};
