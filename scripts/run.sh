#!/usr/bin/env bash
# Sets up, builds (release) and starts Quorvix: on the display when there is
# one, else on a virtual display (Xvfb) that a VNC server (x11vnc) serves to
# this machine only, on a port and with a password it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF >/dev/null
cmake --build build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/src/QVX "$@"
fi

# Without a display. Everything here is private to this run: the X server's
# cookie and the VNC password sit in a folder only its owner reads, both
# servers listen on this machine only, and both end with the program.
private=$(mktemp -d)
pids=()
stop() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$private"
}
trap stop EXIT
trap 'exit 130' INT TERM

display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
  [ "$display" -lt 200 ] || { echo "run.sh: no free X display between :99 and :199" >&2; exit 1; }
done
export XAUTHORITY=$private/Xauthority
touch "$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add ":$display" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp -auth "$XAUTHORITY" >"$private/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X$display" ] || { cat "$private/xvfb.log" >&2; echo "run.sh: Xvfb did not start" >&2; exit 1; }

port=5900
while ss -Hltn "sport = :$port" | grep -q .; do
  port=$((port + 1))
  [ "$port" -lt 6000 ] || { echo "run.sh: no free VNC port between 5900 and 5999" >&2; exit 1; }
done
# A VNC password holds at most 8 characters.
password=$(od -An -N4 -tx1 /dev/urandom | tr -d ' \n')
x11vnc -storepasswd "$password" "$private/vncpasswd" >/dev/null 2>&1
x11vnc -display ":$display" -auth "$XAUTHORITY" -localhost -rfbport "$port" -rfbauth "$private/vncpasswd" \
  -forever -shared -nolookup -quiet >"$private/x11vnc.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  ss -Hltn "sport = :$port" | grep -q . && break
  sleep 0.1
done
ss -Hltn "sport = :$port" | grep -q . ||
  { cat "$private/x11vnc.log" >&2; echo "run.sh: the VNC server did not start" >&2; exit 1; }

cat >&2 <<EOF
No display: Quorvix runs on the virtual display :$display, served by VNC on
localhost:$port (this machine only), password $password.
  here:                  a VNC viewer on localhost:$port
  from another machine:  ssh -L $port:localhost:$port $(hostname), then a VNC viewer on localhost:$port
Closing Quorvix (or Ctrl-C here) ends the display and the VNC server.
EOF
DISPLAY=":$display" build/src/QVX "$@"
