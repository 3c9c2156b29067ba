// A lost graphics device, scripted on the recording device: the frames while it is lost draw
// nothing and ask TestCooperativeLevel, the reset uses the start-up's presentation parameters and
// sets the start-up's states again, and the frame after is the frame of a fresh start-up.
#include "client/graphics/DeviceRecovery.h"
#include "client/graphics/DeviceState.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/RenderFrame.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/graphics/Textures.h"
#include "shared/ManualClock.h"
#include "shared/ZoneInfo.h"
#include "tests/client/graphics/GraphicsTestKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int BACKGROUND = 1; // texture serial numbers, in the order the scene loads them

// The frame clock, moved on by hand.
ManualClock handClock{ManualClock::Sleeps::KEEP_TIME};

void AdvanceMs(std::int64_t milliseconds) {
    handClock.Advance(std::chrono::milliseconds(milliseconds));
}

const GfxResult LOST = GFX_ERR_DEVICE_LOST;
const GfxResult NOT_RESET = GFX_ERR_DEVICE_NOT_RESET;

// What a fresh start-up sets on the device before the textures are loaded: the projection of
// 800 x 600 scene units between the distances 1 and 100, lighting off, culling off.
std::vector<GfxCall> StartUpStates() {
    Matrix projection{0.0025F,       0, 0, 0, 0, 1.0F / 300.0F, 0, 0, 0, 0, -1.0F / 99.0F, 0, 0, 0,
                      -1.0F / 99.0F, 1};
    return {ExpectTransform(GfxTransformState::TS_PROJECTION, projection),
            ExpectCall(GfxCallKind::SET_RENDER_STATE, {137, 0}),
            ExpectCall(GfxCallKind::SET_RENDER_STATE, {22, 1})};
}

std::vector<GfxCall> WellBackground(float x) {
    return {ExpectTransform(GfxTransformState::TS_WORLD, Translation(x, 0)),
            ExpectSetTexture(BACKGROUND),
            ExpectDraw({0, 0, 0, 0, 1, 310, 0, 0, 1, 1, 0, 600, 0, 0, 0, 310, 600, 0, 1, 0}),
            ExpectTransform(GfxTransformState::TS_WORLD, Translation(x + 5, 5))};
}

