// Contract test of the graphics device on the SDL backend: real devices of both types drawing
// into a real window, read back from the renderer and, after Present, from the screen.
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"
#include "tests/platform/TestWindow.h"
#include "tests/support/DeviceParams.h"
#include "tests/support/XvfbServer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr std::uint32_t CLEAR_COLOUR = 0x00141414;
constexpr std::uint32_t RGB_CLEAR = 0x141414;
constexpr std::uint32_t STRIDE = 20;

struct Vertex {
    float x, y, z, u, v;
};

// A quad in scene units (origin bottom-left, y up) showing the whole texture upright.
struct Quad {
    Vertex corners[4];
};

Quad MakeQuad(float left, float bottom, float right, float top) {
    return Quad{{{left, bottom, 0, 0, 1},
                 {right, bottom, 0, 1, 1},
                 {left, top, 0, 0, 0},
                 {right, top, 0, 1, 0}}};
}

// The scene the client sets up: one unit per pixel, camera 10 units in front of the plane z = 0.
Matrix PixelProjection() {
    Matrix m{};
    m._11 = 2.0F / WIDTH;
    m._22 = 2.0F / HEIGHT;
    m._33 = 1.0F / (1.0F - 100.0F);
    m._43 = 1.0F / (1.0F - 100.0F);
    m._44 = 1.0F;
    return m;
}

Matrix CameraView() {
    Matrix m = IdentityMatrix();
    m._41 = -400.0F;
    m._42 = -300.0F;
    m._43 = -10.0F;
    return m;
}

Matrix Translation(float x, float y) {
    Matrix m = IdentityMatrix();
    m._41 = x;
    m._42 = y;
    return m;
}

const char* TypeName(GfxDeviceType type) {
    return type == GfxDeviceType::DEVTYPE_HAL ? "Hal" : "Ref";
}

