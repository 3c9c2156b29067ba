#pragma once
// The texture registry: the four textures all drawing uses, by name, and the loader that makes a
// texture from a BMP file.
//
// SetUpScene (Scene.h) fills the registry, DeviceState::textures, once during start-up with
// "background", "blocks", "state" and "font" (the glyph sheet, TextLayout.h), each also when its
// file failed to load (then without a texture); entries are never removed or replaced, and the
// textures are never released: they last until the process ends. Main thread only. A quad drawn
// with a name registered without a texture shows untextured, but for the glyphs, which are then
// not drawn at all (TextDrawing.h).

#include "platform/GraphicsDevice.h"

#include <map>
#include <string>

// The textures by name.
using TextureRegistry = std::map<std::string, GfxTexture*>;

// The texture registered in textures under the name; null for a name registered without a texture,
// and for a name not registered at all (which this system never looks up).
GfxTexture* FindTexture(const TextureRegistry& textures, const std::string& name);

// Whether the last component of the path ends in ".bmp", in any case.
bool HasBmpExtension(const char* path);

// A texture of d3dDevice made from the BMP file at path: one level, FMT_A8R8G8B8, managed. Texels
// are blue, green, red, alpha in memory: an 8-bit pixel gives a grey texel whose alpha is its own
// value (no palette), a 24-bit pixel keeps its blue, green and red with alpha 255, a 32-bit pixel
// has its first and third bytes exchanged and keeps its fourth byte as alpha; pixels of any other
// size leave their texels unwritten. Null when the name does not end in ".bmp" (the file is not
// opened), when the file does not load, or when the texture cannot be made or filled. The caller
// owns the texture.
GfxTexture* LoadTexture(GfxDevice& d3dDevice, const char* path);
