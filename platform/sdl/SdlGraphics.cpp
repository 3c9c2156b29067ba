// The graphics device on SDL2's renderer, with the Direct3D 9 fixed-function behaviour the client
// relies on: world, view and projection applied to the vertices on the CPU, culling, the alpha
// test, no blending, the clear colour, and linear or point filtering from the sampler states.
//
// What this device does not model: lighting (every vertex is opaque white, as with lighting off
// and no vertex colour), the depth buffer (draws land in the order they are made, which is what
// the depth test gives for quads in one plane), mip levels (level 0 is always sampled), texture
// stages beyond 0, and Present rectangles.
//
// A loss of the device: SDL's events that its renderer's targets or its whole device were reset
// (which SDL's Direct3D renderers send after a lost or removed device of their own) make Present
// fail with GFX_ERR_DEVICE_LOST, without showing the frame drawn since, and TestCooperativeLevel
// answer GFX_ERR_DEVICE_NOT_RESET; Reset then returns every state to its default as Direct3D's
// does, and after a device reset every texture makes its SDL textures again from its texels. A
// Reset that fails (a default-pool texture still held, parameters it cannot serve) leaves the
// device waiting to be reset, as on Direct3D.
//
// Device types: DEVTYPE_HAL is SDL's default renderer (an accelerated one, OpenGL on X11);
// DEVTYPE_REF is SDL's software renderer, which places triangle edges to half a pixel only (a
// textured quad may lose its last column) and samples its own way. The vertex-processing flags
// choose nothing here, since vertices are always processed on the CPU.
#include "platform/GraphicsDevice.h"
#include "platform/sdl/SdlGeometry.h"
#include "platform/sdl/SdlTexture.h"
#include "platform/sdl/SdlWindowInternal.h"

#include <cstring>
#include <memory>

namespace {

constexpr std::uint32_t TEXTURE_STAGES = 8;
constexpr std::uint32_t VERTEX_PROCESSING_FLAGS = GFX_CREATE_SOFTWARE_VERTEXPROCESSING |
                                                  GFX_CREATE_HARDWARE_VERTEXPROCESSING |
                                                  GFX_CREATE_MIXED_VERTEXPROCESSING;
constexpr std::uint32_t PRESENT_INTERVAL_IMMEDIATE = 0x80000000;

class SdlDevice final : public GfxDevice {
  public:
    explicit SdlDevice(std::shared_ptr<SdlRenderContext> renderContext, SdlViewport area)
        : context(std::move(renderContext)), viewport(area) {}

    GfxResult SetTransform(GfxTransformState state, const Matrix& matrix) override;
    GfxResult SetRenderState(GfxRenderState state, std::uint32_t value) override;
    GfxResult SetSamplerState(std::uint32_t stage, GfxSamplerState type,
                              std::uint32_t value) override;
    GfxResult SetFVF(std::uint32_t fvf) override;
    GfxResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                            std::uint32_t usage, GfxFormat format, GfxPool pool,
                            GfxTexture** texture) override;
    GfxResult SetTexture(std::uint32_t stage, GfxTexture* texture) override;
    GfxResult DrawPrimitiveUP(GfxPrimitiveType type, std::uint32_t primitiveCount,
                              const void* vertexData, std::uint32_t vertexStride) override;
    GfxResult Clear(std::uint32_t count, const GfxRect* rects, std::uint32_t flags,
                    std::uint32_t color, float z, std::uint32_t stencil) override;
    GfxResult BeginScene() override;
    GfxResult EndScene() override;
    GfxResult Present(const GfxRect* sourceRect, const GfxRect* destRect,
                      WindowHandle destWindowOverride, const void* dirtyRegion) override;
    GfxResult TestCooperativeLevel() override;
    GfxResult Reset(GfxPresentParams* params) override;
    std::uint32_t Release() override;

  private:
    ~SdlDevice() override;

    void UnbindTextures();
    void ReturnToDefaultStates();

    const Matrix& WorldViewProjection();
    GfxResult DrawTriangles(const SdlTriangles& triangles);

    std::shared_ptr<SdlRenderContext> context;
    SdlViewport viewport;
    Matrix world = IdentityMatrix();
    Matrix view = IdentityMatrix();
    Matrix projection = IdentityMatrix();
    Matrix combined = IdentityMatrix();
    bool combinedCurrent = true;
    GfxCull cull = GfxCull::CULL_CCW;
    SdlAlphaTest alphaTest;
    std::uint32_t magFilter = static_cast<std::uint32_t>(GfxTextureFilter::TEXF_POINT);
    std::uint32_t minFilter = static_cast<std::uint32_t>(GfxTextureFilter::TEXF_POINT);
    std::uint32_t vertexFormat = 0;
    SdlTexture* stageTexture[TEXTURE_STAGES] = {};
    bool inScene = false;
    bool resetFailed = false; // as on Direct3D, a device whose Reset failed waits to be reset
    SdlTriangles scratch;
    std::uint32_t references = 1;
};

