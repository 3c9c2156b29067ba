#!/usr/bin/python3
"""Draws the desktop icon into packaging/linux/: twin-wells-48.png and twin-wells-128.png.

The files are committed; run this again (python3 alone, no other module) after changing the
drawing here. The icon is a 16 x 16 grid of cells, scaled by a whole number: two wells side by
side, each with a stack in the block colours of image/blocks.bmp, and a piece falling into the
left one. Cells of the larger size get a darker rim, as the blocks in the game have.
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "linux")
GRID = 16
CLEAR = (0, 0, 0, 0)
BACKDROP = (24, 26, 58, 255)
WALL = (150, 164, 196, 255)
COLOURS = {
    "o": (236, 140, 30), "b": (52, 108, 226), "p": (168, 68, 214), "r": (222, 50, 58),
    "g": (70, 196, 80), "y": (240, 210, 40), "c": (40, 200, 220),
}
# One letter per cell, top row first: '.' backdrop, '#' wall, ' ' outside the rounded backdrop,
# a colour letter a block.
DRAWING = [
    " .............. ",
    "................",
    ".#.....##.....#.",
    ".#..p..##.....#.",
    ".#.ppp.##.....#.",
    ".#.....##.....#.",
    ".#.....##.....#.",
    ".#.....##.....#.",
    ".#.....##.....#.",
    ".#.....##..c..#.",
    ".#.....##..cc.#.",
    ".#.....##y.rc.#.",
    ".#r...b##yyrrg#.",
    ".#rrgbb##obbgg#.",
    ".##############.",
    " .............. ",
]


def cell_colour(letter):
    if letter == " ":
        return CLEAR
    if letter == ".":
        return BACKDROP
    if letter == "#":
        return WALL
    return COLOURS[letter] + (255,)


def darker(colour):
    return tuple(int(c * 0.62) for c in colour[:3]) + (colour[3],)


def pixels(scale):
    """Rows of RGBA tuples for the drawing at scale pixels per cell."""
    rows = []
    for y in range(GRID * scale):
        row = []
        for x in range(GRID * scale):
            letter = DRAWING[y // scale][x // scale]
            colour = cell_colour(letter)
            rim = x % scale in (0, scale - 1) or y % scale in (0, scale - 1)
            if letter in COLOURS and scale >= 4 and rim:
                colour = darker(colour)
            row.append(colour)
        rows.append(row)
    return rows


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, rows):
    """An 8-bit RGBA PNG, each row with filter type 0 (none)."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    assert len(DRAWING) == GRID and all(len(line) == GRID for line in DRAWING)
    for size in (48, 128):
        write_png(os.path.join(OUT, "twin-wells-%d.png" % size), pixels(size // GRID))


if __name__ == "__main__":
    main()
