#!/usr/bin/python3
"""The Debian package as a player meets it, on a minimal Debian system of its own: lintian finds
no error or warning in it; its control file asks for SDL 2 and the C library; apt installs it into a minimal
root (debootstrap's minbase) and brings SDL 2 with it; the installed programs find every library
they load; two players start the desktop entry's command and play a whole match with the
installed server under Xvfb, each getting a folder of their own with Config.txt and the pictures;
and purging the package leaves the root with the packages it had before, and no file of the
package.

Usage: check_debian_package.py --deb FILE --root DIR --match-test FILE
  --root is the minimal system, made with debootstrap when missing and kept for the next run (its
  package list, the state that every run must leave it in, is written to DIR.packages once it is
  complete). --match-test is tests/e2e/match_test.py, which plays the match.
Needs root (chroot, namespaces) and the host's debootstrap, lintian, unshare, nsenter and ip.
Fails with a message on the first broken expectation, with the end of what the failing command
printed.
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

from harness import mount_propagation
from harness.entry import absolute_folder, test_main

PACKAGE = "twin-wells"
SUITE = "bookworm"
MIRROR = "http://deb.debian.org/debian"
SOURCES = """deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
"""
PROGRAMS = ["/usr/games/twin-wells-server", "/usr/games/twin-wells-client",
            "/usr/games/twin-wells-bot", "/usr/games/twin-wells-imagecheck"]
LAUNCHER = "/usr/games/twin-wells"
DESKTOP_ENTRY = "/usr/share/applications/twin-wells.desktop"
SHIPPED = ["Config.txt", "image/background.bmp", "image/blocks.bmp", "image/state.bmp",
           "image/font.bmp"]
EXPECTED_FILES = sorted(PROGRAMS + [LAUNCHER, DESKTOP_ENTRY] + [
    "/usr/share/games/twin-wells/" + name for name in SHIPPED] + [
    "/usr/share/games/twin-wells/image/font-license.txt",
    "/usr/share/doc/twin-wells/README", "/usr/share/doc/twin-wells/changelog.gz",
    "/usr/share/doc/twin-wells/copyright",
    "/usr/share/icons/hicolor/48x48/apps/twin-wells.png",
    "/usr/share/icons/hicolor/128x128/apps/twin-wells.png"] + [
    "/usr/share/man/man6/%s.6.gz" % os.path.basename(path) for path in PROGRAMS + [LAUNCHER]])
# What the package must ask for: dpkg-shlibdeps finds these from the programs' libraries.
EXPECTED_DEPENDS = ["libc6", "libsdl2-2.0-0"]
# The players run as nobody: a player is no root, and the installed files must serve them so.
PLAYER = "65534:65534"
# Inside the root: the package as apt gets it, and the players' home folders.
STAGING = "/tmp/twin-wells-test"
APT_ENV = ["env", "-i", "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root", "LC_ALL=C.UTF-8",
           "DEBIAN_FRONTEND=noninteractive"]


# A mount namespace and a process tree of a command's own: when the test kills the command at its
# time limit, everything it started ends with it, and its mounts go.
OWN_TREE = ["unshare", "--mount"] + mount_propagation() + ["--pid", "--fork", "--kill-child"]


class Failure(Exception):
    pass


def tail(text, lines=50):
    return "\n".join(text.rstrip("\n").split("\n")[-lines:])


def run(command, seconds, what, check=True):
    """Runs a command with a limit; a failure carries the end of its output."""
    started = time.monotonic()
    try:
        result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, errors="replace",
                                timeout=seconds)
    except subprocess.TimeoutExpired as expired:
        output = expired.stdout or ""
        if isinstance(output, bytes):
            output = output.decode(errors="replace")
        raise Failure("%s took more than %d s; it printed (last 50 lines):\n%s" %
                      (what, seconds, tail(output)))
    elapsed = time.monotonic() - started
    if elapsed >= 1:
        print("%s: %.1f s" % (what, elapsed))
    if check and result.returncode != 0:
        raise Failure("%s failed with status %d; it printed (last 50 lines):\n%s" %
                      (what, result.returncode, tail(result.stdout)))
    return result


def parent_of(pid):
    with open("/proc/%d/stat" % pid) as stat:
        return int(stat.read().rsplit(")", 1)[1].split()[1])


def machine_network():
    """A prefix that runs a command in the network namespace that the test command itself runs
    in: that of the nearest ancestor outside this test's namespace, or none when the test runs in
    it. The test command may run each test in a namespace with a loopback alone, and debootstrap
    and apt must reach Debian's mirrors as the host's apt does; nothing they start listens."""
    own = os.readlink("/proc/self/ns/net")
    pid = os.getppid()
    while pid > 1:
        try:
            namespace = os.readlink("/proc/%d/ns/net" % pid)
        except OSError:
            return []
        if namespace != own:
            return ["nsenter", "--net=/proc/%d/ns/net" % pid, "--"]
        pid = parent_of(pid)
    return []


def in_root(root, command, network=False):
    """The command chrooted into root, in a mount namespace of its own with /proc and /dev, so
    that the mounts end with it whatever happens. Without network it runs in a network namespace
    of its own with nothing in it, so that what it would download fails at once; with network,
    in the test command's namespace with the machine's name servers."""
    mounts = 'mount -t proc proc "$0/proc" && mount --rbind /dev "$0/dev"'
    if network:
        mounts += ' && mount --bind /etc/resolv.conf "$0/etc/resolv.conf"'
        prefix = machine_network() + OWN_TREE
    else:
        prefix = OWN_TREE + ["--net"]
    return prefix + ["--", "/bin/bash", "-c", mounts + ' && exec chroot "$0" "$@"', root] + command


def packages_in(root):
    result = run(["chroot", root, "dpkg-query", "-W", "-f", "${Package}\t${db:Status-Abbrev}\n"],
                 60, "list the root's packages")
    return sorted(line.split("\t")[0] for line in result.stdout.splitlines()
                  if line.split("\t")[1].strip() != "un")


def make_root(root):
    """A minimal Debian system in root, made once: debootstrap's minbase with the sources of
    Debian's mirrors and their package lists."""
    fresh = root + ".new"
    # The root's mounts live in namespaces of the commands' own; one seen here would mean that
    # removing the old root removes what is mounted.
    for folder in (root, fresh):
        for mounted in ("/proc", "/dev"):
            if os.path.ismount(folder + mounted):
                raise Failure("%s%s is mounted; unmount it first" % (folder, mounted))
    for old in (root + ".packages", fresh):
        if os.path.isdir(old):
            shutil.rmtree(old)
        elif os.path.exists(old):
            os.remove(old)
    run(machine_network() + OWN_TREE + ["--", "debootstrap", "--variant=minbase", SUITE, fresh,
                                        MIRROR], 1200, "debootstrap " + SUITE)
    with open(os.path.join(fresh, "etc/apt/sources.list"), "w") as sources:
        sources.write(SOURCES)
    run(in_root(fresh, APT_ENV + ["apt-get", "update", "-q"], network=True), 600,
        "apt-get update in the new root")
    shutil.rmtree(root, ignore_errors=True)
    os.rename(fresh, root)
    baseline = packages_in(root)
    with open(root + ".packages", "w") as listing:
        listing.write("\n".join(baseline) + "\n")


