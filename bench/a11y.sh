#!/usr/bin/env bash
# Accessibility benchmark: the DNS result list (lvDNS) filled with 1,000 rows
# and cleared while accessibility is on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1),
# as it is for a screen-reader user. The program runs on an X server of its own
# (Xvfb; the offscreen platform has no accessibility bridge) inside a private
# session bus (dbus-run-session) whose accessibility bus is started first, as a
# desktop session starts it, so Qt's bridge is on and carries the events;
# nothing of the user's session is touched. Between filling and clearing, the
# program reads every cell's text through its accessibility interface, as a
# screen reader reading the list does.
# Usage: bench/a11y.sh [RUNS] (default 7)
# Last line: a11y_fill_ms=<median> a11y_clear_ms=<median>, processor time of
# the whole process (each should stay under 100).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-7}
BUILD=${BUILD:-build-bench}

for tool in xvfb-run dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (xvfb, dbus)" >&2; exit 1; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "the accessibility bus (at-spi2-core) is not installed" >&2; exit 1; }
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j2 --target a11y_bench >/dev/null
BENCH=$PWD/$BUILD/bench/a11y_bench
export BENCH RUNS

timeout 600 dbus-run-session -- bash -c '
    set -euo pipefail
    # Settings and runtime files of this run in folders of its own.
    XDG_CONFIG_HOME=$(mktemp -d)
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_CONFIG_HOME XDG_RUNTIME_DIR
    trap "rm -rf \"\$XDG_CONFIG_HOME\" \"\$XDG_RUNTIME_DIR\"" EXIT
    # The accessibility bus, started on demand by the session bus.
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$BENCH" "$RUNS"
' 2>&1 | grep -v -e "Failed to set fd limit" -e "^SpiRegistry daemon"
