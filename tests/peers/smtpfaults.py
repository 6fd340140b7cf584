#!/usr/bin/env python3
"""Scripted SMTP servers that misbehave on purpose, each on port 25 of its own
loopback address, so a test picks the behaviour by the server it names:

  127.0.0.20  greets with "554 No service here" and reads until the client closes
  127.0.0.21  a willing server: a three-line greeting and multi-line HELO reply,
              250 to MAIL and RCPT, 354 to DATA, 250 to the lone "." and 221
              to QUIT (then closes); every line received is logged
  127.0.0.22  greets, then never answers anything
  127.0.0.23  greets with one line of 5000 bytes without a line end
  127.0.0.24  greets, answers HELO, then sends "421 Shutting down" unasked and
              closes
  127.0.0.25  accepts and never sends a byte (also on port 139: a session
              service that never answers)
  127.0.0.26  greets with a multi-line reply that never ends ("220-" lines
              as fast as the client reads them, for at most 60 s)

Every line received is logged to the file named on the command line as
"A N HEX" (server address, connection number, the line's bytes without CR LF),
and "A N close" once the client has gone. The process ends by itself after
--lifetime seconds.
"""
import argparse
import asyncio
import itertools

COUNTER = itertools.count(1)


class Log:
    def __init__(self, path):
        self.file = open(path, "a", buffering=1)

    def write(self, text):
        self.file.write(text + "\n")


async def lines(reader):
    while True:
        line = await reader.readline()
        if not line:
            return
        yield line.rstrip(b"\r\n")


async def serve(addr, log, reader, writer):
    n = next(COUNTER)
    send = writer.write
    try:
        if addr == "127.0.0.20":
            send(b"554 No service here\r\n")
        elif addr == "127.0.0.21":
            send(b"220-qvx.test willing server\r\n220-second line\r\n220 ready\r\n")
        elif addr == "127.0.0.22":
            send(b"220 silent after this\r\n")
        elif addr == "127.0.0.23":
            send(b"220 " + b"x" * 4996)
        elif addr == "127.0.0.24":
            send(b"220 leaving soon\r\n")
        elif addr == "127.0.0.26":
            deadline = asyncio.get_running_loop().time() + 60
            while asyncio.get_running_loop().time() < deadline:
                send(b"220-and more of the greeting\r\n" * 64)
                await writer.drain()
        await writer.drain()
        in_data = False
        async for line in lines(reader):
            log.write(f"{addr} {n} {line.hex()}")
            if addr != "127.0.0.21" and addr != "127.0.0.24":
                continue
            if in_data:
                if line == b".":
                    in_data = False
                    send(b"250 queued\r\n")
            else:
                verb = line[:4].upper()
                if verb == b"HELO" and addr == "127.0.0.24":
                    send(b"250 hello\r\n")
                    await writer.drain()
                    send(b"421 Shutting down\r\n")
                    await writer.drain()
                    break
                elif verb == b"HELO":
                    send(b"250-qvx.test\r\n250-PIPELINING\r\n250 8BITMIME\r\n")
                elif verb == b"DATA":
                    in_data = True
                    send(b"354 go ahead\r\n")
                elif verb == b"QUIT":
                    send(b"221 bye\r\n")
                    await writer.drain()
                    break
                else:
                    send(b"250 ok\r\n")
            await writer.drain()
    except (ConnectionError, OSError):
        pass
    finally:
        log.write(f"{addr} {n} close")
        writer.close()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--lifetime", type=float, default=1800)
    args = parser.parse_args()
    log = Log(args.log)
    servers = []
    for last in range(20, 27):
        addr = f"127.0.0.{last}"
        servers.append(await asyncio.start_server(lambda r, w, a=addr: serve(a, log, r, w), addr, 25))
    servers.append(await asyncio.start_server(lambda r, w: serve("127.0.0.25", log, r, w), "127.0.0.25", 139))
    print("ready", flush=True)
    await asyncio.sleep(args.lifetime)


asyncio.run(main())
