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
import ctypes
import ctypes.util
import os
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image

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


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("client", XClientMessage), ("pad", ctypes.c_long * 24)]


X_CLIENT_MESSAGE = 33
X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# A window that has gone meanwhile is no error here.
IGNORE_X_ERROR = X_ERROR_HANDLER(lambda display, error: 0)


def x_library():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(XEvent)]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XSetErrorHandler.argtypes = [X_ERROR_HANDLER]
    xlib.XSetErrorHandler.restype = ctypes.c_void_p
    return xlib


def send_close_request(display_name, windows):
    """Sends WM_DELETE_WINDOW to each window through libX11, the library the client and xdotool
    use. The connection must be made the way theirs is: libX11 tries the display's abstract socket
    first, which is private to the network namespace, while a client library that takes the socket
    file in /tmp/.X11-unix first reaches, when an X server of another namespace holds the same
    display number, that other server, and the request is lost there."""
    xlib = x_library()
    connection = xlib.XOpenDisplay(display_name.encode())
    check(connection, "cannot open the X display %s" % display_name)
    xlib.XSetErrorHandler(IGNORE_X_ERROR)
    try:
        protocols = xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        delete = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        for window in windows:
            event = XEvent()
            event.client.type = X_CLIENT_MESSAGE
            event.client.window = window
            event.client.message_type = protocols
            event.client.format = 32
            event.client.data[0] = delete
            xlib.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
        xlib.XSync(connection, 0)
    finally:
        xlib.XCloseDisplay(connection)


X_SOCKET_DIR = "/tmp/.X11-unix"
# Display numbers are taken from this range, away from a desktop's :0 and xvfb-run's :99.
FIRST_DISPLAY, DISPLAY_COUNT, DISPLAY_ATTEMPTS = 100, 900, 40


# Every program this harness starts, as (name, a function that gives its output so far): a failure
# report shows the end of each.
started_programs = []


def tail(text, lines=50):
    """The last lines of a program's output, for a failure report."""
    return "\n".join(text.rstrip("\n").split("\n")[-lines:])


def lock_holder(number):
    """The process that holds the X lock file of a display number: its pid, or None when there is
    no lock file or none that can be read."""
    try:
        with open("/tmp/.X%d-lock" % number) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def display_candidates():
    """Display numbers that no X server on this machine seems to hold, starting at a place of this
    process's own so that test programs started side by side seldom try the same one. A lock file
    whose holder has ended is stale, and the X server takes such a number over; a socket file
    without a lock file may belong to a server that takes no lock, and is left alone."""
    start = os.getpid() % DISPLAY_COUNT
    for offset in range(DISPLAY_COUNT):
        number = FIRST_DISPLAY + (start + offset) % DISPLAY_COUNT
        holder = lock_holder(number)
        if holder is not None and alive(holder):
            continue
        if holder is None and os.path.exists(os.path.join(X_SOCKET_DIR, "X%d" % number)):
            continue
        yield number


