#!/usr/bin/env python3
"""TCP peers for the port scan engine tests, on 127.0.0.1.

  6000-6019  each sends 16 KiB blocks without end, as fast as the client
             reads, until the client closes (any streaming service, not only
             chargen)
  7000-7099  each accepts and keeps the connection open without sending:
             a host with many open ports
  7200       greets 50 ms after it accepts ("220 late greeter ready" CR LF),
             then keeps the connection open: a server that is a little slow
             to speak

The process ends by itself after --lifetime seconds.
"""
import argparse
import asyncio

BLOCK = (b"stream " + b"s" * 56 + b"\n") * 256


async def stream(reader, writer):
    try:
        while True:
            writer.write(BLOCK)
            await writer.drain()
    except (ConnectionError, OSError):
        pass
    finally:
        writer.close()


async def hold(reader, writer):
    try:
        while await reader.read(4096):
            pass
    except (ConnectionError, OSError):
        pass
    finally:
        writer.close()


LATE_GREETING = b"220 late greeter ready\r\n"


async def greet_late(reader, writer):
    try:
        await asyncio.sleep(0.05)
        writer.write(LATE_GREETING)
        await writer.drain()
        while await reader.read(4096):
            pass
    except (ConnectionError, OSError):
        pass
    finally:
        writer.close()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lifetime", type=float, default=1800)
    args = parser.parse_args()
    servers = []
    for port in range(6000, 6020):
        servers.append(await asyncio.start_server(stream, "127.0.0.1", port, reuse_address=True))
    for port in range(7000, 7100):
        servers.append(await asyncio.start_server(hold, "127.0.0.1", port, reuse_address=True, backlog=64))
    servers.append(await asyncio.start_server(greet_late, "127.0.0.1", 7200, reuse_address=True))
    print("ready", flush=True)
    await asyncio.sleep(args.lifetime)
    for server in servers:
        server.close()


if __name__ == "__main__":
    asyncio.run(main())
