#pragma once

#include "core/SysHelpers.h"

#include <QLocale>
#include <QString>

// How the Time tool writes its date-times and differences.

// A date-time (its wall-clock fields, whatever zone they belong to) in the
// locale's short date with a four-digit year and its time with seconds:
// "3/1/2024 12:00:02 PM" in American English.
QString TimeDateTimeText(TDateTime value, const QLocale &locale = QLocale());

// The format behind TimeDateTimeText.
QString TimeDateTimeFormat(const QLocale &locale);

// A difference of whole milliseconds spelt out with the long English unit
// words: " 2 Seconds", " -1 Second -500 Milliseconds"; empty for 0.
QString TimeDifferenceText(qint64 ms);
