#pragma once

#include <QString>

// The numbers a port scan is started with, as typed, and what is wrong with
// them: the tab and the command line refuse the same input with the same words.
struct TScanNumbers {
    int StartPort = 0;
    int StopPort = 0;
    int MaxPending = 0;
};

// Reads the three numbers (a blank around each is allowed); on failure returns
// the refusal text ("Error : ..."), else an empty string and fills `numbers`.
QString ReadScanNumbers(const QString &start, const QString &stop, const QString &simultaneous,
                        TScanNumbers *numbers);
