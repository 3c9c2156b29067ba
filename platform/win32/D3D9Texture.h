#pragma once
// What the Direct3D 9 device and its textures share (internal to platform/win32): the one
// translation of HRESULTs into GfxResult, and the texture object around an IDirect3DTexture9.

#include "platform/GraphicsDevice.h"

#include <d3d9.h>

// D3D_OK and every other success code are GFX_OK; each failure its GfxResult: a lost device
// (D3DERR_DEVICELOST) is GFX_ERR_DEVICE_LOST, one that can be reset now (D3DERR_DEVICENOTRESET)
// GFX_ERR_DEVICE_NOT_RESET.
GfxResult TranslateD3DResult(HRESULT result);

// A GfxTexture owning one reference to its Direct3D texture. The device binds the native texture
// (Direct3D keeps its own reference for as long as it is bound), so the wrapper may go first.
class D3D9Texture final : public GfxTexture {
  public:
    // Takes over the caller's reference to texture.
    explicit D3D9Texture(IDirect3DTexture9* texture) : native(texture) {}

    D3D9Texture(const D3D9Texture&) = delete;
    D3D9Texture& operator=(const D3D9Texture&) = delete;

    GfxResult LockRect(std::uint32_t level, GfxLockedRect* locked, const GfxRect* rect,
                       std::uint32_t flags) override;
    GfxResult UnlockRect(std::uint32_t level) override;
    std::uint32_t Release() override;

    IDirect3DTexture9* Native() const { return native; }

  private:
    ~D3D9Texture() override = default;

    IDirect3DTexture9* native;
};

// A GfxRect as the RECT that Direct3D takes for the same pixels.
RECT ToNativeRect(const GfxRect& rect);
