# The routed network of the ICMP tests. The test runs in namespace "a" (the
# private namespace of netns-run.sh); four more are created behind it, joined
# by veth pairs, forwarding on, ICMP and ICMPv6 rate limiting off everywhere,
# every link carrying both families:
#
#   a 192.0.2.1 -- 192.0.2.2 r1 192.0.2.5 --(MTU 1280)-- 192.0.2.6 r2 192.0.2.9 -- 192.0.2.10 b
#                                                                  r2 192.0.2.13 -- 192.0.2.14 s
#   a 2001:db8:1::1 -- 2001:db8:1::2 r1 2001:db8:2::1 --(MTU 1280)-- 2001:db8:2::2 r2
#                                       r2 2001:db8:3::1 -- 2001:db8:3::2 b
#                                       r2 2001:db8:4::1 -- 2001:db8:4::2 s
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
# IPv6 destinations (2001:db8:113::x), hops from a: r1 (2001:db8:1::2),
# r2 (2001:db8:2::2), then:
#   ::1   b, answers (b.qvx.test has both addresses)
#   ::2   r2 rejects: address unreachable (code 3)   ::5 no route (0)
#         ::6 administratively prohibited (1)  ::7 port unreachable (4)
#         ::8 source address failed policy (5)  ::11 reject route (6)
#   ::3   b, but r2 drops what reaches it with hop limit 1: the second hop is silent
#   ::4   nobody answers (b does not forward)
#   ::9   r2 drops the second of every three echo requests
#   ::10  b, whose reverse name (slow6.qvx.test) comes 1.5 s late
#   ::129 and up: s, where the scripted responder answers instead of the kernel
# 2001:db8:116::1 is b too (b6.qvx.test, an IPv6 address only). a's route to
# 2001:db8:113::/48 knows the small link (MTU 1280), so large echoes leave a
# in fragments; its default route, which 2001:db8:116::1 takes, does not, and
# r1 reports packet too big until a has learnt it. b and s send at most 1280
# bytes a packet (their routes say so), so their replies cross the small link.
# r1 also has the link-local address fe80::2 on the link to a.
# Names: r1.qvx.test, r2.qvx.test, b.qvx.test with reverse records (in
# in-addr.arpa and ip6.arpa), from a dnsmasq on 127.0.0.1 in a; other reverse
# names do not exist. Every namespace
# sees the same resolv.conf (a name server on its own 127.0.0.1) and hosts file,
# so no lookup leaves. net.ipv4.ping_group_range stays at the new namespace's
# "1 0" (closed); peer-pinggroup.sh opens it.
command -v nft >/dev/null || { echo "nft (nftables) is not installed" >&2; return 1; }
command -v dnsmasq >/dev/null || { echo "dnsmasq (dnsmasq-base) is not installed" >&2; return 1; }

command -v nsenter >/dev/null || { echo "nsenter (util-linux) is not installed" >&2; return 1; }

# The namespaces behind ours (new_ns of netns-run.sh).
for n in r1 r2 b s; do new_ns $n || return 1; done
# No rate limits; addresses usable at once (no duplicate address detection,
# set before the links exist so that their link-local addresses skip it too).
limits=(net.ipv4.icmp_ratelimit=0 net.ipv4.icmp_ratemask=0 net.ipv6.icmp.ratelimit=0 net.ipv6.icmp.ratemask=
  net.ipv6.conf.default.accept_dad=0 net.ipv6.conf.all.accept_dad=0)
for n in r1 r2 b s; do
  in_ns $n sysctl -qw "${limits[@]}" || return 1
done
sysctl -qw "${limits[@]}" || return 1
in_ns s sysctl -qw net.ipv4.icmp_echo_ignore_all=1 net.ipv6.icmp.echo_ignore_all=1
in_ns r1 sysctl -qw net.ipv4.ip_forward=1 net.ipv6.conf.all.forwarding=1
in_ns r2 sysctl -qw net.ipv4.ip_forward=1 net.ipv6.conf.all.forwarding=1

ip link add qa0 type veth peer name qr10 netns "${NS_PID[r1]}"
ip addr add 192.0.2.1/30 dev qa0 && ip link set qa0 up
in_ns r1 ip addr add 192.0.2.2/30 dev qr10 && in_ns r1 ip link set qr10 up
in_ns r1 ip link add qr11 mtu 1280 type veth peer name qr20 netns "${NS_PID[r2]}" mtu 1280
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

