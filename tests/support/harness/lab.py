"""A LAN of namespaces for the figures of a LAN evening, and what those figures read of a process.

LanLab is a server namespace and two player namespaces on a Linux bridge, each joined to it by a
veth pair and given one address of a private /24 (host 0, the server, has .1; the players .2 and
.3). The scripts that use it first run themselves again in a network namespace of their own
(own_network_namespace), so that the bridge and the outer ends of the pairs live there and vanish
with the script: nothing is added to the machine's own network, and no packet leaves the bridge.
Each namespace is held by a process of the lab's own (unshare --net sleep), so no mount is made for
it; a program runs in one through nsenter, which execs it, so its pid is the program's.

The samples read /proc: CPU time (utime + stime), resident memory (VmRSS) and the open descriptors
of a process, by kind (socket, pipe, file).
"""
import os
import signal
import subprocess
import sys
import time

from harness.report import Failure

SUBNET = "10.212.0"
HOSTS = 3
INSIDE_MARK = "GAME_LAN_LAB_INSIDE"


class LabError(Failure):
    pass


def own_network_namespace():
    """Runs this script again in a network namespace of its own (root), with the same arguments,
    and ends with its status; returns at once when already in there."""
    if os.environ.get(INSIDE_MARK) == "1":
        return
    if os.geteuid() != 0:
        print("this benchmark makes network namespaces and a bridge: run it as root", file=sys.stderr)
        sys.exit(1)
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


def run_ip(*args):
    result = subprocess.run(["ip"] + list(args), capture_output=True, text=True, timeout=20)
    if result.returncode != 0:
        raise LabError("ip %s failed: %s" % (" ".join(args), result.stderr.strip()))


def enter(path, *args):
    """Runs a command in the network namespace at the path; raises LabError when it fails."""
    result = subprocess.run(["nsenter", "--net=" + path] + list(args), capture_output=True,
                            text=True, timeout=20)
    if result.returncode != 0:
        raise LabError("%s in %s failed: %s" % (" ".join(args), path, result.stderr.strip()))
    return result.stdout


class LanLab:
    def __init__(self):
        self.holders, self.paths = [], []
        run_ip("link", "set", "lo", "up")
        run_ip("link", "add", "lanbr", "type", "bridge")
        run_ip("link", "set", "lanbr", "up")
        try:
            for host in range(HOSTS):
                self._add_host(host)
        except LabError:
            self.close()
            raise

    def _add_host(self, host):
        holder = subprocess.Popen(["unshare", "--net", "--", "sleep", "7200"],
                                  stdin=subprocess.DEVNULL)
        self.holders.append(holder)
        path = "/proc/%d/ns/net" % holder.pid
        deadline = time.monotonic() + 10
        while os.readlink(path) == os.readlink("/proc/self/ns/net"):
            if time.monotonic() > deadline or holder.poll() is not None:
                raise LabError("the holder of host %d made no namespace" % host)
            time.sleep(0.01)
        self.paths.append(path)
        outer, inner = "lan%do" % host, "lan%di" % host
        run_ip("link", "add", outer, "type", "veth", "peer", "name", inner)
        run_ip("link", "set", inner, "netns", str(holder.pid))
        run_ip("link", "set", outer, "master", "lanbr", "up")
        enter(path, "ip", "addr", "add", self.address(host) + "/24", "brd", "+", "dev", inner)
        enter(path, "ip", "link", "set", inner, "up")
        enter(path, "ip", "link", "set", "lo", "up")

    def address(self, host):
        return "%s.%d" % (SUBNET, host + 1)

    def command(self, host, argv):
        """The command line that runs argv in the host's namespace."""
        return ["nsenter", "--net=" + self.paths[host], "--"] + list(argv)

    def established(self, host):
        """The established TCP connections in the host's namespace."""
        return len(enter(self.paths[host], "ss", "-tnH", "state", "established").splitlines())

    def close(self):
        # A namespace ends with its holder, and with it both ends of its veth pair.
        for holder in self.holders:
            if holder.poll() is None:
                holder.send_signal(signal.SIGKILL)
                holder.wait(10)
        subprocess.run(["ip", "link", "del", "lanbr"], capture_output=True, timeout=20)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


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
