#!/usr/bin/python3
"""A whole match as two players meet it: the real server and two real clients on 127.0.0.1, each
client in its own Xvfb display, keys sent with xdotool to the focused window, and screenshots read
back for the layout of the two wells, the pieces and the banners.

Player 1 drops its pieces with the down arrow until its stack tops out; both clients must then show
the right banners, and both must end with status 0 when their windows are closed.

Usage: match_test.py --bin DIR [--screenshot FILE] [--client1 CMD --dir1 DIR --area1 X,Y,W,H]
                     [--client2 CMD --dir2 DIR --area2 X,Y,W,H] [--start-seconds S]
                     [--own-wine-prefixes]
  DIR holds server, client, Config.txt and image/. By default both players run DIR/client from DIR
  with an 800 x 600 client area at (50, 50). --clientN is another command for player N (a command
  line, for example "wine /path/client.exe"), run from --dirN (a folder with Config.txt and image/)
  and expected with the client area --areaN on the screen. A client whose area is not 800 x 600 has
  its picture scaled back to 800 x 600 before it is read. --start-seconds bounds each start-up wait
  (programs under wine take longer to start). --own-wine-prefixes gives each client under wine a
  wine prefix of its own, as if each player had a machine of their own.
Every wait is bounded; the script fails with a message on the first broken expectation.
"""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image
from Xlib import X, display, protocol

