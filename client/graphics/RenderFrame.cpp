// The drawing of one frame: see RenderFrame.h. Every quad is its own DrawPrimitiveUP of four
// QuadVertex from memory, with its texture looked up in the registry by name at each draw.
#include "client/graphics/RenderFrame.h"
#include "client/graphics/DeviceRecovery.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/graphics/TextDrawing.h"
#include "client/graphics/Textures.h"

// The band limits are these decimals as 32-bit floats, not exact thirds.
// NOLINTBEGIN(readability-identifier-naming)
const QuadVertex backgroundQuad[4] = {
    {0, 0, 0, 0, 1}, {310, 0, 0, 1, 1}, {0, 600, 0, 0, 0}, {310, 600, 0, 1, 0}};
// Each lower vertex carries the larger v, because v grows down the image while y grows up the
// scene; exchanging them would turn the banner upside down.
const QuadVertex startBannerQuad[4] = {
    {0, 0, 0, 0, 0.33F}, {256, 0, 0, 1, 0.33F}, {0, 128, 0, 0, 0}, {256, 128, 0, 1, 0}};
// The band limits are shared with the neighbours, 0.33 with startBannerQuad and 0.66 with
// loserBannerQuad, so moving one means changing both quads, else the bands overlap or leave a gap.
const QuadVertex winnerBannerQuad[4] = {
    {0, 0, 0, 0, 0.66F}, {256, 0, 0, 1, 0.66F}, {0, 128, 0, 0, 0.33F}, {256, 128, 0, 1, 0.33F}};
const QuadVertex loserBannerQuad[4] = {
    {0, 0, 0, 0, 1}, {256, 0, 0, 1, 1}, {0, 128, 0, 0, 0.66F}, {256, 128, 0, 1, 0.66F}};
// NOLINTEND(readability-identifier-naming)

namespace {

constexpr std::uint32_t CLEAR_COLOUR = 0x00141414; // red, green and blue 20 each
constexpr std::uint32_t ALPHA_REFERENCE = 1;       // texels of alpha 0 and 1 are not drawn
// 490 plus the 310 units of backgroundQuad ends at 800, the right edge of the scene.
constexpr float OPPONENT_WELL_X = 490.0F;
constexpr float CELL_OFFSET = 5.0F;
constexpr float CELL_SIZE = 30.0F;
constexpr float BLOCK_COLUMN_WIDTH = 0.125F; // one of eight columns of "blocks"
constexpr float OWN_BANNER_X = 25.0F;
constexpr float OPPONENT_BANNER_X = 525.0F;
constexpr float BANNER_Y = 300.0F;

// Places nothing itself: the quad lands wherever the world matrix last set on the device puts it,
// so the caller sets that first. The vertices are read during the call, which is why DrawCell can
// pass a local array.
void DrawQuad(const DeviceState& device, const QuadVertex (&quad)[4], const char* textureName) {
    device.d3dDevice->SetTexture(0, FindTexture(device.textures, textureName));
    device.d3dDevice->DrawPrimitiveUP(GfxPrimitiveType::PT_TRIANGLESTRIP, 2, quad, QUAD_STRIDE);
}

// Starts from the identity, so x and y are absolute and any shift left by an earlier DrawZone is
// dropped. The matrix is stored in device as well as set, because DrawZone builds its own shift on
// the stored copy.
void PlaceAt(DeviceState& device, float x, float y) {
    device.worldMatrix = TranslateMatrix(IdentityMatrix(), x, y, 0.0F);
    device.d3dDevice->SetTransform(GfxTransformState::TS_WORLD, device.worldMatrix);
}

} // namespace

// Set anew in every drawn frame, so these states need no separate restoring after a device reset.
// The world matrix set here is only what the last draw left; PlaceAt replaces it before each well
// and banner.
void SetFrameStates(const DeviceState& device) {
    device.d3dDevice->SetTransform(GfxTransformState::TS_VIEW, device.viewMatrix);
    device.d3dDevice->SetTransform(GfxTransformState::TS_WORLD, device.worldMatrix);
    device.d3dDevice->SetFVF(QUAD_FVF);
    auto linear = static_cast<std::uint32_t>(GfxTextureFilter::TEXF_LINEAR);
    device.d3dDevice->SetSamplerState(0, GfxSamplerState::SAMP_MAGFILTER, linear);
    device.d3dDevice->SetSamplerState(0, GfxSamplerState::SAMP_MINFILTER, linear);
    device.d3dDevice->SetSamplerState(0, GfxSamplerState::SAMP_MIPFILTER, linear);
    device.d3dDevice->SetRenderState(GfxRenderState::RS_ALPHATESTENABLE, GFX_TRUE);
    device.d3dDevice->SetRenderState(GfxRenderState::RS_ALPHAFUNC,
                                     static_cast<std::uint32_t>(GfxCompare::CMP_GREATER));
    device.d3dDevice->SetRenderState(GfxRenderState::RS_ALPHAREF, ALPHA_REFERENCE);
}

