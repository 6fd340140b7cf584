#!/usr/bin/env bash
# DNS benchmark, inside a private namespace with dnsmasq on 127.0.0.1:53
# (tests/peers/peer-dnsmasq.sh). One question at a time, TDnsQuery's rate is
# set against the floor that any such client meets against this server: a
# bare loop that sends the same questions on one UDP socket and waits for each
# reply without decoding it. The two run in one process in blocks of 500
# questions taken in turns, so that both blocks of a pair meet the same load of
# a shared machine; the rates are the medians of the blocks, the ratio the
# median of the pairs' ratios. Beside them, dig reading the questions from a
# file (one process, median of three runs), dnsperf with 100 questions
# outstanding (the server's own capacity, when dnsperf is installed), and the
# cost of a DNS cache hit with 500 cached names (best of five rounds).
# Usage: bench/dns.sh [QUERIES] (default 20000)
# Last line: qps=<n> bare_qps=<n> ratio_to_bare=<x> dig_f_qps=<n> cache_hit_ns=<n>
set -euo pipefail
cd "$(dirname "$0")/.."
QUERIES=${1:-20000}
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j2 --target dns_bench >/dev/null
BENCH=$PWD/build-bench/bench/dns_bench
export BENCH QUERIES QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime-$(id -u)
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

tests/peers/netns-run.sh dnsmasq -- bash -c '
  set -euo pipefail
  names=(host.qvx.test mx1.qvx.test mx2.qvx.test mx3.qvx.test alias.qvx.test missing.qvx.test)
  field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
  median3() { sort -n | sed -n 2p; }
  line=$("$BENCH" pairs "$QUERIES" 500)
  echo "TDnsQuery beside the bare loop: $line"
  qps=$(field "qps" <<<"${line/bare_qps=*/}")
  bare_qps=$(field bare_qps <<<"$line")
  ratio=$(field ratio_to_bare <<<"$line")
  # dig reading the same questions from a file, in one process.
  batch=$(mktemp)
  for ((i = 0; i < QUERIES; i++)); do echo "@127.0.0.1 ${names[i % ${#names[@]}]} A +tries=1 +time=2"; done >"$batch"
  digs=()
  for r in 1 2 3; do
    start=$(date +%s%N)
    dig -f "$batch" >/dev/null
    end=$(date +%s%N)
    digs+=("$(awk -v n="$QUERIES" -v ns=$((end - start)) "BEGIN{printf \"%.0f\", n / (ns / 1e9)}")")
  done
  dig_f_qps=$(printf "%s\n" "${digs[@]}" | median3)
  echo "dig -f: queries=$QUERIES qps=$dig_f_qps (one process, median of 3)"
  if command -v dnsperf >/dev/null; then
    perf=$(mktemp)
    for ((i = 0; i < 100; i++)); do echo "${names[i % ${#names[@]}]} A"; done >"$perf"
    dnsperf_qps=$(dnsperf -s 127.0.0.1 -p 53 -d "$perf" -n $((QUERIES / 100)) -c 1 -q 100 -l 60 2>&1 |
      awk "/Queries per second/{printf \"%.0f\", \$4}")
    echo "dnsperf, 100 outstanding: qps=$dnsperf_qps (the server'"'"'s own capacity)"
    rm -f "$perf"
  else
    echo "dnsperf is not installed (scripts/setup.sh installs it): the server'"'"'s own capacity is not measured"
  fi
  rm -f "$batch"
  hit=$("$BENCH" cachehit 500 1000000)
  echo "ResolveHost cache hit: $hit"
  hit_ns=$(field ns_per_hit <<<"$hit")
  echo "qps=$qps bare_qps=$bare_qps ratio_to_bare=$ratio dig_f_qps=$dig_f_qps cache_hit_ns=$hit_ns"
'
