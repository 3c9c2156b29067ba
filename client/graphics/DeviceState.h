#pragma once
// What the client keeps for its graphics device: the graphics system and the device (made and
// released by Renderer.h), the renderer chosen, the presentation parameters, whether the device is
// lost, the scene's matrices and the texture registry.
//
// The run owns one DeviceState and hands it to every graphics call, on the main thread only. It is
// set up in one place: SelectRenderer fills rendererName and presentParams as it makes the device,
// SetUpScene the matrices and the registry; a reset of the device keeps it and writes
// presentParams again (DeviceRecovery.h). A fresh one has no device, an empty name, zero
// parameters, a device not lost, identity matrices and an empty registry.

#include "client/graphics/Renderer.h"
#include "client/graphics/Textures.h"
#include "platform/GraphicsDevice.h"
#include "platform/Matrix.h"

struct DeviceState {
    // The graphics system and the device drawn on: null until InitDirect3D makes them, and again
    // after ReleaseGraphics.
    GfxSystem* direct3D = nullptr;
    GfxDevice* d3dDevice = nullptr;
    // The active renderer name: empty until SelectRenderer copies RENDERER_NAME into it.
    char rendererName[RENDERER_NAME_SIZE] = {};
    // The presentation parameters the device was made with (all zero until then).
    GfxPresentParams presentParams{};
    // True from a Present that reported the device lost until TestCooperativeLevel says it is
    // fine.
    bool deviceLost = false;
    // Made by SetUpScene; the frame drawing sets viewMatrix every frame and rewrites worldMatrix
    // before each draw.
    Matrix viewMatrix = IdentityMatrix();
    Matrix worldMatrix = IdentityMatrix();
    TextureRegistry textures;
};
