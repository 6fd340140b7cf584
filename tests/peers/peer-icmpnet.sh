# The routed network of the ICMP tests. The test runs in namespace "a" (the
# private namespace of netns-run.sh); three more are created behind it, joined
# by veth pairs, forwarding on, ICMP rate limiting off everywhere:
#
#   a 192.0.2.1 -- 192.0.2.2 r1 192.0.2.5 --(MTU 1000)-- 192.0.2.6 r2 192.0.2.9 -- 192.0.2.10 b
#                                                                  r2 192.0.2.13 -- 192.0.2.14 s
#
# Destinations (203.0.113.x), hops from a: r1 (192.0.2.2), r2 (192.0.2.6), then:
#   .1    b, answers                               (b.qvx.test)
#   .2    r2 rejects: host unreachable              .5 net  .6 protocol  .7 port unreachable
#   .8    r2 rejects: administratively prohibited (an unreachable code without a status of its own)
#   .3    b, but r2 drops what reaches it with TTL 1: the second hop is silent
#   .4    nobody answers (b does not forward)
#   .9    r2 drops the second of every three echo requests
#   .10   b, whose reverse name (slow.qvx.test) comes 1.5 s late
#   .129 and up: s, where a scripted responder answers instead of the kernel
#         (tests/peers/echoresponder.py: late, duplicate, wrong source, reports)
# Names: r1.qvx.test, r2.qvx.test, b.qvx.test with reverse records, from a
# dnsmasq on 127.0.0.1 in a; other reverse names do not exist. Every namespace
# sees the same resolv.conf (a name server on its own 127.0.0.1) and hosts file,
# so no lookup leaves. net.ipv4.ping_group_range stays at the new namespace's
# "1 0" (closed); peer-pinggroup.sh opens it.
command -v nft >/dev/null || { echo "nft (nftables) is not installed" >&2; return 1; }
command -v dnsmasq >/dev/null || { echo "dnsmasq (dnsmasq-base) is not installed" >&2; return 1; }

command -v nsenter >/dev/null || { echo "nsenter (util-linux) is not installed" >&2; return 1; }

# The namespaces behind ours (new_ns of netns-run.sh).
for n in r1 r2 b s; do new_ns $n || return 1; done
for n in r1 r2 b s; do
  in_ns $n sysctl -qw net.ipv4.icmp_ratelimit=0 net.ipv4.icmp_ratemask=0
done
sysctl -qw net.ipv4.icmp_ratelimit=0 net.ipv4.icmp_ratemask=0
in_ns s sysctl -qw net.ipv4.icmp_echo_ignore_all=1
in_ns r1 sysctl -qw net.ipv4.ip_forward=1
in_ns r2 sysctl -qw net.ipv4.ip_forward=1

ip link add qa0 type veth peer name qr10 netns "${NS_PID[r1]}"
ip addr add 192.0.2.1/30 dev qa0 && ip link set qa0 up
in_ns r1 ip addr add 192.0.2.2/30 dev qr10 && in_ns r1 ip link set qr10 up
in_ns r1 ip link add qr11 mtu 1000 type veth peer name qr20 netns "${NS_PID[r2]}" mtu 1000
in_ns r1 ip addr add 192.0.2.5/30 dev qr11 && in_ns r1 ip link set qr11 up
in_ns r2 ip addr add 192.0.2.6/30 dev qr20 && in_ns r2 ip link set qr20 up
in_ns r2 ip link add qr21 type veth peer name qb0 netns "${NS_PID[b]}"
in_ns r2 ip addr add 192.0.2.9/30 dev qr21 && in_ns r2 ip link set qr21 up
in_ns b ip addr add 192.0.2.10/30 dev qb0 && in_ns b ip link set qb0 up
in_ns r2 ip link add qr22 type veth peer name qs0 netns "${NS_PID[s]}"
in_ns r2 ip addr add 192.0.2.13/30 dev qr22 && in_ns r2 ip link set qr22 up
in_ns s ip addr add 192.0.2.14/30 dev qs0 && in_ns s ip link set qs0 up
for i in 1 3 9 10; do in_ns b ip addr add 203.0.113.$i/32 dev lo; done
for i in 129 130 131 132 133 134 135 137; do in_ns s ip addr add 203.0.113.$i/32 dev lo; done

