# An inetd's internal services on their standard ports: echo 7, discard 9,
# daytime 13, chargen 19, time 37 (TCP and UDP).
command -v inetd >/dev/null || { echo "openbsd-inetd is not installed" >&2; return 1; }
cat >"$PEER_TMP/inetd.conf" <<'CONF'
echo    stream tcp nowait root internal
echo    dgram  udp wait   root internal
discard stream tcp nowait root internal
discard dgram  udp wait   root internal
daytime stream tcp nowait root internal
daytime dgram  udp wait   root internal
chargen stream tcp nowait root internal
chargen dgram  udp wait   root internal
time    stream tcp nowait root internal
time    dgram  udp wait   root internal
CONF
timeout 1800 inetd -i -R 100000 "$PEER_TMP/inetd.conf" &
PEER_PIDS+=($!)
wait_tcp 127.0.0.1 7 && wait_tcp 127.0.0.1 37
