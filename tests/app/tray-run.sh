#!/usr/bin/env bash
# Runs a test on a virtual X display with a system tray beside it: Debian's
# trayer under Xvfb. The test is told the tray's PID (QVX_TRAYER_PID) so that
# it can take the tray away on purpose. Without Xvfb or trayer the test is
# skipped (exit 77) with the reason, except under CI, where that fails.
set -u
if [ "${1:-}" != "--inside" ]; then
  missing=()
  for tool in xvfb-run Xvfb trayer xwininfo; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    reason="no tray host: missing ${missing[*]} (scripts/setup.sh installs them)"
    if [ -n "${CI:-}" ]; then
      echo "FAIL: $reason" >&2
      exit 1
    fi
    echo "SKIP: $reason"
    exit 77
  fi
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" --inside "$@"
fi
shift
trayer --edge top --align right --widthtype pixel --width 160 --heighttype pixel --height 32 \
  --transparent false --tint 0x303030 >/dev/null 2>&1 &
tray=$!
trap 'kill "$tray" 2>/dev/null; wait "$tray" 2>/dev/null' EXIT
# The X tray protocol, not a tray on the session bus.
unset DBUS_SESSION_BUS_ADDRESS
QT_QPA_PLATFORM=xcb QVX_TRAYER_PID=$tray "$@"
exit $?
