// The graphics device on Direct3D 9: IDirect3D9 and IDirect3DDevice9 behind GfxSystem and
// GfxDevice. Every enumeration of GraphicsDevice.h carries Direct3D's own value, so each call is
// passed straight through; only the presentation parameters, the matrix and the rectangles are
// copied field by field into Direct3D's structures, and each HRESULT is translated once.
#include "platform/GraphicsDevice.h"
#include "platform/win32/D3D9Texture.h"
#include "platform/win32/Win32Handles.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Covers the whole native structure and pairs with FromNativeParams, field for field. CreateDevice
// and Reset send the client's parameters through both and then overwrite them with the outcome, so
// a field added to only one of the two would fail to reach Direct3D or come back to the client
// with its default value.
D3DPRESENT_PARAMETERS ToNativeParams(const GfxPresentParams& params) {
    D3DPRESENT_PARAMETERS native = {};
    native.BackBufferWidth = params.backBufferWidth;
    native.BackBufferHeight = params.backBufferHeight;
    native.BackBufferFormat = static_cast<D3DFORMAT>(params.backBufferFormat);
    native.BackBufferCount = params.backBufferCount;
    native.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(params.multiSampleType);
    native.MultiSampleQuality = params.multiSampleQuality;
    native.SwapEffect = static_cast<D3DSWAPEFFECT>(params.swapEffect);
    native.hDeviceWindow = ToHwnd(params.deviceWindow);
    // Win32's BOOL is an int, so the flag is spelled out as TRUE or FALSE here and compared with
    // FALSE on the way back, where any non-zero value counts as true.
    native.Windowed = params.windowed ? TRUE : FALSE;
    native.EnableAutoDepthStencil = params.enableAutoDepthStencil ? TRUE : FALSE;
    native.AutoDepthStencilFormat = static_cast<D3DFORMAT>(params.autoDepthStencilFormat);
    native.Flags = params.flags;
    native.FullScreen_RefreshRateInHz = params.fullScreenRefreshRateInHz;
    native.PresentationInterval = params.presentationInterval;
    return native;
}

// CreateDevice fills in what was left to it (the back buffer's size, format and count).
GfxPresentParams FromNativeParams(const D3DPRESENT_PARAMETERS& native) {
    // A fresh structure, not an update of the client's: callers assign it over their parameters as
    // a whole, so nothing the client had there survives unless it is copied below.
    GfxPresentParams params;
    params.backBufferWidth = native.BackBufferWidth;
    params.backBufferHeight = native.BackBufferHeight;
    params.backBufferFormat = static_cast<GfxFormat>(native.BackBufferFormat);
    params.backBufferCount = native.BackBufferCount;
    params.multiSampleType = static_cast<GfxMultiSample>(native.MultiSampleType);
    params.multiSampleQuality = native.MultiSampleQuality;
    params.swapEffect = static_cast<GfxSwapEffect>(native.SwapEffect);
    params.deviceWindow = FromHwnd(native.hDeviceWindow);
    params.windowed = native.Windowed != FALSE;
    params.enableAutoDepthStencil = native.EnableAutoDepthStencil != FALSE;
    params.autoDepthStencilFormat = static_cast<GfxFormat>(native.AutoDepthStencilFormat);
    params.flags = native.Flags;
    params.fullScreenRefreshRateInHz = native.FullScreen_RefreshRateInHz;
    params.presentationInterval = native.PresentationInterval;
    return params;
}

// SetTransform copies a Matrix byte for byte, so the sizes must agree. The check sees only the
// size: a change in the order of the elements would still compile and would send Direct3D a
// different matrix.
static_assert(sizeof(Matrix) == sizeof(D3DMATRIX), "Matrix has the bytes of D3DMATRIX");

// Wraps one native device and owns exactly one reference to it. The methods hold no state of their
// own: each converts its arguments, makes the native call and translates its HRESULT. The wrapper
// has no count of its own, so a single Release ends it.
class D3D9Device final : public GfxDevice {
  public:
    // Takes over the caller's reference to device.
    explicit D3D9Device(IDirect3DDevice9* device) : native(device) {}

    // A copy would hold the same native pointer without a reference of its own, and the two would
    // release it twice.
    D3D9Device(const D3D9Device&) = delete;
    D3D9Device& operator=(const D3D9Device&) = delete;

