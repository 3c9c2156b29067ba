#!/usr/bin/python3
"""Bots in real matches through the real server on 127.0.0.1:3003.

1. Two bots at a low level play each other until one tops out: both end with status 0, one says
   that it won and the other that its opponent won.
2. A scripted player (player 1) that never tops out plays against a bot and reads every record the
   server relays from the bot: each has zone id 0, cells 0..6 or 255 and a result 0, 1 or 2 that
   never goes back from 2 to 0; the bot's well changes as it plays, and it ends by topping out.
3. A scripted player (player 1) plays against a bot for a few seconds and then leaves: the bot
   must say that it won and end with status 0, and the server that the match is over.
4. A server that accepts the bot and sends nothing: the bot says once, within a few seconds, that
   it waits for the server to take it on, and says no more until the server closes the connection;
   it then says there is no winner and ends with status 0.
5. A scripted server that misbehaves: an extreme speed byte, records with cells and results out of
   range cut into odd pieces, then a record saying the opponent lost (the bot must say it won), or
   a connection closed in the middle of a record (the bot must say there is no winner). The bot
   ends with status 0 either way.

Usage: bot_match_test.py --bin DIR [--other-bot CMD]
  DIR holds server and bot. --other-bot is another command for the second bot of match 1 (for
  example "wine /path/bot.exe"); with it only match 1 is played.
Every wait is bounded; the script fails with a message on the first broken expectation. Run it
inside a network namespace of its own when other programs may use port 3003.
"""
import os
import random
import select
import shlex
import time

from harness import (EMPTY, LOST, RECORD_BYTES, Programs, Server, check, end_program, finish_bot,
                     pack_record, start_bot)
from harness.entry import test_main
from harness.peer import ScriptedPeer, ScriptedServer

PORT = 3003
MATCH_SECONDS = 150
BOT_PACE = ["--level", "1", "--moves-per-second", "30"]
# What a bot says once when its server has sent no speed byte within a second.
WAIT_LINE = "bot: connected; the server is busy with another match; waiting to play in its next one\n"
NO_WINNER_LINE = "Winner: none (the server closed the connection)\n"


def start_seeded_bot(bin_dir, seed, command=None):
    """The bot (this build's, or the command given) against the local server at the test's pace."""
    return start_bot(command or [os.path.join(bin_dir, "bot")],
                     ["--server", "127.0.0.1", "--seed", str(seed)] + BOT_PACE)


def finish_quiet_bot(bot, seconds, name):
    """What the bot printed once it has ended with status 0 and nothing on standard error. A server
    slow to take the bot on makes it say so first; only the outcome is looked at here."""
    return finish_bot(bot, seconds, name, quiet=True)[0].replace(WAIT_LINE, "")


def bot_against_bot(bin_dir, other_bot):
    server = Server(bin_dir)
    bots = []
    try:
        server.wait_for("Server is started.\n", 10)
        bots.append(start_seeded_bot(bin_dir, 11))
        server.wait_for("Player 1 is Connected\n", 10)
        bots.append(start_seeded_bot(bin_dir, 12, other_bot))
        server.wait_for("Game Start!\n", 120 if other_bot else 10)
        lines = [finish_quiet_bot(bot, MATCH_SECONDS, "bot %d" % (n + 1)) for n, bot in enumerate(bots)]
        check(sorted(lines) == ["Winner: bot\n", "Winner: opponent\n"],
              "the bots do not agree on who won: %r" % lines)
        server.wait_for("Game is over!", 10)
        print("bot against bot: player 1 says %r, player 2 says %r" % (lines[0].strip(), lines[1].strip()))
    finally:
        for program in bots + [server]:
            end_program(program)


def own_record():
    return pack_record()


class RecordChecker:
    def __init__(self):
        self.count = 0
        self.wells = set()
        self.last_result = 0
        self.results = []

    def take(self, record):
        zone_id, cells, _, result = record
        self.count += 1
        check(zone_id == 0, "record %d has zone id %d" % (self.count, zone_id))
        bad = [c for c in cells if c != EMPTY and not 0 <= c <= 6]
        check(not bad, "record %d has cells %r" % (self.count, bad[:5]))
        check(result in (0, 1, 2), "record %d has result %d" % (self.count, result))
        check(not (self.last_result == 2 and result == 0),
              "record %d goes back from result 2 to 0" % self.count)
        if result != self.last_result:
            self.results.append(result)
        self.last_result = result
        self.wells.add(cells)


def scripted_player_and_bot(programs, bin_dir, seed):
    """The server of bin_dir with a scripted player 1 past its speed byte and a seeded bot as
    player 2, each added to programs as it starts: (server, player, bot) once the start word has
    come."""
    server = programs.add(Server(bin_dir))
    server.wait_for("Server is started.\n", 10)
    player = programs.add(ScriptedPeer.connect(PORT))
    check(player.receive(1, 10, "the server") == b"\x00", "the speed byte is not 0")
    bot = programs.add(start_seeded_bot(bin_dir, seed))
    check(player.receive(4, 20, "the server") == b"\x00" * 4, "the start word is not 0")
    return server, player, bot


