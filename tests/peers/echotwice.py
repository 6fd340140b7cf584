#!/usr/bin/env python3
"""Answers every ICMPv6 echo request a second time, after the kernel's own
reply: the host of the link tests that answers twice. The reply goes to the
requester from the address the kernel picks, as the kernel's own does; the
kernel fills in the checksum. Writes "ready" to the file named on the command
line once it listens, and ends by itself after --lifetime seconds.
"""
import argparse
import select
import socket
import struct
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ready")
    parser.add_argument("--lifetime", type=float, default=1800)
    args = parser.parse_args()
    listen = socket.socket(socket.AF_INET6, socket.SOCK_RAW, socket.IPPROTO_ICMPV6)
    with open(args.ready, "w") as f:
        f.write("ready\n")
    end = time.monotonic() + args.lifetime
    while time.monotonic() < end:
        readable, _, _ = select.select([listen], [], [], 1.0)
        if not readable:
            continue
        message, sender = listen.recvfrom(65535)
        if len(message) >= 8 and message[0] == 128:
            ident, seq = struct.unpack("!HH", message[4:8])
            try:
                listen.sendto(struct.pack("!BBHHH", 129, 0, 0, ident, seq) + message[8:], sender)
            except OSError:
                pass  # no route back: the kernel did not answer either


if __name__ == "__main__":
    main()
