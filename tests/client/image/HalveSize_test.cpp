// HalveSize: each output byte is the rounded-down mean of a 2 x 2 block, rows and columns clamped
// into the picture.

#include "tests/client/image/ImageTestHelpers.h"

#include <gtest/gtest.h>

namespace {

// Loads a 24-bit picture given top row first.
void LoadPicture(BMPImg& image, int width, int height, const Bytes& pixels) {
    // ASSERT_EQ needs a function returning void, and it leaves only this helper: after a failed
    // load the calling test still goes on to its next line.
    ASSERT_EQ(LoadBytes(image, MakeUncompressedBmp(Picture{width, height, 24, pixels})), IMG_OK);
}

TEST(HalveSize, NothingToHalveBeforeALoad) {
    BMPImg image;
    EXPECT_FALSE(image.HalveSize());
    EXPECT_EQ(image.GetPixels(), nullptr);
}

TEST(HalveSize, OneByOneStaysAsItIs) {
    BMPImg image;
    LoadPicture(image, 1, 1, {10, 20, 30});
    // The pointer is kept to show that a refused halving leaves the very same buffer in place, not
    // merely an equal copy.
    const std::uint8_t* before = image.GetPixels();
    EXPECT_FALSE(image.HalveSize());
    EXPECT_EQ(image.GetPixels(), before);
    EXPECT_EQ(image.GetWidth(), 1);
    EXPECT_EQ(image.GetHeight(), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{10, 20, 30}));
}

TEST(HalveSize, FourByFourAveragesEachByteOfEachBlock) {
    // Top row first; the top-left block holds samples 1, 1, 1, 2 in its first byte.
    // clang-format off
    const Bytes pixels = {
        1, 10, 100,  1, 10, 100,  50, 50, 50,     60, 60, 60,
        1, 10, 100,  2, 13, 103,  70, 70, 70,     80, 80, 80,
        255, 255, 255,  255, 255, 255,  0, 0, 0,  0, 0, 3,
        255, 255, 255,  255, 255, 255,  0, 0, 0,  0, 0, 0,
    };
    // clang-format on
    BMPImg image;
    LoadPicture(image, 4, 4, pixels);
    ASSERT_TRUE(image.HalveSize());
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetBitsPerPixel(), 24);
    // The top-left block gives (1+1+1+2)/4 = 1, (10+10+10+13)/4 = 10 and (100+100+100+103)/4 =
    // 100; the top-right gives (50+60+70+80)/4 = 65. The lone 3 at the bottom right rounds down to
    // 0.
    EXPECT_EQ(PixelsOf(image), (Bytes{1, 10, 100, 65, 65, 65, 255, 255, 255, 0, 0, 0}));
}

// Width 5 halves to 2, so the fifth pixel, 200, reaches no output. Height stays 1 and the only row
// serves as both rows of the block: (10+20+10+20)/4 = 15 and (30+41+30+41)/4 = 35.
TEST(HalveSize, SingleRowClampsAndDropsTheOddColumn) {
    BMPImg image;
    LoadPicture(image, 5, 1, {10, 0, 1, 20, 0, 2, 30, 0, 255, 41, 0, 255, 200, 200, 200});
    ASSERT_TRUE(image.HalveSize());
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 1);
    EXPECT_EQ(PixelsOf(image), (Bytes{15, 0, 1, 35, 0, 255}));
}

// The single column is counted twice, so the second block's last byte is (0+0+9+9)/4 = 4.
TEST(HalveSize, SingleColumnClamps) {
    BMPImg image;
    LoadPicture(image, 1, 4, {10, 0, 0, 20, 1, 0, 30, 2, 0, 41, 3, 9});
    ASSERT_TRUE(image.HalveSize());
    EXPECT_EQ(image.GetWidth(), 1);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(PixelsOf(image), (Bytes{15, 0, 0, 35, 2, 4}));
}

// The sizes run 6 x 3, 3 x 1, 1 x 1: odd sizes round down but never below 1, and the third call
// has nothing left to halve. The pixels are 8-bit here.
TEST(HalveSize, HalvesAgainDownToOneByOne) {
    BMPImg image;
    ASSERT_EQ(LoadBytes(image, MakeUncompressedBmp(PatternPicture(6, 3, 8))), IMG_OK);
    ASSERT_TRUE(image.HalveSize());
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 1);
    ASSERT_TRUE(image.HalveSize());
    EXPECT_EQ(image.GetWidth(), 1);
    EXPECT_EQ(image.GetHeight(), 1);
    EXPECT_FALSE(image.HalveSize());
}

} // namespace
