#!/usr/bin/env bash
# check-host-netns.sh: the peers that make namespaces of their own (icmpnet,
# pingsweep, timeserver) work on a machine that uses `ip netns` itself, and
# leave nothing there. Such a machine is played inside a private mount
# namespace over a /run of its own: a namespace "qvx-outside" of the
# "machine", and a file "sw" that an earlier run left in its /run/netns. The
# real /run is never touched. Needs root: skips (77) elsewhere, fails in CI.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" != 0 ]; then
  [ -n "${CI:-}" ] && { echo "FAIL: this test needs root for private namespaces" >&2; exit 1; }
  echo "SKIP: this test needs root for private namespaces" >&2
  exit 77
fi
if [ "${QVX_PLAYED_HOST:-}" != 1 ]; then
  exec env QVX_PLAYED_HOST=1 unshare --mount --propagation private -- "$0" "$@"
fi
set -e
# The resolver files may point into /run (a resolver's stub file): they keep
# their content over the new /run.
declare -A keep
for f in /etc/resolv.conf /etc/hosts /etc/nsswitch.conf; do
  target=$(readlink -f "$f")
  case $target in /run/*) keep[$target]=$(cat "$f") ;; esac
done
mount -t tmpfs qvx-played-run /run
for target in "${!keep[@]}"; do
  mkdir -p "$(dirname "$target")"
  printf '%s\n' "${keep[$target]}" >"$target"
done
mkdir /run/netns
ip netns add qvx-outside
: >/run/netns/sw
before=$(ls -l --time-style=+ /run/netns)

status=0
# Each peer in a run of its own, as the tests use them.
run() { # PEER CHECK
  "$HERE/netns-run.sh" "$1" -- bash -c "$2" ||
    { echo "FAIL: peer $1 did not work beside the machine's namespaces" >&2; status=1; }
}
run icmpnet 'ping -c 1 -W 2 203.0.113.1 >/dev/null'
run pingsweep 'ping -c 1 -W 2 198.51.100.10 >/dev/null &&
  nsenter --net="$QVX_SWEEP_NETNS" -- ip addr show dev lo | grep -q 198.51.100.200'
run timeserver 'exec 3<>/dev/tcp/198.51.100.2/37'
after=$(ls -l --time-style=+ /run/netns)
if [ "$before" != "$after" ]; then
  echo "FAIL: /run/netns changed:" >&2
  diff <(echo "$before") <(echo "$after") >&2
  status=1
fi
ip netns delete qvx-outside
[ $status = 0 ] && echo "PASS: the peers' namespaces stay their own"
exit $status
