// Textures of the Direct3D 9 device, and the translation of Direct3D's results.
#include "platform/win32/D3D9Texture.h"

GfxResult TranslateD3DResult(HRESULT result) {
    if (SUCCEEDED(result)) {
        return GFX_OK;
    }
    switch (result) {
    case D3DERR_INVALIDCALL:
        return GFX_ERR_INVALID_CALL;
    case D3DERR_NOTAVAILABLE:
        return GFX_ERR_NOT_AVAILABLE;
    // Running out of system memory and running out of video memory give the same result, so a
    // caller cannot tell which one failed.
    case E_OUTOFMEMORY:
    case D3DERR_OUTOFVIDEOMEMORY:
        return GFX_ERR_OUT_OF_MEMORY;
    case D3DERR_DEVICELOST:
        return GFX_ERR_DEVICE_LOST;
    case D3DERR_DEVICENOTRESET:
        return GFX_ERR_DEVICE_NOT_RESET;
    default:
        return GFX_ERR_FAILED;
    }
}

RECT ToNativeRect(const GfxRect& rect) {
    return RECT{rect.x1, rect.y1, rect.x2, rect.y2};
}

GfxResult D3D9Texture::LockRect(std::uint32_t level, GfxLockedRect* locked, const GfxRect* rect,
                                std::uint32_t flags) {
    if (locked == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    RECT area = {};
    if (rect != nullptr) {
        area = ToNativeRect(*rect);
    }
    D3DLOCKED_RECT nativeLocked = {};
    GfxResult result = TranslateD3DResult(
        native->LockRect(level, &nativeLocked, rect != nullptr ? &area : nullptr, flags));
    // After a failure the caller's pitch and bits keep their old values, so the result has to be
    // checked before they are used.
    if (result == GFX_OK) {
        locked->pitch = nativeLocked.Pitch;
        locked->bits = nativeLocked.pBits;
    }
    return result;
}

GfxResult D3D9Texture::UnlockRect(std::uint32_t level) {
    return TranslateD3DResult(native->UnlockRect(level));
}

// The wrapper holds the caller's one reference; what stays is Direct3D's own count.
std::uint32_t D3D9Texture::Release() {
    // The native reference goes first because the pointer to it lives in this object. The wrapper
    // is deleted even when the returned count is above zero.
    ULONG remaining = native->Release();
    delete this;
    return remaining;
}
