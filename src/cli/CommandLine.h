#pragma once

#include "cli/ArgumentParser.h"
#include "net/Wsocket.h"

#include <QJsonValue>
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

// The family -4 / -6 ask for; Any without either.
TAddressFamily RequestedFamily(const TParsedCommand &parsed);
// A host typed as an address of the other family than -4 / -6 ask for: the
// refusal in words ("-4 asks for IPv4, and '::1' is an IPv6 address"); empty
// otherwise (a name, an address of that family, or no family asked for).
QString FamilyRefusal(const TParsedCommand &parsed, const QString &host);
// Said after "not found" when a family was asked for: " (IPv4 addresses only, -4)".
QString FamilyNote(const TParsedCommand &parsed);
// The JSON "family" of an address text: "ipv4", "ipv6", or null for anything
// that is not an address (empty, a name, "error").
QJsonValue FamilyJson(const QString &address);

} // namespace cli