def relayed_records(bin_dir):
    with Programs() as programs:
        _, player, bot = scripted_player_and_bot(programs, bin_dir, 21)
        checker = RecordChecker()
        deadline = time.monotonic() + MATCH_SECONDS
        next_send = 0.0
        while bot.poll() is None and time.monotonic() < deadline:
            if time.monotonic() >= next_send:
                player.send(own_record())
                next_send = time.monotonic() + 0.05
            for record in player.take_records(0.02, "the server, during the match,"):
                checker.take(record)
        line = finish_quiet_bot(bot, 10, "the bot")
        check(line == "Winner: opponent\n", "the bot, which topped out, says %r" % line)
        check(checker.results == [2], "the bot's results changed as %r, not 0 then 2" % checker.results)
        check(len(checker.wells) >= 20, "the bot's well took only %d shapes" % len(checker.wells))
        print("relayed records: %d checked, %d different wells, results 0 then %r" %
              (checker.count, len(checker.wells), checker.results))


def opponent_leaves(bin_dir):
    with Programs() as programs:
        server, player, bot = scripted_player_and_bot(programs, bin_dir, 41)
        received = 0
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            player.send(own_record())
            received += len(player.receive_some(0.05, "the server, during the match,"))
        check(received >= 10 * RECORD_BYTES, "the scripted player got only %d bytes of the bot's "
              "records in 3 s" % received)
        check(bot.poll() is None, "the bot ended while its opponent was still there")
        player.close()
        line = finish_quiet_bot(bot, 15, "the bot whose opponent left")
        check(line == "Winner: bot\n", "the bot whose opponent left says %r" % line)
        server.wait_for("Game is over!", 10)
        print("opponent leaves: the bot says %r" % line.strip())


def read_for(stream, seconds):
    """What the pipe delivers within `seconds`, until its end."""
    data = b""
    deadline = time.monotonic() + seconds
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            return data
        piece = os.read(stream.fileno(), 4096)
        if not piece:
            return data
        data += piece


def silent_server(bin_dir):
    listener = ScriptedServer(PORT, 1)
    bot = start_seeded_bot(bin_dir, 41)
    conn = None
    try:
        conn = listener.accept(10)
        said = read_for(bot.stdout, 5).decode().replace("\r\n", "\n")
        check(said == WAIT_LINE, "within 5 s of its connection the bot says %r" % said)
        more = read_for(bot.stdout, 3)
        check(more == b"", "the bot went on to say %r" % more)
        conn.close()
        conn = None
        line = finish_quiet_bot(bot, 30, "the bot whose server sent nothing")
        check(line == NO_WINNER_LINE, "the bot whose server closed says %r" % line)
        print("silent server: the bot says %r, then %r" % (said.strip(), line.strip()))
    finally:
        if conn:
            conn.close()
        listener.close()
        end_program(bot)


def hostile_server(bin_dir, ending):
    listener = ScriptedServer(PORT, 1)
    bot = start_seeded_bot(bin_dir, 31)
    conn = None
    try:
        conn = listener.accept(10)
        conn.send_opening(-128, -5)
        shuffle = random.Random(7)
        stream = b""
        for n in range(40):
            cells = [shuffle.choice([-1, 7, 254, 256, 0x7FFFFFFF, -(1 << 31), 3, 255])
                     for _ in range(200)]
            result = shuffle.choice([0, 3, -1, -2, 0x7FFFFFFF])
            stream += pack_record(cells, result, zone_id=n, changed=5)
        if ending == "lost":
            stream += pack_record(result=LOST)
        else:
            stream += b"\x01" * 500
        sent = 0
        while sent < len(stream):
            piece = shuffle.randint(1, 1500)
            conn.send(stream[sent:sent + piece])
            sent += piece
            time.sleep(0.005)
        if ending != "lost":
            conn.close()
            conn = None
        line = finish_quiet_bot(bot, 30, "the bot against a hostile server")
        expected = "Winner: bot\n" if ending == "lost" else "Winner: none (the server closed the connection)\n"
        check(line == expected, "the bot says %r after a hostile server's %s ending" % (line, ending))
        print("hostile server, %s ending: the bot says %r" % (ending, line.strip()))
    finally:
        if conn:
            conn.close()
        listener.close()
        end_program(bot)


def run(args):
    bot_against_bot(args.bin, args.other_bot)
    if args.other_bot:
        return
    relayed_records(args.bin)
    opponent_leaves(args.bin)
    silent_server(args.bin)
    hostile_server(args.bin, "lost")
    hostile_server(args.bin, "cut")


if __name__ == "__main__":
    test_main(run, lambda parser: parser.add_argument("--other-bot", type=shlex.split))