SdlDevice::~SdlDevice() {
    UnbindTextures();
}

void SdlDevice::UnbindTextures() {
    for (SdlTexture*& texture : stageTexture) {
        if (texture != nullptr) {
            texture->Release();
            texture = nullptr;
        }
    }
}

// The states of a new device, which Direct3D's Reset also returns to.
void SdlDevice::ReturnToDefaultStates() {
    world = IdentityMatrix();
    view = IdentityMatrix();
    projection = IdentityMatrix();
    combined = IdentityMatrix();
    combinedCurrent = true;
    cull = GfxCull::CULL_CCW;
    alphaTest = SdlAlphaTest{};
    magFilter = static_cast<std::uint32_t>(GfxTextureFilter::TEXF_POINT);
    minFilter = static_cast<std::uint32_t>(GfxTextureFilter::TEXF_POINT);
    vertexFormat = 0;
    UnbindTextures();
}

GfxResult SdlDevice::SetTransform(GfxTransformState state, const Matrix& matrix) {
    switch (state) {
    case GfxTransformState::TS_WORLD:
        world = matrix;
        break;
    case GfxTransformState::TS_VIEW:
        view = matrix;
        break;
    case GfxTransformState::TS_PROJECTION:
        projection = matrix;
        break;
    default:
        return GFX_ERR_INVALID_CALL;
    }
    combinedCurrent = false;
    return GFX_OK;
}

GfxResult SdlDevice::SetRenderState(GfxRenderState state, std::uint32_t value) {
    switch (state) {
    case GfxRenderState::RS_LIGHTING:
        return GFX_OK;
    case GfxRenderState::RS_CULLMODE:
        cull = static_cast<GfxCull>(value);
        return GFX_OK;
    case GfxRenderState::RS_ALPHATESTENABLE:
        alphaTest.enabled = value != GFX_FALSE;
        return GFX_OK;
    case GfxRenderState::RS_ALPHAFUNC:
        alphaTest.func = static_cast<GfxCompare>(value);
        return GFX_OK;
    case GfxRenderState::RS_ALPHAREF:
        alphaTest.ref = value & 0xFF;
        return GFX_OK;
    default:
        return GFX_ERR_INVALID_CALL;
    }
}

GfxResult SdlDevice::SetSamplerState(std::uint32_t stage, GfxSamplerState type,
                                     std::uint32_t value) {
    if (stage >= TEXTURE_STAGES) {
        return GFX_ERR_INVALID_CALL;
    }
    if (stage != 0) {
        return GFX_OK;
    }
    switch (type) {
    case GfxSamplerState::SAMP_MAGFILTER:
        magFilter = value;
        return GFX_OK;
    case GfxSamplerState::SAMP_MINFILTER:
        minFilter = value;
        return GFX_OK;
    case GfxSamplerState::SAMP_MIPFILTER:
        return GFX_OK;
    default:
        return GFX_ERR_INVALID_CALL;
    }
}

GfxResult SdlDevice::SetFVF(std::uint32_t fvf) {
    if ((fvf & ~(GFX_FVF_XYZ | GFX_FVF_TEX1)) != 0 || (fvf & GFX_FVF_XYZ) == 0) {
        return GFX_ERR_INVALID_CALL;
    }
    vertexFormat = fvf;
    return GFX_OK;
}

