#!/usr/bin/python3
"""The Windows ZIP as a player meets it: unpacked into an empty folder, it holds the three programs,
Config.txt, the four pictures with the glyph sheet's font licence, and the licence and the read-me
with Windows line ends, and no runtime DLL. The
programs load only system DLLs of a short list, client.exe is a GUI program and server.exe and
bot.exe console programs, and all three ask for a 1 ms timer resolution (winmm). server.exe, started from there
under wine with nothing else beside it, says that it listens. With --native-bin, client.exe
started from there under wine plays against the native server and a native client: the match
starts, its client area is 800 x 600 at (50, 50), it draws its first frame and ends with status 0
when its window is closed.

Usage: check_package.py --zip FILE --wine PATH --objdump PATH [--native-bin DIR] [--start-seconds S]
Every wait is bounded; the script fails with a message on the first broken expectation.
"""
import os
import re
import select
import subprocess
import tempfile
import threading
import time
import zipfile

from harness import CLEAR, Client, Failure, Server, WinePrefix, Xvfb
from harness.entry import absolute_folder, test_main

FOLDER = "twin-wells-windows"
EXPECTED = ["server.exe", "client.exe", "bot.exe", "Config.txt", "LICENSE", "README-windows.txt",
            "image/background.bmp", "image/blocks.bmp", "image/state.bmp", "image/font.bmp",
            "image/font-license.txt"]
# The files a player reads in Notepad, whose versions before Windows 10 need CR LF line ends.
TEXTS = ["README-windows.txt", "LICENSE"]
# The licence the package carries: the source tree's LICENSE, with CR LF line ends.
LICENSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "LICENSE")


def fail(message):
    raise Failure(message)


# The DLLs that the programs may load, all part of every Windows installation.
ALLOWED_DLLS = {"d3d9.dll", "dinput8.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "user32.dll",
                "ws2_32.dll", "winmm.dll"}
# Subsystem numbers of the PE optional header.
GUI_SUBSYSTEM, CONSOLE_SUBSYSTEM = 2, 3


def imports_and_subsystem(objdump, program):
    """The imported functions by lower-case DLL name, and the subsystem number, from objdump -p."""
    text = subprocess.run([objdump, "-p", program], capture_output=True, text=True, check=True,
                          timeout=60).stdout
    subsystem = re.search(r"^Subsystem\s+([0-9a-fA-F]+)", text, re.MULTILINE)
    imports, dll = {}, None
    for line in text.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1).lower()
            imports[dll] = set()
        elif dll and re.match(r"\s*[0-9a-fA-F]+\s+\d+\s+\w+$", line):
            imports[dll].add(line.split()[-1])
    return imports, int(subsystem.group(1), 16) if subsystem else None


def check_programs(folder, objdump):
    for name, subsystem in (("client.exe", GUI_SUBSYSTEM), ("server.exe", CONSOLE_SUBSYSTEM),
                            ("bot.exe", CONSOLE_SUBSYSTEM)):
        imports, found = imports_and_subsystem(objdump, os.path.join(folder, name))
        if found != subsystem:
            fail("%s has subsystem %s, not %d" % (name, found, subsystem))
        others = sorted(set(imports) - ALLOWED_DLLS)
        if others:
            fail("%s loads DLLs outside the list: %s" % (name, ", ".join(others)))
        timer = imports.get("winmm.dll", set())
        if not {"timeBeginPeriod", "timeEndPeriod"} <= timer:
            fail("%s does not import timeBeginPeriod and timeEndPeriod from winmm: %s" % (name, sorted(timer)))


def check_contents(folder):
    for name in EXPECTED:
        if not os.path.isfile(os.path.join(folder, name)):
            fail("the package lacks " + name)
    dlls = [name for name in os.listdir(folder) if name.lower().endswith(".dll")]
    if dlls:
        fail("the package carries runtime DLLs: " + ", ".join(dlls))
    for name in TEXTS:
        with open(os.path.join(folder, name), "rb") as shipped:
            text = shipped.read()
        if b"\r\n" not in text or b"\n" in text.replace(b"\r\n", b""):
            fail(name + " does not end every line with CR LF")
    with open(os.path.join(folder, "LICENSE"), "rb") as shipped, open(LICENSE, "rb") as source:
        if shipped.read() != source.read().replace(b"\n", b"\r\n"):
            fail("the package's LICENSE is not the source tree's")