CLEAR = (20, 20, 20)
BLOCK_COLOURS = [
    (236, 140, 30), (52, 108, 226), (168, 68, 214), (222, 50, 58),
    (70, 196, 80), (240, 210, 40), (40, 200, 220),
]
START_FILL, WINNER_FILL, LOSER_FILL = (40, 90, 200), (200, 150, 20), (170, 30, 40)
NATIVE_AREA = (50, 50, 800, 600)
# A point of each banner panel clear of its text, in client-area pixels.
OWN_BANNER_POINT, OPPONENT_BANNER_POINT = (153, 210), (653, 210)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def close_to(a, b, tolerance=14):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class Xvfb:
    """A private X server on a free display number."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "900x700x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        check(number.strip(), "Xvfb did not start")
        self.name = ":" + number.decode().strip()

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        env.pop("WAYLAND_DISPLAY", None)
        env["SDL_VIDEODRIVER"] = "x11"
        env.setdefault("WINEDEBUG", "-all")
        # Under LeakSanitizer: the textures that the client keeps until its end are not leaks.
        env.setdefault("LSAN_OPTIONS", "suppressions=%s:print_suppressions=0" %
                       os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp"))
        return env

    def stop(self):
        self.process.kill()
        self.process.wait(10)


class Server:
    def __init__(self, bin_dir):
        self.lines = []
        self.process = subprocess.Popen([os.path.join(bin_dir, "server")], cwd=bin_dir,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        self.text = b""
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            chunk = self.process.stdout.read1(4096)
            if not chunk:
                return
            with self.lock:
                self.text += chunk

    def output(self):
        with self.lock:
            return self.text.decode(errors="replace")

    def wait_for(self, text, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if text in self.output():
                return
            time.sleep(0.05)
        raise Failure("the server never wrote %r; it wrote:\n%s" % (text, self.output()[-2000:]))

    def stop(self):
        self.process.kill()
        self.process.wait(10)


class WinePrefix:
    """A wine prefix of a client's own: a machine of its own with its own wine server, so that two
    clients under wine never share one foreground window. It is copied from the prefix named by
    WINEPREFIX when that one is set up, else set up with wineboot."""

    def __init__(self, path):
        self.path = path
        template = os.environ.get("WINEPREFIX")
        if template and os.path.exists(os.path.join(template, "system.reg")):
            subprocess.run(["cp", "-a", template, path], check=True, timeout=120)
        else:
            env = self.env(dict(os.environ))
            env.pop("DISPLAY", None)
            subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True, timeout=180)
            subprocess.run(["wineserver", "-w"], env=env, timeout=60)

    def env(self, env):
        env["WINEPREFIX"] = self.path
        env.setdefault("WINEDEBUG", "-all")
        return env

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env(dict(os.environ)), timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Client:
    """One player's client program: its command, its working folder and the screen rectangle that
    its client area is expected at; under wine, optionally in a prefix of its own."""

    def __init__(self, name, command, work_dir, area, xvfb, log_dir, wine_prefix=None):
        self.name = name
        self.xvfb = xvfb
        self.area = area
        self.stderr_path = os.path.join(log_dir, name + ".stderr")
        env = xvfb.env()
        if wine_prefix:
            env = wine_prefix.env(env)
        with open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen(command, cwd=work_dir,
                                            env=env, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=stderr)
        self.window = None
        self.started = time.monotonic()

    def xdotool(self, *args):
        result = subprocess.run(["xdotool"] + list(args), env=self.xvfb.env(), capture_output=True,
                                text=True, timeout=20)
        return result.stdout.strip()

    def find_window(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = self.xdotool("search", "--name", "^dx9$").split()
            if found:
                self.window = found[0]
                return
            check(self.process.poll() is None, "%s ended early with %s" % (self.name, self.process.poll()))
            time.sleep(0.1)
        raise Failure("%s opened no window titled dx9" % self.name)

    def geometry(self):
        out = self.xdotool("getwindowgeometry", self.window)
        position = out.split("Position:")[1].split()[0]
        size = out.split("Geometry:")[1].split()[0]
        x, y = (int(v) for v in position.split(","))
        w, h = (int(v) for v in size.split("x"))
        return x, y, w, h

    def focus(self):
        self.window = (self.xdotool("search", "--name", "^dx9$").split() or [self.window])[-1]
        self.xdotool("windowfocus", "--sync", self.window)

    def press(self, key, hold=0.06, gap=0.06):
        self.xdotool("keydown", key)
        time.sleep(hold)
        self.xdotool("keyup", key)
        time.sleep(gap)

    def screenshot(self):
        with tempfile.NamedTemporaryFile(suffix=".png") as shot:
            subprocess.run(["import", "-display", self.xvfb.name, "-window", "root", shot.name],
                           check=True, timeout=20, capture_output=True)
            image = Image.open(shot.name).convert("RGB")
            image.load()
        x, y, w, h = self.area
        image = image.crop((x, y, x + w, y + h))
        # A client area of another size shows the same 800 x 600 scene scaled to it.
        if (w, h) != (800, 600):
            image = image.resize((800, 600), Image.NEAREST)
        return image

    def close(self):
        """Asks the window to close, as a window manager does (WM_DELETE_WINDOW). The window is
        looked up again: a program may replace its first X window by another one as it sets up its
        renderer, and each client has a display of its own."""
        connection = display.Display(self.xvfb.name)
        protocols = connection.intern_atom("WM_PROTOCOLS")
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        for found in self.xdotool("search", "--name", "^dx9$").split() or [self.window]:
            window = connection.create_resource_object("window", int(found))
            event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(event, event_mask=X.NoEventMask)
        connection.flush()
        connection.close()

    def close_and_wait(self, seconds):
        """Closes the window and waits for the program to end; its exit status. Under Xvfb a close
        request now and then goes unseen by the program, so it is asked again every few seconds,
        as a user clicks again. One window message is taken per frame, so the key messages of a
        burst of presses are worked off first; on a loaded machine that takes a while."""
        deadline = time.monotonic() + seconds
        while True:
            self.close()
            try:
                return self.process.wait(min(3, max(0.1, deadline - time.monotonic())))
            except subprocess.TimeoutExpired:
                if time.monotonic() >= deadline:
                    raise Failure("%s did not end within %d s of its window closing" % (self.name, seconds))

    def wait_exit(self, seconds):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise Failure("%s did not end within %d s of its window closing" % (self.name, seconds))

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")


def cell_grid(image, left):
    """The well drawn with its left edge at `left`: 20 rows (top first) of 10 cells, each a piece
    type 0..6 or None, read from the middle of each cell."""
    grid = []
    for board_row in range(20):
        row = []
        for column in range(10):
            centre = (left + 5 + 30 * column + 15, 30 * board_row - 5 + 15)
            pixel = image.getpixel(centre) if centre[1] >= 0 else None
            row.append(next((t for t, c in enumerate(BLOCK_COLOURS)
                             if pixel is not None and close_to(pixel, c)), None))
        grid.append(row)
    return grid


def own_grid(image):
    return cell_grid(image, 0)


def opponent_grid(image):
    return cell_grid(image, 490)


def filled(grid):
    return sorted((r, c) for r, row in enumerate(grid) for c, t in enumerate(row) if t is not None)


def banner(image, point):
    pixel = image.getpixel(point)
    for name, fill in (("start", START_FILL), ("winner", WINNER_FILL), ("loser", LOSER_FILL)):
        if close_to(pixel, fill, 20):
            return name
    return None


def check_layout(client, image):
    for x, y in ((150, 300), (650, 300), (5, 590), (795, 590)):
        check(not close_to(image.getpixel((x, y)), CLEAR, 4),
              "%s: no well background at (%d, %d)" % (client.name, x, y))
    for x, y in ((320, 100), (400, 300), (480, 590)):
        check(image.getpixel((x, y)) == CLEAR,
              "%s: the strip between the wells is %s, not the clear colour" % (client.name, image.getpixel((x, y))))


def wait_until(predicate, seconds, what, step=0.1):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise Failure(what)


def same_well_on_both(one, other, seconds=10):
    """Waits until the own well of `one` equals the opponent's well shown by `other`."""
    def matches():
        mine = own_grid(one.screenshot())
        theirs = opponent_grid(other.screenshot())
        return filled(mine) and mine == theirs
    wait_until(matches, seconds, "%s's well never appeared unchanged on %s's right" % (one.name, other.name),
               step=0.02)


