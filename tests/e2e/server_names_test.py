#!/usr/bin/python3
"""Servers found by name and by port, as players meet them: the real server, client and bot in a
network and mount namespace of this test's own, where a private hosts file names the server.

The script starts itself again under `unshare --mount --net` (root), brings the loopback up, gives
it the extra address 10.213.0.1 and binds a hosts file of its own over /etc/hosts that names that
address gamebox.test. No packet leaves the namespace: a name that the hosts file lacks reaches no
DNS server, as the namespace has no route to one. In there:
  - a server with --port 4567 and a server without options (3003) run side by side;
  - a client under Xvfb with "gamebox.test:4567" in Config.txt and a bot with
    --server gamebox.test:4567 play a match on the first: the bot's well shows on the client's
    right;
  - two bots, one with "gamebox.test" in its Config.txt and one with --server localhost, play a
    match on the second, which the first never sees;
  - a server with a bad --port ends with status 2 and prints its usage;
  - a client and a bot whose line cannot be used (a name the hosts file lacks, a bad port) end
    with status 1 and one message naming the line; a bare address that does not convert ends the
    client with status 1 and no message, and so does a server that is not there.

Usage: server_names_test.py --bin DIR [--wine]
  DIR holds server, client, bot and image/; with --wine, server.exe, client.exe and bot.exe, which
  run under wine in a wine prefix of the test's own (a copy of WINEPREFIX's when that is set up).
Every wait is bounded; a failure prints the end of every program's output.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from harness import (NATIVE_AREA, Client, Failure, Server, WinePrefix, Xvfb, check, filled,
                     mount_propagation, opponent_grid, wait_until)
from harness.entry import test_main
from harness.lab import Lab

SERVER_ADDRESS = "10.213.0.1"
HOSTS_FILE = "127.0.0.1 localhost\n%s gamebox.test\n" % SERVER_ADDRESS
OTHER_PORT = 4567
# A client that cannot connect shows why in its window for 15 s before it ends.
FAILURE_HOLD_SECONDS = 15


class NamesLab(Lab):
    """The programs of one run, natively or the Windows programs under wine in one prefix, all on
    the test's X server."""

    def __init__(self, wine_prefix, xvfb, bin_dir, work, log_dir, logs):
        super().__init__(bin_dir, work, log_dir, bool(wine_prefix), logs)
        self.wine_prefix, self.xvfb = wine_prefix, xvfb

    def env(self):
        """Every program sees the test's X server: under wine the first program of a prefix starts
        the desktop process that later windows of the prefix are drawn through."""
        env = self.xvfb.env()
        return self.wine_prefix.env(env) if self.wine_prefix else env

    def port_server(self, args):
        """The server program with the command line's arguments."""
        return Server(self.bin_dir, self.command(self.bin_dir, "server") + args, self.env(),
                      " ".join(["server"] + args), subprocess.STDOUT)

    def server(self, args):
        server = self.port_server(args)
        self.processes.append(server.process)
        server.wait_for("Server is started.", self.start_seconds)
        return server

    def client(self, name, xvfb, config):
        folder = self.folder(config)
        client = Client(name, self.command(folder, "client"), folder, NATIVE_AREA, xvfb,
                        self.log_dir, self.wine_prefix)
        self.processes.append(client.process)
        self.logs.append(name)
        return client

    def bot(self, name, config, args=()):
        folder = self.folder(config)
        return self.logged(name, self.command(folder, "bot") + ["--level", "10"] + list(args),
                           folder, self.env())


def wait_exit(process, seconds, what):
    try:
        return process.wait(seconds)
    except subprocess.TimeoutExpired:
        raise Failure("%s did not end within %d s" % (what, seconds))


def expect_refused(lab, xvfb, name, line, says):
    """A client and a bot with this line: both end with status 1; when `says`, each has written
    one message that names the line, otherwise the client has written nothing."""
    client = lab.client(name + "-client", xvfb, line + "\n")
    status = client.wait_exit(lab.start_seconds + FAILURE_HOLD_SECONDS)
    check(status == 1, "%s: the client ended with %s, not 1" % (name, status))
    message = client.stderr().strip()
    if says:
        check(message.count("\n") == 0 and "'%s'" % line in message,
              "%s: the client's message does not name the line: %r" % (name, message))
    else:
        check(message == "", "%s: the client wrote %r" % (name, message))
    bot = lab.bot(name + "-bot", None, ["--server", line])
    status = wait_exit(bot, lab.start_seconds, name + ": the bot")
    check(status == 1, "%s: the bot ended with %s, not 1" % (name, status))
    check("'%s'" % line in lab.log(name + "-bot"),
          "%s: the bot's message does not name the line: %r" % (name, lab.log(name + "-bot")))
    print("ok: %s: status 1%s" % (name, ", the line named" if says else ", no message"))


