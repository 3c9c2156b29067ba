#!/usr/bin/python3
"""Quick taps as a player makes them: the real server, one real client under Xvfb (player 1) and the
bot as player 2, all on 127.0.0.1. The left and the right arrow are pressed, in turn, through XTEST
with a measured hold: taps of 1, 5 and 12 ms, much shorter than a frame, presses of 60 and 500 ms,
which last several frames, and one of 1000 ms, through the X server's key repeat (which starts
after 660 ms). Every press must move the falling piece exactly one column: a tap that falls between
two of the client's keyboard reads still acts once, and a held key does not repeat.

Usage: taps_test.py --bin DIR [--client CMD --dir DIR] [--start-seconds S] [--own-wine-prefix]
                    [--holds MS,MS,...]
  DIR holds server, client, bot, Config.txt and image/. --client is another command for the client
  (for example "wine /path/client.exe"), run from --dir. --own-wine-prefix gives a client under
  wine a wine prefix of its own. --holds lists the holds in milliseconds.
The figures of every press are printed; the script fails when any press did not move the piece
exactly one column, and then prints the end of each program's output. Every wait is bounded.
"""
import collections
import contextlib
import ctypes
import ctypes.util
import os
import shlex
import time

from harness import (OWN_BANNER_POINT, Programs, WinePrefix, banner, check, own_grid,
                     runs_under_wine, serve_player_one, start_bot, wait_until, shows_play)
from harness.entry import absolute_folder, test_main

# After the piece has moved, it is watched this long for a second move, which a held key that
# repeats, or a press that acts twice, would make within a frame or two.
WATCH_AFTER_MOVE = 0.6
# How long a press may take to show on the screen; a piece that has not moved by then, or that
# locks unmoved after NO_MOVE_SECONDS, was not moved by the press.
MOVE_SECONDS = 5
NO_MOVE_SECONDS = 2
# Presses whose piece locked or was replaced before the outcome could be seen are made again.
ATTEMPTS = 4


@contextlib.contextmanager
def real_time_priority():
    """Runs the block with the lowest real-time (FIFO) priority when the system allows it, else as
    it is."""
    try:
        before = os.sched_getscheduler(0), os.sched_getparam(0)
        os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))
    except (OSError, AttributeError):
        yield
        return
    try:
        yield
    finally:
        os.sched_setscheduler(0, before[0], before[1])


class KeyTapper:
    """Presses and releases keys through the XTEST extension of one X display, each event flushed
    and synchronised with the server at once, so that a hold lasts what is asked, to about a tenth
    of a millisecond."""

    def __init__(self, display_name):
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XStringToKeysym.restype = ctypes.c_ulong
        self.xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.xlib.XOpenDisplay(display_name.encode())
        check(self.display, "cannot open the X display %s" % display_name)

    def keycode(self, name):
        code = self.xlib.XKeysymToKeycode(self.display, self.xlib.XStringToKeysym(name.encode()))
        check(code, "the X server has no key for %s" % name)
        return code

    def press(self, name, hold):
        """Holds the key for `hold` seconds; the hold measured between the two events' arrival.
        On a loaded machine a press held by an ordinary process lasts as long as the scheduler
        keeps it from the processor, so it runs with a real-time priority where it may (as root):
        it spins for the last two milliseconds of a hold at most, and sleeps before that."""
        code = self.keycode(name)
        with real_time_priority():
            return self._press(code, hold)

    def _press(self, code, hold):
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xlib.XSync(self.display, 0)
        down = time.perf_counter()
        while time.perf_counter() - down < hold:
            remaining = hold - (time.perf_counter() - down)
            if remaining > 0.002:
                time.sleep(remaining - 0.001)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.xlib.XSync(self.display, 0)
        return time.perf_counter() - down

    def stop(self):
        """Ends its connection to the display (the end of the test's programs)."""
        self.xlib.XCloseDisplay(self.display)


def falling_piece(grid):
    """The falling piece: the four cells joined side by side to the topmost filled cell, as a set
    of (row, column). None while the piece is not wholly in sight or touches the stack."""
    cells = {(r, c) for r, row in enumerate(grid) for c, t in enumerate(row) if t is not None}
    if not cells:
        return None
    start = min(cells)
    piece, todo = {start}, collections.deque([start])
    while todo:
        r, c = todo.popleft()
        for near in ((r + 1, c), (r - 1, c), (r, c + 1), (r, c - 1)):
            if near in cells and near not in piece:
                piece.add(near)
                todo.append(near)
    return frozenset(piece) if len(piece) == 4 else None


