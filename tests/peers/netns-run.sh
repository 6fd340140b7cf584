#!/usr/bin/env bash
# netns-run.sh [PEER...] -- COMMAND [ARG...]
# Runs COMMAND in a private network namespace with only loopback up, and a
# private mount namespace (so a peer may bind its own /etc/resolv.conf or
# /etc/hosts), after starting each named peer from peers/peer-<PEER>.sh.
# Needs root: skips (exit 77) elsewhere, fails in CI so nothing silently stops running.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" != 0 ]; then
  if [ -n "${CI:-}" ]; then
    echo "FAIL: this test needs root for a private network namespace" >&2
    exit 1
  fi
  echo "SKIP: this test needs root for a private network namespace" >&2
  exit 77
fi
if [ "${QVX_IN_NETNS:-}" != 1 ]; then
  exec env QVX_IN_NETNS=1 unshare --net --mount --propagation private -- "$0" "$@"
fi

ip link set lo up
PEER_TMP=$(mktemp -d /tmp/qvx-peers.XXXXXX)
PEER_PIDS=()
cleanup() {
  for p in "${PEER_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$PEER_TMP"
}
trap cleanup EXIT

# Waits until a TCP port answers on an address (bounded to 5 s).
wait_tcp() {
  local addr=$1 port=$2 i
  for i in $(seq 100); do
    (exec 3<>"/dev/tcp/$addr/$port") 2>/dev/null && return 0
    sleep 0.05
  done
  echo "peer on $addr:$port did not come up" >&2
  return 1
}

while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  peer=$1; shift
  script="$HERE/peer-$peer.sh"
  if [ ! -f "$script" ]; then
    echo "unknown peer '$peer'" >&2
    exit 1
  fi
  # shellcheck source=/dev/null
  source "$script" || { echo "peer '$peer' failed to start" >&2; exit 1; }
done
[ "${1:-}" = "--" ] && shift
"$@"
