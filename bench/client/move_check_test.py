#!/usr/bin/python3
"""The latency figures' check that a reading of a well shows a real move: one table of wells
before and after, each with the shift it must be taken for (rows down, columns right) or None
for a change that is no move. Wells are drawn as text, top row first: "." an empty cell, a digit
a block of that piece type; rows not drawn are empty."""
from harness import BLOCK_COLOURS, CLEAR, check
from harness.entry import test_main
from latency_figures import piece_shift, well

CASES = [
    ("a T one column left", ["...222....", "....2....."], ["..222.....", "...2......"], (0, -1)),
    ("a T one column right", ["...222....", "....2....."], ["....222...", ".....2...."], (0, 1)),
    ("an upright I one column left", [".....3....", ".....3....", ".....3....", ".....3...."],
     ["....3.....", "....3.....", "....3.....", "....3....."], (0, -1)),
    ("a lying I one column left", ["...3333..."], ["..3333...."], (0, -1)),
    ("an upright I one row down", [".....3....", ".....3....", ".....3....", ".....3...."],
     ["..........", ".....3....", ".....3....", ".....3....", ".....3...."], (1, 0)),
    # Its two cells on the right, moved two columns, would give the same picture.
    ("an S at the top one column left", ["....44....", "...44....."], ["...44.....", "..44......"],
     (0, -1)),
    ("a move and a gravity step in one frame", ["...222....", "....2....."],
     ["..........", "..222.....", "...2......"], (1, -1)),
    ("a gravity step alone", ["...222....", "....2....."],
     ["..........", "...222....", "....2....."], (1, 0)),
    ("nothing changed", ["...222...."], ["...222...."], (0, 0)),
    ("a piece with one cell in the well yet, left", ["...2......"], ["..2......."], (0, -1)),
    ("a piece coming in that also steps down", ["...2......"], ["...2......", "...2......"], None),
    # A piece partly above the well that steps down shows more of its cells, never the same ones.
    ("the cells of a piece coming in, moved and stepped down", ["...2......"],
     ["..........", "..2......."], None),
    ("a new piece after a lock", ["...222....", "....2....."], ["...11.....", "...11....."], None),
    ("a piece moved two columns", ["...222....", "....2....."], [".222......", "..2......."],
     (0, -2)),
    ("a turn", ["...222....", "....2....."], ["....2.....", "...22.....", "....2....."], None),
    ("a move that also changes a stack cell", ["...222....", "....2....."] + [".........."] * 16
     + ["5........."], ["..222.....", "...2......"] + [".........."] * 16 + ["6........."], None),
    ("five cells of one colour moving together", ["..55......", ".555......"],
     [".55.......", "555......."], None),
    ("a cell of another type in the moving group", ["...221....", "....2....."],
     ["..221.....", "...2......"], None),
]


def drawn(rows):
    """The samples that the screen watcher gives for the well: each cell centre's colour."""
    text = ""
    for row in range(20):
        line = rows[row] if row < len(rows) else "." * 10
        for cell in line:
            colour = CLEAR if cell == "." else BLOCK_COLOURS[int(cell)]
            text += "%02x%02x%02x" % colour
    return text


def run(args):
    failed = []
    for name, before, after, shift in CASES:
        found = piece_shift(well(drawn(before)), well(drawn(after)))
        if found != shift:
            failed.append("%s: taken for %s, not %s" % (name, found, shift))
    check(not failed, "\n".join(failed))
    print("%d cases" % len(CASES))


if __name__ == "__main__":
    test_main(run, programs=None)
