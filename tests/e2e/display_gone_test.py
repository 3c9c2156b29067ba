#!/usr/bin/python3
"""A client whose window or display goes away during play: the real server and two real clients on
127.0.0.1, each in its own Xvfb display. Once both play, player 1's window is destroyed from outside
(xdotool windowclose, as a window manager's kill does), or player 1's X server is ended (as at the
end of a desktop session). Player 1 must then end by itself within 10 s with status 0 or 1, never
by a signal, and without an abort's message.

Usage: display_gone_test.py --bin DIR [--client CMD --dir DIR] [--start-seconds S]
                            [--own-wine-prefix]
  DIR holds server, client, Config.txt and image/; --client is another command for player 1 (for
  example "wine DIR/client.exe"), run from --dir.
Every wait is bounded; the script fails with a message on the first broken expectation, and then
prints the end of what each program wrote.
"""
import os
import shlex
import subprocess
import tempfile
import time

from harness import (NATIVE_AREA, Client, Failure, Programs, WinePrefix, Xvfb, check,
                     runs_under_wine, serve_player_one, started_programs, wait_until, shows_play)
from harness.entry import absolute_folder, test_main

END_SECONDS = 10
ABORT_WORDS = ("terminate called", "Aborted", "core dumped", "X Error of failed request",
               "Sanitizer")


def destroy_window(client):
    windows = client.xdotool("search", "--name", "^dx9$").split()
    check(windows, "%s has no window titled dx9 to destroy" % client.name)
    for window in windows:
        client.xdotool("windowclose", window)


def end_x_server(client):
    client.xvfb.stop()


CASES = (("its window destroyed from outside", destroy_window),
         ("its X server ended", end_x_server))


def playing(client):
    """Whether the client has presented a frame; fails when it has ended."""
    check(client.process.poll() is None, client.ended_early())
    return shows_play(client.screenshot())


def run_case(args, log_dir, what, make_it_go):
    tag = what.split()[1]
    with Programs() as programs:
        prefix = None
        if args.own_wine_prefix and runs_under_wine(args.client):
            prefix = programs.add(WinePrefix(os.path.join(log_dir, "wine-" + tag)))
        server, _, one = serve_player_one(programs, args.bin, args.client, args.dir, log_dir,
                                          args.start_seconds, prefix, "player1-" + tag)
        two = programs.add(Client("player2-" + tag, [os.path.join(args.bin, "client")], args.bin,
                                  NATIVE_AREA, programs.add(Xvfb()), log_dir))
        clients = [one, two]
        server.wait_for("Game Start!\n", args.start_seconds)
        for client in clients:
            wait_until(lambda: playing(client), args.start_seconds,
                       "%s presented no frame" % client.name)
        make_it_go(one)
        gone = time.monotonic()
        try:
            status = one.process.wait(END_SECONDS)
        except subprocess.TimeoutExpired:
            raise Failure("player 1 with %s had not ended after %d s" % (what, END_SECONDS))
        took = time.monotonic() - gone
        check(status >= 0, "player 1 with %s was ended by signal %d" % (what, -status))
        check(status in (0, 1), "player 1 with %s ended with status %d" % (what, status))
        output = one.stderr()
        said = [word for word in ABORT_WORDS if word in output]
        check(not said, "player 1 with %s wrote %s:\n%s" % (what, said, output[-3000:]))
        print("player 1, %s, ended by itself with status %d after %.2f s"
              % (what, status, took))


def options(parser):
    parser.add_argument("--client", type=shlex.split)
    parser.add_argument("--dir", type=absolute_folder)
    parser.add_argument("--start-seconds", type=float, default=20)
    parser.add_argument("--own-wine-prefix", action="store_true")


def run(args):
    args.client = args.client or [os.path.join(args.bin, "client")]
    args.dir = args.dir or args.bin
    for what, make_it_go in CASES:
        # A failure report shows the programs of its own case.
        del started_programs[:]
        with tempfile.TemporaryDirectory() as log_dir:
            run_case(args, log_dir, what, make_it_go)


if __name__ == "__main__":
    test_main(run, options)
