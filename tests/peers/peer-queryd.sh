# Scripted whois / finger servers (tests/peers/queryd.py) on ports 43 and 79 of
# 127.0.0.2 (chunked answer), 127.0.0.3 (closes without sending), 127.0.0.4
# (never closes), 127.0.0.5 (floods lines), 127.0.0.7 (floods one endless
# line), 127.0.0.8 (a UTF-8 answer) and 198.51.100.7 (chunked answer; the
# address of host.qvx.test and whois.nic.test at the test DNS server), put on
# the loopback device of this namespace; and a DNS server on UDP 127.0.0.4:53 that never answers.
# QVX_QUERYD_LOG names the file of their accepts, queries and closes.
ip addr add 198.51.100.7/32 dev lo 2>/dev/null || true
export QVX_QUERYD_LOG="$PEER_TMP/queryd.log"
: >"$QVX_QUERYD_LOG"
timeout 1800 python3 "$HERE/queryd.py" "$QVX_QUERYD_LOG" &
PEER_PIDS+=($!)
wait_tcp 127.0.0.2 43 && wait_tcp 127.0.0.7 79 && wait_tcp 198.51.100.7 43