def x_server_answers(number):
    """Whether an X server takes connections on the display's abstract socket, which belongs to
    this network namespace."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect("\0%s/X%d" % (X_SOCKET_DIR, number))
            return True
        except OSError:
            return False


class Xvfb:
    """A private X server on a display number that no other X server on the machine holds, in any
    network namespace. The number is claimed with the X server's own lock file (/tmp/.X<n>-lock),
    which Xvfb takes when it is given a number and which all namespaces share. (Xvfb's own search,
    -displayfd, takes no lock file: in a namespace of its own it finds every number free, and then
    shares the socket file in /tmp/.X11-unix and the compiled keymap, named after the number, with
    an X server of another namespace.) The server is ready once it holds the lock and answers on
    its socket; a number taken meanwhile by another server makes it end, and the next is tried."""

    def __init__(self, seconds=20):
        self.log = tempfile.TemporaryFile()
        deadline = time.monotonic() + seconds
        tried = []
        for number in display_candidates():
            if len(tried) == DISPLAY_ATTEMPTS or time.monotonic() > deadline:
                break
            tried.append(number)
            process = subprocess.Popen(
                ["Xvfb", ":%d" % number, "-screen", "0", "900x700x24", "-nolisten", "tcp"],
                stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
            while process.poll() is None and time.monotonic() < deadline:
                if lock_holder(number) == process.pid and x_server_answers(number):
                    self.process, self.name = process, ":%d" % number
                    started_programs.append(("Xvfb " + self.name, self.output))
                    return
                time.sleep(0.02)
            stop_process(process)
        raise Failure("Xvfb did not start on any of the displays %s; it said:\n%s"
                      % (tried, tail(self.output())))

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        env.pop("WAYLAND_DISPLAY", None)
        env["SDL_VIDEODRIVER"] = "x11"
        env.setdefault("WINEDEBUG", "-all")
        # Mesa's software rasteriser draws on the calling thread alone: its worker threads race
        # among themselves under ThreadSanitizer, and two clients on a 2-core machine gain nothing
        # from them.
        env["LP_NUM_THREADS"] = "0"
        # Nor does Mesa then start its shader cache's thread, which could still be ending when
        # LeakSanitizer stops the world at the client's exit, and crash the leak checker.
        env["MESA_SHADER_CACHE_DISABLE"] = "true"
        # Under LeakSanitizer: the textures that the client keeps until its end are not leaks.
        env.setdefault("LSAN_OPTIONS", "suppressions=%s:print_suppressions=0" %
                       os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp"))
        return env

    def stop(self):
        # Asked to end, the X server removes its lock file and its socket file.
        stop_process(self.process)


def stop_process(process, seconds=10):
    """Asks a program to end (SIGTERM) and waits for it; kills it when it has not ended in time."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(seconds)


def mount_propagation():
    """unshare's flags for a mount namespace of a command's own. unshare makes every mount private
    in the new namespace, which it cannot do where "/" is no mount point, as in a chroot (a fresh
    root that the test command runs in). There, when no mount that can be seen is shared with
    another namespace, the mounts are left as they are: nothing the command mounts is seen outside
    its namespace then either."""
    if subprocess.run(["unshare", "--mount", "true"], stderr=subprocess.DEVNULL).returncode == 0:
        return []
    with open("/proc/self/mountinfo") as table:
        shared = any(" shared:" in line.split(" - ")[0] for line in table)
    return [] if shared else ["--propagation", "unchanged"]



