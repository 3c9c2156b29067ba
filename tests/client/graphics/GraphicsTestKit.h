#pragma once
// What the graphics tests share: the recording device opened and closed, BMP files written on
// the spot, a scratch folder, and the comparison of recorded device calls with expected ones.

#include "client/graphics/DeviceState.h"
#include "platform/fake/RecordingGraphics.h"
#include "tests/support/BmpWriter.h"

#include <cstdint>
#include <filesystem>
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

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes bytes to the relative path (folders made as needed); the full path.
    std::string Write(const std::string& relativePath, const std::vector<std::uint8_t>& bytes);
    const std::filesystem::path& Path() const { return path; }

  private:
    std::filesystem::path path;
};

// Makes the scratch folder the current directory for the life of the object.
class InFolder {
  public:
    explicit InFolder(const std::filesystem::path& folder);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    std::filesystem::path previous;
};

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
