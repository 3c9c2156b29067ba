// The fixed scene: its matrices, and the set-up calls and registry against the recording device.
#include "client/graphics/DeviceState.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/graphics/Textures.h"
#include "tests/client/graphics/GraphicsTestKit.h"

#include <gtest/gtest.h>

namespace {

// Checks the matrices of the scene by value, then runs the scene's set-up on a recording device.
// The set-up tests compare the calls sent to the device, the matrices kept in DeviceState and the
// textures registered by name, once without picture files and once with four small ones. The
// fixture opens the device before each test and closes it afterwards.
TEST(MakeViewMatrix, FixedCameraGivesIdentityMovedBackByTheEye) {
    EXPECT_EQ(MakeViewMatrix(), FixedViewMatrix());
}

TEST(MakeOrthoProjection, OneUnitPerPixelBetweenNearAndFar) {
    Matrix projection = MakeOrthoProjection(800, 600, 1, 100);
    Matrix expected{};
    // The scales are 2/800 and 2/600. Depth uses 1/(1 - 100) = -1/99 in both cells, so z = -1 maps
    // to 0 and z = -100 maps to 1.
    expected._11 = 0.0025F;
    expected._22 = 1.0F / 300.0F;
    expected._33 = -1.0F / 99.0F;
    expected._43 = -1.0F / 99.0F;
    expected._44 = 1.0F;
    EXPECT_EQ(projection, expected);
}

TEST(TranslateMatrix, AddsTheRowsScaledByTheOffsetToTheFourthRow) {
    EXPECT_EQ(TranslateMatrix(IdentityMatrix(), 490, 0, 0), Translation(490, 0));
    // The cells of the right well: its placement, then (5, 5) further.
    EXPECT_EQ(TranslateMatrix(Translation(490, 0), 5, 5, 0), Translation(495, 5));
    // Unequal scales show that the offset passes through the rows: 1 * 2 gives 2 in _41, where
    // adding the plain offset would give 1.
    Matrix scaled = IdentityMatrix();
    scaled._11 = 2.0F;
    scaled._22 = 3.0F;
    scaled._33 = 4.0F;
    Matrix moved = TranslateMatrix(scaled, 1, 1, 1);
    EXPECT_EQ(moved._41, 2.0F);
    EXPECT_EQ(moved._42, 3.0F);
    EXPECT_EQ(moved._43, 4.0F);
    EXPECT_EQ(moved._44, 1.0F);
}

class SetUpSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device = DeviceState{};
        OpenRecordingDevice(device);
        // Starts from a matrix other than the identity, so that finding the identity later proves
        // the set-up wrote it.
        device.worldMatrix = Translation(1, 2);
    }
    void TearDown() override { CloseRecordingDevice(device); }

    DeviceState device;
};

// In a folder without image/ every load fails; the four names are registered all the same.
TEST_F(SetUpSceneTest, SetsTheFixedStatesAndRegistersEveryNameWithoutFiles) {
    ScratchFolder empty;
    // Declared after the folder, so it is destroyed before the folder is.
    InFolder here(empty.Path());
    EXPECT_TRUE(SetUpScene(device));
    std::vector<GfxCall> expected = {
        ExpectTransform(GfxTransformState::TS_PROJECTION, MakeOrthoProjection(800, 600, 1, 100)),
        ExpectRenderState(GfxRenderState::RS_LIGHTING, 0),
        ExpectRenderState(GfxRenderState::RS_CULLMODE, 1),
    };
    // The exact count also rules out any texture creation, and it keeps the index in the loop
    // below within range.
    ASSERT_EQ(FakeGfxCalls().size(), expected.size()) << DescribeCalls(FakeGfxCalls(), expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(SameCall(FakeGfxCalls()[i], expected[i]))
            << DescribeCalls(FakeGfxCalls(), expected);
    }
    // The view and world matrices are checked in the state alone, as neither is among the expected
    // device calls.
    EXPECT_EQ(device.viewMatrix, FixedViewMatrix());
    EXPECT_EQ(device.worldMatrix, IdentityMatrix());
    ASSERT_EQ(device.textures.size(), 4U);
    for (const char* name : {"background", "blocks", "state", "font"}) {
        // The name must be present before at() is used, which throws for a missing key; a failed
        // load shows as a null texture under its name.
        ASSERT_EQ(device.textures.count(name), 1U) << name;
        EXPECT_EQ(device.textures.at(name), nullptr) << name;
    }
}

TEST_F(SetUpSceneTest, LoadsTheFourFilesInOrderUnderTheirNames) {
    ScratchFolder folder;
    // Each picture has a size of its own, so the size of a created texture tells which file it
    // came from. The byte counts follow from width, height and depth: 3 * 1 pixels at 24 bits need
    // 9 bytes.
    folder.Write(
        "image/background.bmp",
        MakeUncompressedBmp(Picture{3, 1, 24, std::vector<std::uint8_t>(9, 1)}, RedColourTable()));
    folder.Write(
        "image/blocks.bmp",
        MakeUncompressedBmp(Picture{8, 1, 24, std::vector<std::uint8_t>(24, 2)}, RedColourTable()));
    folder.Write(
        "image/state.bmp",
        MakeUncompressedBmp(Picture{1, 3, 32, std::vector<std::uint8_t>(12, 3)}, RedColourTable()));
    folder.Write(
        "image/font.bmp",
        MakeUncompressedBmp(Picture{4, 2, 8, std::vector<std::uint8_t>(8, 255)}, RedColourTable()));
    InFolder here(folder.Path());
    SetUpScene(device);
    std::vector<std::vector<std::uint32_t>> created;
    for (const GfxCall& call : FakeGfxCalls()) {
        if (call.kind == GfxCallKind::CREATE_TEXTURE) {
            created.push_back({call.args[0], call.args[1]});
        }
    }
    EXPECT_EQ(created, (std::vector<std::vector<std::uint32_t>>{{3, 1}, {8, 1}, {1, 3}, {4, 2}}));
    // The sizes above prove the order of loading; the serial numbers, counted from 1 in order of
    // creation, prove that each name leads to its own texture.
    EXPECT_EQ(FakeGfxTextureSerial(FindTexture(device.textures, "background")), 1);
    EXPECT_EQ(FakeGfxTextureSerial(FindTexture(device.textures, "blocks")), 2);
    EXPECT_EQ(FakeGfxTextureSerial(FindTexture(device.textures, "state")), 3);
    EXPECT_EQ(FakeGfxTextureSerial(FindTexture(device.textures, "font")), 4);
}

} // namespace
