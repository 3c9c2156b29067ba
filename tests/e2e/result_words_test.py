#!/usr/bin/python3
"""The words between the wells of a decided match, read back from the real client's window under
Xvfb (or client.exe's under wine), with the real server on 127.0.0.1 and a scripted player 1:

1. During play nothing is written between the wells.
2. The scripted player tops out (its well with a block in the top row, result 2): the client shows
   "YOU WIN!", nothing beside the banners, and under them that Enter plays again and that closing
   the window ends the game.
3. The scripted player says it has won (result 1): "YOU LOSE" and the same words under it.
4. The scripted player sends a well of three rows and then resets its connection mid-match: "YOU
   WIN!" with "Opponent has left." beside the banners, and the same words under them.
5. Two clients: player 1 drops its pieces until a falling piece stands in the top row (the first,
   when it is the upright bar, else the next after a lock), and its window is closed at once. Player 2 must show "Opponent has left." beside "YOU WIN!" all the
   same, and player 1 must end with status 0.

Each glyph must be, pixel for pixel, its cell of the client's image/font.bmp at the place of its
line: centred on the middle of the strip between the wells, the lines' top edges at window rows 204
and 240 beside the banners, and 316, 350, 398, 432 and 466 under them. After each case the window is
closed, and the client must end with status 0.

Usage: result_words_test.py --bin DIR [--client CMD --dir DIR] [--start-seconds S]
                            [--own-wine-prefix] [--shots DIR]
  DIR holds server, client, Config.txt and image/. CMD runs the client (for example "wine
  /path/client.exe"), from --dir. --own-wine-prefix gives a client under wine a wine prefix of its
  own (one for each of the two clients of case 5). --shots DIR keeps the last screenshot of each decided case there (CASE.png); the picture of
  docs/playing.md is the leave's. Every wait is bounded; a failure says what was read and prints
  what each program printed.
"""
import os
import shlex
import time

from harness import (EMPTY, LOST, NATIVE_AREA, OPPONENT_BANNER_POINT, OWN_BANNER_POINT, PLAYING,
                     WON, Client, Failure, Programs, Server, WinePrefix, Xvfb, banner, check,
                     filled, opponent_grid, own_grid, pack_record, read_centred_lines,
                     runs_under_wine, sheet_masks, wait_until)
from harness.entry import absolute_folder, test_main
from harness.peer import ScriptedPeer

PORT = 3003
BESIDE_TOPS = (204, 240)
UNDER_TOPS = (316, 350, 398, 432, 466)
NOTHING_BESIDE = ["", ""]
NOTHING_UNDER = ["", "", "", "", ""]
WAY_ON = ["Enter plays", "again.", "Closing the", "window ends", "the game."]
LEFT = ["Opponent", "has left."]

# Three rows of stack at the bottom (storage rows 0 to 2), no piece falling.
STACK = [2 if index < 30 else EMPTY for index in range(200)]
# The same with a column up to the top row, as a well that has topped out shows it.
TOPPED_OUT = [2 if index < 30 or index % 10 == 4 else EMPTY for index in range(200)]

# name, what the scripted player sends last, whether it then resets, the banners over the own
# and the other well, the lines beside the banners.
CASES = [
    ("top-out", pack_record(TOPPED_OUT, result=LOST), False, "winner", "loser", NOTHING_BESIDE),
    ("opponent-won", pack_record(STACK, result=WON), False, "loser", "winner", NOTHING_BESIDE),
    ("opponent-left", None, True, "winner", "loser", LEFT),
]


def words_of(shot, masks):
    return (read_centred_lines(shot, masks, BESIDE_TOPS), read_centred_lines(shot, masks, UNDER_TOPS))


def play_until_shown(player, client, masks):
    """Sends the three-row stack until the client shows it on the right with no banner over its
    own well; then nothing may be written between the wells."""
    record = pack_record(STACK, result=PLAYING)
    deadline = time.monotonic() + 40
    while time.monotonic() < deadline:
        player.send(record)
        # What the server relays is read and dropped, so that its socket never fills.
        player.drain()
        shot = client.screenshot()
        if banner(shot, OWN_BANNER_POINT) is None and len(filled(opponent_grid(shot))) == 30:
            beside, under = words_of(shot, masks)
            check((beside, under) == (NOTHING_BESIDE, NOTHING_UNDER),
                  "during play the client writes %r beside the banners and %r under them"
                  % (beside, under))
            return
    raise Failure("the scripted player's well never showed on the right")


def expect_decided(client, masks, own, other, beside, shots, name):
    """Waits for the banners and the words of a decided match; the last screenshot is kept in
    shots when given. The time at which they were seen."""
    seen = []

    def shown():
        shot = client.screenshot()
        seen[:] = [shot, banner(shot, OWN_BANNER_POINT), banner(shot, OPPONENT_BANNER_POINT),
                   words_of(shot, masks)]
        return seen[1:] == [own, other, (beside, WAY_ON)]
    try:
        wait_until(shown, 15, "")
    except Failure:
        raise Failure("%s: the client shows the banners %s and %s, %r beside them and %r under "
                      "them; expected %s and %s, %r and %r"
                      % (name, seen[1], seen[2], seen[3][0], seen[3][1], own, other, beside, WAY_ON))
    if shots:
        seen[0].save(os.path.join(shots, name + ".png"))
    return time.monotonic()


