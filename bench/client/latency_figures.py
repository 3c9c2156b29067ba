#!/usr/bin/python3
"""Key-to-screen latency of a match, measured from outside as the players see it.

Two real clients and the real server run on the loopback of a network namespace of this script's
own (harness.lab), each client on an Xvfb display of its own. A Left press is sent through XTEST
to player 1's window, and the screens are read back every millisecond (bench/tools/screen_watch,
MIT-SHM, a thread per display; a reading is timed when its pixels are in hand) until

  (a) player 1's own well (client area x 0) shows the piece one column to the left: key -> own
      screen, and
  (b) player 2's picture of the opponent's well (client area x 490) shows it too: key ->
      opponent's screen.

Each reading is checked cell by cell: the well at the press and the well seen must differ by one
four-cell piece of one type (of a piece still coming in at the top, its cells in the well) moved
one column left, and at most one row down for a gravity tick drawn in the same frame, with every
other cell the same. A gravity tick alone moves the reference on; any other change (a lock, a new
piece) spoils the press, which is made again. After each Left press a Right press (not counted)
takes the piece back, and the next press waits until both pictures show the same well. The
script prints how often the screens were read less often than every 2 ms (a loaded machine, or an
X server busy with a frame), and for how many presses the move was seen within 2 ms of the
reading before.

Each configuration is run in turn, in the same run: "paced as before" (server --pace 16, client
--pace 15) and the default. A configuration whose programs refuse its options (a program that ends
at once with a failure status and names the option or its usage, or a client whose --help names
no --pace) is reported as skipped.
Before the presses, the CPU of each client and of the server is sampled over a stretch of the
match with no keys (CPU at rest). With --windows-bin the same is done for client.exe and
server.exe under wine, each program in a wine prefix of its own.

The figures never decide the status: it is 1 only when something does not run (a program that
does not start, a window that does not come, no press at all that shows a move).

Usage: latency_figures.py --bin DIR [--windows-bin DIR] [--presses N] [--rest-seconds S]
  DIR holds server, client, Config.txt and image/ of the native build; the screen watcher is
  DIR/../bench/tools/screen_watch. Defaults: 40 presses, 10 s at rest. Needs root.
"""
import math
import os
import queue
import random
import shutil
import statistics
import subprocess
import tempfile
import threading
import time

from harness import (NATIVE_AREA, OWN_BANNER_POINT, Client, Failure, Server, WinePrefix, Xvfb,
                     banner, cell_centres, cell_type, check, filled, own_grid, wait_until)
from harness.entry import test_main
from harness.lab import own_network_namespace, program_pid, run_checked, run_seconds

CONFIGURATIONS = (("paced as before", ["--pace", "16"], ["--pace", "15"]), ("default", [], []))
OPPONENT_LEFT = 490
PATHS = ("key -> own screen", "key -> opponent's screen")
READ_PERIOD_US = 1000
HOLD_MS = 40
# Under wine, Direct3D's work is done by a thread of this name, which waits for work by spinning.
WINED3D_THREAD = "wined3d_cs"


class Skipped(Exception):
    """A configuration that cannot be run with these programs: the reason."""


class Watcher:
    """The screen watcher program: the regions it reads, and a press with its readings."""

    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, bufsize=1)
        self.lines = queue.Queue()
        self.regions = 0
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def answer(self, seconds=10):
        try:
            line = self.lines.get(timeout=seconds)
        except queue.Empty:
            raise Failure("the screen watcher did not answer within %d s" % seconds)
        check(line is not None, "the screen watcher ended with status %s" % self.process.poll())
        check(not line.startswith("error"), "the screen watcher: %s" % line)
        return line

    def add_region(self, display, x, y, width, height):
        self.send("region %s %d %d %d %d" % (display, x, y, width, height))
        self.answer()
        self.regions += 1

    def add_points(self, points):
        for x, y in points:
            self.send("point %d %d" % (x, y))
        for _ in points:
            self.answer()

    def read(self):
        """Every region's samples, as hex text."""
        self.send("read")
        return [self.answer().split()[2] for _ in range(self.regions)]

    def press(self, key, limit_ms, judge):
        """Presses the key on region 0's display and hands judge(region, microseconds, microseconds
        of the read before, samples) every change; judge returning True ends the watch. The
        samples at the press, per region, the longest gap between two reads of a region and the
        longest single read in microseconds, and how many gaps were over 2 ms."""
        self.send("press 0 %s %d %d %d" % (key, HOLD_MS, limit_ms, READ_PERIOD_US))
        bases = [self.answer().split()[2] for _ in range(self.regions)]
        judge.start(bases)
        stopped = False
        while True:
            words = self.answer(limit_ms / 1000 + 10).split()
            if words[0] == "end":
                return bases, int(words[2]), int(words[4]), int(words[3])
            if words[0] == "change" and not stopped and judge(int(words[1]), int(words[2]),
                                                             int(words[3]), words[4]):
                self.send("stop")
                stopped = True

    def stop(self):
        if self.process.poll() is None:
            self.send("quit")
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)


