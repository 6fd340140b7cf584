#!/usr/bin/env bash
# Net Stats benchmark, inside a private network namespace: a helper holds
# 1,000, then 10,000 established loopback connections (the client and the
# server ends in two processes, each under the per-process descriptor limit;
# 2N + 1 rows with the listener). The driver (bench/netstat_bench) binds
# QVX_NetStat by export name, creates its objects once and alternates full
# connection refreshes (UpdateIPConnectionList, LockDATA, NBofConnection,
# GetConnectionNB for every row, UnLockDATA) with `ss -tan`; medians.
# Then bench/netstat_tab_bench times the tab's own refresh: a Net Stats worker
# making one pass into a shown LV_NETSTAT (offscreen), rows, sort and all.
# Then the same with 10,000 IPv6 connections on [::1]: the library's IPv6
# snapshot (UpdateIPv6ConnectionList, NBofIPv6Connection, GetIPv6ConnectionNB)
# alternated with `ss -tan -6`.
# Usage: bench/netstat.sh [RUNS] (default 9)
# Last lines: refresh6_ms_10k=<n> ss6_ms_10k=<n> ratio_to_ss6=<x>, then
# refresh_ms_10k=<n> ss_ms_10k=<n> ratio_to_ss=<x> growth_1k_to_10k=<x>
# (ratio: our refresh time over ss's, below 1 is faster; growth: 10,000 over 1,000).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-9}
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j2 --target netstat_bench netstat_tab_bench >/dev/null
command -v ss >/dev/null || { echo "ss (iproute2) is not installed" >&2; exit 1; }
BENCH=$PWD/build-bench/bench/netstat_bench
TAB_BENCH=$PWD/build-bench/bench/netstat_tab_bench
export BENCH TAB_BENCH RUNS

# One run in a namespace of its own per count, so that no socket of the
# previous count (TIME_WAIT) is left in the table. Prints the driver's lines.
run_one() { # N [6]
  tests/peers/netns-run.sh -- bash -c '
    set -euo pipefail
    n=$1
    family=${2:-4}
    ulimit -n 20000 2>/dev/null || true
    READY=$(mktemp -u /tmp/qvx-netstat-bench.XXXXXX)
    HOLDER=
    trap "[ -n \"\$HOLDER\" ] && kill \$HOLDER 2>/dev/null; rm -f $READY" EXIT
    # N established loopback connections, held for at most 15 minutes.
    timeout 900 python3 -c "
import ctypes, os, resource, signal, socket, sys, time
n = int(sys.argv[1])
family, host = (socket.AF_INET6, \"::1\") if sys.argv[3] == \"6\" else (socket.AF_INET, \"127.0.0.1\")
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, n + 100), hard))
ls = socket.socket(family); ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
ls.bind((host, 5000)); ls.listen(4096)
child = os.fork()
if child == 0:
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # ends with its parent
    ls.close()
    cs = [socket.create_connection((host, 5000)) for i in range(n)]
    time.sleep(900); os._exit(0)
signal.signal(signal.SIGTERM, lambda *a: (os.kill(child, signal.SIGTERM), os._exit(0)))
ss = [ls.accept()[0] for i in range(n)]
open(sys.argv[2], \"w\").write(\"ready\\n\")
time.sleep(900)" "$n" "$READY" "$family" &
    HOLDER=$!
    for i in $(seq 600); do [ -s "$READY" ] && break; sleep 0.1; done
    [ -s "$READY" ] || { echo "holder of $n connections not ready" >&2; exit 1; }
    if [ "$family" = 6 ]; then
      "$BENCH" "$RUNS" 6
    else
      "$BENCH" "$RUNS"
      QT_QPA_PLATFORM=offscreen "$TAB_BENCH" "$RUNS"
    fi
  ' _ "$1" "${2:-4}"
}

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" | tail -1; }
declare -A refresh ss tab
for n in 1000 10000; do
  out=$(run_one "$n")
  lib=$(grep -m1 -A1 '^samples refresh_ms' <<<"$out")
  echo "N=$n: $(tail -1 <<<"$lib")"
  echo "  $(head -1 <<<"$lib")"
  rows=$(grep 'refresh_ms=' <<<"$out" | field rows)
  [ "$rows" -ge $((2 * n)) ] || { echo "only $rows rows for $n connections" >&2; exit 1; }
  refresh[$n]=$(field refresh_ms <<<"$out")
  ss[$n]=$(field ss_ms <<<"$out")
  tab[$n]=$(field tab_ms <<<"$out")
  echo "  tab refresh of LV_NETSTAT: $(tail -1 <<<"$out")"
done
out=$(run_one 10000 6)
lib=$(grep -m1 -A1 '^samples refresh_ms' <<<"$out")
echo "IPv6 N=10000: $(tail -1 <<<"$lib")"
echo "  $(head -1 <<<"$lib")"
rows6=$(grep 'refresh_ms=' <<<"$out" | field rows)
[ "$rows6" -ge 20000 ] || { echo "only $rows6 IPv6 rows for 10000 connections" >&2; exit 1; }
refresh6=$(field refresh_ms <<<"$out")
ss6=$(field ss_ms <<<"$out")
echo "tab refresh of LV_NETSTAT (one worker pass, rows shown and sorted): tab_ms_1k=${tab[1000]}" \
  "tab_ms_10k=${tab[10000]} tab_growth_1k_to_10k=$(awk -v a="${tab[10000]}" -v b="${tab[1000]}" 'BEGIN{printf "%.1f", a / b}')"
echo "refresh6_ms_10k=$refresh6 ss6_ms_10k=$ss6" \
  "ratio_to_ss6=$(awk -v a="$refresh6" -v b="$ss6" 'BEGIN{printf "%.2f", a / b}')"
echo "refresh_ms_10k=${refresh[10000]} ss_ms_10k=${ss[10000]}" \
  "ratio_to_ss=$(awk -v a="${refresh[10000]}" -v b="${ss[10000]}" 'BEGIN{printf "%.2f", a / b}')" \
  "growth_1k_to_10k=$(awk -v a="${refresh[10000]}" -v b="${refresh[1000]}" 'BEGIN{printf "%.1f", a / b}')"
