#!/usr/bin/python3
"""The client's exits from its network thread, many times over: a server that closes or resets the
connection while the client plays must end the client with status 0 every time, whatever the main
thread is drawing at that moment.

This script is the server, on 127.0.0.1:3003. Each run starts the client in a private Xvfb display
from a scratch folder, sends the speed byte and the start word, waits for the client's first record
(the network thread runs and the frame loop draws), waits a little longer (a different time each
run, so that the exit lands at different points of a frame) and then closes the connection (the
client's next send fails) or resets it (its receive fails). Closes and resets alternate.

Usage: network_exit_test.py --bin DIR [--client CMD] [--runs N] [--start-seconds S]
                            [--own-wine-prefix]
  DIR holds client, Config.txt and image/. --client is another command line for the client (for
  example "wine DIR/client.exe"), run from a scratch copy of DIR's Config.txt and pictures.
  --own-wine-prefix runs a client under wine in a wine prefix of the test's own.
Every wait is bounded; the script reports every status and fails when one of them is not 0.
"""
import os
import random
import shlex
import shutil
import tempfile
import time

from harness import RECORD_BYTES, Client, WinePrefix, Xvfb, check, runs_under_wine
from harness.entry import test_main
from harness.peer import ScriptedServer

# How long after the client's first record the server ends the connection, in seconds.
LONGEST_PLAY = 0.8


def client_alive(client):
    """What a scripted server asks while it waits for the client to connect."""
    return lambda: check(client.process.poll() is None, "before it connected, %s:\n%s" % (
        client.ended_early(), client.stderr()[-2000:]))


class Scratch:
    """A folder for one client: its Config.txt pointing at this script, and the pictures."""

    def __init__(self, bin_dir, work):
        self.folder = tempfile.mkdtemp(dir=work)
        with open(os.path.join(self.folder, "Config.txt"), "w", newline="") as f:
            f.write("127.0.0.1\n")
        shutil.copytree(os.path.join(bin_dir, "image"), os.path.join(self.folder, "image"))


def one_run(number, args, server, xvfb, work, prefix, rng):
    how = "close" if number % 2 == 0 else "reset"
    scratch = Scratch(args.bin, work)
    client = Client("client%d" % number, args.client, scratch.folder, (50, 50, 800, 600), xvfb,
                    scratch.folder, prefix)
    try:
        conn = server.accept(args.start_seconds, client_alive(client))
        conn.send_opening(0)
        conn.receive(RECORD_BYTES, args.start_seconds, "the client, before its first record,")
        time.sleep(rng.uniform(0.0, LONGEST_PLAY))
        check(client.process.poll() is None, "the client ended with %s before the %s" % (client.process.poll(), how))
        ended_at = time.monotonic()
        conn.close(reset=how == "reset")
        status = client.wait_exit(30)
        return how, status, time.monotonic() - ended_at, client.stderr()
    finally:
        client.stop()
        shutil.rmtree(scratch.folder, ignore_errors=True)


def run(args):
    rng = random.Random(3003)
    work = tempfile.mkdtemp()
    prefix = None
    xvfb = None
    results = []
    try:
        if args.own_wine_prefix and runs_under_wine(args.client):
            prefix = WinePrefix(os.path.join(work, "wine"))
        xvfb = Xvfb()
        started = time.monotonic()
        with ScriptedServer() as server:
            for number in range(args.runs):
                how, status, seconds, stderr = one_run(number, args, server, xvfb, work, prefix, rng)
                results.append((how, status))
                print("run %2d: %s during play, status %s after %.2f s" % (number + 1, how, status, seconds))
                if status != 0 and stderr.strip():
                    print("  stderr: %s" % stderr[-1000:].strip())
        elapsed = time.monotonic() - started
    finally:
        if xvfb:
            xvfb.stop()
        if prefix:
            prefix.stop()
        shutil.rmtree(work, ignore_errors=True)
    bad = [(n + 1, how, status) for n, (how, status) in enumerate(results) if status != 0]
    print("%d exits in %.0f s (%d closes, %d resets): %d with status 0" %
          (len(results), elapsed, sum(1 for how, _ in results if how == "close"),
           sum(1 for how, _ in results if how == "reset"), len(results) - len(bad)))
    check(not bad, "exits with another status than 0 (run, case, status): %s" % bad)


def options(parser):
    parser.add_argument("--client", type=shlex.split)
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--start-seconds", type=float, default=20)
    parser.add_argument("--own-wine-prefix", action="store_true")


def run_exits(args):
    args.client = args.client or [os.path.join(args.bin, "client")]
    run(args)


if __name__ == "__main__":
    test_main(run_exits, options)
