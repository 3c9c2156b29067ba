"""Words read back from a screenshot of the client's window against the glyph sheet
image/font.bmp: 16 x 32 pixel cells, 16 to a row of the sheet, the first cell the space (code 32),
a glyph drawn in white where its cell is 255. Nothing here comes from the client's code: a line of
the window is read cell by cell at a row given by the test. read_line takes each cell as the
sheet's cell nearest to what it shows; read_centred_line takes only a cell that equals one of the
sheet's, pixel for pixel, and reads any other as "?"."""
from PIL import Image

from harness.report import check

CELL_WIDTH, CELL_HEIGHT, SHEET_COLUMNS, SHEET_CELLS = 16, 32, 16, 96
FIRST_CODE = 32
SCENE_WIDTH, SCENE_HEIGHT = 800, 600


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
    """Each cell of the sheet as a mask: set where the glyph is drawn (255)."""
    sheet = Image.open(path).convert("L")
    check(sheet.size == (256, 256), "%s is %s, not 256 x 256" % (path, sheet.size))
    pixels = sheet.load()
    masks = []
    for cell in range(SHEET_CELLS):
        left, top = (cell % SHEET_COLUMNS) * CELL_WIDTH, (cell // SHEET_COLUMNS) * CELL_HEIGHT
        masks.append(mask_of(lambda x, y: pixels[left + x, top + y] == 255))
    return masks


def ink(pixel):
    return min(pixel) >= 128


def read_cells(pixels, left, top, masks):
    """The characters of the cells from `left` rightwards to the window's edge, at `top`; the
    number of pixels that differ from the cells taken."""
    text, wrong = "", 0
    for x0 in range(left, SCENE_WIDTH - CELL_WIDTH + 1, CELL_WIDTH):
        shown = mask_of(lambda x, y: ink(pixels[x0 + x, top + y]))
        errors = [bin(mask ^ shown).count("1") for mask in masks]
        cell = min(range(len(masks)), key=errors.__getitem__)
        text += chr(FIRST_CODE + cell)
        wrong += errors[cell]
    return text, wrong


def read_line(shot, scene_y, masks):
    """The words of the line whose cells have their bottom edge at scene y (upwards from the
    window's bottom), blanks at both ends cut. A line centred on the window's middle starts on a
    whole cell or half a cell from one, so both are read and the reading nearer to the sheet
    kept."""
    pixels = shot.load()
    top = SCENE_HEIGHT - scene_y - CELL_HEIGHT
    readings = [read_cells(pixels, offset, top, masks) for offset in (0, CELL_WIDTH // 2)]
    return min(readings, key=lambda reading: reading[1])[0].strip()


def read_cell(shot, masks, left, top):
    """The character whose glyph the cell with its top-left corner at window pixel (left, top)
    equals, "?" when it equals none."""
    pixels = shot.load()
    shown = mask_of(lambda x, y: ink(pixels[left + x, top + y]))
    return next((chr(FIRST_CODE + cell) for cell, mask in enumerate(masks) if mask == shown), "?")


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
