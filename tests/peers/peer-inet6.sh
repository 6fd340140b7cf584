# IPv6 beside the IPv4 of the other peers, only on 2001:db8::/32 and ::1:
# 2001:db8::1 on loopback (fe80::1 too, for scoped addresses), an inetd's
# internal services on tcp6 / udp6 (echo 7, discard 9, daytime 13, chargen 19,
# time 37, listening on every IPv6 address and on no IPv4 one), a network where
# 2001:db8:ff::99 never answers (its packets leave on a veth pair, nothing comes
# back), and the system's address order set for the test by /etc/gai.conf
# (RFC 6724's table, with 203.0.113.0/24 put above the IPv6 addresses).
# With the hosts peer started first, the hosts file gains:
#   v6only.qvx.test   2001:db8::1 only
#   dual.qvx.test     ::1, then 127.0.0.1
#   silent4.qvx.test  203.0.113.99 (silent with the blackhole peer), then 2001:db8::1
command -v inetd >/dev/null || { echo "openbsd-inetd is not installed" >&2; return 1; }
[ -f /etc/gai.conf ] || { echo "/etc/gai.conf is missing (libc-bin)" >&2; return 1; }
ip -6 addr add 2001:db8::1/128 dev lo &&
  ip -6 addr add fe80::1/64 dev lo nodad || return 1
ip link add qvxhole6a type veth peer name qvxhole6b &&
  ip -6 addr add 2001:db8:ff::1/64 dev qvxhole6a nodad &&
  ip link set qvxhole6a up && ip link set qvxhole6b up &&
  ip -6 neigh replace 2001:db8:ff::99 lladdr 02:00:5e:71:13:98 dev qvxhole6a nud permanent || return 1
cat >"$PEER_TMP/inetd6.conf" <<'CONF'
echo    stream tcp6 nowait root internal
echo    dgram  udp6 wait   root internal
discard stream tcp6 nowait root internal
discard dgram  udp6 wait   root internal
daytime stream tcp6 nowait root internal
daytime dgram  udp6 wait   root internal
chargen stream tcp6 nowait root internal
chargen dgram  udp6 wait   root internal
time    stream tcp6 nowait root internal
time    dgram  udp6 wait   root internal
CONF
timeout 1800 inetd -i -R 100000 "$PEER_TMP/inetd6.conf" &
PEER_PIDS+=($!)
cat >"$PEER_TMP/gai.conf" <<'CONF'
precedence ::1/128 50
precedence ::ffff:203.0.113.0/120 45
precedence ::/0 40
precedence 2002::/16 30
precedence ::/96 20
precedence ::ffff:0:0/96 10
CONF
mount --bind "$PEER_TMP/gai.conf" /etc/gai.conf || return 1
if [ -f "$PEER_TMP/hosts" ]; then
  cat >>"$PEER_TMP/hosts" <<'HOSTS'
2001:db8::1	v6only.qvx.test
::1	dual.qvx.test
127.0.0.1	dual.qvx.test
203.0.113.99	silent4.qvx.test
2001:db8::1	silent4.qvx.test
HOSTS
fi
wait_tcp ::1 7 && wait_tcp 2001:db8::1 37
