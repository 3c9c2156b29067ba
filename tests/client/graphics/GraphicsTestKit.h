#pragma once
// What the graphics tests share: the recording device opened and closed, BMP files written on
// the spot into a scratch folder (ScratchFolder.h), and the comparison of recorded device calls
// with expected ones.

#include "client/graphics/DeviceState.h"
#include "platform/fake/RecordingGraphics.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/ScratchFolder.h"

#include <cstdint>
#include <string>
#include <vector>

// The client's device on the recording fake, as a test fixture's SetUp makes it: the fake reset,
// the system made, and a hardware-vertex-processing HAL device for window 1 in device.direct3D and
// device.d3dDevice, with the calls that made it cleared. No texture is loaded.
void OpenRecordingDevice(DeviceState& device);

// What a fixture's TearDown lets go of: the device and the system (the fake owns them), and the
// fake's state. The textures a test registered live in its own DeviceState.
void CloseRecordingDevice(DeviceState& device);

// The pictures' files are written by the one BMP writer of the tests (BmpWriter.h); an 8-bit
// picture of these tests gets this table, which maps every index to red, so that a reader that
// used it would show it.
inline Bytes RedColourTable() {
    return OneColourTable(256, 0, 0, 255);
}

// Expected calls, built as the recording device records them.
GfxCall ExpectCall(GfxCallKind kind, std::vector<std::uint32_t> args);
GfxCall ExpectTransform(GfxTransformState state, const Matrix& matrix);
GfxCall ExpectRenderState(GfxRenderState state, std::uint32_t value);
GfxCall ExpectSetTexture(int textureSerial);
GfxCall ExpectDraw(const std::vector<float>& vertices);

// Whether two calls agree in kind, arguments, texture, matrix, depth, rectangles and vertices.
bool SameCall(const GfxCall& actual, const GfxCall& expected);

// The calls side by side, one line each, for the message of a failed comparison.
std::string DescribeCalls(const std::vector<GfxCall>& actual, const std::vector<GfxCall>& expected);

// The identity translated by (x, y, 0), written out.
Matrix Translation(float x, float y);

// The scene's fixed camera, written out: the identity moved back by the eye at (400, 300, 10).
Matrix FixedViewMatrix();
