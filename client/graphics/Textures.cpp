// The texture registry and the BMP texture loader: see Textures.h.
#include "client/graphics/Textures.h"
#include "client/graphics/EqualsIgnoringCase.h"
#include "client/graphics/Renderer.h"
#include "client/image/BMPImg.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint8_t OPAQUE_ALPHA = 255;

// One source pixel of pixelSize bytes into one texel: blue, green, red, alpha.
void ConvertPixel(const std::uint8_t* source, int pixelSize, std::uint8_t* texel) {
    switch (pixelSize) {
    case 1:
        texel[0] = texel[1] = texel[2] = texel[3] = source[0];
        break;
    case 3:
        texel[0] = source[0];
        texel[1] = source[1];
        texel[2] = source[2];
        texel[3] = OPAQUE_ALPHA;
        break;
    case 4:
        texel[0] = source[2];
        texel[1] = source[1];
        texel[2] = source[0];
        texel[3] = source[3];
        break;
    default:
        break; // no texel is written for other pixel sizes
    }
}

// Source rows are packed one after the other; texel rows start pitch bytes apart.
void CopyPixels(BMPImg& image, int pixelSize, const GfxLockedRect& locked) {
    const std::uint8_t* source = image.GetPixels();
    auto* target = static_cast<std::uint8_t*>(locked.bits);
    std::size_t width = static_cast<std::size_t>(image.GetWidth());
    std::size_t height = static_cast<std::size_t>(image.GetHeight());
    std::size_t sourceRow = width * static_cast<std::size_t>(pixelSize);
    for (std::size_t row = 0; row < height; ++row) {
        std::uint8_t* texels = target + row * static_cast<std::size_t>(locked.pitch);
        for (std::size_t column = 0; column < width; ++column) {
            ConvertPixel(source + row * sourceRow + column * static_cast<std::size_t>(pixelSize),
                         pixelSize, texels + column * 4);
        }
    }
}

} // namespace

GfxTexture* FindTexture(const TextureRegistry& textures, const std::string& name) {
    auto entry = textures.find(name);
    return entry != textures.end() ? entry->second : nullptr;
}

bool HasBmpExtension(const char* path) {
    const char* component = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\') {
            component = c + 1;
        }
    }
    const char* dot = std::strrchr(component, '.');
    return dot != nullptr && EqualsIgnoringCase(dot, ".bmp");
}

// Only level 0 is filled, so the texture has that one level: a full chain of unfilled levels would
// show through wherever the linear mip filter reaches a smaller level.
GfxTexture* LoadTexture(GfxDevice& d3dDevice, const char* path) {
    if (!HasBmpExtension(path)) {
        return nullptr;
    }
    BMPImg image;
    if (image.Load(path) != IMG_OK) {
        return nullptr;
    }
    int pixelSize = image.GetBitsPerPixel() / 8;
    GfxTexture* texture = nullptr;
    if (d3dDevice.CreateTexture(static_cast<std::uint32_t>(image.GetWidth()),
                                static_cast<std::uint32_t>(image.GetHeight()), 1, 0,
                                GfxFormat::FMT_A8R8G8B8, GfxPool::POOL_MANAGED,
                                &texture) != GFX_OK) {
        return nullptr;
    }
    GfxLockedRect locked;
    if (texture->LockRect(0, &locked, nullptr, 0) != GFX_OK) {
        texture->Release(); // an unfilled texture would show whatever its memory held
        return nullptr;
    }
    CopyPixels(image, pixelSize, locked);
    texture->UnlockRect(0);
    return texture;
}
