#pragma once

#include <QByteArray>
#include <QString>

// The text that a whois or finger answer adds to the result memo, chunk by
// chunk as it arrives. Bytes are shown as they come (one character per byte);
// CR LF, LF and a lone CR each become one line break, also when a CR ends one
// chunk and its LF begins the next. What the memo keeps is capped, so that a
// server that never stops sending cannot exhaust memory or the window.
class TQueryAnswer final {
public:
    // 1 MiB: far above any real answer (a few KB), still quick for the memo.
    static constexpr qsizetype DefaultLimit = 1024 * 1024;

    explicit TQueryAnswer(qsizetype limit = DefaultLimit);

    // The text to append for one chunk. Once the limit is reached the rest of
    // the chunk, and every later chunk, adds nothing.
    QString Append(const QByteArray &chunk);

    bool LimitReached() const { return m_limitReached; }
    // Bytes of the answer taken so far (at most the limit).
    qsizetype Kept() const { return m_kept; }
    qsizetype Limit() const { return m_limit; }

private:
    qsizetype m_limit;
    qsizetype m_kept = 0;
    bool m_limitReached = false;
    // The last byte taken was a CR: an LF that follows it is the same line break.
    bool m_afterCR = false;
};
