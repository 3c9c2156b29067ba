// The choice of the renderer and the life of the device against the recording graphics fake.
#include "client/graphics/DeviceState.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/Renderer.h"
#include "platform/fake/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Runs the renderer's start-up and release against a fake that records graphics calls, then
// compares the recorded calls and the device state with what is expected. The fixture gives each
// test a blank DeviceState and a fresh fake. A test that needs failures scripts them before it
// starts the renderer. The release tests start the renderer first and clear the record, so that
// only the calls of the release are counted.
constexpr WindowHandle FOCUS_WINDOW{7};

class Renderer : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fake's record and script are shared by all tests, so they are reset here; the calls
        // and scripted failures of an earlier test would otherwise upset the counts.
        FakeGfxReset();
        device = DeviceState{};
        window = FOCUS_WINDOW;
    }

    DeviceState device;
    WindowHandle window = FOCUS_WINDOW;

    // Filters the record by kind and keeps the order of the calls, so a test can count or index
    // one kind whatever was recorded between. The result holds copies.
    static std::vector<GfxCall> CallsOf(GfxCallKind kind) {
        std::vector<GfxCall> found;
        for (const GfxCall& call : FakeGfxCalls()) {
            if (call.kind == kind) {
                found.push_back(call);
            }
        }
        return found;
    }
};

// Every field the device is made with: windowed, discarded swaps, one back buffer in the display
// format, a 24-bit depth and 8-bit stencil buffer; the rest zero.
void ExpectWindowedParams(const GfxPresentParams& params) {
    EXPECT_TRUE(params.windowed);
    EXPECT_EQ(params.swapEffect, GfxSwapEffect::SWAPEFFECT_DISCARD);
    EXPECT_EQ(params.backBufferFormat, GfxFormat::FMT_UNKNOWN);
    EXPECT_EQ(params.backBufferCount, 1U);
    EXPECT_TRUE(params.enableAutoDepthStencil);
    EXPECT_EQ(params.autoDepthStencilFormat, GfxFormat::FMT_D24S8);
    EXPECT_EQ(params.multiSampleType, GfxMultiSample::MULTISAMPLE_NONE);
    // In Direct3D 9 a zero width and height in windowed mode take the size of the window's client
    // area, and a null device window means the focus window is used.
    EXPECT_EQ(params.backBufferWidth, 0U);
    EXPECT_EQ(params.backBufferHeight, 0U);
    EXPECT_EQ(params.multiSampleQuality, 0U);
    EXPECT_TRUE(params.deviceWindow.IsNull());
    EXPECT_EQ(params.flags, 0U);
    EXPECT_EQ(params.fullScreenRefreshRateInHz, 0U);
    EXPECT_EQ(params.presentationInterval, 0U);
}

TEST_F(Renderer, SelectRendererCopiesTheNameAndCreatesTheDevice) {
    EXPECT_TRUE(SelectRenderer(device, window));
    EXPECT_STREQ(device.rendererName, "dx9");
    EXPECT_NE(device.direct3D, nullptr);
    EXPECT_NE(device.d3dDevice, nullptr);
    // An assertion rather than an expectation: the next lines index the first call, which must
    // exist.
    ASSERT_GE(FakeGfxCalls().size(), 1U);
    EXPECT_EQ(FakeGfxCalls()[0].kind, GfxCallKind::CREATE_SYSTEM);
    EXPECT_EQ(FakeGfxCalls()[0].args, std::vector<std::uint32_t>{32});
    ExpectWindowedParams(device.presentParams);
}

// Hardware with hardware, mixed and software vertex processing, then the reference device; the
// first that is made ends the attempts.
TEST_F(Renderer, DeviceAttemptsComeInOrderWithTheSameParameters) {
    const std::vector<std::vector<std::uint32_t>> attempts = {
        {0, 1, 0x40}, {0, 1, 0x80}, {0, 1, 0x20}, {0, 2, 0x20}};
    // With 2 failures the third attempt succeeds, so 3 calls are recorded; with 4 failures nothing
    // is made and the count stays at 4, as there is no fifth attempt.
    for (std::size_t failures = 0; failures <= 4; ++failures) {
        // GoogleTest calls SetUp once per test, so each round calls it again to drop the calls,
        // the script and the device of the round before.
        SetUp();
        FakeGfxScriptToFollow().createDeviceResults.assign(failures, GFX_ERR_NOT_AVAILABLE);
        bool made = InitDirect3D(device, window);
        EXPECT_EQ(made, failures < 4) << failures << " failures";
        EXPECT_EQ(device.d3dDevice != nullptr, failures < 4) << failures << " failures";
        std::vector<GfxCall> tried = CallsOf(GfxCallKind::CREATE_DEVICE);
        // Stops the test on a wrong count, which also keeps the index into the four attempts below
        // within range.
        ASSERT_EQ(tried.size(), std::min<std::size_t>(failures + 1, 4)) << failures;
        for (std::size_t i = 0; i < tried.size(); ++i) {
            EXPECT_EQ(tried[i].args, attempts[i]) << "attempt " << i + 1;
            EXPECT_EQ(tried[i].window.value, FOCUS_WINDOW.value) << "attempt " << i + 1;
            ExpectWindowedParams(tried[i].params);
        }
    }
}