    GfxResult SetTransform(GfxTransformState state, const Matrix& matrix) override {
        // Copied into a native structure rather than cast, since reading a Matrix through a
        // D3DMATRIX pointer would break C++'s aliasing rules.
        D3DMATRIX nativeMatrix;
        std::memcpy(&nativeMatrix, &matrix, sizeof nativeMatrix);
        return TranslateD3DResult(
            native->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(state), &nativeMatrix));
    }

    GfxResult SetRenderState(GfxRenderState state, std::uint32_t value) override {
        return TranslateD3DResult(
            native->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value));
    }

    GfxResult SetSamplerState(std::uint32_t stage, GfxSamplerState type,
                              std::uint32_t value) override {
        return TranslateD3DResult(
            native->SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(type), value));
    }

    GfxResult SetFVF(std::uint32_t fvf) override { return TranslateD3DResult(native->SetFVF(fvf)); }

    GfxResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                            std::uint32_t usage, GfxFormat format, GfxPool pool,
                            GfxTexture** texture) override;

    // Only textures of this backend exist, so a GfxTexture here is always a D3D9Texture.
    GfxResult SetTexture(std::uint32_t stage, GfxTexture* texture) override {
        // A null texture is passed on as null, which unbinds whatever the stage held.
        IDirect3DTexture9* bound =
            texture != nullptr ? static_cast<D3D9Texture*>(texture)->Native() : nullptr;
        return TranslateD3DResult(native->SetTexture(stage, bound));
    }

    GfxResult DrawPrimitiveUP(GfxPrimitiveType type, std::uint32_t primitiveCount,
                              const void* vertexData, std::uint32_t vertexStride) override {
        return TranslateD3DResult(native->DrawPrimitiveUP(
            static_cast<D3DPRIMITIVETYPE>(type), primitiveCount, vertexData, vertexStride));
    }

    GfxResult Clear(std::uint32_t count, const GfxRect* rects, std::uint32_t flags,
                    std::uint32_t color, float z, std::uint32_t stencil) override;

    GfxResult BeginScene() override { return TranslateD3DResult(native->BeginScene()); }
    GfxResult EndScene() override { return TranslateD3DResult(native->EndScene()); }

    GfxResult Present(const GfxRect* sourceRect, const GfxRect* destRect,
                      WindowHandle destWindowOverride, const void* dirtyRegion) override;

    GfxResult TestCooperativeLevel() override {
        return TranslateD3DResult(native->TestCooperativeLevel());
    }

    GfxResult Reset(GfxPresentParams* params) override;

    std::uint32_t Release() override {
        // The count is taken into a local first, because no member may be touched after delete
        // this. It is Direct3D's count of the native device; the wrapper goes whatever the number
        // is, so its pointer must not be used again even when the result is not 0.
        ULONG remaining = native->Release();
        delete this;
        return remaining;
    }

  private:
    // Private, so that a device cannot live on the stack or be deleted as a D3D9Device, which
    // would skip the release of the native reference.
    ~D3D9Device() override = default;

    IDirect3DDevice9* native;
};

