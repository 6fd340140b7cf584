# Scripted whois / finger servers (tests/peers/queryd.py) on ports 43 and 79 of
# 127.0.0.2 (chunked answer), 127.0.0.3 (closes without sending), 127.0.0.4
# (never closes), 127.0.0.5 (floods lines), 127.0.0.7 (floods one endless
# line), 127.0.0.8 (a UTF-8 answer) and 198.51.100.7 (chunked answer; the
# address of host.qvx.test and whois.nic.test at the test DNS server), put on
# the loopback device of this namespace; 2001:db8::43 as 127.0.0.2 over IPv6; and
# a DNS server on UDP 127.0.0.4:53 that never answers. With the hosts peer
# started first: whois6.qvx.test is 2001:db8::43 only, whois-dual.qvx.test
# has ::1 (nothing listens there: refused, and first in the system's order)
# and 127.0.0.2.
# QVX_QUERYD_LOG names the file of their accepts, queries and closes.
ip addr add 198.51.100.7/32 dev lo 2>/dev/null || true
ip -6 addr add 2001:db8::43/128 dev lo nodad 2>/dev/null || true
if [ -f "$PEER_TMP/hosts" ]; then
  cat >>"$PEER_TMP/hosts" <<'HOSTS'
2001:db8::43	whois6.qvx.test
::1	whois-dual.qvx.test
127.0.0.2	whois-dual.qvx.test
HOSTS
fi
export QVX_QUERYD_LOG="$PEER_TMP/queryd.log"
: >"$QVX_QUERYD_LOG"
timeout 1800 python3 "$HERE/queryd.py" "$QVX_QUERYD_LOG" &
PEER_PIDS+=($!)
wait_tcp 127.0.0.2 43 && wait_tcp 127.0.0.7 79 && wait_tcp 198.51.100.7 43 && wait_tcp 2001:db8::43 43