def match_by_name_and_port(lab, xvfb):
    """A client and a bot on the server at gamebox.test:4567, two bots on the one at 3003."""
    other = lab.server(["--port", str(OTHER_PORT)])
    default = lab.server([])
    start = lab.start_seconds
    client = lab.client("named-client", xvfb, "gamebox.test:%d\r\n" % OTHER_PORT)
    other.wait_for("Player 1 is Connected", start)
    lab.bot("named-bot", None, ["--server", "gamebox.test:%d" % OTHER_PORT])
    other.wait_for("Game Start!", start)
    client.find_window(start)
    wait_until(lambda: filled(opponent_grid(client.screenshot())), 30,
               "the bot's well never showed on the right of the client at gamebox.test:4567")
    print("ok: a client (Config.txt gamebox.test:4567) and a bot (--server) play on port 4567")

    lab.bot("config-bot", "\ufeffgamebox.test\n")
    default.wait_for("Player 1 is Connected", start)
    lab.bot("localhost-bot", None, ["--server", "localhost"])
    default.wait_for("Game Start!", start)
    check(other.output().count("Connected") == 2,
          "the server on port 4567 took players of the other match:\n%s" % other.output()[-2000:])
    print("ok: two bots (Config.txt gamebox.test, --server localhost) play on port 3003 beside it")
    client.stop()


def run(bin_dir, log_dir, logs, wine):
    work = tempfile.mkdtemp()
    xvfb, prefix, lab = None, None, None
    try:
        # The prefix and its wine server are made in here, so that the Windows programs' sockets
        # are this namespace's.
        prefix = WinePrefix(os.path.join(work, "wine-prefix")) if wine else None
        xvfb = Xvfb()
        lab = NamesLab(prefix, xvfb, bin_dir, work, log_dir, logs)
        match_by_name_and_port(lab, xvfb)
        lab.stop_programs()
        for name, line, says in (
                ("a name the hosts file lacks", "nosuch.test:%d" % OTHER_PORT, True),
                ("a name without a port that the hosts file lacks", "nosuch.test", True),
                ("a port out of range", "gamebox.test:70000", True),
                ("port zero", "%s:0" % SERVER_ADDRESS, True)):
            expect_refused(lab, xvfb, name, line, says)
        for args in (["--port", "0"], ["--port", "65536"], ["--port"], ["4567"]):
            server = lab.port_server(args)
            lab.processes.append(server.process)
            status = wait_exit(server.process, lab.start_seconds, "server %s" % args)
            check(status == 2, "server %s: status %s, output %r" % (args, status, server.output()))
            # The output is read by a thread of its own, which may still be at it.
            wait_until(lambda: "usage: server [--port N]" in server.output(), 10,
                       "server %s printed no usage: %r" % (args, server.output()))
        print("ok: a server with a bad --port or argument ends with status 2 and its usage")
        client = lab.client("bare-client", xvfb, "10.213.0.300\n")
        status = client.wait_exit(lab.start_seconds + FAILURE_HOLD_SECONDS)
        check(status == 1 and client.stderr() == "",
              "a bare address that does not convert: status %s, output %r" % (status, client.stderr()))
        client = lab.client("absent-client", xvfb, "gamebox.test:%d\n" % (OTHER_PORT + 1))
        status = client.wait_exit(lab.start_seconds + FAILURE_HOLD_SECONDS)
        check(status == 1 and client.stderr() == "",
              "no server at the port: status %s, output %r" % (status, client.stderr()))
        print("ok: a bare address that does not convert, and a server that is not there: "
              "status 1, no message")
    finally:
        if lab:
            lab.stop_programs()
        if prefix:
            prefix.stop()
        if xvfb:
            xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)


def set_up_namespace():
    """Inside the new namespaces: the loopback with the server's address, and the hosts file."""
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    subprocess.run(["ip", "addr", "add", SERVER_ADDRESS + "/32", "dev", "lo"], check=True)
    hosts = tempfile.NamedTemporaryFile("w", suffix=".hosts", delete=False)
    try:
        hosts.write(HOSTS_FILE)
        hosts.close()
        os.chmod(hosts.name, 0o644)
        subprocess.run(["mount", "--bind", hosts.name, "/etc/hosts"], check=True)
    finally:
        # The bind mount holds the file itself: its name is no longer needed.
        os.unlink(hosts.name)
    with open("/etc/hosts") as f:
        check(f.read() == HOSTS_FILE, "the private hosts file is not in place")


def options(parser):
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)


def run_inside(args):
    if not args.inside:
        # The mount namespace keeps the bind mount of /etc/hosts to this test; its mounts are
        # private, so nothing of it reaches the machine's own.
        command = ["unshare", "--mount"] + mount_propagation() + ["--net", "--", sys.executable, os.path.abspath(__file__),
                   "--bin", args.bin, "--inside"] + (["--wine"] if args.wine else [])
        return subprocess.run(command, timeout=280).returncode
    try:
        set_up_namespace()
    except subprocess.CalledProcessError as failure:
        raise Failure("the namespace could not be set up (root, ip, mount): %s" % failure)
    run(args.bin, args.log_dir, args.logs, args.wine)


if __name__ == "__main__":
    test_main(run_inside, options, logs=())
