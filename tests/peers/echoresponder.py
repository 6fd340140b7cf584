#!/usr/bin/env python3
"""Scripted ICMP echo responder for the ICMP tests, run in a namespace whose
kernel does not answer echoes itself (net.ipv4.icmp_echo_ignore_all=1).

Each destination address behaves in its own way (203.0.113.x):

  129  late: the first request of every identifier is answered 400 ms late,
       later ones not at all
  130  duplicate: every request is answered twice
  131  wrong source: the reply comes from 203.0.113.132 instead
  133  parameter problem (type 12) about the request
  134  fragment reassembly time exceeded (type 11 code 1)
  135  source quench (type 4)
  137  a reply with a corrupted checksum, nothing else

The same cases over ICMPv6 (2001:db8:113::x, net.ipv6.icmp.echo_ignore_all=1),
numbered alike: 129 late, 130 duplicate, 131 wrong source (from ::132),
133 parameter problem (type 4 code 0), 134 fragment reassembly time exceeded
(type 3 code 1), 137 a reply with a corrupted checksum; and reports that only
ICMPv6 has: 135 destination unreachable, beyond scope of source address
(type 1 code 2), 136 destination unreachable with code 7 (error in source
routing header).

IPv4 replies and reports are sent with a header of our own (IPPROTO_RAW), so
their source address is whatever the case needs; IPv6 ones go out of an ICMPv6
socket from the address the case names (the kernel fills in the checksum),
except the corrupted one, which is built whole. The script writes "ready" to
the file named on the command line once it listens, and ends by itself after
--lifetime seconds.
"""
import argparse
import select
import socket
import struct
import threading
import time

BASE = "203.0.113."
BASE6 = "2001:db8:113::"
IPV6_RECVPKTINFO = 49
IPV6_PKTINFO = 50


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack(f"!{len(data) // 2}H", data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def icmp(type_, code, rest, body):
    header = struct.pack("!BBH4s", type_, code, 0, rest)
    return header[:2] + struct.pack("!H", checksum(header + body)) + header[4:] + body


def ip_packet(src, dst, payload):
    # Total length and header checksum are filled in by the kernel.
    header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 0, 0, 0, 64, socket.IPPROTO_ICMP, 0,
                         socket.inet_aton(src), socket.inet_aton(dst))
    return header + payload


# The reports of each family, by case: ICMP (RFC 792) and ICMPv6 (RFC 4443) types and codes.
REPORTS = {4: {133: (12, 0), 134: (11, 1), 135: (4, 0)},
           6: {133: (4, 0), 134: (3, 1), 135: (1, 2), 136: (1, 7)}}


def respond(responder, case, other_source, src, dst, ident, seq, data, report):
    """What each case does with a request to `dst` from `src`, in either family."""
    reports = REPORTS[responder.family]
    if case == 129:
        if ident not in responder.late_ids:
            responder.late_ids.add(ident)
            threading.Timer(0.4, responder.reply, (dst, src, ident, seq, data)).start()
    elif case == 130:
        responder.reply(dst, src, ident, seq, data)
        responder.reply(dst, src, ident, seq, data)
    elif case == 131:
        responder.reply(other_source, src, ident, seq, data)
    elif case in reports:
        report(*reports[case])
    elif case == 137:
        responder.corrupt_reply(dst, src, ident, seq, data)


class Responder:
    family = 4

    def __init__(self):
        self.listen = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
        self.send_sock = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)
        self.lock = threading.Lock()
        self.late_ids = set()

    def send(self, src, dst, message):
        with self.lock:
            self.send_sock.sendto(ip_packet(src, dst, message), (dst, 0))

    def reply(self, src, dst, ident, seq, data, corrupt=False):
        message = bytearray(icmp(0, 0, struct.pack("!HH", ident, seq), data))
        if corrupt:
            message[2] ^= 0x5A
        self.send(src, dst, bytes(message))

    def report(self, src, dst, type_, code, original):
        # The request's IP header and the first 8 bytes of its payload (RFC 792).
        ihl = (original[0] & 0x0F) * 4
        self.send(src, dst, icmp(type_, code, b"\0\0\0\0", original[:ihl + 8]))

    def handle(self, packet):
        ihl = (packet[0] & 0x0F) * 4
        src = socket.inet_ntoa(packet[12:16])
        dst = socket.inet_ntoa(packet[16:20])
        body = packet[ihl:]
        if len(body) < 8 or body[0] != 8 or not dst.startswith(BASE):
            return
        ident, seq = struct.unpack("!HH", body[4:8])
        respond(self, int(dst.rsplit(".", 1)[1]), BASE + "132", src, dst, ident, seq, body[8:],
                lambda type_, code: self.report(dst, src, type_, code, packet))

    def corrupt_reply(self, src, dst, ident, seq, data):
        self.reply(src, dst, ident, seq, data, corrupt=True)


