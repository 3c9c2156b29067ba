#!/usr/bin/python3
"""Play again with one key: the real server with --matches 0, one real client under Xvfb (driven
with xdotool) and the bot with --again.

1. During play, Enter does nothing: the client goes on with the same run and the same match.
2. A client that connects while the match runs waits in the server's listen queue: its window
   says that a match is being played and it waits for the next one, read back against the glyph
   sheet, and closing it ends it with status 0.
3. Once the match is decided (the client's player tops out), Enter ends the client's run with
   status 0 and a new run of the client starts by itself, in the same folder; it shows
   "GET READY!" over its own well, plays the next match with the same server (the bot is there
   again) until that is decided too, and ends with status 0 when its window is closed.
The script prints the time from the Enter to the server's next "Game Start!".

The new run is a child of the ended one; the script makes itself the subreaper of its
descendants, so that the new run becomes its child and is waited for and ended by it.

Usage: play_again_test.py --bin DIR   (DIR holds server, client, bot, Config.txt and image/)
Every wait is bounded; the script fails with a message on the first broken expectation, and then
prints the end of what each program printed.
"""
import ctypes
import os
import time

from harness import (NATIVE_AREA, OWN_BANNER_POINT, PR_SET_CHILD_SUBREAPER, Client,
                     Programs, Server, Xvfb, adopted_clients, banner, check, filled, new_run_of,
                     own_grid, start_bot, started_programs, wait_until)
from harness.entry import test_main
from harness.glyphs import read_line, sheet_masks

# What a client that waits in the listen queue shows, by the rows of its lines (scene y).
WAITING_ROWS = (400, 330)
WAITING_WORDS = ["Connected. A match is being played.", "Waiting for the next match..."]
# Said by the bot while it waits in the listen queue for the server to take it on again.
BOT_WAIT_LINE = b"bot: connected; the server is busy with another match; waiting to play in its next one\n"


def bot_outcomes(path):
    """What the bot has printed, without the line of a wait for the server to take it on."""
    return open(path, "rb").read().replace(BOT_WAIT_LINE, b"")


def play_until_topped_out(client):
    """Drops pieces until the own well shows the loser's banner (gravity would get there too)."""
    deadline = time.monotonic() + 200
    while time.monotonic() < deadline:
        for _ in range(10):
            client.press("Down", hold=0.1, gap=0.05)
        if banner(client.screenshot(), OWN_BANNER_POINT) is not None:
            break
    wait_until(lambda: banner(client.screenshot(), OWN_BANNER_POINT) == "loser", 10,
               "%s does not show the loser's banner over its well" % client.name)


def enter_during_play_does_nothing(client, server):
    client.press("Return", hold=0.1, gap=0.1)
    client.press("KP_Enter", hold=0.1, gap=0.1)
    # Frames after the presses: the falling piece moves on by gravity in the same run.
    before = filled(own_grid(client.screenshot()))
    wait_until(lambda: filled(own_grid(client.screenshot())) != before, 10,
               "the own well stood still after Enter during play")
    check(client.process.poll() is None, "Enter during play ended the client (%s)"
          % client.process.poll())
    shot = client.screenshot()
    check(banner(shot, OWN_BANNER_POINT) is None,
          "a banner (%s) stands over the own well after Enter during play" % banner(shot, OWN_BANNER_POINT))
    check(server.output().count("Game Start!\n") == 1, "Enter during play began another match")


def waiting_client_can_be_closed(bin_dir, log_dir, server):
    """A client that comes while the match runs: what it shows, and that closing it ends it."""
    xvfb = Xvfb()
    try:
        waiting = Client("waiting", [os.path.join(bin_dir, "client")], bin_dir, NATIVE_AREA, xvfb,
                         log_dir)
        waiting.find_window(20)
        masks = sheet_masks(os.path.join(bin_dir, "image", "font.bmp"))
        said = []

        def says_next_match():
            check(waiting.process.poll() is None, waiting.ended_early())
            said[:] = [read_line(waiting.screenshot(), y, masks) for y in WAITING_ROWS]
            return said == WAITING_WORDS
        wait_until(says_next_match, 20, "the waiting client's window does not say that it waits "
                   "for the next match: %r" % said)
        check(server.output().count("Player 1 is Connected\n") == 1,
              "the server took a third client during the match")
        status = waiting.close_and_wait(20)
        check(status == 0, "the waiting client ended with status %s when its window was closed"
              % status)
        return "its window said %r" % " / ".join(said)
    finally:
        xvfb.stop()


