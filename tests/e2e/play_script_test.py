#!/usr/bin/python3
"""scripts/play.sh as a player starts it, with the programs of a build: without a graphical session
it ends with status 1 and says why; when it builds, it builds only the programs it starts; with one
(a private Xvfb) both clients open their windows, the server's log shows the match starting; one
window closed, the script says that its client ended with status 0, and Enter in the other window
(its match decided by the leaver) makes a new run of that client, which the script follows: it says
that the old run ended, and once the new run's window is closed it ends with status 0. A client
that fails makes the script say so and end with its status: both clients on a display where no X
server runs, and one client of two that cannot open its window while the other waits for a match
that cannot come.

Usage: play_script_test.py --bin DIR   (DIR holds server, client, Config.txt and image/)
"""
import os
import re
import signal
import subprocess
import tempfile
import time

from harness import (Failure, Xvfb, check, display_env, poll_until, send_close_request,
                     started_programs, tail, wait_until, watch_process)
from harness.entry import test_main

PLAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "play.sh")
NO_DISPLAY = "play.sh: no graphical session (DISPLAY is not set); the clients need one.\n"
# A display number that no X server holds in this test's network namespace (a test-made namespace
# of its own has none) nor on the machine (no socket file).
NOWHERE = ":%d" % next(n for n in range(7000, 7100) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
# A client of the bin folder that fails its first start as a real client without a display does,
# and runs as the real one after that. The first start is client 1's, unless a loaded machine makes
# it slower than the script's half second before client 2.
FAILS_FIRST = """#!/bin/bash
if mkdir "$0.started" 2>/dev/null; then
    unset DISPLAY
fi
exec %s "$@"
"""


def without_display(bin_dir):
    env = dict(os.environ, PLAY_BIN_DIR=bin_dir)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    result = subprocess.run(["bash", PLAY], env=env, capture_output=True, text=True, timeout=60)
    check(result.returncode == 1, "without DISPLAY play.sh ended with %d" % result.returncode)
    check(result.stderr == NO_DISPLAY, "without DISPLAY play.sh said %r" % result.stderr)
    print("ok: without DISPLAY, status 1 and its message")


# What play.sh asks of cmake when it builds, written down by a cmake of the test's own, which
# builds nothing: the configure step, then a build of exactly the programs the script starts (the
# client's pictures and Config.txt come with the client).
RECORDING_CMAKE = """#!/bin/bash
printf '%%s\\n' "$*" >>'%s'
"""
PLAY_BUILDS = [
    ([], r"--build --preset native -j \d+ --target server client"),
    (["--solo"], r"--build --preset native -j \d+ --target server client bot"),
]


def built_targets(bin_dir):
    """play.sh without PLAY_BIN_DIR configures the native preset and builds only the programs it
    starts: the cmake commands it runs, recorded, for both ways of starting it; without DISPLAY it
    then ends with its message. Each target it names is one of the real build (bin_dir's)."""
    build_dir = os.path.dirname(bin_dir)
    check(os.path.exists(os.path.join(build_dir, "build.ninja")),
          "no build.ninja beside %s to check the target names against" % bin_dir)
    with tempfile.TemporaryDirectory() as folder:
        commands = os.path.join(folder, "commands")
        with open(os.path.join(folder, "cmake"), "w") as f:
            f.write(RECORDING_CMAKE % commands)
        os.chmod(os.path.join(folder, "cmake"), 0o755)
        env = dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"])
        for key in ("DISPLAY", "WAYLAND_DISPLAY", "PLAY_BIN_DIR"):
            env.pop(key, None)
        for options, build in PLAY_BUILDS:
            if os.path.exists(commands):
                os.unlink(commands)
            name = " ".join(["play.sh"] + options)
            result = subprocess.run(["bash", PLAY] + options, env=env, stdin=subprocess.DEVNULL,
                                    capture_output=True, text=True, timeout=120)
            said = "%s printed:\n%s%s" % (name, result.stdout, result.stderr)
            check(result.returncode == 1 and result.stderr == NO_DISPLAY,
                  "%s ended with %d; %s" % (name, result.returncode, said))
            ran = open(commands).read().splitlines() if os.path.exists(commands) else []
            check(len(ran) == 2 and ran[0] == "--preset native" and re.fullmatch(build, ran[1]),
                  "%s ran cmake %r, not [--preset native, %s]; %s" % (name, ran, build, said))
            for target in ran[1].split("--target ")[1].split():
                known = subprocess.run(["ninja", "-C", build_dir, "-t", "query", target],
                                       capture_output=True, text=True, timeout=60)
                check(known.returncode == 0, "%s builds %r, which the build does not know:\n%s%s"
                      % (name, target, known.stdout, known.stderr))
    print("ok: play.sh and play.sh --solo build only the programs they start")


def windows(xvfb):
    result = subprocess.run(["xdotool", "search", "--name", "^dx9$"], env=xvfb.env(),
                            capture_output=True, text=True, timeout=20)
    return [int(w) for w in result.stdout.split()]


def start_play(env, out):
    # A session of its own, so that a failed run can end the programs the script started.
    return watch_process("play.sh", subprocess.Popen(
        ["bash", PLAY], env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
        start_new_session=True))


def end_script(play):
    """Ends play.sh and every program of its process group, whatever the test found."""
    try:
        os.killpg(play.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    play.wait(10)


def text_of(out):
    out.seek(0)
    return out.read().decode(errors="replace")


def group_clients(play):
    """The clients still running in the script's process group."""
    result = subprocess.run(["pgrep", "-g", str(play.pid), "-x", "client"], capture_output=True,
                            text=True, timeout=20)
    return result.stdout.split()


def expect_failed_script(name, env, says, seconds=60):
    """play.sh with the environment fails: it ends with status 1 within the time, its output (the
    clients' included) holds each line of `says`, and no client of its group is left."""
    with tempfile.TemporaryFile() as out:
        play = start_play(env, out)
        try:
            try:
                status = play.wait(seconds)
            except subprocess.TimeoutExpired:
                raise Failure("%s: play.sh did not end within %d s; it printed:\n%s"
                              % (name, seconds, tail(text_of(out))))
            printed = text_of(out)
            check(status == 1,
                  "%s: play.sh ended with %s; it printed:\n%s" % (name, status, printed))
            for line in says:
                check(re.search(line, printed, re.M),
                      "%s: play.sh did not say %r; it printed:\n%s" % (name, line, printed))
            wait_until(lambda: not group_clients(play), 10, "%s: clients still run after play.sh "
                       "ended: %s" % (name, group_clients(play)))
        finally:
            end_script(play)
            remove_server_log(text_of(out))
    print("ok: %s: status 1, and the script said why" % name)


def remove_server_log(printed):
    """The script leaves its server's log for the player to read; a test removes it."""
    named = re.search(r"^Server log: (\S+)$", printed, re.M)
    if named and os.path.exists(named.group(1)):
        os.unlink(named.group(1))


def failing_clients(bin_dir):
    # Both clients fail: the message of each reaches the script's output, a file.
    expect_failed_script(
        "no X server", dict(display_env(NOWHERE), PLAY_BIN_DIR=bin_dir),
        [r"^cannot create the window: \S.*$",
         r"^play\.sh: client [12] \(pid \d+\) ended with status 1$"])
    # The first client fails, the second one starts and would wait alone.
    xvfb = Xvfb()
    try:
        with tempfile.TemporaryDirectory() as folder:
            for name in ("server", "bot", "Config.txt", "image"):
                os.symlink(os.path.join(bin_dir, name), os.path.join(folder, name))
            client = os.path.join(folder, "client")
            with open(client, "w") as f:
                f.write(FAILS_FIRST % os.path.join(bin_dir, "client"))
            os.chmod(client, 0o755)
            expect_failed_script(
                "one client of two fails", dict(xvfb.env(), PLAY_BIN_DIR=folder),
                [r"^cannot create the window: \S.*$",
                 r"^play\.sh: client [12] \(pid \d+\) ended with status 1$",
                 r"^play\.sh: no match can come for the client left; ending$"])
    finally:
        xvfb.stop()


def with_display(bin_dir):
    xvfb = Xvfb()
    env = dict(xvfb.env(), PLAY_BIN_DIR=bin_dir)
    with tempfile.TemporaryFile() as out:
        play = start_play(env, out)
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
            end_script(play)
            xvfb.stop()
            if log_path and os.path.exists(log_path[0]):
                os.unlink(log_path[0])


def match_through_script(play, xvfb, output, log_text, log_path):
    # The log is named before the clients start: from then on a failure report shows it.
    log = wait_until(lambda: re.search(r"Server log: (\S+)", output()) or play.poll() is not None,
                     20, "play.sh named no server log")
    check(play.poll() is None, "play.sh ended with %s before it named its server log" % play.poll())
    log_path.append(log.group(1))
    started_programs.append(("the server (its log)", log_text))
    wait_until(lambda: len(windows(xvfb)) == 2 or play.poll() is not None, 60,
               "play.sh did not open two windows")
    check(play.poll() is None, "play.sh ended with %s before two windows opened" % play.poll())
    print("ok: two windows")
    wait_until(lambda: "Game Start!\n" in log_text(), 60, "the server log never showed Game Start!")
    print("ok: the server log shows Game Start!")
    # A client may replace its first X window by another as it sets up its renderer, which it
    # does before it connects: the windows of a started match are the ones to close.
    found = wait_until(lambda: (lambda now: now if len(now) == 2 else None)(windows(xvfb)),
                       20, "after Game Start! there were never exactly two windows")
    first_runs = group_clients(play)
    send_close_request(xvfb.name, found[:1])
    ended = r"^play\.sh: client [12] \(pid \d+\) ended with status 0$"
    wait_until(lambda: len(re.findall(ended, output(), re.M)) == 1, 30,
               "play.sh did not say that the closed window's client ended with status 0")
    print("ok: one window closed, its client's end said")
    again = play_again(xvfb, found[1], lambda: set(group_clients(play)) - set(first_runs))
    wait_until(lambda: len(re.findall(ended, output(), re.M)) == 2, 30,
               "play.sh did not say that the old run of the client that plays again ended")
    # Connected, the new run has its renderer's window, which is the one to close.
    wait_until(lambda: log_text().count("Player 1 is Connected\n") == 2, 30,
               "the new run never connected to the server")
    new_window = wait_until(lambda: windows(xvfb), 30, "the new run opened no window")
    check(play.poll() is None, "play.sh ended with %s when a new run began" % play.poll())
    print("ok: Enter made a new run (pid %s), which the script follows" % again)
    send_close_request(xvfb.name, new_window)
    try:
        status = play.wait(60)
    except subprocess.TimeoutExpired:
        raise Failure("play.sh did not end within 60 s of the last window closing")
    check(status == 0, "play.sh ended with %d after every window closed" % status)
    check(re.search(r"^play\.sh: a new run of a client \(pid %s\) ended$" % again, output(), re.M),
          "play.sh did not say that the new run ended; it printed:\n%s" % tail(output()))
    print("ok: the last window closed, every end said, status 0")


def play_again(xvfb, window, new_runs, seconds=30):
    """Presses Enter in the window until a new run of its client shows (its match is decided only
    once the client has learnt that the other player left); the new run's pid."""
    env = xvfb.env()
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], env=env, timeout=20)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for action in ("keydown", "keyup"):
            subprocess.run(["xdotool", action, "Return"], env=env, timeout=20)
            time.sleep(0.1)
        found = poll_until(new_runs, 0.5, step=0.05)
        if found:
            return sorted(found)[0]
    raise Failure("Enter in the decided match's window started no new run within %d s" % seconds)


def run(args):
    without_display(args.bin)
    built_targets(args.bin)
    failing_clients(args.bin)
    with_display(args.bin)


if __name__ == "__main__":
    test_main(run)
