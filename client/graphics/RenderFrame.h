#pragma once
// The drawing of one frame from viewMatch: the own well on the left, the opponent's on the right,
// the start banner during the first four seconds of play (FrameClock.h), and the winner's and
// loser's banners once the match is decided, each quad drawn on the run's d3dDevice with a texture
// of the registry (Textures.h).
//
// Main thread only; reads the run's viewMatch without matchLock (the frame loop writes it on this
// thread).

#include "client/graphics/DeviceState.h"
#include "client/graphics/FrameClock.h"
#include "client/graphics/MatchWords.h"
#include "client/graphics/QuadVertex.h"
#include "client/graphics/TextLayout.h"
#include "platform/GraphicsDevice.h"
#include "shared/Well.h"
#include "shared/ZoneInfo.h"

#include <cstdint>
#include <vector>

// The constant quads, each as (left, bottom), (right, bottom), (left, top), (right, top), drawn
// as a strip of two triangles relative to the quad's placement.
// Named as the rest of the client knows them, although they are constants.
// NOLINTBEGIN(readability-identifier-naming)
extern const QuadVertex backgroundQuad[4];   // 310 x 600, the whole "background" image
extern const QuadVertex startBannerQuad[4];  // 256 x 128, the top band of "state"
extern const QuadVertex winnerBannerQuad[4]; // the middle band
extern const QuadVertex loserBannerQuad[4];  // the bottom band
// NOLINTEND(readability-identifier-naming)

// Clears, draws both wells and the banners, and presents. No result of a drawing call is
// examined; a loss of the device that Present reports is mended as DeviceRecovery.h says, and
// the frames until then are not drawn (their clock update still runs). The matrices, the textures
// and the device's loss are those of device; the start banner's clock is frame; the wells and the
// own result are those of viewMatch. After the banners come the words of MatchWords.h for words
// and the own result.
void RenderFrame(DeviceState& device, FrameClock& frame, const MatchInfo& viewMatch,
                 const MatchWords& words = {});

// A frame of two given wells, as one who does not play sees a match: each record drawn by its
// zone id as RenderFrame draws it (0 left, 1 right), the start banner when startBannerShown, the
// result banners by the result of wells.records[0], then the lines of words. No frame clock: the
// caller says whether the start banner stands. A lost device is mended as RenderFrame's is.
void RenderWatchedFrame(DeviceState& device, const MatchInfo& wells, bool startBannerShown,
                        const std::vector<TextLine>& lines);

// The states every quad of a frame is drawn with, set after BeginScene: the view matrix and the
// world matrix of device, QUAD_FVF, linear filtering, and the alpha test that leaves texels of
// alpha 0 and 1 undrawn. RenderFrame switches the alpha test off again before EndScene.
void SetFrameStates(const DeviceState& device);

// Draws one well at the placement device.worldMatrix holds: its background, then from (5, 5)
// further on every cell that is not EMPTY_CELL, bottom row first.
void DrawZone(DeviceState& device, const std::int32_t (&cells)[WELL_CELLS]);

// Draws the cell of value (piece type) at column and storage row (0 = bottom) as a 30 x 30 quad
// showing column value of the eight equal columns of "blocks".
void DrawCell(const DeviceState& device, std::int32_t value, std::int32_t column, std::int32_t row);