std::vector<GfxCall> Join(std::initializer_list<std::vector<GfxCall>> parts) {
    std::vector<GfxCall> joined;
    for (const std::vector<GfxCall>& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// A whole frame of two empty wells after the start banner's time, worldAtStart being what the
// frame before left in device.worldMatrix.
std::vector<GfxCall> EmptyWellsFrame(const Matrix& worldAtStart) {
    GfxCall clear = ExpectCall(GfxCallKind::CLEAR, {0, 3, 0x00141414, 0});
    clear.z = 1.0F;
    return Join({
        {clear, ExpectCall(GfxCallKind::BEGIN_SCENE, {}),
         ExpectTransform(GfxTransformState::TS_VIEW, FixedViewMatrix()),
         ExpectTransform(GfxTransformState::TS_WORLD, worldAtStart),
         ExpectCall(GfxCallKind::SET_FVF, {0x102}),
         ExpectCall(GfxCallKind::SET_SAMPLER_STATE, {0, 5, 2}),
         ExpectCall(GfxCallKind::SET_SAMPLER_STATE, {0, 6, 2}),
         ExpectCall(GfxCallKind::SET_SAMPLER_STATE, {0, 7, 2}),
         ExpectCall(GfxCallKind::SET_RENDER_STATE, {15, 1}),
         ExpectCall(GfxCallKind::SET_RENDER_STATE, {25, 5}),
         ExpectCall(GfxCallKind::SET_RENDER_STATE, {24, 1})},
        WellBackground(0),
        WellBackground(490),
        {ExpectCall(GfxCallKind::SET_RENDER_STATE, {15, 0}), ExpectCall(GfxCallKind::END_SCENE, {}),
         ExpectCall(GfxCallKind::PRESENT, {0, 0, 0, 0})},
    });
}

const GfxCall ASK = ExpectCall(GfxCallKind::TEST_COOPERATIVE_LEVEL, {});
const GfxCall RESET = ExpectCall(GfxCallKind::RESET, {});

void ExpectCalls(const std::vector<GfxCall>& actual, const std::vector<GfxCall>& expected,
                 const char* frame) {
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        same = SameCall(actual[i], expected[i]);
    }
    EXPECT_TRUE(same) << frame << ":\n" << DescribeCalls(actual, expected);
}

// The parameters the start-up creates the device with, written out.
void ExpectStartUpParams(const GfxPresentParams& params) {
    EXPECT_EQ(params.backBufferWidth, 0U);
    EXPECT_EQ(params.backBufferHeight, 0U);
    EXPECT_EQ(params.backBufferFormat, GfxFormat::FMT_UNKNOWN);
    EXPECT_EQ(params.backBufferCount, 1U);
    EXPECT_EQ(params.multiSampleType, GfxMultiSample::MULTISAMPLE_NONE);
    EXPECT_EQ(params.swapEffect, GfxSwapEffect::SWAPEFFECT_DISCARD);
    EXPECT_TRUE(params.deviceWindow.IsNull());
    EXPECT_TRUE(params.windowed);
    EXPECT_TRUE(params.enableAutoDepthStencil);
    EXPECT_EQ(params.autoDepthStencilFormat, GfxFormat::FMT_D24S8);
    EXPECT_EQ(params.flags, 0U);
    EXPECT_EQ(params.presentationInterval, 0U);
}

class DeviceRecoveryTest : public ::testing::Test {
  protected:
    // A start-up as the client makes it, with three small pictures to load.
    void SetUp() override {
        FakeGfxReset();
        device = DeviceState{};
        ASSERT_TRUE(InitDirect3D(device, window));
        FakeGfxClearCalls();
        ScratchFolder folder;
        std::vector<std::uint8_t> grey(std::size_t{12}, 0x80); // 2 x 2 pixels of 3 bytes
        for (const char* name : {"background", "blocks", "state"}) {
            folder.Write(std::string("image/") + name + ".bmp",
                         MakeUncompressedBmp(Picture{2, 2, 24, grey}, RedColourTable()));
        }
        {
            InFolder here(folder.Path());
            SetUpScene(device);
        }
        std::vector<GfxCall> startUp(FakeGfxCalls().begin(), FakeGfxCalls().begin() + 3);
        ExpectCalls(startUp, StartUpStates(), "start-up");
        viewMatch.records[0] = MakeEmptyZoneInfo(0, 1, ZONE_PLAYING);
        viewMatch.records[1] = MakeEmptyZoneInfo(1, 1, ZONE_PLAYING);
        SetFrameClock(frameClock, handClock);
    }
    void TearDown() override { CloseRecordingDevice(device); }

    // One frame after the start banner's time; the calls it made.
    std::vector<GfxCall> Frame(std::int64_t ticks = 5000) {
        AdvanceMs(ticks);
        FakeGfxClearCalls();
        RenderFrame(device, frameClock, viewMatch);
        return FakeGfxCalls();
    }

    const WindowHandle window{1};
    DeviceState device;
    FrameClock frameClock; // the start banner's clock
    MatchInfo viewMatch{};
};

// Present reports the loss; the device then answers lost twice, can be reset once, and is fine
// after the reset. No texture is made again: they are in the managed pool.
TEST_F(DeviceRecoveryTest, LostDeviceIsResetAndDrawsAsAfterAFreshStartUp) {
    GfxScript& script = FakeGfxScriptToFollow();
    script.presentResults = {LOST};
    script.cooperativeLevelResults = {LOST, LOST, NOT_RESET, GFX_OK};

    ExpectCalls(Frame(), EmptyWellsFrame(IdentityMatrix()), "the frame whose Present fails");
    EXPECT_TRUE(device.deviceLost);
    ExpectCalls(Frame(), {ASK}, "first frame while lost");
    ExpectCalls(Frame(), {ASK}, "second frame while lost");

    std::vector<GfxCall> resetFrame = Frame();
    ExpectCalls(resetFrame, Join({{ASK, RESET}, StartUpStates()}), "the frame that resets");
    ASSERT_GE(resetFrame.size(), 2U);
    ExpectStartUpParams(resetFrame[1].params);
    EXPECT_TRUE(device.deviceLost);

    ExpectCalls(Frame(), Join({{ASK}, EmptyWellsFrame(Translation(495, 5))}),
                "the first frame after the reset");
    EXPECT_FALSE(device.deviceLost);
    ExpectCalls(Frame(), EmptyWellsFrame(Translation(495, 5)), "the frame after that");
}

// Reset can fail, for example when the device is lost again meanwhile; no state is set then,
// and the reset is tried again as soon as the device says it can be.
TEST_F(DeviceRecoveryTest, FailedResetIsTriedAgainInALaterFrame) {
    GfxScript& script = FakeGfxScriptToFollow();
    script.presentResults = {LOST};
    script.cooperativeLevelResults = {NOT_RESET, LOST, NOT_RESET, GFX_OK};
    script.resetResults = {LOST};

    Frame();
    ExpectCalls(Frame(), {ASK, RESET}, "the frame whose reset fails");
    ExpectCalls(Frame(), {ASK}, "lost again");
    ExpectCalls(Frame(), Join({{ASK, RESET}, StartUpStates()}), "the frame that resets");
    ExpectCalls(Frame(), Join({{ASK}, EmptyWellsFrame(Translation(495, 5))}),
                "the first frame after the reset");
}

// Only a lost device stops the drawing; any other failure of Present is not examined.
TEST_F(DeviceRecoveryTest, OnlyALossReportedByPresentStopsTheDrawing) {
    struct Case {
        GfxResult presentResult;
        bool asksNextFrame;
    };
    const Case cases[] = {{LOST, true},
                          {NOT_RESET, true},
                          {GFX_ERR_FAILED, false},
                          {GFX_ERR_INVALID_CALL, false},
                          {GFX_ERR_OUT_OF_MEMORY, false}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        FakeGfxScriptToFollow().presentResults = {c.presentResult};
        FakeGfxScriptToFollow().cooperativeLevelResults = {LOST};
        Frame();
        std::vector<GfxCall> next = Frame();
        ASSERT_FALSE(next.empty());
        EXPECT_EQ(next.front().kind == GfxCallKind::TEST_COOPERATIVE_LEVEL, c.asksNextFrame)
            << "Present result " << c.presentResult;
        EXPECT_EQ(next.size() == 1, c.asksNextFrame) << "Present result " << c.presentResult;
    }
}

// The start banner's four seconds count from the program start, also while nothing is shown: a
// client whose device comes back after them shows no start banner.
TEST_F(DeviceRecoveryTest, StartBannerTimeRunsOnWhileTheDeviceIsLost) {
    FakeGfxScriptToFollow().presentResults = {LOST};
    FakeGfxScriptToFollow().cooperativeLevelResults = {LOST, LOST, LOST, GFX_OK};
    Frame(1000); // drawn with the start banner; Present fails
    EXPECT_TRUE(frameClock.startBannerShown);
    for (int frame = 0; frame < 3; ++frame) {
        Frame(1000);
    }
    EXPECT_FLOAT_EQ(frameClock.elapsedSeconds, 4.0F);
    EXPECT_FALSE(frameClock.startBannerShown);
    ExpectCalls(Frame(500), Join({{ASK}, EmptyWellsFrame(Translation(25, 300))}),
                "the first frame after the loss");
}

} // namespace
