#!/usr/bin/env python3
"""Scripted time servers (RFC 868) for the time tests, each on an address of its own.

The fixed answers are counted from the tests' fake clock, 2024-03-01 12:00:00 UTC
(3918283200 seconds since 1900). TCP port 37:

  198.51.100.11  that time + 2 s, then closes
  198.51.100.12  that time - 1 s, then closes
  198.51.100.13  2040-01-01 00:00:00 UTC (past the 32-bit wrap of 2036), then closes
  198.51.100.14  accepts and never sends; holds the line until the client closes
  198.51.100.15  accepts and closes at once
  198.51.100.16  three bytes, then closes
  198.51.100.17  two bytes, two more 200 ms later, then closes
  198.51.100.18  four bytes, then holds the line until the client closes
  198.51.100.19  four bytes, four more 200 ms later, then closes

UDP port 37:

  198.51.100.21  answers the fake time, but from port 3737
  198.51.100.22  takes every datagram and never answers

Every connection a client closes is logged as "close <address>" to the file named
on the command line, so a test can tell that the client let go of a held line.
"""
import argparse
import asyncio
import socket
import struct

FAKE_NOW = 3918283200
AFTER_2036 = (2 * 2208988800) & 0xFFFFFFFF  # 2040-01-01 00:00:00 UTC


def word(value):
    return struct.pack("!I", value & 0xFFFFFFFF)


# address: (chunks, gap between chunks in seconds, hold the line afterwards)
TCP = {
    "198.51.100.11": ([word(FAKE_NOW + 2)], 0, False),
    "198.51.100.12": ([word(FAKE_NOW - 1)], 0, False),
    "198.51.100.13": ([word(AFTER_2036)], 0, False),
    "198.51.100.14": ([], 0, True),
    "198.51.100.15": ([], 0, False),
    "198.51.100.16": ([word(FAKE_NOW)[:3]], 0, False),
    "198.51.100.17": ([word(FAKE_NOW)[:2], word(FAKE_NOW)[2:]], 0.2, False),
    "198.51.100.18": ([word(FAKE_NOW)], 0, True),
    "198.51.100.19": ([word(FAKE_NOW), word(FAKE_NOW + 100)], 0.2, False),
}


async def serve(address, chunks, gap, hold, log, reader, writer):
    try:
        for i, chunk in enumerate(chunks):
            if i:
                await asyncio.sleep(gap)
            writer.write(chunk)
            await writer.drain()
        if hold:
            while await reader.read(4096):
                pass
            log.write(f"close {address}\n")
    except (ConnectionError, OSError):
        log.write(f"close {address}\n")
    finally:
        writer.close()


class WrongPort(asyncio.DatagramProtocol):
    """Answers on 37 from another port of the same address."""

    def __init__(self, address):
        self.sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sender.bind((address, 3737))

    def datagram_received(self, data, addr):
        self.sender.sendto(word(FAKE_NOW), addr)


class Silent(asyncio.DatagramProtocol):
    def datagram_received(self, data, addr):
        pass


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--lifetime", type=float, default=1800)
    args = parser.parse_args()
    log = open(args.log, "a", buffering=1)
    loop = asyncio.get_running_loop()
    servers = []
    for address, (chunks, gap, hold) in TCP.items():
        servers.append(
            await asyncio.start_server(
                lambda r, w, a=address, c=chunks, g=gap, h=hold: serve(a, c, g, h, log, r, w), address, 37
            )
        )
    await loop.create_datagram_endpoint(lambda: WrongPort("198.51.100.21"), local_addr=("198.51.100.21", 37))
    await loop.create_datagram_endpoint(Silent, local_addr=("198.51.100.22", 37))
    print("ready", flush=True)
    await asyncio.sleep(args.lifetime)


if __name__ == "__main__":
    asyncio.run(main())
