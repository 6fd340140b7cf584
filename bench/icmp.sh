#!/usr/bin/env bash
# ICMP benchmark, from inside namespace a of the routed test network
# (tests/peers/peer-icmpnet.sh, datagram echo sockets open): a trace of
# 203.0.113.1 (three hops, reverse names from the local name server) through the
# real Trace Route tab and worker, Start to the end of the run, against
# traceroute -n -q 1 -w 1 (UDP) and traceroute -I -n -q 1 -w 1 (ICMP); then the
# Ping tab with 100 echoes against ping -q -c 100 -i 0. Runs alternate, five
# rounds; medians count (the machine is shared). The peer tools' times include
# their process start, ours is measured inside the program. Then the same over
# IPv6 to 2001:db8:113::1 (three hops, names through ip6.arpa): against
# traceroute -6 -n -q 1 -w 1 and ping -6 -q -c 100 -i 0.
# Before the last line: trace6_ms=<n> traceroute6_ms=<n> ratio_to_traceroute6=<x>
#   ping6_100_ms=<n> iputils6_ms=<n> ratio_to_ping6=<x>
# Last line: trace_ms=<n> traceroute_ms=<n> traceroute_icmp_ms=<n>
#   ratio_to_traceroute=<x> ping100_ms=<n> iputils_ms=<n> ratio_to_ping=<x>
# (ratios are our time over the peer's: below 1 is faster).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j2 --target icmp_bench >/dev/null
command -v traceroute >/dev/null || { echo "traceroute is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
BENCH=$PWD/build-bench/bench/icmp_bench
export BENCH QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime-$(id -u)
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

tests/peers/netns-run.sh icmpnet pinggroup -- bash -c '
  set -euo pipefail
  median() { sort -n | awk "{v[NR]=\$1} END{print v[int((NR + 1) / 2)]}"; }
  field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
  # Milliseconds of one command, process start included.
  timed() {
    local start end
    start=$(date +%s%N)
    timeout 60 "$@" >/dev/null
    end=$(date +%s%N)
    awk -v ns=$((end - start)) "BEGIN{printf \"%.1f\", ns / 1e6}"
  }
  "$BENCH" trace 203.0.113.1 >/dev/null # warm-up: caches, name server
  trace=(); udp=(); icmp=(); ours=(); theirs=()
  for round in 1 2 3 4 5; do
    line=$(timeout 60 "$BENCH" trace 203.0.113.1)
    echo "round $round: trace: $line"
    trace+=("$(field ms <<<"$line")")
    udp+=("$(timed traceroute -n -q 1 -w 1 203.0.113.1)")
    icmp+=("$(timed traceroute -I -n -q 1 -w 1 203.0.113.1)")
    echo "round $round: traceroute_ms=${udp[-1]} traceroute_icmp_ms=${icmp[-1]}"
    line=$(timeout 60 "$BENCH" ping 203.0.113.1 100)
    echo "round $round: ping: $line"
    ours+=("$(field ms <<<"$line")")
    theirs+=("$(timed ping -q -c 100 -i 0 203.0.113.1)")
    echo "round $round: iputils_ms=${theirs[-1]}"
  done
  "$BENCH" trace 2001:db8:113::1 >/dev/null # warm-up
  trace6=(); udp6=(); ours6=(); theirs6=()
  for round in 1 2 3 4 5; do
    line=$(timeout 60 "$BENCH" trace 2001:db8:113::1)
    echo "round $round: trace6: $line"
    trace6+=("$(field ms <<<"$line")")
    udp6+=("$(timed traceroute -6 -n -q 1 -w 1 2001:db8:113::1)")
    line=$(timeout 60 "$BENCH" ping 2001:db8:113::1 100)
    echo "round $round: ping6: $line"
    ours6+=("$(field ms <<<"$line")")
    theirs6+=("$(timed ping -6 -q -c 100 -i 0 2001:db8:113::1)")
    echo "round $round: traceroute6_ms=${udp6[-1]} iputils6_ms=${theirs6[-1]}"
  done
  t6=$(printf "%s\n" "${trace6[@]}" | median)
  u6=$(printf "%s\n" "${udp6[@]}" | median)
  p6=$(printf "%s\n" "${ours6[@]}" | median)
  q6=$(printf "%s\n" "${theirs6[@]}" | median)
  echo "trace6_ms=$t6 traceroute6_ms=$u6 ratio_to_traceroute6=$(awk -v a="$t6" -v b="$u6" "BEGIN{printf \"%.2f\", a / b}") ping6_100_ms=$p6 iputils6_ms=$q6 ratio_to_ping6=$(awk -v a="$p6" -v b="$q6" "BEGIN{printf \"%.2f\", a / b}")"
  t=$(printf "%s\n" "${trace[@]}" | median)
  u=$(printf "%s\n" "${udp[@]}" | median)
  i=$(printf "%s\n" "${icmp[@]}" | median)
  p=$(printf "%s\n" "${ours[@]}" | median)
  q=$(printf "%s\n" "${theirs[@]}" | median)
  echo "trace_ms=$t traceroute_ms=$u traceroute_icmp_ms=$i ratio_to_traceroute=$(awk -v a="$t" -v b="$u" "BEGIN{printf \"%.2f\", a / b}") ping100_ms=$p iputils_ms=$q ratio_to_ping=$(awk -v a="$p" -v b="$q" "BEGIN{printf \"%.2f\", a / b}")"
'
