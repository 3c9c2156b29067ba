// Shared pieces of the graphics tests: see GraphicsTestKit.h.
#include "tests/client/graphics/GraphicsTestKit.h"

#include "client/graphics/Renderer.h"
#include "client/graphics/Textures.h"

#include <sstream>

// Builds the expected side of the graphics tests and compares it with what the recording device
// noted. A fixture opens the device, runs the code under test, then matches the recorded calls
// against ones built here, and closes the device at the end. The fake's record is global state, so
// opening and closing both reset it.
void OpenRecordingDevice(DeviceState& device) {
    FakeGfxReset();
    device.direct3D = GfxCreateSystem(GFX_SDK_VERSION);
    GfxPresentParams params;
    device.direct3D->CreateDevice(0, GfxDeviceType::DEVTYPE_HAL, WindowHandle{1},
                                  GFX_CREATE_HARDWARE_VERTEXPROCESSING, &params, &device.d3dDevice);
    FakeGfxClearCalls();
}

void CloseRecordingDevice(DeviceState& device) {
    device.d3dDevice = nullptr;
    device.direct3D = nullptr;
    FakeGfxReset();
}

// Fields not set here keep their GfxCall defaults, and SameCall compares those too; a caller
// expecting a depth, say, must set z itself.
GfxCall ExpectCall(GfxCallKind kind, std::vector<std::uint32_t> args) {
    GfxCall call;
    call.kind = kind;
    call.args = std::move(args);
    return call;
}

GfxCall ExpectTransform(GfxTransformState state, const Matrix& matrix) {
    GfxCall call = ExpectCall(GfxCallKind::SET_TRANSFORM, {static_cast<std::uint32_t>(state)});
    call.matrix = matrix;
    return call;
}

GfxCall ExpectRenderState(GfxRenderState state, std::uint32_t value) {
    return ExpectCall(GfxCallKind::SET_RENDER_STATE, {static_cast<std::uint32_t>(state), value});
}

// The argument 0 is the texture stage; serial 0 expects that no texture is bound.
GfxCall ExpectSetTexture(int textureSerial) {
    GfxCall call = ExpectCall(GfxCallKind::SET_TEXTURE, {0});
    call.texture = textureSerial;
    return call;
}

GfxCall ExpectDraw(const std::vector<float>& vertices) {
    // A strip of 2 triangles takes 4 vertices; the stride of 20 bytes is five floats each (x, y,
    // z, u, v), so a quad brings 20 floats.
    GfxCall call =
        ExpectCall(GfxCallKind::DRAW_PRIMITIVE_UP,
                   {static_cast<std::uint32_t>(GfxPrimitiveType::PT_TRIANGLESTRIP), 2, 20});
    call.vertices = vertices;
    return call;
}

bool SameCall(const GfxCall& actual, const GfxCall& expected) {
    return actual.kind == expected.kind && actual.args == expected.args &&
           actual.texture == expected.texture && actual.matrix == expected.matrix &&
           actual.z == expected.z && actual.rectsGiven == expected.rectsGiven &&
           actual.vertices == expected.vertices;
}

std::string DescribeCalls(const std::vector<GfxCall>& actual,
                          const std::vector<GfxCall>& expected) {
    std::ostringstream text;
    // Running to the longer length shows a missing or surplus call as "(none)", marked "!!".
    std::size_t count = std::max(actual.size(), expected.size());
    for (std::size_t i = 0; i < count; ++i) {
        bool same = i < actual.size() && i < expected.size() && SameCall(actual[i], expected[i]);
        text << (same ? "   " : "!! ") << i << ": "
             << (i < actual.size() ? DescribeGfxCall(actual[i]) : "(none)") << "\n"
             << "      expected " << (i < expected.size() ? DescribeGfxCall(expected[i]) : "(none)")
             << "\n";
    }
    return text.str();
}

// Written out, not made with the transform code under test.
Matrix Translation(float x, float y) {
    return Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
}

Matrix FixedViewMatrix() {
    // Row vectors keep the translation in the last row: (400, 300, 0) becomes (0, 0, -10).
    return Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -400, -300, -10, 1};
}
