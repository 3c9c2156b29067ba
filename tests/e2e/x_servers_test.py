#!/usr/bin/python3
"""Every X server that the tests start keeps its state while no client is connected (-noreset).
Without it the X server resets each time its last client disconnects, and a reset closes every
connection still being set up: a program that connects while a test polls with xdotool cannot
open its window, now and then.

- The sources start X servers in two places only: the Python harness (x_server_command in
  tests/support/harness/xdisplay.py) and the C++ tests' XvfbServer (tests/support/XvfbServer.cpp).
  A program name of an X server in quotes, or at a command's place in a shell script or a CMake
  COMMAND, anywhere else in the tree fails this test.
- The X server that each of the two starts runs with -noreset, and a property set on its root
  window by a client that then disconnects is still there for the next clients.

Usage: x_servers_test.py --run-with-display PROGRAM   (tests/platform/RunWithDisplay.cpp)
       x_servers_test.py --on-this-display            (run by that program: checks $DISPLAY)
"""
import os
import re
import subprocess
import sys

from harness import Xvfb, check, display_env
from harness.entry import test_main

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SERVERS = r"(Xvfb|Xorg|Xephyr|Xvnc|Xwayland|xvfb-run)"
QUOTED = re.compile(r"""["']%s["']""" % SERVERS)
SHELL_COMMAND = re.compile(r"(^|[;&|(]|\$\(|\bexec\s|\bthen\s|\bdo\s)\s*%s\b" % SERVERS)
CMAKE_COMMAND = re.compile(r"\bCOMMAND\s+%s\b" % SERVERS)
# The only places that start one, and how many lines of each do.
STARTERS = {os.path.join("tests", "support", "harness", "xdisplay.py"): 1,
            os.path.join("tests", "support", "XvfbServer.cpp"): 1}
SKIPPED = {".git", "build"}
MARK = "TWIN_WELLS_NO_RESET"


def source_files():
    for folder, subfolders, files in os.walk(ROOT):
        subfolders[:] = [name for name in subfolders if name not in SKIPPED]
        for name in files:
            yield os.path.join(folder, name)


def starting_lines(path):
    """The lines of the file that start an X server (by the patterns above)."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except (UnicodeDecodeError, OSError):
        return []
    shell = path.endswith(".sh") or text.startswith("#!/bin/bash") or text.startswith(
        "#!/usr/bin/env bash") or text.startswith("#!/bin/sh")
    cmake = path.endswith(".cmake") or os.path.basename(path) == "CMakeLists.txt"
    found = []
    for number, line in enumerate(text.split("\n"), 1):
        code = line.split("#", 1)[0] if shell or cmake else line
        if QUOTED.search(line) or (shell and SHELL_COMMAND.search(code)) or (
                cmake and CMAKE_COMMAND.search(code)):
            found.append("%s:%d: %s" % (os.path.relpath(path, ROOT), number, line.strip()))
    return found


def check_starters():
    this = os.path.abspath(__file__)
    counts, strays = {}, []
    for path in source_files():
        if path == this:
            continue
        lines = starting_lines(path)
        relative = os.path.relpath(path, ROOT)
        if relative in STARTERS:
            counts[relative] = len(lines)
        else:
            strays += lines
    check(not strays, "X servers started outside the harness's two starters:\n%s"
          % "\n".join(strays))
    check(counts == STARTERS, "the starters' lines that start an X server: %s, not %s"
          % (counts, STARTERS))
    print("ok: X servers are started in %s alone" % " and ".join(sorted(STARTERS)))


def x_server_pid(display):
    """The pid of the X server of the display, from its lock file."""
    number = int(display.lstrip(":").split(".")[0])
    with open("/tmp/.X%d-lock" % number) as f:
        return int(f.read().strip())


def xprop(env, *args):
    result = subprocess.run(["xprop", "-root"] + list(args), env=env, capture_output=True,
                            text=True, timeout=20)
    check(result.returncode == 0, "xprop %s failed: %s" % (" ".join(args), result.stderr))
    return result.stdout.strip()


def check_no_reset(display, what):
    with open("/proc/%d/cmdline" % x_server_pid(display), "rb") as f:
        command = f.read().split(b"\0")
    check(b"-noreset" in command, "%s: the X server runs without -noreset: %s" % (what, command))
    env = display_env(display)
    xprop(env, "-f", MARK, "8s", "-set", MARK, "kept")
    # Each xprop is the only client while it runs: after each one's end, a server that resets
    # would have dropped the property.
    for _ in range(3):
        shown = xprop(env, MARK)
        check(shown == '%s(STRING) = "kept"' % MARK,
              "%s: the root window's property went when its clients left: %r" % (what, shown))
    print("ok: %s: -noreset, and the root window kept its property with no client left" % what)


def options(parser):
    parser.add_argument("--run-with-display")
    parser.add_argument("--on-this-display", action="store_true")


def run(args):
    if args.on_this_display:
        check_no_reset(os.environ["DISPLAY"], "XvfbServer")
        return
    check_starters()
    xvfb = Xvfb()
    try:
        check_no_reset(xvfb.name, "the harness's Xvfb")
    finally:
        xvfb.stop()
    result = subprocess.run([args.run_with_display, sys.executable, os.path.abspath(__file__),
                             "--on-this-display"], capture_output=True, text=True, timeout=120)
    sys.stdout.write(result.stdout)
    check(result.returncode == 0, "on XvfbServer's display the check failed (%d):\n%s%s"
          % (result.returncode, result.stdout, result.stderr))


if __name__ == "__main__":
    test_main(run, options, programs=None)
