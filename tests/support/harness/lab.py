"""Network namespaces for the tests and figures scripts that need a LAN or addresses of their own,
the programs of one run in them, and what the figures read of a process.

Bridge is a Linux bridge in this script's network namespace and hosts on it: each host a network
namespace held by a process of the lab's own (unshare --net sleep), so no mount is made for it,
joined to the bridge by a veth pair and given one address of a private /24. A program runs in a
host through nsenter, which execs it, so its pid is the program's. A script first runs itself
again in a network namespace of its own (own_network_namespace, or unshare in the test itself),
so that the bridge and the outer ends of the pairs live there and vanish with the script: nothing
is added to the machine's own network, and no packet leaves the bridge.

Lab is the programs of one run: the players' folders (the programs, image/ and a Config.txt),
natively or the Windows programs under wine, their logs in the log folder, and their end.

The samples read /proc: CPU time (utime + stime), the time on a CPU of a process's threads (all or
those of one name), resident memory (VmRSS) and the open descriptors of a process, by kind
(socket, pipe, file); program_pid finds the process of a program that wine started.
"""
import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from harness.report import Failure, check, watch_process

INSIDE_MARK = "GAME_LAN_LAB_INSIDE"
# The first start of a program in a new wine prefix takes a while.
START_SECONDS, WINE_START_SECONDS = 20, 120


def own_network_namespace():
    """Runs this script again in a network namespace of its own (root), with the same arguments,
    and ends with its status; returns at once when already in there."""
    if os.environ.get(INSIDE_MARK) == "1":
        return
    check(os.geteuid() == 0, "this script makes network namespaces and a bridge: run it as root")
    env = dict(os.environ, **{INSIDE_MARK: "1"})
    command = ["unshare", "--net", "--", sys.executable] + sys.argv
    sys.exit(subprocess.run(command, env=env).returncode)


def pin_to_cores(core_list):
    """Pins this process, and so every program it starts, to the cores of a list such as "0-3";
    "none" leaves it on the cores it has (a run inside a test command that pinned it already).
    The cores it runs on."""
    if core_list == "none":
        return sorted(os.sched_getaffinity(0))
    cores = set()
    for part in core_list.split(","):
        first, _, last = part.partition("-")
        cores.update(range(int(first), int(last or first) + 1))
    os.sched_setaffinity(0, cores)
    return sorted(cores)


