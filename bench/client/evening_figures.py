#!/usr/bin/python3
"""Figures of a LAN evening as the players meet it: how long a client takes to get into a match,
and how long a rematch takes.

The real server (--matches 0) runs in the server namespace of the figures LAN (harness.lab), each
real client in a player namespace of its own with an Xvfb display of its own; the clients find the
server through the first line of their Config.txt. Everything is pinned to the cores given. The
times are taken from the server's console, read as it writes:

1. Start: a client is started as player 1 (the time to the server's "Player 1 is Connected"),
   then a second one (the time from its start to "Game Start!"). Both windows are closed again and
   the server waits for the next two; repeated --runs times. With --auto the first line of
   Config.txt is "auto" instead of the server's address, so that each client must find the server
   on the bridge itself; a client that cannot ends the figures with a message that says so.
2. Rematch: a match is played until player 1 tops out (down-arrow presses sent with xdotool),
   Enter is pressed in player 1's window, whose new run waits in the server's listen queue, and
   then in player 2's window: the time from that second Enter to the next "Game Start!". Repeated
   --rematches times, each with the new runs of the one before.

The script ends with status 1 only when something does not work (a client that does not get into
a match, a window that does not come, a banner that is not shown), never because of a time.

Usage: evening_figures.py --bin DIR [--runs N] [--rematches M] [--auto] [--cores LIST]
  DIR holds server, client and image/. Defaults: 7 runs, 5 rematches, cores 0-3 ("none": the
  cores it was started on). Needs root.
"""
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from harness import (NATIVE_AREA, OWN_BANNER_POINT, PR_SET_CHILD_SUBREAPER, Client, Failure,
                     Xvfb, adopted_clients, banner, check, new_run_of, report_failure, wait_until)
from harness.entry import test_main
from harness.lab import descriptors, figures_lan

START_LIMIT_SECONDS = 30


class Console:
    """The server's standard output, read as it comes, with the time at which each line of
    interest arrived."""

    MARKS = ("Player 1 is Connected\n", "Game Start!\n")

    def __init__(self, process):
        self.process = process
        self.text = ""
        self.times = {mark: [] for mark in self.MARKS}
        self.condition = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = ""
        while True:
            chunk = self.process.stdout.read1(65536)
            arrived = time.monotonic()
            with self.condition:
                if not chunk:
                    self.condition.notify_all()
                    return
                text = chunk.decode(errors="replace")
                self.text = self.text[-20000:] + text
                lines = (pending + text).split("\n")
                pending = lines.pop()
                for line in lines:
                    if line + "\n" in self.times:
                        self.times[line + "\n"].append(arrived)
                self.condition.notify_all()

    def count(self, mark):
        with self.condition:
            return len(self.times[mark])

    def wait_for(self, mark, count, seconds, alive=lambda: True):
        """The arrival time of the count-th line `mark`, waiting at most seconds while alive()."""
        deadline = time.monotonic() + seconds
        with self.condition:
            while len(self.times[mark]) < count:
                left = deadline - time.monotonic()
                if left <= 0 or not alive() or self.process.poll() is not None:
                    return None
                self.condition.wait(min(left, 0.1))
            return self.times[mark][count - 1]

    def output(self):
        with self.condition:
            return self.text


