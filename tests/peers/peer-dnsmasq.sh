# dnsmasq as the DNS server on 127.0.0.1:53 and [::1]:53, answering only from its own
# records (no upstream), and the system resolver of this namespace pointed at
# it: resolv.conf and hosts are bind-mounted over /etc inside the test's
# private mount namespace.
#   host.qvx.test      A 198.51.100.7 (and its PTR)
#   alias.qvx.test     CNAME host.qvx.test, so an A question gets CNAME then A
#   mail.qvx.test      MX 10 mx1, 20 mx2, 30 mx3 (.qvx.test), each with an A record
#   12 PTR records for 203.0.113.9; missing.qvx.test does not exist (NXDOMAIN)
#   many.qvx.test      60 A records (198.51.100.101-160): more than a UDP answer holds
#   hosts-only.qvx.test is known to /etc/hosts only (192.0.2.10)
#   whois.nic.test     A 198.51.100.7 (the server that the Whois tab derives
#                      from a query ending in ".test")
#   dual.qvx.test      A 198.51.100.8 and AAAA 2001:db8::8 (and both PTRs)
#   v6only.qvx.test    AAAA 2001:db8::9 only (and its PTR)
#   whois6.qvx.test    AAAA 2001:db8::43 only (where peer-queryd.sh has a whois
#                      server)
command -v dnsmasq >/dev/null || { echo "dnsmasq (dnsmasq-base) is not installed" >&2; return 1; }
{
  echo "host-record=host.qvx.test,198.51.100.7"
  echo "cname=alias.qvx.test,host.qvx.test"
  echo "host-record=whois.nic.test,198.51.100.7"
  echo "host-record=dual.qvx.test,198.51.100.8,2001:db8::8"
  echo "host-record=v6only.qvx.test,2001:db8::9"
  echo "host-record=whois6.qvx.test,2001:db8::43"
  for i in 1 2 3; do
    echo "mx-host=mail.qvx.test,mx$i.qvx.test,$((i * 10))"
    echo "host-record=mx$i.qvx.test,198.51.100.$((20 + i))"
  done
  for i in $(seq 1 60); do echo "host-record=many.qvx.test,198.51.100.$((100 + i))"; done
  for i in $(seq 1 12); do echo "ptr-record=9.113.0.203.in-addr.arpa,ptr$i.qvx.test"; done
  # Names here are answered from the records above or refused as not existing.
  echo "local=/qvx.test/"
  echo "local=/100.51.198.in-addr.arpa/"
  echo "local=/113.0.203.in-addr.arpa/"
  echo "local=/8.b.d.0.1.0.0.2.ip6.arpa/"
} >"$PEER_TMP/dnsmasq.conf"
timeout 1800 dnsmasq -k --conf-file="$PEER_TMP/dnsmasq.conf" --no-resolv --no-hosts --no-poll \
  --listen-address=127.0.0.1 --listen-address=::1 --bind-interfaces --port=53 --pid-file= --user=root --local-ttl=300 \
  --log-facility="$PEER_TMP/dnsmasq.log" &
PEER_PIDS+=($!)

echo "nameserver 127.0.0.1" >"$PEER_TMP/resolv.conf"
printf '127.0.0.1 localhost\n192.0.2.10 hosts-only.qvx.test\n' >"$PEER_TMP/hosts"
mount --bind "$PEER_TMP/resolv.conf" /etc/resolv.conf
mount --bind "$PEER_TMP/hosts" /etc/hosts

# Ready once it answers (bounded to 5 s).
for _ in $(seq 50); do
  dig +short +tries=1 +time=1 @127.0.0.1 host.qvx.test A 2>/dev/null | grep -q . && return 0
  sleep 0.1
done
echo "dnsmasq did not come up" >&2
return 1