def play(bin_dir, log_dir):
    libc = ctypes.CDLL(None, use_errno=True)
    check(libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0, "cannot become a subreaper")
    client_program = os.path.realpath(os.path.join(bin_dir, "client"))
    bot_out_path = os.path.join(log_dir, "bot.stdout")
    with Programs() as programs:
        xvfb = programs.add(Xvfb())
        server = programs.add(Server(bin_dir, [os.path.join(bin_dir, "server"), "--matches", "0"]))
        server.wait_for("Server is started.\n", 10)
        client = programs.add(Client("player1", [os.path.join(bin_dir, "client")], bin_dir,
                                     NATIVE_AREA, xvfb, log_dir))
        server.wait_for("Player 1 is Connected\n", 20)
        with open(bot_out_path, "wb") as bot_out, \
                open(os.path.join(log_dir, "bot.stderr"), "wb") as bot_err:
            programs.add(start_bot([os.path.join(bin_dir, "bot")], ["--again", "--level", "10"],
                                   cwd=bin_dir, stdout=bot_out, stderr=bot_err))
        started_programs.append(("bot", lambda: open(bot_out_path, "rb").read().decode()))
        server.wait_for("Game Start!\n", 20)
        client.find_window(20)
        client.focus()
        wait_until(lambda: banner(client.screenshot(), OWN_BANNER_POINT) == "start", 15,
                   "the client shows no GET READY! over its well")
        wait_until(lambda: banner(client.screenshot(), OWN_BANNER_POINT) is None, 15,
                   "the start banner stayed past four seconds")

        enter_during_play_does_nothing(client, server)
        waiting_note = waiting_client_can_be_closed(bin_dir, log_dir, server)
        client.focus()

        play_until_topped_out(client)
        wait_until(lambda: bot_outcomes(bot_out_path) == b"Winner: bot\n", 20,
                   "the bot did not say that it won the first match")
        old_pid = client.process.pid
        entered = time.monotonic()
        client.press("Return", hold=0.1, gap=0.1)
        status = client.wait_exit(30)
        check(status == 0, "the client ended with status %s after Enter" % status)
        pids = wait_until(lambda: adopted_clients(client_program, {old_pid}), 10,
                          "no new run of the client started after Enter")
        check(len(pids) == 1, "Enter started %d new runs of the client" % len(pids))
        again = programs.add(new_run_of(client, pids[0]))
        began = wait_until(lambda: server.output().count("Game Start!\n") == 2 and time.monotonic(),
                           60, "the server began no second match after Enter")
        again.find_window(20)
        again.focus()
        wait_until(lambda: banner(again.screenshot(), OWN_BANNER_POINT) == "start", 15,
                   "the new run shows no GET READY! over its well")
        wait_until(lambda: banner(again.screenshot(), OWN_BANNER_POINT) is None, 15,
                   "the new run's start banner stayed past four seconds")
        play_until_topped_out(again)
        wait_until(lambda: bot_outcomes(bot_out_path) == b"Winner: bot\n" * 2, 20,
                   "the bot did not say that it won the second match")
        status = again.close_and_wait(60)
        check(status == 0, "the new run ended with status %s after its window was closed" % status)
        check("Sanitizer" not in client.stderr(), "the client reported:\n%s" % client.stderr()[-4000:])
        print("play again: %.2f s from Enter to the next Game Start!; a client waiting in the "
              "listen queue: %s" % (began - entered, waiting_note))


if __name__ == "__main__":
    test_main(lambda args: play(args.bin, args.log_dir), logs=("player1", "waiting", "bot"))
