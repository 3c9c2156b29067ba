#pragma once
// The fixed scene: an orthographic projection of one unit per pixel, a fixed camera, the render
// states that never change, and the world matrix that the frame drawing rewrites before each draw.
// Scene units are pixels of the client area, origin at its bottom-left corner, y upwards.
//
// SetUpScene runs once during start-up, on the main thread, after the device exists (Renderer.h);
// the matrices and the textures it makes are kept in the run's DeviceState (DeviceState.h).

#include "client/graphics/Transforms.h"
#include "platform/GraphicsDevice.h"
#include "platform/Matrix.h"

// The camera, fixed at program start: 10 units in front of the middle of the 800 x 600 scene.
// Named as the rest of the client knows them, although they are constants.
// NOLINTBEGIN(readability-identifier-naming)
extern const Vector4 cameraEye;    // (400, 300, 10, 1)
extern const Vector4 cameraTarget; // (400, 300, 0, 1)
extern const Vector4 cameraUp;     // (0, 1, 0, 1)
// NOLINTEND(readability-identifier-naming)

struct DeviceState;

// Sets the states of ApplySceneStates on device.d3dDevice, makes device.viewMatrix and the identity
// device.worldMatrix, and loads the four textures into device.textures (Textures.h). Always
// true.
bool SetUpScene(DeviceState& device);

// Sets on d3dDevice the states that hold for the life of the device: the projection (800 x 600,
// near 1, far 100), lighting off and culling off. Called by SetUpScene, and again after every
// reset of the device (DeviceRecovery.h), which returns them to their defaults.
void ApplySceneStates(GfxDevice& d3dDevice);

// The right-handed orthographic projection of a width x height view centred on the view axis.
Matrix MakeOrthoProjection(float width, float height, float zNear, float zFar);

// The right-handed look-at matrix of the camera above.
Matrix MakeViewMatrix();
