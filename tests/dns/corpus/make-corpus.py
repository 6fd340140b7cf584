#!/usr/bin/env python3
"""Writes the hand-made part of the DNS response corpus (valid-*, edge-*, bad-*).

Run from this folder. The fuzz-* files beside them are the fuzzer's own finds
(scripts/fuzz-dns.sh, then a -merge=1 pass), kept so every run replays them.
"""
import struct

Q = bytes.fromhex("04686f7374 076578616d706c65 0474657374 00 0001 0001")  # host.example.test A IN


def hdr(id_, flags, qd, an, ns=0, ar=0):
    return struct.pack(">6H", id_, flags, qd, an, ns, ar)


def a_rec(owner, ip, ttl=60):
    return owner + struct.pack(">HHIH", 1, 1, ttl, 4) + bytes(ip)


files = {
    "valid-a-single": hdr(1, 0x8580, 1, 1) + Q + a_rec(b"\xc0\x0c", [198, 51, 100, 7]),
    "valid-cname-then-a": hdr(2, 0x8180, 1, 2) + Q
    + bytes.fromhex("c00c 0005 0001 0000012c 0008 05616c696173 c011")
    + a_rec(b"\xc0\x2f", [198, 51, 100, 8]),
    "valid-nxdomain": hdr(3, 0x8183, 1, 0) + Q,
    "edge-qd-zero": hdr(4, 0x8180, 0, 1) + a_rec(b"\x00", [203, 0, 113, 1]),
    "edge-many-a-to-512": hdr(5, 0x8180, 1, 40) + Q + a_rec(b"\xc0\x0c", [192, 0, 2, 1]) * 40,
    "edge-an-65535": hdr(6, 0x8180, 1, 65535) + Q + a_rec(b"\xc0\x0c", [192, 0, 2, 2]),
    "edge-qd-65535": hdr(7, 0x8180, 65535, 1) + Q * 3,
    "edge-ttl-negative": hdr(8, 0x8180, 1, 1) + Q + a_rec(b"\xc0\x0c", [192, 0, 2, 3], 0xFFFFFFFF),
    "edge-over-512": hdr(9, 0x8180, 1, 60) + Q + a_rec(b"\xc0\x0c", [192, 0, 2, 4]) * 60,
    "ignored-short-11": hdr(10, 0x8180, 0, 0)[:11],
    "ignored-qr-clear": hdr(11, 0x0100, 1, 1) + Q + a_rec(b"\xc0\x0c", [192, 0, 2, 5]),
    "bad-pointer-self": hdr(12, 0x8180, 1, 1) + Q + a_rec(b"\xc0\x23", [192, 0, 2, 6]),
    "bad-pointer-loop-two": hdr(13, 0x8180, 1, 1) + Q + a_rec(b"\x01x\xc0\x23", [192, 0, 2, 7]),
    "bad-pointer-forward": hdr(14, 0x8180, 1, 1) + Q + a_rec(b"\xc1\xff", [192, 0, 2, 8]),
    "bad-pointer-half": hdr(15, 0x8180, 1, 1) + Q + b"\xc0",
    "bad-label-0x40": hdr(16, 0x8180, 1, 1) + Q + a_rec(b"\x41x\x00", [192, 0, 2, 9]),
    "bad-label-past-end": hdr(17, 0x8180, 1, 1) + Q + b"\x3fabc",
    "bad-rdlength-past-end": hdr(18, 0x8180, 1, 1) + Q + bytes.fromhex("c00c 0001 0001 0000003c ffff c000"),
    "bad-mx-empty-rdata": hdr(19, 0x8180, 1, 1) + Q + bytes.fromhex("c00c 000f 0001 0000003c 0000"),
    "bad-ptr-name-escapes": hdr(20, 0x8180, 1, 2) + Q
    + bytes.fromhex("c00c 000c 0001 0000003c 0001 05") + a_rec(b"\xc0\x0c", [192, 0, 2, 10]),
    "bad-name-too-long": hdr(21, 0x8180, 1, 1)
    + (b"\x3f" + b"y" * 63) * 5 + b"\x00\x00\x01\x00\x01" + a_rec(b"\xc0\x0c", [192, 0, 2, 11]),
    # Every pointer jumps one label back: the longest legal chain in a small message.
    "edge-pointer-chain": hdr(22, 0x8180, 0, 1)
    + b"\x01a\x00"
    + b"".join(b"\x01b" + struct.pack(">H", 0xC000 | (12 if i == 0 else 15 + 4 * (i - 1))) for i in range(40))
    + a_rec(struct.pack(">H", 0xC000 | (15 + 4 * 39)), [192, 0, 2, 12]),
    "bad-header-only-counts": hdr(23, 0x8180, 3, 3, 3, 3),
}

for name, data in files.items():
    with open(name + ".bin", "wb") as f:
        f.write(data)
