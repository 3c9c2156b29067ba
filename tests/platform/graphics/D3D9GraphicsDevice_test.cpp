// Contract test of the graphics device on Direct3D 9, under wine on an X display: how Direct3D's
// results are translated, and a real device that cannot draw until it is reset.
//
// A windowed device is lost on Windows when the screen is locked or the secure desktop shows;
// wine loses only full-screen devices that way. What wine and Windows share is the state after a
// Reset that failed: the device then waits to be reset (TestCooperativeLevel answers
// D3DERR_DEVICENOTRESET) and Present fails with D3DERR_DEVICELOST, which is the state the client
// meets after a lock, once the user is back. That is the state these cases bring about. (wine
// crashes in DrawPrimitiveUP on a device whose Reset failed after it had drawn from memory, so no
// quad is drawn before the failed Reset here.)
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"
#include "platform/win32/D3D9Texture.h"
#include "tests/support/DeviceParams.h"

#include <gtest/gtest.h>

namespace {

TEST(TranslateD3DResult, EachFailureHasItsResultAndEverySuccessIsOk) {
    struct Case {
        const char* what;
        HRESULT native;
        GfxResult expected;
    };
    const Case cases[] = {
        {"D3D_OK", D3D_OK, GFX_OK},
        {"S_FALSE", S_FALSE, GFX_OK},
        {"D3DERR_DEVICELOST", D3DERR_DEVICELOST, GFX_ERR_DEVICE_LOST},
        {"D3DERR_DEVICENOTRESET", D3DERR_DEVICENOTRESET, GFX_ERR_DEVICE_NOT_RESET},
        {"D3DERR_INVALIDCALL", D3DERR_INVALIDCALL, GFX_ERR_INVALID_CALL},
        {"D3DERR_NOTAVAILABLE", D3DERR_NOTAVAILABLE, GFX_ERR_NOT_AVAILABLE},
        {"E_OUTOFMEMORY", E_OUTOFMEMORY, GFX_ERR_OUT_OF_MEMORY},
        {"D3DERR_OUTOFVIDEOMEMORY", D3DERR_OUTOFVIDEOMEMORY, GFX_ERR_OUT_OF_MEMORY},
        {"D3DERR_DRIVERINTERNALERROR", D3DERR_DRIVERINTERNALERROR, GFX_ERR_FAILED},
        {"E_FAIL", E_FAIL, GFX_ERR_FAILED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TranslateD3DResult(c.native), c.expected) << c.what;
    }
}

WndResult PassOn(WindowHandle window, std::uint32_t message, WndWParam wParam, WndLParam lParam) {
    return WndDefaultProc(window, message, wParam, lParam);
}

WindowHandle OpenWindow() {
    static bool registered = false;
    WndClass windowClass;
    windowClass.procedure = PassOn;
    windowClass.instance = WndGetModuleHandle();
    windowClass.className = "d3d9-device-test";
    if (!registered) {
        registered = WndRegisterClass(windowClass);
    }
    // A client area of 320 x 240 at (50, 50).
    constexpr std::uint32_t STYLE = WND_STYLE_BORDER | WND_STYLE_SYSMENU;
    WndRect rect{50, 50, 370, 290};
    WndAdjustRect(&rect, STYLE);
    WindowHandle window =
        WndCreate(0, windowClass.className, "d3d9-device-test", STYLE, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, windowClass.instance);
    if (!window.IsNull()) {
        WndShow(window, WND_SHOW_NORMAL);
    }
    return window;
}

class D3D9GraphicsDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        window = OpenWindow();
        ASSERT_FALSE(window.IsNull());
        system = GfxCreateSystem(GFX_SDK_VERSION);
        ASSERT_NE(system, nullptr);
        GfxPresentParams params = WindowedDeviceParams();
        ASSERT_EQ(system->CreateDevice(GFX_ADAPTER_DEFAULT, GfxDeviceType::DEVTYPE_HAL, window,
                                       GFX_CREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
                  GFX_OK);
    }
    void TearDown() override {
        if (device != nullptr) {
            device->Release();
        }
        if (system != nullptr) {
            system->Release();
        }
        if (!window.IsNull()) {
            WndDefaultProc(window, WND_MSG_CLOSE, 0, 0);
        }
    }

