#!/usr/bin/python3
"""Match after match: the real server with --matches N on 127.0.0.1:3003, and two bots with
--again that play every one of them.

Each match is decided by a bot topping out; both bots then leave, which ends the match for the
server, and join the next one from its listen queue. After the last match the server ends with
status 0, the bots find it takes no more players and end with status 0. Each bot says who won once
per match. The server writes "Game Start!" and "Game is over!" once per match, never waits for a
key, and holds the same descriptors at the start of every match (no socket left behind).

With --figures it prints, at the start of each match, the server's CPU time, its resident memory
and its open descriptors, and the time from the end of one match (the second bot's leave) to the
next "Game Start!": a benchmark of many matches in a row (for example --matches 100).

Usage: bot_again_test.py --bin DIR [--matches N] [--figures]
Every wait is bounded; the script fails with a message on the first broken expectation. Run it
inside a network namespace of its own when other programs may use port 3003.
"""
import os
import subprocess
import sys
import time

from harness import Failure, Server, check, end_program, finish_bot, start_bot
from harness.entry import test_main

BOT_PACE = ["--level", "1", "--moves-per-second", "60"]
MATCH_SECONDS = 300
WON_LINES = ("Winner: bot\n", "Winner: opponent\n")
NO_WINNER_LINE = "Winner: none (the server closed the connection)\n"
# Said by a bot that waits in the listen queue while the server hosts the match before.
WAIT_LINE = "bot: connected; the server is busy with another match; waiting to play in its next one\n"


def server_figures(pid):
    """CPU seconds (user + system), resident kB and the open descriptors of the process."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    cpu = (int(fields[11]) + int(fields[12])) / ticks
    rss = 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    fd_dir = "/proc/%d/fd" % pid
    fds = {}
    for name in os.listdir(fd_dir):
        try:
            target = os.readlink(os.path.join(fd_dir, name))
        except OSError:
            continue
        fds[int(name)] = "socket" if target.startswith("socket:") else target
    return cpu, rss, fds


def wait_for_count(server, text, count, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if server.output().count(text) >= count:
            return time.monotonic()
        check(server.process.poll() is None or server.output().count(text) >= count,
              "the server ended with %s after %d of %r" % (server.process.poll(),
                                                            server.output().count(text), text))
        time.sleep(0.005)
    raise Failure("the server did not write %r %d times within %d s" % (text, count, seconds))


def finish_again_bot(bot, name, matches, seconds):
    """The bot's lines once it has ended with status 0: one winner line per match."""
    out, _ = finish_bot(bot, seconds, name)
    lines = [line for line in out.splitlines(keepends=True) if line != WAIT_LINE]
    # A bot that reconnects in the moment between the server's last match and its end is taken
    # into the listen queue and then sees the connection end: one line without a winner.
    if lines and lines[-1] == NO_WINNER_LINE:
        lines.pop()
    check(len(lines) == matches and all(line in WON_LINES for line in lines),
          "%s did not say who won once per match; it printed:\n%s" % (name, out))
    return lines


def play(bin_dir, matches, figures):
    server = Server(bin_dir, [os.path.join(bin_dir, "server"), "--matches", str(matches)])
    bots = []
    try:
        server.wait_for("Server is started.\n", 10)
        for seed in (1, 2):
            bots.append(start_bot([os.path.join(bin_dir, "bot")],
                                  ["--server", "127.0.0.1", "--again", "--seed", str(seed)] +
                                  BOT_PACE))
        pid = server.process.pid
        first = None
        samples = []
        for match in range(1, matches + 1):
            started = wait_for_count(server, "Game Start!\n", match, MATCH_SECONDS)
            cpu, rss, fds = server_figures(pid)
            if first is None:
                first = fds
            check(fds == first, "match %d began with the descriptors %s, the first with %s"
                  % (match, fds, first))
            samples.append((match, cpu, rss, len(fds)))
            over = wait_for_count(server, "Game is over!\n", match, MATCH_SECONDS)
            if figures:
                print("match %3d: server CPU %.3f s, RSS %d kB, %d descriptors; decided %.1f s "
                      "after its start" % (match, cpu, rss, len(fds), over - started))
                sys.stdout.flush()
        try:
            status = server.process.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure("the server did not end within 30 s of its last match")
        check(status == 0, "the server ended with status %s after its last match" % status)
        for index, bot in enumerate(bots):
            finish_again_bot(bot, "bot %d" % (index + 1), matches, 30)
        output = server.output()
        for text in ("Player 1 is Connected\n", "Player 2 is Connected\n", "Game Start!\n",
                     "Game is over!\n"):
            check(output.count(text) == matches, "the server wrote %r %d times in %d matches"
                  % (text, output.count(text), matches))
        check("Press any key" not in output, "the server waited for a key")
        check(output.count("Server is started.\n") == 1, "the server started more than once")
        if figures and len(samples) > 1:
            print("over %d matches: server CPU %.3f s at the first start, %.3f s at the last; "
                  "RSS %d kB, then %d kB; %d descriptors each time"
                  % (matches, samples[0][1], samples[-1][1], samples[0][2], samples[-1][2],
                     samples[0][3]))
        print("%d matches in a row through one server, two bots with --again" % matches)
    finally:
        for program in bots + [server]:
            end_program(program)


def options(parser):
    parser.add_argument("--matches", type=int, default=2)
    parser.add_argument("--figures", action="store_true")


if __name__ == "__main__":
    test_main(lambda args: play(args.bin, args.matches, args.figures), options)
