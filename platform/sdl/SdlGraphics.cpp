// The graphics device on SDL2's renderer.
#include "platform/GraphicsDevice.h"

GfxSystem* GfxCreateSystem(std::uint32_t sdkVersion) {
    (void)sdkVersion;
    return nullptr;
}
