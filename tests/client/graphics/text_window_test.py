#!/usr/bin/python3
"""Words in the client's window on the real device, read back from the screen.

text_window draws four lines in the client's own window: every glyph of the sheet from the space
to "~" on two lines, a centred sentence with a host name and a port, and a left-aligned line that
ends in a two-byte UTF-8 character, which shows as two boxes. Each glyph's 16 x 32 pixels must be,
pixel for pixel, its cell of image/font.bmp: white where the cell is 255, the clear colour where it
is 0, at the place the layout gives (the line's left edge, or its middle less half its width, one
cell width further for each byte; the cells' bottom at the line's y, scene y upwards from the
window's bottom). Each glyph must also be nearer to its own cell than to any other, and no pixel
outside the glyphs may be anything but the clear colour. Then the window is closed, and the
program must end with 0. A second run from a folder without image/font.bmp must show the clear
colour all over: no words, and no boxes where they would be.

Usage: text_window_test.py --program CMD --dir DIR [--start-seconds S]
  CMD runs text_window (a command line, for example "wine /path/text_window.exe"); DIR holds the
  client's image/. Under wine each run has a wine prefix of its own, whose services start on that
  run's X display. Every wait is bounded; a failure says what was seen and prints what the program
  printed.
"""
import os
import shlex
import tempfile

from harness import (CLEAR, NATIVE_AREA, Client, Failure, WinePrefix, Xvfb, check, runs_under_wine,
                     wait_until)
from harness.entry import test_main
from harness.glyphs import CELL_HEIGHT, CELL_WIDTH, FIRST_CODE, ink, mask_of, sheet_masks

BOX_CELL = 95
SCENE_HEIGHT = 600
# (x, y, align, text): scene units, y the bottom of the line's cells.
LINES = [
    (16, 520, "left", bytes(range(32, 80))),
    (16, 440, "left", bytes(range(80, 127))),
    (400, 300, "centre", b"Connecting to game-host.lan:3003"),
    (40, 100, "left", b"Caf\xc3\xa9 at 192.168.100.200"),
]


def cell_of(byte):
    return byte - FIRST_CODE if FIRST_CODE <= byte <= 126 else BOX_CELL


def glyph_places():
    """(left, top, byte) of every glyph in client-area pixels, as the layout puts them."""
    places = []
    for x, y, align, text in LINES:
        left = x if align == "left" else x - CELL_WIDTH * len(text) // 2
        top = SCENE_HEIGHT - y - CELL_HEIGHT
        places += [(left + CELL_WIDTH * i, top, byte) for i, byte in enumerate(text)]
    return places


def read_glyphs(shot, masks):
    """Per glyph: (byte, pixels that differ from its cell, the cell nearest to what is shown)."""
    found = []
    for left, top, byte in glyph_places():
        shown = mask_of(lambda x, y: ink(shot.getpixel((left + x, top + y))))
        nearest = min(range(len(masks)), key=lambda c: bin(masks[c] ^ shown).count("1"))
        found.append((byte, bin(masks[cell_of(byte)] ^ shown).count("1"), nearest))
    return found


def stray_pixels(shot):
    """Pixels outside every glyph that are not the clear colour."""
    inside = set()
    for left, top, _ in glyph_places():
        inside.update((x, y) for x in range(left, left + CELL_WIDTH)
                      for y in range(top, top + CELL_HEIGHT))
    return [(x, y) for y in range(SCENE_HEIGHT) for x in range(800)
            if (x, y) not in inside and shot.getpixel((x, y)) != CLEAR]


def command_line(args, lines, seconds):
    coded = ["%d,%d,1,%s,%s" % (x, y, align, text.hex()) for x, y, align, text in lines]
    return shlex.split(args.program) + ["--seconds", str(seconds)] + coded


