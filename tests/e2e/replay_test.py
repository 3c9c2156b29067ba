#!/usr/bin/python3
"""A match journaled by the real server and played back by the real client, as a player sees it:
screenshots of `client --replay FILE` (natively under Xvfb, or client.exe under wine) read back.

1. The server runs with --journal; a scripted player 1 sends a few wells of its own (in the bottom
   rows) and then a record saying that it lost, against the bot as player 2. The test keeps the
   wells it sent and the bot's wells that the server relayed to it.
2. The client replays the journal. The window says it is a replay and which player is on which
   side; Space pauses, Page Up goes back to the start, and Right then steps frame by frame (the
   window counts the frames shown). At each step the wells are read from the screenshot: the left
   well's wells in order are those player 1 sent, the right well's those the bot's records showed
   in the order relayed. At the last frame the window says "PLAYER 2" "WINS" with the winner's
   banner over the right well. Closing the window ends the client with status 0.
3. A journal cut short (one byte short of its end frame) plays and says "File cut"; a file that is no journal shows the failure
   screen with its name, says so on standard error, and a key ends the client with status 1.

Rows 5 to 10 of each well are not compared: the start banner and the result banners stand there.

Usage: replay_test.py --bin DIR [--client CMD --dir DIR]
  DIR holds server, bot, client and image/; --client is the client's command (for example
  "wine /path/client.exe"), run from --dir, which holds image/ (a wine client gets a wine prefix
  of its own). Run it inside a network namespace of its own (it uses port 3003). Every wait is
  bounded; a failure prints what each program printed and what the window showed.
"""
import os
import shlex
import shutil
import tempfile
import time

from harness import (EMPTY, LOST, NATIVE_AREA, OPPONENT_BANNER_POINT, OWN_BANNER_POINT, Client,
                     Failure, Server, WinePrefix, Xvfb, banner, check, end_program, opponent_grid,
                     own_grid, pack_record, runs_under_wine, start_bot, wait_until)
from harness.entry import test_main
from harness.glyphs import read_centred_line, read_line, sheet_masks
from harness.peer import ScriptedPeer

BANNER_ROWS = range(5, 11)
# Scene rows of the replay's lines (the bottom of their cells).
REPLAY_Y, LEFT_Y, RIGHT_Y, TIME_Y, FRAMES_Y = 560, 526, 492, 458, 424
PAUSED_Y, WINNER_Y, WINS_Y, NOTE_Y = 392, 358, 324, 40
TITLE_Y, FIRST_Y = 400, 330

# Player 1's wells, storage order (bottom row first): rows of one piece type, one more each time.
PLAYER_ONE_WELLS = [[(n % 7) if cell < 10 * n else EMPTY for cell in range(200)]
                    for n in range(1, 5)]


def board(cells):
    """A well in storage order as screen.cell_grid reads one: 20 board rows, top first, each cell
    a piece type or None, the rows under the banners left out."""
    rows = []
    for board_row in range(20):
        if board_row in BANNER_ROWS:
            continue
        storage_row = 19 - board_row
        rows.append(tuple(None if cells[storage_row * 10 + c] == EMPTY else cells[storage_row * 10 + c]
                          for c in range(10)))
    return tuple(rows)


def shown(grid):
    return tuple(tuple(row) for n, row in enumerate(grid) if n not in BANNER_ROWS)


def squeezed(items):
    """The items with each run of equal ones kept once."""
    out = []
    for item in items:
        if not out or out[-1] != item:
            out.append(item)
    return out


