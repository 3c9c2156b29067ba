#pragma once
// The recording fake of platform/GraphicsDevice.h, for tests. Every call on the system, the device
// and the textures is appended to one list, in call order, with its arguments (a DrawPrimitiveUP
// with a copy of its vertex data) and its result. Results can be scripted to test the callers'
// failure paths. Textures keep their texels in memory so that tests can read what was written.
//
// The fake owns every object it hands out: Release only counts, and FakeGfxReset (or the end of
// the process) frees them, so that code which never releases its textures leaks nothing in tests.
// Not thread-safe: tests use it from one thread.

#include "platform/GraphicsDevice.h"

#include <cstdint>
#include <string>
#include <vector>

enum class GfxCallKind {
    CREATE_SYSTEM,
    SYSTEM_RELEASE,
    CREATE_DEVICE,
    DEVICE_RELEASE,
    SET_TRANSFORM,
    SET_RENDER_STATE,
    SET_SAMPLER_STATE,
    SET_FVF,
    CREATE_TEXTURE,
    SET_TEXTURE,
    DRAW_PRIMITIVE_UP,
    CLEAR,
    BEGIN_SCENE,
    END_SCENE,
    PRESENT,
    LOCK_RECT,
    UNLOCK_RECT,
    TEXTURE_RELEASE,
    TEST_COOPERATIVE_LEVEL,
    RESET,
};

// One recorded call. Only the fields of its kind are filled; the others keep their defaults.
struct GfxCall {
    GfxCallKind kind = GfxCallKind::CREATE_SYSTEM;
    GfxResult result = GFX_OK;

    // The integer arguments in the order of the call's parameters, enumerations as their values:
    //   CREATE_SYSTEM      sdkVersion
    //   CREATE_DEVICE      adapter, device type, behaviour flags
    //   SET_TRANSFORM      state
    //   SET_RENDER_STATE   state, value
    //   SET_SAMPLER_STATE  stage, type, value
    //   SET_FVF            fvf
    //   CREATE_TEXTURE     width, height, levels, usage, format, pool
    //   SET_TEXTURE        stage
    //   DRAW_PRIMITIVE_UP  primitive type, primitive count, vertex stride
    //   CLEAR              count, flags, color, stencil
    //   PRESENT            1 for each of the four arguments that was not null
    //   LOCK_RECT          level, flags, 1 when rect was not null
    //   UNLOCK_RECT        level
    //   RESET              (none; the parameters are in params)
    std::vector<std::uint32_t> args;

    int texture = 0;             // the texture's serial number (1 = first created), 0 for none
    Matrix matrix{};             // SET_TRANSFORM
    float z = 0.0F;              // CLEAR
    bool rectsGiven = false;     // CLEAR: rects was not null
    WindowHandle window;         // CREATE_DEVICE: the focus window
    GfxPresentParams params;     // CREATE_DEVICE, RESET: the parameters as passed in
    std::vector<float> vertices; // DRAW_PRIMITIVE_UP: the vertex data, copied as floats
};

// Results the next calls report.
struct GfxScript {
    bool failCreateSystem = false;              // GfxCreateSystem yields null
    std::vector<GfxResult> createDeviceResults; // one per CreateDevice, in order; then GFX_OK
    GfxResult createTextureResult = GFX_OK;
    GfxResult lockRectResult = GFX_OK;
    std::uint32_t pitchPadding = 0; // bytes added after each texel row of a texture level

    // A loss of the device: each list gives the results of the next calls, one per call in order;
    // once a list is used up its call succeeds. A Reset also fails, with GFX_ERR_INVALID_CALL,
    // while a texture of POOL_DEFAULT is held, as a real device's does.
    std::vector<GfxResult> presentResults;
    std::vector<GfxResult> cooperativeLevelResults;
    std::vector<GfxResult> resetResults;
};

// Frees every object, forgets the calls and the script.
void FakeGfxReset();

GfxScript& FakeGfxScriptToFollow();

const std::vector<GfxCall>& FakeGfxCalls();
void FakeGfxClearCalls();

// The serial number of a texture the fake created (1 = first), 0 for null or unknown.
int FakeGfxTextureSerial(const GfxTexture* texture);

// The texels of level 0 of a texture the fake created: rows of width * 4 bytes plus the pitch
// padding; null for an unknown texture. Texels never written hold 0xCD.
const std::vector<std::uint8_t>* FakeGfxTexels(const GfxTexture* texture);
std::uint32_t FakeGfxPitch(const GfxTexture* texture);

// Outstanding references of a fake object (0 once released).
std::uint32_t FakeGfxReferences(const void* object);

// One call as text, e.g. "SetRenderState(137, 0) -> 0", for messages of failed comparisons.
std::string DescribeGfxCall(const GfxCall& call);
