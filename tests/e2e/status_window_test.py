#!/usr/bin/python3
"""The words of the client's window before a match, as a player sees them: screenshots of the
real client (natively under Xvfb, or client.exe under wine), read back against the glyph sheet of
the client's image/ (harness/glyphs.py), for a table of moments and failures. Each case starts a
client from a folder of its own with its Config.txt, on a display of its own, and waits until the
window shows the case's lines at their rows; then it ends the case as a player would (a key,
Enter, closing the window, or nothing: the screen ends by itself after 15 s) and checks the
client's exit status and what it wrote on standard error. Last, a match against the bot is
decided, Enter starts a new run of the client, and that run's window says that it waits for the
opponent's Enter too.

The servers are the real server program and a scripted one that closes each connection at once;
both listen in the test's own network namespace (tests/support/isolated.sh), and nothing listens
at the port of the refused case.

Usage: status_window_test.py --bin DIR [--wine]   (STATUS_WINDOW_SHOTS=DIR keeps a failing shot)
  DIR holds server, client and image/; with --wine, server.exe and client.exe, run under wine in a
  prefix of the test's own. Every wait is bounded; a failure prints what each program printed and
  what the window showed.
"""
import os
import shutil
import tempfile
import time

from harness import (NATIVE_AREA, OWN_BANNER_POINT, Client, Failure, Server, WinePrefix, Xvfb,
                     banner, check, wait_until)
from harness.entry import test_main
from harness.glyphs import read_line, sheet_masks
from harness.lab import Lab
from harness.peer import ScriptedServer

KEYS = "Enter: try again    Other keys: quit"
CLOSE = "Close the window to leave."
HOLD_SECONDS = 15
TITLE, FIRST, SECOND, THIRD, FOURTH, FOOT = 400, 330, 286, 242, 198, 80

# (name, Config.txt or None, the server: None, "real" or "closing", the lines the window shows by
# their row (scene y of the cells' bottom), what the player does, the exit status, how many times
# the line of Config.txt is named on standard error).
CASES = [
    ("no Config.txt", None, None,
     {TITLE: "Config.txt is missing.", FIRST: "Put Config.txt beside the game, with",
      SECOND: "the server's address on its first",
      THIRD: "line, or the word auto to search the LAN.", FOOT: KEYS},
     "space", 1, 0),
    ("a port out of range", "gamebox.test:70000\n", None,
     {TITLE: "The port in Config.txt is wrong.", FIRST: "Config.txt: gamebox.test:70000",
      THIRD: "After the ':' write a port from 1 to", FOURTH: "65535, or leave it out for 3003.",
      FOOT: KEYS},
     "enter-then-close", 1, 2),
    ("a line it cannot use", "game box\n", None,
     {TITLE: "Config.txt names no server.", FIRST: "Config.txt: game box",
      THIRD: "Write the server's address on its first",
      FOURTH: "line, for example 192.168.1.20, or auto.", FOOT: KEYS},
     "close", 1, 0),
    ("a name with no address", "nosuch.invalid\n", None,
     {TITLE: "The server's name is not known.", FIRST: "Config.txt: nosuch.invalid",
      THIRD: "Check the name in Config.txt, or", FOURTH: "write the server's address instead.",
      FOOT: KEYS},
     "close", 1, 1),
    # The test's namespace has no route beyond its loopback: nothing answers there.
    ("an address that does not answer", "10.213.9.9\n", None,
     {TITLE: "The server does not answer.", FIRST: "Config.txt: 10.213.9.9",
      THIRD: "Check the address in Config.txt", FOURTH: "and that the server's computer is on.",
      FOOT: KEYS},
     "close", 1, 0),
    ("a refused connection", "127.0.0.1:4999\n", None,
     {TITLE: "No server runs at that address.", FIRST: "Config.txt: 127.0.0.1:4999",
      THIRD: "Start the server first, then press", FOOT: KEYS},
     "close", 1, 0),
    ("a server that closes before the match", "127.0.0.1\n", "closing",
     {TITLE: "The server closed the connection.", FIRST: "Config.txt: 127.0.0.1",
      THIRD: "It ended before the match began.", FOOT: KEYS},
     "close", 0, 0),
    ("waiting for an opponent", "localhost\n", "real",
     {TITLE: "Connected. Waiting for an opponent...", FIRST: "The match starts when a second",
      SECOND: "player joins this server.", FOURTH: "Config.txt: localhost", FOOT: CLOSE},
     "close", 0, 0),
    ("no server on the LAN", "auto\n", None,
     {TITLE: "No free server found on the LAN.", FIRST: "Config.txt: auto",
      THIRD: "Start a server, or wait for a match to", FOURTH: "end, then press Enter.",
      FOOT: KEYS},
     "wait", 1, 1),
]


def shows(client, lines, masks, last):
    shot = client.screenshot()
    last[:] = [{y: read_line(shot, y, masks) for y in lines}, shot]
    return last[0] == lines


def wait_for_lines(client, lines, masks, seconds, log_dir, name, own_process=True):
    """Waits until the window shows the lines; own_process: while the client's process runs."""
    last = []

    def shown():
        if own_process:
            check(client.process.poll() is None, client.ended_early())
        return shows(client, lines, masks, last)

    try:
        wait_until(shown, seconds, "", step=0.3)
    except Failure as failure:
        if last:
            folder = os.environ.get("STATUS_WINDOW_SHOTS", log_dir)
            path = os.path.join(folder, name.replace(" ", "-") + ".png")
            last[1].save(path)
            raise Failure("%s: the window never showed %r; it showed %r (saved in %s)%s"
                          % (name, lines, last[0], path, failure))
        raise


