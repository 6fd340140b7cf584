#pragma once

#include "cli/ArgumentParser.h"

#include <QString>

struct TIcmpField;

// What the commands share in reading their arguments.
namespace cli {

// A usage error: the message on standard error, and the status to exit with.
int UsageError(const QString &message);

// The whole number of the option (its default when not given) from `min` to
// `max`; on failure `refusal` names the option, its value and the range.
bool ReadNumber(const TParsedCommand &parsed, const char *longName, qint64 min, qint64 max, qint64 *value,
                QString *refusal);
bool ReadNumber(const TParsedCommand &parsed, const char *longName, qint64 min, qint64 max, int *value,
                QString *refusal);
// The same within one of the ICMP tools' fields, with the field's words.
bool ReadIcmpNumber(const TParsedCommand &parsed, const char *longName, const TIcmpField &field, int *value,
                    QString *refusal);
// A duration in milliseconds from `min` to `max` (ReadDuration, then the range).
bool ReadMilliseconds(const TParsedCommand &parsed, const char *longName, qint64 min, qint64 max, int *value,
                      QString *refusal);

} // namespace cli
