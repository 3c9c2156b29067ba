#!/usr/bin/python3
"""Draws the client's four pictures into image/: background.bmp, blocks.bmp, state.bmp and
font.bmp.

The files are committed; run this again (Debian's python3-pil and fonts-dejavu-core) after changing a
picture here. Each is written as an uncompressed bottom-up BMP with the 40-byte info header:
24-bit for the background and the blocks, 32-bit with an alpha channel for the banners, whose
texels with alpha 0 let the wells show through, and 8-bit for the glyph sheet, whose pixels the
client takes as grey texels with their own value as alpha (so 0 is not drawn and 255 is white).
The glyphs are DejaVu Sans Mono Bold, whose licence image/font-license.txt gives.

The client turns a 32-bit pixel's first byte into the texel's red and its third into blue (the
reverse of a 24-bit pixel), so the 32-bit file stores red, green, blue, alpha in that order; a
24-bit file stores blue, green, red as usual.
"""
import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

# The banners' words are drawn with the glyphs of DejaVu Sans Bold, which keep their own licence, the
# Bitstream Vera Fonts licence (the DejaVu changes are in the public domain); the pictures are
# otherwise under the project's MIT licence (LICENSE, and the Debian package's copyright file).
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
GLYPH_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "image")


def write_bmp(path, image):
    """Writes an RGB image as 24-bit, an RGBA image as 32-bit or a grey (L) image as 8-bit BMP
    with a grey colour table, rows padded to 4 bytes."""
    width, height = image.size
    channels = {"RGBA": 4, "L": 1}.get(image.mode, 3)
    stride = (width * channels + 3) & ~3
    rows = []
    pixels = image.load()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            p = pixels[x, y]
            if channels == 4:
                row += bytes((p[0], p[1], p[2], p[3]))
            elif channels == 1:
                row.append(p)
            else:
                row += bytes((p[2], p[1], p[0]))
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    table = b"".join(bytes((i, i, i, 0)) for i in range(256)) if channels == 1 else b""
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    colours = 256 if channels == 1 else 0
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, channels * 8, 0, len(data), 2835, 2835,
                       colours, 0)
    with open(path, "wb") as f:
        f.write(header + info + table + data)


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def background():
    # 310 x 600, drawn 1:1 behind a well: cells start 5 pixels in from the left and the bottom
    # and are 30 pixels square; the top row is cut 5 pixels short by the window edge.
    w, h = 310, 600
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    top, bottom = (18, 22, 48), (40, 18, 58)
    for y in range(h):
        d.line([(0, y), (w - 1, y)], fill=lerp(top, bottom, y / (h - 1)))
    grid = (58, 62, 96)
    for j in range(11):
        x = 5 + 30 * j
        d.line([(x, 0), (x, 594)], fill=grid)
    for r in range(21):
        y = 30 * r - 5
        if y >= 0:
            d.line([(5, y), (305, y)], fill=grid)
    frame = (120, 126, 190)
    d.rectangle([0, 0, w - 1, h - 1], outline=frame, width=2)
    return img


BLOCK_COLOURS = [
    (236, 140, 30),   # 0 orange
    (52, 108, 226),   # 1 blue
    (168, 68, 214),   # 2 violet
    (222, 50, 58),    # 3 red
    (70, 196, 80),    # 4 green
    (240, 210, 40),   # 5 yellow
    (40, 200, 220),   # 6 cyan
    (110, 110, 110),  # 7 never shown
]


def blocks():
    # Eight 32 x 32 blocks side by side, one per piece type, each with a bevelled edge.
    size = 32
    img = Image.new("RGB", (size * 8, size))
    d = ImageDraw.Draw(img)
    for t, colour in enumerate(BLOCK_COLOURS):
        x0 = t * size
        light = lerp(colour, (255, 255, 255), 0.45)
        dark = lerp(colour, (0, 0, 0), 0.45)
        d.rectangle([x0, 0, x0 + size - 1, size - 1], fill=dark)
        d.polygon([(x0, 0), (x0 + size - 1, 0), (x0, size - 1)], fill=light)
        d.rectangle([x0 + 4, 4, x0 + size - 5, size - 5], fill=colour)
        d.line([(x0 + 7, 8), (x0 + 12, 8)], fill=lerp(colour, (255, 255, 255), 0.7), width=2)
    return img


