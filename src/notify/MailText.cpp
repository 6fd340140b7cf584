#include "notify/MailText.h"

#include <QTimeZone>

namespace {

// RFC 5321 4.5.3.1.6: a text line is at most 1000 octets with its CR LF.
constexpr qsizetype MaxLineOctets = 998;
// RFC 2045 6.8: encoded lines of at most 76 characters, 57 bytes each.
constexpr qsizetype Base64LineBytes = 57;

bool IsUtf8Continuation(char c) {
    return (quint8(c) & 0xC0) == 0x80;
}

// Where to end a piece of at most `limit` octets of `text` starting at `from`:
// not before a UTF-8 continuation byte, unless the piece would be empty.
qsizetype PieceEnd(const QByteArray &text, qsizetype from, qsizetype limit) {
    qsizetype end = std::min(text.size(), from + limit);
    if (end == text.size())
        return end;
    qsizetype back = end;
    while (back > from + 1 && back > end - 4 && IsUtf8Continuation(text.at(back)))
        --back;
    return IsUtf8Continuation(text.at(back)) ? end : back;
}

} // namespace

QString Rfc822DateTime(const QDateTime &utc, const TTimeZoneState &zone) {
    static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The bias is what local time needs added to give UTC, in minutes.
    int bias = 0;
    switch (zone.mode) {
    case TTimeZoneState::Standard:
        bias = zone.bias;
        break;
    case TTimeZoneState::Daylight:
        bias = zone.bias + zone.daylightBias;
        break;
    case TTimeZoneState::Unknown:
        break;
    }
    const QDateTime local = utc.toUTC().addSecs(-qint64(bias) * 60);
    const QDate date = local.date();
    const QTime time = local.time();
    QString zoneText = QStringLiteral("-0000");
    if (zone.mode != TTimeZoneState::Unknown) {
        const int east = -bias;
        const int minutes = std::abs(east);
        zoneText = QString::asprintf("%c%02d%02d", east > 0 ? '+' : '-', minutes / 60, minutes % 60);
    }
    return QString::asprintf("%s, %d %s %04d %02d:%02d:%02d ", days[date.dayOfWeek() - 1], date.day(),
                             months[date.month() - 1], date.year(), time.hour(), time.minute(),
                             time.second()) +
           zoneText;
}

QString Rfc822DateTime() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return Rfc822DateTime(now, qvx::TimeZoneStateAt(QDateTimeToDateTime(now)));
}

QString HeaderValueOneLine(const QString &value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('\n') || c.unicode() == 0) {
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

bool HasLineBreakOrNul(const QString &text) {
    for (const QChar c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            return true;
    return false;
}

QList<QByteArray> SplitMessageLines(const QByteArray &text) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

QList<QByteArray> WireDataLines(const QByteArray &line) {
    QList<QByteArray> out;
    qsizetype from = 0;
    do {
        const bool stuff = from < line.size() && line.at(from) == '.';
        const qsizetype end = PieceEnd(line, from, MaxLineOctets - (stuff ? 1 : 0));
        QByteArray piece = line.mid(from, end - from);
        if (stuff)
            piece.prepend('.');
        out << piece;
        from = end;
    } while (from < line.size());
    return out;
}

QList<QByteArray> FoldHeaderLine(const QByteArray &line) {
    QList<QByteArray> out;
    QByteArray rest = line;
    while (rest.size() > MaxLineOctets) {
        // Fold before the last blank that keeps this line within the limit;
        // a first line must keep something after its name.
        qsizetype cut = rest.lastIndexOf(' ', MaxLineOctets);
        if (cut <= 0)
            cut = rest.lastIndexOf('\t', MaxLineOctets);
        if (cut <= 0) {
            cut = PieceEnd(rest, 0, MaxLineOctets);
            out << rest.left(cut);
            rest = ' ' + rest.mid(cut);
            continue;
        }
        out << rest.left(cut);
        rest = rest.mid(cut);
    }
    out << rest;
    return out;
}

QList<QByteArray> Base64Lines(const QByteArray &data) {
    QList<QByteArray> lines;
    for (qsizetype from = 0; from < data.size(); from += Base64LineBytes)
        lines << data.mid(from, Base64LineBytes).toBase64();
    return lines;
}
