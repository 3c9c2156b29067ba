#!/usr/bin/python3
"""Figures of a real client in a match, measured from outside:

- the latency from a key press in the client to the moved piece arriving at the other player
  through the server (median and 95th percentile), beside the floor that the pacing gives;
- the client's and the server's CPU use during the match;
- the client's resident memory over the match (first, last and largest sample).

The server and the client are the real programs; the client runs in a private Xvfb display and gets
its keys from xdotool. The other player is this script: it takes part in the match protocol on its
own connection and timestamps each record it receives.

Usage: match_figures.py --bin DIR [--client CMD] [--presses N] [--minutes M]
  DIR holds server, client, Config.txt and image/. --client runs another client command (for
  example "wine DIR/client.exe"). --minutes keeps the match running that long for the memory figure.
"""
import os
import random
import shlex
import statistics
import subprocess
import threading
import time

from harness import Failure, Xvfb
from harness.entry import test_main
from harness.lab import cpu_seconds, program_pid, rss_kib
from harness.peer import ScriptedPeer


class OtherPlayer:
    """Player 2: reads the opening bytes, then timestamps every record that arrives."""

    def __init__(self):
        self.peer = ScriptedPeer.connect(seconds=60)
        self.records = []  # (arrival time, cells)
        self.lock = threading.Lock()
        self.condition = threading.Condition(self.lock)

    def start(self):
        self.peer.opening(60)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            while True:
                # A match with presses far apart lasts long; the server ends it with a close.
                cells = self.peer.record(24 * 3600, "the server").cells
                with self.condition:
                    self.records.append((time.monotonic(), cells))
                    self.condition.notify_all()
        except (Failure, OSError):
            return

    def count(self):
        with self.lock:
            return len(self.records)

    def wait_after(self, index, seconds):
        """The first record with an index >= index, waiting at most seconds."""
        deadline = time.monotonic() + seconds
        with self.condition:
            while len(self.records) <= index:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.condition.wait(left)
            return self.records[index]


def moved(before, after, dx):
    """Whether `after` shows the falling piece moved sideways towards dx since `before`: as many
    blocks as before, their columns summed further in that direction (a drop leaves the sum)."""
    blocks_before = [i % 10 for i in range(200) if before[i] != 255]
    blocks_after = [i % 10 for i in range(200) if after[i] != 255]
    if len(blocks_before) != len(blocks_after):
        return False
    return (sum(blocks_after) - sum(blocks_before)) * dx > 0


def first_move(other, index, before, dx, seconds):
    """The first record from `index` on that shows the move, within the time."""
    deadline = time.monotonic() + seconds
    while True:
        record = other.wait_after(index, max(0.0, deadline - time.monotonic()))
        if record is None:
            return None
        if moved(before, record[1], dx):
            return record
        index += 1


def xdotool(env, *args):
    subprocess.run(["xdotool"] + list(args), env=env, check=True, timeout=20, capture_output=True)


def measure(args):
    xvfb = Xvfb()
    server = subprocess.Popen([os.path.join(args.bin, "server")], cwd=args.bin, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL)
    time.sleep(0.3)
    client_cmd = shlex.split(args.client) if args.client else [os.path.join(args.bin, "client")]
    client = subprocess.Popen(client_cmd, cwd=args.bin, env=xvfb.env(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    other = None
    try:
        time.sleep(2 if not args.client else 20)
        other = OtherPlayer()
        other.start()
        env = xvfb.env()
        deadline = time.monotonic() + 60
        window = ""
        while not window and time.monotonic() < deadline:
            window = subprocess.run(["xdotool", "search", "--name", "^dx9$"], env=env,
                                    capture_output=True, text=True).stdout.split()
            time.sleep(0.2)
        xdotool(env, "windowfocus", "--sync", window[0])
        client_pid = program_pid(client, "client.exe" if args.client and "wine" in args.client else None,
                                 "DISPLAY=" + xvfb.name)
        start_cpu = (cpu_seconds(client_pid), cpu_seconds(server.pid))
        start_time = time.monotonic()
        rss = [rss_kib(client_pid)]

        latencies = []
        dx = -1
        end_time = start_time + args.minutes * 60
        presses = 0
        while presses < args.presses or time.monotonic() < end_time:
            # Just after a gravity tick's record, so that no tick falls between press and arrival.
            index = other.count()
            tick = other.wait_after(index, 2.0)
            if tick is None:
                break
            time.sleep(0.08 + random.uniform(0, 0.03))
            index = other.count()
            before = other.records[index - 1][1]
            pressed = time.monotonic()
            xdotool(env, "keydown", "Left" if dx < 0 else "Right")
            arrival = first_move(other, index, before, dx, 0.7)
            xdotool(env, "keyup", "Left" if dx < 0 else "Right")
            presses += 1
            if os.environ.get("FIGURES_DEBUG"):
                print("press", presses, "records", other.count(), "arrival", arrival is not None and round((arrival[0]-pressed)*1000,1))
            if arrival is not None:
                latencies.append((arrival[0] - pressed) * 1000)
            dx = -dx
            if presses % 20 == 0:
                rss.append(rss_kib(client_pid))
        elapsed = time.monotonic() - start_time
        end_cpu = (cpu_seconds(client_pid), cpu_seconds(server.pid))
        rss.append(rss_kib(client_pid))
        return latencies, presses, elapsed, start_cpu, end_cpu, rss
    finally:
        for process in (client, server):
            process.kill()
            process.wait(10)
        if other:
            other.peer.close()
        xvfb.stop()


def options(parser):
    parser.add_argument("--client")
    parser.add_argument("--presses", type=int, default=100)
    parser.add_argument("--minutes", type=float, default=0)


def run(args):
    latencies, presses, elapsed, start_cpu, end_cpu, rss = measure(args)
    if not latencies:
        print("no latency sample: no press showed up as a move at the other player")
        return 1
    latencies.sort()
    p95 = latencies[int(len(latencies) * 0.95) - 1 if len(latencies) >= 20 else -1]
    print("key press to arrival at the other player: %d samples of %d presses" % (len(latencies), presses))
    print("  median %.1f ms, p95 %.1f ms, min %.1f ms, max %.1f ms" %
          (statistics.median(latencies), p95, latencies[0], latencies[-1]))
    print("  pacing: the key waits for the next poll (one frame: 15 ms pause + drawing), is published")
    print("  with the next frame, taken by the next network cycle (15 ms) and relayed by the next")
    print("  relay cycle (16 ms): best case about one frame, typical about 2 frames + 8 + 8 ms")
    print("CPU over %.0f s: client %.1f %% of one core, server %.2f %%" %
          (elapsed, 100 * (end_cpu[0] - start_cpu[0]) / elapsed, 100 * (end_cpu[1] - start_cpu[1]) / elapsed))
    print("client resident memory: first %d KiB, last %d KiB, largest %d KiB (%d samples)" %
          (rss[0], rss[-1], max(rss), len(rss)))
    return 0


if __name__ == "__main__":
    test_main(run, options)
