#include "time/TimeProtocol.h"

#include "net/ByteReader.h"

#include <cmath>

std::optional<qint64> DecodeTimeAnswer(QByteArrayView answer) {
    TByteReader reader(answer);
    // RFC 868: one 32-bit binary number in network byte order; anything after
    // it is not part of the answer.
    quint32 seconds = 0;
    if (!reader.U32(seconds))
        return std::nullopt;
    constexpr quint32 wrapHalf = 0x80000000u;
    if (seconds < wrapHalf)
        return qint64(seconds) + (qint64(1) << 32);
    return qint64(seconds);
}

TDateTime TimeSecondsToDateTime(qint64 secondsSince1900) {
    return double(secondsSince1900) / 86400.0 + 2.0;
}

qint64 DateTimeToUnixMs(TDateTime value) {
    // Whole seconds survive the round trip through the date-time: at the
    // dates a Time answer can carry, a double resolves far below 1 ms.
    return std::llround((value - 2.0) * 86400000.0) - SecondsFrom1900To1970 * 1000;
}

QString DayTimeText(QByteArrayView answer) {
    TByteReader reader(answer);
    QByteArrayView bytes;
    reader.View(reader.Remaining(), bytes);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes = bytes.first(zero);
    return QString::fromLatin1(bytes);
}
