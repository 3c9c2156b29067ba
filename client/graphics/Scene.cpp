// The fixed scene: see Scene.h.
#include "client/graphics/Scene.h"
#include "client/graphics/DeviceState.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Textures.h"

// NOLINTBEGIN(readability-identifier-naming)
const Vector4 cameraEye{400.0F, 300.0F, 10.0F, 1.0F};
const Vector4 cameraTarget{400.0F, 300.0F, 0.0F, 1.0F};
const Vector4 cameraUp{0.0F, 1.0F, 0.0F, 1.0F};
// NOLINTEND(readability-identifier-naming)

namespace {

// Fixed numbers, not the window's size: the scene is 800 x 600 units whatever the client area.
constexpr float SCENE_WIDTH = 800.0F;
constexpr float SCENE_HEIGHT = 600.0F;
// Depths are measured from the camera at z 10, so quads at z 0 lie at distance 10, between the
// near and far limits.
constexpr float NEAR_DISTANCE = 1.0F;
constexpr float FAR_DISTANCE = 100.0F;

struct TextureFile {
    const char* name;
    const char* path;
};

// The names are the keys the drawing code looks up, such as "blocks" in DrawCell, so a renamed
// entry must be renamed there too.
constexpr TextureFile TEXTURE_FILES[] = {
    {"background", "image/background.bmp"},
    {"blocks", "image/blocks.bmp"},
    {"state", "image/state.bmp"},
    {"font", "image/font.bmp"},
};

} // namespace

bool SetUpScene(DeviceState& device) {
    ApplySceneStates(*device.d3dDevice);
    device.viewMatrix = MakeViewMatrix();
    device.worldMatrix = IdentityMatrix();
    for (const TextureFile& file : TEXTURE_FILES) {
        // Registered also when the file fails to load: a lookup never misses.
        device.textures.emplace(file.name, LoadTexture(*device.d3dDevice, file.path));
    }
    return true;
}

void ApplySceneStates(GfxDevice& d3dDevice) {
    Matrix projection = MakeOrthoProjection(SCENE_WIDTH, SCENE_HEIGHT, NEAR_DISTANCE, FAR_DISTANCE);
    d3dDevice.SetTransform(GfxTransformState::TS_PROJECTION, projection);
    d3dDevice.SetRenderState(GfxRenderState::RS_LIGHTING, GFX_FALSE);
    d3dDevice.SetRenderState(GfxRenderState::RS_CULLMODE,
                             static_cast<std::uint32_t>(GfxCull::CULL_NONE));
}

// Depth maps to 0 at zNear and 1 at zFar: a point 10 units ahead has view z -10 and gets (10 - 1)
// / 99, about 0.09. With _44 at 1 and _34 at 0, w stays 1, so distance does not change size.
Matrix MakeOrthoProjection(float width, float height, float zNear, float zFar) {
    Matrix m{};
    m._11 = 2.0F / width;
    m._22 = 2.0F / height;
    m._33 = 1.0F / (zNear - zFar);
    m._43 = zNear / (zNear - zFar);
    m._44 = 1.0F;
    return m;
}

Matrix MakeViewMatrix() {
    Vector4 z = Normalise3(Subtract3(cameraEye, cameraTarget));
    Vector4 up = Normalise3(cameraUp);
    // The cross product has length 1 only because up and z are perpendicular unit vectors: (0, 1,
    // 0) and (0, 0, 1) give (1, 0, 0). A cameraUp leaning towards the view axis would shorten x,
    // and y with it.
    Vector4 x = Cross3(up, z); // not normalised again
    Vector4 y = Cross3(z, x);
    // The axes stand in the columns and the translation in the last row, here (-400, -300, -10).
    // Scene point (0, 0, 0) thus becomes (-400, -300, -10), which the projection takes to (-1,
    // -1), the bottom left corner.
    return Matrix{x.x,
                  y.x,
                  z.x,
                  0.0F,
                  x.y,
                  y.y,
                  z.y,
                  0.0F,
                  x.z,
                  y.z,
                  z.z,
                  0.0F,
                  -Dot3(x, cameraEye),
                  -Dot3(y, cameraEye),
                  -Dot3(z, cameraEye),
                  1.0F};
}
