#!/usr/bin/env bash
# DNS benchmark, inside a private namespace with dnsmasq on 127.0.0.1:53
# (tests/peers/peer-dnsmasq.sh): TDnsQuery queries per second against dig
# doing the same A queries in the same run (dig is one process per query), and
# the cost of a DNS cache hit with 500 cached names (best of five rounds).
# TDnsQuery's rate is the median of three runs.
# Usage: bench/dns.sh [QUERIES] (default 2000; dig does a tenth of them)
# Last line: qps=<n> dig_qps=<n> ratio_to_dig=<x> cache_hit_ns=<n>
set -euo pipefail
cd "$(dirname "$0")/.."
QUERIES=${1:-2000}
DIG_QUERIES=$((QUERIES / 10 > 0 ? QUERIES / 10 : 1))
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j2 --target dns_bench >/dev/null
BENCH=$PWD/build-bench/bench/dns_bench
export BENCH QUERIES DIG_QUERIES QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime-$(id -u)
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

tests/peers/netns-run.sh dnsmasq -- bash -c '
  set -euo pipefail
  names=(host.qvx.test mx1.qvx.test mx2.qvx.test mx3.qvx.test alias.qvx.test missing.qvx.test)
  "$BENCH" qps 50 >/dev/null # warm-up
  # Median of three runs: the machine is shared.
  runs=()
  for r in 1 2 3; do
    line=$("$BENCH" qps "$QUERIES")
    echo "TDnsQuery run $r: $line"
    runs+=("$(sed -n "s/.*qps=\([0-9]*\).*/\1/p" <<<"$line")")
  done
  qps=$(printf "%s\n" "${runs[@]}" | sort -n | sed -n 2p)
  start=$(date +%s%N)
  for ((i = 0; i < DIG_QUERIES; i++)); do
    dig +tries=1 +time=2 @127.0.0.1 "${names[i % ${#names[@]}]}" A >/dev/null
  done
  end=$(date +%s%N)
  dig_qps=$(awk -v n="$DIG_QUERIES" -v ns=$((end - start)) "BEGIN{printf \"%.0f\", n / (ns / 1e9)}")
  echo "dig: queries=$DIG_QUERIES qps=$dig_qps (one process per query)"
  # For reference: dig reading the same queries from a file, in one process.
  batch=$(mktemp)
  for ((i = 0; i < QUERIES; i++)); do echo "@127.0.0.1 ${names[i % ${#names[@]}]} A +tries=1 +time=2"; done >"$batch"
  start=$(date +%s%N)
  dig -f "$batch" >/dev/null
  rm -f "$batch"
  end=$(date +%s%N)
  echo "dig -f: queries=$QUERIES qps=$(awk -v n="$QUERIES" -v ns=$((end - start)) "BEGIN{printf \"%.0f\", n / (ns / 1e9)}") (one process)"
  hit=$("$BENCH" cachehit 500 1000000)
  echo "ResolveHost cache hit: $hit"
  hit_ns=$(sed -n "s/.*ns_per_hit=\([0-9]*\).*/\1/p" <<<"$hit")
  ratio=$(awk -v a="$qps" -v b="$dig_qps" "BEGIN{printf \"%.1f\", a / b}")
  echo "qps=$qps dig_qps=$dig_qps ratio_to_dig=$ratio cache_hit_ns=$hit_ns"
'
