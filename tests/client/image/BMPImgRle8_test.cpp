// Run-length files: the codes of the format, row by row, and what a decoder must not do with
// codes aimed past the rows.

#include "client/image/ImageCodes.h"
#include "client/image/Rle8.h"
#include "tests/client/image/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

struct RleCase {
    const char* name;
    int width;
    int height;
    Bytes codes;
    Bytes topDownPixels;
};

TEST(DecodeRle8, CodesOfTheFormat) {
    const RleCase cases[] = {
        {"a run writes count copies",
         5,
         1,
         Rle8Codes().Run(5, 7).EndOfBitmap().Data(),
         {7, 7, 7, 7, 7}},
        {"an odd absolute block is followed by a pad byte that is skipped",
         5,
         1,
         Rle8Codes().Absolute({1, 2, 3}).Run(2, 9).EndOfBitmap().Data(),
         {1, 2, 3, 9, 9}},
        {"an end of line after each complete row changes nothing",
         3,
         2,
         Rle8Codes().Run(3, 1).EndOfLine().Run(3, 2).EndOfLine().EndOfBitmap().Data(),
         {2, 2, 2, 1, 1, 1}},
        {"the end of bitmap ends decoding; pixels never reached are 0",
         3,
         2,
         Rle8Codes().Run(2, 5).EndOfBitmap().Run(3, 6).Data(),
         {0, 0, 0, 5, 5, 0}},
        {"data after the picture is full is ignored",
         2,
         1,
         Rle8Codes().Run(2, 4).Run(9, 9).Raw({7}).Data(),
         {4, 4}},
        {"a full last row needs no end of bitmap",
         2,
         2,
         Rle8Codes().Run(2, 1).EndOfLine().Run(2, 3).Data(),
         {3, 3, 1, 1}},
        {"an end of line inside a row moves to the start of the next",
         4,
         2,
         Rle8Codes().Run(2, 5).EndOfLine().Run(4, 6).EndOfLine().EndOfBitmap().Data(),
         {6, 6, 6, 6, 5, 5, 0, 0}},
        {"a 7-pixel row coded as 8 pixels drops the eighth",
         7,
         2,
         Rle8Codes()
             .Run(8, 1)
             .EndOfLine()
             .Absolute({1, 2, 3, 4, 5, 6, 7, 8})
             .EndOfLine()
             .EndOfBitmap()
             .Data(),
         {1, 2, 3, 4, 5, 6, 7, 1, 1, 1, 1, 1, 1, 1}},
        {"a run past the row is cut at the row",
         4,
         2,
         Rle8Codes().Run(255, 3).EndOfLine().Run(4, 6).Data(),
         {6, 6, 6, 6, 3, 3, 3, 3}},
        {"an absolute block past the row is cut at the row",
         3,
         2,
         Rle8Codes().Absolute({1, 2, 3, 4, 5}).EndOfLine().Run(3, 9).EndOfBitmap().Data(),
         {9, 9, 9, 1, 2, 3}},
        {"a delta moves right and up, leaving 0 behind",
         4,
         3,
         Rle8Codes().Run(1, 1).Delta(2, 1).Run(1, 2).EndOfLine().Run(1, 3).EndOfBitmap().Data(),
         {3, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0}},
        {"a delta out of the picture ends it",
         2,
         2,
         Rle8Codes().Run(2, 1).EndOfLine().Delta(0, 5).Data(),
         {0, 0, 1, 1}},
        {"a delta past the row end drops the rest of the row",
         3,
         2,
         Rle8Codes().Delta(5, 0).Run(2, 8).EndOfLine().Run(3, 4).EndOfBitmap().Data(),
         {4, 4, 4, 0, 0, 0}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.name);
        BMPImg image;
        ASSERT_EQ(LoadBytes(image, MakeRle8Bmp(c.width, c.height, c.codes)), IMG_OK);
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_EQ(image.GetBitsPerPixel(), 8);
        EXPECT_EQ(PixelsOf(image), c.topDownPixels);
        EXPECT_NE(image.GetPalette(), nullptr);
    }
}