    GfxResult PresentFrame() {
        device->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0x00141414, 1.0F, 0);
        device->BeginScene();
        device->EndScene();
        return device->Present(nullptr, nullptr, WindowHandle{}, nullptr);
    }

    // A frame of one quad drawn from memory with the texture, as the client draws its cells.
    GfxResult DrawTexturedFrame(GfxTexture* texture) {
        const float quad[20] = {0, 0, 0, 0, 1, 30, 0, 0, 1, 1, 0, 30, 0, 0, 0, 30, 30, 0, 1, 0};
        device->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0x00141414, 1.0F, 0);
        EXPECT_EQ(device->BeginScene(), GFX_OK);
        EXPECT_EQ(device->SetFVF(GFX_FVF_XYZ | GFX_FVF_TEX1), GFX_OK);
        EXPECT_EQ(device->SetTexture(0, texture), GFX_OK);
        EXPECT_EQ(device->DrawPrimitiveUP(GfxPrimitiveType::PT_TRIANGLESTRIP, 2, quad, 20), GFX_OK);
        EXPECT_EQ(device->EndScene(), GFX_OK);
        return device->Present(nullptr, nullptr, WindowHandle{}, nullptr);
    }

    WindowHandle window;
    GfxSystem* system = nullptr;
    GfxDevice* device = nullptr;
};

// Direct3D refuses a Reset while a default-pool resource exists and then waits to be reset;
// a Reset after the resource is gone brings the device back.
TEST_F(D3D9GraphicsDevice, DeviceThatWaitsToBeResetIsLostUntilItsReset) {
    EXPECT_EQ(device->TestCooperativeLevel(), GFX_OK);
    EXPECT_EQ(PresentFrame(), GFX_OK);

    GfxTexture* defaultPool = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, GfxFormat::FMT_A8R8G8B8, GfxPool::POOL_DEFAULT,
                                    &defaultPool),
              GFX_OK);
    GfxPresentParams params = WindowedDeviceParams();
    EXPECT_EQ(device->Reset(&params), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->TestCooperativeLevel(), GFX_ERR_DEVICE_NOT_RESET);
    EXPECT_EQ(PresentFrame(), GFX_ERR_DEVICE_LOST);
    EXPECT_EQ(device->TestCooperativeLevel(), GFX_ERR_DEVICE_NOT_RESET);

    defaultPool->Release();
    params = WindowedDeviceParams();
    EXPECT_EQ(device->Reset(&params), GFX_OK);
    EXPECT_EQ(params.backBufferWidth, 320U); // filled in from the client area, as CreateDevice does
    EXPECT_EQ(params.backBufferHeight, 240U);
    EXPECT_EQ(device->TestCooperativeLevel(), GFX_OK);
    EXPECT_EQ(PresentFrame(), GFX_OK);
}

// The client's own path: textured quads drawn from memory, a reset, and the same quads again with
// the texture made before the reset (managed textures survive it).
TEST_F(D3D9GraphicsDevice, ManagedTextureDrawsBeforeAndAfterAReset) {
    GfxTexture* managed = nullptr;
    ASSERT_EQ(
        device->CreateTexture(4, 4, 1, 0, GfxFormat::FMT_A8R8G8B8, GfxPool::POOL_MANAGED, &managed),
        GFX_OK);
    EXPECT_EQ(DrawTexturedFrame(managed), GFX_OK);
    GfxPresentParams params = WindowedDeviceParams();
    ASSERT_EQ(device->Reset(&params), GFX_OK);
    GfxLockedRect locked;
    EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), GFX_OK);
    EXPECT_EQ(managed->UnlockRect(0), GFX_OK);
    EXPECT_EQ(DrawTexturedFrame(managed), GFX_OK);
    device->SetTexture(0, nullptr);
    managed->Release();
}

} // namespace