def baseline_of(root):
    """The packages the root had when it was made, or None when it is not complete."""
    if not os.path.isdir(root + "/var/lib/dpkg"):
        return None
    try:
        with open(root + ".packages") as listing:
            return listing.read().split()
    except OSError:
        return None


def ready_root(root):
    """The root as it was made, with no trace of an earlier run that ended half-way: made anew
    when it is missing or when an earlier run left it other than it was."""
    baseline = baseline_of(root)
    if baseline is not None and PACKAGE in packages_in(root):
        run(in_root(root, APT_ENV + ["apt-get", "purge", "-y", "-q", "--autoremove", PACKAGE]),
            300, "purge the package an earlier run left", check=False)
    if baseline is not None and packages_in(root) != baseline:
        print("the root holds other packages than when it was made; it is made again")
        baseline = None
    if baseline is None:
        make_root(root)
        baseline = baseline_of(root)
    shutil.rmtree(root + STAGING, ignore_errors=True)
    return baseline


def check_lintian(deb):
    """lintian finds neither errors nor warnings. Its caches go into a folder of the check's own,
    which goes with it: lintian leaves them in TMPDIR."""
    with tempfile.TemporaryDirectory(prefix="lintian-") as scratch:
        result = run(["env", "TMPDIR=" + scratch, "lintian", "--tag-display-limit", "0", deb], 300,
                     "lintian", check=False)
    errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
    warnings = [line for line in result.stdout.splitlines() if line.startswith("W:")]
    print("lintian warnings (%d):\n%s" % (len(warnings), "\n".join(warnings) or "(none)"))
    if errors or warnings or result.returncode not in (0, 1):
        raise Failure("lintian reports errors or warnings (status %d):\n%s" %
                      (result.returncode, tail(result.stdout)))


