# Gives loopback a documentation address, 192.0.2.1, as a source that is not
# 127/8: the inetd's datagram services ignore requests from loopback sources.
ip addr add 192.0.2.1/32 dev lo