def first_frame(client, seconds):
    """Waits until a frame was presented: the window's corner shows the clear colour (the X
    server's black before)."""
    wait_until(lambda: client.screenshot().getpixel((0, 0)) == CLEAR or
               check(client.process.poll() is None, client.ended_early()),
               seconds, "%s presented no frame within %d s" % (client.name, seconds), step=0.2)


class Run:
    """text_window on a display of its own, from work_dir, with a wine prefix of its own under
    wine; everything it started ends with the block."""

    def __init__(self, args, name, work_dir, log_dir):
        self.args, self.name, self.work_dir, self.log_dir = args, name, work_dir, log_dir
        self.prefix = self.xvfb = self.client = None

    def __enter__(self):
        command = command_line(self.args, LINES, self.args.start_seconds + 60)
        if runs_under_wine(command):
            self.prefix = WinePrefix(os.path.join(self.log_dir, "wine-" + self.name))
        self.xvfb = Xvfb()
        self.client = Client(self.name, command, self.work_dir, NATIVE_AREA, self.xvfb,
                             self.log_dir, self.prefix)
        return self.client

    def __exit__(self, *exception):
        for part in (self.client, self.xvfb, self.prefix):
            if part:
                part.stop()


def with_sheet(args, log_dir, masks):
    with Run(args, "text_window", args.dir, log_dir) as client:
        client.find_window(args.start_seconds)
        first_frame(client, args.start_seconds)
        last = []

        def all_in_place():
            shot = client.screenshot()
            last[:] = [read_glyphs(shot, masks), shot]
            return all(wrong == 0 and nearest == cell_of(byte) for byte, wrong, nearest in last[0])
        try:
            wait_until(all_in_place, 20, "", step=0.5)
        except Failure:
            bad = ["%r: %d pixels differ, nearest cell %d (its own %d)"
                   % (chr(byte), wrong, nearest, cell_of(byte))
                   for byte, wrong, nearest in last[0] if wrong or nearest != cell_of(byte)]
            if os.environ.get("TEXT_WINDOW_SHOTS"):
                last[1].save(os.path.join(os.environ["TEXT_WINDOW_SHOTS"], "text_window.png"))
            raise Failure("%d of %d glyphs are not where the layout puts them, as the sheet holds "
                          "them (TEXT_WINDOW_SHOTS=DIR keeps the screenshot):\n  %s"
                          % (len(bad), len(last[0]), "\n  ".join(bad[:20])))
        stray = stray_pixels(last[1])
        check(not stray, "%d pixels outside the glyphs are not the clear colour, the first %s"
              % (len(stray), stray[:5]))
        print("%d glyphs on %d lines each pixel for pixel its cell of the sheet at its place; "
              "nothing else drawn" % (len(last[0]), len(LINES)))
        status = client.close_and_wait(30)
        check(status == 0, "text_window ended with %s after its window was closed" % status)


def without_sheet(args, log_dir):
    empty = tempfile.mkdtemp(dir=log_dir)
    with Run(args, "text_window-without-font", empty, log_dir) as client:
        client.find_window(args.start_seconds)
        first_frame(client, args.start_seconds)
        shot = client.screenshot()
        drawn = [(x, y) for y in range(SCENE_HEIGHT) for x in range(800)
                 if shot.getpixel((x, y)) != CLEAR]
        check(not drawn, "without font.bmp %d pixels are not the clear colour, the first %s"
              % (len(drawn), drawn[:5]))
        print("without font.bmp: the clear colour all over, no words and no boxes")
        status = client.close_and_wait(30)
        check(status == 0, "text_window ended with %s after its window was closed" % status)


def options(parser):
    parser.add_argument("--program", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--start-seconds", type=int, default=30)


def run(args):
    masks = sheet_masks(os.path.join(args.dir, "image", "font.bmp"))
    with_sheet(args, args.log_dir, masks)
    without_sheet(args, args.log_dir)
    print("PASS")


if __name__ == "__main__":
    test_main(run, options, programs=None, logs=())
