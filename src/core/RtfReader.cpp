#include "core/RtfReader.h"

#include "core/LogCategories.h"

#include <algorithm>
#include <limits>

namespace qvx {

namespace {

constexpr int kMaxDepth = 128;        // deeper groups are skipped whole
constexpr int kMaxWordLength = 32;    // the longest control word kept
constexpr int kMaxParamDigits = 10;   // digits beyond are read but ignored
constexpr int kMaxFallbackChars = 16; // the largest "\uc" honoured
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxHalfPoints = 3276;

// Windows-1252 from 0x80 to 0x9F; the other bytes are Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

QChar FromCp1252(uchar byte) {
    return byte >= 0x80 && byte < 0xA0 ? QChar(kCp1252High[byte - 0x80]) : QChar(byte);
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Destinations whose text is not part of the document.
bool IsSkippedDestination(const QByteArray &word) {
    static const QByteArray kWords[] = {
        "fonttbl",      "colortbl",
        "stylesheet",   "info",
        "pict",         "object",
        "objdata",      "header",
        "headerl",      "headerr",
        "headerf",      "footer",
        "footerl",      "footerr",
        "footerf",      "footnote",
        "listtable",    "listoverridetable",
        "rsidtbl",      "generator",
        "xmlnstbl",     "themedata",
        "fldinst",      "filetbl",
        "revtbl",       "pgdsctbl",
        "shp",          "shpinst",
        "nonshppict",   "datastore",
        "latentstyles", "colorschememapping",
    };
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// Control words that stand for one character.
QChar SpecialCharacter(const QByteArray &word) {
    static const struct {
        const char *word;
        char16_t character;
    } kCharacters[] = {
        {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005},   {"tab", u'\t'},        {"line", 0x2028},
    };
    for (const auto &entry : kCharacters)
        if (word == entry.word)
            return QChar(entry.character);
    return {};
}

// A surrogate without its partner shows as the replacement character.
void MendSurrogates(QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
}

struct TGroupState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = kDefaultHalfPoints;
    int fallbackChars = 1; // "\uc": characters after "\u" that stand in for it
    bool skip = false;     // a destination whose text is dropped
    bool inTable = false;  // a paragraph of a table: dropped
};

class TRtfParser final {
public:
    explicit TRtfParser(const QByteArray &data) : m_data(data) {}

    QList<TRtfParagraph> Parse() {
        while (m_pos < m_data.size() && !m_done) {
            const char c = m_data[m_pos++];
            switch (c) {
            case '{':
                OpenGroup();
                break;
            case '}':
                CloseGroup();
                break;
            case '\\':
                ReadControl();
                break;
            default:
                // Line ends and other control bytes are not text in rich text.
                if (uchar(c) >= 0x20)
                    Text(FromCp1252(uchar(c)));
                break;
            }
        }
        if (!m_paragraph.isEmpty())
            EndParagraph();
        return m_paragraphs;
    }

private:
    void OpenGroup() {
        m_fallback = 0;
        if (m_overflow > 0 || m_stack.size() >= kMaxDepth) {
            ++m_overflow;
            return;
        }
        m_stack.append(m_state);
    }

    void CloseGroup() {
        m_fallback = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.isEmpty())
            return;
        m_state = m_stack.takeLast();
        // The document ends with its outermost group.
        if (m_stack.isEmpty())
            m_done = true;
    }

    void ReadControl() {
        if (m_pos >= m_data.size())
            return;
        const char c = m_data[m_pos];
        if (!IsLetter(c)) {
            ++m_pos;
            ControlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && IsLetter(m_data[m_pos]))
            ++m_pos;
        const QByteArray word = m_data.mid(start, std::min<qsizetype>(m_pos - start, kMaxWordLength));
        bool negative = false;
        if (m_pos + 1 < m_data.size() && m_data[m_pos] == '-' && IsDigit(m_data[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        bool hasParam = false;
        qint64 value = 0;
        for (int digits = 0; m_pos < m_data.size() && IsDigit(m_data[m_pos]); ++digits, ++m_pos) {
            hasParam = true;
            if (digits < kMaxParamDigits)
                value = value * 10 + (m_data[m_pos] - '0');
        }
        value = std::min<qint64>(value, std::numeric_limits<int>::max());
        const int param = int(negative ? -value : value);
        // One blank ends a control word and belongs to it.
        if (m_pos < m_data.size() && m_data[m_pos] == ' ')
            ++m_pos;
        if (word == "bin") {
            // A binary run: its bytes are skipped, whatever they hold.
            m_pos += std::min<qsizetype>(std::max(param, 0), m_data.size() - m_pos);
            if (m_fallback > 0)
                --m_fallback;
            return;
        }
        // A control word is one character of a "\u" fallback too.
        if (m_fallback > 0) {
            --m_fallback;
            return;
        }
        ControlWord(word, hasParam, param);
    }

    void ControlSymbol(char c) {
        switch (c) {
        case '\'': {
            // Two hex digits; a broken escape loses the digits it has.
            int byte = 0;
            for (int digits = 0; digits < 2; ++digits) {
                const int value = m_pos < m_data.size() ? HexValue(m_data[m_pos]) : -1;
                if (value < 0) {
                    qCDebug(lcApp) << "Rich text: a broken \\' escape at" << m_pos;
                    return;
                }
                byte = byte * 16 + value;
                ++m_pos;
            }
            Text(FromCp1252(uchar(byte)));
            return;
        }
        case '\\':
        case '{':
        case '}':
            Text(QLatin1Char(c));
            return;
        case '~':
            Text(QChar::Nbsp);
            return;
        case '_':
            Text(QChar(0x2011));
            return;
        case '*':
            m_state.skip = true;
            return;
        case '\r':
        case '\n':
            if (m_fallback > 0)
                --m_fallback;
            else
                EndParagraph();
            return;
        default:
            // "\-" (optional hyphen) and others show nothing.
            if (m_fallback > 0)
                --m_fallback;
            return;
        }
    }

    void ControlWord(const QByteArray &word, bool hasParam, int param) {
        const bool on = !hasParam || param != 0;
        if (word == "u") {
            if (!hasParam)
                return;
            // A signed 16-bit value: negative ones count from 65536.
            const int unit = param < 0 ? param + 65536 : param;
            if (unit >= 0 && unit <= 0xFFFF)
                Emit(QChar(char16_t(unit)));
            m_fallback = m_state.fallbackChars;
        } else if (word == "uc") {
            m_state.fallbackChars = std::clamp(param, 0, kMaxFallbackChars);
        } else if (word == "par" || word == "sect" || word == "page") {
            EndParagraph();
        } else if (const QChar special = SpecialCharacter(word); !special.isNull()) {
            Emit(special);
        } else if (word == "b") {
            m_state.bold = on;
        } else if (word == "i") {
            m_state.italic = on;
        } else if (word == "ulnone") {
            m_state.underline = false;
        } else if (word.startsWith("ul") && word != "ulc") {
            m_state.underline = on;
        } else if (word == "fs") {
            if (hasParam && param > 0)
                m_state.halfPoints = std::min(param, kMaxHalfPoints);
        } else if (word == "plain") {
            m_state.bold = m_state.italic = m_state.underline = false;
            m_state.halfPoints = kDefaultHalfPoints;
        } else if (word == "pard") {
            m_state.inTable = false;
        } else if (word == "intbl" || word == "trowd") {
            m_state.inTable = true;
        } else if (IsSkippedDestination(word)) {
            m_state.skip = true;
        }
        // Anything else (colours, fonts, page and paragraph layout) is ignored.
    }

    void Text(QChar c) {
        if (m_fallback > 0) {
            --m_fallback;
            return;
        }
        Emit(c);
    }

    bool Dropping() const { return m_state.skip || m_state.inTable || m_overflow > 0; }

    void Emit(QChar c) {
        if (Dropping() || m_stopped)
            return;
        if (!m_paragraph.isEmpty()) {
            TRtfRun &last = m_paragraph.last();
            if (last.bold == m_state.bold && last.italic == m_state.italic &&
                last.underline == m_state.underline && last.halfPoints == m_state.halfPoints) {
                last.text += c;
                return;
            }
        }
        if (m_runs >= RtfMaxRuns)
            return Stop("runs");
        ++m_runs;
        TRtfRun run;
        run.text = QString(c);
        run.bold = m_state.bold;
        run.italic = m_state.italic;
        run.underline = m_state.underline;
        run.halfPoints = m_state.halfPoints;
        m_paragraph.append(run);
    }

    void EndParagraph() {
        if (Dropping() || m_stopped)
            return;
        if (m_paragraphs.size() >= RtfMaxParagraphs)
            return Stop("paragraphs");
        for (TRtfRun &run : m_paragraph)
            MendSurrogates(run.text);
        m_paragraphs.append(m_paragraph);
        m_paragraph.clear();
    }

    // Past a bound the document is no longer read: what was read stays.
    void Stop(const char *what) {
        qCWarning(lcApp) << "Rich text: reading stopped at the most" << what << "kept, at byte" << m_pos;
        m_paragraph.clear();
        m_stopped = m_done = true;
    }

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    bool m_done = false;
    TGroupState m_state;
    QList<TGroupState> m_stack;
    int m_overflow = 0; // groups opened beyond the deepest kept
    int m_fallback = 0; // characters still to skip after a "\u"
    qsizetype m_runs = 0;
    bool m_stopped = false; // a bound was met: nothing more is made
    TRtfParagraph m_paragraph;
    QList<TRtfParagraph> m_paragraphs;
};

} // namespace

QList<TRtfParagraph> ReadRtf(const QByteArray &data) {
    if (!data.startsWith("{\\rtf")) {
        QList<TRtfParagraph> paragraphs;
        const QString text = QString::fromUtf8(data);
        // Line by line, as MemoLines splits, without making every line first.
        for (qsizetype start = 0; start < text.size();) {
            if (paragraphs.size() >= RtfMaxParagraphs) {
                qCWarning(lcApp) << "Text: reading stopped at the most paragraphs kept, at character"
                                 << start;
                break;
            }
            qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = text.size();
            QStringView line = QStringView(text).mid(start, end - start);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            TRtfRun run;
            run.text = line.toString();
            paragraphs.append(line.isEmpty() ? TRtfParagraph() : TRtfParagraph{run});
            start = end + 1;
        }
        return paragraphs;
    }
    return TRtfParser(data).Parse();
}

} // namespace qvx
