# Debian's snmpd as a MIB-II agent on 127.0.0.1:161, from a file of its own:
# read-only community "public" limited to the mib-2 view, in the foreground,
# its state kept in the peer's own directory. Never the system's service.
command -v snmpd >/dev/null || { echo "snmpd is not installed" >&2; return 1; }
command -v snmpget >/dev/null || { echo "snmp (the SNMP clients) is not installed" >&2; return 1; }
cat >"$PEER_TMP/snmpd.conf" <<'CONF'
agentAddress udp:127.0.0.1:161
view mib2 included .1.3.6.1.2.1
rocommunity public 127.0.0.1 -V mib2
CONF
mkdir -p "$PEER_TMP/snmp-state"
SNMP_PERSISTENT_DIR="$PEER_TMP/snmp-state" MIBS= timeout 1800 snmpd -f -C -c "$PEER_TMP/snmpd.conf" \
  -Lf "$PEER_TMP/snmpd.log" &
PEER_PIDS+=($!)

# Ready once it answers (bounded to 10 s).
for _ in $(seq 50); do
  MIBS= snmpget -v2c -c public -t 1 -r 0 -On 127.0.0.1 .1.3.6.1.2.1.1.3.0 >/dev/null 2>&1 && return 0
  sleep 0.2
done
echo "snmpd did not come up" >&2
return 1
