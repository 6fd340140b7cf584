# Time servers in a namespace of their own, joined to the test's namespace by a
# veth pair (the test side is 198.51.100.1/24): the inetd's internal time (TCP and
# UDP 37) and daytime (TCP and UDP 13) services on 198.51.100.2 -- over the veth,
# because that inetd ignores datagram requests from loopback sources -- and the
# scripted servers of timed.py on 198.51.100.11 to .22. 198.51.100.20 has no
# listener: a connection to it is refused. With the hosts peer started first,
# the servers also have names (time-inetd.qvx.test, time-plus2.qvx.test, ...).
# Over IPv6 (test side 2001:db8:100::1/64): the inetd's time and daytime on
# 2001:db8:100::2, and 2001:db8:100::20 with no listener; with the hosts peer,
# time6.qvx.test is 2001:db8:100::2 only, and time-dual.qvx.test has
# 2001:db8:100::20 (refused, and first in the system's order) and 198.51.100.2.
# QVX_TIMED_LOG names the file where timed.py logs the connections it saw closed.
# QVX_TIME_EXTRA=N (benchmarks) gives the same inetd N more addresses,
# 198.51.100.101 and up (at most 100), each with the time service over TCP.
command -v inetd >/dev/null || { echo "openbsd-inetd is not installed" >&2; return 1; }
command -v nsenter >/dev/null || { echo "nsenter (util-linux) is not installed" >&2; return 1; }
new_ns time || return 1
TIME_NS_PID=${NS_PID[time]}
TIME_NS="nsenter --net=$(ns_path time) --"
ip link add qvxtime0 type veth peer name qvxtime1 netns "$TIME_NS_PID" || return 1
ip addr add 198.51.100.1/24 dev qvxtime0 && ip -6 addr add 2001:db8:100::1/64 dev qvxtime0 nodad &&
  ip link set qvxtime0 up || return 1
$TIME_NS ip addr add 198.51.100.2/24 dev qvxtime1
$TIME_NS ip -6 addr add 2001:db8:100::2/64 dev qvxtime1 nodad
$TIME_NS ip -6 addr add 2001:db8:100::20/64 dev qvxtime1 nodad
for a in 11 12 13 14 15 16 17 18 19 20 21 22; do
  $TIME_NS ip addr add 198.51.100.$a/24 dev qvxtime1
done
$TIME_NS ip link set qvxtime1 up
cat >"$PEER_TMP/inetd-time.conf" <<'CONF'
198.51.100.2:time    stream tcp nowait root internal
198.51.100.2:time    dgram  udp wait   root internal
198.51.100.2:daytime stream tcp nowait root internal
198.51.100.2:daytime dgram  udp wait   root internal
[2001:db8:100::2]:time    stream tcp6 nowait root internal
[2001:db8:100::2]:daytime stream tcp6 nowait root internal
CONF
for ((i = 0; i < ${QVX_TIME_EXTRA:-0} && i < 100; i++)); do
  $TIME_NS ip addr add 198.51.100.$((101 + i))/24 dev qvxtime1
  echo "198.51.100.$((101 + i)):time stream tcp nowait root internal" >>"$PEER_TMP/inetd-time.conf"
done
$TIME_NS timeout 1800 inetd -i -R 100000 "$PEER_TMP/inetd-time.conf" &
PEER_PIDS+=($!)
export QVX_TIMED_LOG="$PEER_TMP/timed.log"
: >"$QVX_TIMED_LOG"
$TIME_NS timeout 1800 python3 "$HERE/timed.py" "$QVX_TIMED_LOG" >/dev/null &
PEER_PIDS+=($!)
wait_tcp 198.51.100.2 37 && wait_tcp 198.51.100.2 13 && wait_tcp 198.51.100.15 37 &&
  wait_tcp 2001:db8:100::2 37 || return 1
if [ -f "$PEER_TMP/hosts" ]; then
  cat >>"$PEER_TMP/hosts" <<'HOSTS'
198.51.100.2	time-inetd.qvx.test
198.51.100.11	time-plus2.qvx.test
198.51.100.12	time-minus1.qvx.test
198.51.100.13	time-2040.qvx.test
198.51.100.14	time-silent.qvx.test
198.51.100.15	time-close.qvx.test
198.51.100.16	time-three.qvx.test
198.51.100.17	time-split.qvx.test
198.51.100.18	time-hold.qvx.test
198.51.100.19	time-long.qvx.test
198.51.100.20	time-refused.qvx.test
2001:db8:100::2	time6.qvx.test
2001:db8:100::20	time-dual.qvx.test
198.51.100.2	time-dual.qvx.test
HOSTS
fi
