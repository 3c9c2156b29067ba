// Bringing the graphics device back after a loss: see DeviceRecovery.h.
#include "client/graphics/DeviceRecovery.h"
#include "client/graphics/DeviceState.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"

namespace {

// The parameters the start-up created the device with, not those CreateDevice filled in: a zero
// back-buffer size and an unknown format then follow the window and the display as they are now,
// which may have changed while the device was lost.
bool ResetDevice(DeviceState& device) {
    GfxPresentParams params = WindowedPresentParams();
    if (device.d3dDevice->Reset(&params) != GFX_OK) {
        return false;
    }
    device.presentParams = params;
    ApplySceneStates(*device.d3dDevice);
    return true;
}

} // namespace

bool DeviceReadyForFrame(DeviceState& device) {
    if (!device.deviceLost) {
        return true;
    }
    switch (device.d3dDevice->TestCooperativeLevel()) {
    case GFX_OK:
        device.deviceLost = false;
        return true;
    case GFX_ERR_DEVICE_NOT_RESET:
        // Drawing waits for the next frame's answer, so that a device lost again at once is
        // never drawn into.
        ResetDevice(device);
        return false;
    default:
        return false; // still lost, or failing: the game runs on unseen and asks again
    }
}

void NotePresentResult(DeviceState& device, GfxResult presentResult) {
    if (presentResult == GFX_ERR_DEVICE_LOST || presentResult == GFX_ERR_DEVICE_NOT_RESET) {
        device.deviceLost = true;
    }
}