ip route add default via 192.0.2.2
in_ns r1 ip route add 192.0.2.8/29 via 192.0.2.6
in_ns r1 ip route add 203.0.113.0/24 via 192.0.2.6
in_ns r2 ip route add 192.0.2.0/30 via 192.0.2.5
in_ns r2 ip route add 203.0.113.0/25 via 192.0.2.10
in_ns r2 ip route add 203.0.113.128/25 via 192.0.2.14
in_ns b ip route add default via 192.0.2.9
in_ns s ip route add default via 192.0.2.13

in_ns r2 nft -f - <<'NFT' || return 1
table ip qvx {
  chain early {
    type filter hook prerouting priority raw; policy accept;
    ip daddr 203.0.113.3 ip ttl 1 drop
  }
  chain passing {
    type filter hook forward priority filter; policy accept;
    ip daddr 203.0.113.2 reject with icmp type host-unreachable
    ip daddr 203.0.113.5 reject with icmp type net-unreachable
    ip daddr 203.0.113.6 reject with icmp type prot-unreachable
    ip daddr 203.0.113.7 reject with icmp type port-unreachable
    ip daddr 203.0.113.8 reject with icmp type admin-prohibited
    ip daddr 203.0.113.9 icmp type echo-request numgen inc mod 3 == 1 drop
  }
}
NFT

# Names, and the late reverse name of 203.0.113.10.
{
  echo "host-record=r1.qvx.test,192.0.2.2"
  echo "host-record=r2.qvx.test,192.0.2.6"
  echo "host-record=b.qvx.test,203.0.113.1"
  echo "address=/slow.qvx.test/203.0.113.10"
  echo "local=/qvx.test/"
  echo "local=/in-addr.arpa/"
  echo "server=/10.113.0.203.in-addr.arpa/127.0.0.1#5354"
} >"$PEER_TMP/dnsmasq-icmp.conf"
timeout 1800 python3 "$HERE/slowptr.py" 5354 slow.qvx.test 1.5 "$PEER_TMP/slowptr.ready" &
PEER_PIDS+=($!)
timeout 1800 dnsmasq -k --conf-file="$PEER_TMP/dnsmasq-icmp.conf" --no-resolv --no-hosts --no-poll \
  --listen-address=127.0.0.1 --bind-interfaces --port=53 --pid-file= --user=root --local-ttl=300 \
  --log-facility="$PEER_TMP/dnsmasq-icmp.log" &
PEER_PIDS+=($!)
printf 'nameserver 127.0.0.1\noptions timeout:3 attempts:1\n' >"$PEER_TMP/resolv.conf"
printf '127.0.0.1\tlocalhost\n' >"$PEER_TMP/hosts"
printf 'hosts: files dns\n' >"$PEER_TMP/nsswitch.conf"
mount --bind "$PEER_TMP/resolv.conf" /etc/resolv.conf &&
  mount --bind "$PEER_TMP/hosts" /etc/hosts &&
  mount --bind "$PEER_TMP/nsswitch.conf" /etc/nsswitch.conf || return 1

nsenter --net="$(ns_path s)" -- timeout 1800 python3 "$HERE/echoresponder.py" "$PEER_TMP/echoresponder.ready" &
PEER_PIDS+=($!)

# Ready once the responders listen, the name server answers and b is reachable
# (which also fills the neighbour caches); bounded to 10 s.
ready=0
for _ in $(seq 100); do
  if [ -s "$PEER_TMP/echoresponder.ready" ] && [ -s "$PEER_TMP/slowptr.ready" ] &&
    dig +short +tries=1 +time=1 @127.0.0.1 b.qvx.test A 2>/dev/null | grep -q 203.0.113.1; then
    ready=1
    break
  fi
  sleep 0.1
done
[ $ready = 1 ] || { echo "the ICMP test network did not come up" >&2; return 1; }
ping -c 1 -W 2 203.0.113.1 >/dev/null || { echo "203.0.113.1 does not answer" >&2; return 1; }
