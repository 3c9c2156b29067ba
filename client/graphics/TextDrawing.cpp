// Words in the window: see TextDrawing.h.
#include "client/graphics/TextDrawing.h"
#include "client/graphics/Textures.h"

namespace {

// The cell GlyphCell gives for a space: code 32 minus 32 is 0. A byte without a glyph gives cell
// 95 instead, so its box is still drawn.
constexpr int BLANK_CELL = ' ' - FIRST_GLYPH_CODE;

} // namespace

void DrawTextLine(GfxDevice& gfx, DeviceState& device, const TextLine& line) {
    GfxTexture* sheet = FindTexture(device.textures, "font");
    if (sheet == nullptr) {
        return; // untextured quads would show as white boxes
    }
    // Corners from LayOutGlyph are already in scene units, so a world matrix left by an earlier
    // draw would move them.
    device.worldMatrix = IdentityMatrix();
    gfx.SetTransform(GfxTransformState::TS_WORLD, device.worldMatrix);
    gfx.SetTexture(0, sheet);
    for (std::size_t index = 0; index < line.text.size(); ++index) {
        // A skipped space still takes its room, as quads are placed by index: in "a b" the b
        // stands at index 2.
        if (GlyphCell(line.text[index]) == BLANK_CELL) {
            continue;
        }
        GlyphQuad quad = LayOutGlyph(line, index);
        gfx.DrawPrimitiveUP(GfxPrimitiveType::PT_TRIANGLESTRIP, 2, quad.corners, QUAD_STRIDE);
    }
}

void DrawTextLines(GfxDevice& gfx, DeviceState& device, const std::vector<TextLine>& lines) {
    for (const TextLine& line : lines) {
        DrawTextLine(gfx, device, line);
    }
}