namespace {

// Zone id 0 is drawn on the left, 1 on the right, any other not at all.
void DrawRecord(DeviceState& device, const ZoneInfo& record) {
    if (record.zoneId == 0) {
        PlaceAt(device, 0.0F, 0.0F);
    } else if (record.zoneId == 1) {
        PlaceAt(device, OPPONENT_WELL_X, 0.0F);
    } else {
        return;
    }
    // DrawZone leaves the world matrix shifted, so each record has to be placed afresh before this
    // call.
    DrawZone(device, record.cells);
}

// All these quads lie at z 0, so under Direct3D's default less-or-equal depth test the later draw
// covers the earlier. A match decided while the start banner still stands therefore gets its
// result banner drawn over it, at the same place.
void DrawBanners(DeviceState& device, bool startBannerShown, std::int32_t ownResult) {
    if (startBannerShown) {
        PlaceAt(device, OWN_BANNER_X, BANNER_Y);
        DrawQuad(device, startBannerQuad, "state");
    }
    if (ownResult == ZONE_WON || ownResult == ZONE_LOST) {
        bool won = ownResult == ZONE_WON;
        PlaceAt(device, OWN_BANNER_X, BANNER_Y);
        DrawQuad(device, won ? winnerBannerQuad : loserBannerQuad, "state");
        PlaceAt(device, OPPONENT_BANNER_X, BANNER_Y);
        // The opponent's banner is derived as the opposite of the own result; the opponent's own
        // record is not consulted.
        DrawQuad(device, won ? loserBannerQuad : winnerBannerQuad, "state");
    }
}

} // namespace

void RenderFrame(DeviceState& device, FrameClock& frame, const MatchInfo& viewMatch,
                 const MatchWords& words) {
    if (!DeviceReadyForFrame(device)) {
        UpdateFrameClock(frame); // the start banner's four seconds run on while nothing is shown
        return;
    }
    device.d3dDevice->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, CLEAR_COLOUR, 1.0F,
                            0);
    device.d3dDevice->BeginScene();
    SetFrameStates(device);
    for (const ZoneInfo& record : viewMatch.records) {
        DrawRecord(device, record);
    }
    // Runs before the banners, so the frame that reaches the limit already goes without the start
    // banner: 3.99 s plus an interval of 0.02 s gives 4.01 s, and the flag is cleared before
    // DrawBanners reads it. Each path through RenderFrame updates the clock once, so no interval
    // is skipped or counted twice.
    UpdateFrameClock(frame);
    // The own result is taken by position, from records[0], while the wells are placed by zoneId;
    // the own record must therefore stand first.
    DrawBanners(device, frame.startBannerShown, viewMatch.records[0].result);
    DrawMatchWords(device, words, viewMatch.records[0].result);
    device.d3dDevice->SetRenderState(GfxRenderState::RS_ALPHATESTENABLE, GFX_FALSE);
    device.d3dDevice->EndScene();
    NotePresentResult(device, device.d3dDevice->Present(nullptr, nullptr, WindowHandle{}, nullptr));
}

// Repeats the sequence of RenderFrame without the clock, so a change to the order or the states
// there usually has to be made here too.
void RenderWatchedFrame(DeviceState& device, const MatchInfo& wells, bool startBannerShown,
                        const std::vector<TextLine>& lines) {
    if (!DeviceReadyForFrame(device)) {
        return;
    }
    device.d3dDevice->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, CLEAR_COLOUR, 1.0F,
                            0);
    device.d3dDevice->BeginScene();
    SetFrameStates(device);
    for (const ZoneInfo& record : wells.records) {
        DrawRecord(device, record);
    }
    DrawBanners(device, startBannerShown, wells.records[0].result);
    DrawTextLines(*device.d3dDevice, device, lines);
    device.d3dDevice->SetRenderState(GfxRenderState::RS_ALPHATESTENABLE, GFX_FALSE);
    device.d3dDevice->EndScene();
    NotePresentResult(device, device.d3dDevice->Present(nullptr, nullptr, WindowHandle{}, nullptr));
}

void DrawZone(DeviceState& device, const std::int32_t (&cells)[WELL_CELLS]) {
    DrawQuad(device, backgroundQuad, "background");
    // The shift adds to the caller's placement: the right well's cells start at x 490 + 5 = 495.
    // It is not undone, so a second DrawZone without a new placement would start 5 units too far
    // right and up.
    device.worldMatrix = TranslateMatrix(device.worldMatrix, CELL_OFFSET, CELL_OFFSET, 0.0F);
    device.d3dDevice->SetTransform(GfxTransformState::TS_WORLD, device.worldMatrix);
    for (int row = 0; row < WELL_ROWS; ++row) {
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            // The cells are stored row by row from the bottom, so index 0 is the bottom left cell.
            std::int32_t cell = cells[row * WELL_COLUMNS + column];
            if (cell != EMPTY_CELL) {
                DrawCell(device, cell, column, row);
            }
        }
    }
}

// Positions are relative to the shifted matrix of DrawZone. Value 3 at column 2, row 1 gives left
// 60, bottom 30 and u from 0.375 to 0.5; in the right well that corner lies at (555, 35). The
// value is not checked here: 0 to 7 select a column within the image.
void DrawCell(const DeviceState& device, std::int32_t value, std::int32_t column,
              std::int32_t row) {
    float left = CELL_SIZE * static_cast<float>(column);
    float bottom = CELL_SIZE * static_cast<float>(row);
    float u = static_cast<float>(value) * BLOCK_COLUMN_WIDTH;
    const QuadVertex cell[4] = {
        {left, bottom, 0, u, 1},
        {left + CELL_SIZE, bottom, 0, u + BLOCK_COLUMN_WIDTH, 1},
        {left, bottom + CELL_SIZE, 0, u, 0},
        {left + CELL_SIZE, bottom + CELL_SIZE, 0, u + BLOCK_COLUMN_WIDTH, 0},
    };
    DrawQuad(device, cell, "blocks");
}
