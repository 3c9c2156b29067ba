#!/usr/bin/python3
"""How soon the other player learns that a player left: the time from a close request to a client's
window in the middle of a match to the record that tells the other player it won, which its next
frame draws as "YOU WIN!"; beside it, the time until the closed client's process has ended.

Each run starts the real server and the client (natively, or another command such as
"wine DIR/client.exe") in a private Xvfb display; the other player is this script, which takes part
in the match protocol on its own connection and timestamps each record it receives. Once the
client's records arrive it asks the window to close (WM_DELETE_WINDOW, as a window manager does).
The script runs in a network namespace of its own: the server's port is private to it.

Usage: close_figures.py --bin DIR [--client CMD] [--runs N]
  DIR holds server, client, Config.txt and image/; --client runs another client command, from DIR.
  A client under wine gets a wine prefix of its own for all runs.
"""
import os
import shlex
import statistics
import subprocess
import tempfile
import time

from harness import (LOST, Failure, Server, WinePrefix, Xvfb, check, runs_under_wine,
                     send_close_request, started_programs, wait_until)
from harness.entry import test_main
from harness.lab import own_network_namespace
from harness.peer import ScriptedPeer

# A client under wine takes far longer to start than a native one.
NATIVE_START_SECONDS, WINE_START_SECONDS = 20, 120


def client_windows(xvfb):
    result = subprocess.run(["xdotool", "search", "--name", "^dx9$"], env=xvfb.env(),
                            capture_output=True, text=True, timeout=20)
    return [int(w) for w in result.stdout.split()]


def records_until(peer, seen, seconds):
    """Takes the records the server sends until one satisfies seen(record); the monotonic time at
    which the receive that brought it returned, or None when none did within the time."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        records = peer.take_records(max(0.0, deadline - time.monotonic()), "the server")
        arrived = time.monotonic()
        if any(seen(record) for record in records):
            return arrived
    return None


def one_close(bin_dir, command, xvfb, env, start_seconds, log_path):
    """One match: the client as player 1 and the script as player 2, then the client's window
    closed once its records come; (seconds to the win record, seconds to the client's end)."""
    server = Server(bin_dir)
    client = None
    peer = None
    try:
        server.wait_for("Server is started.", 20)
        with open(log_path, "wb") as log:
            client = subprocess.Popen(command, cwd=bin_dir, env=env, stdin=subprocess.DEVNULL,
                                      stdout=log, stderr=log)
        started_programs.append(("client", lambda: open(log_path, "rb").read().decode(
            errors="replace")))
        server.wait_for("Player 1 is Connected\n", start_seconds)
        peer = ScriptedPeer.connect(seconds=10)
        peer.opening(60)
        # The client's first records show that its frame loop runs; its window is then the one
        # that the match is played in.
        check(records_until(peer, lambda record: True, start_seconds) is not None,
              "the client sent no record within %d s of the match's start" % start_seconds)
        windows = wait_until(lambda: client_windows(xvfb), 20, "the client has no window")
        records_until(peer, lambda record: False, 1.0)
        closed = time.monotonic()
        send_close_request(xvfb.name, windows)
        # The leaver's record, lost: the other player's client takes its win from it.
        won = records_until(peer, lambda record: record.result == LOST, 30)
        check(won is not None, "no record told the other player it won within 30 s of the close")
        try:
            client.wait(60)
        except subprocess.TimeoutExpired:
            raise Failure("the client did not end within 60 s of its window closing")
        ended = time.monotonic()
        check(client.returncode == 0, "the client ended with status %s" % client.returncode)
        return won - closed, ended - closed
    finally:
        if peer:
            peer.close()
        if client and client.poll() is None:
            client.kill()
            client.wait(10)
        server.stop()


def figures(values):
    values = sorted(values)
    p95 = values[min(len(values) - 1, int(round(0.95 * (len(values) - 1))))]
    return "median %.0f ms, 95th percentile %.0f ms, max %.0f ms" % (
        statistics.median(values) * 1000, p95 * 1000, values[-1] * 1000)


def options(parser):
    parser.add_argument("--client")
    parser.add_argument("--runs", type=int, default=10)


def run(args):
    own_network_namespace()
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True, timeout=20)
    command = shlex.split(args.client) if args.client else [os.path.join(args.bin, "client")]
    wine = runs_under_wine(command)
    xvfb = Xvfb()
    work = tempfile.mkdtemp(prefix="close-figures.")
    prefix = WinePrefix(os.path.join(work, "wine")) if wine else None
    wins, ends = [], []
    try:
        env = xvfb.env()
        if prefix:
            env = prefix.env(env)
        start_seconds = WINE_START_SECONDS if wine else NATIVE_START_SECONDS
        for number in range(args.runs):
            log_path = os.path.join(work, "client-%d.log" % number)
            won, ended = one_close(args.bin, command, xvfb, env, start_seconds, log_path)
            wins.append(won)
            ends.append(ended)
            print("close to the win record %.0f ms, to the client's end %.0f ms"
                  % (won * 1000, ended * 1000), flush=True)
    finally:
        if prefix:
            prefix.stop()
        xvfb.stop()
    # Kept after a failure, for the report's client log.
    subprocess.run(["rm", "-rf", work], timeout=120)
    print("%s, %d runs: close to the other player's win record: %s; to the client's end: %s"
          % (" ".join(os.path.basename(word) for word in command), len(wins), figures(wins),
             figures(ends)))
    return 0


if __name__ == "__main__":
    test_main(run, options)
