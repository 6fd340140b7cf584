# Scripted responders of the port scan tests (tests/peers/greeters.py): a CR LF
# greeting on 21, a greeting in two chunks on 25, a silent open connection on
# 80, an attempt that never completes on 200, accept-and-close on 201.
# QVX_GREETERS_LOG names the file where they log accepts and closes.
export QVX_GREETERS_LOG="$PEER_TMP/greeters.log"
: >"$QVX_GREETERS_LOG"
timeout 1800 python3 "$HERE/greeters.py" "$QVX_GREETERS_LOG" &
PEER_PIDS+=($!)
wait_tcp 127.0.0.1 21 && wait_tcp 127.0.0.1 25 && wait_tcp 127.0.0.1 80 && wait_tcp 127.0.0.1 201
# Names that are not in /etc/hosts are asked of a resolver on loopback, where
# none runs: a lookup fails at once and nothing leaves the namespace.
printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$PEER_TMP/resolv.conf"
mount --bind "$PEER_TMP/resolv.conf" /etc/resolv.conf
