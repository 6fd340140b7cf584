// Benchmark driver of bench/netstat.sh, run inside the namespace that holds
// the connections: binds QVX_NetStat by export name as the program does,
// creates its objects once, then alternates full connection refreshes
// (UpdateIPConnectionList, LockDATA, NBofConnection, GetConnectionNB for
// every row, UnLockDATA) with runs of `ss -tan` (output discarded).
//   netstat_bench RUNS
// Prints: rows=<n> refresh_ms=<median> ss_ms=<median> (and every sample).
#include "netstat/Usenetstatdll.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

namespace U = Usenetstatdll;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Ipv6 = false;

// One full refresh of one family's snapshot as the Net Stats tab makes it;
// the number of rows read.
template <typename Record>
int RefreshWith(bool (*update)(), int32_t (*count)(), void (*get)(Record *, int32_t)) {
    update();
    U::LockDATA();
    const int n = count();
    Record record;
    for (int i = 0; i < n; ++i)
        get(&record, i);
    U::UnLockDATA();
    return n;
}

int Refresh() {
    return Ipv6 ? RefreshWith(U::UpdateIPv6ConnectionList, U::NBofIPv6Connection, U::GetIPv6ConnectionNB)
                : RefreshWith(U::UpdateIPConnectionList, U::NBofConnection, U::GetConnectionNB);
}

bool RunSs() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char arg0[] = "ss", arg1[] = "-tan", arg2[] = "-6";
    char *argv[] = {arg0, arg1, Ipv6 ? arg2 : nullptr, nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "ss", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    Ipv6 = argc > 2 && std::strcmp(argv[2], "6") == 0;
    U::LoadAllNetStatFunctionsFrom(QStringLiteral(QVX_NETSTAT_DIR));
    if (!U::MissingNetStatExports().isEmpty()) {
        std::fprintf(stderr, "QVX_NetStat not bound: %s\n", qPrintable(U::MissingNetStatExports().join(' ')));
        return 1;
    }
    char message[256];
    U::INITDATA();
    if (U::GetNetStatError(message, sizeof message)) {
        std::fprintf(stderr, "INITDATA: %s\n", message);
        return 1;
    }
    int rows = Refresh(); // warm-up of both
    if (U::GetNetStatError(message, sizeof message) || !RunSs()) {
        std::fprintf(stderr, "refresh: %s\n", message);
        return 1;
    }
    std::vector<double> refresh, ss;
    for (int r = 0; r < runs; ++r) {
        auto start = Clock::now();
        rows = Refresh();
        refresh.push_back(Ms(Clock::now() - start));
        start = Clock::now();
        RunSs();
        ss.push_back(Ms(Clock::now() - start));
    }
    U::FREEDATA();
    std::printf("samples refresh_ms:");
    for (double v : refresh)
        std::printf(" %.1f", v);
    std::printf(" ss_ms:");
    for (double v : ss)
        std::printf(" %.1f", v);
    std::printf("\nrows=%d refresh_ms=%.1f ss_ms=%.1f\n", rows, Median(refresh), Median(ss));
    return 0;
}
