#include "netstat/NetStatCountdown.h"

int TNetStatCountdown::NextWait() {
    int &c = ConnCountdown;
    int &s = StatsCountdown;
    if (c == -1 && s == -1)
        return 0;
    int wait = 0;
    if (c == -1) {
        wait = s;
        s = 0;
    } else if (s == -1) {
        wait = c;
        c = 0;
    } else if (s >= c) {
        wait = c;
        s -= c;
        c = 0;
    } else {
        wait = s;
        c -= s;
        s = 0;
    }
    return wait;
}
