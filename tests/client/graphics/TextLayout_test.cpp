// The layout of a line of text on the glyph sheet: each byte's cell, the line's width and each
// glyph's quad, against quads written out.
#include "client/graphics/TextLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks text layout as plain arithmetic, without a device: a byte selects a cell, the count of
// bytes and the scale give the width, and both lead to the corners of a glyph's quad. The sheet
// has 16 columns and 8 rows, so a cell covers 0.0625 by 0.125 of the texture and, at scale 1, 16
// by 32 scene units. Expected quads are written as rectangles and expanded to four corners before
// they are compared.
TEST(GlyphCell, PrintableAsciiHasItsOwnCellAndEveryOtherByteTheBox) {
    struct Case {
        char character;
        int cell;
    };
    // Printable bytes count from the space: 'A' is 65 - 32 = 33. The bytes 0xc3 and 0xff are
    // negative where char is signed and must still give 95, not a cell before the first.
    const Case cases[] = {
        {' ', 0},   {'!', 1},     {'0', 16},    {'9', 25},    {':', 26},    {'A', 33},
        {'Z', 58},  {'a', 65},    {'z', 90},    {'~', 94},    {'\x7f', 95}, {'\0', 95},
        {'\n', 95}, {'\x1f', 95}, {'\xc3', 95}, {'\xff', 95},
    };
    for (const Case& c : cases) {
        // The byte is printed as a number because several cases are control characters.
        EXPECT_EQ(GlyphCell(c.character), c.cell) << "byte " << static_cast<int>(c.character);
    }
}

TEST(TextWidth, OneCellWidthPerByteTimesTheScale) {
    struct Case {
        TextLine line;
        float width;
    };
    // Three bytes at half scale give 3 * 16 * 0.5 = 24. The position and alignment in the fourth
    // case must not change the width.
    const Case cases[] = {
        {TextLine{.text = ""}, 0.0F},
        {TextLine{.text = "abc"}, 48.0F},
        {TextLine{.text = "abc", .scale = 0.5F}, 24.0F},
        {TextLine{.text = "abc", .x = 400, .scale = 2.0F, .align = TextAlign::CENTRE}, 96.0F},
        {TextLine{.text = "\xc3\xa9"}, 32.0F}, // a two-byte UTF-8 character is two boxes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextWidth(c.line), c.width) << std::string(c.line.text);
    }
}

// A glyph's quad as its rectangle: scene units and texture coordinates.
struct QuadRect {
    // Scene y grows upwards while v grows downwards on the sheet, so bottom is less than top but
    // vTop is less than vBottom.
    float left;
    float bottom;
    float right;
    float top;
    float u0;
    float vTop;
    float u1;
    float vBottom;
};

GlyphQuad FromRect(const QuadRect& r) {
    // Corners go bottom left, bottom right, top left, top right. The comparison goes corner by
    // corner, so the layout must use the same order.
    return GlyphQuad{{
        {r.left, r.bottom, 0, r.u0, r.vBottom},
        {r.right, r.bottom, 0, r.u1, r.vBottom},
        {r.left, r.top, 0, r.u0, r.vTop},
        {r.right, r.top, 0, r.u1, r.vTop},
    }};
}

std::string Describe(const GlyphQuad& quad) {
    std::string text;
    for (const QuadVertex& v : quad.corners) {
        // std::to_string gives six decimals, so two quads that differ by less can print alike and
        // still be unequal.
        text += "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " +
                std::to_string(v.z) + ", " + std::to_string(v.u) + ", " + std::to_string(v.v) +
                ") ";
    }
    return text;
}

// Compares exactly, without a tolerance; the expected values are halves and sixteenths, which a
// float holds exactly.
bool SameQuad(const GlyphQuad& a, const GlyphQuad& b) {
    for (int i = 0; i < 4; ++i) {
        const QuadVertex& p = a.corners[i];
        const QuadVertex& q = b.corners[i];
        if (p.x != q.x || p.y != q.y || p.z != q.z || p.u != q.u || p.v != q.v) {
            return false;
        }
    }
    return true;
}

