"""Words in a client's picture, read back with the glyph sheet of the client's image/font.bmp: each
glyph is drawn pixel for pixel as its 16 x 32 cell of the sheet holds it (white where the cell is
255), so a cell of the screen is read as the sheet's cell that it equals, and as "?" when it
equals none."""
from PIL import Image

from harness.report import check

CELL_WIDTH, CELL_HEIGHT, SHEET_COLUMNS = 16, 32, 16
FIRST_CODE, LAST_CODE = 32, 126


def mask_of(inked):
    """A cell as an integer of 512 bits, one per pixel, row by row from the top: set where
    inked(x, y)."""
    bits = 0
    for y in range(CELL_HEIGHT):
        for x in range(CELL_WIDTH):
            if inked(x, y):
                bits |= 1 << (y * CELL_WIDTH + x)
    return bits


def sheet_masks(path):
    """The mask of each character from the space to "~", as the sheet at path draws it."""
    sheet = Image.open(path).convert("L")
    check(sheet.size == (256, 256), "%s is %s, not 256 x 256" % (path, sheet.size))
    masks = {}
    for code in range(FIRST_CODE, LAST_CODE + 1):
        cell = code - FIRST_CODE
        left, top = (cell % SHEET_COLUMNS) * CELL_WIDTH, (cell // SHEET_COLUMNS) * CELL_HEIGHT
        masks[chr(code)] = mask_of(lambda x, y: sheet.getpixel((left + x, top + y)) == 255)
    return masks


def inked(pixel):
    return min(pixel) >= 128


def read_cell(shot, masks, left, top):
    shown = mask_of(lambda x, y: inked(shot.getpixel((left + x, top + y))))
    return next((char for char, mask in masks.items() if mask == shown), "?")


def read_centred_line(shot, masks, top, centre=400, most=11):
    """The text of a line centred on `centre` whose cells' top edge is on window row `top`, of at
    most `most` glyphs: the cells of both places a centred line can have (an even or an odd number
    of glyphs) are read, and the reading with fewer unknown cells and then more text is taken. The
    spaces at both ends are left out; "" when nothing is drawn there."""
    readings = []
    for glyphs in (most - most % 2, most - 1 + most % 2):
        left = centre - CELL_WIDTH * glyphs // 2
        text = "".join(read_cell(shot, masks, left + CELL_WIDTH * i, top) for i in range(glyphs))
        readings.append(text.strip())
    return min(readings, key=lambda text: (text.count("?"), -len(text)))


def read_centred_lines(shot, masks, tops, centre=400, most=11):
    """read_centred_line for each top, in order."""
    return [read_centred_line(shot, masks, top, centre, most) for top in tops]
