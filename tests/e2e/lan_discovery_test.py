#!/usr/bin/python3
"""Servers found on the LAN, as players meet them: the real server, clients and bots in network
namespaces of this test's own, joined by a bridge of its own, with "auto" in Config.txt.

The script starts itself again under `unshare --net` (root): in that namespace it makes a bridge
and five more namespaces, each with one end of a veth pair on the bridge and an address in
10.214.0.0/24. Broadcasts go to 10.214.0.255 on that bridge alone; the loopback of each namespace
is its own. In there:
  - a server, and two clients with "auto" started at the same moment: they meet on it and play to
    "Game Start!", each client showing the other's well on its right;
  - two servers, one full with a match of two bots: two clients with "auto" join the other, and
    the full one never sees them;
  - two servers, one with player 1 waiting (a bot): a client with "auto" joins that one, and a bot
    with --server auto then joins the other;
  - no server: a client with "auto" ends with status 1 after one line on standard error, as for a
    server it cannot reach, and so does a bot with --server auto; a client whose window is closed
    during its search ends with status 0 at once.

With --wine the Windows programs play instead, each host with a wine prefix and a wine server of
its own started in its namespace (wine's server makes the sockets of the programs it serves):
  - server.exe, and client.exe with "auto" and bot.exe with --server auto: they meet, the bot's
    well showing on the client's right;
  - no server: bot.exe with --server auto ends with status 1 and one line.

Usage: lan_discovery_test.py --bin DIR [--wine] [--measure N]
  DIR holds server, client, bot and image/ (with --wine, server.exe, client.exe and bot.exe).
  --measure N runs no test: it prints the time from a client's start to the server's
  "Game Start!" with "auto" and with the server's address, N times each, and their medians.
Every wait is bounded; a failure prints the end of every program's output.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from harness import (NATIVE_AREA, Client, Failure, Server, WinePrefix, Xvfb, check, filled,
                     opponent_grid, report_failure, started_programs, stop_process, wait_until,
                     watch_process)

BRIDGE = "twlan0"
NETWORK = "10.214.0."
BROADCAST = NETWORK + "255"
START_SECONDS = 20
# The longest search, and what the client takes around it to start and end on a loaded machine.
SEARCH_SECONDS = 3
NO_SERVER_LIMIT = SEARCH_SECONDS + 15


class Host:
    """One machine of the LAN: a network namespace held open by a process of its own, with its
    loopback up and one end of a veth pair on the bridge at NETWORK + number."""

    def __init__(self, number):
        self.address = NETWORK + str(number)
        self.holder = subprocess.Popen(["unshare", "--net", "--", "sleep", "600"],
                                       stdin=subprocess.DEVNULL)
        namespace = "/proc/%d/ns/net" % self.holder.pid
        deadline = time.monotonic() + 10
        while os.readlink(namespace) == os.readlink("/proc/self/ns/net"):
            check(time.monotonic() < deadline, "the namespace of %s was never made" % self.address)
            time.sleep(0.01)
        self.prefix = ["nsenter", "--net=" + namespace, "--"]
        outside, inside = "twv%d" % number, "twp%d" % number
        Run(["ip", "link", "add", outside, "type", "veth", "peer", "name", inside])
        Run(["ip", "link", "set", inside, "netns", str(self.holder.pid)])
        Run(["ip", "link", "set", outside, "master", BRIDGE, "up"])
        Run(self.prefix + ["ip", "link", "set", "lo", "up"])
        Run(self.prefix + ["ip", "addr", "add", self.address + "/24", "broadcast", BROADCAST, "dev",
                           inside])
        Run(self.prefix + ["ip", "link", "set", inside, "up"])

        self.wine_prefix = None

    def wine(self, work):
        """The host's wine prefix, made at the first call: a copy of the test's own (WINEPREFIX,
        which the test launcher sets up) with a wine server started in the host's namespace."""
        if self.wine_prefix is None:
            template = os.environ.get("WINEPREFIX", "")
            check(os.path.exists(os.path.join(template, "system.reg")),
                  "no wine prefix to copy: WINEPREFIX is %r" % template)
            prefix = WinePrefix.__new__(WinePrefix)
            prefix.path = os.path.join(work, "wine-" + self.address)
            prefix.copy(template)
            # Ends by itself a minute after its last program, should stop() never come.
            subprocess.run(self.prefix + ["wineserver", "-p60"], env=prefix.env(dict(os.environ)),
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
            self.wine_prefix = prefix
        return self.wine_prefix

    def stop(self):
        if self.wine_prefix:
            self.wine_prefix.stop()
        # The veth pair goes with the namespace.
        stop_process(self.holder)


def Run(command):
    result = subprocess.run(command, capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise Failure("%s failed: %s" % (" ".join(command), result.stderr.strip()))


class Lab:
    """The LAN and the programs of one run: their folders and logs, and everything to stop."""

    def __init__(self, bin_dir, work, log_dir, wine=False):
        self.bin_dir, self.work, self.log_dir, self.wine = bin_dir, work, log_dir, wine
        # The first start of a program in a new wine prefix takes a while.
        self.start_seconds = 120 if wine else START_SECONDS
        self.processes, self.logs, self.servers = [], [], []
        Run(["ip", "link", "add", BRIDGE, "type", "bridge"])
        Run(["ip", "link", "set", BRIDGE, "up"])
        self.hosts = {number: Host(number) for number in (1, 2, 3, 4, 5)}
        self.xvfbs = [Xvfb(), Xvfb()]

    def file(self, name):
        return name + ".exe" if self.wine else name

    def command(self, host, folder, name):
        """The program run in the host's namespace: natively, or under wine in its prefix."""
        path = os.path.join(folder, self.file(name))
        return self.hosts[host].prefix + (["wine", path] if self.wine else [path])

    def env(self, host, env):
        return self.hosts[host].wine(self.work).env(env) if self.wine else env

    def folder(self, config):
        folder = tempfile.mkdtemp(dir=self.work)
        for program in ("client", "bot"):
            shutil.copy(os.path.join(self.bin_dir, self.file(program)), folder)
        shutil.copytree(os.path.join(self.bin_dir, "image"), os.path.join(folder, "image"))
        with open(os.path.join(folder, "Config.txt"), "w") as f:
            f.write(config)
        return folder

    def server(self, host):
        server = WatchedServer(self.command(host, self.bin_dir, "server"), self.bin_dir,
                               self.env(host, self.xvfbs[0].env()))
        started_programs.append(("server on %s" % self.hosts[host].address, server.output))
        self.processes.append(server.process)
        self.servers.append(server)
        server.wait_for("Server is started.", self.start_seconds)
        return server

    def client(self, name, host, display, config):
        folder = self.folder(config)
        client = Client(name, self.command(host, folder, "client"), folder, NATIVE_AREA,
                        self.xvfbs[display], self.log_dir,
                        self.hosts[host].wine(self.work) if self.wine else None)
        self.processes.append(client.process)
        self.logs.append(name)
        return client

    def bot(self, name, host, server_line):
        folder = self.folder("127.0.0.1\n")
        log = open(os.path.join(self.log_dir, name + ".stderr"), "wb")
        # Level 10 at a slow pace: its match outlasts the test.
        bot = subprocess.Popen(self.command(host, folder, "bot") + [
                               "--level", "10", "--moves-per-second", "2", "--server", server_line],
                               cwd=folder, env=self.env(host, self.xvfbs[0].env()),
                               stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        log.close()
        self.processes.append(watch_process(name, bot))
        self.logs.append(name)
        return bot

    def log(self, name):
        with open(os.path.join(self.log_dir, name + ".stderr"), "rb") as f:
            return f.read().decode(errors="replace")

    def stop_programs(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait(10)
        self.processes, self.servers = [], []

    def stop(self):
        self.stop_programs()
        for xvfb in self.xvfbs:
            xvfb.stop()
        for host in self.hosts.values():
            host.stop()
        subprocess.run(["ip", "link", "del", BRIDGE], capture_output=True, timeout=30)


class WatchedServer(Server):
    """The server program run by a command line of its own, with an environment, its output
    collected as Server collects it."""

    def __init__(self, command, folder, env):
        self.lines, self.text = [], b""
        self.lock = threading.Lock()
        self.process = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        threading.Thread(target=self._read, daemon=True).start()


def wait_exit(process, seconds, what):
    try:
        return process.wait(seconds)
    except subprocess.TimeoutExpired:
        raise Failure("%s did not end within %d s" % (what, seconds))


def connections(server):
    return server.output().count("Connected")


def expect_meeting(one, two):
    """Both clients show the other's well on their right once pieces have fallen there."""
    for client in (one, two):
        client.find_window(START_SECONDS)
    for client in (one, two):
        wait_until(lambda: filled(opponent_grid(client.screenshot())), 30,
                   "%s never showed the other player's well" % client.name)


def close_both(one, two):
    for client in (one, two):
        status = client.close_and_wait(20)
        check(status == 0, "%s ended with %s after its window closed" % (client.name, status))


def two_clients_meet(lab):
    server = lab.server(1)
    one = lab.client("meet-a", 2, 0, "auto\n")
    two = lab.client("meet-b", 3, 1, "AUTO\r\n")
    server.wait_for("Game Start!", START_SECONDS + SEARCH_SECONDS)
    expect_meeting(one, two)
    close_both(one, two)
    print("ok: two clients with auto started together meet on the one server and play")
    lab.stop_programs()


def a_full_server_is_passed_over(lab):
    full = lab.server(1)
    lab.bot("full-bot-1", 1, "127.0.0.1")
    full.wait_for("Player 1 is Connected", START_SECONDS)
    lab.bot("full-bot-2", 1, "127.0.0.1")
    full.wait_for("Game Start!", START_SECONDS)
    other = lab.server(4)
    one = lab.client("full-a", 2, 0, "auto\n")
    two = lab.client("full-b", 3, 1, " auto \n")
    other.wait_for("Game Start!", START_SECONDS + SEARCH_SECONDS)
    expect_meeting(one, two)
    check(connections(full) == 2,
          "the full server took a client:\n%s" % full.output()[-2000:])
    close_both(one, two)
    print("ok: with one server full, two clients with auto meet on the other")
    lab.stop_programs()


def player_1_waiting_is_preferred(lab):
    empty = lab.server(1)
    waiting = lab.server(4)
    lab.bot("waiting-bot", 4, "127.0.0.1")
    waiting.wait_for("Player 1 is Connected", START_SECONDS)
    client = lab.client("prefers", 2, 0, "auto\n")
    waiting.wait_for("Game Start!", START_SECONDS + SEARCH_SECONDS)
    check(connections(empty) == 0,
          "the client went to the server without player 1:\n%s" % empty.output()[-2000:])
    client.find_window(START_SECONDS)
    lab.bot("auto-bot", 5, "auto")
    empty.wait_for("Player 1 is Connected", START_SECONDS + SEARCH_SECONDS)
    print("ok: a client with auto joins the server where player 1 waits; a bot with "
          "--server auto then joins the only one left that takes a player")
    lab.stop_programs()


def nobody_answers(lab):
    client = lab.client("alone", 2, 0, "auto\n")
    status = client.wait_exit(NO_SERVER_LIMIT)
    message = client.stderr().strip()
    check(status == 1, "with no server the client ended with %s, not 1" % status)
    check(message.count("\n") == 0 and "'auto'" in message,
          "with no server the client did not write one line naming auto: %r" % message)
    bot = lab.bot("alone-bot", 3, "auto")
    status = wait_exit(bot, NO_SERVER_LIMIT, "the bot with --server auto")
    check(status == 1 and "'auto'" in lab.log("alone-bot"),
          "with no server the bot ended with %s and said %r" % (status, lab.log("alone-bot")))
    print("ok: with no server a client and a bot with auto end with status 1 and one line")

    closing = lab.client("closing", 2, 0, "auto\n")
    closing.find_window(START_SECONDS)
    closed_at = time.monotonic()
    closing.close()
    status = closing.wait_exit(NO_SERVER_LIMIT)
    took = time.monotonic() - closed_at
    check(status == 0 and closing.stderr() == "",
          "a client closed during its search ended with %s and wrote %r"
          % (status, closing.stderr()))
    print("ok: a client whose window closes during its search ends with status 0 (%.2f s after "
          "the close)" % took)
    lab.stop_programs()


def wine_programs_meet(lab):
    """server.exe, client.exe with auto and bot.exe with --server auto, each host under wine."""
    start = lab.start_seconds
    server = lab.server(1)
    client = lab.client("wine-auto-client", 2, 0, "auto\r\n")
    server.wait_for("Player 1 is Connected", start + SEARCH_SECONDS)
    lab.bot("wine-auto-bot", 3, "auto")
    server.wait_for("Game Start!", start + SEARCH_SECONDS)
    client.find_window(start)
    wait_until(lambda: filled(opponent_grid(client.screenshot())), 60,
               "the bot's well never showed on the right of client.exe")
    status = client.close_and_wait(60)
    check(status == 0, "client.exe ended with %s after its window closed" % status)
    print("ok: server.exe, client.exe with auto and bot.exe with --server auto meet under wine")
    lab.stop_programs()

    bot = lab.bot("wine-alone-bot", 3, "auto")
    status = wait_exit(bot, start + SEARCH_SECONDS, "bot.exe with --server auto")
    check(status == 1 and "'auto'" in lab.log("wine-alone-bot"),
          "with no server bot.exe ended with %s and said %r" % (status, lab.log("wine-alone-bot")))
    print("ok: with no server bot.exe with --server auto ends with status 1 and one line")
    lab.stop_programs()


def time_until(server, text, started, what):
    deadline = started + START_SECONDS + SEARCH_SECONDS
    while text not in server.output():
        check(time.monotonic() < deadline, "no %r for %s" % (text, what))
        time.sleep(0.002)
    return time.monotonic() - started


def measure(lab, runs):
    """The time from a client's start to "Game Start!" with player 1 (a bot) already waiting, and
    to "Player 1 is Connected" on a server where nobody waits (where a client with auto waits a
    little for a better answer)."""
    figures = {}
    for _ in range(runs):
        for kind, line in (("auto", "auto\n"), ("address", NETWORK + "1\n")):
            server = lab.server(1)
            lab.bot("measure-bot", 1, "127.0.0.1")
            server.wait_for("Player 1 is Connected", START_SECONDS)
            started = time.monotonic()
            lab.client("measure-" + kind, 2, 0, line)
            figures.setdefault("Game Start! (player 2), " + kind, []).append(
                time_until(server, "Game Start!", started, kind))
            lab.stop_programs()
            server = lab.server(1)
            started = time.monotonic()
            lab.client("measure-first-" + kind, 2, 0, line)
            figures.setdefault("Player 1 is Connected, " + kind, []).append(
                time_until(server, "Player 1 is Connected", started, kind))
            lab.stop_programs()
    for kind, times in figures.items():
        print("client start to %-36s: median %.3f s of %s" % (
            kind, statistics.median(times), " ".join("%.3f" % t for t in times)))


def run(bin_dir, log_dir, runs, wine):
    work = tempfile.mkdtemp()
    lab = None
    try:
        lab = Lab(bin_dir, work, log_dir, wine)
        if runs:
            measure(lab, runs)
            return 0
        if wine:
            wine_programs_meet(lab)
            return 0
        two_clients_meet(lab)
        a_full_server_is_passed_over(lab)
        player_1_waiting_is_preferred(lab)
        nobody_answers(lab)
    except Failure as failure:
        report_failure(failure, log_dir, lab.logs if lab else ())
        return 1
    finally:
        if lab:
            lab.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--measure", type=int, default=0)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin)
    if not args.inside:
        # A namespace of the test's own for the bridge, so that no broadcast of the test reaches
        # the machine's own interfaces even when it runs without the test launcher.
        command = ["unshare", "--net", "--", sys.executable, os.path.abspath(__file__), "--bin",
                   bin_dir, "--measure", str(args.measure), "--inside"] + (
                       ["--wine"] if args.wine else [])
        return subprocess.run(command, timeout=280 if not args.measure else 3600).returncode
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    with tempfile.TemporaryDirectory() as log_dir:
        return run(bin_dir, log_dir, args.measure, args.wine)


if __name__ == "__main__":
    sys.exit(main())
