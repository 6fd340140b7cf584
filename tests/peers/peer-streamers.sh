# Scripted TCP peers of the port scan engine tests (tests/peers/streamers.py):
# 20 ports that stream without end (6000-6019), 100 that accept and hold the
# connection (7000-7099) and one that greets 50 ms late (7200). The resolver of
# this namespace asks 127.0.0.1, where a test may run its own scripted name
# server.
timeout 1800 python3 "$HERE/streamers.py" &
PEER_PIDS+=($!)
wait_tcp 127.0.0.1 6019 && wait_tcp 127.0.0.1 7099 && wait_tcp 127.0.0.1 7200
printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$PEER_TMP/resolv.conf"
mount --bind "$PEER_TMP/resolv.conf" /etc/resolv.conf
