#!/usr/bin/python3
"""Figures of a server that hosts match after match: its CPU time, resident memory and open
descriptors over many matches in a row, played by two bots that play again.

The server (--matches 0) runs in the server namespace of the figures LAN (harness.lab), each bot
(--again, a low level and a high pace so that matches end fast) in a player namespace; everything
is pinned to the cores given. The server is sampled before the first player comes, at the start of
the first match and at the start of every match after each EVERY matches (so after 0, 10, 20, ...
matches: the moment its last match's sockets are closed and the next two players are in), and once
more after both bots have been ended and the server waits for players again. The script prints the
series, the slopes of memory and of CPU use per match, and the descriptors by kind.

It ends with status 1 on a real fault only: a match that does not start within its limit, a server
or bot that dies, or a descriptor count that grows (at each match start it must equal the count at
the first one, and once both bots have gone it must come back to the count before the first
player). The figures themselves never fail it.

Usage: hosting_figures.py --bin DIR [--matches N] [--every K] [--level L] [--moves-per-second M]
                          [--cores LIST]
  DIR holds server and bot. Defaults: 100 matches, a sample every 10, level 1, 60 moves a second,
  cores 0-3 ("none": the cores it was started on). Needs root (namespaces and a bridge).
"""
import os
import subprocess
import sys
import tempfile
import threading
import time

from harness import Failure
from harness.entry import test_main
from harness.lab import cpu_seconds, descriptor_kinds, descriptors, figures_lan, rss_kib, slope

MATCH_LIMIT_SECONDS = 300  # one match at the bots' pace lasts about 12 s
GONE_LIMIT_SECONDS = 60


class ServerConsole:
    """The server's standard output, read as it comes; counts of the lines that mark a match."""

    def __init__(self, process):
        self.process = process
        self.text = b""
        self.starts, self.overs, self.ready, self.ended = 0, 0, False, False
        self.condition = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            chunk = self.process.stdout.read1(65536)
            with self.condition:
                if chunk:
                    # Only the end is kept whole: the relay lines come several times a second.
                    self.text = self.text[-20000:] + chunk
                    self.starts += chunk.count(b"Game Start!\n")
                    self.overs += chunk.count(b"Game is over!\n")
                    self.ready |= b"Server is started.\n" in self.text
                else:
                    self.ended = True
                self.condition.notify_all()
            if not chunk:
                return

    def wait(self, predicate, seconds):
        with self.condition:
            return self.condition.wait_for(lambda: predicate(self) or self.ended, seconds) and \
                predicate(self)

    def tail(self):
        with self.condition:
            lines = self.text.decode(errors="replace").splitlines()
        return "\n".join([line for line in lines if line != "Send zone infomation to player."][-50:])


def sample(pid, matches, started_at):
    return {"matches": matches, "seconds": time.monotonic() - started_at, "cpu": cpu_seconds(pid),
            "rss": rss_kib(pid), "fds": descriptors(pid)}


def print_series(samples):
    print("%8s %9s %10s %10s %10s  %s" % ("matches", "wall s", "CPU s", "CPU %", "VmRSS KiB",
                                           "descriptors"))
    previous = None
    for s in samples:
        share = ""
        # A share over less than a second says nothing (the sample after the bots have gone).
        if previous and s["seconds"] > previous["seconds"] + 1:
            share = "%.2f" % (100 * (s["cpu"] - previous["cpu"]) / (s["seconds"] - previous["seconds"]))
        print("%8s %9.1f %10.2f %10s %10d  %s" % (s["matches"], s["seconds"], s["cpu"], share,
                                                  s["rss"], descriptor_kinds(s["fds"])))
        previous = s


def print_slopes(samples, every):
    """Memory and CPU per match over the match starts after the first block: the first block
    holds the start-up (the first allocations, page faults of the first match)."""
    steady = [s for s in samples if isinstance(s["matches"], int) and s["matches"] >= every]
    if len(steady) < 3:
        print("too few samples for a slope")
        return
    xs = [s["matches"] for s in steady]
    rss_slope = slope(xs, [s["rss"] for s in steady])
    growth = steady[-1]["rss"] - steady[0]["rss"]
    blocks = [(b["cpu"] - a["cpu"]) / (b["matches"] - a["matches"]) * 1000
              for a, b in zip(steady, steady[1:])]
    shares = [100 * (b["cpu"] - a["cpu"]) / (b["seconds"] - a["seconds"])
              for a, b in zip(steady, steady[1:])]
    cpu_slope = slope(xs[1:], blocks)
    print("VmRSS from match %d to %d: %+d KiB, slope %.2f KiB per match: %s" % (
        xs[0], xs[-1], growth, rss_slope, "flat" if abs(rss_slope) < 1 else "grows"))
    print("CPU per match by block of %d: %s ms; slope %.3f ms per match per match; CPU share "
          "%.2f..%.2f %% of one core" % (every, ", ".join("%.0f" % b for b in blocks), cpu_slope,
                                          min(shares), max(shares)))


