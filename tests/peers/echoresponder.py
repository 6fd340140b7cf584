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

Replies and reports are sent with a header of our own (IPPROTO_RAW), so their
source address is whatever the case needs. The script writes "ready" to the
file named on the command line once it listens, and ends by itself after
--lifetime seconds.
"""
import argparse
import select
import socket
import struct
import threading
import time

BASE = "203.0.113."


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


class Responder:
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
        data = body[8:]
        case = int(dst.rsplit(".", 1)[1])
        if case == 129:
            if ident not in self.late_ids:
                self.late_ids.add(ident)
                threading.Timer(0.4, self.reply, (dst, src, ident, seq, data)).start()
        elif case == 130:
            self.reply(dst, src, ident, seq, data)
            self.reply(dst, src, ident, seq, data)
        elif case == 131:
            self.reply(BASE + "132", src, ident, seq, data)
        elif case == 133:
            self.report(dst, src, 12, 0, packet)
        elif case == 134:
            self.report(dst, src, 11, 1, packet)
        elif case == 135:
            self.report(dst, src, 4, 0, packet)
        elif case == 137:
            self.reply(dst, src, ident, seq, data, corrupt=True)

    def run(self, ready, lifetime):
        with open(ready, "w") as f:
            f.write("ready\n")
        end = time.monotonic() + lifetime
        while time.monotonic() < end:
            readable, _, _ = select.select([self.listen], [], [], 1.0)
            if readable:
                self.handle(self.listen.recv(65535))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ready")
    parser.add_argument("--lifetime", type=float, default=1800)
    args = parser.parse_args()
    Responder().run(args.ready, args.lifetime)


if __name__ == "__main__":
    main()
