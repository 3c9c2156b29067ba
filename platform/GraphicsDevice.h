#pragma once
// The graphics device the client draws with: a fixed-function device in the shape of Direct3D 9,
// holding only the calls the client makes.
//
// Implemented once per backend: platform/win32 (Direct3D 9), platform/sdl (SDL2's renderer, with
// the transforms and the alpha test done by the backend) and platform/fake (a recording device for
// tests). Every enumeration carries the Direct3D 9 value, so that the Direct3D backend passes it
// through. All calls are made on one thread, the one that created the device. Nothing throws.
//
// A device can be lost underneath the program: on Windows when the screen is locked, on the secure
// desktop (Ctrl+Alt+Del, an elevation prompt) or when the graphics driver restarts; on SDL when its
// renderer reports that its targets or its whole device were reset. Present then fails with
// GFX_ERR_DEVICE_LOST, and the window shows nothing new until the program has asked
// TestCooperativeLevel for GFX_ERR_DEVICE_NOT_RESET and called Reset. A reset returns every state
// of the device to its default; textures of POOL_MANAGED keep their texels.
//
// Objects: GfxCreateSystem gives a GfxSystem, which creates a GfxDevice, which creates GfxTextures.
// Each object is owned by its creator's caller and given back with Release. A device keeps its own
// reference to the texture bound to it, and a texture keeps what it needs of its device, so the
// order in which objects are released does not matter.

#include "platform/Handles.h"
#include "platform/Matrix.h"

#include <cstdint>

// Results: GFX_OK (0) or a negative failure, translated once by the backend.
using GfxResult = std::int32_t;
constexpr GfxResult GFX_OK = 0;
constexpr GfxResult GFX_ERR_INVALID_CALL = -1;  // a bad argument or a call out of order
constexpr GfxResult GFX_ERR_NOT_AVAILABLE = -2; // the device type or mode is not supported
constexpr GfxResult GFX_ERR_OUT_OF_MEMORY = -3;
constexpr GfxResult GFX_ERR_DEVICE_LOST = -4;      // lost, and it cannot be reset yet
constexpr GfxResult GFX_ERR_FAILED = -5;           // any other failure of the system underneath
constexpr GfxResult GFX_ERR_DEVICE_NOT_RESET = -6; // lost, and it can be reset now

constexpr bool GfxSucceeded(GfxResult result) {
    return result >= 0;
}

// The interface version the client is built against (Direct3D 9's D3D_SDK_VERSION).
constexpr std::uint32_t GFX_SDK_VERSION = 32;

constexpr std::uint32_t GFX_ADAPTER_DEFAULT = 0;

enum class GfxDeviceType : std::uint32_t {
    DEVTYPE_HAL = 1, // the hardware device
    DEVTYPE_REF = 2, // the reference (software) device
};

// Behaviour flags of CreateDevice; exactly one vertex-processing flag is given.
constexpr std::uint32_t GFX_CREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr std::uint32_t GFX_CREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr std::uint32_t GFX_CREATE_MIXED_VERTEXPROCESSING = 0x80;

enum class GfxFormat : std::uint32_t {
    FMT_UNKNOWN = 0,   // for a back buffer: the format of the current display mode
    FMT_A8R8G8B8 = 21, // 32-bit texels, bytes in memory blue, green, red, alpha
    FMT_X8R8G8B8 = 22,
    FMT_D24S8 = 75, // 24-bit depth, 8-bit stencil
};

enum class GfxSwapEffect : std::uint32_t {
    SWAPEFFECT_DISCARD = 1,
    SWAPEFFECT_FLIP = 2,
    SWAPEFFECT_COPY = 3,
};

enum class GfxMultiSample : std::uint32_t {
    MULTISAMPLE_NONE = 0,
};

// Presentation parameters, field for field those of Direct3D 9. Zero-initialised means: back buffer
// of the window's client-area size in the display format, no multisampling, the focus window as
// device window, default presentation interval; the swap effect must still be set.
struct GfxPresentParams {
    std::uint32_t backBufferWidth = 0;
    std::uint32_t backBufferHeight = 0;
    GfxFormat backBufferFormat = GfxFormat::FMT_UNKNOWN;
    std::uint32_t backBufferCount = 0;
    GfxMultiSample multiSampleType = GfxMultiSample::MULTISAMPLE_NONE;
    std::uint32_t multiSampleQuality = 0;
    GfxSwapEffect swapEffect = static_cast<GfxSwapEffect>(0);
    WindowHandle deviceWindow;
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    GfxFormat autoDepthStencilFormat = GfxFormat::FMT_UNKNOWN;
    std::uint32_t flags = 0;
    std::uint32_t fullScreenRefreshRateInHz = 0;
    std::uint32_t presentationInterval = 0; // 0: the default interval (one vertical retrace)
};

