#!/usr/bin/env python3
"""A name server on 127.0.0.1 that answers every PTR question with one name,
after a delay: the slow reverse lookup of the trace tests (dnsmasq forwards
one reverse zone to it). The answer has TTL 0, so that no cache keeps it and
every lookup is slow. Other questions get NXDOMAIN at once.

  slowptr.py PORT NAME DELAY_SECONDS READY_FILE [--lifetime S]
"""
import argparse
import socket
import struct
import threading
import time


def encode_name(name):
    out = b""
    for label in name.rstrip(".").split("."):
        out += bytes([len(label)]) + label.encode("ascii")
    return out + b"\0"


def question_end(message):
    # Header (12 bytes, RFC 1035 4.1.1), then one question: name, type, class.
    pos = 12
    while pos < len(message) and message[pos] != 0:
        pos += 1 + message[pos]
    return pos + 1 + 4


def answer(query, name):
    """The response, and whether it answers a PTR question."""
    if len(query) < 12:
        return None, False
    ident, flags = struct.unpack("!HH", query[:4])
    end = question_end(query)
    if end > len(query):
        return None, False
    qtype = struct.unpack("!H", query[end - 4:end - 2])[0]
    question = query[12:end]
    rd = flags & 0x0100
    if qtype != 12:
        return struct.pack("!HHHHHH", ident, 0x8000 | rd | 0x0080 | 3, 1, 0, 0, 0) + question, False
    rdata = encode_name(name)
    record = b"\xc0\x0c" + struct.pack("!HHIH", 12, 1, 0, len(rdata)) + rdata
    return struct.pack("!HHHHHH", ident, 0x8400 | rd | 0x0080, 1, 1, 0, 0) + question + record, True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("name")
    parser.add_argument("delay", type=float)
    parser.add_argument("ready")
    parser.add_argument("--lifetime", type=float, default=1800)
    args = parser.parse_args()
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", args.port))
    sock.settimeout(1.0)
    with open(args.ready, "w") as f:
        f.write("ready\n")
    end = time.monotonic() + args.lifetime
    while time.monotonic() < end:
        try:
            query, peer = sock.recvfrom(4096)
        except socket.timeout:
            continue
        response, is_ptr = answer(query, args.name)
        if response is None:
            continue
        threading.Timer(args.delay if is_ptr else 0, sock.sendto, (response, peer)).start()


if __name__ == "__main__":
    main()
