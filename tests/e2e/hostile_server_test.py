#!/usr/bin/python3
"""The real client against a server that misbehaves, and against bad set-ups: it never crashes, and
it ends with the status its start-up and network thread give, or goes on drawing what it received.

The server side is this script, listening on 127.0.0.1:3003; the client runs in a private Xvfb
display from a scratch folder that holds its Config.txt and pictures.

Usage: hostile_server_test.py --bin DIR   (DIR holds client, Config.txt and image/)
"""
import argparse
import os
import random
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from match_test import Client, Failure, Xvfb, check, wait_until  # noqa: E402

PORT = 3003


def listen():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", PORT))
    server.listen(10)
    server.settimeout(20)
    return server


def record(cells, result, zone_id=0, changed=1):
    return struct.pack("<203i", zone_id, *cells, changed, result)


def garbage_cells(rng):
    choices = [255, 0, 3, 6, 7, 254, 256, -1, -2**31, 2**31 - 1, 1000]
    return [rng.choice(choices) for _ in range(200)]


class Case:
    def __init__(self, bin_dir, xvfb, work, config="127.0.0.1\n", pictures=True):
        self.folder = tempfile.mkdtemp(dir=work)
        shutil.copy(os.path.join(bin_dir, "client"), self.folder)
        if config is not None:
            with open(os.path.join(self.folder, "Config.txt"), "w", newline="") as f:
                f.write(config)
        if pictures:
            shutil.copytree(os.path.join(bin_dir, "image"), os.path.join(self.folder, "image"))
        self.client = Client("client", [os.path.join(self.folder, "client")], self.folder,
                             (50, 50, 800, 600), xvfb, self.folder)

    def status_within(self, seconds):
        return self.client.wait_exit(seconds)


def expect_status(name, case, status, seconds=30):
    got = case.status_within(seconds)
    check(got == status, "%s: the client ended with %s, not %s:\n%s" % (name, got, status, case.client.stderr()[-2000:]))
    print("ok: %s (status %d)" % (name, got))
    # The X server forgets a window of an ended client a moment later; the next case must not
    # find this one.
    wait_until(lambda: not case.client.xdotool("search", "--name", "^dx9$"), 10,
               "%s: the ended client's window stayed" % name)


def run(bin_dir):
    rng = random.Random(3003)
    xvfb = Xvfb()
    work = tempfile.mkdtemp()
    try:
        # Set-ups that give no connection end the client with status 1, without a message.
        for name, config in (("no Config.txt", None), ("empty Config.txt", ""),
                             ("an address that does not convert", "not.an.address\n"),
                             ("no server listening", "127.0.0.1\n")):
            expect_status(name, Case(bin_dir, xvfb, work, config=config), 1)

        server = listen()
        try:
            # The server closes before the speed byte: status 0.
            case = Case(bin_dir, xvfb, work, config="127.0.0.1\r\n")
            conn, _ = server.accept()
            conn.close()
            expect_status("closed before the speed byte (Windows line end in Config.txt)", case, 0)

            # The server closes after the speed byte: the start-up goes on, the match starts
            # alone, and the first send that fails ends the client with status 0.
            case = Case(bin_dir, xvfb, work)
            conn, _ = server.accept()
            conn.sendall(b"\x00")
            conn.close()
            expect_status("closed after the speed byte", case, 0)

            # Garbage records of every kind, a record cut short, then a close: the client draws
            # what it received, keeps running, and ends with status 0 once a send fails.
            case = Case(bin_dir, xvfb, work, pictures=False)
            conn, _ = server.accept()
            conn.sendall(b"\x7f" + struct.pack("<i", -12345))
            for _ in range(40):
                conn.sendall(record(garbage_cells(rng), rng.choice([0, 1, 2, 3, -1, 2**31 - 1]),
                                    zone_id=rng.randrange(-5, 5), changed=rng.randrange(-5, 5)))
                time.sleep(0.02)
            conn.sendall(os.urandom(812 * 5 + 300))
            case.client.find_window(20)
            time.sleep(1.0)
            check(case.client.process.poll() is None, "the client ended on garbage records")
            shot = case.client.screenshot()
            check(shot.getpixel((400, 300)) == (20, 20, 20), "the client stopped drawing after garbage records")
            conn.sendall(record([255] * 200, 0)[:500])
            conn.close()
            expect_status("garbage, a cut record, then a close", case, 0)

            # A well-behaved server with missing pictures: the game still runs and closes with 0.
            case = Case(bin_dir, xvfb, work, pictures=False)
            conn, _ = server.accept()
            conn.sendall(b"\x00" + struct.pack("<i", 0))
            case.client.find_window(20)
            received = wait_until(lambda: conn.recv(812 * 4), 5, "no record came from the client")
            check(len(received) > 0, "no record came from the client")
            status = case.client.close_and_wait(60)
            check(status == 0, "missing pictures: the client ended with %s after its window was closed" % status)
            print("ok: missing pictures, window closed (status 0)")
            conn.close()
        finally:
            server.close()
    finally:
        xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    args = parser.parse_args()
    try:
        run(os.path.abspath(args.bin))
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