TEST_F(Renderer, NoGraphicsSystemMeansNoDeviceAttempt) {
    FakeGfxScriptToFollow().failCreateSystem = true;
    EXPECT_FALSE(SelectRenderer(device, window));
    EXPECT_EQ(device.direct3D, nullptr);
    EXPECT_TRUE(CallsOf(GfxCallKind::CREATE_DEVICE).empty());
}

// Without a window (its creation failed) every attempt fails, and the start-up ends.
TEST_F(Renderer, NoWindowMakesEveryAttemptFail) {
    window = WindowHandle{};
    EXPECT_FALSE(SelectRenderer(device, window));
    EXPECT_EQ(CallsOf(GfxCallKind::CREATE_DEVICE).size(), 4U);
    EXPECT_NE(device.direct3D, nullptr); // kept on this path
}

TEST_F(Renderer, OnlyDx9InAnyCaseCreatesADevice) {
    struct Case {
        const char* name;
        bool ready;
        const char* nameAfter;
    };
    // The third field is the name left in the device. The case of the letters is kept as given,
    // and opengl and dx10 are stored although they create nothing, while dx11 leaves the name
    // empty.
    const Case cases[] = {
        {"dx9", true, "dx9"},        {"DX9", true, "DX9"},
        {"Dx9", true, "Dx9"},        {"opengl", false, "opengl"},
        {"OpenGL", false, "OpenGL"}, {"dx10", false, "dx10"},
        {"dx11", false, ""},         {"", false, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(SelectRendererNamed(device, window, c.name), c.ready) << c.name;
        EXPECT_STREQ(device.rendererName, c.nameAfter) << c.name;
        EXPECT_EQ(device.d3dDevice != nullptr, c.ready) << c.name;
        // A refused name must not even create the graphics system, so the count is 0 and not
        // merely a missing device.
        EXPECT_EQ(CallsOf(GfxCallKind::CREATE_SYSTEM).size(), c.ready ? 1U : 0U) << c.name;
    }
}

TEST_F(Renderer, ReleaseGivesBackTheDeviceThenTheSystem) {
    ASSERT_TRUE(SelectRenderer(device, window));
    // Both pointers are saved because the release nulls the fields, and the reference counts are
    // asked for afterwards.
    GfxDevice* made = device.d3dDevice;
    GfxSystem* system = device.direct3D;
    FakeGfxClearCalls();
    ReleaseGraphics(device);
    ASSERT_EQ(FakeGfxCalls().size(), 2U);
    EXPECT_EQ(FakeGfxCalls()[0].kind, GfxCallKind::DEVICE_RELEASE);
    EXPECT_EQ(FakeGfxCalls()[1].kind, GfxCallKind::SYSTEM_RELEASE);
    EXPECT_EQ(FakeGfxReferences(made), 0U);
    EXPECT_EQ(FakeGfxReferences(system), 0U);
    EXPECT_EQ(device.d3dDevice, nullptr);
    EXPECT_EQ(device.direct3D, nullptr);
}

TEST_F(Renderer, ReleaseAfterFailedAttemptsGivesBackTheSystemOnly) {
    // Four failures use up every attempt, which leaves a system without a device; the release must
    // then skip the null device.
    FakeGfxScriptToFollow().createDeviceResults.assign(4, GFX_ERR_NOT_AVAILABLE);
    ASSERT_FALSE(SelectRenderer(device, window));
    FakeGfxClearCalls();
    ReleaseGraphics(device);
    ASSERT_EQ(FakeGfxCalls().size(), 1U);
    EXPECT_EQ(FakeGfxCalls()[0].kind, GfxCallKind::SYSTEM_RELEASE);
}

TEST_F(Renderer, ReleaseUnderAnotherRendererNameReleasesNothing) {
    ASSERT_TRUE(SelectRenderer(device, window));
    // Only the name changes while both pointers stay set, which shows that the release is decided
    // by the name and not by the pointers.
    std::strcpy(device.rendererName, "opengl");
    FakeGfxClearCalls();
    ReleaseGraphics(device);
    EXPECT_TRUE(FakeGfxCalls().empty());
    EXPECT_NE(device.d3dDevice, nullptr);
}

} // namespace