class SdlGraphicsDevice : public ::testing::TestWithParam<GfxDeviceType> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureXDisplay());
        window = OpenTestWindow("device-test", 50, 50, WIDTH, HEIGHT);
        ASSERT_FALSE(window.IsNull());
        system = GfxCreateSystem(GFX_SDK_VERSION);
        ASSERT_NE(system, nullptr);
        GfxPresentParams params = WindowedDeviceParams();
        ASSERT_EQ(system->CreateDevice(GFX_ADAPTER_DEFAULT, GetParam(), window,
                                       GFX_CREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
                  GFX_OK)
            << SDL_GetError();
        SetSceneStates();
    }

    // The states the client's scene sets up, and its vertex format.
    void SetSceneStates() {
        device->SetTransform(GfxTransformState::TS_PROJECTION, PixelProjection());
        device->SetTransform(GfxTransformState::TS_VIEW, CameraView());
        device->SetRenderState(GfxRenderState::RS_LIGHTING, GFX_FALSE);
        device->SetRenderState(GfxRenderState::RS_CULLMODE,
                               static_cast<std::uint32_t>(GfxCull::CULL_NONE));
        device->SetFVF(GFX_FVF_XYZ | GFX_FVF_TEX1);
    }

    void TearDown() override {
        for (GfxTexture* texture : textures) {
            texture->Release();
        }
        if (device != nullptr) {
            device->Release();
        }
        if (system != nullptr) {
            system->Release();
        }
    }

    // A texture of width x height texels given as 0xAARRGGBB, written row by row at the pitch.
    GfxTexture* MakeTexture(int width, int height, const std::vector<std::uint32_t>& argb) {
        GfxTexture* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(static_cast<std::uint32_t>(width),
                                        static_cast<std::uint32_t>(height), 0, 0,
                                        GfxFormat::FMT_A8R8G8B8, GfxPool::POOL_MANAGED, &texture),
                  GFX_OK);
        if (texture == nullptr) {
            return nullptr;
        }
        textures.push_back(texture);
        GfxLockedRect locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), GFX_OK);
        EXPECT_GE(locked.pitch, width * 4);
        for (int row = 0; row < height; ++row) {
            auto* line = static_cast<std::uint8_t*>(locked.bits) +
                         static_cast<std::ptrdiff_t>(row) * locked.pitch;
            std::memcpy(line,
                        &argb[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)],
                        static_cast<std::size_t>(width) * 4);
        }
        EXPECT_EQ(texture->UnlockRect(0), GFX_OK);
        return texture;
    }

    void Draw(const Quad& quad, GfxTexture* texture, float x = 0, float y = 0) {
        device->SetTransform(GfxTransformState::TS_WORLD, Translation(x, y));
        device->SetTexture(0, texture);
        EXPECT_EQ(device->DrawPrimitiveUP(GfxPrimitiveType::PT_TRIANGLESTRIP, 2, &quad, STRIDE),
                  GFX_OK);
    }

    void SetFilter(GfxTextureFilter filter) {
        for (GfxSamplerState state :
             {GfxSamplerState::SAMP_MAGFILTER, GfxSamplerState::SAMP_MINFILTER,
              GfxSamplerState::SAMP_MIPFILTER}) {
            device->SetSamplerState(0, state, static_cast<std::uint32_t>(filter));
        }
    }

    void SetAlphaTest(bool enabled) {
        device->SetRenderState(GfxRenderState::RS_ALPHATESTENABLE, enabled ? GFX_TRUE : GFX_FALSE);
        device->SetRenderState(GfxRenderState::RS_ALPHAFUNC,
                               static_cast<std::uint32_t>(GfxCompare::CMP_GREATER));
        device->SetRenderState(GfxRenderState::RS_ALPHAREF, 1);
    }

    void BeginFrame() {
        ASSERT_EQ(
            device->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, CLEAR_COLOUR, 1.0F, 0),
            GFX_OK);
        ASSERT_EQ(device->BeginScene(), GFX_OK);
    }

    // Ends the scene and reads the back buffer back as 0xRRGGBB per pixel, top row first.
    void EndFrame() {
        ASSERT_EQ(device->EndScene(), GFX_OK);
        SDL_Renderer* renderer =
            SDL_GetRenderer(SDL_GetWindowFromID(static_cast<Uint32>(window.value)));
        ASSERT_NE(renderer, nullptr);
        pixels.assign(static_cast<std::size_t>(WIDTH) * HEIGHT, 0);
        ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                       WIDTH * 4),
                  0)
            << SDL_GetError();
    }

    // The colour at a pixel of the client area, x from the left, y from the top.
    std::uint32_t Pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * WIDTH + static_cast<std::size_t>(x)] & 0xFFFFFF;
    }

    WindowHandle window;
    GfxSystem* system = nullptr;
    GfxDevice* device = nullptr;
    std::vector<GfxTexture*> textures;
    std::vector<std::uint32_t> pixels;
};

TEST_P(SdlGraphicsDevice, ClearFillsTheWholeTargetWithTheColour) {
    BeginFrame();
    EndFrame();
    for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}}) {
        EXPECT_EQ(Pixel(x, y), RGB_CLEAR) << x << "," << y;
    }
}

// The client's background quad: 310 x 600 at the scene origin, image upright.
TEST_P(SdlGraphicsDevice, TexturedQuadCoversItsPixelsWithTheImageUpright) {
    GfxTexture* corners = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    SetFilter(GfxTextureFilter::TEXF_POINT);
    BeginFrame();
    Draw(MakeQuad(0, 0, 310, 600), corners);
    EndFrame();
    EXPECT_EQ(Pixel(0, 0), 0xFF0000U);     // top-left texel at the top-left corner
    EXPECT_EQ(Pixel(309, 0), 0x00FF00U);   // top-right
    EXPECT_EQ(Pixel(0, 599), 0x0000FFU);   // bottom-left
    EXPECT_EQ(Pixel(309, 599), 0xFFFFFFU); // bottom-right
    EXPECT_EQ(Pixel(310, 0), RGB_CLEAR);
    EXPECT_EQ(Pixel(310, 599), RGB_CLEAR);
}