def check_descriptors(samples, before, after):
    at_starts = [len(s["fds"]) for s in samples if isinstance(s["matches"], int)]
    if any(count != at_starts[0] for count in at_starts):
        raise Failure("the server's descriptors at the match starts changed: %s" % at_starts)
    if len(after["fds"]) != len(before["fds"]):
        raise Failure("the server holds %s once both bots have gone, %s before the first player:\n"
                    "  %s\n  %s" % (descriptor_kinds(after["fds"]), descriptor_kinds(before["fds"]),
                                    sorted(after["fds"].items()), sorted(before["fds"].items())))


def ended_status(process):
    """The exit status of a process whose output has ended, or None while it runs on."""
    try:
        return process.wait(2)
    except subprocess.TimeoutExpired:
        return None


def start_bot(lab, bin_dir, host, args, log_dir):
    log = open(os.path.join(log_dir, "bot%d.log" % host), "wb")
    command = lab.command(host, [os.path.join(bin_dir, "bot"), "--server", lab.address(0),
                                 "--again", "--level", str(args.level), "--moves-per-second",
                                 str(args.moves_per_second), "--seed", str(host)])
    bot = subprocess.Popen(command, cwd=bin_dir, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    log.close()
    return bot


def play(args, lab, log_dir):
    server = subprocess.Popen(lab.command(0, [os.path.join(args.bin, "server"), "--matches", "0"]),
                              cwd=args.bin, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
    console = ServerConsole(server)
    bots = []
    try:
        if not console.wait(lambda c: c.ready, 20):
            raise Failure("the server did not start")
        began = time.monotonic()
        before = sample(server.pid, "before", began)
        samples, bot_fds = [before], []
        bots = [start_bot(lab, args.bin, host, args, log_dir) for host in (1, 2)]
        for match in range(1, args.matches + 2):
            if not console.wait(lambda c: c.starts >= match, MATCH_LIMIT_SECONDS):
                if ended_status(server) is not None:
                    raise Failure("the server ended with status %s before match %d"
                                % (server.returncode, match))
                raise Failure("match %d did not start within %d s" % (match, MATCH_LIMIT_SECONDS))
            for bot in bots:
                if bot.poll() is not None:
                    raise Failure("a bot ended with status %s" % bot.returncode)
            if (match - 1) % args.every == 0:
                decided = console.overs
                samples.append(sample(server.pid, match - 1, began))
                bot_fds.append([len(descriptors(bot.pid)) for bot in bots])
        for bot in bots:
            bot.kill()
            bot.wait(10)
        deadline = time.monotonic() + GONE_LIMIT_SECONDS
        while len(descriptors(server.pid)) != len(before["fds"]) and time.monotonic() < deadline:
            if server.poll() is not None:
                raise Failure("the server ended with status %s" % server.returncode)
            time.sleep(0.05)
        after = sample(server.pid, "gone", began)
        samples.append(after)
        if server.poll() is not None:
            raise Failure("the server ended with status %s" % server.returncode)
        print("server over %d matches in a row (two bots, --again --level %d --moves-per-second "
              "%s), %d of them decided; a sample before the first player, at the start of the match after "
              "every %d, and once both bots had gone:" % (args.matches, args.level,
                                                           args.moves_per_second, decided,
                                                           args.every))
        print_series(samples)
        print_slopes(samples, args.every)
        print("bots' descriptors at the same match starts: %s" % " ".join(
            "%d/%d" % tuple(pair) for pair in bot_fds))
        print("the server's descriptors before the first player: %s" %
              ", ".join("%d %s" % item for item in sorted(before["fds"].items())))
        check_descriptors(samples, before, after)
        if any(pair != bot_fds[0] for pair in bot_fds):
            raise Failure("a bot's descriptors changed between matches: %s" % bot_fds)
        print("no descriptor left behind: %d at every match start, %d before the first player and "
              "after the last" % (len(samples[1]["fds"]), len(before["fds"])))
    except Failure:
        print("server output (last 50 lines but its relay lines):\n" + console.tail(), file=sys.stderr)
        for host in (1, 2):
            with open(os.path.join(log_dir, "bot%d.log" % host), "rb") as f:
                lines = f.read().decode(errors="replace").splitlines()
            print("bot %d output (last 50 lines):\n%s" % (host, "\n".join(lines[-50:])),
                  file=sys.stderr)
        raise
    finally:
        for process in bots + [server]:
            if process.poll() is None:
                process.kill()
                process.wait(10)


def options(parser):
    parser.add_argument("--matches", type=int, default=100)
    parser.add_argument("--every", type=int, default=10)
    parser.add_argument("--level", type=int, default=1)
    parser.add_argument("--moves-per-second", default="60")
    parser.add_argument("--cores", default="0-3")


def run(args):
    with figures_lan(args.cores) as lab, tempfile.TemporaryDirectory() as log_dir:
        play(args, lab, log_dir)


if __name__ == "__main__":
    test_main(run, options)