def well(samples):
    """The filled cells of a well read at the cell centres: {(board row, column): piece type}."""
    cells = {}
    for index in range(200):
        text = samples[6 * index:6 * index + 6]
        kind = cell_type((int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16)))
        if kind is not None:
            cells[(index // 10, index % 10)] = kind
    return cells


# The shifts looked for, smallest first: a move of at most two columns and two rows down.
SHIFTS = sorted(((rows, columns) for rows in range(3) for columns in range(-2, 3)
                 if (rows, columns) != (0, 0)), key=lambda shift: (abs(shift[1]) + shift[0], shift))


def whole_or_entering(piece, shift):
    """Whether the cells can be one falling piece: all four of it, or, for a piece that is still
    coming in at the top, those in the well, in the top row, moved sideways only (a step down
    would bring cells in from above)."""
    if len(piece) == 4:
        return True
    return 0 < len(piece) < 4 and min(row for row, _ in piece) == 0 and shift[0] == 0


def piece_shift(before, after):
    """The (rows down, columns right) by which one four-cell piece of one type moved between the
    two wells, every other cell the same (of a piece still coming in at the top, the cells in the
    well): (0, 0) when the cells are the same, None when the change is anything else (a lock, a
    new piece, a cleared row, a turn)."""
    if before == after:
        return (0, 0)
    gone = {cell for cell, kind in before.items() if after.get(cell) != kind}
    came = {cell for cell, kind in after.items() if before.get(cell) != kind}
    if not gone or not came:
        return None
    # The smallest shift that explains the change: a piece that moved one column is also, in
    # part, the same cells moved two columns.
    for shift in SHIFTS:
        # The piece: each cell that left, and the cells in front of it up to one that came.
        piece = set()
        for cell in gone:
            while cell not in piece and len(piece) <= 4:
                piece.add(cell)
                ahead = (cell[0] + shift[0], cell[1] + shift[1])
                if ahead in came or ahead not in before:
                    break
                cell = ahead
        kinds = {before.get(cell) for cell in piece}
        if len(kinds) != 1 or None in kinds or not whole_or_entering(piece, shift):
            continue
        moved = {cell: kind for cell, kind in before.items() if cell not in piece}
        kind = kinds.pop()
        for row, column in piece:
            moved[(row + shift[0], column + shift[1])] = kind
        if moved == after:
            return shift
    return None


class MoveJudge:
    """The readings of one press: for each region, when its well first showed the piece moved
    `columns` over (ms from the press, and ms since the read before, which had not shown it), or
    why the press was spoiled there."""

    def __init__(self, columns, regions):
        self.columns, self.regions = columns, regions

    def start(self, bases):
        self.reference = {region: well(bases[region]) for region in self.regions}
        self.seen, self.spoiled = {}, {}

    def __call__(self, region, microseconds, before_microseconds, samples):
        if region not in self.regions or region in self.seen or region in self.spoiled:
            return self.done()
        now = well(samples)
        shift = piece_shift(self.reference[region], now)
        if shift is None:
            self.spoiled[region] = "the well changed otherwise than by a move"
        elif shift[1] == self.columns and shift[0] in (0, 1):
            self.seen[region] = (microseconds / 1000,
                                 (microseconds - before_microseconds) / 1000)
        elif shift[1] == 0 and shift[0] > 0:
            self.reference[region] = now  # a gravity tick drawn before the move
        elif shift != (0, 0):
            self.spoiled[region] = "the piece moved by %s" % (shift,)
        return self.done()

    def done(self):
        return all(region in self.seen or region in self.spoiled for region in self.regions)


class Programs:
    """The programs of one configuration: natively or under wine, the server and two clients with
    their displays, and everything to stop."""

    def __init__(self, args, work, windows, server_options, client_options):
        self.args, self.work, self.windows = args, work, windows
        self.server_options, self.client_options = server_options, client_options
        self.bin = args.windows_bin if windows else args.bin
        self.start_seconds = 120 if windows else 30
        self.displays, self.clients, self.prefixes, self.server = [], [], {}, None

    def command(self, name, options):
        if self.windows:
            # Without address randomness, which now and then puts the loader's heap where wine
            # maps its shared data, and wine then ends at once (scripts/test.sh says more).
            return ["setarch", "-R", "wine", os.path.join(self.bin, name + ".exe")] + options
        return [os.path.join(self.bin, name)] + options

    def prefix(self, name):
        if not self.windows:
            return None
        # A folder of its own that does not exist yet: the prefix is made there as a copy.
        path = os.path.join(tempfile.mkdtemp(dir=self.work, prefix=name + "-"), "prefix")
        self.prefixes[name] = WinePrefix(path)
        return self.prefixes[name]

    def start(self):
        """The server and both clients in a match, player 1 focused; Skipped when a program
        refuses its options."""
        server_prefix = self.prefix("server")
        env = server_prefix.env(dict(os.environ)) if server_prefix else None
        self.server = Server(self.bin, self.command("server", self.server_options), env=env,
                             stderr=subprocess.STDOUT)
        self.wait_console("Server is started.\n", self.server.process, "server",
                          self.server.output)
        self.displays = [Xvfb(), Xvfb()]
        for player in (1, 2):
            client = Client("player%d" % player, self.command("client", self.client_options),
                            self.bin, NATIVE_AREA, self.displays[player - 1], self.args.log_dir,
                            self.prefix("player%d" % player))
            self.clients.append(client)
            self.args.logs.append(client.name)
            self.wait_console("Player 1 is Connected\n" if player == 1 else "Game Start!\n",
                              client.process, client.name, client.stderr)
        # Player 1 is focused last: it gets the keys.
        for client in reversed(self.clients):
            client.find_window(self.start_seconds)
            geometry = client.geometry()
            check(geometry == client.area, "%s: client area at %s, not at %s"
                  % (client.name, geometry, client.area))
            client.focus()

    def wait_console(self, text, process, name, output):
        """Waits for the server's console line; Skipped when `process` ends first with a failure
        status and its output, output(), names the --pace option or its usage (it refused its
        options), a Failure when it ends otherwise or nothing comes."""
        deadline = time.monotonic() + self.start_seconds
        # server.exe ends its lines with \r\n.
        while text not in self.server.output().replace("\r\n", "\n"):
            status = process.poll()
            said = output()
            if status not in (None, 0) and ("--pace" in said or "usage" in said.lower()):
                raise Skipped("%s ended at once with status %d: %s"
                              % (name, status, said.strip().splitlines()[0]))
            check(status is None, "%s ended with status %s before the server wrote %r; it wrote:"
                  "\n%s" % (name, status, text, said[-2000:]))
            check(time.monotonic() < deadline, "the server never wrote %r; it wrote:\n%s"
                  % (text, self.server.output()[-2000:]))
            time.sleep(0.05)

    def pids(self):
        """The pids of player 1's client, player 2's client and the server, the programs
        themselves (under wine, not their loaders)."""
        if not self.windows:
            return [client.process.pid for client in self.clients] + [self.server.process.pid]
        found = [program_pid(client.process, "client.exe", "DISPLAY=" + client.xvfb.name)
                 for client in self.clients]
        return found + [program_pid(self.server.process, "server.exe",
                                    "WINEPREFIX=" + self.prefixes["server"].path)]

    def stop(self):
        for client in self.clients:
            client.stop()
        if self.server:
            self.server.stop()
        for prefix in self.prefixes.values():
            prefix.stop()
        for display in self.displays:
            display.stop()


def client_offers_pace(program):
    """Whether the client's --help names the --pace option (a client that reads no options runs
    a match instead: without a display it ends at once)."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    try:
        result = subprocess.run(program + ["--help"], env=env, capture_output=True, text=True,
                                timeout=60, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return False
    return "--pace" in result.stdout + result.stderr


def rest_cpu(programs, seconds):
    """(percent of one core, percent of it in wine's Direct3D command thread or None without one)
    that each of the programs used over `seconds` of the match with no keys pressed, from the time
    its threads ran on a CPU (to the nanosecond, where CPU time counts 10 ms ticks)."""
    pids = programs.pids()

    def sample():
        return [(run_seconds(pid), run_seconds(pid, WINED3D_THREAD)) for pid in pids]
    before = sample()
    started = time.monotonic()
    time.sleep(seconds)
    after = sample()
    elapsed = time.monotonic() - started
    figures = []
    for (total, thread), (total_after, thread_after) in zip(before, after):
        share = None if thread is None or thread_after is None else \
            100 * (thread_after - thread) / elapsed
        figures.append((100 * (total_after - total) / elapsed, share))
    return figures


def same_well_on_both(watcher, seconds):
    """Waits until player 2's picture of the opponent's well is player 1's own well."""
    deadline = time.monotonic() + seconds
    while True:
        own, opponent = watcher.read()
        if well(own) == well(opponent):
            return
        check(time.monotonic() < deadline, "player 2 never showed player 1's well within %d s"
              % seconds)
        time.sleep(0.01)


def measure_presses(programs, watcher, presses, limit_ms):
    """Left presses until `presses` of them showed a move on both screens (or the attempts run
    out): per path the (ms to the move, ms since the read before) of each press, the spoiled
    presses, and of the screen reads the longest gap and the longest read in microseconds and the
    number of gaps over 2 ms."""
    times, spoiled, reads = ([], []), [], {"gap": 0, "read": 0, "slow": 0}
    for _ in range(3 * presses + 5):
        if len(times[1]) >= presses:
            break
        same_well_on_both(watcher, programs.start_seconds)
        # Presses at any point of the clients' frames, not in step with them.
        time.sleep(random.uniform(0.05, 0.1))
        judge = MoveJudge(-1, (0, 1))
        _, gap, longest_read, slow = watcher.press("Left", limit_ms, judge)
        reads["gap"], reads["read"] = max(reads["gap"], gap), max(reads["read"], longest_read)
        reads["slow"] += slow
        if 0 in judge.seen and 1 in judge.seen:
            times[0].append(judge.seen[0])
            times[1].append(judge.seen[1])
        else:
            spoiled.append(judge.spoiled.get(0) or judge.spoiled.get(1) or
                           "no move shown within %d ms" % limit_ms)
            # Both players' stacks grow while no piece is dropped: a match lasts about a minute.
            if banner(programs.clients[0].screenshot(), OWN_BANNER_POINT) is not None:
                spoiled.append("the match was decided after %d presses" % len(times[0]))
                break
        # The piece back where it was for the next press; after a press that did not move it (at
        # the wall), away from the wall.
        watcher.press("Right", limit_ms, MoveJudge(1, (0,)))
    return times, spoiled, reads


def run_configuration(args, work, windows, name, server_options, client_options):
    """One configuration's figures: (times per path, spoiled presses, longest read gap, CPU at
    rest per program); Skipped when its programs refuse their options."""
    programs = Programs(args, work, windows, server_options, client_options)
    if client_options and not client_offers_pace(programs.command("client", [])):
        raise Skipped("the client's --help names no --pace option")
    watcher = None
    try:
        programs.start()
        one = programs.clients[0]
        # The start banner stands for four seconds; then the own well shows a falling piece.
        wait_until(lambda: banner(one.screenshot(), OWN_BANNER_POINT) is None,
                   programs.start_seconds, "player 1's start banner never went")
        wait_until(lambda: filled(own_grid(one.screenshot())), programs.start_seconds,
                   "player 1's own well shows no falling piece", step=0.05)
        cpu = rest_cpu(programs, args.rest_seconds)
        watcher = Watcher(args.screen_watch)
        area_x, area_y, _, _ = NATIVE_AREA
        watcher.add_region(programs.clients[0].xvfb.name, area_x, area_y, 310, 600)
        watcher.add_region(programs.clients[1].xvfb.name, area_x + OPPONENT_LEFT, area_y, 310, 600)
        watcher.add_points(cell_centres(0))
        limit_ms = 3000 if windows else 1500
        times, spoiled, reads = measure_presses(programs, watcher, args.presses, limit_ms)
        check(times[0], "%s: no Left press showed a move on both screens (%s)"
              % (name, "; ".join(sorted(set(spoiled)))))
        return times, spoiled, reads, cpu
    finally:
        if watcher:
            watcher.stop()
        programs.stop()


def spread(readings):
    """median / p95 / max in ms of the readings' times, the 95th percentile by nearest rank."""
    ordered = sorted(time for time, _ in readings)
    p95 = ordered[max(0, math.ceil(0.95 * len(ordered)) - 1)]
    return "%.1f / %.1f / %.1f ms" % (statistics.median(ordered), p95, ordered[-1])


def cpu_text(figures):
    """A program's CPU at rest: its total and, under wine, the part of Direct3D's command thread."""
    total, command_thread = figures
    if command_thread is None:
        return "%.3f" % total
    return "%.3f (wine's %s thread %.3f)" % (total, WINED3D_THREAD, command_thread)


def report(results, presses):
    """The table of the paths by configuration, and the CPU at rest."""
    columns = [(label, found) for label, found in results if not isinstance(found, str)]
    print()
    if columns:
        print("Key -> screen, %d Left presses each, every one checked cell by cell "
              "(median / p95 / max):" % presses)
        print("| Path | %s |" % " | ".join(label for label, _ in columns))
        print("|---|" + "---|" * len(columns))
        for index, path in enumerate(PATHS):
            print("| %s | %s |" % (path, " | ".join(spread(found[0][index])
                                                   for _, found in columns)))
    else:
        print("No configuration could be run.")
    print()
    for label, found in results:
        if isinstance(found, str):
            print("%s: skipped: %s" % (label, found))
            continue
        times, spoiled, reads, cpu = found
        print("%s: %d presses measured, %d made again (%s)" % (
            label, len(times[0]), len(spoiled), "; ".join(sorted(set(spoiled))) or "none"))
        within = [sum(1 for _, since in readings if since <= 2.0) for readings in times]
        print("%s: screens read every %.1f ms: %d gaps over 2 ms, the longest %.1f ms (the longest "
              "read %.1f ms: the X server answers once it is done with what came before); the "
              "move seen within 2 ms of the read before it in %d (own) and %d (opponent's) of "
              "the presses" % (label, READ_PERIOD_US / 1000, reads["slow"], reads["gap"] / 1000,
                               reads["read"] / 1000, within[0], within[1]))
        print("%s: CPU at rest, %% of one core: player 1's client %s, player 2's client %s, "
              "server %s" % ((label,) + tuple(cpu_text(figures) for figures in cpu)))


def options(parser):
    parser.add_argument("--windows-bin", type=os.path.abspath)
    parser.add_argument("--presses", type=int, default=40)
    parser.add_argument("--rest-seconds", type=float, default=10)


def run(args):
    own_network_namespace()
    run_checked(["ip", "link", "set", "lo", "up"])
    args.screen_watch = os.path.join(args.bin, "..", "bench", "tools", "screen_watch")
    check(os.access(args.screen_watch, os.X_OK),
          "no screen watcher at %s (it needs X11, Xext and XTest: scripts/deps.sh's "
          "BENCH_PACKAGES)" % os.path.normpath(args.screen_watch))
    platforms = [(False, "native")]
    if args.windows_bin:
        platforms.append((True, "client.exe and server.exe under wine"))
    else:
        print("under wine: skipped (no --windows-bin: the windows preset's build/windows/bin)")
    results = []
    work = tempfile.mkdtemp(prefix="latency-figures-")
    try:
        for windows, platform in platforms:
            for name, server_options, client_options in CONFIGURATIONS:
                label = "%s, %s" % (platform, name)
                print("=== %s" % label, flush=True)
                try:
                    results.append((label, run_configuration(args, work, windows, name,
                                                             server_options, client_options)))
                except Skipped as reason:
                    print("skipped: %s" % reason)
                    results.append((label, str(reason)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    report(results, args.presses)
    return 0


if __name__ == "__main__":
    test_main(run, options, logs=())