// Codes aimed past a row's end, decoded straight into a buffer that holds other bytes already and
// one guard byte after the rows: the cut leaves every byte beyond the row as it was, the next
// row's first pixel and, after the last row, the byte past the rows. (A loaded file's pixels start
// as 0 and its next rows are usually coded over, which would hide a byte too many.)
TEST(DecodeRle8, BytesCodedPastARowLeaveWhatFollowsTheRowAsItWas) {
    constexpr std::uint8_t OLD = 0xEE; // what the buffer held before the decoding
    struct Case {
        const char* name;
        Bytes codes;
        Bytes bufferAfter; // 2 rows of 3 bytes, bottom row first, then the guard byte
    };
    const Case cases[] = {
        {"a run one byte longer than the first row",
         Rle8Codes().Run(4, 7).EndOfBitmap().Data(),
         {7, 7, 7, OLD, OLD, OLD, OLD}},
        {"a run past the rest of the first row",
         Rle8Codes().Run(1, 5).Run(3, 7).EndOfBitmap().Data(),
         {5, 7, 7, OLD, OLD, OLD, OLD}},
        {"an absolute block one byte longer than the first row",
         Rle8Codes().Absolute({1, 2, 3, 4}).EndOfBitmap().Data(),
         {1, 2, 3, OLD, OLD, OLD, OLD}},
        {"an absolute block past the rest of the first row",
         Rle8Codes().Run(2, 5).Absolute({1, 2, 3}).EndOfBitmap().Data(),
         {5, 5, 1, OLD, OLD, OLD, OLD}},
        {"a run one byte longer than the last row",
         Rle8Codes().EndOfLine().Run(4, 7).EndOfBitmap().Data(),
         {OLD, OLD, OLD, 7, 7, 7, OLD}},
        {"a run past the rest of the last row",
         Rle8Codes().EndOfLine().Run(1, 5).Run(3, 7).EndOfBitmap().Data(),
         {OLD, OLD, OLD, 5, 7, 7, OLD}},
        {"an absolute block one byte longer than the last row",
         Rle8Codes().EndOfLine().Absolute({1, 2, 3, 4}).EndOfBitmap().Data(),
         {OLD, OLD, OLD, 1, 2, 3, OLD}},
        {"an absolute block past the rest of the last row",
         Rle8Codes().EndOfLine().Run(2, 5).Absolute({1, 2, 3}).EndOfBitmap().Data(),
         {OLD, OLD, OLD, 5, 5, 1, OLD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buffer(7, OLD);
        EXPECT_EQ(DecodeRle8Rows(c.codes.data(), c.codes.size(), buffer.data(), 3, 2), IMG_OK);
        EXPECT_EQ(buffer, c.bufferAfter);
    }
}

// A picture with runs and stretches of distinct bytes, coded the way common encoders code it.
TEST(DecodeRle8, EncodedPictureReadsBack) {
    for (const int width : {1, 2, 3, 7, 64, 300}) {
        SCOPED_TRACE(width);
        Picture picture{width, 9, 8, {}};
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int value = (y % 3 == 0) ? x * 13 + y : (x / 5) * 40 + y;
                picture.pixels.push_back(static_cast<std::uint8_t>(value));
            }
        }
        BMPImg image;
        ASSERT_EQ(LoadBytes(image, MakeRle8Bmp(width, picture.height, EncodeRle8(picture))),
                  IMG_OK);
        EXPECT_EQ(PixelsOf(image), picture.pixels);
    }
}

// The compression pairs with 8 bits per pixel; deeper files are decoded byte by byte, each row
// being width × bytes per pixel long.
TEST(DecodeRle8, DeeperPixelsAreDecodedByteByByte) {
    BmpHeaders headers;
    headers.width = 2;
    headers.height = 2;
    headers.bitsPerPixel = 24;
    headers.compression = BMP_COMPRESSION_RLE8;
    const Bytes codes = Rle8Codes().Run(6, 5).EndOfLine().Absolute({1, 2, 3, 4, 5, 6}).Data();
    BMPImg image;
    ASSERT_EQ(LoadBytes(image, MakeBmp(headers, {}, codes)), IMG_OK);
    EXPECT_EQ(PixelsOf(image), (Bytes{1, 2, 3, 4, 5, 6, 5, 5, 5, 5, 5, 5}));
    EXPECT_EQ(image.GetPalette(), nullptr);
}

} // namespace
