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

# Namespaces behind the test's own, for peers that need hops or servers apart:
# each is held by a process of this run and reached through its /proc entry.
# None is ever named in /run/netns, so whatever the host keeps there (its own
# namespaces, a file an earlier run left) neither meets this run nor gets
# anything of it, and nothing is left behind when the holders end.
#   new_ns NAME       creates it with loopback up; NS_PID[NAME] is its holder
#   in_ns NAME CMD..  runs CMD inside it
#   ns_path NAME      its /proc entry, for `nsenter --net=... -- CMD &` (a peer
#                     started in the background is then a child of this run)
declare -A NS_PID
new_ns() {
  local name=$1 pid i
  unshare --net -- sleep 1800 &
  pid=$!
  PEER_PIDS+=("$pid")
  for i in $(seq 100); do
    [ "$(readlink "/proc/$pid/ns/net" 2>/dev/null)" != "$(readlink /proc/self/ns/net)" ] && break
    sleep 0.02
  done
  [ "$(readlink "/proc/$pid/ns/net" 2>/dev/null)" != "$(readlink /proc/self/ns/net)" ] ||
    { echo "namespace '$name' was not created" >&2; return 1; }
  NS_PID[$name]=$pid
  in_ns "$name" ip link set lo up
}
ns_path() {
  echo "/proc/${NS_PID[$1]}/ns/net"
}
in_ns() {
  local path
  path=$(ns_path "$1")
  shift
  nsenter --net="$path" -- "$@"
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