def check_control(deb):
    result = run(["dpkg-deb", "--field", deb, "Package", "Depends"], 60, "read the control file")
    fields = dict(line.split(": ", 1) for line in result.stdout.splitlines() if ": " in line)
    if fields.get("Package") != PACKAGE:
        raise Failure("the package is named %r, not %s" % (fields.get("Package"), PACKAGE))
    depends = sorted(part.strip().split(" ")[0] for part in fields.get("Depends", "").split(","))
    if depends != EXPECTED_DEPENDS:
        raise Failure("the package depends on %s, not on %s" % (depends, EXPECTED_DEPENDS))


def install(root, deb):
    """apt installs the package as a player does, from its file, with what it depends on: from
    the archives an earlier run downloaded when it can, else from Debian's mirrors."""
    os.makedirs(root + STAGING)
    shutil.copy(deb, root + STAGING)
    local = STAGING + "/" + os.path.basename(deb)
    command = APT_ENV + ["apt-get", "install", "-y", "-q"]
    cached = run(in_root(root, command + [local]), 300,
                 "apt-get install from the cached archives", check=False)
    if cached.returncode != 0:
        print("not all of it was downloaded before (apt: %s); now from the mirrors" %
              tail(cached.stdout, 1))
        run(in_root(root, APT_ENV + ["apt-get", "update", "-q"], network=True), 600,
            "apt-get update")
        run(in_root(root, command + [local], network=True), 600, "apt-get install")


def installed_files(root):
    result = run(["chroot", root, "dpkg-query", "-L", PACKAGE], 60, "list the package's files")
    paths = [line for line in result.stdout.splitlines() if line.startswith("/")]
    files = sorted(path for path in paths if not os.path.isdir(root + path))
    if files != EXPECTED_FILES:
        raise Failure("the package installed %s, not %s" % (files, EXPECTED_FILES))
    return paths


def check_installed(root):
    if "libsdl2-2.0-0" not in packages_in(root):
        raise Failure("apt did not install libsdl2-2.0-0 with the package")
    for program in PROGRAMS:
        result = run(["chroot", root, "ldd", program], 60, "ldd " + program)
        if "not found" in result.stdout:
            raise Failure("%s misses a library:\n%s" % (program, result.stdout))


def desktop_command(root):
    """The command of the installed desktop entry's Exec line (it takes no field codes)."""
    with open(root + DESKTOP_ENTRY) as entry:
        lines = [line.strip() for line in entry]
    commands = [line[len("Exec="):] for line in lines if line.startswith("Exec=")]
    if len(commands) != 1 or "%" in commands[0]:
        raise Failure("the desktop entry should hold one plain Exec line, not %s" % commands)
    for needed in ("Type=Application", "Icon=twin-wells", "Terminal=false"):
        if needed not in lines:
            raise Failure("the desktop entry does not say " + needed)
    return shlex.split(commands[0])


def player_homes(root):
    homes = []
    for n in (1, 2):
        home = "%s/player%d" % (STAGING, n)
        os.makedirs(root + home)
        os.chown(root + home, 65534, 65534)
        homes.append(home)
    return homes


def as_player(root, home, command):
    return ["chroot", "--userspec=" + PLAYER, root, "env", "HOME=" + home] + command


