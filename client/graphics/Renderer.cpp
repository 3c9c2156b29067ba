// The choice of the graphics back-end and the life of the graphics device.
#include "client/graphics/Renderer.h"
#include "client/graphics/DeviceState.h"
#include "client/graphics/EqualsIgnoringCase.h"

#include <cstring>

namespace {

// Picks a graphics back-end by name, then creates and later releases the graphics system and its
// device, all kept in the caller's DeviceState. The name is stored first, and only one name leads
// on to device creation, which walks a list of settings until one succeeds. The stored name also
// steers the end: the release compares it again, so it must stay unchanged in between or nothing
// is released.
void CopyName(char (&rendererName)[RENDERER_NAME_SIZE], const char* name) {
    std::strncpy(rendererName, name, RENDERER_NAME_SIZE - 1);
    // strncpy writes no terminator when the name has 15 or more characters, so the last byte is
    // set here; longer names are cut to 15.
    rendererName[RENDERER_NAME_SIZE - 1] = '\0';
}

struct DeviceAttempt {
    GfxDeviceType type;
    std::uint32_t behaviorFlags;
};

// Hardware first, with ever less of the vertex work on the hardware; the reference device last.
constexpr DeviceAttempt DEVICE_ATTEMPTS[] = {
    {GfxDeviceType::DEVTYPE_HAL, GFX_CREATE_HARDWARE_VERTEXPROCESSING},
    {GfxDeviceType::DEVTYPE_HAL, GFX_CREATE_MIXED_VERTEXPROCESSING},
    {GfxDeviceType::DEVTYPE_HAL, GFX_CREATE_SOFTWARE_VERTEXPROCESSING},
    {GfxDeviceType::DEVTYPE_REF, GFX_CREATE_SOFTWARE_VERTEXPROCESSING},
};

} // namespace

GfxPresentParams WindowedPresentParams() {
    // The braces leave the back buffer's width and height at zero, which in windowed mode makes
    // Direct3D take the size of the window's client area.
    GfxPresentParams params{};
    params.windowed = true;
    params.swapEffect = GfxSwapEffect::SWAPEFFECT_DISCARD;
    params.backBufferFormat = GfxFormat::FMT_UNKNOWN;
    params.backBufferCount = 1;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = GfxFormat::FMT_D24S8;
    params.multiSampleType = GfxMultiSample::MULTISAMPLE_NONE;
    return params;
}

bool SelectRenderer(DeviceState& device, WindowHandle window) {
    return SelectRendererNamed(device, window, RENDERER_NAME);
}

bool SelectRendererNamed(DeviceState& device, WindowHandle window, const char* name) {
    CopyName(device.rendererName, name);
    if (EqualsIgnoringCase(name, "opengl")) {
        return false; // no such back-end in this system
    }
    if (EqualsIgnoringCase(name, "dx9")) {
        return InitDirect3D(device, window);
    }
    if (EqualsIgnoringCase(name, "dx10")) {
        return false; // no such back-end in this system
    }
    // Only an unknown name is wiped; "opengl" and "dx10" stay stored although the call returns
    // false.
    device.rendererName[0] = '\0';
    return false;
}

bool InitDirect3D(DeviceState& device, WindowHandle window) {
    device.direct3D = GfxCreateSystem(GFX_SDK_VERSION);
    if (device.direct3D == nullptr) {
        return false;
    }
    device.presentParams = WindowedPresentParams();
    for (const DeviceAttempt& attempt : DEVICE_ATTEMPTS) {
        // The first success ends the loop, so the order of DEVICE_ATTEMPTS is the order of
        // preference.
        if (device.direct3D->CreateDevice(GFX_ADAPTER_DEFAULT, attempt.type, window,
                                          attempt.behaviorFlags, &device.presentParams,
                                          &device.d3dDevice) == GFX_OK) {
            return true;
        }
    }
    return false;
}

void ReleaseGraphics(DeviceState& device) {
    if (!EqualsIgnoringCase(device.rendererName, "dx9")) {
        return;
    }
    // The device goes before the system that created it. Each pointer is tested by itself, which
    // covers an InitDirect3D that made the system but no device, and the nulls make a repeated
    // call do nothing.
    if (device.d3dDevice != nullptr) {
        device.d3dDevice->Release();
        device.d3dDevice = nullptr;
    }
    if (device.direct3D != nullptr) {
        device.direct3D->Release();
        device.direct3D = nullptr;
    }
}
