#!/usr/bin/python3
"""scripts/play.sh as a player starts it, with the programs of a build: without a graphical session
it ends with status 1 and says why; with one (a private Xvfb) both clients open their windows, the
server's log shows the match starting, and closing both windows ends the script with status 0.

Usage: play_script_test.py --bin DIR   (DIR holds server, client, Config.txt and image/)
"""
import os
import re
import signal
import subprocess
import tempfile
import time

from harness import Failure, Xvfb, check, send_close_request, tail, wait_until
from harness.entry import test_main

PLAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "play.sh")
NO_DISPLAY = "play.sh: no graphical session (DISPLAY is not set); the clients need one.\n"


def without_display(bin_dir):
    env = dict(os.environ, PLAY_BIN_DIR=bin_dir)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    result = subprocess.run(["bash", PLAY], env=env, capture_output=True, text=True, timeout=60)
    check(result.returncode == 1, "without DISPLAY play.sh ended with %d" % result.returncode)
    check(result.stderr == NO_DISPLAY, "without DISPLAY play.sh said %r" % result.stderr)
    print("ok: without DISPLAY, status 1 and its message")


def windows(xvfb):
    result = subprocess.run(["xdotool", "search", "--name", "^dx9$"], env=xvfb.env(),
                            capture_output=True, text=True, timeout=20)
    return [int(w) for w in result.stdout.split()]


def with_display(bin_dir):
    xvfb = Xvfb()
    env = dict(xvfb.env(), PLAY_BIN_DIR=bin_dir)
    with tempfile.TemporaryFile() as out:
        # A session of its own, so that a failed run can end the programs the script started.
        play = subprocess.Popen(["bash", PLAY], env=env, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, start_new_session=True)
        log_path = []

        def output():
            out.seek(0)
            return out.read().decode(errors="replace")

        def log_text():
            if not log_path:
                return ""
            with open(log_path[0], "rb") as f:
                return f.read().decode(errors="replace")
        try:
            match_through_script(play, xvfb, output, log_text, log_path)
        except Failure as failure:
            # What the script and the programs it started printed (the clients write to the
            # script's output), the server's log and the windows there were, for the report.
            raise Failure("%s\n--- play.sh and its clients printed (last 50 lines):\n%s\n"
                          "--- the server's log (last 50 lines):\n%s\n--- play.sh %s; windows: %s"
                          % (failure, tail(output()) or "(nothing)", tail(log_text()) or "(none)",
                             "still runs" if play.poll() is None else "ended with %s" % play.poll(),
                             windows(xvfb)))
        finally:
            try:
                os.killpg(play.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            play.wait(10)
            xvfb.stop()
            if log_path and os.path.exists(log_path[0]):
                os.unlink(log_path[0])


def match_through_script(play, xvfb, output, log_text, log_path):
    wait_until(lambda: len(windows(xvfb)) == 2 or play.poll() is not None, 60,
               "play.sh did not open two windows")
    check(play.poll() is None, "play.sh ended with %s before two windows opened" % play.poll())
    print("ok: two windows")
    log = wait_until(lambda: re.search(r"Server log: (\S+)", output()), 20,
                     "play.sh named no server log")
    log_path.append(log.group(1))
    wait_until(lambda: "Game Start!\n" in log_text(), 60, "the server log never showed Game Start!")
    print("ok: the server log shows Game Start!")
    # A client may replace its first X window by another as it sets up its renderer, which it
    # does before it connects: the windows of a started match are the ones to close.
    found = wait_until(lambda: (lambda now: now if len(now) == 2 else None)(windows(xvfb)),
                       20, "after Game Start! there were never exactly two windows")
    send_close_request(xvfb.name, found)
    try:
        status = play.wait(60)
    except subprocess.TimeoutExpired:
        raise Failure("play.sh did not end within 60 s of both windows closing")
    check(status == 0, "play.sh ended with %d after both windows closed" % status)
    print("ok: both windows closed, status 0")


def run(args):
    without_display(args.bin)
    with_display(args.bin)


if __name__ == "__main__":
    test_main(run)
