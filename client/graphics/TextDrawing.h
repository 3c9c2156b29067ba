#pragma once
// Words in the window: a line of text drawn as textured quads from the glyph sheet "font" of the
// texture registry (Textures.h), laid out as TextLayout.h says. Main thread only.

#include "client/graphics/DeviceState.h"
#include "client/graphics/TextLayout.h"
#include "platform/GraphicsDevice.h"

#include <vector>

// Draws line on gfx, between BeginScene and EndScene and after SetFrameStates (RenderFrame.h),
// whose alpha test leaves the sheet's empty texels undrawn. Sets the world matrix to the identity,
// in device.worldMatrix and on gfx, binds the sheet to stage 0 and draws one DrawPrimitiveUP of
// four QuadVertex for each byte that is not a space, left to right. The glyphs show in the sheet's
// own colour, white: the quads carry no colour of their own. Without a sheet (font.bmp missing or
// unreadable) it draws nothing and sets nothing, so the frame is as it would be without the line.
// No result of a drawing call is examined.
void DrawTextLine(GfxDevice& gfx, DeviceState& device, const TextLine& line);

// DrawTextLine for each line, in order.
void DrawTextLines(GfxDevice& gfx, DeviceState& device, const std::vector<TextLine>& lines);
