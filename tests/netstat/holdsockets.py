#!/usr/bin/env python3
"""Holds known sockets in the test's network namespace, prints "ready", and
keeps them until its standard input closes (at most 120 s):
  TCP  listener 127.0.0.1:7000 with three established pairs, one pair closed
       by the client first (TIME_WAIT) and one closed by the client only
       (FIN_WAIT2 / CLOSE_WAIT); listener 0.0.0.0:7001; two SO_REUSEPORT
       listeners on 127.0.0.1:7002; listener 203.0.113.9:8000 with one pair
  UDP  0.0.0.0:5353, 127.0.0.1:6000, 203.0.113.9:6002 unconnected;
       127.0.0.1:6001 connected to 127.0.0.1:6000
  TCP6 listener [::1]:7100 with two established pairs and one pair closed by
       the client first (TIME_WAIT); listener [::]:7101 (IPv6 only);
       listener [::]:7102 (both families) with one IPv4 client (an
       IPv4-mapped connection); listener [2001:db8::9]:8100 with one pair
  UDP6 [::1]:6100, [::]:6101, [2001:db8::9]:6102 unconnected; [::1]:6103
       connected to [::1]:6100
  and in bulk: listener [::1]:7300 with 120 established pairs, 60 UDP6
       sockets on [::1]:6300..6359
203.0.113.9 and 2001:db8::9 are added to loopback (the namespace is the
test's own)."""
import errno
import select
import socket
import subprocess
import sys
import time

subprocess.run(["ip", "addr", "add", "203.0.113.9/32", "dev", "lo"], check=False, stderr=subprocess.DEVNULL)
subprocess.run(["ip", "addr", "add", "2001:db8::9/128", "dev", "lo", "nodad"], check=False,
               stderr=subprocess.DEVNULL)
held = []


def wait_routable(address, seconds=5):
    """An added IPv6 address gets its local route a moment later."""
    deadline = time.monotonic() + seconds
    while True:
        probe = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)
        try:
            probe.connect((address, 9))  # a route lookup, nothing sent
            return
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.01)
        finally:
            probe.close()


wait_routable("2001:db8::9")


def listener(address, port, reuseport=False, family=socket.AF_INET, v6only=None):
    s = socket.socket(family)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    if v6only is not None:
        s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, v6only)
    if reuseport:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    s.bind((address, port))
    s.listen(16)
    held.append(s)
    return s


def pair(server, address, port, seconds=5):
    """A loaded machine may still report a just-added address unreachable: try again a while."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            client = socket.create_connection((address, port), timeout=5)
            break
        except OSError as error:
            if error.errno not in (errno.ENETUNREACH, errno.EADDRNOTAVAIL) or time.monotonic() > deadline:
                raise
            time.sleep(0.05)
    accepted, _ = server.accept()
    return client, accepted


def tcp_state(port, table="tcp"):
    """The kernel's state of the local port's socket(s) in /proc/net/tcp or tcp6."""
    with open("/proc/net/" + table) as f:
        return {line.split()[3] for line in f.readlines()[1:] if line.split()[1].endswith(":%04X" % port)}


main = listener("127.0.0.1", 7000)
for _ in range(3):
    held.extend(pair(main, "127.0.0.1", 7000))
listener("0.0.0.0", 7001)
listener("127.0.0.1", 7002, reuseport=True)
listener("127.0.0.1", 7002, reuseport=True)
other = listener("203.0.113.9", 8000)
held.extend(pair(other, "203.0.113.9", 8000))

closing_client, closing_server = pair(main, "127.0.0.1", 7000)
timewait_port = closing_client.getsockname()[1]
closing_client.close()
closing_server.close()
half_client, half_server = pair(main, "127.0.0.1", 7000)
half_port = half_client.getsockname()[1]
half_client.close()
held.append(half_server)

for address, port in (("0.0.0.0", 5353), ("127.0.0.1", 6000), ("203.0.113.9", 6002)):
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    u.bind((address, port))
    held.append(u)
connected = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
connected.bind(("127.0.0.1", 6001))
connected.connect(("127.0.0.1", 6000))
held.append(connected)

v6 = socket.AF_INET6
main6 = listener("::1", 7100, family=v6)
for _ in range(2):
    held.extend(pair(main6, "::1", 7100))
listener("::", 7101, family=v6, v6only=1)
dual = listener("::", 7102, family=v6, v6only=0)
held.extend(pair(dual, "127.0.0.1", 7102))
other6 = listener("2001:db8::9", 8100, family=v6)
held.extend(pair(other6, "2001:db8::9", 8100))
closing6_client, closing6_server = pair(main6, "::1", 7100)
timewait6_port = closing6_client.getsockname()[1]
closing6_client.close()
closing6_server.close()

for address, port in (("::1", 6100), ("::", 6101), ("2001:db8::9", 6102)):
    u = socket.socket(v6, socket.SOCK_DGRAM)
    u.bind((address, port))
    held.append(u)
bulk = listener("::1", 7300, family=v6)
for _ in range(120):
    held.extend(pair(bulk, "::1", 7300))
for port in range(6300, 6360):
    u = socket.socket(v6, socket.SOCK_DGRAM)
    u.bind(("::1", port))
    held.append(u)
connected6 = socket.socket(v6, socket.SOCK_DGRAM)
connected6.bind(("::1", 6103))
connected6.connect(("::1", 6100))
held.append(connected6)

# Loopback settles at once, but wait for the closing states to be reached.
deadline = time.monotonic() + 5
while time.monotonic() < deadline:
    if (tcp_state(timewait_port) == {"06"} and tcp_state(half_port) == {"05"}
            and tcp_state(timewait6_port, "tcp6") == {"06"}):
        break
    time.sleep(0.01)
else:
    print("closing states not reached", file=sys.stderr, flush=True)
    sys.exit(1)

print("ready", flush=True)
select.select([sys.stdin], [], [], 120)