TEST(LayOutGlyph, EachByteGetsItsCellAtItsPlaceInTheLine) {
    struct Case {
        const char* what;
        TextLine line;
        std::size_t index;
        QuadRect expected;
    };
    // For "abc" centred on 400 the line is 48 wide and starts at 376; glyph 2 starts at 376 + 32 =
    // 408, and the half unit to the left gives 407.5. Its 'c' is cell 67, column 3 of row 4, so u
    // starts at 3/16 = 0.1875 and v at 4/8 = 0.5. The half unit matches Direct3D 9, where pixel
    // centres lie on whole coordinates.
    const Case cases[] = {
        {"the first glyph at a whole position, half a unit left and up",
         TextLine{.text = "A", .x = 100, .y = 200},
         0,
         {99.5F, 200.5F, 115.5F, 232.5F, 0.0625F, 0.25F, 0.125F, 0.375F}},
        {"the second glyph one cell width further",
         TextLine{.text = "Hi", .x = 100, .y = 200},
         1,
         {115.5F, 200.5F, 131.5F, 232.5F, 0.5625F, 0.5F, 0.625F, 0.625F}},
        {"the first cell of the sheet",
         TextLine{.text = " "},
         0,
         {-0.5F, 0.5F, 15.5F, 32.5F, 0.0F, 0.0F, 0.0625F, 0.125F}},
        {"a digit on the second row",
         TextLine{.text = "3003", .x = 8, .y = 8},
         0,
         {7.5F, 8.5F, 23.5F, 40.5F, 0.1875F, 0.125F, 0.25F, 0.25F}},
        {"centred with an even count: the middle between two glyphs",
         TextLine{.text = "abcd", .x = 400, .y = 10, .align = TextAlign::CENTRE},
         0,
         {367.5F, 10.5F, 383.5F, 42.5F, 0.0625F, 0.5F, 0.125F, 0.625F}},
        {"centred with an odd count: the middle of the middle glyph",
         TextLine{.text = "abc", .x = 400, .y = 10, .align = TextAlign::CENTRE},
         2,
         {407.5F, 10.5F, 423.5F, 42.5F, 0.1875F, 0.5F, 0.25F, 0.625F}},
        {"centred on a half unit: the left edge rounded up",
         TextLine{.text = "a", .x = 100.5F, .y = 0, .align = TextAlign::CENTRE},
         0,
         {92.5F, 0.5F, 108.5F, 32.5F, 0.0625F, 0.5F, 0.125F, 0.625F}},
        {"a position between whole units put on the nearest",
         TextLine{.text = "a", .x = 10.4F, .y = 20.6F},
         0,
         {9.5F, 21.5F, 25.5F, 53.5F, 0.0625F, 0.5F, 0.125F, 0.625F}},
        {"scaled down: smaller cells, the same texels",
         TextLine{.text = "~~", .scale = 0.75F},
         1,
         {11.5F, 0.5F, 23.5F, 24.5F, 0.875F, 0.625F, 0.9375F, 0.75F}},
        {"scaled up",
         TextLine{.text = "WIN", .x = 20, .y = 300, .scale = 2.0F},
         2,
         {83.5F, 300.5F, 115.5F, 364.5F, 0.875F, 0.25F, 0.9375F, 0.375F}},
        {"a byte the sheet has no glyph for: the box in the last cell of row 5",
         TextLine{.text = "a\x01", .x = 0, .y = 0},
         1,
         {15.5F, 0.5F, 31.5F, 32.5F, 0.9375F, 0.625F, 1.0F, 0.75F}},
    };
    for (const Case& c : cases) {
        GlyphQuad actual = LayOutGlyph(c.line, c.index);
        GlyphQuad expected = FromRect(c.expected);
        EXPECT_TRUE(SameQuad(actual, expected)) << c.what << "\n  actual   " << Describe(actual)
                                                << "\n  expected " << Describe(expected);
    }
}

} // namespace
