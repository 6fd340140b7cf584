#!/usr/bin/env python3
"""Small TCP responders for the port scan tests, on 127.0.0.1.

  21   sends a greeting ending in CR LF, then keeps the connection open
  25   sends a greeting in two chunks 300 ms apart, the second without a line
       end, then keeps the connection open
  80   sends nothing and keeps the connection open
  200  never answers a connection attempt: its accept queue is kept full, so
       the system drops every new SYN and an attempt stays outstanding
  201  accepts and closes at once

Every accepted connection and every close seen from the client side is logged
as "accept <port>" / "close <port>" lines to the file named on the command
line, so a test can tell which ports were tried and that every connection was
closed. The process ends by itself after --lifetime seconds.
"""
import argparse
import asyncio
import socket

GREETING_21 = b"220 Quorvix test greeter\r\n"
CHUNKS_25 = [b"220-Quorvix chunked greeting\r\n", b"220 second chunk without line end"]


class Log:
    def __init__(self, path):
        self.file = open(path, "a", buffering=1)

    def write(self, line):
        self.file.write(line + "\n")


async def hold_open(port, log, reader, writer, chunks, gap):
    log.write(f"accept {port}")
    try:
        for i, chunk in enumerate(chunks):
            if i:
                await asyncio.sleep(gap)
            writer.write(chunk)
            await writer.drain()
        # Read until the client closes (or resets) the connection.
        while await reader.read(4096):
            pass
    except (ConnectionError, OSError):
        pass
    finally:
        log.write(f"close {port}")
        writer.close()


async def close_at_once(port, log, reader, writer):
    log.write(f"accept {port}")
    writer.close()


def tarpit(port):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(0)
    # One finished handshake that nobody accepts fills a queue of length 0.
    filler = socket.create_connection(("127.0.0.1", port))
    return listener, filler


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--lifetime", type=float, default=1800)
    args = parser.parse_args()
    log = Log(args.log)
    kept = tarpit(200)
    servers = [
        await asyncio.start_server(lambda r, w: hold_open(21, log, r, w, [GREETING_21], 0), "127.0.0.1", 21),
        await asyncio.start_server(lambda r, w: hold_open(25, log, r, w, CHUNKS_25, 0.3), "127.0.0.1", 25),
        await asyncio.start_server(lambda r, w: hold_open(80, log, r, w, [], 0), "127.0.0.1", 80),
        await asyncio.start_server(lambda r, w: close_at_once(201, log, r, w), "127.0.0.1", 201),
    ]
    print("ready", flush=True)
    await asyncio.sleep(args.lifetime)
    for server in servers:
        server.close()
    del kept


if __name__ == "__main__":
    asyncio.run(main())