BANNERS = [
    ("GET READY!", (40, 90, 200), (150, 190, 255)),
    ("YOU WIN!", (200, 150, 20), (255, 235, 140)),
    ("YOU LOSE", (170, 30, 40), (255, 150, 150)),
]


def state():
    # Three 256 x 128 bands, top to bottom: start, winner, loser. The quads sample the bands at
    # v = 0.33 and 0.66, so each panel keeps a few rows clear of the band limits.
    w, band = 256, 128
    img = Image.new("RGBA", (w, band * 3), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    font = ImageFont.truetype(FONT, 30)
    for i, (text, fill, edge) in enumerate(BANNERS):
        top = i * band
        box = [6, top + 24, w - 7, top + band - 24]
        d.rounded_rectangle(box, radius=16, fill=fill + (255,), outline=edge + (255,), width=4)
        left, upper, right, lower = d.textbbox((0, 0), text, font=font)
        x = (w - (right - left)) / 2 - left
        y = top + (band - (lower - upper)) / 2 - upper
        d.text((x + 2, y + 2), text, font=font, fill=(0, 0, 0, 255))
        d.text((x, y), text, font=font, fill=(255, 255, 255, 255))
    # Anti-aliased edges become either drawn or not: the client draws texels opaque or not at all.
    alpha = img.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    img.putalpha(alpha)
    return img


# The glyph sheet's grid, as client/graphics/TextLayout.h lays it out: cells of 16 x 32 pixels,
# 16 to a row, row 0 at the top. Cell c - 32 holds the character of code c, 32 (space) to 126 (~);
# cell 95 holds a box, drawn for every other byte. Rows 6 and 7 stay empty, so that the sheet is
# 256 x 256 and every cell edge falls on a texture coordinate that a float holds exactly.
CELL_WIDTH, CELL_HEIGHT, SHEET_COLUMNS, SHEET_ROWS = 16, 32, 16, 8
FIRST_CODE, LAST_CODE = 32, 126
GLYPH_SIZE = 22
# Each glyph keeps the first and the last column and the two rows at the top and bottom of its
# cell clear, so that a scaled line, sampled between texels, never shows part of a neighbour.
GLYPH_LEFT, GLYPH_TOP = 1, 2


def font():
    img = Image.new("L", (CELL_WIDTH * SHEET_COLUMNS, CELL_HEIGHT * SHEET_ROWS), 0)
    d = ImageDraw.Draw(img)
    face = ImageFont.truetype(GLYPH_FONT, GLYPH_SIZE)
    for code in range(FIRST_CODE, LAST_CODE + 1):
        cell = code - FIRST_CODE
        x = (cell % SHEET_COLUMNS) * CELL_WIDTH + GLYPH_LEFT
        y = (cell // SHEET_COLUMNS) * CELL_HEIGHT + GLYPH_TOP
        left, top, right, bottom = d.textbbox((x, y), chr(code), font=face)
        inside = (x <= left and right <= x + CELL_WIDTH - 2 and y <= top
                  and bottom <= y + CELL_HEIGHT - 3)
        assert inside or left == right, "glyph %r leaves its cell" % chr(code)
        d.text((x, y), chr(code), font=face, fill=255)
    box = LAST_CODE + 1 - FIRST_CODE
    x, y = (box % SHEET_COLUMNS) * CELL_WIDTH, (box // SHEET_COLUMNS) * CELL_HEIGHT
    d.rectangle([x + 2, y + 7, x + CELL_WIDTH - 3, y + 26], outline=255, width=2)
    # As for the banners: the client draws a texel fully or not at all.
    return img.point(lambda a: 255 if a >= 128 else 0)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_bmp(os.path.join(OUT, "background.bmp"), background())
    write_bmp(os.path.join(OUT, "blocks.bmp"), blocks())
    write_bmp(os.path.join(OUT, "state.bmp"), state())
    write_bmp(os.path.join(OUT, "font.bmp"), font())
    return 0


if __name__ == "__main__":
    sys.exit(main())
