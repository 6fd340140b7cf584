#pragma once

#include "core/SysHelpers.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

// The Time protocol (RFC 868) and the Daytime protocol (RFC 867): ports and
// the decoding of their answers.

inline constexpr quint16 wsTimePort = 37;
inline constexpr quint16 wsDayTimePort = 13;

// Seconds from 1900-01-01 to 1970-01-01 (both 00:00 UTC).
inline constexpr qint64 SecondsFrom1900To1970 = 2208988800;

// The first four bytes of a Time answer as seconds since 1900-01-01 00:00:00
// UTC, or nothing when fewer than four arrived. The 32-bit count wraps on
// 2036-02-07 06:28:16 UTC; a value below 2^31 is taken to lie after the wrap,
// so the result covers 1968-01-20 03:14:08 to 2104-02-26 09:42:23 and needs
// 64 bits.
std::optional<qint64> DecodeTimeAnswer(QByteArrayView answer);

// Seconds since 1900 as a date-time (UTC): 1900-01-01 is day 2.
TDateTime TimeSecondsToDateTime(qint64 secondsSince1900);

// A date-time (UTC) back to whole milliseconds since 1970-01-01 UTC.
qint64 DateTimeToUnixMs(TDateTime value);

// A Daytime answer as text: its bytes up to the first zero byte, if any.
QString DayTimeText(QByteArrayView answer);
