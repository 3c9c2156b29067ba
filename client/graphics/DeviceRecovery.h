#pragma once
// Bringing the run's d3dDevice (DeviceState.h) back after it was lost underneath the client (a
// locked screen, the secure desktop, a driver restart on Windows; a renderer reset on SDL), the
// same way on every backend.
//
// RenderFrame asks DeviceReadyForFrame before it draws and hands Present's result to
// NotePresentResult. Once Present has reported the device lost, frames are not drawn; each frame
// asks TestCooperativeLevel instead, resets the device with the presentation parameters it was
// created with as soon as it can be reset, and then sets again the states the scene set up at
// start-up (a reset returns them to their defaults). Drawing resumes in the first frame in which
// TestCooperativeLevel says the device is fine. The textures are not made again: they live in the
// managed pool, which survives a reset, and nothing of the client lives in the default pool.
//
// Main thread only, like all drawing. Whether the device is lost is kept in the run's DeviceState
// (deviceLost, DeviceState.h).

#include "platform/GraphicsDevice.h"

struct DeviceState;

// Whether this frame may be drawn: true while the device is not lost. While it is lost, asks
// TestCooperativeLevel once, resets the device when it answers GFX_ERR_DEVICE_NOT_RESET, and
// returns true only once it answers GFX_OK. A reset that fails is tried again in a later frame.
// A reset that succeeds keeps its parameters in device.presentParams.
bool DeviceReadyForFrame(DeviceState& device);

// Remembers a loss that Present reported (GFX_ERR_DEVICE_LOST or GFX_ERR_DEVICE_NOT_RESET); any
// other result leaves device.deviceLost as it is.
void NotePresentResult(DeviceState& device, GfxResult presentResult);
