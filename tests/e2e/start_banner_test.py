#!/usr/bin/python3
"""The start banner as both players of a LAN match meet it: player 1 connects and waits, player 2
joins 10 s later. Each client, each in its own Xvfb display, must show "GET READY!" in the first
second of its play and no more after 4.5 s of play.

Play begins with a client's first frame, which the screenshots see as the first picture with the
clear colour between the wells (the window is black before). So play began after the start of the
last shot without a frame and before the end of the first shot with one: every shot of a frame
that ended within a second of the former must show the banner, and the first shot that began 4.5 s
after the latter must not. A shot without a frame (under wine the window shows black for a moment
now and then while it starts) shows no banner either way and is passed over. The script prints how
long each client was seen with the banner.

Usage: start_banner_test.py --bin DIR [--client1 CMD --dir1 DIR] [--client2 CMD --dir2 DIR]
                            [--join-seconds S] [--start-seconds S] [--own-wine-prefixes]
  DIR holds server, client, Config.txt and image/; the client options are those of match_test.py.
Every wait is bounded; the script fails with a message on the first broken expectation, and then
prints the end of what each program printed.
"""
import os
import shlex
import threading
import time

from harness import (CLEAR, NATIVE_AREA, OWN_BANNER_POINT, Client, Failure, Server, WinePrefix,
                     Xvfb, banner, check, runs_under_wine, shows_play)
from harness.entry import absolute_folder, test_main

# A point between the wells: the clear colour once a frame has been presented, black before.
BETWEEN_WELLS = (400, 300)
FIRST_SECOND = 1.0
SURELY_GONE = 4.5


def shot_with_times(client):
    started = time.monotonic()
    shot = client.screenshot()
    return shot, started, time.monotonic()


def watch_start_banner(client, seconds):
    """Watches one client from before its first frame until 4.5 s of play have surely passed; a
    line that says what was seen. Fails on the first broken expectation."""
    deadline = time.monotonic() + seconds
    not_begun = None
    while True:
        shot, started, ended = shot_with_times(client)
        if shows_play(shot):
            break
        not_begun = started
        check(ended < deadline, "%s presented no frame within %d s" % (client.name, seconds))
        check(client.process.poll() is None, client.ended_early())
    check(not_begun is not None, "%s had presented a frame before it was watched" % client.name)
    begun = ended
    check(begun - not_begun <= FIRST_SECOND,
          "%s: a screenshot took %.2f s, too long to see the first second of play"
          % (client.name, begun - not_begun))
    check(banner(shot, OWN_BANNER_POINT) == "start",
          "%s shows no start banner in its first frame (at most %.2f s into play)"
          % (client.name, begun - not_begun))
    last_with = first_without = None
    while True:
        shot, started, ended = shot_with_times(client)
        check(ended < deadline, "%s: no screenshot after 4.5 s of play" % client.name)
        if shot.getpixel(BETWEEN_WELLS) != CLEAR:
            continue
        shown = banner(shot, OWN_BANNER_POINT) == "start"
        if ended <= not_begun + FIRST_SECOND:
            check(shown, "%s: the start banner was gone %.2f s into play at most"
                  % (client.name, ended - not_begun))
        if started >= begun + SURELY_GONE:
            check(not shown, "%s still showed the start banner %.2f s into play at least"
                  % (client.name, started - begun))
            break
        if shown:
            last_with = started - begun
        elif first_without is None:
            first_without = ended - not_begun
    return ("%s: start banner in the first frame, seen until at least %.2f s into play, gone by "
            "%.2f s at most" % (client.name, last_with or 0.0, first_without or 0.0))


def watch_both(clients, seconds):
    """Watches the clients at once, each on a thread of its own; their lines."""
    results, failures = {}, []

    def watch(client):
        try:
            results[client.name] = watch_start_banner(client, seconds)
        except Failure as failure:
            failures.append(failure)
        except Exception as error:  # a broken screenshot is a failure of this test too
            failures.append(Failure("%s: %r" % (client.name, error)))
    threads = [threading.Thread(target=watch, args=(client,)) for client in clients]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(seconds + 30)
    check(not any(thread.is_alive() for thread in threads), "a watch did not end")
    if failures:
        raise failures[0]
    return [results[client.name] for client in clients]


def play(args, log_dir):
    xvfbs, clients, server, prefixes = [], [], None, {}
    try:
        if args.own_wine_prefixes:
            for n in (1, 2):
                if runs_under_wine(getattr(args, "client%d" % n)):
                    prefixes[n] = WinePrefix(os.path.join(log_dir, "wine-player%d" % n))
        xvfbs = [Xvfb(), Xvfb()]
        server = Server(args.bin)
        server.wait_for("Server is started.\n", args.start_seconds)
        one = Client("player1", args.client1, args.dir1, NATIVE_AREA, xvfbs[0], log_dir,
                     prefixes.get(1))
        clients.append(one)
        server.wait_for("Player 1 is Connected\n", args.start_seconds)
        # Player 1 waits for the other player, as the first of a LAN match always does.
        joins = time.monotonic() + args.join_seconds
        while time.monotonic() < joins:
            check(one.process.poll() is None, one.ended_early())
            time.sleep(0.1)
        two = Client("player2", args.client2, args.dir2, NATIVE_AREA, xvfbs[1], log_dir,
                     prefixes.get(2))
        clients.append(two)
        lines = watch_both(clients, args.start_seconds + SURELY_GONE + 10)
        check("Game Start!\n" in server.output(), "the server never wrote Game Start!")
        for line in lines:
            print(line)
        for client in clients:
            status = client.close_and_wait(60)
            check(status == 0, "%s ended with status %s after its window was closed"
                  % (client.name, status))
        print("player 2 joined %.0f s after player 1; both showed the start banner for the first "
              "seconds of play, and neither after 4.5 s" % args.join_seconds)
    finally:
        for client in clients:
            client.stop()
        if server:
            server.stop()
        for xvfb in xvfbs:
            xvfb.stop()
        for prefix in prefixes.values():
            prefix.stop()


def options(parser):
    for n in (1, 2):
        parser.add_argument("--client%d" % n, type=shlex.split)
        parser.add_argument("--dir%d" % n, type=absolute_folder)
    parser.add_argument("--join-seconds", type=float, default=10)
    parser.add_argument("--start-seconds", type=float, default=20)
    parser.add_argument("--own-wine-prefixes", action="store_true")


def run(args):
    for n in (1, 2):
        if not getattr(args, "client%d" % n):
            setattr(args, "client%d" % n, [os.path.join(args.bin, "client")])
        setattr(args, "dir%d" % n, getattr(args, "dir%d" % n) or args.bin)
    play(args, args.log_dir)


if __name__ == "__main__":
    test_main(run, options, logs=("player1", "player2"))
