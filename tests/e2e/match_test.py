#!/usr/bin/python3
"""A whole match as two players meet it: the real server and two real clients on 127.0.0.1, each
client in its own Xvfb display, keys sent with xdotool to the focused window, and screenshots read
back for the layout of the two wells, the pieces and the banners.

Player 1 drops its pieces with the down arrow until its stack tops out; both clients must then show
the right banners, and both must end with status 0 when their windows are closed.

Usage: match_test.py --bin DIR [--screenshot FILE] [--client1 CMD --dir1 DIR --area1 X,Y,W,H]
                     [--client2 CMD --dir2 DIR --area2 X,Y,W,H] [--start-seconds S]
                     [--own-wine-prefixes] [--compare-wells] [--server CMD]
  DIR holds server, client, Config.txt and image/. By default both players run DIR/client from DIR
  with an 800 x 600 client area at (50, 50), and the server is DIR/server. --server is another
  command line for the server (without --bin, --server and both --clientN are needed). --clientN
  is another command for player N (a command line, for example "wine /path/client.exe"), run from
  --dirN (a folder with Config.txt and image/) and expected with the client area --areaN on the
  screen. A client whose area is not 800 x 600 has its picture scaled back to 800 x 600 before it
  is read. --start-seconds bounds each start-up wait (programs under wine take longer to start).
  --own-wine-prefixes gives each client under wine a wine prefix of its own, as if each player had
  a machine of their own. --compare-wells compares each client's own well with the other's picture
  of it, pixel by pixel, once the match is decided.
Every wait is bounded; the script fails with a message on the first broken expectation.
"""
import argparse
import os
import shlex
import time

from harness import (NATIVE_AREA, OPPONENT_BANNER_POINT, OWN_BANNER_POINT, Client, Server,
                     WinePrefix, Xvfb, banner, check, check_layout, check_start_banner,
                     compare_wells, filled, own_grid, runs_under_wine, same_well_on_both,
                     wait_until, shows_play)
from harness.entry import test_main


