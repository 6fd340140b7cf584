#!/usr/bin/env bash
# Time benchmark: 50 time servers (one inetd, 50 addresses on the far end of a
# veth pair, tests/peers/peer-timeserver.sh) asked in one run of the Time tab
# (offscreen, window shown), against `rdate -p` asking the same 50 addresses one
# after another in the same namespace (always -p: without it rdate sets the
# clock). The two alternate over RUNS runs; the medians count (the machine is
# shared).
# Usage: bench/time.sh [RUNS] (default 5)
# Last line: query_ms=<median> rdate_ms=<median> ratio_to_rdate=<x> (ours over rdate's)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
command -v rdate >/dev/null || { echo "rdate is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j2 --target time_bench >/dev/null
export BENCH=$PWD/build-bench/bench/time_bench RUNS QVX_TIME_EXTRA=50
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime-$(id -u)
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

tests/peers/netns-run.sh timeserver -- bash -c '
  set -euo pipefail
  addrs=()
  for i in $(seq 101 150); do addrs+=(198.51.100.$i); done
  "$BENCH" 4000 "${addrs[@]}" >/dev/null # warm-up
  ours=() theirs=()
  for ((r = 1; r <= RUNS; r++)); do
    line=$("$BENCH" 4000 "${addrs[@]}")
    echo "run $r ours: $line"
    ours+=("$(sed -n "s/.*query_ms=\([0-9.]*\).*/\1/p" <<<"$line")")
    start=$(date +%s%N)
    for a in "${addrs[@]}"; do timeout 5 rdate -p "$a" >/dev/null; done
    end=$(date +%s%N)
    ms=$(awk -v ns=$((end - start)) "BEGIN{printf \"%.1f\", ns / 1e6}")
    echo "run $r rdate: servers=${#addrs[@]} rdate_ms=$ms"
    theirs+=("$ms")
  done
  median() { printf "%s\n" "$@" | sort -n | awk "{a[NR]=\$1} END{print a[int((NR+1)/2)]}"; }
  q=$(median "${ours[@]}")
  t=$(median "${theirs[@]}")
  echo "query_ms=$q rdate_ms=$t ratio_to_rdate=$(awk -v a="$q" -v b="$t" "BEGIN{printf \"%.3f\", a / b}")"
'