// Exact edges are a promise of the hardware device only: SDL's software renderer, behind the
// reference device, places triangle edges to half a pixel and may lose the last column.
class SdlHardwareDevice : public SdlGraphicsDevice {};

// A cell at column 0 of the bottom storage row, drawn through a world translation of (5, 5):
// pixels 5 to 34 from the left and 565 to 594 from the top.
TEST_P(SdlHardwareDevice, WorldTranslationPlacesTheQuadOnExactPixels) {
    GfxTexture* white = MakeTexture(1, 1, {0xFFFFFFFF});
    BeginFrame();
    Draw(MakeQuad(0, 0, 30, 30), white, 5, 5);
    EndFrame();
    EXPECT_EQ(Pixel(5, 565), 0xFFFFFFU);
    EXPECT_EQ(Pixel(34, 594), 0xFFFFFFU);
    EXPECT_EQ(Pixel(4, 580), RGB_CLEAR);
    EXPECT_EQ(Pixel(35, 580), RGB_CLEAR);
    EXPECT_EQ(Pixel(20, 564), RGB_CLEAR);
    EXPECT_EQ(Pixel(20, 595), RGB_CLEAR);
}

// Four texels of alpha 0, 1, 2 and 255, each 100 pixels wide; the sample points are texel centres,
// so linear filtering gives each texel's own value there.
TEST_P(SdlGraphicsDevice, AlphaTestDropsTexelsWithAlphaZeroAndOne) {
    GfxTexture* bands = MakeTexture(4, 1, {0x00FF0000, 0x0100FF00, 0x020000FF, 0xFFFFFF00});
    SetFilter(GfxTextureFilter::TEXF_LINEAR);
    struct Case {
        bool alphaTest;
        std::uint32_t expected[4];
    };
    for (const Case& c : {Case{true, {RGB_CLEAR, RGB_CLEAR, 0x0000FF, 0xFFFF00}},
                          Case{false, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}}}) {
        SetAlphaTest(c.alphaTest);
        BeginFrame();
        Draw(MakeQuad(0, 0, 400, 100), bands);
        EndFrame();
        for (int band = 0; band < 4; ++band) {
            EXPECT_EQ(Pixel(band * 100 + 50, 550), c.expected[band])
                << "band " << band << (c.alphaTest ? " with" : " without") << " the alpha test";
        }
    }
}

TEST_P(SdlGraphicsDevice, LaterQuadsCoverEarlierOnesWhereTheirTexelsPass) {
    GfxTexture* red = MakeTexture(1, 1, {0xFFFF0000});
    GfxTexture* green = MakeTexture(1, 1, {0xFF00FF00});
    GfxTexture* seeThrough = MakeTexture(2, 1, {0x000000FF, 0xFF0000FF});
    SetFilter(GfxTextureFilter::TEXF_POINT);
    SetAlphaTest(true);
    BeginFrame();
    Draw(MakeQuad(0, 0, 200, 200), red);
    Draw(MakeQuad(100, 100, 300, 300), green);
    Draw(MakeQuad(0, 0, 400, 400), seeThrough); // left half transparent, right half blue
    EndFrame();
    EXPECT_EQ(Pixel(50, 550), 0xFF0000U);  // only the red quad
    EXPECT_EQ(Pixel(150, 450), 0x00FF00U); // red and green overlap: green
    EXPECT_EQ(Pixel(250, 350), 0x0000FFU); // green under the blue half
    EXPECT_EQ(Pixel(190, 250), RGB_CLEAR); // under the transparent half, outside both quads
}

// With lighting off and no vertex colour, an untextured quad shows opaque white.
TEST_P(SdlGraphicsDevice, QuadWithoutTextureIsOpaqueWhite) {
    SetAlphaTest(true);
    BeginFrame();
    Draw(MakeQuad(0, 0, 100, 100), nullptr);
    EndFrame();
    EXPECT_EQ(Pixel(50, 550), 0xFFFFFFU);
}

