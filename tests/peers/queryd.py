#!/usr/bin/env python3
"""Scripted one-line query servers (there is no whois server in Debian), each
on the whois port 43 and the finger port 79 of its own loopback address, so a
test picks the behaviour by the server it names:

  127.0.0.2       reads the query line, answers in several chunks 150 ms apart
                  with mixed line ends (CR LF, LF, a lone CR, a CR LF split
                  across two chunks, a line split across two chunks, a byte
                  above 127, a last line without line end), then closes
  127.0.0.3       reads the query line and closes without sending anything
  127.0.0.4       reads the query line, sends one line (nothing when the
                  query is "silent") and never closes
  127.0.0.5       reads the query line and floods: lines of 64 characters
                  until the client closes (at most FLOOD_LIMIT bytes)
  127.0.0.7       as 127.0.0.5, but one endless line without any line end
  127.0.0.8       reads the query line, answers in UTF-8 in chunks 150 ms apart,
                  with characters of two and three bytes split across chunks,
                  then closes
  127.0.0.9       reads the query line, answers with terminal control sequences
                  (a title change, a screen clear, a C1 control in UTF-8), then closes
  127.0.0.4:53    (UDP) a DNS server that reads every question and never answers
  198.51.100.7    as 127.0.0.2 (the address that the test DNS server gives
                  host.qvx.test), when that address is on the loopback device
  2001:db8::43    as 127.0.0.2, over IPv6, when that address is on the
                  loopback device

Each connection is logged to the file named on the command line: "accept A:P",
"query A:P HEX" (the exact bytes received up to and including the first LF, or
up to the client's close), "close A:P" once the client has closed or reset the
connection. The process ends by itself after --lifetime seconds.
"""
import argparse
import asyncio
import socket

CHUNKS = [
    b"Domain Name: QVX.TEST\r\nRegistrar: Quorvix Te",
    b"st Registry\nStatus: active\r",
    b"\nCreated: 2026-01-01\rUpdated: 2026-06-01\r\n",
    b"Contact: Caf\xe9 R\xe9seau\r\nTail without line end",
]
UTF8_CHUNKS = [
    b"Nom: Caf\xc3",
    b"\xa9 R\xc3\xa9seau \xe2\x82",
    b"\xac\r\nFin",
]
HOSTILE = b"Title: \x1b]0;owned\x07set\r\nClear: \x1b[2J\x1b[H\tdone\r\nC1: \xc2\x9b31m\r\n"
HOLD_LINE = b"Hold: this server keeps the connection open\r\n"
FLOOD_LINE = b"Flood: " + b"x" * 55 + b"\r\n"
FLOOD_LIMIT = 256 * 1024 * 1024


class Log:
    def __init__(self, path):
        self.file = open(path, "a", buffering=1)

    def write(self, line):
        self.file.write(line + "\n")


async def read_query(reader):
    """The bytes up to and including the first LF, or all until the close."""
    data = b""
    try:
        while b"\n" not in data and len(data) < 65536:
            part = await asyncio.wait_for(reader.read(4096), 10)
            if not part:
                break
            data += part
    except (asyncio.TimeoutError, ConnectionError, OSError):
        pass
    return data


async def until_closed(reader):
    try:
        while await reader.read(4096):
            pass
    except (ConnectionError, OSError):
        pass


async def serve(kind, name, log, reader, writer):
    log.write(f"accept {name}")
    sock = writer.get_extra_info("socket")
    if sock is not None:
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    query = await read_query(reader)
    log.write(f"query {name} {query.hex()}")
    try:
        if kind in ("chunks", "utf8"):
            for i, chunk in enumerate(CHUNKS if kind == "chunks" else UTF8_CHUNKS):
                if i:
                    await asyncio.sleep(0.15)
                writer.write(chunk)
                await writer.drain()
        elif kind == "hostile":
            writer.write(HOSTILE)
            await writer.drain()
        elif kind == "hold":
            if query != b"silent\n":
                writer.write(HOLD_LINE)
                await writer.drain()
            await until_closed(reader)
        elif kind in ("flood", "flood-one-line"):
            sent = 0
            block = FLOOD_LINE * 256 if kind == "flood" else b"x" * 16384
            while sent < FLOOD_LIMIT:
                writer.write(block)
                await writer.drain()
                sent += len(block)
    except (ConnectionError, OSError):
        pass
    finally:
        log.write(f"close {name}")
        writer.close()


def have_address(addr):
    family = socket.AF_INET6 if ":" in addr else socket.AF_INET
    probe = socket.socket(family, socket.SOCK_STREAM)
    try:
        probe.bind((addr, 0))
        return True
    except OSError:
        return False
    finally:
        probe.close()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--lifetime", type=float, default=1800)
    args = parser.parse_args()
    log = Log(args.log)
    kinds = {
        "127.0.0.2": "chunks",
        "127.0.0.3": "silent",
        "127.0.0.4": "hold",
        "127.0.0.5": "flood",
        "127.0.0.7": "flood-one-line",
        "127.0.0.8": "utf8",
        "127.0.0.9": "hostile",
    }
    if have_address("198.51.100.7"):
        kinds["198.51.100.7"] = "chunks"
    if have_address("2001:db8::43"):
        kinds["2001:db8::43"] = "chunks"
    servers = []
    for addr, kind in kinds.items():
        for port in (43, 79):
            name = f"[{addr}]:{port}" if ":" in addr else f"{addr}:{port}"
            servers.append(
                await asyncio.start_server(
                    lambda r, w, k=kind, n=name: serve(k, n, log, r, w), addr, port, reuse_address=True
                )
            )
    silent_dns = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    silent_dns.bind(("127.0.0.4", 53))
    loop = asyncio.get_running_loop()
    loop.add_reader(silent_dns.fileno(), lambda: silent_dns.recvfrom(4096))
    print("ready", flush=True)
    await asyncio.sleep(args.lifetime)
    for server in servers:
        server.close()


if __name__ == "__main__":
    asyncio.run(main())