def read_first_line(server, seconds):
    """The server's first line within the time, or what it wrote until then. Only the first line
    is the package's concern: whether the port is free is not."""
    deadline = time.monotonic() + seconds
    output = b""
    while b"\n" not in output and time.monotonic() < deadline:
        ready, _, _ = select.select([server.stdout], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        chunk = os.read(server.stdout.fileno(), 4096)
        if not chunk:
            break
        output += chunk
    return output.split(b"\n")[0] + b"\n" if b"\n" in output else output


def check_server_starts(folder, wine, seconds):
    env = dict(os.environ, WINEDEBUG="-all")
    server = subprocess.Popen([wine, "server.exe"], cwd=folder, env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    try:
        first = read_first_line(server, seconds)
    finally:
        server.kill()
        server.wait(timeout=30)
    if first != b"Server is started.\r\n":
        fail("server.exe from the package did not start: %r" % first)


class RelayedCalls:
    """A program under wine with its calls into DLLs traced (WINEDEBUG=+relay): keeps the traced
    calls into winmm's timer functions, in order, from the program's standard error."""

    def __init__(self, wine, folder, program, env):
        env = dict(env, WINEDEBUG="+relay")
        self.process = subprocess.Popen([wine, program], cwd=folder, env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.calls = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stderr:
            match = re.search(rb"Call winmm\.(time\w+Period)\((\w+)\)", line)
            if match:
                self.calls.append("%s(%d)" % (match.group(1).decode(), int(match.group(2), 16)))

    def finish(self, seconds):
        try:
            status = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = self.process.wait(30)
        self.reader.join(30)
        return status


def check_timer_calls(folder, wine, seconds):
    """server.exe asks for the 1 ms resolution before it listens; client.exe asks for it at its
    start and gives it back at its end (here without a display, when its device fails)."""
    server = RelayedCalls(wine, folder, "server.exe", os.environ)
    first = read_first_line(server.process, seconds)
    server.finish(0)
    if first != b"Server is started.\r\n" or server.calls[:1] != ["timeBeginPeriod(1)"]:
        fail("server.exe did not call timeBeginPeriod(1) before it listened: %r, %s" % (first, server.calls))
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    client = RelayedCalls(wine, folder, "client.exe", env)
    status = client.finish(seconds)
    if status != 1 or client.calls != ["timeBeginPeriod(1)", "timeEndPeriod(1)"]:
        fail("client.exe without a server: status %s, timer calls %s" % (status, client.calls))


def check_client_plays(folder, wine, native_bin, seconds, work):
    """client.exe from the package as player 1 against the native server, a native client as
    player 2. client.exe runs in a wine prefix of its own, whose desktop has this display (the
    programs started before ran without one)."""
    xvfbs, clients, server, prefix = [Xvfb()], [], None, None
    try:
        prefix = WinePrefix(os.path.join(work, "wine-client"))
        server = Server(native_bin)
        server.wait_for("Server is started.\n", 10)
        one = Client("client.exe", [wine, os.path.join(folder, "client.exe")], folder,
                     (50, 50, 800, 600), xvfbs[0], work, prefix)
        clients.append(one)
        server.wait_for("Player 1 is Connected\n", seconds)
        xvfbs.append(Xvfb())
        clients.append(Client("native", [os.path.join(native_bin, "client")], native_bin,
                              (50, 50, 800, 600), xvfbs[1], work))
        server.wait_for("Game Start!\n", seconds)
        one.find_window(seconds)
        if one.geometry() != (50, 50, 800, 600):
            fail("client.exe's client area is at %s, not at (50, 50, 800, 600)" % (one.geometry(),))
        deadline = time.monotonic() + 20
        while one.screenshot().getpixel((400, 300)) != CLEAR:
            if time.monotonic() > deadline:
                fail("client.exe from the package never drew a frame")
            time.sleep(0.2)
        status = one.close_and_wait(60)
        if status != 0:
            fail("client.exe from the package ended with %s after its window was closed" % status)
    except Failure as failure:
        fail("client.exe from the package: %s\n%s" % (failure, clients[0].stderr()[-2000:] if clients else ""))
    finally:
        for client in clients:
            client.stop()
        if server:
            server.stop()
        for xvfb in xvfbs:
            xvfb.stop()
        if prefix:
            prefix.stop()


def options(parser):
    parser.add_argument("--zip", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--native-bin", type=absolute_folder)
    parser.add_argument("--start-seconds", type=float, default=60.0)


def run_checks(args):
    with tempfile.TemporaryDirectory(prefix="package-check-") as work:
        with zipfile.ZipFile(args.zip) as archive:
            archive.extractall(work)
        folder = os.path.join(work, FOLDER)
        check_contents(folder)
        check_programs(folder, args.objdump)
        check_server_starts(folder, args.wine, args.start_seconds)
        check_timer_calls(folder, args.wine, args.start_seconds)
        if args.native_bin:
            check_client_plays(folder, args.wine, args.native_bin, args.start_seconds, work)
    print("package ok")


if __name__ == "__main__":
    test_main(run_checks, options, programs=None)
