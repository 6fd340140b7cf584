#include "portscan/ScanNumbers.h"

#include <limits>

namespace {

// A whole number in [low, high] (a blank around it is allowed).
bool WholeNumber(const QString &text, int low, int high, int *value) {
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    if (!ok || number < low || number > high)
        return false;
    *value = number;
    return true;
}

} // namespace

QString ReadScanNumbers(const QString &start, const QString &stop, const QString &simultaneous,
                        const QString &attemptTimeout, TScanNumbers *numbers) {
    TScanNumbers read;
    if (!WholeNumber(start, 1, 65535, &read.StartPort))
        return QStringLiteral("Error : scan start must be a whole number from 1 to 65535");
    if (!WholeNumber(stop, 1, 65535, &read.StopPort))
        return QStringLiteral("Error : scan stop must be a whole number from 1 to 65535");
    if (!WholeNumber(simultaneous, 1, std::numeric_limits<int>::max(), &read.MaxPending))
        return QStringLiteral("Error : simultaneous connections must be a whole number of at least 1");
    if (!WholeNumber(attemptTimeout, 0, kMaxAttemptTimeoutMs, &read.AttemptTimeoutMs))
        return QStringLiteral("Error : attempt time-out (ms) must be a whole number from 0 to ") +
               QString::number(kMaxAttemptTimeoutMs);
    *numbers = read;
    return QString();
}
