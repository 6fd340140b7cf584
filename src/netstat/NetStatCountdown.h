#pragma once

// The two refresh countdowns of a Net Stats run, in seconds; -1 means never
// again. Both start at 0: the first pass refreshes everything.
class TNetStatCountdown final {
public:
    int ConnCountdown = 0;
    int StatsCountdown = 0;

    // Both refreshes are over for good: the run ends.
    bool Finished() const { return ConnCountdown == -1 && StatsCountdown == -1; }
    // The wait before the next refresh, in seconds (0: none), and the
    // countdowns after it: the sooner one reaches 0 and the other carries its
    // rest over.
    int NextWait();
};