class Evening:
    """The lab, the server, the players' folders and displays, and everything to stop."""

    def __init__(self, args, lab, work, log_dir):
        self.args, self.lab, self.work, self.log_dir = args, lab, work, log_dir
        self.client_program = os.path.realpath(os.path.join(args.bin, "client"))
        self.clients, self.names, self.displays, self.server = [], [], [], None
        self.folders = [self.folder(host) for host in (1, 2)]

    def start(self):
        """The displays and the server; stop() ends what was started should one fail."""
        self.displays = [Xvfb()]
        self.displays.append(Xvfb())
        self.server = subprocess.Popen(
            self.lab.command(0, [os.path.join(self.args.bin, "server"), "--matches", "0"]),
            cwd=self.args.bin, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT)
        self.console = Console(self.server)

    def folder(self, host):
        """A player's folder: Config.txt naming the server (or "auto") and the pictures."""
        folder = os.path.join(self.work, "player%d" % host)
        shutil.copytree(os.path.join(self.args.bin, "image"), os.path.join(folder, "image"))
        with open(os.path.join(folder, "Config.txt"), "w") as f:
            f.write("auto\n" if self.args.auto else self.lab.address(0) + "\n")
        return folder

    def client(self, player, name):
        client = Client(name, self.lab.command(player, [self.client_program]),
                        self.folders[player - 1], NATIVE_AREA, self.displays[player - 1],
                        self.log_dir)
        self.clients.append(client)
        self.names.append(name)
        return client

    def wait_for(self, mark, count, client, what):
        arrived = self.console.wait_for(mark, count, START_LIMIT_SECONDS,
                                        lambda: client.process.poll() is None)
        if arrived is None:
            status = client.process.poll()
            check(self.server.poll() is None, "the server ended with status %s" % self.server.poll())
            config = "auto" if self.args.auto else self.lab.address(0)
            if status is not None:
                raise Failure("%s ended with status %s before %s, with %r in Config.txt; it wrote:"
                              "\n%s%s" % (client.name, status, what, config, client.stderr()[-2000:],
                                          "\n(this client does not find a server on the LAN)"
                                          if self.args.auto else ""))
            raise Failure("no %s within %d s of %s's start" % (what, START_LIMIT_SECONDS,
                                                                 client.name))
        return arrived

    def wait_idle(self, baseline):
        """Waits until the server holds as many descriptors as before the first player."""
        wait_until(lambda: len(descriptors(self.server.pid)) == baseline, 30,
                   "the server did not come back to the %d descriptors of its wait for players"
                   % baseline)

    def stop(self):
        for client in self.clients:
            client.stop()
        if self.server and self.server.poll() is None:
            self.server.kill()
            self.server.wait(10)
        for display in self.displays:
            display.stop()


def start_runs(evening, baseline):
    """Figure 1: (player 1's start to its connection, player 2's start to Game Start!) per run."""
    times = []
    for run in range(evening.args.runs):
        first = evening.client(1, "run%d-player1" % run)
        connected = evening.wait_for("Player 1 is Connected\n", run + 1, first,
                                     "the server took it as player 1")
        second = evening.client(2, "run%d-player2" % run)
        began = evening.wait_for("Game Start!\n", run + 1, second, "the match began")
        times.append((connected - first.started, began - second.started))
        for client in (first, second):
            client.find_window(START_LIMIT_SECONDS)
            status = client.close_and_wait(30)
            check(status == 0, "%s ended with status %s when its window was closed"
                  % (client.name, status))
        evening.wait_idle(baseline)
    return times


def top_out(client):
    """Drops pieces with the down arrow until the own well shows the loser's banner (the start
    banner may still stand, or be yet to come, when this begins)."""
    deadline = time.monotonic() + 200
    while banner(client.screenshot(), OWN_BANNER_POINT) != "loser":
        check(time.monotonic() < deadline, "%s does not show the loser's banner over its well"
              % client.name)
        check(client.process.poll() is None, "%s ended with status %s during the match"
              % (client.name, client.process.poll()))
        for _ in range(10):
            client.press("Down", hold=0.05, gap=0.04)


def new_run(evening, client):
    known = {run.process.pid for run in evening.clients}
    pids = wait_until(lambda: adopted_clients(evening.client_program, known), 20,
                      "no new run of %s started after Enter" % client.name)
    check(len(pids) == 1, "Enter started %d new runs of %s" % (len(pids), client.name))
    run = new_run_of(client, pids[0])
    run.name = client.name + "+"
    evening.clients.append(run)
    return run


