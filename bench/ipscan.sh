#!/usr/bin/env bash
# IP scan benchmark, from inside the client namespace of the sweep network
# (tests/peers/peer-pingsweep.sh: 198.51.100.0/24 routed to a namespace where
# 20 addresses answer and the other 234 stay silent): a sweep of
# 198.51.100.1-254 with a 500 ms time-out and 254 simultaneous ping threads
# through the real IP Scan tab and worker (offscreen, window shown), alternated
# with fping -g 198.51.100.0/24 -r 0 -t 500 -i 1 -q and nmap -sn -PE -n
# 198.51.100.0/24; then the same sweep at 16 and 64 threads. RUNS rounds
# (default 5), medians count (the machine is shared). The peer tools' times
# include their process start, ours is measured inside the program: sweep_ms
# from Start to the end of the sweep phase, scan_ms to the tab back to idle
# (the 20 reverse lookups from the namespace's hosts file included). Every run
# of ours must list exactly the 20 live hosts, all named. Before the last line,
# the command line with its defaults: quorvix ipscan 198.51.100.0/24 (names
# included) beside fping -a -g 198.51.100.0/24 with fping's own defaults
# (retries and back-off): cli_default_ratio_to_fping, at most 1 by design.
# First, a link of 20 IPv6 hosts (tests/peers/peer-link20.sh) found through
# ff02::1: quorvix ipscan --link qlk20 -n --timeout 1s beside ping -6 -w 1
# ff02::1%qlk20 (which collects the replies for its one second too), each
# run's hosts compared: link_ms=<n> ping6_link_ms=<n> link_hosts=<n> same_hosts=yes|no.
# Usage: bench/ipscan.sh [RUNS]
# Last line: sweep_ms=<n> fping_ms=<n> ratio_to_fping=<x> (ours over fping's: below 1 is faster)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
for tool in fping nmap jq; do
  command -v $tool >/dev/null || { echo "$tool is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j2 --target ipscan_bench quorvix QVX_Icmp >/dev/null
export BENCH=$PWD/build-bench/bench/ipscan_bench QUORVIX=$PWD/build-bench/src/quorvix RUNS
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime-$(id -u)
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

tests/peers/netns-run.sh link20 pinggroup -- bash -c '
  set -euo pipefail
  median() { printf "%s\n" "$@" | sort -n | awk "{v[NR]=\$1} END{print v[int((NR + 1) / 2)]}"; }
  ms() { awk -v ns=$(($2 - $1)) "BEGIN{printf \"%.1f\", ns / 1e6}"; }
  ours=(); theirs=(); same=yes; count=0
  for ((r = 1; r <= RUNS; r++)); do
    start=$(date +%s%N)
    found=$(timeout 60 "$QUORVIX" ipscan --link qlk20 -n --timeout 1000 --json |
      jq -r "select(.type == \"host\") | .address" | sort)
    end=$(date +%s%N)
    ours+=("$(ms "$start" "$end")")
    start=$(date +%s%N)
    pinged=$(timeout 60 ping -6 -n -w 1 ff02::1%qlk20 2>/dev/null |
      sed -n "s/^[0-9]* bytes from \([^:]*:[^ ]*\): .*/\1/p" | sed "s/:$//" | sort -u)
    end=$(date +%s%N)
    theirs+=("$(ms "$start" "$end")")
    count=$(wc -l <<<"$found")
    [ "$found" = "$pinged" ] || same=no
    echo "round $r: link_ms=${ours[-1]} ping6_link_ms=${theirs[-1]} hosts=$count/$(wc -l <<<"$pinged")"
  done
  echo "link_ms=$(median "${ours[@]}") ping6_link_ms=$(median "${theirs[@]}") link_hosts=$count same_hosts=$same"
'

tests/peers/netns-run.sh pingsweep -- bash -c '
  set -euo pipefail
  median() { printf "%s\n" "$@" | sort -n | awk "{v[NR]=\$1} END{print v[int((NR + 1) / 2)]}"; }
  field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
  ratio() { awk -v a="$1" -v b="$2" "BEGIN{printf \"%.2f\", a / b}"; }
  # Milliseconds of one command, process start included (fping exits 1 when
  # some addresses stay silent, as most do here).
  timed() {
    local start end
    start=$(date +%s%N)
    timeout 60 "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    awk -v ns=$((end - start)) "BEGIN{printf \"%.1f\", ns / 1e6}"
  }
  # ours THREADS: one run of the tab; checks that it listed the 20, named.
  ours() {
    local line
    line=$(timeout 120 "$BENCH" 198.51.100 1 254 "$1" 500)
    if [[ $line != *" live=20 named=20 "* ]]; then
      echo "a run of ours did not list the 20 live hosts with their names: $line" >&2
      exit 1
    fi
    echo "$line"
  }
  echo "alive: fping $(fping -a -g 198.51.100.0/24 -r 0 -t 500 -q 2>/dev/null | wc -l || true)," \
       "nmap $(nmap -sn -PE -n 198.51.100.0/24 | grep -o "[0-9]* hosts up" || true)"
  ours 254 >/dev/null # warm-up
  sweep=(); scan=(); fp=(); nm=(); t16=(); t64=(); cli=(); fpd=()
  for ((r = 1; r <= RUNS; r++)); do
    line=$(ours 254)
    echo "round $r: ours: $line"
    sweep+=("$(field sweep_ms <<<"$line")")
    scan+=("$(field scan_ms <<<"$line")")
    fp+=("$(timed fping -g 198.51.100.0/24 -r 0 -t 500 -i 1 -q)")
    nm+=("$(timed nmap -sn -PE -n 198.51.100.0/24)")
    echo "round $r: fping_ms=${fp[-1]} nmap_ms=${nm[-1]}"
    line=$(ours 16)
    echo "round $r: ours: $line"
    t16+=("$(field sweep_ms <<<"$line")")
    line=$(ours 64)
    echo "round $r: ours: $line"
    t64+=("$(field sweep_ms <<<"$line")")
    # The command line and fping, each with its own defaults.
    live=$(timeout 60 "$QUORVIX" ipscan --json 198.51.100.0/24 | grep -c "\"type\":\"host\"" || true)
    [[ $live == 20 ]] || { echo "quorvix ipscan found $live live hosts, not 20" >&2; exit 1; }
    cli+=("$(timed "$QUORVIX" ipscan 198.51.100.0/24)")
    fpd+=("$(timed fping -a -g 198.51.100.0/24)")
    echo "round $r: cli_default_ms=${cli[-1]} fping_default_ms=${fpd[-1]}"
  done
  s=$(median "${sweep[@]}")
  f=$(median "${fp[@]}")
  n=$(median "${nm[@]}")
  echo "nmap_ms=$n ratio_to_nmap=$(ratio "$s" "$n")"
  echo "scan_ms=$(median "${scan[@]}") (whole scan, 20 reverse lookups included)"
  echo "sweep_ms_16=$(median "${t16[@]}") sweep_ms_64=$(median "${t64[@]}") sweep_ms_254=$s"
  c=$(median "${cli[@]}")
  d=$(median "${fpd[@]}")
  echo "cli_default_ms=$c fping_default_ms=$d cli_default_ratio_to_fping=$(ratio "$c" "$d")"
  echo "sweep_ms=$s fping_ms=$f ratio_to_fping=$(ratio "$s" "$f")"
'