TEST_P(SdlGraphicsDevice, LinearFilteringBlendsNeighbouringTexelsAndPointDoesNot) {
    GfxTexture* blackWhite = MakeTexture(2, 1, {0xFF000000, 0xFFFFFFFF});
    for (GfxTextureFilter filter : {GfxTextureFilter::TEXF_LINEAR, GfxTextureFilter::TEXF_POINT}) {
        SetFilter(filter);
        BeginFrame();
        Draw(MakeQuad(0, 0, 200, 100), blackWhite);
        EndFrame();
        std::uint32_t grey = Pixel(100, 550) & 0xFF;
        if (filter == GfxTextureFilter::TEXF_LINEAR) {
            EXPECT_GT(grey, 64U);
            EXPECT_LT(grey, 192U);
        } else {
            EXPECT_TRUE(grey == 0 || grey == 255) << grey;
        }
    }
}

// The quads are wound counter-clockwise on the screen, so the device's default culling (of
// counter-clockwise triangles) hides them, which is why the client turns culling off.
TEST_P(SdlGraphicsDevice, CullModeDecidesWhetherCounterClockwiseQuadsShow) {
    GfxTexture* white = MakeTexture(1, 1, {0xFFFFFFFF});
    struct Case {
        GfxCull cull;
        std::uint32_t expected;
    };
    for (const Case& c : {Case{GfxCull::CULL_CCW, RGB_CLEAR}, Case{GfxCull::CULL_CW, 0xFFFFFF},
                          Case{GfxCull::CULL_NONE, 0xFFFFFF}}) {
        device->SetRenderState(GfxRenderState::RS_CULLMODE, static_cast<std::uint32_t>(c.cull));
        BeginFrame();
        Draw(MakeQuad(0, 0, 100, 100), white);
        EndFrame();
        EXPECT_EQ(Pixel(50, 550), c.expected) << "cull mode " << static_cast<int>(c.cull);
    }
}

TEST_P(SdlGraphicsDevice, DrawingAndPresentingOutOfSceneOrderFail) {
    Quad quad = MakeQuad(0, 0, 10, 10);
    EXPECT_EQ(device->DrawPrimitiveUP(GfxPrimitiveType::PT_TRIANGLESTRIP, 2, &quad, STRIDE),
              GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->EndScene(), GFX_ERR_INVALID_CALL);
    ASSERT_EQ(device->BeginScene(), GFX_OK);
    EXPECT_EQ(device->BeginScene(), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->Present(nullptr, nullptr, WindowHandle{}, nullptr), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->EndScene(), GFX_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, WindowHandle{}, nullptr), GFX_OK);
}

// The colour at a point of the screen, as ImageMagick reads it from the X server.
std::uint32_t ScreenPixel(int x, int y) {
    std::string text = RunCommand("import -window root -crop 1x1+" + std::to_string(x) + "+" +
                                  std::to_string(y) + " -depth 8 txt:-");
    std::size_t hash = text.rfind('#'); // the pixel's line comes after a comment line
    return hash == std::string::npos
               ? 0xDEADBEEF
               : static_cast<std::uint32_t>(std::stoul(text.substr(hash + 1, 6), nullptr, 16));
}

TEST_P(SdlGraphicsDevice, PresentShowsTheFrameInTheWindowOnTheScreen) {
    GfxTexture* white = MakeTexture(1, 1, {0xFFFFFFFF});
    BeginFrame();
    Draw(MakeQuad(0, 0, 310, 600), white);
    ASSERT_EQ(device->EndScene(), GFX_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, WindowHandle{}, nullptr), GFX_OK);
    // The client area starts at (50, 50) of the screen.
    EXPECT_TRUE(PumpUntil([] { return ScreenPixel(50 + 100, 50 + 300) == 0xFFFFFFU; }, 5000))
        << std::hex << ScreenPixel(50 + 100, 50 + 300);
    EXPECT_EQ(ScreenPixel(50 + 500, 50 + 300), RGB_CLEAR);
}

