#!/usr/bin/python3
"""The real client against a server that misbehaves, and against bad set-ups: it never crashes, and
it ends with the status its start-up and network thread give, or goes on drawing what it received:
a known record sent after garbage is drawn on the right.

The server side is this script, listening on 127.0.0.1:3003; the client runs in a private Xvfb
display from a scratch folder that holds its Config.txt and pictures.

Usage: hostile_server_test.py --bin DIR   (DIR holds client, Config.txt and image/)
"""
import os
import random
import shutil
import subprocess
import tempfile
import time

from harness import (EMPTY, RECORD_BYTES, Client, Xvfb, check, opponent_grid, pack_record,
                     wait_until, shows_play)
from harness.entry import test_main
from harness.peer import ScriptedServer


# A well of three bottom rows, in storage order (bottom row first), and the cells the client must
# draw for it on the right, as board rows 17 to 19 (top first).
E = EMPTY
KNOWN_CELLS = ([0, 1, 2, 3, 4, 5, 6, 0, 1, 2] +
               [6, 5, 4, 3, 2, E, E, E, E, E] +
               [E, E, E, E, E, E, E, E, E, 3] +
               [E] * 170)
KNOWN_DRAWN = [
    [None, None, None, None, None, None, None, None, None, 3],
    [6, 5, 4, 3, 2, None, None, None, None, None],
    [0, 1, 2, 3, 4, 5, 6, 0, 1, 2],
]


def garbage_cells(rng):
    choices = [255, 0, 3, 6, 7, 254, 256, -1, -2**31, 2**31 - 1, 1000]
    return [rng.choice(choices) for _ in range(200)]


class Case:
    def __init__(self, bin_dir, xvfb, work, config="127.0.0.1\n", pictures=True):
        self.folder = tempfile.mkdtemp(dir=work)
        shutil.copy(os.path.join(bin_dir, "client"), self.folder)
        if config is not None:
            with open(os.path.join(self.folder, "Config.txt"), "w", newline="", encoding="utf-8") as f:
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
    window_gone(name, case)


def window_gone(name, case):
    # The X server forgets a window of an ended client a moment later; the next case must not
    # find this one.
    wait_until(lambda: not case.client.xdotool("search", "--name", "^dx9$"), 10,
               "%s: the ended client's window stayed" % name)


def first_frame(case, seconds=20):
    case.client.find_window(seconds)
    wait_until(lambda: shows_play(case.client.screenshot()), seconds,
               "the client never presented a frame")


def run(bin_dir):
    rng = random.Random(3003)
    xvfb = Xvfb()
    work = tempfile.mkdtemp()
    try:
        # Set-ups that give no connection end the client with status 1, without a message. (A
        # host name that is not found is a case of server_names_test.py, whose namespace has no
        # DNS server to ask.)
        for name, config in (("no Config.txt", None), ("empty Config.txt", ""),
                             ("an address that does not convert", "192.168.1.300\n"),
                             ("no server listening", "127.0.0.1\n")):
            expect_status(name, Case(bin_dir, xvfb, work, config=config), 1)

        with ScriptedServer() as server:
            # The server takes the client on and sends nothing: the client waits for its speed
            # byte with its window served, and closing the window ends it with status 0.
            case = Case(bin_dir, xvfb, work)
            conn = server.accept(20)
            case.client.find_window(20)
            status = case.client.close_and_wait(60)
            check(status == 0, "no speed byte: the client ended with %s after its window was closed" % status)
            print("ok: no speed byte, window closed (status 0)")
            window_gone("no speed byte", case)
            conn.close()

            # The server closes before the speed byte: status 0.
            case = Case(bin_dir, xvfb, work, config="127.0.0.1\r\n")
            conn = server.accept(20)
            conn.close()
            expect_status("closed before the speed byte (Windows line end in Config.txt)", case, 0)

            # The server closes after the speed byte: the start-up goes on, the match starts
            # alone, and the first send that fails ends the client with status 0. Config.txt as
            # Windows editors may write it: a byte order mark, blanks after the address.
            case = Case(bin_dir, xvfb, work, config="\ufeff127.0.0.1  \r\n")
            conn = server.accept(20)
            conn.send(b"\x00")
            conn.close()
            expect_status("closed after the speed byte (byte order mark and blanks in Config.txt)", case, 0)

            # Garbage records of every kind, then a known record: the client keeps running and
            # draws the known well on the right. Then a record cut short and a close: it ends
            # with status 0 once a send fails.
            case = Case(bin_dir, xvfb, work)
            conn = server.accept(20)
            conn.send_opening(127, -12345)
            for _ in range(40):
                conn.send(pack_record(garbage_cells(rng), rng.choice([0, 1, 2, 3, -1, 2**31 - 1]),
                                      zone_id=rng.randrange(-5, 5), changed=rng.randrange(-5, 5)))
                time.sleep(0.02)
            # 300 bytes into a record, completed by 512 more, so that the known record is read
            # whole.
            conn.send(os.urandom(RECORD_BYTES * 5 + 300))
            conn.send(b"\xff" * 512)
            conn.send(pack_record(KNOWN_CELLS, 0))
            first_frame(case)
            wait_until(lambda: opponent_grid(case.client.screenshot())[17:] == KNOWN_DRAWN, 20,
                       "the record sent after the garbage was not drawn on the right")
            check(case.client.process.poll() is None, "the client ended on garbage records")
            print("ok: the record after the garbage is drawn")
            conn.send(pack_record([255] * 200, 0)[:500])
            conn.close()
            expect_status("garbage, a cut record, then a close", case, 0)

            # A well-behaved server with missing pictures: the game still runs and closes with 0.
            case = Case(bin_dir, xvfb, work, pictures=False)
            conn = server.accept(20)
            conn.send_opening(0)
            first_frame(case)
            conn.receive(RECORD_BYTES, 5, "the client, which should send its records,")
            status = case.client.close_and_wait(60)
            check(status == 0, "missing pictures: the client ended with %s after its window was closed" % status)
            print("ok: missing pictures, window closed (status 0)")
            conn.close()
    finally:
        xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    test_main(lambda args: run(args.bin))