def play(args, log_dir):
    xvfbs, clients, server, prefixes = [], [], None, {}
    start_seconds = args.start_seconds
    try:
        if args.own_wine_prefixes:
            for n in (1, 2):
                if runs_under_wine(getattr(args, "client%d" % n)):
                    prefixes[n] = WinePrefix(os.path.join(log_dir, "wine-player%d" % n))
        xvfbs = [Xvfb(), Xvfb()]
        server = Server(args.bin, args.server)
        server.wait_for("Server is started.\n", start_seconds)
        one = Client("player1", args.client1, args.dir1, args.area1, xvfbs[0], log_dir,
                     prefixes.get(1))
        clients.append(one)
        server.wait_for("Player 1 is Connected\n", start_seconds)
        two = Client("player2", args.client2, args.dir2, args.area2, xvfbs[1], log_dir,
                     prefixes.get(2))
        clients.append(two)
        # Player 2 starts its match as soon as it connects, so its first frame comes early.
        two_clock_after = two.window_after(start_seconds)
        server.wait_for("Game Start!\n", start_seconds)

        # Player 1 is focused last: it gets the keys, and programs that share one window system
        # (clients under one wine server) have one foreground window between them.
        for client in reversed(clients):
            client.find_window(start_seconds)
            geometry = client.geometry()
            check(geometry == client.area,
                  "%s: client area at %s, not at %s" % (client.name, geometry, client.area))
            client.focus()

        # The window shows black, then words, until its first frame of play is presented.
        first = wait_until(lambda: (lambda shot: shot if shows_play(shot) else None)(one.screenshot()),
                           start_seconds, "player1 never presented a frame")
        check_layout(one, first)
        print("player1: first frame after %.2f s" % (time.monotonic() - one.started))
        check_start_banner(two, two_clock_after, start_seconds)
        # The start banner goes after four seconds; then the wells are seen whole.
        wait_until(lambda: banner(one.screenshot(), OWN_BANNER_POINT) is None, start_seconds,
                   "the start banner stayed past four seconds")
        check_layout(two, two.screenshot())

        # A move made on player 1 reaches player 2's screen.
        before = wait_until(lambda: filled(own_grid(one.screenshot())), start_seconds,
                            "player1's own well shows no falling piece", step=0.02)
        left = min(c for _, c in before)
        def leftmost_is(column):
            def seen():
                now = filled(own_grid(one.screenshot()))
                return now and min(c for _, c in now) == column
            return seen
        one.press_until("Left", leftmost_is(left - 1), "a press of the left arrow did not move player1's piece one column")
        one.press_until("Left", leftmost_is(left - 2), "a second press of the left arrow did not move player1's piece a second column")
        same_well_on_both(one, two, start_seconds)
        same_well_on_both(two, one, start_seconds)
        if args.screenshot:
            for _ in range(30):
                one.press("Down", gap=0.02)
            one.screenshot().save(args.screenshot)

        # Player 1 drops its pieces until its stack tops out.
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            for _ in range(10):
                one.press("Down", hold=0.04, gap=0.04)
            if banner(one.screenshot(), OWN_BANNER_POINT) is not None:
                break
        shot_one = one.screenshot()
        check(banner(shot_one, OWN_BANNER_POINT) == "loser", "player1 does not show the loser's banner over its well")
        check(banner(shot_one, OPPONENT_BANNER_POINT) == "winner", "player1 does not show the winner's banner on the right")
        top_row = own_grid(shot_one)[0]
        wait_until(lambda: banner(two.screenshot(), OWN_BANNER_POINT) == "winner", start_seconds,
                   "player2 does not show the winner's banner over its well")
        check(banner(two.screenshot(), OPPONENT_BANNER_POINT) == "loser", "player2 does not show the loser's banner on the right")
        server.wait_for("Game is over!", start_seconds)

        # The decided match: the own well no longer changes, whatever is pressed.
        # Each key is held for many frames, so that the client certainly reads it.
        settled = own_grid(one.screenshot())
        one.press("Left", hold=0.5, gap=0.1)
        one.press("Down", hold=0.5, gap=0.3)
        check(own_grid(one.screenshot()) == settled, "player1's well changed after the match was decided")
        if args.compare_wells:
            compare_wells(one, two)

        for client in clients:
            status = client.close_and_wait(60)
            check(status == 0, "%s ended with status %s after its window was closed" % (client.name, status))
        for client in clients:
            check("ThreadSanitizer" not in client.stderr() and "Sanitizer" not in client.stderr(),
                  "%s reported:\n%s" % (client.name, client.stderr()[-4000:]))
        print("match played: player1 topped out (top row %s), both banners right, both exited 0" % top_row)
    finally:
        for client in clients:
            client.stop()
        if server:
            server.stop()
        for xvfb in xvfbs:
            xvfb.stop()
        for prefix in prefixes.values():
            prefix.stop()


def area(text):
    values = tuple(int(v) for v in text.split(","))
    if len(values) != 4:
        raise argparse.ArgumentTypeError("an area is X,Y,W,H")
    return values


def options(parser):
    parser.add_argument("--server", type=shlex.split)
    parser.add_argument("--screenshot")
    for n in (1, 2):
        parser.add_argument("--client%d" % n, type=shlex.split)
        parser.add_argument("--dir%d" % n)
        parser.add_argument("--area%d" % n, type=area, default=NATIVE_AREA)
    parser.add_argument("--start-seconds", type=float, default=20)
    parser.add_argument("--own-wine-prefixes", action="store_true")
    parser.add_argument("--compare-wells", action="store_true")


def run(args):
    check(args.bin or (args.server and args.client1 and args.client2),
          "without --bin, --server, --client1 and --client2 are needed")
    for n in (1, 2):
        if not getattr(args, "client%d" % n):
            setattr(args, "client%d" % n, [os.path.join(args.bin, "client")])
        setattr(args, "dir%d" % n, os.path.abspath(getattr(args, "dir%d" % n) or args.bin or "/"))
    check(args.server or os.path.exists(os.path.join(args.bin, "server")),
          "no server program in %s" % args.bin)
    play(args, args.log_dir)


if __name__ == "__main__":
    test_main(run, options, programs="optional", logs=("player1", "player2"))
