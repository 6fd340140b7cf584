#!/usr/bin/env bash
# Sets up, builds (release) and starts Quorvix.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF >/dev/null
cmake --build build
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting Quorvix under Xvfb on :99 (connect with a VNC viewer or set DISPLAY)." >&2
  exec xvfb-run -n 99 -s "-screen 0 1280x800x24" build/src/QVX "$@"
fi
exec build/src/QVX "$@"
