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

#include <cstdint>
#include <memory>
#include <vector>

// The renderer of one device, shared by the device and its textures: it goes when the last of
// them is released, and the window it draws into is told so.
struct SdlRenderContext {
    SDL_Renderer* renderer = nullptr;
    std::uint32_t windowId = 0;
    int maxTextureWidth = 0; // 0: no limit known
    int maxTextureHeight = 0;

    SdlRenderContext() = default;
    SdlRenderContext(const SdlRenderContext&) = delete;
    SdlRenderContext& operator=(const SdlRenderContext&) = delete;
    ~SdlRenderContext();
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
    // in *result.
    static SdlTexture* Create(const std::shared_ptr<SdlRenderContext>& context, std::uint32_t width,
                              std::uint32_t height, GfxResult* result);

    GfxResult LockRect(std::uint32_t level, GfxLockedRect* locked, const GfxRect* rect,
                       std::uint32_t flags) override;
    GfxResult UnlockRect(std::uint32_t level) override;
    std::uint32_t Release() override;

    void AddReference() { ++references; }

    // The SDL texture to draw with under the alpha test, its blend and scale mode set; null when
    // no texel can pass the test (or the upload failed).
    SDL_Texture* ForDraw(const SdlAlphaTest& test, bool linear);

  private:
    SdlTexture(std::shared_ptr<SdlRenderContext> renderContext, int width, int height);
    ~SdlTexture() override;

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
    std::uint32_t references = 1;
};
