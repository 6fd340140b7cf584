#include "time/TimeTexts.h"

QString TimeDateTimeFormat(const QLocale &locale) {
    QString date = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year would hide which side of a 32-bit wrap an answer lies.
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    QString time = locale.timeFormat(QLocale::ShortFormat);
    if (!time.contains(QLatin1Char('s'))) {
        const qsizetype minutes = time.indexOf(QLatin1String("mm"));
        if (minutes >= 0)
            time.insert(minutes + 2, QLatin1String(":ss"));
    }
    return date + QLatin1Char(' ') + time;
}

QString TimeDateTimeText(TDateTime value, const QLocale &locale) {
    // The value holds wall-clock fields: read them as UTC, which has no gaps,
    // so that a local time inside a daylight-saving jump still shows.
    const QDateTime fields = DateTimeToQDateTime(value, Qt::UTC);
    if (!fields.isValid())
        return QString();
    return locale.toString(fields, TimeDateTimeFormat(locale));
}

QString TimeDifferenceText(qint64 ms) {
    return DateTimeToTime(double(ms) / 86400000.0, true, false);
}
