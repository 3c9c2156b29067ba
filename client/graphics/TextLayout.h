#pragma once
// The layout of a line of text on the glyph sheet (image/font.bmp, drawn by tools/make_pictures.py,
// registered as "font"): one quad per byte of the text, left to right, in scene units (Scene.h).
// Pure: every function reads only its arguments.
//
// The sheet is 256 x 256 texels of cells GLYPH_WIDTH x GLYPH_HEIGHT, GLYPH_SHEET_COLUMNS to a row,
// row 0 at the top. Cell c - FIRST_GLYPH_CODE holds the character of code c, from 32 (space) to
// 126 (~); cell MISSING_GLYPH_CELL holds a box, which stands for every other byte, a control
// character or a byte of a UTF-8 sequence alike. Rows 6 and 7 are empty. Every glyph keeps the
// outer columns and rows of its cell clear, so that a scaled line never shows part of a neighbour.

#include "client/graphics/QuadVertex.h"

#include <cstddef>
#include <string_view>

// A cell in texels, and in scene units at scale 1.
constexpr float GLYPH_WIDTH = 16.0F;
constexpr float GLYPH_HEIGHT = 32.0F;
constexpr int GLYPH_SHEET_COLUMNS = 16;
constexpr int GLYPH_SHEET_ROWS = 8;
constexpr int FIRST_GLYPH_CODE = 32;
constexpr int LAST_GLYPH_CODE = 126;
constexpr int MISSING_GLYPH_CELL = 95;

enum class TextAlign {
    LEFT,   // x is the left edge of the line
    CENTRE, // x is the middle of the line
};

// A line to lay out. The text is not copied: it must outlive the layout and the drawing.
struct TextLine {
    std::string_view text; // one glyph per byte
    float x = 0.0F;        // as align says
    float y = 0.0F;        // the bottom edge of the line's cells
    float scale = 1.0F;    // above 0; at 1 a cell is 16 x 32 units, one texel to a pixel
    TextAlign align = TextAlign::LEFT;
};

// The four corners of one glyph's quad, in the order of every quad (RenderFrame.h): (left,
// bottom), (right, bottom), (left, top), (right, top), drawn as a strip of two triangles.
struct GlyphQuad {
    QuadVertex corners[4];
};

// The sheet's cell of a byte: its code minus FIRST_GLYPH_CODE from 32 to 126, else
// MISSING_GLYPH_CELL.
int GlyphCell(char character);

// The line's width in scene units: one cell width per byte, times the scale.
float TextWidth(const TextLine& line);

// The quad of the byte at index (below line.text.size()). The line's bottom-left corner is put on
// whole units first (halves rounded up), and then every quad is moved by half a unit left and half
// a unit up: the device puts pixel centres on whole coordinates, so at scale 1 each pixel's centre
// then samples the centre of one texel and the glyph shows exactly as the sheet holds it.
GlyphQuad LayOutGlyph(const TextLine& line, std::size_t index);