enum class GfxTransformState : std::uint32_t {
    TS_VIEW = 2,
    TS_PROJECTION = 3,
    TS_WORLD = 256,
};

enum class GfxRenderState : std::uint32_t {
    RS_ALPHATESTENABLE = 15, // value GFX_TRUE or GFX_FALSE; off by default
    RS_CULLMODE = 22,        // value a GfxCull; GfxCull::CULL_CCW by default
    RS_ALPHAREF = 24,        // value 0..255; 0 by default
    RS_ALPHAFUNC = 25,       // value a GfxCompare; GfxCompare::CMP_ALWAYS by default
    RS_LIGHTING = 137,       // value GFX_TRUE or GFX_FALSE; on by default
};

constexpr std::uint32_t GFX_FALSE = 0;
constexpr std::uint32_t GFX_TRUE = 1;

enum class GfxCull : std::uint32_t {
    CULL_NONE = 1,
    CULL_CW = 2,
    CULL_CCW = 3,
};

enum class GfxCompare : std::uint32_t {
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESSEQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,
};

enum class GfxSamplerState : std::uint32_t {
    SAMP_MAGFILTER = 5, // value a GfxTextureFilter; point by default
    SAMP_MINFILTER = 6, // point by default
    SAMP_MIPFILTER = 7, // none by default
};

enum class GfxTextureFilter : std::uint32_t {
    TEXF_NONE = 0,
    TEXF_POINT = 1,
    TEXF_LINEAR = 2,
};

// Flexible vertex format bits: a position of three floats, then one pair of texture coordinates.
constexpr std::uint32_t GFX_FVF_XYZ = 0x002;
constexpr std::uint32_t GFX_FVF_TEX1 = 0x100;

enum class GfxPool : std::uint32_t {
    POOL_DEFAULT = 0,
    POOL_MANAGED = 1,
};

enum class GfxPrimitiveType : std::uint32_t {
    PT_TRIANGLESTRIP = 5,
};

// Clear flags.
constexpr std::uint32_t GFX_CLEAR_TARGET = 0x1;
constexpr std::uint32_t GFX_CLEAR_ZBUFFER = 0x2;
constexpr std::uint32_t GFX_CLEAR_STENCIL = 0x4;

// A rectangle of back-buffer pixels; x2 and y2 are exclusive.
struct GfxRect {
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;

    friend bool operator==(const GfxRect&, const GfxRect&) = default;
};

// A locked texture level: pitch bytes from one texel row to the next, starting at bits.
struct GfxLockedRect {
    std::int32_t pitch = 0;
    void* bits = nullptr;
};

class GfxTexture {
  public:
    // Locks a mip level (0 is the largest) for writing; rect null means the whole level, flags 0.
    // On success locked holds the address of the level's first texel and the pitch, valid until
    // UnlockRect. A texel of FMT_A8R8G8B8 is 4 bytes: blue, green, red, alpha.
    virtual GfxResult LockRect(std::uint32_t level, GfxLockedRect* locked, const GfxRect* rect,
                               std::uint32_t flags) = 0;

    // Ends the lock; what was written is what the texture shows from the next draw on.
    virtual GfxResult UnlockRect(std::uint32_t level) = 0;

    // Drops the caller's reference; the remaining count. The texture goes at zero.
    virtual std::uint32_t Release() = 0;

  protected:
    virtual ~GfxTexture() = default;
};

class GfxDevice {
  public:
    virtual GfxResult SetTransform(GfxTransformState state, const Matrix& matrix) = 0;

    // value as documented with each GfxRenderState.
    virtual GfxResult SetRenderState(GfxRenderState state, std::uint32_t value) = 0;

    // Sampler state of a texture stage (0 is the only one drawn with).
    virtual GfxResult SetSamplerState(std::uint32_t stage, GfxSamplerState type,
                                      std::uint32_t value) = 0;

