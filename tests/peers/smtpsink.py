#!/usr/bin/env python3
"""aiosmtpd on 127.0.0.1:25 keeping every mail transaction in a folder.

Each accepted message becomes three files named after a running number:
N.env ("helo NAME", "from ADDRESS", one "rcpt ADDRESS" per recipient, in order),
N.eml (the data exactly as received, dot-stuffing removed) and last N.done,
so a reader never sees a half-written transaction. The process ends by itself
after --lifetime seconds.
"""
import argparse
import itertools
import os
import time

from aiosmtpd.controller import Controller


class Keeper:
    def __init__(self, folder):
        self.folder = folder
        self.numbers = itertools.count(1)

    async def handle_DATA(self, server, session, envelope):
        n = next(self.numbers)
        base = os.path.join(self.folder, str(n))
        with open(base + ".env", "w") as env:
            env.write(f"helo {session.host_name}\n")
            env.write(f"from {envelope.mail_from}\n")
            for rcpt in envelope.rcpt_tos:
                env.write(f"rcpt {rcpt}\n")
        with open(base + ".eml", "wb") as eml:
            eml.write(envelope.original_content)
        open(base + ".done", "w").close()
        return "250 Message accepted for delivery"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--lifetime", type=float, default=1800)
    args = parser.parse_args()
    controller = Controller(Keeper(args.folder), hostname="127.0.0.1", port=25)
    controller.start()
    print("ready", flush=True)
    time.sleep(args.lifetime)
    controller.stop()


if __name__ == "__main__":
    main()