def end_case(client, action, seconds):
    """Does what the player does; the seconds from the moment it was done to the client's end."""
    client.focus()
    done_at = time.monotonic()
    if action == "close":
        client.close()
    elif action == "wait":
        pass
    elif action == "enter-then-close":
        client.press("Return")
        # A second try fails as the first did, with its line on standard error again.
        wait_until(lambda: client.stderr().count("Config.txt") >= 2, seconds,
                   "Enter on the failure did not try again: %r" % client.stderr())
        client.close()
    else:
        client.press(action)
    status = client.wait_exit(seconds + HOLD_SECONDS)
    return status, time.monotonic() - done_at


def one_case(lab, xvfb, prefix, masks, case):
    name, config, server_kind, lines, action, status_expected, named = case
    server, scripted = None, None
    try:
        if server_kind == "real":
            server = Server(lab.bin_dir, lab.command(lab.bin_dir, "server"), lab.env(), "server")
            lab.processes.append(server.process)
            server.wait_for("Server is started.", lab.start_seconds)
        elif server_kind == "closing":
            scripted = ScriptedServer()
        folder = lab.folder(config)
        client = Client(name.replace(" ", "-"), lab.command(folder, "client"), folder,
                        NATIVE_AREA, xvfb, lab.log_dir, prefix)
        lab.processes.append(client.process)
        if scripted:
            connection = scripted.accept(lab.start_seconds, lambda: client.process.poll() is None)
            connection.close()
        client.find_window(lab.start_seconds)
        shown_at = time.monotonic()
        wait_for_lines(client, lines, masks, lab.start_seconds, lab.log_dir, name)
        shown = time.monotonic() - shown_at
        status, took = end_case(client, action, lab.start_seconds)
        check(status == status_expected, "%s: the client ended with %s, not %s"
              % (name, status, status_expected))
        if named:
            check(client.stderr().count("'%s'" % config.strip()) == named,
                  "%s: standard error does not name the line %d times: %r"
                  % (name, named, client.stderr()))
        print("ok: %s: the window shows %d lines (read %.1f s after the window came); after %s "
              "the client ended with %d in %.1f s" % (name, len(lines), shown, action, status, took))
    finally:
        if scripted:
            scripted.close()
        lab.stop_programs()


def play_until_decided(client):
    """Drops pieces until a result banner stands over the own well (a top-out comes first)."""
    deadline = time.monotonic() + 200
    while time.monotonic() < deadline:
        for _ in range(10):
            client.press("Down", hold=0.1, gap=0.05)
        if banner(client.screenshot(), OWN_BANNER_POINT) in ("winner", "loser"):
            return
    raise Failure("%s: the match was not decided within 200 s" % client.name)


def rematch_words(lab, xvfb, prefix, masks):
    """A match against the bot; Enter on its result starts a new run of the client, which finds
    itself alone on the server (the bot has ended) and says that it waits for the other player's
    Enter: the new run knows it is a rematch. Its window is closed as a player closes it."""
    server = Server(lab.bin_dir, lab.command(lab.bin_dir, "server") + ["--matches", "0"],
                    lab.env(), "server")
    lab.processes.append(server.process)
    try:
        server.wait_for("Server is started.", lab.start_seconds)
        folder = lab.folder("127.0.0.1\n")
        client = Client("rematch", lab.command(folder, "client"), folder, NATIVE_AREA, xvfb,
                        lab.log_dir, prefix)
        lab.processes.append(client.process)
        server.wait_for("Player 1 is Connected", lab.start_seconds)
        lab.logged("bot", lab.command(folder, "bot") + ["--level", "10"], folder, lab.env())
        server.wait_for("Game Start!", lab.start_seconds)
        client.find_window(lab.start_seconds)
        client.focus()
        play_until_decided(client)
        client.press("Return", hold=0.1, gap=0.1)
        status = client.wait_exit(lab.start_seconds)
        check(status == 0, "rematch: the client ended with %s after Enter" % status)
        lines = {TITLE: "Waiting for your opponent", FIRST: "to press Enter too...",
                 THIRD: "Config.txt: 127.0.0.1", FOOT: CLOSE}
        # The new run is not this script's child: it is found by its window on the display.
        wait_for_lines(client, lines, masks, lab.start_seconds, lab.log_dir, "rematch", False)
        client.close()
        wait_until(lambda: not client.xdotool("search", "--name", "^dx9$"), lab.start_seconds,
                   "rematch: the new run's window stayed after it was closed")
        print("ok: rematch: after Enter on the result the new run's window says that it waits "
              "for the opponent's Enter")
    finally:
        lab.stop_programs()


class WordsLab(Lab):
    def __init__(self, prefix, xvfb, *args):
        super().__init__(*args)
        self.prefix, self.xvfb = prefix, xvfb

    def env(self):
        env = self.xvfb.env()
        return self.prefix.env(env) if self.prefix else env


def options(parser):
    parser.add_argument("--wine", action="store_true")


def run(args):
    masks = sheet_masks(os.path.join(args.bin, "image", "font.bmp"))
    work = tempfile.mkdtemp()
    xvfb = prefix = lab = None
    try:
        prefix = WinePrefix(os.path.join(work, "wine-prefix")) if args.wine else None
        xvfb = Xvfb()
        lab = WordsLab(prefix, xvfb, args.bin, work, args.log_dir, args.wine, args.logs)
        for case in CASES:
            one_case(lab, xvfb, prefix, masks, case)
        rematch_words(lab, xvfb, prefix, masks)
        print("PASS")
    finally:
        if lab:
            lab.stop_programs()
        if prefix:
            prefix.stop()
        if xvfb:
            xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    test_main(run, options, logs=())
