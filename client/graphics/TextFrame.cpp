// A frame of words alone: see TextFrame.h.
#include "client/graphics/TextFrame.h"

#include "client/graphics/DeviceRecovery.h"
#include "client/graphics/RenderFrame.h"
#include "client/graphics/TextDrawing.h"

namespace {

constexpr std::uint32_t CLEAR_COLOUR = 0x00141414; // as in a frame of play

} // namespace

void RenderTextFrame(DeviceState& device, const std::vector<TextLine>& lines) {
    // Comes before d3dDevice is dereferenced; when it is false the whole frame is skipped, Present
    // included.
    if (!DeviceReadyForFrame(device)) {
        return;
    }
    GfxDevice& gfx = *device.d3dDevice;
    gfx.Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, CLEAR_COLOUR, 1.0F, 0);
    gfx.BeginScene();
    SetFrameStates(device);
    DrawTextLines(gfx, device, lines);
    // Switched off only after the last glyph, whose empty texels need the test, so that it does
    // not stay on after this frame.
    gfx.SetRenderState(GfxRenderState::RS_ALPHATESTENABLE, GFX_FALSE);
    gfx.EndScene();
    NotePresentResult(device, gfx.Present(nullptr, nullptr, WindowHandle{}, nullptr));
}