def journal_a_match(bin_dir, work):
    """Plays the match of step 1; the journal's path, player 1's wells and the bot's wells."""
    folder = os.path.join(work, "journals")
    server = Server(bin_dir, [os.path.join(bin_dir, "server"), "--journal", folder])
    bot, peer = None, None
    try:
        server.wait_for("Server is started.\n", 10)
        peer = ScriptedPeer.connect(seconds=10)
        server.wait_for("Player 1 is Connected\n", 10)
        bot = start_bot([os.path.join(bin_dir, "bot")],
                        ["--server", "127.0.0.1", "--seed", "7", "--moves-per-second", "8"])
        peer.opening(20)
        received = []
        for cells in PLAYER_ONE_WELLS:
            peer.send(pack_record(cells))
            deadline = time.monotonic() + 0.6
            while time.monotonic() < deadline:  # bounded by the deadline
                received += [record.cells for record in peer.take_records(0.1)]
        peer.send(pack_record(PLAYER_ONE_WELLS[-1], result=LOST))
        server.wait_for("Game is over!", 20)
        deadline = time.monotonic() + 1
        while time.monotonic() < deadline:  # what the server relayed before the decision
            if not peer.drain():
                break
        files = os.listdir(folder)
        check(len(files) == 1, "the server wrote %r into its journal folder" % files)
        return os.path.join(folder, files[0]), received
    finally:
        for program in (bot, peer, server):
            if program is not None:
                end_program(program)


class Replay:
    def __init__(self, args, xvfb, prefix, masks, work, name, file):
        self.masks = masks
        self.strip = True
        command = list(args.client or [os.path.join(args.bin, "client")]) + ["--replay", file]
        self.client = Client(name, command, args.dir or args.bin, NATIVE_AREA, xvfb, args.log_dir,
                             prefix)
        self.client.find_window(args.start_seconds)
        self.last = None

    def lines(self, rows):
        """The lines at the rows (scene y of their bottom): those of the strip between the wells,
        or with strip False those across the window (the failure screen)."""
        self.last = self.client.screenshot()
        if self.strip:
            return {y: read_centred_line(self.last, self.masks, 600 - y - 32) for y in rows}
        return {y: read_line(self.last, y, self.masks) for y in rows}

    def wait_lines(self, expected, seconds, what):
        seen = {}

        def showing():
            check(self.client.process.poll() is None, self.client.ended_early())
            seen.update(self.lines(expected))
            return all(seen[y] == text for y, text in expected.items())

        try:
            wait_until(showing, seconds, "", step=0.2)
        except Failure:
            raise Failure("%s: the window showed %r, not %r" % (what, seen, expected))

    def frames(self):
        """The frames shown and of all, as the window counts them; (-1, -1) for a line that does
        not read as a count."""
        text = self.lines([FRAMES_Y])[FRAMES_Y]
        parts = text.split("/")
        if len(parts) != 2 or not all(part.isdigit() for part in parts):
            return -1, -1
        return int(parts[0]), int(parts[1])


def step_through(replay, seconds):
    """Pauses, goes back to the start and steps to the last frame; each well's pictures in
    order, and the last screenshot."""
    client = replay.client
    client.focus()
    replay.wait_lines({REPLAY_Y: "REPLAY", LEFT_Y: "< Player 1", RIGHT_Y: "Player 2 >"},
                      seconds, "the replay's words")
    client.press("space")
    replay.wait_lines({PAUSED_Y: "PAUSED"}, seconds, "Space")
    client.press("Prior")
    replay.wait_lines({TIME_Y: "0:00/0:0%s" % replay.lines([TIME_Y])[TIME_Y][-1]}, seconds,
                      "Page Up")
    # The frames of the match's first millisecond stand at its start: Left steps back before them.
    for _ in range(5):
        at = replay.frames()[0]
        if at == 0:
            break
        client.press_until("Left", lambda: replay.frames()[0] < at, "Left did not step back")
    total = replay.frames()[1]
    check(replay.frames()[0] == 0, "Left did not step back to before the first frame")
    check(total >= 3, "the journal holds %d frames" % total)
    left, right = [shown(own_grid(replay.last))], [shown(opponent_grid(replay.last))]
    for frame in range(1, total + 1):  # bounded by the frames of the journal
        client.press_until("Right", lambda: replay.frames()[0] >= frame,
                           "Right did not step to frame %d" % frame)
        check(replay.frames()[0] == frame, "one press of Right stepped past frame %d" % frame)
        left.append(shown(own_grid(replay.last)))
        right.append(shown(opponent_grid(replay.last)))
    return left, right, total