GfxResult SdlDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                   std::uint32_t usage, GfxFormat format, GfxPool pool,
                                   GfxTexture** texture) {
    (void)levels;
    if (texture == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    *texture = nullptr;
    if (usage != 0 || (pool != GfxPool::POOL_MANAGED && pool != GfxPool::POOL_DEFAULT)) {
        return GFX_ERR_INVALID_CALL;
    }
    if (format != GfxFormat::FMT_A8R8G8B8) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    GfxResult result = GFX_OK;
    *texture = SdlTexture::Create(context, width, height, pool, &result);
    return result;
}

GfxResult SdlDevice::SetTexture(std::uint32_t stage, GfxTexture* texture) {
    if (stage >= TEXTURE_STAGES) {
        return GFX_ERR_INVALID_CALL;
    }
    // Every texture handed to this device was made by it, so the cast is safe.
    auto* sdlTexture = static_cast<SdlTexture*>(texture);
    if (sdlTexture != nullptr) {
        sdlTexture->AddReference();
    }
    if (stageTexture[stage] != nullptr) {
        stageTexture[stage]->Release();
    }
    stageTexture[stage] = sdlTexture;
    return GFX_OK;
}

const Matrix& SdlDevice::WorldViewProjection() {
    if (!combinedCurrent) {
        combined = MultiplyMatrices(MultiplyMatrices(world, view), projection);
        combinedCurrent = true;
    }
    return combined;
}

GfxResult SdlDevice::DrawTriangles(const SdlTriangles& triangles) {
    if (triangles.indices.empty()) {
        return GFX_OK;
    }
    SDL_Texture* texture = nullptr;
    if (stageTexture[0] != nullptr) {
        bool linear = magFilter == static_cast<std::uint32_t>(GfxTextureFilter::TEXF_LINEAR) ||
                      minFilter == static_cast<std::uint32_t>(GfxTextureFilter::TEXF_LINEAR);
        texture = stageTexture[0]->ForDraw(alphaTest, linear);
        if (texture == nullptr) {
            return GFX_OK; // no texel passes the alpha test
        }
    } else if (!alphaTest.Passes(255)) {
        return GFX_OK; // the opaque white of an untextured quad fails the test
    }
    SDL_SetRenderDrawBlendMode(context->renderer, SDL_BLENDMODE_NONE);
    int result =
        SDL_RenderGeometry(context->renderer, texture, triangles.vertices.data(),
                           static_cast<int>(triangles.vertices.size()), triangles.indices.data(),
                           static_cast<int>(triangles.indices.size()));
    return result == 0 ? GFX_OK : GFX_ERR_FAILED;
}

GfxResult SdlDevice::DrawPrimitiveUP(GfxPrimitiveType type, std::uint32_t primitiveCount,
                                     const void* vertexData, std::uint32_t vertexStride) {
    bool hasTexCoords = (vertexFormat & GFX_FVF_TEX1) != 0;
    std::uint32_t vertexBytes = (hasTexCoords ? 5U : 3U) * sizeof(float);
    if (!inScene || type != GfxPrimitiveType::PT_TRIANGLESTRIP || vertexData == nullptr ||
        vertexFormat == 0 || vertexStride < vertexBytes) {
        return GFX_ERR_INVALID_CALL;
    }
    if (primitiveCount == 0) {
        return GFX_OK;
    }
    BuildStripTriangles(WorldViewProjection(), viewport, cull,
                        static_cast<const std::uint8_t*>(vertexData), primitiveCount + 2,
                        vertexStride, hasTexCoords, &scratch);
    return DrawTriangles(scratch);
}

GfxResult SdlDevice::Clear(std::uint32_t count, const GfxRect* rects, std::uint32_t flags,
                           std::uint32_t color, float z, std::uint32_t stencil) {
    (void)z; // the depth buffer is not modelled
    (void)stencil;
    if ((count > 0 && rects == nullptr) || flags == 0) {
        return GFX_ERR_INVALID_CALL;
    }
    if ((flags & GFX_CLEAR_TARGET) == 0) {
        return GFX_OK;
    }
    SDL_Renderer* renderer = context->renderer;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(color >> 16),
                           static_cast<Uint8>(color >> 8), static_cast<Uint8>(color), 255);
    if (count == 0) {
        return SDL_RenderClear(renderer) == 0 ? GFX_OK : GFX_ERR_FAILED;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        SDL_Rect area{rects[i].x1, rects[i].y1, rects[i].x2 - rects[i].x1,
                      rects[i].y2 - rects[i].y1};
        if (SDL_RenderFillRect(renderer, &area) != 0) {
            return GFX_ERR_FAILED;
        }
    }
    return GFX_OK;
}

GfxResult SdlDevice::BeginScene() {
    if (inScene) {
        return GFX_ERR_INVALID_CALL;
    }
    inScene = true;
    return GFX_OK;
}

GfxResult SdlDevice::EndScene() {
    if (!inScene) {
        return GFX_ERR_INVALID_CALL;
    }
    inScene = false;
    SDL_RenderFlush(context->renderer);
    return GFX_OK;
}

GfxResult SdlDevice::Present(const GfxRect* sourceRect, const GfxRect* destRect,
                             WindowHandle destWindowOverride, const void* dirtyRegion) {
    if (inScene || sourceRect != nullptr || destRect != nullptr || !destWindowOverride.IsNull() ||
        dirtyRegion != nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    if (context->ResetPending() || resetFailed) {
        return GFX_ERR_DEVICE_LOST; // what was drawn since the reset may miss its textures
    }
    SDL_RenderPresent(context->renderer);
    return GFX_OK;
}

// SDL has already brought its renderer back by the time it reports the reset, so a device that
// saw one can be reset at once.
GfxResult SdlDevice::TestCooperativeLevel() {
    if (inScene) {
        return GFX_ERR_INVALID_CALL;
    }
    return context->ResetPending() || resetFailed ? GFX_ERR_DEVICE_NOT_RESET : GFX_OK;
}

std::uint32_t SdlDevice::Release() {
    std::uint32_t left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

bool ParamsSupported(const GfxPresentParams& params) {
    bool formatKnown = params.backBufferFormat == GfxFormat::FMT_UNKNOWN ||
                       params.backBufferFormat == GfxFormat::FMT_A8R8G8B8 ||
                       params.backBufferFormat == GfxFormat::FMT_X8R8G8B8;
    return params.windowed && formatKnown &&
           params.multiSampleType == GfxMultiSample::MULTISAMPLE_NONE;
}

int SoftwareRendererIndex() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) {
            return i;
        }
    }
    return -1;
}