def run_case(args, case, masks, prefix):
    name, last_record, resets, own, other, beside = case
    with Programs() as programs:
        xvfb = programs.add(Xvfb())
        server = programs.add(Server(args.bin))
        server.wait_for("Server is started.\n", args.start_seconds)
        player = programs.add(ScriptedPeer.connect(PORT))
        check(player.receive(1, 10, "the server") == b"\x00", "the speed byte is not 0")
        server.wait_for("Player 1 is Connected\n", 10)
        client = programs.add(Client("client-" + name, args.client, args.dir, NATIVE_AREA, xvfb,
                                     args.log_dir, prefix))
        args.logs.append("client-" + name)
        check(player.receive(4, args.start_seconds, "the server") == b"\x00" * 4,
              "the start word is not 0")
        client.find_window(args.start_seconds)
        play_until_shown(player, client, masks)
        if resets:
            player.close(reset=True)
        else:
            player.send(last_record)
            player.drain()
        expect_decided(client, masks, own, other, beside, args.shots, name)
        server.wait_for("Game is over!", 10)
        status = client.close_and_wait(60)
        check(status == 0, "%s: the client ended with status %s after its window was closed"
              % (name, status))
    print("%s: %s over the own well, %s over the other; beside them %r; under them %r"
          % (name, own, other, beside, WAY_ON))


def drop_until_spawned_at_the_top(client, seconds):
    """Presses Down on the client one press at a time until a falling piece stands in the top row
    of its own well: the upright bar as the first piece, or the next piece, which spawns there
    once the first has locked. The number of cells the well then shows."""
    client.focus()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        grid = own_grid(client.screenshot())
        if any(cell is not None for cell in grid[0]):
            return len(filled(grid))
        check(client.process.poll() is None, client.ended_early())
        client.press("Down")
    raise Failure("%s: no piece spawned into the top row within %d s" % (client.name, seconds))


def closed_after_spawn(args, masks, prefixes):
    name = "closed-after-spawn"
    with Programs() as programs:
        xvfbs = [programs.add(Xvfb()), programs.add(Xvfb())]
        server = programs.add(Server(args.bin))
        server.wait_for("Server is started.\n", args.start_seconds)
        leaver = programs.add(Client("leaver", args.client, args.dir, NATIVE_AREA, xvfbs[0],
                                     args.log_dir, prefixes[0]))
        server.wait_for("Player 1 is Connected\n", args.start_seconds)
        stayer = programs.add(Client("stayer", args.client, args.dir, NATIVE_AREA, xvfbs[1],
                                     args.log_dir, prefixes[1]))
        args.logs += ["leaver", "stayer"]
        server.wait_for("Game Start!\n", args.start_seconds)
        leaver.find_window(args.start_seconds)
        stayer.find_window(args.start_seconds)
        cells = drop_until_spawned_at_the_top(leaver, 60)
        closed = time.monotonic()
        leaver.close()
        status = leaver.wait_exit(60)
        leaver_took = time.monotonic() - closed
        check(status == 0, "the leaver ended with status %s after its window was closed" % status)
        shown = expect_decided(stayer, masks, "winner", "loser", LEFT, args.shots, name) - closed
        closed = time.monotonic()
        status = stayer.close_and_wait(60)
        stayer_took = time.monotonic() - closed
        check(status == 0, "the stayer ended with status %s after its window was closed" % status)
    print("%s: player 1 left with %d cells in its well, a piece in the top row; player 2 shows "
          "winner and %r beside the banners, seen %.2f s after the close request; from the close "
          "request to the end of the program %.2f s for the leaver (undecided), %.2f s for the "
          "stayer (decided)" % (name, cells, LEFT, shown, leaver_took, stayer_took))


def options(parser):
    parser.add_argument("--client", type=shlex.split)
    parser.add_argument("--dir", type=absolute_folder)
    parser.add_argument("--start-seconds", type=float, default=20)
    parser.add_argument("--own-wine-prefix", action="store_true")
    parser.add_argument("--shots", type=absolute_folder)


def run(args):
    args.client = args.client or [os.path.join(args.bin, "client")]
    args.dir = args.dir or args.bin
    masks = sheet_masks(os.path.join(args.dir, "image", "font.bmp"))
    prefixes = [None, None]
    if args.own_wine_prefix and runs_under_wine(args.client):
        prefixes = [WinePrefix(os.path.join(args.log_dir, "wine-client%d" % n)) for n in (1, 2)]
    try:
        for case in CASES:
            run_case(args, case, masks, prefixes[0])
        closed_after_spawn(args, masks, prefixes)
    finally:
        for prefix in prefixes:
            if prefix:
                prefix.stop()
    print("PASS")


if __name__ == "__main__":
    test_main(run, options, logs=())
