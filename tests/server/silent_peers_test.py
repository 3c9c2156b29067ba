#!/usr/bin/python3
"""Peers that connect and never send a byte, against the real server on 127.0.0.1:3003, beside
bots that play.

1. server --matches 2: two idle peers connect and become players 1 and 2 ("Game Start!"); two bots
   then connect and wait in the server's listen queue. Within 35 s of the start (not before 25 s)
   the server has let both idle peers go, their connections end, and the bots' match begins. The
   bots play it to its end and agree on who won, and the server ends with status 0.
2. The server of one match: a bot as player 1 and an idle peer as player 2, which reads all it is
   sent. Within 35 s of the start (not before 25 s) the peer's connection ends, and the bot says
   that it won.

Usage: silent_peers_test.py --bin DIR
  DIR holds server and bot. Every wait is bounded; the script fails with a message on the first
  broken expectation, with what the server and the bots printed. Run it inside a network namespace
  of its own, as CTest does.
"""
import os
import select
import socket
import subprocess
import tempfile
import time

from harness import Failure, Server, check, end_program, start_bot, started_programs
from harness.entry import test_main

PORT = 3003
LIMIT_SECONDS = 35
EARLIEST_SECONDS = 25
MATCH_SECONDS = 150
WAIT_LINE = "bot: connected; the server is busy with another match; waiting to play in its next one\n"
WON_LINES = ("Winner: bot\n", "Winner: opponent\n")


class Bot:
    """A bot against the local server, its standard output and standard error in files of the
    test's folder, shown in a failure report."""

    def __init__(self, bin_dir, folder, name, options):
        self.name = name
        self.out_path = os.path.join(folder, name + ".stdout")
        self.err_path = os.path.join(folder, name + ".stderr")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = start_bot([os.path.join(bin_dir, "bot")],
                                     ["--server", "127.0.0.1"] + options, stdout=out, stderr=err)
        started_programs.append((name, self.printed))

    def printed(self):
        texts = []
        for path in (self.out_path, self.err_path):
            with open(path, "rb") as f:
                texts.append(f.read().decode(errors="replace"))
        status = self.process.poll()
        state = "still runs" if status is None else "ended with status %s" % status
        return "%s\nstandard error:\n%s\n(%s)" % (texts[0], texts[1], state)

    def lines(self):
        """What it said on standard output, without its line about waiting in the queue."""
        with open(self.out_path, "rb") as f:
            text = f.read().decode(errors="replace")
        return [line for line in text.splitlines(keepends=True) if line != WAIT_LINE]

    def finish(self, seconds):
        try:
            status = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise Failure("%s did not end within %d s" % (self.name, seconds))
        check(status == 0, "%s ended with status %s" % (self.name, status))
        return self.lines()

    def stop(self):
        end_program(self.process)


class IdlePeer:
    """A connection that takes the opening and whatever else the server sends, and sends nothing."""

    def __init__(self):
        self.sock = socket.create_connection(("127.0.0.1", PORT), timeout=10)
        self.received = 0
        self.ended = None  # when the server's end of the connection was seen

    def take(self, seconds):
        """Reads what has come within `seconds`; True once the connection has ended."""
        if self.ended is None and select.select([self.sock], [], [], seconds)[0]:
            try:
                chunk = self.sock.recv(65536)
            except ConnectionResetError:
                chunk = b""
            self.received += len(chunk)
            if not chunk:
                self.ended = time.monotonic()
        return self.ended is not None

    def close(self):
        self.sock.close()


def wait_for_count(server, text, count, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if server.output().count(text) >= count:
            return time.monotonic()
        time.sleep(0.02)
    raise Failure("the server did not write %r %d times within %d s" % (text, count, seconds))


def until_ended(peers, started, what):
    """Reads from the peers until the server has ended every one's connection, at most
    LIMIT_SECONDS after `started`; the seconds from `started` to each end."""
    while not all(peer.ended for peer in peers):
        check(time.monotonic() - started < LIMIT_SECONDS,
              "%s still held %d s after the start" % (what, LIMIT_SECONDS))
        for peer in peers:
            peer.take(0.05)
    return [peer.ended - started for peer in peers]


def check_in_window(seconds, what):
    check(EARLIEST_SECONDS <= seconds <= LIMIT_SECONDS,
          "%s %.1f s after the start, not within %d to %d s"
          % (what, seconds, EARLIEST_SECONDS, LIMIT_SECONDS))


def idle_pair_then_bots(bin_dir, folder):
    server = Server(bin_dir, [os.path.join(bin_dir, "server"), "--matches", "2"])
    programs = [server]
    peers = []
    try:
        server.wait_for("Server is started.\n", 10)
        peers.append(IdlePeer())
        server.wait_for("Player 1 is Connected\n", 10)
        peers.append(IdlePeer())
        started = wait_for_count(server, "Game Start!\n", 1, 10)
        for seed in (1, 2):
            programs.append(Bot(bin_dir, folder, "bot %d" % seed,
                                ["--seed", str(seed), "--level", "1", "--moves-per-second", "60"]))
        ends = until_ended(peers, started, "an idle peer")
        for index, seconds in enumerate(ends):
            check_in_window(seconds, "idle peer %d was let go" % (index + 1))
        second = wait_for_count(server, "Game Start!\n", 2, started + LIMIT_SECONDS - time.monotonic())
        check_in_window(second - started, "the bots' match began")
        lines = [bot.finish(MATCH_SECONDS) for bot in programs[1:]]
        check(sorted(line for bot_lines in lines for line in bot_lines) == sorted(WON_LINES),
              "the bots do not agree on who won: %r" % lines)
        try:
            status = server.process.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure("the server did not end within 30 s of its last match")
        check(status == 0, "the server ended with status %s" % status)
        check(all(peer.received == 5 for peer in peers),
              "the idle peers were sent %r bytes, not the 5 of the opening"
              % [peer.received for peer in peers])
        print("two idle peers let go %.1f and %.1f s after the start; the bots' match began after "
              "%.1f s" % (ends[0], ends[1], second - started))
    finally:
        for peer in peers:
            peer.close()
        for program in reversed(programs):
            end_program(program)


def bot_against_idle_peer(bin_dir, folder):
    server = Server(bin_dir)
    programs = [server]
    peer = None
    try:
        server.wait_for("Server is started.\n", 10)
        # A bot that plays well, so that it is still in when the peer is let go.
        bot = Bot(bin_dir, folder, "bot 3", ["--seed", "3", "--level", "10",
                                             "--moves-per-second", "10"])
        programs.append(bot)
        server.wait_for("Player 1 is Connected\n", 10)
        peer = IdlePeer()
        started = wait_for_count(server, "Game Start!\n", 1, 10)
        ended = until_ended([peer], started, "the idle peer")[0]
        check_in_window(ended, "the idle peer was let go")
        check(peer.received > 5, "the idle peer was sent no record of the bot")
        check(bot.finish(10) == ["Winner: bot\n"],
              "the bot whose idle opponent was let go says %r" % bot.lines())
        server.wait_for("Game is over!", 10)
        check(server.process.poll() is None, "the server of one match ended")
        print("an idle peer against a bot let go %.1f s after the start; the bot won" % ended)
    finally:
        if peer:
            peer.close()
        for program in reversed(programs):
            end_program(program)


def run(args):
    with tempfile.TemporaryDirectory(prefix="silent-peers-") as folder:
        idle_pair_then_bots(args.bin, folder)
        bot_against_idle_peer(args.bin, folder)


if __name__ == "__main__":
    test_main(run)
