// Textures of the SDL graphics device: see SdlTexture.h.
#include "platform/sdl/SdlTexture.h"
#include "platform/sdl/SdlWindowInternal.h"

#include <utility>

namespace {

// Keeps each texture's pixels in memory and derives up to two SDL textures from them: a plain
// copy, and one whose alpha the alpha test has reduced to 0 or 255. LockRect hands out the memory
// and UnlockRect marks both copies stale; ForDraw then uploads the one that the draw needs. The
// shared render context holds the renderer and a generation number, by which a texture notices
// that its SDL copies must be made again.
constexpr int TEXEL_BYTES = 4;
constexpr std::size_t ALPHA_BYTE = 3;

// Packed 0xAARRGGBB words: in memory on a little-endian machine blue, green, red, alpha, the byte
// order of FMT_A8R8G8B8.
constexpr Uint32 TEXEL_FORMAT = SDL_PIXELFORMAT_ARGB8888;

SDL_Texture* MakeSdlTexture(SDL_Renderer* renderer, int width, int height) {
    return SDL_CreateTexture(renderer, TEXEL_FORMAT, SDL_TEXTUREACCESS_STATIC, width, height);
}

// SDL's event watches are called for every event as it is queued.
int WatchRenderResets(void* userData, SDL_Event* event) {
    auto* context = static_cast<SdlRenderContext*>(userData);
    if (event->type == SDL_RENDER_TARGETS_RESET) {
        context->targetsReset = true;
    } else if (event->type == SDL_RENDER_DEVICE_RESET) {
        context->deviceReset = true;
    }
    // SDL ignores what an event watch returns, unlike an event filter, so the event is queued
    // either way.
    return 1;
}

} // namespace

void SdlRenderContext::WatchResets() {
    SDL_AddEventWatch(WatchRenderResets, this);
}

// The watch goes first, since it holds this object's address and would otherwise write its flags
// into a destroyed context.
SdlRenderContext::~SdlRenderContext() {
    SDL_DelEventWatch(WatchRenderResets, this);
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        SdlWindowRendererGone(windowId);
    }
}

// The texel's alpha stands on the left: with CMP_GREATEREQUAL and ref 128, alpha 128 passes and
// 127 fails. A comparison not listed lets the texel pass.
bool SdlAlphaTest::Passes(std::uint32_t alpha) const {
    if (!enabled) {
        return true;
    }
    switch (func) {
    case GfxCompare::CMP_NEVER:
        return false;
    case GfxCompare::CMP_LESS:
        return alpha < ref;
    case GfxCompare::CMP_EQUAL:
        return alpha == ref;
    case GfxCompare::CMP_LESSEQUAL:
        return alpha <= ref;
    case GfxCompare::CMP_GREATER:
        return alpha > ref;
    case GfxCompare::CMP_NOTEQUAL:
        return alpha != ref;
    case GfxCompare::CMP_GREATEREQUAL:
        return alpha >= ref;
    default:
        return true;
    }
}

SdlTexture* SdlTexture::Create(const std::shared_ptr<SdlRenderContext>& context,
                               std::uint32_t width, std::uint32_t height, GfxPool pool,
                               GfxResult* result) {
    // A limit of 0 or less counts as no limit.
    bool tooLarge = (context->maxTextureWidth > 0 &&
                     width > static_cast<std::uint32_t>(context->maxTextureWidth)) ||
                    (context->maxTextureHeight > 0 &&
                     height > static_cast<std::uint32_t>(context->maxTextureHeight));
    if (width == 0 || height == 0 || tooLarge) {
        *result = GFX_ERR_INVALID_CALL;
        return nullptr;
    }
    auto* texture =
        new SdlTexture(context, static_cast<int>(width), static_cast<int>(height), pool);
    // The constructor cannot return a failure, so a null plain texture reports it. Deleting the
    // object also takes back its count in defaultPoolTextures.
    if (texture->plain == nullptr) {
        delete texture;
        *result = GFX_ERR_OUT_OF_MEMORY;
        return nullptr;
    }
    *result = GFX_OK;
    return texture;
}

SdlTexture::SdlTexture(std::shared_ptr<SdlRenderContext> renderContext, int width, int height,
                       GfxPool pool)
    : context(std::move(renderContext)), textureWidth(width), textureHeight(height),
      texels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * TEXEL_BYTES, 0),
      memoryPool(pool), generation(context->textureGeneration) {
    plain = MakeSdlTexture(context->renderer, width, height);
    // A failed upload is not fatal: plainCurrent stays false and ForDraw tries again.
    plainCurrent = plain != nullptr && Upload(plain, texels);
    if (memoryPool == GfxPool::POOL_DEFAULT) {
        ++context->defaultPoolTextures;
    }
}