def play_match(root, match_test, homes):
    """Two players start the desktop entry's command, each as nobody with a home of its own, and
    play a whole match through the installed server; everything runs chrooted, in a network
    namespace of the match's own, under the match test's Xvfb displays, which the clients reach
    through the namespace's abstract X sockets. The clients draw their wells with the pictures of
    the players' folders, which the match test reads back."""
    launcher = desktop_command(root)
    clients = [shlex.join(as_player(root, home, launcher)) for home in homes]
    server = shlex.join(as_player(root, "/tmp", [PROGRAMS[0]]))
    setup = ('ip link set lo up && mount -t proc proc "$0/proc" && mount --rbind /dev "$0/dev" '
             '&& exec "$@"')
    command = OWN_TREE + ["--net", "--", "/bin/bash", "-c", setup, root, sys.executable,
                          match_test, "--server", server, "--client1", clients[0],
                          "--client2", clients[1], "--start-seconds", "40"]
    started = time.monotonic()
    sys.stdout.flush()
    # The match test's own report (the end of each program's output) goes straight to ours.
    try:
        status = subprocess.run(command, stdin=subprocess.DEVNULL, timeout=600).returncode
    except subprocess.TimeoutExpired:
        raise Failure("the match with the installed programs took more than 600 s")
    if status != 0:
        raise Failure("the match with the installed programs failed with status %d" % status)
    print("a match with the installed programs: %.1f s" % (time.monotonic() - started))


def own_folder(root, home):
    return root + home + "/.local/share/twin-wells"


def same_as_shipped(root, folder, name):
    with open(folder + "/" + name, "rb") as mine, \
         open(root + "/usr/share/games/twin-wells/" + name, "rb") as shipped:
        return mine.read() == shipped.read()


def check_own_folders(root, homes):
    """The first start copied the installed Config.txt and pictures into each player's folder;
    a later start keeps what the player changed there and copies back only what is missing."""
    for home in homes:
        for name in SHIPPED:
            if not same_as_shipped(root, own_folder(root, home), name):
                raise Failure("the first start did not copy %s into %s" % (name, home))
    folder = own_folder(root, homes[0])
    with open(folder + "/Config.txt", "w") as config:
        config.write("10.1.2.3\n")
    os.remove(folder + "/image/state.bmp")
    # No display and no network: the client ends at once, once the launcher has done its part.
    run(OWN_TREE + ["--net", "--"] + as_player(root, homes[0], desktop_command(root)), 60,
        "a second start", check=False)
    with open(folder + "/Config.txt") as config:
        kept = config.read()
    if kept != "10.1.2.3\n":
        raise Failure("a second start overwrote the player's Config.txt with %r" % kept)
    if not same_as_shipped(root, folder, "image/state.bmp"):
        raise Failure("a second start did not copy back the missing image/state.bmp")


def remove(root, paths, baseline):
    """Purging the package, with what apt installed for it, leaves the root as it was made."""
    run(in_root(root, APT_ENV + ["apt-get", "purge", "-y", "-q", "--autoremove", PACKAGE]), 300,
        "apt-get purge --autoremove")
    left = [path for path in paths
            if os.path.lexists(root + path) and not os.path.isdir(root + path)]
    left += [path for path in ("/usr/share/games/twin-wells", "/usr/share/doc/twin-wells")
             if os.path.lexists(root + path)]
    if left:
        raise Failure("purging the package left %s" % left)
    found = packages_in(root)
    if found != baseline:
        raise Failure("after the purge the root has %s more and %s fewer packages than before" %
                      (sorted(set(found) - set(baseline)), sorted(set(baseline) - set(found))))


def options(parser):
    parser.add_argument("--deb", required=True, type=absolute_folder)
    parser.add_argument("--root", required=True, type=absolute_folder)
    parser.add_argument("--match-test", required=True, type=absolute_folder)


def run_checks(args):
    root = args.root
    check_lintian(args.deb)
    check_control(args.deb)
    baseline = ready_root(root)
    install(root, args.deb)
    paths = installed_files(root)
    check_installed(root)
    homes = player_homes(root)
    play_match(root, args.match_test, homes)
    check_own_folders(root, homes)
    shutil.rmtree(root + STAGING)
    remove(root, paths, baseline)
    print("debian package ok")


if __name__ == "__main__":
    test_main(run_checks, options, programs=None)
