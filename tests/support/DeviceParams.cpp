/*
 * Overrides six fields of a default GfxPresentParams; any other field keeps its default, so
 * callers can adjust the returned copy.
 */
#include "tests/support/DeviceParams.h"

GfxPresentParams WindowedDeviceParams() {
    GfxPresentParams params;
    params.windowed = true;
    params.swapEffect = GfxSwapEffect::SWAPEFFECT_DISCARD;
    params.backBufferFormat = GfxFormat::FMT_UNKNOWN;
    params.backBufferCount = 1;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = GfxFormat::FMT_D24S8;
    return params;
}
