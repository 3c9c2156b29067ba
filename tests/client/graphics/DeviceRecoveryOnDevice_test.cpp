// The client's recovery from a lost graphics device, on the real device of this build in the
// client's own window on a private display: the SDL device under Xvfb, Direct3D 9 under wine.
//
// Neither X nor wine can lock the screen, so the loss is brought about the way both devices share
// with Windows: a Reset that fails while a default-pool texture is held leaves the device waiting
// to be reset, Present failing, which is where a locked screen leaves the client once the user is
// back. The first frame is drawn into the device that waits to be reset, as the frame during
// which the screen is locked is.
#include "client/graphics/DeviceRecovery.h"
#include "client/graphics/DeviceState.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/RenderFrame.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "shared/ManualClock.h"
#include "shared/ZoneInfo.h"

#include <gtest/gtest.h>

namespace {

// 15 ms pass with every reading of the frame clock.
ManualClock handClock{ManualClock::Sleeps::KEEP_TIME};

TEST(DeviceRecoveryOnDevice, ClientDrawsAgainOnceTheLostDeviceCanBeReset) {
    WindowState window;
    DeviceState device;
    FrameClock frameClock; // the start banner's clock
    MatchInfo viewMatch{};
    ASSERT_TRUE(CreateMainWindow(window, window.windowWidth, window.windowHeight));
    ASSERT_TRUE(SelectRenderer(device, window.mainWindow));
    SetUpScene(device); // no image/ here: the quads are drawn untextured
    viewMatch.records[0] = MakeEmptyZoneInfo(0, 1, ZONE_PLAYING);
    viewMatch.records[1] = MakeEmptyZoneInfo(1, 1, ZONE_PLAYING);
    handClock.StepEachReading(std::chrono::milliseconds(15));
    SetFrameClock(frameClock, handClock);

    // Before the first frame: wine crashes in a draw from memory on a device whose Reset failed
    // after it had drawn from memory.
    GfxTexture* held = nullptr;
    ASSERT_EQ(device.d3dDevice->CreateTexture(4, 4, 1, 0, GfxFormat::FMT_A8R8G8B8,
                                              GfxPool::POOL_DEFAULT, &held),
              GFX_OK);
    GfxPresentParams params = WindowedPresentParams();
    ASSERT_EQ(device.d3dDevice->Reset(&params), GFX_ERR_INVALID_CALL);

    RenderFrame(device, frameClock, viewMatch);
    EXPECT_TRUE(device.deviceLost) << "Present reports the loss";
    RenderFrame(device, frameClock, viewMatch);
    EXPECT_TRUE(device.deviceLost) << "no reset while the default-pool texture is held";
    EXPECT_EQ(device.d3dDevice->TestCooperativeLevel(), GFX_ERR_DEVICE_NOT_RESET);

    held->Release();
    RenderFrame(device, frameClock, viewMatch);
    EXPECT_TRUE(device.deviceLost) << "reset; the drawing waits for the next frame";
    EXPECT_EQ(device.d3dDevice->TestCooperativeLevel(), GFX_OK);
    for (int frame = 0; frame < 3; ++frame) {
        RenderFrame(device, frameClock, viewMatch);
        EXPECT_FALSE(device.deviceLost) << "frame " << frame << " after the reset";
    }
    ReleaseGraphics(device);
}

} // namespace
