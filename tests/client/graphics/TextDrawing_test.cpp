// A line of text drawn against the recording device: the world matrix, the glyph sheet and one
// quad per glyph, spaces left out; nothing at all without a sheet.
#include "client/graphics/DeviceState.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/TextDrawing.h"
#include "tests/client/graphics/GraphicsTestKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int FONT = 2; // the serial number of the sheet as the fixture creates it

class TextDrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device = DeviceState{};
        OpenRecordingDevice(device);
        for (const char* name : {"state", "font"}) {
            GfxTexture* texture = nullptr;
            device.d3dDevice->CreateTexture(256, 256, 1, 0, GfxFormat::FMT_A8R8G8B8,
                                            GfxPool::POOL_MANAGED, &texture);
            device.textures.emplace(name, texture);
        }
        device.worldMatrix = Translation(490, 0); // left by the drawing of the opponent's well
        FakeGfxClearCalls();
    }
    void TearDown() override { CloseRecordingDevice(device); }

    DeviceState device;
};

void ExpectCalls(const std::vector<GfxCall>& expected) {
    const std::vector<GfxCall>& actual = FakeGfxCalls();
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        same = SameCall(actual[i], expected[i]);
    }
    EXPECT_TRUE(same) << DescribeCalls(actual, expected);
}

TEST_F(TextDrawingTest, EachGlyphIsOneQuadOfTheSheetAndSpacesAreLeftOut) {
    DrawTextLine(*device.d3dDevice, device, TextLine{.text = "A b", .x = 100, .y = 200});
    ExpectCalls({
        ExpectTransform(GfxTransformState::TS_WORLD, IdentityMatrix()),
        ExpectSetTexture(FONT),
        // 'A': cell 33, column 1 of row 2
        ExpectDraw({99.5F, 200.5F, 0, 0.0625F, 0.375F, 115.5F, 200.5F, 0, 0.125F, 0.375F,
                    99.5F, 232.5F, 0, 0.0625F, 0.25F,  115.5F, 232.5F, 0, 0.125F, 0.25F}),
        // 'b', two cells further: cell 66, column 2 of row 4
        ExpectDraw({131.5F, 200.5F, 0, 0.125F, 0.625F, 147.5F, 200.5F, 0, 0.1875F, 0.625F,
                    131.5F, 232.5F, 0, 0.125F, 0.5F,   147.5F, 232.5F, 0, 0.1875F, 0.5F}),
    });
    EXPECT_EQ(device.worldMatrix, IdentityMatrix());
}

TEST_F(TextDrawingTest, CentredScaledLineDrawsAroundItsMiddle) {
    DrawTextLine(
        *device.d3dDevice, device,
        TextLine{.text = "OK", .x = 400, .y = 100, .scale = 0.5F, .align = TextAlign::CENTRE});
    ExpectCalls({
        ExpectTransform(GfxTransformState::TS_WORLD, IdentityMatrix()),
        ExpectSetTexture(FONT),
        // 'O': cell 47, column 15 of row 2; the line is 16 units wide from 392
        ExpectDraw({391.5F, 100.5F, 0, 0.9375F, 0.375F, 399.5F, 100.5F, 0, 1.0F, 0.375F,
                    391.5F, 116.5F, 0, 0.9375F, 0.25F,  399.5F, 116.5F, 0, 1.0F, 0.25F}),
        // 'K': cell 43, column 11 of row 2
        ExpectDraw({399.5F, 100.5F, 0, 0.6875F, 0.375F, 407.5F, 100.5F, 0, 0.75F, 0.375F,
                    399.5F, 116.5F, 0, 0.6875F, 0.25F,  407.5F, 116.5F, 0, 0.75F, 0.25F}),
    });
}

TEST_F(TextDrawingTest, LineOfSpacesBindsTheSheetButDrawsNothing) {
    DrawTextLine(*device.d3dDevice, device, TextLine{.text = "   ", .x = 10, .y = 10});
    ExpectCalls({
        ExpectTransform(GfxTransformState::TS_WORLD, IdentityMatrix()),
        ExpectSetTexture(FONT),
    });
}

// A missing or unreadable font.bmp is registered without a texture: the frame is left exactly
// as it was, with no white boxes where the glyphs would be.
TEST_F(TextDrawingTest, WithoutSheetNothingIsDrawnAndNothingIsSet) {
    device.textures["font"] = nullptr;
    DrawTextLine(*device.d3dDevice, device, TextLine{.text = "Waiting", .x = 10, .y = 10});
    ExpectCalls({});
    EXPECT_EQ(device.worldMatrix, Translation(490, 0));
}

TEST_F(TextDrawingTest, UnregisteredSheetDrawsNothing) {
    device.textures.erase("font");
    DrawTextLine(*device.d3dDevice, device, TextLine{.text = "Waiting", .x = 10, .y = 10});
    ExpectCalls({});
}

} // namespace
