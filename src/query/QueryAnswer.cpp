#include "query/QueryAnswer.h"

namespace {

// The length of the UTF-8 sequence at `p` (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF) with its code point in `c`; 0 when the
// bytes are not UTF-8, -1 when they may be but end too soon.
int Utf8Sequence(const unsigned char *p, qsizetype n, char32_t *c) {
    const unsigned char b = p[0];
    if (b < 0x80) {
        *c = b;
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        *c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        *c = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        *c = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (i >= n)
            return -1;
        const unsigned char next = p[i];
        if (i == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF))
            return 0;
        *c = (*c << 6) | (next & 0x3F);
    }
    return length;
}

} // namespace

TQueryAnswer::TQueryAnswer(qsizetype limit, qsizetype maxLineLength)
    : m_limit(limit < 0 ? 0 : limit), m_maxLineLength(maxLineLength < 1 ? 1 : maxLineLength) {}

QString TQueryAnswer::Append(const QByteArray &chunk) {
    if (m_limitReached || chunk.isEmpty())
        return {};
    qsizetype take = chunk.size();
    if (take > m_limit - m_kept) {
        take = m_limit - m_kept;
        m_limitReached = true;
    }
    m_kept += take;
    // Nothing comes after the limit: a character cut by it is shown as it is.
    return Decode(chunk.first(take), m_limitReached);
}

QString TQueryAnswer::Finish() {
    return Decode(QByteArray(), true);
}

QString TQueryAnswer::Decode(const QByteArray &bytes, bool final) {
    const QByteArray data = m_partial.isEmpty() ? bytes : m_partial + bytes;
    m_partial.clear();
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype n = data.size();
    QString text;
    text.reserve(n);
    for (qsizetype i = 0; i < n;) {
        char32_t c = p[i];
        int length = 1;
        if (!m_latin1 && c >= 0x80) {
            length = Utf8Sequence(p + i, n - i, &c);
            if (length < 0 && !final) {
                m_partial = data.sliced(i);
                break;
            }
            if (length <= 0) {
                // Not UTF-8: this answer is Latin-1 from here on.
                m_latin1 = true;
                c = p[i];
                length = 1;
            }
        }
        Put(c, text);
        i += length;
    }
    return text;
}

void TQueryAnswer::Put(char32_t c, QString &text) {
    if (c == U'\n') {
        if (!m_afterCR)
            text += QLatin1Char('\n');
        m_afterCR = false;
        m_lineLength = 0;
        return;
    }
    if (c == U'\r') {
        text += QLatin1Char('\n');
        m_afterCR = true;
        m_lineLength = 0;
        return;
    }
    if (m_lineLength == m_maxLineLength) {
        text += QLatin1Char('\n');
        m_lineLength = 0;
    }
    if (c > 0xFFFF) {
        const char32_t v = c - 0x10000;
        text += QChar(char16_t(0xD800 + (v >> 10)));
        text += QChar(char16_t(0xDC00 + (v & 0x3FF)));
    } else {
        text += QChar(char16_t(c));
    }
    ++m_lineLength;
    m_afterCR = false;
}
