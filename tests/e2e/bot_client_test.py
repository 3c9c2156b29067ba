#!/usr/bin/python3
"""A person's match against the bot: the real server and one real client on 127.0.0.1 under Xvfb
(player 1, driven with xdotool), and the bot as player 2. The bot's well must appear on the right
of the client's window and change as the bot plays; the client's player then drops pieces until
its stack tops out, after which the client shows the loser's banner over its own well and the
winner's on the right, and the bot says that it won and ends with status 0.

Usage: bot_client_test.py --bin DIR   (DIR holds server, client, bot, Config.txt and image/)
Every wait is bounded; the script fails with a message on the first broken expectation.
"""
import os
import subprocess
import time

from harness import (OPPONENT_BANNER_POINT, OWN_BANNER_POINT, Failure, Programs, banner, check,
                     filled, opponent_grid, poll_until, serve_player_one, start_bot, wait_until)
from harness.entry import test_main


def bot_well_changes(client, seconds, wanted):
    """Waits until the right-hand well has shown `wanted` different non-empty pictures; the
    pictures seen."""
    seen = []
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and len(seen) < wanted:
        cells = filled(opponent_grid(client.screenshot()))
        if cells and cells not in seen:
            seen.append(cells)
        time.sleep(0.1)
    check(len(seen) >= wanted, "the bot's well showed %d different pictures on the right in %d s, "
          "not %d" % (len(seen), seconds, wanted))
    return seen


def steady_own_banner(client):
    """The banner over the client's own well when two screenshots a fifth of a second apart agree
    on it, else None: a banner stays, so a reading that does not is no banner, and the player
    keeps dropping pieces."""
    first = banner(client.screenshot(), OWN_BANNER_POINT)
    if first is None:
        return None
    time.sleep(0.2)
    return first if banner(client.screenshot(), OWN_BANNER_POINT) == first else None


def play(bin_dir, log_dir):
    with Programs() as programs:
        server, _, client = serve_player_one(programs, bin_dir, [os.path.join(bin_dir, "client")],
                                             bin_dir, log_dir, 20)
        bot_log = open(os.path.join(log_dir, "bot.stderr"), "wb")
        bot = programs.add(start_bot([os.path.join(bin_dir, "bot")], ["--level", "10"],
                                     cwd=bin_dir, stderr=bot_log))
        server.wait_for("Game Start!\n", 20)
        client.find_window(20)
        client.focus()
        wait_until(lambda: banner(client.screenshot(), OWN_BANNER_POINT) is None, 15,
                   "the start banner stayed past four seconds")

        # The bot's falling piece and its stack, as the server relays them, stand on the right.
        seen = bot_well_changes(client, 30, 8)
        wait_until(lambda: any(row == 19 for row, _ in filled(opponent_grid(client.screenshot()))), 30,
                   "no block of the bot ever reached the bottom row on the right")

        # The player drops its pieces until its stack tops out. Each press is held longer than a
        # frame of a client slowed by a sanitizer on a loaded machine, so that the client sees it;
        # gravity tops the stack out too, should presses be missed.
        deadline = time.monotonic() + 200
        while time.monotonic() < deadline:
            for _ in range(10):
                client.press("Down", hold=0.1, gap=0.05)
            if steady_own_banner(client) is not None:
                break
        if not poll_until(lambda: banner(client.screenshot(), OWN_BANNER_POINT) == "loser", 10):
            shot = client.screenshot()
            raise Failure("the client does not show the loser's banner over its well: it shows %s "
                          "there and %s over the bot's, %.0f s after the first press"
                          % (banner(shot, OWN_BANNER_POINT), banner(shot, OPPONENT_BANNER_POINT),
                             time.monotonic() - (deadline - 200)))
        shot = client.screenshot()
        check(banner(shot, OPPONENT_BANNER_POINT) == "winner", "the client does not show the winner's banner over the bot's well")
        try:
            out, _ = bot.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("the bot did not end within 20 s of the match being decided")
        check(bot.returncode == 0, "the bot ended with status %s" % bot.returncode)
        check(out == b"Winner: bot\n", "the bot says %r" % out)
        # The bot has gone; the client still shows the decided match.
        time.sleep(0.5)
        check(banner(client.screenshot(), OPPONENT_BANNER_POINT) == "winner",
              "the winner's banner went from the right when the bot left")
        status = client.close_and_wait(60)
        check(status == 0, "the client ended with status %s after its window was closed" % status)
        check("Sanitizer" not in client.stderr(), "the client reported:\n%s" % client.stderr()[-4000:])
        print("client against bot: %d pictures of the bot's well seen, the client lost, the bot says it won"
              % len(seen))


if __name__ == "__main__":
    test_main(lambda args: play(args.bin, args.log_dir), logs=("player1", "bot"))