GfxResult D3D9Device::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                    std::uint32_t usage, GfxFormat format, GfxPool pool,
                                    GfxTexture** texture) {
    if (texture == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    *texture = nullptr;
    // Receives the new texture's one reference, which passes to the D3D9Texture made below. Until
    // then this function has to release it on any early return.
    IDirect3DTexture9* created = nullptr;
    GfxResult result = TranslateD3DResult(
        native->CreateTexture(width, height, levels, usage, static_cast<D3DFORMAT>(format),
                              static_cast<D3DPOOL>(pool), &created, nullptr));
    if (result != GFX_OK) {
        return result;
    }
    *texture = new (std::nothrow) D3D9Texture(created);
    // The nothrow new reports a lack of memory as null, so it can be returned as a result code. By
    // then the native texture exists with no owner, hence its release.
    if (*texture == nullptr) {
        created->Release();
        return GFX_ERR_OUT_OF_MEMORY;
    }
    return GFX_OK;
}

// The rectangles are copied into native ones that live until the call returns. Without rectangles,
// null goes to Direct3D with the count as given; a count of 0 then clears the whole viewport.
GfxResult D3D9Device::Clear(std::uint32_t count, const GfxRect* rects, std::uint32_t flags,
                            std::uint32_t color, float z, std::uint32_t stencil) {
    std::vector<D3DRECT> nativeRects;
    if (rects != nullptr) {
        nativeRects.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Both types hold two corners, not a corner and a size: 10, 20, 110, 70 is an area 100
            // wide and 50 high. The values are placed by position, so their order here matters.
            nativeRects.push_back(D3DRECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
        }
    }
    return TranslateD3DResult(native->Clear(count, rects != nullptr ? nativeRects.data() : nullptr,
                                            flags, color, z, stencil));
}

GfxResult D3D9Device::Present(const GfxRect* sourceRect, const GfxRect* destRect,
                              WindowHandle destWindowOverride, const void* dirtyRegion) {
    if (dirtyRegion != nullptr) {
        return GFX_ERR_INVALID_CALL; // no region type is offered, so none can be passed on
    }
    RECT source = {};
    RECT dest = {};
    if (sourceRect != nullptr) {
        source = ToNativeRect(*sourceRect);
    }
    if (destRect != nullptr) {
        dest = ToNativeRect(*destRect);
    }
    // A rectangle the client left out must arrive as null, which stands for the whole area. The
    // address of the zeroed local would name an empty rectangle instead.
    return TranslateD3DResult(native->Present(sourceRect != nullptr ? &source : nullptr,
                                              destRect != nullptr ? &dest : nullptr,
                                              ToHwnd(destWindowOverride), nullptr));
}

// Direct3D fills in the parameters it was left to choose, as CreateDevice does.
GfxResult D3D9Device::Reset(GfxPresentParams* params) {
    if (params == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    D3DPRESENT_PARAMETERS nativeParams = ToNativeParams(*params);
    // Direct3D refuses a reset while textures of its default pool exist, so the client releases
    // those first. The parameters are copied back before the result is returned, and so change on
    // failure too.
    GfxResult result = TranslateD3DResult(native->Reset(&nativeParams));
    *params = FromNativeParams(nativeParams);
    return result;
}

// Owns one reference to the native object and ends with its single Release, as D3D9Device does.
// Native devices keep their own reference to it, so the system may be released before the devices
// it made.
class D3D9System final : public GfxSystem {
  public:
    // Takes over the caller's reference to direct3D.
    explicit D3D9System(IDirect3D9* direct3D) : native(direct3D) {}

    D3D9System(const D3D9System&) = delete;
    D3D9System& operator=(const D3D9System&) = delete;

    GfxResult CreateDevice(std::uint32_t adapter, GfxDeviceType type, WindowHandle focusWindow,
                           std::uint32_t behaviorFlags, GfxPresentParams* params,
                           GfxDevice** device) override;

    std::uint32_t Release() override {
        ULONG remaining = native->Release();
        delete this;
        return remaining;
    }

  private:
    ~D3D9System() override = default;

    IDirect3D9* native;
};

GfxResult D3D9System::CreateDevice(std::uint32_t adapter, GfxDeviceType type,
                                   WindowHandle focusWindow, std::uint32_t behaviorFlags,
                                   GfxPresentParams* params, GfxDevice** device) {
    if (params == nullptr || device == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    *device = nullptr;
    // Direct3D works on this copy, and its contents go back to the client before the result is
    // looked at. After a failed call the parameters may therefore differ from what was passed in,
    // while *device is null.
    D3DPRESENT_PARAMETERS nativeParams = ToNativeParams(*params);
    IDirect3DDevice9* created = nullptr;
    GfxResult result = TranslateD3DResult(
        native->CreateDevice(adapter, static_cast<D3DDEVTYPE>(type), ToHwnd(focusWindow),
                             behaviorFlags, &nativeParams, &created));
    *params = FromNativeParams(nativeParams);
    if (result != GFX_OK) {
        return result;
    }
    *device = new (std::nothrow) D3D9Device(created);
    // Without a wrapper nobody would hold the native device, so it is released here, and the
    // client gets null with the error.
    if (*device == nullptr) {
        created->Release();
        return GFX_ERR_OUT_OF_MEMORY;
    }
    return GFX_OK;
}

} // namespace

// The caller owns the returned system and ends it with Release. Null means either that Direct3D
// does not support the given SDK version or that memory for the wrapper ran out; the two are not
// told apart.
GfxSystem* GfxCreateSystem(std::uint32_t sdkVersion) {
    IDirect3D9* direct3D = Direct3DCreate9(sdkVersion);
    if (direct3D == nullptr) {
        return nullptr;
    }
    GfxSystem* system = new (std::nothrow) D3D9System(direct3D);
    if (system == nullptr) {
        direct3D->Release();
    }
    return system;
}