def check_wells(left, right, received):
    empty = board([EMPTY] * 200)
    sent = squeezed([empty] + [board(cells) for cells in PLAYER_ONE_WELLS])
    check(squeezed(left) == sent, "the left well showed %d wells in this order, not player 1's %d:"
          " %r" % (len(squeezed(left)), len(sent), squeezed(left)))
    relayed = squeezed([empty] + [board(cells) for cells in received])
    seen = squeezed(right)
    check(len(seen) >= 2 and seen == relayed[:len(seen)],
          "the right well's %d wells are not the bot's first ones as relayed (%d)"
          % (len(seen), len(relayed)))
    return len(sent), len(seen)


def replay_the_match(args, xvfb, prefix, masks, work, file, received):
    replay = Replay(args, xvfb, prefix, masks, work, "replay", file)
    left, right, total = step_through(replay, args.start_seconds)
    lefts, rights = check_wells(left, right, received)
    replay.wait_lines({WINNER_Y: "PLAYER 2", WINS_Y: "WINS"}, args.start_seconds, "the result")
    check(banner(replay.last, OPPONENT_BANNER_POINT) == "winner" and
          banner(replay.last, OWN_BANNER_POINT) == "loser",
          "the banners at the end are %r over the left well and %r over the right"
          % (banner(replay.last, OWN_BANNER_POINT), banner(replay.last, OPPONENT_BANNER_POINT)))
    status = replay.client.close_and_wait(args.start_seconds)
    check(status == 0, "the replay ended with %s after its window was closed" % status)
    print("ok: %d frames stepped through: player 1's %d wells on the left and %d of the bot's on "
          "the right in the order journaled; PLAYER 2 WINS; closed with status 0"
          % (total, lefts, rights))


def cut_and_foreign(args, xvfb, prefix, masks, work, file):
    with open(file, "rb") as f:
        whole = f.read()
    cut = os.path.join(work, "cut.journal")
    with open(cut, "wb") as f:
        # One byte short: the file ends inside its end frame, wherever the frames lie.
        f.write(whole[:-1])
    replay = Replay(args, xvfb, prefix, masks, work, "replay-cut", cut)
    replay.wait_lines({REPLAY_Y: "REPLAY", NOTE_Y: "File cut"}, args.start_seconds, "cut file")
    status = replay.client.close_and_wait(args.start_seconds)
    check(status == 0, "the replay of a cut journal ended with %s" % status)
    check("replaying what it holds" in replay.client.stderr(),
          "the cut journal was not said on standard error: %r" % replay.client.stderr())
    print("ok: a journal cut short plays and says so")

    foreign = os.path.join(work, "notes.txt")
    with open(foreign, "w") as f:
        f.write("not a match at all\n" * 20)
    replay = Replay(args, xvfb, prefix, masks, work, "replay-foreign", foreign)
    replay.strip = False
    replay.wait_lines({TITLE_Y: "Cannot replay this file", FIRST_Y: "notes.txt"},
                      args.start_seconds, "a file that is no journal")
    replay.client.focus()
    replay.client.press("space")
    status = replay.client.wait_exit(args.start_seconds)
    check(status == 1, "the client ended with %s on a file that is no journal" % status)
    check("cannot replay it: not a match journal" in replay.client.stderr(),
          "standard error does not say why: %r" % replay.client.stderr())
    print("ok: a file that is no journal: its name and why in the window, status 1")


def options(parser):
    parser.add_argument("--client", type=shlex.split)
    parser.add_argument("--dir")
    parser.add_argument("--start-seconds", type=int, default=20)


def run(args):
    sheet = os.path.join(args.dir or args.bin, "image", "font.bmp")
    masks = sheet_masks(sheet)
    work = tempfile.mkdtemp()
    xvfb = prefix = None
    try:
        file, received = journal_a_match(args.bin, work)
        if args.client and runs_under_wine(args.client):
            prefix = WinePrefix(os.path.join(work, "wine-prefix"))
        xvfb = Xvfb()
        replay_the_match(args, xvfb, prefix, masks, work, file, received)
        cut_and_foreign(args, xvfb, prefix, masks, work, file)
        print("PASS")
    finally:
        if prefix:
            prefix.stop()
        if xvfb:
            xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    test_main(run, options, logs=())
