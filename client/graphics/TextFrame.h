#pragma once
// A frame of words alone: the window outside play, with no well and no banner. Main thread only.

#include "client/graphics/DeviceState.h"
#include "client/graphics/TextLayout.h"

#include <vector>

// Clears to the frame's clear colour, draws the lines with the states every quad of a frame is
// drawn with (SetFrameStates, RenderFrame.h) and presents, on device.d3dDevice. Without the glyph
// sheet the frame is the clear colour alone. A lost device is mended as DeviceRecovery.h says;
// until then nothing is drawn. No result of a drawing call is examined.
void RenderTextFrame(DeviceState& device, const std::vector<TextLine>& lines);
