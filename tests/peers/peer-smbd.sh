# Debian's smbd as the receiver of network messages on TCP 139 (NetBIOS
# session service), with its own configuration and folders under $PEER_TMP,
# so nothing of the host's Samba set-up is read or written. Two instances:
#   127.0.0.1:139   NetBIOS name QVXPEER; its message command copies every
#                   message into $QVX_SMBD_MESSAGES: N.text (the text as smbd
#                   wrote it), N.from and N.to
#   127.0.0.2:139   NetBIOS name QVXMUTE, without a message command: it refuses
#                   every message
# The name qvxpeer.qvx.test is 127.0.0.1 in the hosts file of peer-hosts.sh.
# Messages are delivered as the guest account, so the capture folder is open
# to it; the command runs in the background and returns at once.
[ -n "${PEER_TMP:-}" ] || { echo "peer-smbd.sh is sourced by netns-run.sh" >&2; return 1; }
[ -x /usr/sbin/smbd ] || { echo "smbd (samba) is not installed" >&2; return 1; }
export QVX_SMBD_MESSAGES="$PEER_TMP/smb-messages"
mkdir -p "$QVX_SMBD_MESSAGES" && chmod 1777 "$QVX_SMBD_MESSAGES"
chmod 711 "$PEER_TMP"
cat >"$PEER_TMP/smb-capture.sh" <<'SCRIPT'
#!/bin/sh
# smb-capture.sh FILE FROM TO DIR: keeps one delivered message.
n="$4/$(date +%s%N)-$$"
cp "$1" "$n.text.part" && printf '%s' "$2" >"$n.from" && printf '%s' "$3" >"$n.to" && mv "$n.text.part" "$n.text"
rm -f "$1"
SCRIPT
chmod 755 "$PEER_TMP/smb-capture.sh"

# smbd_instance NAME ADDRESS MESSAGE-COMMAND
smbd_instance() {
  local name=$1 addr=$2 command=$3 dir="$PEER_TMP/smbd-$1" d
  for d in state lock pid cache private ncalrpc log; do mkdir -p "$dir/$d"; done
  cat >"$dir/smb.conf" <<CONF
[global]
  netbios name = $name
  workgroup = QVXTEST
  server role = standalone server
  server min protocol = NT1
  smb ports = 139
  interfaces = $addr/8
  bind interfaces only = yes
  disable netbios = no
  state directory = $dir/state
  lock directory = $dir/lock
  pid directory = $dir/pid
  cache directory = $dir/cache
  private dir = $dir/private
  ncalrpc dir = $dir/ncalrpc
  log file = $dir/log/log.%m
  log level = 1
  guest account = nobody
  map to guest = bad user
  load printers = no
  printcap name = /dev/null
  disable spoolss = yes
  $command
CONF
  timeout 1800 /usr/sbin/smbd --foreground --no-process-group --configfile="$dir/smb.conf" \
    >"$dir/log/stdout" 2>&1 &
  PEER_PIDS+=($!)
}
smbd_instance QVXPEER 127.0.0.1 \
  "message command = $PEER_TMP/smb-capture.sh %s '%f' '%t' $QVX_SMBD_MESSAGES &"
smbd_instance QVXMUTE 127.0.0.2 ""
wait_tcp 127.0.0.1 139 && wait_tcp 127.0.0.2 139