// After the user closed the window the frame loop may still draw one frame; that must do no
// harm, and the window's last remains go with the device.
TEST_P(SdlGraphicsDevice, DrawingAfterTheWindowIsClosedIsHarmless) {
    GfxTexture* white = MakeTexture(1, 1, {0xFFFFFFFF});
    auto windowId = static_cast<Uint32>(window.value);
    WndDefaultProc(window, WND_MSG_CLOSE, 0, 0);
    BeginFrame();
    Draw(MakeQuad(0, 0, 310, 600), white);
    EXPECT_EQ(device->EndScene(), GFX_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, WindowHandle{}, nullptr), GFX_OK);
    EXPECT_NE(SDL_GetWindowFromID(windowId), nullptr);

    for (GfxTexture* texture : textures) {
        texture->Release();
    }
    textures.clear();
    EXPECT_EQ(device->Release(), 0U);
    device = nullptr;
    EXPECT_EQ(SDL_GetWindowFromID(windowId), nullptr);
}

// SDL tells of a reset of its renderer only by an event, as its Direct3D renderers do after a
// lost or removed device of their own. The device is lost from then until its Reset, which
// returns every state to its default, and a texture still shows its texels afterwards (after a
// device reset from SDL textures made again from them).
TEST_P(SdlGraphicsDevice, RendererResetLosesTheDeviceUntilItIsReset) {
    struct Case {
        const char* what;
        Uint32 event;
    };
    for (Case c : {Case{"targets reset", SDL_RENDER_TARGETS_RESET},
                   Case{"device reset", SDL_RENDER_DEVICE_RESET}}) {
        SCOPED_TRACE(c.what);
        GfxTexture* red = MakeTexture(1, 1, {0xFFFF0000});
        BeginFrame();
        Draw(MakeQuad(0, 0, 100, 100), red);
        ASSERT_EQ(device->EndScene(), GFX_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, WindowHandle{}, nullptr), GFX_OK);
        EXPECT_EQ(device->TestCooperativeLevel(), GFX_OK);

        SDL_Event event{};
        event.type = c.event;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        BeginFrame();
        Draw(MakeQuad(0, 0, 100, 100), red);
        ASSERT_EQ(device->EndScene(), GFX_OK);
        EXPECT_EQ(device->Present(nullptr, nullptr, WindowHandle{}, nullptr), GFX_ERR_DEVICE_LOST);
        EXPECT_EQ(device->TestCooperativeLevel(), GFX_ERR_DEVICE_NOT_RESET);
        EXPECT_EQ(device->TestCooperativeLevel(), GFX_ERR_DEVICE_NOT_RESET);

        GfxPresentParams params = WindowedDeviceParams();
        ASSERT_EQ(device->Reset(&params), GFX_OK);
        EXPECT_EQ(device->TestCooperativeLevel(), GFX_OK);

        // With the default states (no vertex format, the projection and view of the identity,
        // counter-clockwise quads culled) the quad is not drawn.
        Quad quad = MakeQuad(0, 0, 100, 100);
        BeginFrame();
        device->SetTexture(0, red);
        EXPECT_EQ(device->DrawPrimitiveUP(GfxPrimitiveType::PT_TRIANGLESTRIP, 2, &quad, STRIDE),
                  GFX_ERR_INVALID_CALL);
        device->SetFVF(GFX_FVF_XYZ | GFX_FVF_TEX1);
        Draw(quad, red);
        EndFrame();
        EXPECT_EQ(Pixel(50, 550), RGB_CLEAR);
        EXPECT_EQ(device->Present(nullptr, nullptr, WindowHandle{}, nullptr), GFX_OK);

        SetSceneStates();
        BeginFrame();
        Draw(quad, red);
        EndFrame();
        EXPECT_EQ(Pixel(50, 550), 0xFF0000U);
        EXPECT_EQ(device->Present(nullptr, nullptr, WindowHandle{}, nullptr), GFX_OK);
    }
}

