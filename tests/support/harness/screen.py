"""What a client's screenshot shows: its two wells cell by cell, the banners, the layout, and the
comparison of one player's well with the other player's picture of it."""
import os
import time

from harness.report import Failure, check, wait_until

CLEAR = (20, 20, 20)
BLOCK_COLOURS = [
    (236, 140, 30), (52, 108, 226), (168, 68, 214), (222, 50, 58),
    (70, 196, 80), (240, 210, 40), (40, 200, 220),
]
START_FILL, WINNER_FILL, LOSER_FILL = (40, 90, 200), (200, 150, 20), (170, 30, 40)
NATIVE_AREA = (50, 50, 800, 600)
# A point of each banner panel clear of its text, in client-area pixels.
OWN_BANNER_POINT, OPPONENT_BANNER_POINT = (153, 210), (653, 210)


def close_to(a, b, tolerance=14):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def cell_centres(left):
    """The centres of the 200 cells of the well drawn with its left edge at `left`, in client-area
    pixels (y downwards), top row first: 30-pixel cells from 5 pixels in, the bottom row's lower
    edge on the area's bottom edge, so the top row's upper 5 pixels lie above the area."""
    return [(left + 5 + 30 * column + 15, 30 * board_row - 5 + 15)
            for board_row in range(20) for column in range(10)]


def cell_type(pixel):
    """The piece type 0..6 whose block colour the pixel shows, or None."""
    return next((t for t, c in enumerate(BLOCK_COLOURS) if pixel is not None and close_to(pixel, c)),
                None)


def cell_grid(image, left):
    """The well drawn with its left edge at `left`: 20 rows (top first) of 10 cells, each a piece
    type 0..6 or None, read from the middle of each cell."""
    types = [cell_type(image.getpixel(centre)) for centre in cell_centres(left)]
    return [types[10 * row:10 * row + 10] for row in range(20)]


def own_grid(image):
    return cell_grid(image, 0)


def opponent_grid(image):
    return cell_grid(image, 490)


def filled(grid):
    return sorted((r, c) for r, row in enumerate(grid) for c, t in enumerate(row) if t is not None)


def banner(image, point):
    pixel = image.getpixel(point)
    for name, fill in (("start", START_FILL), ("winner", WINNER_FILL), ("loser", LOSER_FILL)):
        if close_to(pixel, fill, 20):
            return name
    return None


def check_layout(client, image):
    for x, y in ((150, 300), (650, 300), (5, 590), (795, 590)):
        check(not close_to(image.getpixel((x, y)), CLEAR, 4),
              "%s: no well background at (%d, %d)" % (client.name, x, y))
    for x, y in ((320, 100), (400, 300), (480, 590)):
        check(image.getpixel((x, y)) == CLEAR,
              "%s: the strip between the wells is %s, not the clear colour" % (client.name, image.getpixel((x, y))))


def same_well_on_both(one, other, seconds):
    """Waits until the own well of `one` equals the opponent's well shown by `other`."""
    def matches():
        mine = own_grid(one.screenshot())
        theirs = opponent_grid(other.screenshot())
        return filled(mine) and mine == theirs
    wait_until(matches, seconds, "%s's well never appeared unchanged on %s's right" % (one.name, other.name),
               step=0.02)


def on_cell_edge(x, y):
    """Whether the pixel is on the outermost row or column of a cell's square, where a device that
    samples texels at another offset shows the neighbouring texel."""
    return (x - 5) % 30 in (0, 29) or (y + 5) % 30 in (0, 29)


def differing_pixels(mine, theirs):
    """Compares the own well in `mine` with the opponent's well in `theirs`, the banner rows left
    out (the two show different banners there). Returns the pixels that differ by more than colour
    rounding off the cells' edges, and those on the edges."""
    inner = edge = 0
    for y in list(range(0, 172)) + list(range(300, 600)):
        for x in range(310):
            if not close_to(mine.getpixel((x, y)), theirs.getpixel((490 + x, y)), 6):
                if on_cell_edge(x, y):
                    edge += 1
                else:
                    inner += 1
    return inner, edge


def compare_wells(one, two, seconds=10):
    """After the match, each client's own well is the well that the other shows on its right:
    pixel for pixel the same, but for the cells' edges."""
    last = []

    def agree():
        first, second = one.screenshot(), two.screenshot()
        counts = (differing_pixels(first, second), differing_pixels(second, first))
        last[:] = [counts, first, second]
        return counts if all(inner == 0 for inner, _ in counts) else None
    try:
        counts = wait_until(agree, seconds, "", step=0.2)
    except Failure:
        if os.environ.get("MATCH_TEST_SHOTS"):
            last[1].save(os.path.join(os.environ["MATCH_TEST_SHOTS"], one.name + ".png"))
            last[2].save(os.path.join(os.environ["MATCH_TEST_SHOTS"], two.name + ".png"))
        raise Failure("the wells of %s and %s never agreed pixel by pixel (inside cells, on edges): %s"
                      % (one.name, two.name, last[0]))
    for (inner, edge), (owner, viewer) in zip(counts, ((one, two), (two, one))):
        print("%s's own well on %s: %d pixels differ inside cells and background, %d on cell edges"
              % (owner.name, viewer.name, inner, edge))


def shows_play(image):
    """Whether the picture is a frame of play: the clear colour between the wells and a well's
    background on both sides. Before the match the window shows words on the clear colour alone,
    and before its first frame the X server's black."""
    return (image.getpixel((400, 300)) == CLEAR and
            not close_to(image.getpixel((150, 300)), CLEAR, 4) and
            not close_to(image.getpixel((650, 300)), CLEAR, 4))


def check_start_banner(client, clock_after, seconds):
    """The start banner stands for the first four seconds of the client's clock. A frame on the
    screen before three and a half of those seconds can have passed must show it; a client whose
    first frame comes later fails, since the banner cannot be seen then."""
    while True:
        shot = client.screenshot()
        taken = time.monotonic()
        if shows_play(shot):
            break
        check(taken < clock_after + seconds, "%s never presented a frame" % client.name)
        time.sleep(0.02)
    print("%s: first frame at most %.2f s into its clock" % (client.name, taken - clock_after))
    check(taken < clock_after + 3.5,
          "%s: the first frame came %.1f s after the window appeared, too late to see the start banner"
          % (client.name, taken - clock_after))
    check(banner(shot, OWN_BANNER_POINT) == "start", "%s shows no start banner in its first seconds" % client.name)