def runs_under_wine(command):
    return os.path.basename(command[0]) in ("wine", "wine64")


def play(args, log_dir):
    xvfbs, clients, server, prefixes = [], [], None, {}
    start_seconds = args.start_seconds
    try:
        if args.own_wine_prefixes:
            for n in (1, 2):
                if runs_under_wine(getattr(args, "client%d" % n)):
                    prefixes[n] = WinePrefix(os.path.join(log_dir, "wine-player%d" % n))
        xvfbs = [Xvfb(), Xvfb()]
        server = Server(args.bin)
        server.wait_for("Server is started.\n", 10)
        one = Client("player1", args.client1, args.dir1, args.area1, xvfbs[0], log_dir,
                     prefixes.get(1))
        clients.append(one)
        server.wait_for("Player 1 is Connected\n", start_seconds)
        two = Client("player2", args.client2, args.dir2, args.area2, xvfbs[1], log_dir,
                     prefixes.get(2))
        clients.append(two)
        server.wait_for("Game Start!\n", start_seconds)

        # Player 1 is focused last: it gets the keys, and programs that share one window system
        # (clients under one wine server) have one foreground window between them.
        for client in reversed(clients):
            client.find_window(start_seconds)
            geometry = client.geometry()
            check(geometry == client.area,
                  "%s: client area at %s, not at %s" % (client.name, geometry, client.area))
            client.focus()

        # The window shows black until its first frame is presented.
        first = wait_until(lambda: (lambda shot: shot if shot.getpixel((400, 300)) == CLEAR else None)(one.screenshot()),
                           10, "player1 never presented a frame")
        check_layout(one, first)
        first_after = time.monotonic() - one.started
        print("first frame after %.2f s" % first_after)
        # The start banner stands for the first four seconds of the program's life. A first frame
        # seen within three seconds of the start must show it; a later one may come after the
        # four seconds (the clock starts when the program starts, which the script cannot see).
        if first_after < 3:
            check(banner(first, OWN_BANNER_POINT) == "start", "player1 shows no start banner in its first seconds")
        else:
            print("start banner not checked: the first frame came %.1f s after the start" % first_after)
        # The start banner goes after four seconds; then the wells are seen whole.
        wait_until(lambda: banner(one.screenshot(), OWN_BANNER_POINT) is None, 10,
                   "the start banner stayed past four seconds")
        check_layout(two, two.screenshot())

        # A move made on player 1 reaches player 2's screen.
        before = filled(own_grid(one.screenshot()))
        check(before, "player1's own well shows no falling piece")
        one.press("Left")
        one.press("Left")
        def moved_left():
            now = filled(own_grid(one.screenshot()))
            return now and min(c for _, c in now) == min(c for _, c in before) - 2
        wait_until(moved_left, 5, "two presses of the left arrow did not move player1's piece two columns")
        same_well_on_both(one, two)
        same_well_on_both(two, one)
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
        wait_until(lambda: banner(two.screenshot(), OWN_BANNER_POINT) == "winner", 10,
                   "player2 does not show the winner's banner over its well")
        check(banner(two.screenshot(), OPPONENT_BANNER_POINT) == "loser", "player2 does not show the loser's banner on the right")
        server.wait_for("Game is over!", 10)

        # The decided match: the own well no longer changes, whatever is pressed.
        settled = own_grid(one.screenshot())
        one.press("Left")
        one.press("Down")
        time.sleep(0.6)
        check(own_grid(one.screenshot()) == settled, "player1's well changed after the match was decided")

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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--screenshot")
    for n in (1, 2):
        parser.add_argument("--client%d" % n, type=shlex.split)
        parser.add_argument("--dir%d" % n)
        parser.add_argument("--area%d" % n, type=area, default=NATIVE_AREA)
    parser.add_argument("--start-seconds", type=float, default=20)
    parser.add_argument("--own-wine-prefixes", action="store_true")
    args = parser.parse_args()
    args.bin = os.path.abspath(args.bin)
    for n in (1, 2):
        if not getattr(args, "client%d" % n):
            setattr(args, "client%d" % n, [os.path.join(args.bin, "client")])
        setattr(args, "dir%d" % n, os.path.abspath(getattr(args, "dir%d" % n) or args.bin))
    if not os.path.exists(os.path.join(args.bin, "server")):
        print("FAILED: no server program in %s" % args.bin, file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory() as log_dir:
        try:
            play(args, log_dir)
        except Failure as failure:
            print("FAILED: %s" % failure, file=sys.stderr)
            for name in ("player1", "player2"):
                path = os.path.join(log_dir, name + ".stderr")
                if os.path.exists(path):
                    with open(path, "rb") as f:
                        tail = f.read()[-3000:].decode(errors="replace")
                    if tail:
                        print("--- %s stderr:\n%s" % (name, tail), file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
