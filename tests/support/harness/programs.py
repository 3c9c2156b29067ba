"""The programs a test runs: the server with its output read as it comes, a player's client on a
display of its own (its window, key presses, screenshots and close request), and a wine prefix of
a client's own."""
import os
import shutil
import subprocess
import tempfile
import threading
import time

from PIL import Image

from harness.report import Failure, check, started_programs, watch_process
from harness.xdisplay import send_close_request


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
    def __init__(self, bin_dir, command=None, env=None, name="server", stderr=None):
        """bin_dir/server, run from bin_dir; or the command line given (a server with options, in
        a namespace, under wine), from bin_dir when there is one. Its standard output is read as
        it comes, and with stderr=subprocess.STDOUT its standard error too; a failure report shows
        it under the name."""
        self.lines = []
        self.process = subprocess.Popen(command or [os.path.join(bin_dir, "server")],
                                        cwd=bin_dir or "/", env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=stderr)
        self.text = b""
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        started_programs.append((name, self.output))
        watch_process(name, self.process)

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
        watch_process(name, self.process)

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


def runs_under_wine(command):
    return os.path.basename(command[0]) in ("wine", "wine64")
