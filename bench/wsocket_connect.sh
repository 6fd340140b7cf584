#!/usr/bin/env bash
# TWSocket connection attempts per second with 1, 64 and 512 attempts
# outstanding in one thread, against a loopback port that refuses and one that
# accepts, inside a private network namespace (nothing of the host is touched).
# Each configuration runs ROUNDS times, interleaved with the others so that a
# busy moment of the machine does not fall on one of them only; the median
# round counts.
# Usage: bench/wsocket_connect.sh [SECONDS per run, default 1] [ROUNDS, default 3]
# Last line: attempts_per_s_1=<n> attempts_per_s_64=<n> attempts_per_s_512=<n> cost_512_over_64=<x>
# (each rate counts refused and accepted attempts alike: attempts over the time
# of both runs; the cost is the time per attempt at 512 outstanding over the
# time per attempt at 64).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_RUN=${1:-1}
ROUNDS=${2:-3}
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j2 --target wsocket_connect >/dev/null
BENCH=$PWD/build-bench/bench/wsocket_connect
export BENCH SECONDS_PER_RUN ROUNDS

tests/peers/netns-run.sh -- bash -c '
  set -euo pipefail
  "$BENCH" 8 refused 0.3 >/dev/null # warm-up
  declare -A runs
  for ((round = 1; round <= ROUNDS; round++)); do
    for n in 1 64 512; do
      for kind in refused open; do
        line=$("$BENCH" "$n" "$kind" "$SECONDS_PER_RUN")
        echo "round=$round $line"
        runs[$n.$kind]+="$(sed -n "s/.* attempts_per_s=\([0-9]*\).*/\1/p" <<<"$line") "
      done
    done
  done
  median() { tr " " "\n" <<<"$1" | sed "/^$/d" | sort -n | awk "{v[NR]=\$1} END{print v[int((NR + 1) / 2)]}"; }
  declare -A rate
  for n in 1 64 512; do
    r=$(median "${runs[$n.refused]}")
    o=$(median "${runs[$n.open]}")
    rate[$n]=$(awk -v r="$r" -v o="$o" "BEGIN{printf \"%.0f\", 2 / (1 / r + 1 / o)}")
    echo "outstanding=$n median refused=$r/s open=$o/s both=${rate[$n]}/s"
  done
  cost=$(awk -v a="${rate[64]}" -v b="${rate[512]}" "BEGIN{printf \"%.2f\", a / b}")
  echo "attempts_per_s_1=${rate[1]} attempts_per_s_64=${rate[64]} attempts_per_s_512=${rate[512]} cost_512_over_64=$cost"
'
