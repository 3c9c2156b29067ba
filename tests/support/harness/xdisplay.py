"""Private X displays and what a test does on them through libX11: a close request to a window,
as a window manager sends it."""
import ctypes
import ctypes.util
import os
import socket
import struct
import subprocess
import tempfile
import time

from harness.report import (Failure, check, started_displays, started_programs, stop_process,
                            tail, watch_process)

# The suppressions of the client's LeakSanitizer runs (tests/e2e/lsan.supp).
LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e",
                                 "lsan.supp")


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


def x_server_command(number, cookie_file=None):
    """The command line of every X server that the Python tests start (the C++ tests' one is
    tests/support/XvfbServer.cpp): a check (tests/e2e/x_servers_test.py) fails when an X server is
    started anywhere else. -noreset: without it the X server resets each time its last client
    disconnects, and a reset closes every connection still being set up. A test that polls with
    xdotool until a program has connected ends a connection each time, and the program, caught in
    its own set-up, cannot open its window. With a cookie file, only clients that present its
    cookie are let in."""
    command = ["Xvfb", ":%d" % number, "-screen", "0", "900x700x24", "-nolisten", "tcp",
               "-noreset"]
    return command + (["-auth", cookie_file] if cookie_file else [])


def write_cookie_file(path):
    """An X authority file of one MIT-MAGIC-COOKIE-1 entry, random, for any display: given to an X
    server with -auth, it turns away every client that does not present it."""
    def counted(data):
        return struct.pack(">H", len(data)) + data
    with open(path, "wb") as f:
        f.write(struct.pack(">H", 0xFFFF) + counted(b"") + counted(b"") +
                counted(b"MIT-MAGIC-COOKIE-1") + counted(os.urandom(16)))


class Xvfb:
    """A private X server on a display number that no other X server on the machine holds, in any
    network namespace. The number is claimed with the X server's own lock file (/tmp/.X<n>-lock),
    which Xvfb takes when it is given a number and which all namespaces share. (Xvfb's own search,
    -displayfd, takes no lock file: in a namespace of its own it finds every number free, and then
    shares the socket file in /tmp/.X11-unix and the compiled keymap, named after the number, with
    an X server of another namespace.) The server is ready once it holds the lock and answers on
    its socket; a number taken meanwhile by another server makes it end, and the next is tried.
    With refuse_strangers, it lets in only clients that present a cookie that nobody is given: an X
    server that refuses every connection."""

    def __init__(self, seconds=20, refuse_strangers=False):
        self.log = tempfile.TemporaryFile()
        self.cookies = None
        cookie_file = None
        if refuse_strangers:
            self.cookies = tempfile.TemporaryDirectory()
            cookie_file = os.path.join(self.cookies.name, "cookie")
            write_cookie_file(cookie_file)
        deadline = time.monotonic() + seconds
        tried = []
        for number in display_candidates():
            if len(tried) == DISPLAY_ATTEMPTS or time.monotonic() > deadline:
                break
            tried.append(number)
            process = subprocess.Popen(x_server_command(number, cookie_file),
                                       stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
            while process.poll() is None and time.monotonic() < deadline:
                if lock_holder(number) == process.pid and x_server_answers(number):
                    self.process, self.name = process, ":%d" % number
                    started_programs.append(("Xvfb " + self.name, self.output))
                    watch_process("Xvfb " + self.name, process)
                    started_displays.append((self.name, process))
                    return
                time.sleep(0.02)
            stop_process(process)
        raise Failure("Xvfb did not start on any of the displays %s; it said:\n%s"
                      % (tried, tail(self.output())))

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def env(self):
        return display_env(self.name)

    def stop(self):
        # Asked to end, the X server removes its lock file and its socket file.
        stop_process(self.process)
        if self.cookies:
            self.cookies.cleanup()


def display_env(name):
    """This process's environment for a program on the X display of that name, drawing as the
    tests' clients draw."""
    env = dict(os.environ)
    env["DISPLAY"] = name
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
                   os.path.normpath(LSAN_SUPPRESSIONS))
    return env