class Server:
    def __init__(self, bin_dir, command=None):
        """bin_dir/server, run from bin_dir; or the command line given, from bin_dir when there
        is one."""
        self.lines = []
        self.process = subprocess.Popen(command or [os.path.join(bin_dir, "server")],
                                        cwd=bin_dir or "/",
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        self.text = b""
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        started_programs.append(("server", self.output))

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
    clients under wine never share one foreground window. It is a copy of the prefix named by
    WINEPREFIX when that one is set up, else of one set up with wineboot beside it. The copy links
    the files of drive_c, which wine only reads, and copies the registry and the .ini files, which
    it rewrites (a copy in full where links cannot be made). Its wine server runs from the start
    until stop()."""

    def __init__(self, path):
        self.path = path
        template = os.environ.get("WINEPREFIX")
        if not (template and os.path.exists(os.path.join(template, "system.reg"))):
            template = os.path.join(os.path.dirname(path), "wine-base")
            if not os.path.exists(os.path.join(template, "system.reg")):
                env = dict(os.environ, WINEPREFIX=template, WINEDEBUG="-all")
                env.pop("DISPLAY", None)
                subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, check=True, timeout=180)
                subprocess.run(["wineserver", "-w"], env=env, timeout=60)
        self.copy(template)
        # One server for the prefix's whole life: a server that ended with one client would race
        # with the next client's start, which then fails at once. Should stop() never come, it
        # still ends by itself a minute after its last client.
        subprocess.run(["wineserver", "-p60"], env=self.env(dict(os.environ)),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)

    def copy(self, template):
        path = self.path
        if subprocess.run(["cp", "-al", template, path], timeout=120).returncode != 0:
            shutil.rmtree(path, ignore_errors=True)
            subprocess.run(["cp", "-a", template, path], check=True, timeout=120)
            return
        for folder, suffix in (("", ".reg"), (os.path.join("drive_c", "windows"), ".ini")):
            for name in os.listdir(os.path.join(path, folder)):
                if name.endswith(suffix):
                    copy = os.path.join(path, folder, name)
                    os.unlink(copy)
                    shutil.copy2(os.path.join(template, folder, name), copy)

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
        # Standard output goes to the same log: a client that cannot set up its graphics device
        # says so there, and a failure report then shows it.
        with open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen(command, cwd=work_dir,
                                            env=env, stdin=subprocess.DEVNULL,
                                            stdout=stderr, stderr=stderr)
        self.window = None
        self.started = time.monotonic()
        started_programs.append((name, self.stderr))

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
            check(self.process.poll() is None, self.ended_early())
            time.sleep(0.1)
        raise Failure("%s opened no window titled dx9" % self.name)

    def ended_early(self):
        x_server = self.xvfb.process.poll()
        return "%s ended early with %s; its X server %s" % (
            self.name, self.process.poll(),
            "still runs" if x_server is None else "had ended with %s" % x_server)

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

    def press_until(self, key, seen, what, attempts=3, seconds=3):
        """Holds the key down until seen() is true, then releases it. The client reads its keys
        once a frame, so a press or a release shorter than a frame goes unseen: a press that shows
        no effect is released, and made again once the release has had time to be seen. A press
        seen late shows as a move too many, which seen() does not take."""
        for _ in range(attempts):
            self.xdotool("keydown", key)
            try:
                deadline = time.monotonic() + seconds
                while time.monotonic() < deadline:
                    if seen():
                        return
                    time.sleep(0.02)
            finally:
                self.xdotool("keyup", key)
            time.sleep(0.3)
        raise Failure(what)

    def window_after(self, seconds):
        """Looks for the window every 50 ms; the time of the last look that did not find it. The
        client starts its start-banner clock just before its first frame, after it has created
        its window, so the clock started after that time."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            looked = time.monotonic()
            if self.xdotool("search", "--name", "^dx9$"):
                return looked
            check(self.process.poll() is None, self.ended_early())
            time.sleep(0.05)
        raise Failure("%s opened no window titled dx9" % self.name)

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
        windows = self.xdotool("search", "--name", "^dx9$").split() or [self.window]
        send_close_request(self.xvfb.name, [int(w) for w in windows])

    def close_and_wait(self, seconds):
        """Closes the window once and waits for the program to end; its exit status. One window
        message is taken per frame, so the key messages of a burst of presses are worked off
        first; on a loaded machine that takes a while."""
        self.close()
        return self.wait_exit(seconds)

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


def same_well_on_both(one, other, seconds):
    """Waits until the own well of `one` equals the opponent's well shown by `other`."""
    def matches():
        mine = own_grid(one.screenshot())
        theirs = opponent_grid(other.screenshot())
        return filled(mine) and mine == theirs
    wait_until(matches, seconds, "%s's well never appeared unchanged on %s's right" % (one.name, other.name),
               step=0.02)


def on_cell_edge(x, y):
    """Whether the pixel is on the outermost row or column of a cell's square, where a device that
    samples texels at another offset shows the neighbouring texel."""
    return (x - 5) % 30 in (0, 29) or (y + 5) % 30 in (0, 29)


def differing_pixels(mine, theirs):
    """Compares the own well in `mine` with the opponent's well in `theirs`, the banner rows left
    out (the two show different banners there). Returns the pixels that differ by more than colour
    rounding off the cells' edges, and those on the edges."""
    inner = edge = 0
    for y in list(range(0, 172)) + list(range(300, 600)):
        for x in range(310):
            if not close_to(mine.getpixel((x, y)), theirs.getpixel((490 + x, y)), 6):
                if on_cell_edge(x, y):
                    edge += 1
                else:
                    inner += 1
    return inner, edge


def compare_wells(one, two, seconds=10):
    """After the match, each client's own well is the well that the other shows on its right:
    pixel for pixel the same, but for the cells' edges."""
    last = []

    def agree():
        first, second = one.screenshot(), two.screenshot()
        counts = (differing_pixels(first, second), differing_pixels(second, first))
        last[:] = [counts, first, second]
        return counts if all(inner == 0 for inner, _ in counts) else None
    try:
        counts = wait_until(agree, seconds, "", step=0.2)
    except Failure:
        if os.environ.get("MATCH_TEST_SHOTS"):
            last[1].save(os.path.join(os.environ["MATCH_TEST_SHOTS"], one.name + ".png"))
            last[2].save(os.path.join(os.environ["MATCH_TEST_SHOTS"], two.name + ".png"))
        raise Failure("the wells of %s and %s never agreed pixel by pixel (inside cells, on edges): %s"
                      % (one.name, two.name, last[0]))
    for (inner, edge), (owner, viewer) in zip(counts, ((one, two), (two, one))):
        print("%s's own well on %s: %d pixels differ inside cells and background, %d on cell edges"
              % (owner.name, viewer.name, inner, edge))


def check_start_banner(client, clock_after, seconds):
    """The start banner stands for the first four seconds of the client's clock. A frame on the
    screen before three and a half of those seconds can have passed must show it; a client whose
    first frame comes later fails, since the banner cannot be seen then."""
    while True:
        shot = client.screenshot()
        taken = time.monotonic()
        if shot.getpixel((400, 300)) == CLEAR:
            break
        check(taken < clock_after + seconds, "%s never presented a frame" % client.name)
        time.sleep(0.02)
    print("%s: first frame at most %.2f s into its clock" % (client.name, taken - clock_after))
    check(taken < clock_after + 3.5,
          "%s: the first frame came %.1f s after the window appeared, too late to see the start banner"
          % (client.name, taken - clock_after))
    check(banner(shot, OWN_BANNER_POINT) == "start", "%s shows no start banner in its first seconds" % client.name)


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

        # The window shows black until its first frame is presented.
        first = wait_until(lambda: (lambda shot: shot if shot.getpixel((400, 300)) == CLEAR else None)(one.screenshot()),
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin")
    parser.add_argument("--server", type=shlex.split)
    parser.add_argument("--screenshot")
    for n in (1, 2):
        parser.add_argument("--client%d" % n, type=shlex.split)
        parser.add_argument("--dir%d" % n)
        parser.add_argument("--area%d" % n, type=area, default=NATIVE_AREA)
    parser.add_argument("--start-seconds", type=float, default=20)
    parser.add_argument("--own-wine-prefixes", action="store_true")
    parser.add_argument("--compare-wells", action="store_true")
    args = parser.parse_args()
    if not args.bin and not (args.server and args.client1 and args.client2):
        parser.error("without --bin, --server, --client1 and --client2 are needed")
    args.bin = args.bin and os.path.abspath(args.bin)
    for n in (1, 2):
        if not getattr(args, "client%d" % n):
            setattr(args, "client%d" % n, [os.path.join(args.bin, "client")])
        setattr(args, "dir%d" % n, os.path.abspath(getattr(args, "dir%d" % n) or args.bin or "/"))
    if not args.server and not os.path.exists(os.path.join(args.bin, "server")):
        print("FAILED: no server program in %s" % args.bin, file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory() as log_dir:
        try:
            play(args, log_dir)
        except Failure as failure:
            report_failure(failure, log_dir, ("player1", "player2"))
            return 1
    return 0


def report_failure(failure, log_dir=None, names=()):
    """Prints the failure and the end of what each program printed: every program this harness
    started (the server, the clients with their standard output and standard error, the X
    servers), and the logs of the named programs that the test started itself (NAME.stderr in the
    log folder)."""
    print("FAILED: %s" % failure, file=sys.stderr)
    reported = set()
    for name, output in started_programs:
        reported.add(name)
        try:
            text = output()
        except OSError as error:
            text = "(its output cannot be read: %s)" % error
        print("--- %s printed (last 50 lines):\n%s" % (name, tail(text) or "(nothing)"), file=sys.stderr)
    for name in names:
        path = os.path.join(log_dir, name + ".stderr") if log_dir else None
        if name not in reported and path and os.path.exists(path):
            with open(path, "rb") as f:
                text = f.read().decode(errors="replace")
            print("--- %s printed (last 50 lines):\n%s" % (name, tail(text) or "(nothing)"), file=sys.stderr)


if __name__ == "__main__":
    sys.exit(main())
