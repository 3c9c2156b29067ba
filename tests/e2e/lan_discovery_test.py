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
  - two servers that host match after match, and two bots with --server auto started at the same
    moment, or a little apart, round after round: each time both land on one server, the one at
    the lowest address, as both servers take players;
  - two servers, player 1 (a bot with --server auto) leaving the one it waited on while another
    player waits on the other: a bot with --server auto then joins the player who waits;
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
import time

from harness import (NATIVE_AREA, Client, Failure, Server, WinePrefix, Xvfb, check, filled,
                     opponent_grid, wait_until)
from harness.entry import test_main
from harness.lab import Bridge, Lab

BRIDGE = "twlan0"
NETWORK = "10.214.0."
START_SECONDS = 20
# The longest search, and what the client takes around it to start and end on a loaded machine.
SEARCH_SECONDS = 3
# The search, the failure's 15 s in the window, and room for a slow start.
NO_SERVER_LIMIT = SEARCH_SECONDS + 15 + 15


class LanLab(Lab):
    """The LAN and the programs of one run: five hosts on a bridge, two X displays, and under wine
    a wine prefix for each host, made at its first program."""

    def __init__(self, bin_dir, work, log_dir, wine=False, logs=None):
        super().__init__(bin_dir, work, log_dir, wine, logs)
        self.servers, self.wine_prefixes = [], {}
        self.bridge = Bridge(BRIDGE, {number: NETWORK + str(number) for number in (1, 2, 3, 4, 5)})
        self.hosts = self.bridge.hosts
        self.xvfbs = [Xvfb(), Xvfb()]

    def host_command(self, host, folder, name):
        """The program run in the host's namespace: natively, or under wine in its prefix."""
        return self.command(folder, name, self.hosts[host].prefix)

    def wine_prefix(self, host):
        """The host's wine prefix, made at the first call: a copy of the test's own (WINEPREFIX,
        which the test launcher sets up) with a wine server started in the host's namespace."""
        if host not in self.wine_prefixes:
            template = os.environ.get("WINEPREFIX", "")
            check(os.path.exists(os.path.join(template, "system.reg")),
                  "no wine prefix to copy: WINEPREFIX is %r" % template)
            prefix = WinePrefix.__new__(WinePrefix)
            prefix.path = os.path.join(self.work, "wine-" + self.hosts[host].address)
            prefix.copy(template)
            # Ends by itself a minute after its last program, should stop() never come.
            subprocess.run(self.hosts[host].command(["wineserver", "-p60"]),
                           env=prefix.env(dict(os.environ)), stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
            self.wine_prefixes[host] = prefix
        return self.wine_prefixes[host]

    def env(self, host, env):
        return self.wine_prefix(host).env(env) if self.wine else env

    def server(self, host, options=()):
        server = Server(self.bin_dir,
                        self.host_command(host, self.bin_dir, "server") + list(options),
                        self.env(host, self.xvfbs[0].env()),
                        "server on %s" % self.hosts[host].address, subprocess.STDOUT)
        self.processes.append(server.process)
        self.servers.append(server)
        server.wait_for("Server is started.", self.start_seconds)
        return server

    def client(self, name, host, display, config):
        folder = self.folder(config)
        client = Client(name, self.host_command(host, folder, "client"), folder, NATIVE_AREA,
                        self.xvfbs[display], self.log_dir,
                        self.wine_prefix(host) if self.wine else None)
        self.processes.append(client.process)
        self.logs.append(name)
        return client

    def bot(self, name, host, server_line):
        folder = self.folder("127.0.0.1\n")
        # Level 10 at a slow pace: its match outlasts the test.
        return self.logged(name, self.host_command(host, folder, "bot") + [
                           "--level", "10", "--moves-per-second", "2", "--server", server_line],
                           folder, self.env(host, self.xvfbs[0].env()))

    def stop_programs(self):
        super().stop_programs()
        self.servers = []

    def stop(self):
        self.stop_programs()
        for xvfb in self.xvfbs:
            xvfb.stop()
        for prefix in self.wine_prefixes.values():
            prefix.stop()
        self.bridge.close()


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


# The time between the two bots' starts in each round, in seconds: the same moment, and apart by
# less and more than a search takes to choose.
ROUND_OFFSETS = (0, 0, 0, 0.01, 0.03, 0.05, 0.1, 0.2, 0.35, 0.6)


def counts(servers, text):
    return [server.output().count(text) for server in servers]


def auto_players_meet_whatever_their_timing(lab):
    """Round after round two bots with --server auto start together, and must meet: on the server
    at the lowest address, since both servers wait for player 1 when they start."""
    servers = [lab.server(1, ["--matches", "0"]), lab.server(4, ["--matches", "0"])]
    missed = 0
    for number, offset in enumerate(ROUND_OFFSETS):
        before = counts(servers, "Connected")
        started = counts(servers, "Game Start!")
        hosts = (2, 3) if number % 2 == 0 else (3, 2)
        first = lab.bot("round-%d-a" % number, hosts[0], "auto")
        if offset:
            time.sleep(offset)
        second = lab.bot("round-%d-b" % number, hosts[1], "auto")
        wait_until(lambda: sum(counts(servers, "Connected")) - sum(before) >= 2,
                   START_SECONDS + SEARCH_SECONDS,
                   "round %d: the two bots never both connected" % number)
        joined = [now - then for now, then in zip(counts(servers, "Connected"), before)]
        if joined != [2, 0]:
            missed += 1
            print("round %d (%.2f s apart): %s; connections per server %s" % (
                number, offset, "split" if joined == [1, 1] else "met on the higher address",
                joined))
        else:
            wait_until(lambda: counts(servers, "Game Start!")[0] > started[0], START_SECONDS,
                       "round %d: both bots joined the first server, and no match began" % number)
        for bot in (first, second):
            bot.kill()
            bot.wait(10)
        # Both players gone, each server waits for player 1 of its next match.
        for key in (1, 4):
            wait_until(lambda: lab.bridge.established(key) == 0, START_SECONDS,
                       "round %d: connections stayed open on host %d" % (number, key))
    check(missed == 0, "two bots with auto did not both join the lowest server in %d of %d rounds"
          % (missed, len(ROUND_OFFSETS)))
    print("ok: two bots with auto started 0 to %.2f s apart meet on the lowest server in %d of %d "
          "rounds" % (max(ROUND_OFFSETS), len(ROUND_OFFSETS), len(ROUND_OFFSETS)))
    lab.stop_programs()


LEAVER_ROUNDS = 3


def a_leaver_leaves_no_seat_taken(lab):
    """Player 1 joins by auto and leaves while another player waits on the other server: the next
    bot with auto goes to the one who waits."""
    for number in range(LEAVER_ROUNDS):
        left, waiting = lab.server(1, ["--matches", "0"]), lab.server(4, ["--matches", "0"])
        leaver = lab.bot("leaver-%d" % number, 2, "auto")
        left.wait_for("Player 1 is Connected", START_SECONDS + SEARCH_SECONDS)
        lab.bot("waiter-%d" % number, 4, "127.0.0.1")
        waiting.wait_for("Player 1 is Connected", START_SECONDS)
        leaver.kill()
        leaver.wait(10)
        lab.bot("newcomer-%d" % number, 3, "auto")
        wait_until(lambda: "Game Start!" in waiting.output() or connections(left) > 1,
                   START_SECONDS + SEARCH_SECONDS,
                   "round %d: the newcomer joined no server" % number)
        check("Game Start!" in waiting.output() and connections(left) == 1,
              "round %d: the newcomer went to the server that player 1 had left:\n%s"
              % (number, left.output()[-2000:]))
        lab.stop_programs()
    print("ok: after player 1 left one server, a bot with auto joins the player waiting on the "
          "other (%d of %d rounds)" % (LEAVER_ROUNDS, LEAVER_ROUNDS))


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


def run(bin_dir, log_dir, logs, runs, wine):
    work = tempfile.mkdtemp()
    lab = None
    try:
        lab = LanLab(bin_dir, work, log_dir, wine, logs)
        if runs:
            measure(lab, runs)
            return
        if wine:
            wine_programs_meet(lab)
            return
        two_clients_meet(lab)
        a_full_server_is_passed_over(lab)
        player_1_waiting_is_preferred(lab)
        auto_players_meet_whatever_their_timing(lab)
        a_leaver_leaves_no_seat_taken(lab)
        nobody_answers(lab)
    finally:
        if lab:
            lab.stop()
        shutil.rmtree(work, ignore_errors=True)


def options(parser):
    parser.add_argument("--measure", type=int, default=0)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)


def run_inside(args):
    if not args.inside:
        # A namespace of the test's own for the bridge, so that no broadcast of the test reaches
        # the machine's own interfaces even when it runs without the test launcher.
        command = ["unshare", "--net", "--", sys.executable, os.path.abspath(__file__), "--bin",
                   args.bin, "--measure", str(args.measure), "--inside"] + (
                       ["--wine"] if args.wine else [])
        return subprocess.run(command, timeout=280 if not args.measure else 3600).returncode
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    run(args.bin, args.log_dir, args.logs, args.measure, args.wine)


if __name__ == "__main__":
    test_main(run_inside, options, logs=())
