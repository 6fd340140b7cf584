# A link of 20 IPv6 hosts, for the IP scan benchmark's search through
# ff02::1: the test's qlk20 and hosts k1 ... k20 behind a bridge (namespace
# "lan20", which has no IPv6 itself), each with its link-local address only.
# No duplicate address detection, no ICMPv6 rate limits.
limits=(net.ipv6.icmp.ratelimit=0 net.ipv6.icmp.ratemask= net.ipv6.conf.default.accept_dad=0
  net.ipv6.conf.all.accept_dad=0)
sysctl -qw "${limits[@]}" || return 1
new_ns lan20 || return 1
in_ns lan20 sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
in_ns lan20 ip link add qbr20 type bridge && in_ns lan20 ip link set qbr20 up || return 1
ip link add qlk20 type veth peer name qlp0 netns "${NS_PID[lan20]}"
in_ns lan20 ip link set qlp0 master qbr20 up
ip link set qlk20 up
for i in $(seq 20); do
  new_ns k$i || return 1
  in_ns k$i sysctl -qw "${limits[@]}" || return 1
  in_ns lan20 ip link add qlp$i type veth peer name eth0 netns "${NS_PID[k$i]}"
  in_ns lan20 ip link set qlp$i master qbr20 up
  in_ns k$i ip link set eth0 up
done
# Up once every host has its link-local address (bounded to 10 s).
for i in $(seq 20); do
  for _ in $(seq 100); do
    in_ns k$i ip -6 addr show dev eth0 scope link | grep -q fe80 && break
    sleep 0.1
  done
done
