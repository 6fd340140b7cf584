# Opens ICMP datagram ("ping") sockets to every group in this namespace, as
# Debian desktops do: the echo service then takes its unprivileged path.
sysctl -qw net.ipv4.ping_group_range="0 2147483647"
