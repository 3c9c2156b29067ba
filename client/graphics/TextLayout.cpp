// The layout of a line of text: see TextLayout.h.
#include "client/graphics/TextLayout.h"

#include <cmath>

namespace {

constexpr float CELL_U = 1.0F / static_cast<float>(GLYPH_SHEET_COLUMNS); // exact: a power of two
constexpr float CELL_V = 1.0F / static_cast<float>(GLYPH_SHEET_ROWS);
constexpr float PIXEL_CENTRE_OFFSET = 0.5F;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
float WholeUnits(float value) {
    return std::floor(value + 0.5F);
}

} // namespace

int GlyphCell(char character) {
    // Gives 0 to 255 whether or not char is signed: byte 0xC3 is 195.
    int code = static_cast<unsigned char>(character);
    if (code < FIRST_GLYPH_CODE || code > LAST_GLYPH_CODE) {
        return MISSING_GLYPH_CELL;
    }
    return code - FIRST_GLYPH_CODE;
}

float TextWidth(const TextLine& line) {
    return static_cast<float>(line.text.size()) * GLYPH_WIDTH * line.scale;
}

GlyphQuad LayOutGlyph(const TextLine& line, std::size_t index) {
    // Five bytes at scale 1 are 80 units wide, so centred on x 400 they start at 360.
    float left = line.align == TextAlign::CENTRE ? line.x - TextWidth(line) / 2.0F : line.x;
    float width = GLYPH_WIDTH * line.scale;
    // Only the start of the line is rounded, which keeps the glyphs evenly spaced at a fractional
    // scale.
    float x0 = WholeUnits(left) + static_cast<float>(index) * width - PIXEL_CENTRE_OFFSET;
    float y0 = WholeUnits(line.y) + PIXEL_CENTRE_OFFSET;
    float x1 = x0 + width;
    float y1 = y0 + GLYPH_HEIGHT * line.scale;
    int cell = GlyphCell(line.text[index]);
    // 'A' (65) is cell 33: column 1, row 2, so u runs from 0.0625 and v from 0.25.
    int column = cell % GLYPH_SHEET_COLUMNS;
    int row = cell / GLYPH_SHEET_COLUMNS;
    float u0 = static_cast<float>(column) * CELL_U;
    float vTop = static_cast<float>(row) * CELL_V;
    float u1 = u0 + CELL_U;
    float vBottom = vTop + CELL_V;
    // y grows upwards but v downwards, so the lower corners take vBottom.
    return GlyphQuad{{
        {x0, y0, 0, u0, vBottom},
        {x1, y0, 0, u1, vBottom},
        {x0, y1, 0, u0, vTop},
        {x1, y1, 0, u1, vTop},
    }};
}
