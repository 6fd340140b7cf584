#pragma once

#include <QString>

// The numbers a port scan is started with, as typed, and what is wrong with
// them: the tab and the command line refuse the same input with the same words.
struct TScanNumbers {
    int StartPort = 0;
    int StopPort = 0;
    int MaxPending = 0;
    int AttemptTimeoutMs = 0;
};

// The longest attempt time-out a user may set: ten minutes.
inline constexpr int kMaxAttemptTimeoutMs = 600000;

// Reads the four numbers (a blank around each is allowed); on failure returns
// the refusal text ("Error : ..."), else an empty string and fills `numbers`.
QString ReadScanNumbers(const QString &start, const QString &stop, const QString &simultaneous,
                        const QString &attemptTimeout, TScanNumbers *numbers);
