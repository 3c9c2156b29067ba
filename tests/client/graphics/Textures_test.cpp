// LoadTexture: the extension test, the conversion of each pixel size into texels, and the
// failures, with real BMP files read by the real image reader into the recording device.
#include "client/graphics/Renderer.h"
#include "client/graphics/Textures.h"
#include "tests/client/graphics/GraphicsTestKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class LoadTextureTest : public ::testing::Test {
  protected:
    void SetUp() override { OpenRecordingDevice(device); }
    void TearDown() override { CloseRecordingDevice(device); }

    DeviceState device;

    // The texels of level 0 row by row without the pitch padding.
    static std::vector<std::uint8_t> Texels(GfxTexture* texture, int width, int height) {
        const std::vector<std::uint8_t>& all = *FakeGfxTexels(texture);
        std::size_t pitch = FakeGfxPitch(texture);
        std::vector<std::uint8_t> rows;
        for (int row = 0; row < height; ++row) {
            auto first =
                all.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * pitch);
            rows.insert(rows.end(), first, first + static_cast<std::ptrdiff_t>(width) * 4);
        }
        return rows;
    }

    int CountCalls(GfxCallKind kind) const {
        int count = 0;
        for (const GfxCall& call : FakeGfxCalls()) {
            count += call.kind == kind ? 1 : 0;
        }
        return count;
    }

    ScratchFolder folder;
};

TEST(HasBmpExtension, TakesTheLastDotOfTheLastComponentInAnyCase) {
    struct Case {
        const char* path;
        bool bmp;
    };
    const Case cases[] = {
        {"image/blocks.bmp", true},      {"image/blocks.BMP", true}, {"a.b.Bmp", true},
        {"image/blocks.png", false},     {"image/blocks", false},    {"image.bmp/blocks", false},
        {"image\\x.bmp\\blocks", false}, {"blocks.bmp.png", false},  {".bmp", true},
        {"blocks.bmpx", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasBmpExtension(c.path), c.bmp) << c.path;
    }
}

// Files that hold a good picture, so that only the name can stop them from loading.
TEST_F(LoadTextureTest, NameWithoutBmpExtensionYieldsNullWithoutOpeningTheFile) {
    std::vector<std::uint8_t> picture =
        MakeUncompressedBmp(Picture{1, 1, 24, {1, 2, 3}}, RedColourTable());
    EXPECT_NE(LoadTexture(*device.d3dDevice, folder.Write("capitals.BMP", picture).c_str()),
              nullptr);
    for (const char* name : {"picture.png", "picture", "picture.bmp.txt"}) {
        FakeGfxClearCalls();
        EXPECT_EQ(LoadTexture(*device.d3dDevice, folder.Write(name, picture).c_str()), nullptr)
            << name;
        EXPECT_EQ(CountCalls(GfxCallKind::CREATE_TEXTURE), 0) << name;
    }
}

TEST_F(LoadTextureTest, MissingOrBrokenFileYieldsNull) {
    EXPECT_EQ(LoadTexture(*device.d3dDevice, (folder.Path() / "missing.bmp").string().c_str()),
              nullptr);
    EXPECT_EQ(LoadTexture(*device.d3dDevice, folder.Write("broken.bmp", {'B', 'M', 1, 2}).c_str()),
              nullptr);
    EXPECT_EQ(CountCalls(GfxCallKind::CREATE_TEXTURE), 0);
}

TEST_F(LoadTextureTest, CreatesOneManagedLevelOfTheImageSize) {
    GfxTexture* texture = LoadTexture(
        *device.d3dDevice,
        folder
            .Write("wide.bmp", MakeUncompressedBmp(Picture{3, 2, 24, std::vector<std::uint8_t>(18)},
                                                   RedColourTable()))
            .c_str());
    ASSERT_NE(texture, nullptr);
    std::vector<GfxCall> expected = {
        ExpectCall(GfxCallKind::CREATE_TEXTURE, {3, 2, 1, 0, 21, 1}),
        ExpectCall(GfxCallKind::LOCK_RECT, {0, 0, 0}),
        ExpectCall(GfxCallKind::UNLOCK_RECT, {0}),
    };
    for (GfxCall& call : expected) {
        call.texture = 1;
    }
    ASSERT_EQ(FakeGfxCalls().size(), expected.size()) << DescribeCalls(FakeGfxCalls(), expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(SameCall(FakeGfxCalls()[i], expected[i]))
            << DescribeCalls(FakeGfxCalls(), expected);
    }
}

// Two columns and two rows, top row first; the texture's rows start a padded pitch apart.
TEST_F(LoadTextureTest, ConvertsEachPixelSizeByItsTable) {
    struct Case {
        int bitsPerPixel;
        std::vector<std::uint8_t> pixels; // as the file stores them, top row first
        std::vector<std::uint8_t> texels; // blue, green, red, alpha
    };
    const Case cases[] = {
        // A grey level that is its own alpha; the palette (all red) is not used.
        {8, {0, 1, 2, 255}, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 255, 255, 255, 255}},
        // Blue, green, red kept, alpha 255.
        {24,
         {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33},
         {10, 20, 30, 255, 11, 21, 31, 255, 12, 22, 32, 255, 13, 23, 33, 255}},
        // First and third bytes exchanged, the fourth kept as alpha.
        {32,
         {10, 20, 30, 0, 11, 21, 31, 1, 12, 22, 32, 2, 13, 23, 33, 255},
         {30, 20, 10, 0, 31, 21, 11, 1, 32, 22, 12, 2, 33, 23, 13, 255}},
        // Another pixel size leaves every texel as it was.
        {16, {1, 2, 3, 4, 5, 6, 7, 8}, std::vector<std::uint8_t>(16, 0xCD)},
    };
    FakeGfxScriptToFollow().pitchPadding = 12;
    for (const Case& c : cases) {
        std::string path = folder.Write(
            "picture" + std::to_string(c.bitsPerPixel) + ".bmp",
            MakeUncompressedBmp(Picture{2, 2, c.bitsPerPixel, c.pixels}, RedColourTable()));
        GfxTexture* texture = LoadTexture(*device.d3dDevice, path.c_str());
        ASSERT_NE(texture, nullptr) << c.bitsPerPixel << " bits";
        EXPECT_EQ(Texels(texture, 2, 2), c.texels) << c.bitsPerPixel << " bits";
        const std::vector<std::uint8_t>& all = *FakeGfxTexels(texture);
        for (std::size_t padding = 8; padding < 20; ++padding) {
            EXPECT_EQ(all[padding], 0xCD) << "padding of the first row written";
        }
    }
}

TEST_F(LoadTextureTest, FailedCreationOrLockYieldsNull) {
    std::string path = folder.Write(
        "picture.bmp", MakeUncompressedBmp(Picture{1, 1, 24, {1, 2, 3}}, RedColourTable()));
    FakeGfxScriptToFollow().createTextureResult = GFX_ERR_OUT_OF_MEMORY;
    EXPECT_EQ(LoadTexture(*device.d3dDevice, path.c_str()), nullptr);

    FakeGfxScriptToFollow().createTextureResult = GFX_OK;
    FakeGfxScriptToFollow().lockRectResult = GFX_ERR_INVALID_CALL;
    FakeGfxClearCalls();
    EXPECT_EQ(LoadTexture(*device.d3dDevice, path.c_str()), nullptr);
    EXPECT_EQ(CountCalls(GfxCallKind::TEXTURE_RELEASE), 1); // not left behind unfilled
    EXPECT_EQ(CountCalls(GfxCallKind::UNLOCK_RECT), 0);
}

} // namespace