// As on Direct3D: no reset inside a scene, nor while a texture of the default pool exists, and a
// device whose Reset failed is lost until a Reset succeeds.
TEST_P(SdlGraphicsDevice, FailedResetLeavesTheDeviceLostUntilAResetSucceeds) {
    GfxPresentParams params = WindowedDeviceParams();
    ASSERT_EQ(device->BeginScene(), GFX_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->Reset(&params), GFX_ERR_INVALID_CALL);
    ASSERT_EQ(device->EndScene(), GFX_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), GFX_OK);

    GfxTexture* defaultPool = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, GfxFormat::FMT_A8R8G8B8, GfxPool::POOL_DEFAULT,
                                    &defaultPool),
              GFX_OK);
    EXPECT_EQ(device->Reset(&params), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->TestCooperativeLevel(), GFX_ERR_DEVICE_NOT_RESET);
    BeginFrame();
    ASSERT_EQ(device->EndScene(), GFX_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, WindowHandle{}, nullptr), GFX_ERR_DEVICE_LOST);
    defaultPool->Release();
    EXPECT_EQ(device->Reset(&params), GFX_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), GFX_OK);

    GfxPresentParams fullScreen = WindowedDeviceParams();
    fullScreen.windowed = false;
    EXPECT_EQ(device->Reset(&fullScreen), GFX_ERR_NOT_AVAILABLE);
    EXPECT_EQ(device->TestCooperativeLevel(), GFX_ERR_DEVICE_NOT_RESET);
    EXPECT_EQ(device->Reset(&params), GFX_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), GFX_OK);
}

INSTANTIATE_TEST_SUITE_P(BothDeviceTypes, SdlGraphicsDevice,
                         ::testing::Values(GfxDeviceType::DEVTYPE_HAL, GfxDeviceType::DEVTYPE_REF),
                         [](const auto& param) { return std::string(TypeName(param.param)); });

INSTANTIATE_TEST_SUITE_P(HardwareOnly, SdlHardwareDevice,
                         ::testing::Values(GfxDeviceType::DEVTYPE_HAL),
                         [](const auto& param) { return std::string(TypeName(param.param)); });

class SdlGraphicsSystem : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(EnsureXDisplay()); }
};

TEST_F(SdlGraphicsSystem, OnlyTheKnownInterfaceVersionGivesASystem) {
    EXPECT_EQ(GfxCreateSystem(31), nullptr);
    GfxSystem* system = GfxCreateSystem(GFX_SDK_VERSION);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->Release(), 0U);
}

TEST_F(SdlGraphicsSystem, CreateDeviceRefusesWhatItCannotServe) {
    WindowHandle window = OpenTestWindow("refusals", 50, 50, 200, 100);
    ASSERT_FALSE(window.IsNull());
    GfxSystem* system = GfxCreateSystem(GFX_SDK_VERSION);
    ASSERT_NE(system, nullptr);
    GfxPresentParams fullScreen = WindowedDeviceParams();
    fullScreen.windowed = false;
    GfxPresentParams windowed = WindowedDeviceParams();
    struct Case {
        const char* what;
        WindowHandle focus;
        std::uint32_t flags;
        GfxPresentParams params;
        GfxResult expected;
    };
    const Case cases[] = {
        {"no window", WindowHandle{}, GFX_CREATE_SOFTWARE_VERTEXPROCESSING, windowed,
         GFX_ERR_INVALID_CALL},
        {"two processing flags", window,
         GFX_CREATE_SOFTWARE_VERTEXPROCESSING | GFX_CREATE_HARDWARE_VERTEXPROCESSING, windowed,
         GFX_ERR_INVALID_CALL},
        {"no processing flag", window, 0, windowed, GFX_ERR_INVALID_CALL},
        {"full screen", window, GFX_CREATE_SOFTWARE_VERTEXPROCESSING, fullScreen,
         GFX_ERR_NOT_AVAILABLE},
    };
    for (Case c : cases) {
        GfxDevice* device = reinterpret_cast<GfxDevice*>(1);
        EXPECT_EQ(system->CreateDevice(GFX_ADAPTER_DEFAULT, GfxDeviceType::DEVTYPE_HAL, c.focus,
                                       c.flags, &c.params, &device),
                  c.expected)
            << c.what;
        EXPECT_EQ(device, nullptr) << c.what;
    }
    system->Release();
}

} // namespace