def enter(evening, client):
    """Presses Enter in the decided match's window; the new run, once its window is there."""
    entered = time.monotonic()
    client.press("Return", hold=0.1, gap=0)
    status = client.wait_exit(30)
    check(status == 0, "%s ended with status %s after Enter" % (client.name, status))
    return entered, new_run(evening, client)


def rematches(evening):
    """Figure 2: the second player's Enter to the next Game Start!, per rematch."""
    first = evening.client(1, "rematch-player1")
    evening.wait_for("Player 1 is Connected\n", evening.console.count("Player 1 is Connected\n") + 1,
                     first, "the server took it as player 1")
    second = evening.client(2, "rematch-player2")
    starts = evening.console.count("Game Start!\n") + 1
    evening.wait_for("Game Start!\n", starts, second, "the match began")
    times = []
    for _ in range(evening.args.rematches):
        for client in (first, second):
            client.find_window(START_LIMIT_SECONDS)
        first.focus()
        top_out(first)
        wait_until(lambda: banner(second.screenshot(), OWN_BANNER_POINT) == "winner", 20,
                   "%s does not show the winner's banner" % second.name)
        _, first = enter(evening, first)
        # The new run connects and waits in the listen queue while player 2 is still in.
        wait_until(lambda: evening.lab.established(1) == 1, 20,
                   "the new run of player 1 did not connect")
        second.focus()
        entered, second = enter(evening, second)
        starts += 1
        began = evening.wait_for("Game Start!\n", starts, second, "the next match began")
        times.append(began - entered)
    return times


def spread(values):
    values = sorted(values)
    return "median %.2f s, min %.2f s, max %.2f s, stdev %.2f s (%d runs)" % (
        statistics.median(values), values[0], values[-1],
        statistics.stdev(values) if len(values) > 1 else 0.0, len(values))


def evening_figures(args, lab, work, log_dir):
    evening = Evening(args, lab, work, log_dir)
    try:
        evening.start()
        wait_until(lambda: "Server is started." in evening.console.output(), 20,
                   "the server did not start")
        baseline = len(descriptors(evening.server.pid))
        config = "auto" if args.auto else "the server's address (%s)" % lab.address(0)
        if args.runs:
            times = start_runs(evening, baseline)
            print("client start to the match, Config.txt with %s:" % config)
            print("  %4s %26s %28s" % ("run", "player 1: start to taken", "player 2: start to "
                                       "Game Start!"))
            for run, (connected, began) in enumerate(times):
                print("  %4d %24.2f s %26.2f s" % (run + 1, connected, began))
            print("  player 1, start to Player 1 is Connected: %s" % spread([t[0] for t in times]))
            print("  player 2, start to Game Start!: %s" % spread([t[1] for t in times]))
        if args.rematches:
            times = rematches(evening)
            print("second player's Enter to the next Game Start! (Config.txt with %s):" % config)
            print("  %s" % " ".join("%.2f" % t for t in times))
            print("  %s" % spread(times))
    except Failure as failure:
        report_failure(failure, log_dir, evening.names)
        if evening.server:
            print("server (last 50 lines but its relay lines):\n%s" % "\n".join(
                [line for line in evening.console.output().splitlines()
                 if line != "Send zone infomation to player."][-50:]), file=sys.stderr)
        return 1
    finally:
        evening.stop()
    return 0


def options(parser):
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--rematches", type=int, default=5)
    parser.add_argument("--auto", action="store_true")
    parser.add_argument("--cores", default="0-3")


def run(args):
    with figures_lan(args.cores) as lab:
        libc = ctypes.CDLL(None, use_errno=True)
        # The new run that Enter starts outlives its parent, the run before: it becomes this
        # script's.
        check(libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0, "cannot become a subreaper")
        work = tempfile.mkdtemp()
        try:
            log_dir = os.path.join(work, "logs")
            os.mkdir(log_dir)
            return evening_figures(args, lab, work, log_dir)
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    test_main(run, options)
