#include "cli/CommandLine.h"

#include "cli/CliOutput.h"
#include "icmp/IcmpInput.h"

namespace cli {
namespace {

QString Given(const TParsedCommand &parsed, const char *longName) {
    return parsed.WrittenAs(longName) + QLatin1Char(' ') + parsed.Value(longName);
}

} // namespace

int UsageError(const QString &message) {
    PrintError(message);
    return ExitUsage;
}

bool ReadNumber(const TParsedCommand &parsed, const char *longName, qint64 min, qint64 max, qint64 *value,
                QString *refusal) {
    bool ok = false;
    const qint64 number = parsed.Value(longName).trimmed().toLongLong(&ok);
    if (ok && number >= min && number <= max) {
        *value = number;
        return true;
    }
    *refusal = Given(parsed, longName) + QStringLiteral(": must be a whole number from ") +
               QString::number(min) + QStringLiteral(" to ") + QString::number(max);
    return false;
}

bool ReadNumber(const TParsedCommand &parsed, const char *longName, qint64 min, qint64 max, int *value,
                QString *refusal) {
    qint64 number = 0;
    if (!ReadNumber(parsed, longName, min, max, &number, refusal))
        return false;
    *value = int(number);
    return true;
}

bool ReadIcmpNumber(const TParsedCommand &parsed, const char *longName, const TIcmpField &field, int *value,
                    QString *refusal) {
    QString message;
    const std::optional<int> number = CheckIcmpNumber(parsed.Value(longName), field, &message);
    if (!number) {
        *refusal = Given(parsed, longName) + QStringLiteral(": ") + message;
        return false;
    }
    *value = *number;
    return true;
}

bool ReadMilliseconds(const TParsedCommand &parsed, const char *longName, qint64 min, qint64 max, int *value,
                      QString *refusal) {
    qint64 ms = 0;
    if (!ReadDuration(parsed, longName, &ms, refusal))
        return false;
    if (ms < min || ms > max) {
        *refusal = Given(parsed, longName) + QStringLiteral(": must be from ") + QString::number(min) +
                   QStringLiteral(" ms to ") + QString::number(max) + QStringLiteral(" ms");
        return false;
    }
    *value = int(ms);
    return true;
}

} // namespace cli