SdlTexture::~SdlTexture() {
    // Must happen here, while the context is still held: SDL textures cannot outlive their
    // renderer.
    DestroySdlTextures();
    if (memoryPool == GfxPool::POOL_DEFAULT) {
        --context->defaultPoolTextures;
    }
}

void SdlTexture::DestroySdlTextures() {
    if (masked != nullptr) {
        SDL_DestroyTexture(masked);
        masked = nullptr;
    }
    if (plain != nullptr) {
        SDL_DestroyTexture(plain);
        plain = nullptr;
    }
    plainCurrent = false;
    maskedCurrent = false;
}

// What SDL's device reset took away is made again from the texels kept in memory, as Direct3D
// does for a texture of the managed pool.
bool SdlTexture::RemakeAfterDeviceReset() {
    if (generation == context->textureGeneration) {
        return plain != nullptr;
    }
    DestroySdlTextures();
    plain = MakeSdlTexture(context->renderer, textureWidth, textureHeight);
    if (plain == nullptr) {
        return false;
    }
    // Recorded only on success, so that after a failure the next draw tries again. The masked copy
    // is left for Masked to make when needed.
    generation = context->textureGeneration;
    return true;
}

// Only the largest level exists: the device samples level 0 whatever the mip filter says.
GfxResult SdlTexture::LockRect(std::uint32_t level, GfxLockedRect* lockedRect, const GfxRect* rect,
                               std::uint32_t flags) {
    (void)flags;
    if (level != 0 || rect != nullptr || lockedRect == nullptr || locked) {
        return GFX_ERR_INVALID_CALL;
    }
    locked = true;
    // Rows have no padding: a texture 64 texels wide has a pitch of 256 bytes.
    lockedRect->pitch = textureWidth * TEXEL_BYTES;
    lockedRect->bits = texels.data();
    return GFX_OK;
}

GfxResult SdlTexture::UnlockRect(std::uint32_t level) {
    if (level != 0 || !locked) {
        return GFX_ERR_INVALID_CALL;
    }
    locked = false;
    // The lock's flags are ignored, so even a lock that changed nothing costs a new upload.
    plainCurrent = false;
    maskedCurrent = false;
    return GFX_OK;
}

std::uint32_t SdlTexture::Release() {
    // Kept in a local because the member is gone after the delete.
    std::uint32_t left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

bool SdlTexture::Upload(SDL_Texture* target, const std::vector<std::uint8_t>& source) {
    return SDL_UpdateTexture(target, nullptr, source.data(), textureWidth * TEXEL_BYTES) == 0;
}

// Returns the copy for this test, rebuilt when the texels, the function or the reference value
// changed. Textures drawn with alternating tests are therefore rebuilt and uploaded at each
// change.
SDL_Texture* SdlTexture::Masked(const SdlAlphaTest& test) {
    bool sameTest = maskedFor.func == test.func && maskedFor.ref == test.ref;
    if (masked != nullptr && maskedCurrent && sameTest) {
        return masked;
    }
    if (masked == nullptr) {
        masked = MakeSdlTexture(context->renderer, textureWidth, textureHeight);
        if (masked == nullptr) {
            return nullptr;
        }
        SDL_SetTextureBlendMode(masked, SDL_BLENDMODE_BLEND);
    }
    std::vector<std::uint8_t> copy = texels;
    // Starts from the original alpha, not an earlier mask. With CMP_GREATER and ref 100, alpha 101
    // becomes 255 and 100 becomes 0, so blending drops the texels that fail.
    for (std::size_t i = ALPHA_BYTE; i < copy.size(); i += TEXEL_BYTES) {
        copy[i] = test.Passes(copy[i]) ? 255 : 0;
    }
    maskedCurrent = Upload(masked, copy);
    maskedFor = test;
    return maskedCurrent ? masked : nullptr;
}

// Null means there is nothing to draw, either because SDL failed or because CMP_NEVER rejects
// every texel.
SDL_Texture* SdlTexture::ForDraw(const SdlAlphaTest& test, bool linear) {
    if (!RemakeAfterDeviceReset()) {
        return nullptr;
    }
    SDL_Texture* chosen = nullptr;
    // CMP_ALWAYS rejects nothing, so it shares the plain copy.
    bool testMatters = test.enabled && test.func != GfxCompare::CMP_ALWAYS;
    if (test.enabled && test.func == GfxCompare::CMP_NEVER) {
        return nullptr;
    }
    if (testMatters) {
        chosen = Masked(test);
    } else {
        if (!plainCurrent) {
            plainCurrent = Upload(plain, texels);
        }
        chosen = plainCurrent ? plain : nullptr;
        if (chosen != nullptr) {
            SDL_SetTextureBlendMode(chosen, SDL_BLENDMODE_NONE);
        }
    }
    if (chosen != nullptr) {
        // Set for each draw, as the same SDL texture may be drawn with either filter.
        SDL_SetTextureScaleMode(chosen, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    return chosen;
}
