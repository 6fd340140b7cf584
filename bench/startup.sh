#!/usr/bin/env bash
# Start-up benchmark of QVX: time from launch to the main window first painted,
# and resident memory once idle, over several runs. Runs under Xvfb when there
# is no display (offscreen when Xvfb is missing). Last line:
#   startup_ms=<median> idle_rss_mb=<median>
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${RUNS:-7}
BUILD=${BUILD:-build-bench}

if [[ -z "${DISPLAY:-}" && -z "${QVX_BENCH_INNER:-}" ]]; then
    if command -v xvfb-run >/dev/null; then
        QVX_BENCH_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
    fi
    export QT_QPA_PLATFORM=offscreen
fi

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j2 --target QVX >/dev/null
exe="$BUILD/src/QVX"
echo "platform: ${QT_QPA_PLATFORM:-xcb on ${DISPLAY}}"

median() { sort -n | awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else printf "%.1f\n", (v[NR/2]+v[NR/2+1])/2}'; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
startups=()
rsses=()
for ((run = 1; run <= RUNS; run++)); do
    : >"$out"
    t0=$(date +%s%3N)
    QVX_REPORT_SHOWN=1 QVX_QUIT_AFTER_MS=4000 "$exe" >"$out" 2>/dev/null &
    pid=$!
    # Bounded wait for the first paint (10 s).
    for ((i = 0; i < 1000; i++)); do
        grep -q '^qvx-shown-ms' "$out" && break
        sleep 0.01
    done
    shown=$(awk '/^qvx-shown-ms/ {print $2}' "$out")
    if [[ -z "$shown" ]]; then
        echo "run $run: the window was not shown" >&2
        kill "$pid" 2>/dev/null || true
        wait "$pid" || true
        exit 1
    fi
    # Idle: nothing runs a second after start-up.
    sleep 1
    rss_kb=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
    wait "$pid" || true
    startup=$((shown - t0))
    rss_mb=$(awk -v k="$rss_kb" 'BEGIN {printf "%.1f", k / 1024}')
    echo "run $run: startup_ms=$startup idle_rss_mb=$rss_mb"
    startups+=("$startup")
    rsses+=("$rss_mb")
done

echo "startup_ms=$(printf '%s\n' "${startups[@]}" | median) idle_rss_mb=$(printf '%s\n' "${rsses[@]}" | median)"
