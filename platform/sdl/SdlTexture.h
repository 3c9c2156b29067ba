#pragma once
// Textures of the SDL graphics device. Inside platform/sdl only.
//
// A texture keeps its one level of texels in memory, as the client writes them through LockRect,
// and two SDL textures made from them: the texels as they are, drawn without blending, and a
// copy for the alpha test whose alpha is 255 where a texel passes the test and 0 where it fails,
// drawn with blending. SDL has no alpha test of its own; with texels that are either fully drawn
// or not at all, blending gives the same picture.

#include "platform/GraphicsDevice.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The renderer of one device, shared by the device and its textures: it goes when the last of
// them is released, and the window it draws into is told so.
//
// SDL reports a reset of its renderer only as an event (SDL_RENDER_TARGETS_RESET: what was drawn
// is gone; SDL_RENDER_DEVICE_RESET: the textures are gone too), which names no renderer, so every
// context that watches the events takes it as its own. The device then reports itself lost until
// its Reset, which starts a new texture generation after a device reset.
struct SdlRenderContext {
    SDL_Renderer* renderer = nullptr;
    std::uint32_t windowId = 0;
    int maxTextureWidth = 0; // 0: no limit known
    int maxTextureHeight = 0;
    int defaultPoolTextures = 0; // textures of POOL_DEFAULT not yet released

    // Set by the event watch, on whichever thread SDL sends the event from.
    std::atomic<bool> targetsReset{false};
    std::atomic<bool> deviceReset{false};

    // Textures made for an older generation make their SDL textures again before they are drawn.
    std::uint32_t textureGeneration = 0;

    SdlRenderContext() = default;
    SdlRenderContext(const SdlRenderContext&) = delete;
    SdlRenderContext& operator=(const SdlRenderContext&) = delete;
    ~SdlRenderContext();

    // Starts watching SDL's events for resets of the renderer, until the context goes.
    void WatchResets();

    bool ResetPending() const { return targetsReset || deviceReset; }
};

// The alpha test as the render states set it.
struct SdlAlphaTest {
    bool enabled = false;
    GfxCompare func = GfxCompare::CMP_ALWAYS;
    std::uint32_t ref = 0;

    bool Passes(std::uint32_t alpha) const;
};

class SdlTexture final : public GfxTexture {
  public:
    // A width x height texture of FMT_A8R8G8B8 texels, all zero; null on failure, with the reason
    // in *result. Every texture keeps its texels in memory; a texture of the default pool is only
    // counted, since the device refuses to be reset while one exists.
    static SdlTexture* Create(const std::shared_ptr<SdlRenderContext>& context, std::uint32_t width,
                              std::uint32_t height, GfxPool pool, GfxResult* result);

    GfxResult LockRect(std::uint32_t level, GfxLockedRect* locked, const GfxRect* rect,
                       std::uint32_t flags) override;
    GfxResult UnlockRect(std::uint32_t level) override;
    std::uint32_t Release() override;

    void AddReference() { ++references; }

    // The SDL texture to draw with under the alpha test, its blend and scale mode set; null when
    // no texel can pass the test (or the upload failed). After a reset of the renderer's device
    // the SDL textures are made again from the texels first.
    SDL_Texture* ForDraw(const SdlAlphaTest& test, bool linear);

  private:
    SdlTexture(std::shared_ptr<SdlRenderContext> renderContext, int width, int height,
               GfxPool pool);
    ~SdlTexture() override;

    void DestroySdlTextures();
    bool RemakeAfterDeviceReset();

    bool Upload(SDL_Texture* target, const std::vector<std::uint8_t>& source);
    SDL_Texture* Masked(const SdlAlphaTest& test);

    std::shared_ptr<SdlRenderContext> context;
    int textureWidth;
    int textureHeight;
    std::vector<std::uint8_t> texels; // rows of textureWidth * 4 bytes: blue, green, red, alpha
    SDL_Texture* plain = nullptr;
    SDL_Texture* masked = nullptr;
    bool plainCurrent = true; // false once the texels changed after the last upload
    bool maskedCurrent = false;
    SdlAlphaTest maskedFor;
    bool locked = false;
    GfxPool memoryPool;
    std::uint32_t generation; // the context's texture generation the SDL textures were made in
    std::uint32_t references = 1;
};
