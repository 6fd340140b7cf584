# The sweep network of the IP scan tests. The test runs in the private
# namespace (192.0.2.1); namespace "sw" (192.0.2.2, new_ns of netns-run.sh;
# QVX_SWEEP_NETNS is its /proc entry, for nsenter --net) owns 20 live addresses of
# 198.51.100.0/24 (.10, .20 ... .200) and silently drops what goes to the other
# 234 (no ICMP back). ICMP rate limiting is off on both sides. The hosts file
# names the live addresses h10.qvx.test ... h200.qvx.test (reverse names come
# from it); the name server of resolv.conf does not exist, so nothing else
# resolves and no lookup leaves. ICMP datagram sockets are open to every group.
command -v nft >/dev/null || { echo "nft (nftables) is not installed" >&2; return 1; }
command -v nsenter >/dev/null || { echo "nsenter (util-linux) is not installed" >&2; return 1; }

new_ns sw || return 1
export QVX_SWEEP_NETNS
QVX_SWEEP_NETNS=$(ns_path sw)
sysctl -qw net.ipv4.icmp_ratelimit=0 net.ipv4.icmp_ratemask=0 net.ipv4.ping_group_range="0 2147483647"
in_ns sw sysctl -qw net.ipv4.icmp_ratelimit=0 net.ipv4.icmp_ratemask=0
ip link add qsw0 type veth peer name qsw1 netns "${NS_PID[sw]}"
ip addr add 192.0.2.1/30 dev qsw0 && ip link set qsw0 up
in_ns sw ip addr add 192.0.2.2/30 dev qsw1 && in_ns sw ip link set qsw1 up
ip route add 198.51.100.0/24 via 192.0.2.2
live=()
for i in $(seq 10 10 200); do
  in_ns sw ip addr add 198.51.100.$i/32 dev lo
  live+=(198.51.100.$i)
done
in_ns sw nft -f - <<NFT || return 1
table ip qvxsweep {
  chain pre {
    type filter hook prerouting priority 0; policy accept;
    ip daddr 198.51.100.0/24 ip daddr != { $(IFS=,; echo "${live[*]}") } drop
  }
}
NFT
{
  printf '127.0.0.1\tlocalhost\n'
  for i in $(seq 10 10 200); do printf '198.51.100.%s\th%s.qvx.test\n' "$i" "$i"; done
} >"$PEER_TMP/hosts-sweep"
printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$PEER_TMP/resolv-sweep.conf"
printf 'hosts: files dns\n' >"$PEER_TMP/nsswitch-sweep.conf"
mount --bind "$PEER_TMP/hosts-sweep" /etc/hosts &&
  mount --bind "$PEER_TMP/resolv-sweep.conf" /etc/resolv.conf &&
  mount --bind "$PEER_TMP/nsswitch-sweep.conf" /etc/nsswitch.conf || return 1
ping -c 1 -W 2 198.51.100.10 >/dev/null || { echo "198.51.100.10 does not answer" >&2; return 1; }