def offset(before, after):
    """The (rows down, columns right) that carry the piece `before` onto `after`; None when
    `after` is another shape (a turn, or the next piece)."""
    if before is None or after is None:
        return None
    (r0, c0), (r1, c1) = min(before), min(after)
    moved = frozenset((r + r1 - r0, c + c1 - c0) for r, c in before)
    return (r1 - r0, c1 - c0) if moved == after and r1 >= r0 else None


def current_piece(client, seconds):
    return wait_until(lambda: falling_piece(own_grid(client.screenshot())), seconds,
                      "%s's own well shows no falling piece clear of the stack" % client.name,
                      step=0.02)


def columns_moved(client, before, direction):
    """Watches the piece after a press: the columns it moved (0 when it did not move in time), or
    None when it locked or was replaced before the outcome was clear."""
    moved_at = None
    columns = 0
    pressed = time.monotonic()
    deadline = pressed + MOVE_SECONDS
    while True:
        now = time.monotonic()
        if moved_at is not None and now > moved_at + WATCH_AFTER_MOVE:
            return columns
        if moved_at is None and now > deadline:
            return 0
        seen = offset(before, falling_piece(own_grid(client.screenshot())))
        if seen is None:
            # The piece locked: what it did up to then stands.
            if moved_at is not None or time.monotonic() > pressed + NO_MOVE_SECONDS:
                return columns
            return None
        columns = seen[1] * direction
        if columns != 0 and moved_at is None:
            moved_at = time.monotonic()


def tap_cases(client, tapper, holds):
    """Presses the arrows with each hold, left and right in turn so that the piece stays clear of
    the walls; one line of figures per press. The presses that did not move exactly one column."""
    wrong = []
    for index, hold_ms in enumerate(holds):
        key, direction = ("Left", -1) if index % 2 == 0 else ("Right", +1)
        for attempt in range(1, ATTEMPTS + 1):
            before = current_piece(client, MOVE_SECONDS)
            held = tapper.press(key, hold_ms / 1000.0)
            columns = columns_moved(client, before, direction)
            if columns is not None:
                break
            print("%s held %d ms: the piece locked before the outcome showed; again" % (key, hold_ms))
        check(columns is not None, "%s held %d ms: the piece never stayed in sight long enough"
              % (key, hold_ms))
        print("%s held %d ms (measured %.2f ms): the piece moved %d column%s"
              % (key, hold_ms, held * 1000, columns, "" if columns == 1 else "s"))
        if columns != 1:
            wrong.append("%s held %d ms moved the piece %d columns" % (key, hold_ms, columns))
    return wrong


def drawn_without_banner(image):
    return shows_play(image) and banner(image, OWN_BANNER_POINT) is None


def run(args, log_dir):
    with Programs() as programs:
        prefix = None
        if args.own_wine_prefix and runs_under_wine(args.client):
            prefix = programs.add(WinePrefix(os.path.join(log_dir, "wine-player1")))
        server, xvfb, client = serve_player_one(programs, args.bin, args.client, args.dir, log_dir,
                                                args.start_seconds, prefix)
        with open(os.path.join(log_dir, "bot.stderr"), "wb") as bot_log:
            programs.add(start_bot([os.path.join(args.bin, "bot")],
                                   ["--server", "127.0.0.1", "--moves-per-second", "1"],
                                   cwd=args.bin, stdout=bot_log, stderr=bot_log))
        server.wait_for("Game Start!\n", args.start_seconds)
        client.find_window(args.start_seconds)
        geometry = client.geometry()
        check(geometry == client.area, "%s: client area at %s, not at %s"
              % (client.name, geometry, client.area))
        client.focus()
        # The window shows black until its first frame; then the start banner stands over the
        # upper rows of the own well for four seconds.
        wait_until(lambda: drawn_without_banner(client.screenshot()), args.start_seconds,
                   "player1 never showed its wells without the start banner")
        tapper = programs.add(KeyTapper(xvfb.name))
        wrong = tap_cases(client, tapper, args.holds)
        check(not wrong, "; ".join(wrong))
        status = client.close_and_wait(60)
        check(status == 0, "%s ended with status %s after its window was closed" % (client.name, status))
        print("every press moved the piece exactly one column")


def options(parser):
    parser.add_argument("--client", type=shlex.split)
    parser.add_argument("--dir", type=absolute_folder)
    parser.add_argument("--start-seconds", type=float, default=20)
    parser.add_argument("--own-wine-prefix", action="store_true")
    parser.add_argument("--holds", type=lambda text: [int(v) for v in text.split(",")],
                        default=[1, 5, 12, 60, 500, 1000])


def run_taps(args):
    args.client = args.client or [os.path.join(args.bin, "client")]
    args.dir = args.dir or args.bin
    run(args, args.log_dir)


if __name__ == "__main__":
    test_main(run_taps, options, logs=("bot",))
