# Closes ICMP datagram ("ping") sockets to every group again after a peer that
# opened them (peer-pingsweep.sh): the echo service then takes its raw path,
# as root, or none without CAP_NET_RAW.
sysctl -qw net.ipv4.ping_group_range="1 0"
