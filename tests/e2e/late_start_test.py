#!/usr/bin/python3
"""A player who joins long after the first, as both players meet it: player 1 connects, waits 60 s
for the start word and goes on alone, saying between the wells that it waits for an opponent; it
drops pieces until a stack stands in its well; player 2 joins 65 s after player 1 connected. Then
the match really starts for both at once: each client, each on its own Xvfb display, must show
"GET READY!" over its own well while both of its wells hold no more than one piece (the one just
spawned), player 1's stack gone; and player 1 no longer says that it waits.

Usage: late_start_test.py --bin DIR [--client1 CMD --dir1 DIR] [--client2 CMD --dir2 DIR]
                          [--join-seconds S] [--start-seconds S] [--own-wine-prefixes]
  DIR holds server, client, Config.txt and image/; the client options are those of match_test.py.
Every wait is bounded; the script fails with a message on the first broken expectation, and then
prints the end of what each program printed. It takes about 80 s natively.
"""
import os
import shlex
import threading
import time

from harness import (NATIVE_AREA, OWN_BANNER_POINT, Client, Failure, Programs, Server, WinePrefix,
                     Xvfb, banner, check, filled, opponent_grid, own_grid, read_centred_lines,
                     runs_under_wine, sheet_masks, wait_until)
from harness.entry import absolute_folder, test_main

START_WORD_WAIT = 60
BESIDE_TOPS = (204, 240)
WAITING = ["Waiting for", "an opponent"]
# A stack: more cells than one falling piece has.
STACK_CELLS = 8
PIECE_CELLS = 4


def wait_alone(one, masks, seconds):
    """Waits until player 1 plays alone and says that it waits for an opponent."""
    seen = []

    def alone():
        seen[:] = [read_centred_lines(one.screenshot(), masks, BESIDE_TOPS)]
        return seen[0] == WAITING
    try:
        wait_until(alone, seconds, "", step=0.5)
    except Failure:
        raise Failure("player 1 never said that it waits for an opponent; it wrote %r" % seen)


def build_stack(one, joins, seconds):
    """Drops pieces on player 1 until its own well holds a stack and the time to join has come."""
    one.focus()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        cells = len(filled(own_grid(one.screenshot())))
        if cells >= STACK_CELLS and time.monotonic() >= joins:
            return cells
        check(one.process.poll() is None, one.ended_early())
        for _ in range(5):
            one.press("Down")
    raise Failure("player 1 built no stack of %d cells alone" % STACK_CELLS)


def fresh(seen, mine):
    """A frame of the match's start: the start banner, one piece in each well, and for player 1
    no word of waiting."""
    return (seen[0] == "start" and 1 <= seen[1] <= PIECE_CELLS and 1 <= seen[2] <= PIECE_CELLS and
            (not mine or seen[3] == ["", ""]))


def watch_start(client, masks, mine, seconds, results):
    """Watches one client from the start until its start banner has gone: some frame must show
    the start banner over two fresh wells, and none after it a stack in either well. What was
    seen, or a Failure, goes into results under the client's name."""
    deadline = time.monotonic() + seconds
    began = time.monotonic()
    first_fresh = last = None
    stale = 0
    while time.monotonic() < deadline:
        shot = client.screenshot()
        seen = (banner(shot, OWN_BANNER_POINT), len(filled(own_grid(shot))),
                len(filled(opponent_grid(shot))), read_centred_lines(shot, masks, BESIDE_TOPS))
        last = seen
        if fresh(seen, mine) and first_fresh is None:
            first_fresh = time.monotonic() - began
        elif seen[1] > PIECE_CELLS or seen[2] > PIECE_CELLS:
            if first_fresh is not None:
                results[client.name] = Failure(
                    "%s showed a stack after the fresh start: %d cells in its own well, %d in the "
                    "other" % (client.name, seen[1], seen[2]))
                return
            stale += 1
        if first_fresh is not None and seen[0] != "start":
            results[client.name] = (
                "%s: start banner over two fresh wells %.1f s after the start; %d screenshots "
                "before it showed a stack" % (client.name, first_fresh, stale))
            return
    results[client.name] = Failure(
        "%s never showed the start banner over two fresh wells and then went on; last seen: "
        "banner %s, %d cells in its own well, %d in the other, %r beside the banners"
        % ((client.name,) + last))


def watch_both(one, two, masks, seconds):
    results = {}
    threads = [threading.Thread(target=watch_start, args=(one, masks, True, seconds, results)),
               threading.Thread(target=watch_start, args=(two, masks, False, seconds, results))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(seconds + 30)
    check(not any(thread.is_alive() for thread in threads), "a watch did not end")
    for name in (one.name, two.name):
        check(name in results, "%s was not watched" % name)
        if isinstance(results[name], Failure):
            raise results[name]
    return [results[one.name], results[two.name]]


def play(args, programs, masks):
    prefixes = {}
    if args.own_wine_prefixes:
        for n in (1, 2):
            if runs_under_wine(getattr(args, "client%d" % n)):
                prefixes[n] = programs.add(WinePrefix(os.path.join(args.log_dir,
                                                                   "wine-player%d" % n)))
    xvfbs = [programs.add(Xvfb()), programs.add(Xvfb())]
    server = programs.add(Server(args.bin))
    server.wait_for("Server is started.\n", args.start_seconds)
    one = programs.add(Client("player1", args.client1, args.dir1, NATIVE_AREA, xvfbs[0],
                              args.log_dir, prefixes.get(1)))
    server.wait_for("Player 1 is Connected\n", args.start_seconds)
    connected = time.monotonic()
    one.find_window(args.start_seconds)
    wait_alone(one, masks, START_WORD_WAIT + args.start_seconds)
    alone_after = time.monotonic() - connected
    cells = build_stack(one, connected + args.join_seconds, 60)
    joined_after = time.monotonic() - connected
    two = programs.add(Client("player2", args.client2, args.dir2, NATIVE_AREA, xvfbs[1],
                              args.log_dir, prefixes.get(2)))
    server.wait_for("Game Start!\n", args.start_seconds)
    lines = watch_both(one, two, masks, args.start_seconds + 15)
    print("player 1 played alone %.0f s after it connected, built a stack of %d cells, and "
          "player 2 joined %.1f s after player 1 connected" % (alone_after, cells, joined_after))
    for line in lines:
        print(line)
    for client in (one, two):
        status = client.close_and_wait(60)
        check(status == 0, "%s ended with status %s after its window was closed"
              % (client.name, status))


def options(parser):
    for n in (1, 2):
        parser.add_argument("--client%d" % n, type=shlex.split)
        parser.add_argument("--dir%d" % n, type=absolute_folder)
    parser.add_argument("--join-seconds", type=float, default=65)
    parser.add_argument("--start-seconds", type=float, default=20)
    parser.add_argument("--own-wine-prefixes", action="store_true")


def run(args):
    for n in (1, 2):
        if not getattr(args, "client%d" % n):
            setattr(args, "client%d" % n, [os.path.join(args.bin, "client")])
        setattr(args, "dir%d" % n, getattr(args, "dir%d" % n) or args.bin)
    masks = sheet_masks(os.path.join(args.dir1, "image", "font.bmp"))
    with Programs() as programs:
        play(args, programs, masks)
    print("PASS")


if __name__ == "__main__":
    test_main(run, options, logs=("player1", "player2"))
