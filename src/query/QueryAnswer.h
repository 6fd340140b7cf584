#pragma once

#include <QByteArray>
#include <QString>

// The text that a whois or finger answer adds to the result memo, chunk by
// chunk as it arrives. An answer is read as UTF-8 as long as it is valid
// UTF-8, a character split across two chunks included; from its first byte
// that is not, the rest of the answer is read as Latin-1 (one character per
// byte), the form of the older servers. CR LF, LF and a lone CR each become
// one line break, also when a CR ends one chunk and its LF begins the next.
// What the memo keeps is capped, so that a server that never stops sending
// cannot exhaust memory or the window, and a line without end is broken every
// MaxLineLength characters: the memo lays a line out again whole at every
// append, so one endless line would freeze it. One object per connection.
class TQueryAnswer final {
public:
    // 1 MiB: far above any real answer (a few KB), still quick for the memo.
    static constexpr qsizetype DefaultLimit = 1024 * 1024;
    // Far above any real line; a memo of such lines still takes 1 MiB at once.
    static constexpr qsizetype DefaultMaxLineLength = 4096;

    explicit TQueryAnswer(qsizetype limit = DefaultLimit, qsizetype maxLineLength = DefaultMaxLineLength);

    // The text to append for one chunk. Once the limit is reached the rest of
    // the chunk, and every later chunk, adds nothing. The bytes of a UTF-8
    // character that the chunk ends in the middle of wait for the next chunk.
    QString Append(const QByteArray &chunk);
    // The answer has ended: the text of bytes still waiting (a character the
    // answer ended inside, shown as Latin-1).
    QString Finish();

    bool LimitReached() const { return m_limitReached; }
    // Bytes of the answer taken so far (at most the limit).
    qsizetype Kept() const { return m_kept; }
    qsizetype Limit() const { return m_limit; }
    // The answer is read as Latin-1, having held a byte that is not UTF-8.
    bool ReadAsLatin1() const { return m_latin1; }

private:
    QString Decode(const QByteArray &bytes, bool final);
    void Put(char32_t c, QString &text);

    qsizetype m_limit;
    qsizetype m_maxLineLength;
    qsizetype m_kept = 0;
    // Characters of the line being shown, since its last line break.
    qsizetype m_lineLength = 0;
    bool m_limitReached = false;
    // The last character taken was a CR: an LF that follows it is the same line break.
    bool m_afterCR = false;
    bool m_latin1 = false;
    // The first bytes of a UTF-8 character whose rest has not come yet.
    QByteArray m_partial;
};