# IPv6 on the same links.
ip -6 addr add 2001:db8:1::1/64 dev qa0 nodad
in_ns r1 ip -6 addr add 2001:db8:1::2/64 dev qr10 nodad
in_ns r1 ip -6 addr add 2001:db8:2::1/64 dev qr11 nodad
in_ns r2 ip -6 addr add 2001:db8:2::2/64 dev qr20 nodad
in_ns r2 ip -6 addr add 2001:db8:3::1/64 dev qr21 nodad
in_ns b ip -6 addr add 2001:db8:3::2/64 dev qb0 nodad
in_ns r2 ip -6 addr add 2001:db8:4::1/64 dev qr22 nodad
in_ns s ip -6 addr add 2001:db8:4::2/64 dev qs0 nodad
for i in 1 3 9 10; do in_ns b ip -6 addr add 2001:db8:113::$i/128 dev lo nodad; done
in_ns b ip -6 addr add 2001:db8:116::1/128 dev lo nodad
in_ns r1 ip -6 addr add fe80::2/64 dev qr10 nodad
for i in 129 130 131 132 133 134 135 136 137; do in_ns s ip -6 addr add 2001:db8:113::$i/128 dev lo nodad; done

ip route add default via 192.0.2.2
ip -6 route add default via 2001:db8:1::2
ip -6 route add 2001:db8:113::/48 via 2001:db8:1::2 mtu 1280
for net in 2001:db8:3::/64 2001:db8:4::/64 2001:db8:113::/48 2001:db8:116::/48; do
  in_ns r1 ip -6 route add $net via 2001:db8:2::2
done
in_ns r2 ip -6 route add 2001:db8:1::/64 via 2001:db8:2::1
in_ns r2 ip -6 route add 2001:db8:113::/120 via 2001:db8:3::2
in_ns r2 ip -6 route add 2001:db8:116::/48 via 2001:db8:3::2
in_ns r2 ip -6 route add 2001:db8:113::100/120 via 2001:db8:4::2
in_ns b ip -6 route add default via 2001:db8:3::1 mtu 1280
in_ns s ip -6 route add default via 2001:db8:4::1 mtu 1280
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
table ip6 qvx6 {
  chain early {
    type filter hook prerouting priority raw; policy accept;
    ip6 daddr 2001:db8:113::3 ip6 hoplimit 1 drop
  }
  chain passing {
    type filter hook forward priority filter; policy accept;
    ip6 daddr 2001:db8:113::2 reject with icmpv6 type addr-unreachable
    ip6 daddr 2001:db8:113::5 reject with icmpv6 type no-route
    ip6 daddr 2001:db8:113::6 reject with icmpv6 type admin-prohibited
    ip6 daddr 2001:db8:113::7 reject with icmpv6 type port-unreachable
    ip6 daddr 2001:db8:113::8 reject with icmpv6 type policy-fail
    ip6 daddr 2001:db8:113::11 reject with icmpv6 type reject-route
    ip6 daddr 2001:db8:113::9 icmpv6 type echo-request numgen inc mod 3 == 1 drop
  }
}
NFT

# Names, and the late reverse name of 203.0.113.10.
{
  echo "host-record=r1.qvx.test,192.0.2.2,2001:db8:1::2"
  echo "host-record=r2.qvx.test,192.0.2.6,2001:db8:2::2"
  echo "host-record=b.qvx.test,203.0.113.1,2001:db8:113::1"
  echo "host-record=b6.qvx.test,2001:db8:116::1"
  echo "address=/slow.qvx.test/203.0.113.10"
  echo "address=/slow6.qvx.test/2001:db8:113::10"
  echo "local=/qvx.test/"
  echo "local=/in-addr.arpa/"
  echo "local=/ip6.arpa/"
  echo "server=/10.113.0.203.in-addr.arpa/127.0.0.1#5354"
  echo "server=/0.1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.3.1.1.0.8.b.d.0.1.0.0.2.ip6.arpa/127.0.0.1#5355"
} >"$PEER_TMP/dnsmasq-icmp.conf"
timeout 1800 python3 "$HERE/slowptr.py" 5354 slow.qvx.test 1.5 "$PEER_TMP/slowptr.ready" &
PEER_PIDS+=($!)
timeout 1800 python3 "$HERE/slowptr.py" 5355 slow6.qvx.test 1.5 "$PEER_TMP/slowptr6.ready" &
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
    [ -s "$PEER_TMP/slowptr6.ready" ] &&
    dig +short +tries=1 +time=1 @127.0.0.1 b.qvx.test A 2>/dev/null | grep -q 203.0.113.1; then
    ready=1
    break
  fi
  sleep 0.1
done
[ $ready = 1 ] || { echo "the ICMP test network did not come up" >&2; return 1; }
ping -c 1 -W 2 203.0.113.1 >/dev/null || { echo "203.0.113.1 does not answer" >&2; return 1; }
ping -6 -c 1 -W 2 2001:db8:113::1 >/dev/null || { echo "2001:db8:113::1 does not answer" >&2; return 1; }
