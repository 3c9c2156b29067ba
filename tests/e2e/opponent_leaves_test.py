#!/usr/bin/python3
"""Matches whose other player leaves in the middle, through the real server on 127.0.0.1 and a
real client under Xvfb:

1. The client (player 1) plays the bot (player 2) until the bot's well shows on the right; then
   the client's window is closed. The bot must say that it won and end with status 0.
2. The client (player 1) plays the bot until the bot's well shows on the right; then the bot is
   killed. The client must show "YOU WIN!" over its own well and "YOU LOSE" over the bot's.
3. A scripted player 1 sends records until its well shows on the right of the client (player 2),
   then resets its connection. The client must show the same banners.

In each the server must say "Game is over!".

Usage: opponent_leaves_test.py --bin DIR   (DIR holds server, client, bot, Config.txt and image/)
Every wait is bounded; the script fails with a message on the first broken expectation, with the
end of what each program printed.
"""
import os
import subprocess
import time

from harness import (EMPTY, NATIVE_AREA, OPPONENT_BANNER_POINT, OWN_BANNER_POINT, Client, Failure,
                     Server, Xvfb, banner, check, filled, opponent_grid, pack_record, wait_until,
                     watch_process)
from harness.entry import test_main
from harness.peer import ScriptedPeer

PORT = 3003


class Match:
    """The programs of one match, stopped at the end whatever happened; what they printed is kept
    in the log folder under their names."""

    def __init__(self, bin_dir, log_dir, xvfb):
        self.bin_dir = bin_dir
        self.log_dir = log_dir
        self.xvfb = xvfb
        self.server = Server(bin_dir)
        self.client = None
        self.bot = None

    def start_client(self):
        self.client = Client("client", [os.path.join(self.bin_dir, "client")], self.bin_dir,
                             NATIVE_AREA, self.xvfb, self.log_dir)

    def start_bot(self):
        """The bot, its standard output and error in one log: it writes its outcome line to the
        first and nothing to the second."""
        with open(os.path.join(self.log_dir, "bot.stderr"), "wb") as log:
            self.bot = subprocess.Popen([os.path.join(self.bin_dir, "bot"), "--level", "10"],
                                        cwd=self.bin_dir, stdin=subprocess.DEVNULL, stdout=log,
                                        stderr=log)
        watch_process("bot", self.bot)

    def bot_output(self):
        with open(os.path.join(self.log_dir, "bot.stderr"), "rb") as f:
            return f.read().decode(errors="replace")

    def wait_for_opponent_well(self):
        """Waits until a frame shows the other player's well on the right and no banner over the
        own well: the start banner has gone and the match is undecided."""
        self.client.find_window(20)

        def playing():
            shot = self.client.screenshot()
            return filled(opponent_grid(shot)) and banner(shot, OWN_BANNER_POINT) is None

        wait_until(playing, 30, "the other player's well never showed on the right after the "
                   "start banner")

    def expect_win_shown(self):
        wait_until(lambda: banner(self.client.screenshot(), OWN_BANNER_POINT) == "winner", 10,
                   "the client does not show the winner's banner over its own well")
        check(banner(self.client.screenshot(), OPPONENT_BANNER_POINT) == "loser",
              "the client does not show the loser's banner over the other player's well")
        self.server.wait_for("Game is over!", 10)
        status = self.client.close_and_wait(60)
        check(status == 0, "the client ended with status %s after its window was closed" % status)
        check("Sanitizer" not in self.client.stderr(),
              "the client reported:\n%s" % self.client.stderr()[-4000:])

    def stop(self):
        if self.bot and self.bot.poll() is None:
            self.bot.kill()
            self.bot.wait(10)
        if self.client:
            self.client.stop()
        self.server.stop()


def client_closes_on_bot(match):
    match.start_client()
    match.server.wait_for("Player 1 is Connected\n", 20)
    match.start_bot()
    match.server.wait_for("Game Start!\n", 20)
    match.wait_for_opponent_well()
    status = match.client.close_and_wait(60)
    check(status == 0, "the client ended with status %s after its window was closed" % status)
    try:
        match.bot.wait(20)
    except subprocess.TimeoutExpired:
        raise Failure("the bot did not end within 20 s of its opponent leaving")
    check(match.bot.returncode == 0, "the bot ended with status %s" % match.bot.returncode)
    check(match.bot_output() == "Winner: bot\n", "the bot says %r" % match.bot_output())
    match.server.wait_for("Game is over!", 10)
    print("the client's window closed mid-match: the bot says it won and ends with status 0")


def bot_killed_under_client(match):
    match.start_client()
    match.server.wait_for("Player 1 is Connected\n", 20)
    match.start_bot()
    match.server.wait_for("Game Start!\n", 20)
    match.wait_for_opponent_well()
    match.bot.kill()
    match.bot.wait(10)
    match.expect_win_shown()
    print("the bot killed mid-match: the client shows YOU WIN!")


def scripted_player_resets(match):
    player = ScriptedPeer.connect(PORT)
    reset = False
    try:
        check(player.receive(1, 10, "the server") == b"\x00", "the speed byte is not 0")
        match.server.wait_for("Player 1 is Connected\n", 10)
        match.start_client()
        check(player.receive(4, 20, "the server") == b"\x00" * 4, "the start word is not 0")
        # A stack of three rows at the bottom, and no piece falling.
        cells = [0 if index < 30 else EMPTY for index in range(200)]
        record = pack_record(cells)
        match.client.find_window(20)
        deadline = time.monotonic() + 40
        shown = False
        while time.monotonic() < deadline and not shown:
            player.send(record)
            # What the server relays is read and dropped, so that its socket never fills.
            player.drain()
            shot = match.client.screenshot()
            shown = (banner(shot, OWN_BANNER_POINT) is None and
                     len(filled(opponent_grid(shot))) == 30)
        check(shown, "the scripted player's well never showed on the right")
        reset = True
    finally:
        # Mid-match the scripted player leaves with a reset.
        player.close(reset=reset)
    match.expect_win_shown()
    print("a scripted player 1 reset its connection mid-match: the client shows YOU WIN!")


def run(args):
    xvfb = Xvfb()
    try:
        for scenario in (client_closes_on_bot, bot_killed_under_client, scripted_player_resets):
            # Each scenario's programs write their logs afresh.
            match = Match(args.bin, args.log_dir, xvfb)
            try:
                match.server.wait_for("Server is started.\n", 10)
                scenario(match)
            except Failure as failure:
                raise Failure("%s: %s" % (scenario.__name__, failure))
            finally:
                match.stop()
    finally:
        xvfb.stop()


if __name__ == "__main__":
    test_main(run, logs=("bot",))