def run_checked(command):
    """Runs a set-up command; its standard output. A Failure when it fails."""
    result = subprocess.run(command, capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise Failure("%s failed: %s" % (" ".join(command), result.stderr.strip()))
    return result.stdout


class Host:
    """One machine of a Bridge's LAN: a network namespace held open by a process of its own, with
    its loopback up and one end of a veth pair (outer, inner) on the bridge at the address."""

    def __init__(self, bridge, address, outer, inner):
        self.address = address
        self.holder = subprocess.Popen(["unshare", "--net", "--", "sleep", "7200"],
                                       stdin=subprocess.DEVNULL)
        self.path = "/proc/%d/ns/net" % self.holder.pid
        deadline = time.monotonic() + 10
        while os.readlink(self.path) == os.readlink("/proc/self/ns/net"):
            check(time.monotonic() < deadline and self.holder.poll() is None,
                  "the namespace of %s was never made" % address)
            time.sleep(0.01)
        self.prefix = ["nsenter", "--net=" + self.path, "--"]
        run_checked(["ip", "link", "add", outer, "type", "veth", "peer", "name", inner])
        run_checked(["ip", "link", "set", inner, "netns", str(self.holder.pid)])
        run_checked(["ip", "link", "set", outer, "master", bridge, "up"])
        run_checked(self.prefix + ["ip", "link", "set", "lo", "up"])
        run_checked(self.prefix + ["ip", "addr", "add", address + "/24", "brd", "+", "dev", inner])
        run_checked(self.prefix + ["ip", "link", "set", inner, "up"])

    def command(self, argv):
        """The command line that runs argv in the host's namespace."""
        return self.prefix + list(argv)

    def stop(self):
        # The namespace ends with its holder, and with it both ends of its veth pair.
        if self.holder.poll() is None:
            self.holder.send_signal(signal.SIGKILL)
            self.holder.wait(10)


class Bridge:
    """A bridge named `name` in this network namespace and a Host on it for each key of
    `addresses` (a key: its address in one private /24), until close()."""

    def __init__(self, name, addresses):
        self.name, self.hosts = name, {}
        run_checked(["ip", "link", "set", "lo", "up"])
        run_checked(["ip", "link", "add", name, "type", "bridge"])
        run_checked(["ip", "link", "set", name, "up"])
        try:
            for number, (key, address) in enumerate(addresses.items()):
                self.hosts[key] = Host(name, address, "%so%d" % (name, number),
                                       "%si%d" % (name, number))
        except Failure:
            self.close()
            raise

    def address(self, key):
        return self.hosts[key].address

    def command(self, key, argv):
        """The command line that runs argv in the host's namespace."""
        return self.hosts[key].command(argv)

    def established(self, key):
        """The established TCP connections in the host's namespace."""
        return len(run_checked(self.command(key, ["ss", "-tnH", "state", "established"]))
                   .splitlines())

    def close(self):
        for host in self.hosts.values():
            host.stop()
        subprocess.run(["ip", "link", "del", self.name], capture_output=True, timeout=30)


def evening_lan():
    """The LAN of the figures scripts: host 0, the server, at 10.212.0.1 and the players' hosts 1
    and 2 at .2 and .3."""
    return Bridge("lanbr", {host: "10.212.0.%d" % (host + 1) for host in range(3)})


@contextlib.contextmanager
def figures_lan(cores):
    """What a figures script runs in: this script again in a network namespace of its own, pinned
    to the cores (pin_to_cores), with the figures' LAN (evening_lan) until the end of the with
    block."""
    own_network_namespace()
    print("on cores %s" % ",".join(map(str, pin_to_cores(cores))))
    lan = evening_lan()
    try:
        yield lan
    finally:
        lan.close()


class Lab:
    """The programs of one run: the players' folders, the programs started from them, their logs
    (NAME.stderr in the log folder, their names added to `logs`, the list that a failure report
    shows), and everything to stop. With wine the Windows programs of bin_dir run under wine
    instead."""

    def __init__(self, bin_dir, work, log_dir, wine=False, logs=None):
        self.bin_dir, self.work, self.log_dir, self.wine = bin_dir, work, log_dir, wine
        self.start_seconds = WINE_START_SECONDS if wine else START_SECONDS
        self.processes, self.logs = [], [] if logs is None else logs

    def file(self, name):
        return name + ".exe" if self.wine else name

    def command(self, folder, name, prefix=()):
        """The program `name` of the folder, natively or under wine, after the prefix (nsenter)."""
        path = os.path.join(folder, self.file(name))
        return list(prefix) + (["wine", path] if self.wine else [path])

    def folder(self, config):
        """A player's folder: the client and the bot, image/ and a Config.txt with the given text
        (none when it is None)."""
        folder = tempfile.mkdtemp(dir=self.work)
        for program in ("client", "bot"):
            shutil.copy(os.path.join(self.bin_dir, self.file(program)), folder)
        shutil.copytree(os.path.join(self.bin_dir, "image"), os.path.join(folder, "image"))
        if config is not None:
            with open(os.path.join(folder, "Config.txt"), "w", newline="", encoding="utf-8") as f:
                f.write(config)
        return folder

    def logged(self, name, command, folder, env):
        """A program started from the folder, its standard output and standard error in the log
        NAME.stderr."""
        with open(os.path.join(self.log_dir, name + ".stderr"), "wb") as log:
            process = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                       stdout=log, stderr=log)
        self.processes.append(watch_process(name, process))
        self.logs.append(name)
        return process

    def log(self, name):
        with open(os.path.join(self.log_dir, name + ".stderr"), "rb") as f:
            return f.read().decode(errors="replace")

    def stop_programs(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait(10)
        self.processes = []


def has_environment_entry(pid, entry):
    """Whether the process's environment holds the entry ("DISPLAY=:101"): a program of this run,
    not another program of that name elsewhere on the machine."""
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            return entry.encode() in f.read().split(b"\0")
    except OSError:
        return False


def program_pid(process, name, entry, seconds=30):
    """The pid of the program itself (under wine the started command is a loader, and the program
    may run in another process): the started process when name is None or its command names the
    program, else the newest process of that name whose environment holds the entry
    (has_environment_entry); the started process when none comes within the time."""
    if name is None:
        return process.pid
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        out = subprocess.run(["pgrep", "-f", name], capture_output=True, text=True).stdout.split()
        pids = [int(pid) for pid in out if has_environment_entry(int(pid), entry)]
        if process.pid in pids:
            return process.pid
        if pids:
            return pids[-1]
        time.sleep(0.2)
    return process.pid


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run_seconds(pid, name=None):
    """The time the process's threads have run on a CPU, together, in seconds to the nanosecond
    (/proc/<pid>/task/*/schedstat; CPU time counts in 10 ms ticks); with a name only its threads
    of that name (their comm), and None when it has no such thread."""
    total = None
    folder = "/proc/%d/task" % pid
    for thread in os.listdir(folder):
        try:
            if name is not None:
                with open(os.path.join(folder, thread, "comm")) as f:
                    if f.read().strip() != name:
                        continue
            with open(os.path.join(folder, thread, "schedstat")) as f:
                total = (total or 0.0) + int(f.read().split()[0]) / 1e9
        except OSError:
            pass  # ended meanwhile
    return total


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def descriptors(pid):
    """The open descriptors of the process: {number: what it refers to}."""
    found = {}
    folder = "/proc/%d/fd" % pid
    for name in os.listdir(folder):
        try:
            found[int(name)] = os.readlink(os.path.join(folder, name))
        except OSError:
            pass  # closed meanwhile
    return found


def descriptor_kinds(found):
    """The descriptors counted by kind: "3 (2 socket, 1 /dev/null)"."""
    kinds = {}
    for target in found.values():
        kind = target.split(":", 1)[0] if target.endswith("]") else target
        kinds[kind] = kinds.get(kind, 0) + 1
    return "%d (%s)" % (len(found), ", ".join("%d %s" % (n, k) for k, n in sorted(kinds.items())))


def slope(xs, ys):
    """The least-squares slope of ys over xs."""
    mean_x, mean_y = sum(xs) / len(xs), sum(ys) / len(ys)
    spread = sum((x - mean_x) ** 2 for x in xs)
    return sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys)) / spread if spread else 0.0