    // The vertex format of the following draws, GFX_FVF_* bits.
    virtual GfxResult SetFVF(std::uint32_t fvf) = 0;

    // A texture of width x height texels; levels 0 asks for the full mip chain (only level 0 is
    // drawn from by every backend that fills one level). usage 0. On success *texture is the new
    // texture, owned by the caller; on failure it is null. No shared handle.
    virtual GfxResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                    std::uint32_t usage, GfxFormat format, GfxPool pool,
                                    GfxTexture** texture) = 0;

    // Binds a texture to a stage, or none (null): a quad drawn with no texture shows the vertex
    // colour, opaque white for vertices without one.
    virtual GfxResult SetTexture(std::uint32_t stage, GfxTexture* texture) = 0;

    // Draws primitiveCount primitives from vertices in memory: a strip takes primitiveCount + 2
    // vertices of vertexStride bytes each, in the layout of the current vertex format. The data is
    // read during the call only. Between BeginScene and EndScene.
    virtual GfxResult DrawPrimitiveUP(GfxPrimitiveType type, std::uint32_t primitiveCount,
                                      const void* vertexData, std::uint32_t vertexStride) = 0;

    // Clears the whole target (count 0, rects null) or count rectangles: the colour (0xAARRGGBB)
    // with GFX_CLEAR_TARGET, the depth z (0..1) with GFX_CLEAR_ZBUFFER, stencil with
    // GFX_CLEAR_STENCIL.
    virtual GfxResult Clear(std::uint32_t count, const GfxRect* rects, std::uint32_t flags,
                            std::uint32_t color, float z, std::uint32_t stencil) = 0;

    virtual GfxResult BeginScene() = 0;
    virtual GfxResult EndScene() = 0;

    // Shows the back buffer. All four null: the whole back buffer to the device window. The dirty
    // region is unused by the client and must be null. GFX_ERR_DEVICE_LOST when the device is lost:
    // nothing was shown, and nothing will be until the device has been reset.
    virtual GfxResult Present(const GfxRect* sourceRect, const GfxRect* destRect,
                              WindowHandle destWindowOverride, const void* dirtyRegion) = 0;

    // Whether the device can draw: GFX_OK; GFX_ERR_DEVICE_LOST while it is lost and cannot be reset
    // yet (ask again later); GFX_ERR_DEVICE_NOT_RESET once Reset can bring it back. Cheap enough to
    // ask once a frame. Not between BeginScene and EndScene.
    virtual GfxResult TestCooperativeLevel() = 0;

    // Brings a device back after a loss, or changes its presentation parameters; params are
    // adjusted as CreateDevice adjusts them. Afterwards every transform, render state, sampler
    // state and texture-stage state has its default value, no texture and no vertex format is set,
    // and textures of POOL_MANAGED still hold their texels. Fails with GFX_ERR_INVALID_CALL while a
    // texture of POOL_DEFAULT exists, and with GFX_ERR_DEVICE_LOST while the device cannot be reset
    // yet; a device whose Reset failed so is lost (Present fails) until a Reset succeeds, and
    // TestCooperativeLevel tells when to try again. Not between BeginScene and EndScene.
    virtual GfxResult Reset(GfxPresentParams* params) = 0;

    virtual std::uint32_t Release() = 0;

  protected:
    virtual ~GfxDevice() = default;
};

class GfxSystem {
  public:
    // Creates a device on an adapter (GFX_ADAPTER_DEFAULT) for a focus window, with
    // GFX_CREATE_* behaviour flags. params may be adjusted by the call (a zero back-buffer size
    // becomes the client-area size). On GFX_OK *device is the new device, owned by the caller; on
    // failure it is null.
    virtual GfxResult CreateDevice(std::uint32_t adapter, GfxDeviceType type,
                                   WindowHandle focusWindow, std::uint32_t behaviorFlags,
                                   GfxPresentParams* params, GfxDevice** device) = 0;

    virtual std::uint32_t Release() = 0;

  protected:
    virtual ~GfxSystem() = default;
};

// The graphics system for the interface version sdkVersion (GFX_SDK_VERSION); null when the version
// does not match or no graphics system is available. Owned by the caller.
GfxSystem* GfxCreateSystem(std::uint32_t sdkVersion);
