# The sweep network of the IP scan tests. The test runs in the private
# namespace (192.0.2.1); namespace "sw" (192.0.2.2, new_ns of netns-run.sh;
# QVX_SWEEP_NETNS is its /proc entry, for nsenter --net) owns 20 live addresses of
# 198.51.100.0/24 (.10, .20 ... .200) and silently drops what goes to the other
# 234 (no ICMP back). ICMP rate limiting is off on both sides. The hosts file
# names the live addresses h10.qvx.test ... h200.qvx.test (reverse names come
# from it); the name server of resolv.conf does not exist, so nothing else
# resolves and no lookup leaves. ICMP datagram sockets are open to every group.
# IPv6 alike: the test has 2001:db8:50::1, sw 2001:db8:50::2 and 20 live
# addresses of 2001:db8:51::/64 (::10, ::20 ... ::200, the same digits read as
# hexadecimal), named as their IPv4 twins; every other address of it is silent.
# A link of IPv6 hosts for finding them through ff02::1: the test's qlink0
# (2001:db8:77::1 and 2001:db8:78::1) and four hosts behind a bridge (namespace
# "lan", which has no IPv6 itself): l1 2001:db8:77::11, l2 2001:db8:77::12 and
# 2001:db8:78::12, l3 2001:db8:77::13, which answers every echo twice (its
# kernel, and tests/peers/echotwice.py), l4 a link-local address only; named
# l1.qvx.test ... l3.qvx.test in the hosts file.
command -v nft >/dev/null || { echo "nft (nftables) is not installed" >&2; return 1; }
command -v nsenter >/dev/null || { echo "nsenter (util-linux) is not installed" >&2; return 1; }

new_ns sw || return 1
export QVX_SWEEP_NETNS
QVX_SWEEP_NETNS=$(ns_path sw)
# No rate limits; addresses usable at once (no duplicate address detection).
limits=(net.ipv4.icmp_ratelimit=0 net.ipv4.icmp_ratemask=0 net.ipv6.icmp.ratelimit=0 net.ipv6.icmp.ratemask=
  net.ipv6.conf.default.accept_dad=0 net.ipv6.conf.all.accept_dad=0)
sysctl -qw "${limits[@]}" net.ipv4.ping_group_range="0 2147483647" || return 1
in_ns sw sysctl -qw "${limits[@]}" || return 1
ip link add qsw0 type veth peer name qsw1 netns "${NS_PID[sw]}"
ip addr add 192.0.2.1/30 dev qsw0 && ip link set qsw0 up
in_ns sw ip addr add 192.0.2.2/30 dev qsw1 && in_ns sw ip link set qsw1 up
ip route add 198.51.100.0/24 via 192.0.2.2
ip -6 addr add 2001:db8:50::1/64 dev qsw0 nodad
in_ns sw ip -6 addr add 2001:db8:50::2/64 dev qsw1 nodad
ip -6 route add 2001:db8:51::/64 via 2001:db8:50::2
live=()
live6=()
for i in $(seq 10 10 200); do
  in_ns sw ip addr add 198.51.100.$i/32 dev lo
  in_ns sw ip -6 addr add 2001:db8:51::$i/128 dev lo nodad
  live+=(198.51.100.$i)
  live6+=(2001:db8:51::$i)
done
in_ns sw nft -f - <<NFT || return 1
table ip qvxsweep {
  chain pre {
    type filter hook prerouting priority 0; policy accept;
    ip daddr 198.51.100.0/24 ip daddr != { $(IFS=,; echo "${live[*]}") } drop
  }
}
table ip6 qvxsweep6 {
  chain pre {
    type filter hook prerouting priority 0; policy accept;
    ip6 daddr 2001:db8:51::/64 ip6 daddr != { $(IFS=,; echo "${live6[*]}") } drop
  }
}
NFT
# The link: each host's own namespace, its port on the bridge.
for n in lan l1 l2 l3 l4; do
  new_ns $n || return 1
  in_ns $n sysctl -qw "${limits[@]}" || return 1
done
in_ns lan sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
in_ns lan ip link add qbr0 type bridge && in_ns lan ip link set qbr0 up || return 1
ip link add qlink0 type veth peer name qlp0 netns "${NS_PID[lan]}"
in_ns lan ip link set qlp0 master qbr0 up
ip link set qlink0 up
ip -6 addr add 2001:db8:77::1/64 dev qlink0 nodad
ip -6 addr add 2001:db8:78::1/64 dev qlink0 nodad
for i in 1 2 3 4; do
  in_ns lan ip link add qlp$i type veth peer name eth0 netns "${NS_PID[l$i]}"
  in_ns lan ip link set qlp$i master qbr0 up
  in_ns l$i ip link set eth0 up
done
for i in 1 2 3; do in_ns l$i ip -6 addr add 2001:db8:77::1$i/64 dev eth0 nodad; done
in_ns l2 ip -6 addr add 2001:db8:78::12/64 dev eth0 nodad
nsenter --net="$(ns_path l3)" -- timeout 1800 python3 "$HERE/echotwice.py" "$PEER_TMP/echotwice.ready" &
PEER_PIDS+=($!)

{
  printf '127.0.0.1\tlocalhost\n'
  for i in $(seq 10 10 200); do printf '198.51.100.%s\th%s.qvx.test\n' "$i" "$i"; done
  for i in $(seq 10 10 200); do printf '2001:db8:51::%s\th%s.qvx.test\n' "$i" "$i"; done
  for i in 1 2 3; do printf '2001:db8:77::1%s\tl%s.qvx.test\n' "$i" "$i"; done
  printf '2001:db8:78::12\tl2.qvx.test\n'
} >"$PEER_TMP/hosts-sweep"
printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$PEER_TMP/resolv-sweep.conf"
printf 'hosts: files dns\n' >"$PEER_TMP/nsswitch-sweep.conf"
mount --bind "$PEER_TMP/hosts-sweep" /etc/hosts &&
  mount --bind "$PEER_TMP/resolv-sweep.conf" /etc/resolv.conf &&
  mount --bind "$PEER_TMP/nsswitch-sweep.conf" /etc/nsswitch.conf || return 1
ping -c 1 -W 2 198.51.100.10 >/dev/null || { echo "198.51.100.10 does not answer" >&2; return 1; }
ping -6 -c 1 -W 2 2001:db8:51::10 >/dev/null || { echo "2001:db8:51::10 does not answer" >&2; return 1; }
# The link is up once every host answers and the responder listens (bounded to 10 s).
for _ in $(seq 100); do
  [ -s "$PEER_TMP/echotwice.ready" ] && ping -6 -c 1 -W 1 2001:db8:77::13 >/dev/null && break
  sleep 0.1
done
for i in 1 2 3; do
  ping -6 -c 1 -W 2 2001:db8:77::1$i >/dev/null || { echo "2001:db8:77::1$i does not answer" >&2; return 1; }
done