SDL_Renderer* MakeRenderer(SDL_Window* window, GfxDeviceType type, bool vsync) {
    // SDL batches draws only when asked to, once a driver is named.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    Uint32 vsyncFlag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (type == GfxDeviceType::DEVTYPE_HAL) {
        return SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
    }
    int index = SoftwareRendererIndex();
    return index < 0 ? nullptr : SDL_CreateRenderer(window, index, SDL_RENDERER_SOFTWARE);
}

// The back buffer covers the client area unless the parameters name a size of their own.
SdlViewport BackBufferArea(SDL_Window* window, SDL_Renderer* renderer,
                           const GfxPresentParams& params) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (params.backBufferWidth != 0 && params.backBufferHeight != 0) {
        width = static_cast<int>(params.backBufferWidth);
        height = static_cast<int>(params.backBufferHeight);
        SDL_RenderSetLogicalSize(renderer, width, height);
    }
    return SdlViewport{0.0F, 0.0F, static_cast<float>(width), static_cast<float>(height)};
}

GfxResult SdlDevice::Reset(GfxPresentParams* params) {
    if (params == nullptr || inScene) {
        return GFX_ERR_INVALID_CALL;
    }
    SDL_Window* window = SDL_GetWindowFromID(context->windowId);
    resetFailed = true;
    if (window == nullptr || context->defaultPoolTextures > 0) {
        return GFX_ERR_INVALID_CALL;
    }
    if (!ParamsSupported(*params)) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    resetFailed = false;
    if (context->deviceReset.exchange(false)) {
        ++context->textureGeneration;
    }
    context->targetsReset = false;
    SDL_RenderSetLogicalSize(context->renderer, 0, 0);
    viewport = BackBufferArea(window, context->renderer, *params);
    ReturnToDefaultStates();
    return GFX_OK;
}

class SdlSystem final : public GfxSystem {
  public:
    GfxResult CreateDevice(std::uint32_t adapter, GfxDeviceType type, WindowHandle focusWindow,
                           std::uint32_t behaviorFlags, GfxPresentParams* params,
                           GfxDevice** device) override;
    std::uint32_t Release() override;

  private:
    ~SdlSystem() override = default;
    std::uint32_t references = 1;
};

GfxResult SdlSystem::CreateDevice(std::uint32_t adapter, GfxDeviceType type,
                                  WindowHandle focusWindow, std::uint32_t behaviorFlags,
                                  GfxPresentParams* params, GfxDevice** device) {
    if (device == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    *device = nullptr;
    std::uint32_t processing = behaviorFlags & VERTEX_PROCESSING_FLAGS;
    bool oneProcessingFlag = processing != 0 && (processing & (processing - 1)) == 0;
    bool knownType = type == GfxDeviceType::DEVTYPE_HAL || type == GfxDeviceType::DEVTYPE_REF;
    WindowHandle target =
        params != nullptr && !params->deviceWindow.IsNull() ? params->deviceWindow : focusWindow;
    SDL_Window* window = SdlLiveWindow(target);
    if (params == nullptr || adapter != GFX_ADAPTER_DEFAULT || !oneProcessingFlag || !knownType ||
        window == nullptr || SdlLiveWindow(focusWindow) == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    if (!ParamsSupported(*params)) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    bool vsync = params->presentationInterval != PRESENT_INTERVAL_IMMEDIATE;
    SDL_Renderer* renderer = MakeRenderer(window, type, vsync);
    if (renderer == nullptr) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    auto context = std::make_shared<SdlRenderContext>();
    context->renderer = renderer;
    context->windowId = static_cast<std::uint32_t>(target.value);
    context->WatchResets();
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        context->maxTextureWidth = info.max_texture_width;
        context->maxTextureHeight = info.max_texture_height;
    }
    *device = new SdlDevice(context, BackBufferArea(window, renderer, *params));
    return GFX_OK;
}

std::uint32_t SdlSystem::Release() {
    std::uint32_t left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

} // namespace

GfxSystem* GfxCreateSystem(std::uint32_t sdkVersion) {
    if (sdkVersion != GFX_SDK_VERSION || !SdlStartVideo()) {
        return nullptr;
    }
    return new SdlSystem();
}
