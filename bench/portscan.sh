#!/usr/bin/env bash
# Port scan benchmark, inside a private network namespace with a few listeners
# on 127.0.0.1 (21, 22, 25, 80, 443, 3128, 8080; each accepts and keeps the
# connection open): a scan of ports 1-65535 through the Port Scan tab with 1,
# 64 and 512 simultaneous connections, beside nmap's connect scan of the same
# range in the same run, at its fastest timing (-T5, no retries: the kernel's
# one-thread limit on loopback) and at its default timing. With 512 the scan
# runs three times and the median counts (the machine is shared); nmap
# likewise. Every run prints open=, the ports it found; a run that finds other
# than the listeners fails the benchmark. For reference, the socket layer's
# own rate of one attempt at a time without any window (bench/wsocket_connect),
# and the peak memory of a 1-1000 scan beside the full range's.
# The command line's scan of the same range at 512 (quorvix scan --json, no
# window) is run alternately with nmap's fastest, three times each, giving
# cli_ratio_to_nmap=<x> (median times, below 1 is faster).
# A host that drops every packet but those to five open ports (203.0.113.9 on
# the namespace's loopback, an nft drop rule): ports 1-2000 at 512 with an
# attempt time-out of 500 ms through the tab, alternated with nmap's connect
# scan at the same limits and with bare_connect, plain non-blocking connects
# with the same limits (the floor); the line before the last is
# dropping_ms=<n> nmap_dropping_ms=<n> bare_dropping_ms=<n> ratio_dropping_to_bare=<x>.
# QVX_BENCH_PART=dropping runs only that part.
# IPv6: the same listeners on ::1, ports 1-65535 at 512 through the tab
# alternated with nmap -6 at its fastest, three times each; the line before the
# last is ports_per_s_512_v6=<n> nmap6_ports_per_s=<n> ratio_to_nmap6=<x>
# (median times). QVX_BENCH_PART=ipv6 runs only that part.
# Last line: ports_per_s_512=<n> nmap_ports_per_s=<n> ratio_to_nmap=<x> open_ok=<yes|no>
# (the ratio is our time over the fastest nmap's: below 1 is faster).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j2 --target portscan_bench wsocket_connect bare_connect quorvix >/dev/null
command -v nmap >/dev/null || { echo "nmap is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
BENCH=$PWD/build-bench/bench/portscan_bench
RAW=$PWD/build-bench/bench/wsocket_connect
BARE=$PWD/build-bench/bench/bare_connect
CLI=$PWD/build-bench/src/quorvix
PART=${QVX_BENCH_PART:-all}
export BENCH RAW BARE CLI PART QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime-$(id -u)
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

tests/peers/netns-run.sh -- bash -c '
  set -euo pipefail
  ulimit -n 65536 2>/dev/null || true
  PORTS=(21 22 25 80 443 3128 8080)
  # listen HOST PORT...: listeners that accept and keep every connection.
  listen() {
    timeout 900 python3 -c "
import socket, sys, threading, time
held = []
def serve(port):
    s = socket.socket(socket.AF_INET6 if \":\" in sys.argv[1] else socket.AF_INET)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((sys.argv[1], port)); s.listen(64)
    while True:
        c, _ = s.accept(); held.append(c)
for p in sys.argv[2:]:
    threading.Thread(target=serve, args=(int(p),), daemon=True).start()
time.sleep(900)
" "$@" &
  }
  listen 127.0.0.1 "${PORTS[@]}"
  LISTENERS=$!
  listen ::1 "${PORTS[@]}"
  LISTENERS6=$!
  # The dropping host: only its five open ports get through.
  DROPPING=203.0.113.9
  DROPPING_OPEN=(22 80 443 1500 1999)
  ip addr add "$DROPPING/32" dev lo
  nft add table inet qvxbench
  nft add chain inet qvxbench input "{ type filter hook input priority 0; }"
  # New connections only: the open ports answer to the scanning ports on
  # that same address, which the rule must let through.
  nft add rule inet qvxbench input ct state new ip daddr "$DROPPING" tcp dport != "{ $(IFS=,; echo "${DROPPING_OPEN[*]}") }" drop
  listen "$DROPPING" "${DROPPING_OPEN[@]}"
  DROPPING_LISTENERS=$!
  trap "kill $LISTENERS $LISTENERS6 $DROPPING_LISTENERS 2>/dev/null" EXIT
  for i in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/8080) 2>/dev/null && break; sleep 0.05; done
  for i in $(seq 100); do (exec 3<>/dev/tcp/::1/8080) 2>/dev/null && break; sleep 0.05; done
  for i in $(seq 100); do timeout 1 bash -c "exec 3<>/dev/tcp/$DROPPING/1999" 2>/dev/null && break; sleep 0.05; done
  median() { sort -n | awk "{v[NR]=\$1} END{print v[int((NR + 1) / 2)]}"; }
  field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p"; }
  want=${#PORTS[@]}
  # check LABEL OPEN: every run must find exactly the listeners (a file, so
  # that a run inside a command substitution counts too).
  FAILS=$(mktemp)
  check() {
    if [ "$2" != "$want" ]; then
      echo "  ^ $1 found $2 open ports, $want listen" >&2
      echo "$1" >>"$FAILS"
    fi
  }

  # The dropping host, three alternated runs of each; all must find its five ports.
  dropping() {
    local ours=() theirs=() bare=() r line start out secs open
    for r in 1 2 3; do
      line=$("$BENCH" 512 1 2000 "$DROPPING" 500)
      echo "dropping host, the tab: $line" >&2
      [ "$(field open <<<"$line")" = 5 ] || { echo "  ^ the tab did not find the 5 open ports" >&2; echo tab >>"$FAILS"; }
      ours+=("$(field seconds <<<"$line")")
      start=$(date +%s.%N)
      out=$(nmap -sT -n -Pn -T5 --max-retries 0 --max-rtt-timeout 500ms -p1-2000 "$DROPPING")
      secs=$(awk -v a="$start" -v b="$(date +%s.%N)" "BEGIN{printf \"%.3f\", b - a}")
      open=$(grep -c "/tcp *open" <<<"$out" || true)
      echo "dropping host, nmap: seconds=$secs open=$open" >&2
      [ "$open" = 5 ] || { echo "  ^ nmap did not find the 5 open ports" >&2; echo nmap >>"$FAILS"; }
      theirs+=("$secs")
      line=$("$BARE" "$DROPPING" 1 2000 512 500)
      echo "dropping host, bare connects: $line" >&2
      [ "$(field open <<<"$line")" = 5 ] || { echo "  ^ bare connects did not find the 5 open ports" >&2; echo bare >>"$FAILS"; }
      bare+=("$(field seconds <<<"$line")")
    done
    local t b n
    t=$(printf "%s\n" "${ours[@]}" | median)
    n=$(printf "%s\n" "${theirs[@]}" | median)
    b=$(printf "%s\n" "${bare[@]}" | median)
    awk -v t="$t" -v n="$n" -v b="$b" "BEGIN{printf \"dropping_ms=%.0f nmap_dropping_ms=%.0f bare_dropping_ms=%.0f ratio_dropping_to_bare=%.2f\n\", t * 1000, n * 1000, b * 1000, t / b}"
  }
  # IPv6: the tab and nmap -6 alternated on ::1, three runs each.
  ipv6() {
    local ours=() theirs=() r line start out secs open
    for r in 1 2 3; do
      line=$("$BENCH" 512 1 65535 ::1)
      echo "IPv6 range 1-65535, the tab: $line" >&2
      check "the tab on ::1" "$(field open <<<"$line")"
      ours+=("$(field seconds <<<"$line")")
      start=$(date +%s.%N)
      out=$(nmap -6 -sT -n -Pn -p1-65535 -T5 --max-retries 0 ::1)
      secs=$(awk -v a="$start" -v b="$(date +%s.%N)" "BEGIN{printf \"%.3f\", b - a}")
      open=$(grep -c "/tcp *open" <<<"$out" || true)
      echo "IPv6 range 1-65535, nmap -6 -T5: seconds=$secs open=$open" >&2
      check "nmap -6" "$open"
      theirs+=("$secs")
    done
    local t n
    t=$(printf "%s\n" "${ours[@]}" | median)
    n=$(printf "%s\n" "${theirs[@]}" | median)
    awk -v t="$t" -v n="$n" "BEGIN{printf \"ports_per_s_512_v6=%.0f nmap6_ports_per_s=%.0f ratio_to_nmap6=%.2f\n\", 65535 / t, 65535 / n, t / n}"
  }
  if [ "$PART" = ipv6 ]; then
    ipv6_line=$(ipv6)
    echo "$ipv6_line"
    [ ! -s "$FAILS" ]
    exit
  fi
  if [ "$PART" = dropping ]; then
    dropping_line=$(dropping)
    echo "$dropping_line"
    [ ! -s "$FAILS" ]
    exit
  fi

  "$BENCH" 64 1 2000 >/dev/null # warm-up
  small=$("$BENCH" 512 1 1000)
  echo "range 1-1000:   $small"
  declare -A rate
  for n in 1 64; do
    line=$("$BENCH" "$n" 1 65535)
    echo "range 1-65535:  $line"
    check "the tab at $n" "$(field open <<<"$line")"
    rate[$n]=$(field ports_per_s <<<"$line")
  done
  times=()
  for r in 1 2 3; do
    line=$("$BENCH" 512 1 65535)
    echo "range 1-65535:  $line"
    check "the tab at 512" "$(field open <<<"$line")"
    times+=("$(field seconds <<<"$line")")
  done
  t512=$(printf "%s\n" "${times[@]}" | median)
  rate[512]=$(awk -v t="$t512" "BEGIN{printf \"%.0f\", 65535 / t}")
  # nmap RUNS LABEL ARGS...: median seconds of RUNS connect scans of 1-65535.
  nmap_runs() {
    local label=$1 r start end out secs; shift
    local all=()
    for r in 1 2 3; do
      start=$(date +%s%N)
      out=$(nmap -sT -n -Pn -p1-65535 "$@" 127.0.0.1)
      end=$(date +%s%N)
      secs=$(awk -v ns=$((end - start)) "BEGIN{printf \"%.3f\", ns / 1e9}")
      local open; open=$(grep -c "/tcp *open" <<<"$out" || true)
      echo "nmap $label run $r: seconds=$secs open=$open" >&2
      check "nmap $label" "$open"
      all+=("$secs")
    done
    printf "%s\n" "${all[@]}" | median
  }
  tfast=$(nmap_runs "-T5 --max-retries 0" -T5 --max-retries 0)
  tdefault=$(nmap_runs "default timing")
  nrate=$(awk -v t="$tfast" "BEGIN{printf \"%.0f\", 65535 / t}")
  ndefault=$(awk -v t="$tdefault" "BEGIN{printf \"%.0f\", 65535 / t}")
  # The command line and nmap alternated, so that both meet the same load.
  cli_times=()
  cli_nmap_times=()
  for r in 1 2 3; do
    start=$(date +%s.%N)
    out=$("$CLI" scan 127.0.0.1 1-65535 -c 512 --json)
    secs=$(awk -v a="$start" -v b="$(date +%s.%N)" "BEGIN{printf \"%.3f\", b - a}")
    open=$(grep -c "\"type\":\"port\"" <<<"$out" || true)
    echo "quorvix scan run $r: seconds=$secs open=$open" >&2
    check "quorvix scan" "$open"
    cli_times+=("$secs")
    start=$(date +%s.%N)
    out=$(nmap -sT -n -Pn -p1-65535 -T5 --max-retries 0 127.0.0.1)
    secs=$(awk -v a="$start" -v b="$(date +%s.%N)" "BEGIN{printf \"%.3f\", b - a}")
    open=$(grep -c "/tcp *open" <<<"$out" || true)
    echo "nmap -T5 (alternated) run $r: seconds=$secs open=$open" >&2
    check "nmap -T5 (alternated)" "$open"
    cli_nmap_times+=("$secs")
  done
  dropping_line=$(dropping)
  ipv6_line=$(ipv6)
  tcli=$(printf "%s\n" "${cli_times[@]}" | median)
  tcli_nmap=$(printf "%s\n" "${cli_nmap_times[@]}" | median)
  open_ok=yes
  [ -s "$FAILS" ] && open_ok=no
  raw=$("$RAW" 1 refused 1 | field attempts_per_s)
  echo "socket layer alone, one attempt at a time (refused): attempts_per_s=$raw; the tab at 1: ports_per_s=${rate[1]} ($(awk -v a="${rate[1]}" -v b="$raw" "BEGIN{printf \"%.0f\", 100 * a / b}")% of it)"
  echo "peak_rss_kb 1-1000 at 512: $(field peak_rss_kb <<<"$small")"
  echo "ports_per_s_1=${rate[1]} ports_per_s_64=${rate[64]} ports_per_s_512=${rate[512]} nmap_T5_ports_per_s=$nrate nmap_default_ports_per_s=$ndefault (median seconds: 512 $t512, nmap -T5 $tfast, nmap default $tdefault)"
  echo "quorvix scan at 512 beside nmap -T5, alternated: median seconds $tcli and $tcli_nmap"
  echo "cli_ratio_to_nmap=$(awk -v a="$tcli" -v b="$tcli_nmap" "BEGIN{printf \"%.2f\", a / b}")"
  echo "$dropping_line"
  echo "$ipv6_line"
  echo "ports_per_s_512=${rate[512]} nmap_ports_per_s=$nrate ratio_to_nmap=$(awk -v a="$t512" -v b="$tfast" "BEGIN{printf \"%.2f\", a / b}") open_ok=$open_ok"
  [ "$open_ok" = yes ]
'
