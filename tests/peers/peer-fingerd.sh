# Debian's fingerd behind an inetd on 127.0.0.1:79 and [::1]:79, with a local user to finger:
# "qvxfinger" (full name "Quorvix Finger Test") exists only inside this private
# mount namespace, through a copy of /etc/passwd bind-mounted over the real one,
# and has a home directory with a .plan, so the host is never touched.
command -v inetd >/dev/null || { echo "openbsd-inetd is not installed" >&2; return 1; }
[ -x /usr/sbin/in.fingerd ] || { echo "fingerd is not installed" >&2; return 1; }
command -v finger >/dev/null || { echo "finger (which fingerd runs) is not installed" >&2; return 1; }

# fingerd runs as nobody: it must be able to reach the home directory.
chmod 711 "$PEER_TMP"
mkdir -p "$PEER_TMP/finger-home"
printf 'Testing the Finger tab of Quorvix.\nSecond line of the plan.\n' >"$PEER_TMP/finger-home/.plan"
chmod 755 "$PEER_TMP/finger-home"
chmod 644 "$PEER_TMP/finger-home/.plan"
{
  grep -v '^qvxfinger:' /etc/passwd
  echo "qvxfinger:x:4079:4079:Quorvix Finger Test,,,:$PEER_TMP/finger-home:/bin/sh"
} >"$PEER_TMP/passwd"
chmod 644 "$PEER_TMP/passwd"
mount --bind "$PEER_TMP/passwd" /etc/passwd || return 1

{
  echo "127.0.0.1:finger stream tcp nowait nobody /usr/sbin/in.fingerd in.fingerd"
  echo "[::1]:finger stream tcp6 nowait nobody /usr/sbin/in.fingerd in.fingerd"
} >"$PEER_TMP/inetd-finger.conf"
timeout 1800 inetd -i "$PEER_TMP/inetd-finger.conf" &
PEER_PIDS+=($!)
wait_tcp 127.0.0.1 79 && wait_tcp ::1 79