def checksum6(src, dst, message):
    # The IPv6 pseudo-header (RFC 8200 8.1): addresses, length, next header 58.
    pseudo = (socket.inet_pton(socket.AF_INET6, src) + socket.inet_pton(socket.AF_INET6, dst) +
              struct.pack("!IxxxB", len(message), socket.IPPROTO_ICMPV6))
    return checksum(pseudo + message)


class Responder6:
    family = 6

    def __init__(self):
        self.listen = socket.socket(socket.AF_INET6, socket.SOCK_RAW, socket.IPPROTO_ICMPV6)
        self.listen.setsockopt(socket.IPPROTO_IPV6, IPV6_RECVPKTINFO, 1)
        self.send_raw = socket.socket(socket.AF_INET6, socket.SOCK_RAW, socket.IPPROTO_RAW)
        self.lock = threading.Lock()
        self.late_ids = set()

    def send(self, src, dst, message):
        # From `src`, one of this namespace's addresses; the kernel sums it.
        info = socket.inet_pton(socket.AF_INET6, src) + struct.pack("@I", 0)
        with self.lock:
            self.listen.sendmsg([message], [(socket.IPPROTO_IPV6, IPV6_PKTINFO, info)], 0, (dst, 0))

    def reply(self, src, dst, ident, seq, data):
        self.send(src, dst, struct.pack("!BBHHH", 129, 0, 0, ident, seq) + data)

    def corrupt_reply(self, src, dst, ident, seq, data):
        message = bytearray(struct.pack("!BBHHH", 129, 0, 0, ident, seq) + data)
        message[2:4] = struct.pack("!H", checksum6(src, dst, bytes(message)) ^ 0x5A5A)
        header = struct.pack("!IHBB", 6 << 28, len(message), socket.IPPROTO_ICMPV6, 64)
        packet = header + socket.inet_pton(socket.AF_INET6, src) + socket.inet_pton(socket.AF_INET6, dst)
        with self.lock:
            self.send_raw.sendto(packet + bytes(message), (dst, 0))

    def report(self, src, dst, type_, code, request, request_src, request_dst):
        # The invoking packet as it arrived: its IPv6 header, then the request (RFC 4443 2.4).
        header = struct.pack("!IHBB", 6 << 28, len(request), socket.IPPROTO_ICMPV6, 64)
        quoted = (header + socket.inet_pton(socket.AF_INET6, request_src) +
                  socket.inet_pton(socket.AF_INET6, request_dst) + request)
        self.send(src, dst, struct.pack("!BBHI", type_, code, 0, 0) + quoted[:1232])

    def handle(self, message, ancillary, sender):
        if len(message) < 8 or message[0] != 128:
            return
        dst = None
        for level, kind, value in ancillary:
            if level == socket.IPPROTO_IPV6 and kind == IPV6_PKTINFO:
                dst = socket.inet_ntop(socket.AF_INET6, value[:16])
        if not dst or not dst.startswith(BASE6):
            return
        src = sender[0]
        ident, seq = struct.unpack("!HH", message[4:8])
        respond(self, int(dst[len(BASE6):]), BASE6 + "132", src, dst, ident, seq, message[8:],
                lambda type_, code: self.report(dst, src, type_, code, message, src, dst))

def run(ready, lifetime):
    four, six = Responder(), Responder6()
    with open(ready, "w") as f:
        f.write("ready\n")
    end = time.monotonic() + lifetime
    while time.monotonic() < end:
        readable, _, _ = select.select([four.listen, six.listen], [], [], 1.0)
        if four.listen in readable:
            four.handle(four.listen.recv(65535))
        if six.listen in readable:
            message, ancillary, _, sender = six.listen.recvmsg(65535, 256)
            six.handle(message, ancillary, sender)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ready")
    parser.add_argument("--lifetime", type=float, default=1800)
    args = parser.parse_args()
    run(args.ready, args.lifetime)


if __name__ == "__main__":
    main()
