// Malformed files: each is refused with its code, and none is read beyond its end (the sanitizer
// builds run these tests too).

#include "tests/client/image/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Builds malformed BMP files in memory and checks that loading each one gives the expected error
// code. The builder functions either damage a good file or pair chosen header values with too
// little or unfitting data. The table-driven tests load each row into a fresh image, so no case
// depends on the one before; the limit test loads twice into the same image on purpose.
struct HostileCase {
    const char* name;
    Bytes file;
    int expected;
};

// Takes the file by value, so the caller's good file stays whole for the next case.
Bytes Cut(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

Bytes Uncompressed(std::int32_t width, std::int32_t height, std::int16_t bits, const Bytes& data) {
    BmpHeaders headers;
    headers.width = width;
    headers.height = height;
    headers.bitsPerPixel = bits;
    return MakeBmp(headers, {}, data);
}

// Overwrites bytes 10 to 13, the header's little-endian offset of the pixel data, so the file
// needs at least 14 bytes. An offset of 1000 (0x3E8) is stored as E8 03 00 00.
Bytes WithDataOffset(Bytes file, std::uint32_t offset) {
    for (std::size_t i = 0; i < 4; ++i) {
        file[10 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    }
    return file;
}

Bytes Rle(std::int32_t width, std::int32_t height, const Bytes& codes) {
    BmpHeaders headers;
    headers.width = width;
    headers.height = height;
    headers.bitsPerPixel = 8;
    headers.compression = BMP_COMPRESSION_RLE8;
    return MakeBmp(headers, {}, codes);
}

constexpr std::int32_t INT32_MAX_VALUE = std::numeric_limits<std::int32_t>::max();
// Its magnitude, 2147483648, does not fit in 32 bits, so a reader cannot simply negate such a
// height.
constexpr std::int32_t INT32_MIN_VALUE = std::numeric_limits<std::int32_t>::min();

TEST(BMPImgHostile, TruncatedFiles) {
    // Rows of 9 bytes are padded to 12, so the file has 54 + 3 * 12 = 90 bytes. The last row's
    // padding may be missing, which makes 87 bytes enough; the cut to 86 takes one pixel byte.
    const Bytes good = MakeUncompressedBmp(PatternPicture(3, 3, 24));
    // 8192 * 8192 * 4 is exactly 256 MiB and passes the size limit, so the missing data decides
    // the code. At 30000 bits a pixel takes 3750 bytes and the picture 30480000, also below the
    // limit.
    const HostileCase cases[] = {
        {"empty file", {}, IMG_TRUNCATED},
        {"one byte of the magic", Cut(good, 1), IMG_TRUNCATED},
        {"cut before the info header size", Cut(good, 17), IMG_TRUNCATED},
        {"cut inside the info header", Cut(good, 53), IMG_TRUNCATED},
        {"headers only", Cut(good, 54), IMG_TRUNCATED},
        {"last pixel row cut short", Cut(good, good.size() - 4), IMG_TRUNCATED},
        {"data offset at the end of the file", WithDataOffset(good, 90), IMG_TRUNCATED},
        {"data offset past the end", WithDataOffset(good, 1000), IMG_TRUNCATED},
        {"data offset near 4 GiB", WithDataOffset(good, 0xFFFFFFF0u), IMG_TRUNCATED},
        {"8192 x 8192 x 32 bits (256 MiB) in a small file", Uncompressed(8192, 8192, 32, {1}),
         IMG_TRUNCATED},
        {"30000 bits per pixel", Uncompressed(127, 64, 30000, Bytes(100, 0)), IMG_TRUNCATED},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        BMPImg image;
        EXPECT_EQ(LoadBytes(image, c.file), c.expected);
    }
}

TEST(BMPImgHostile, DimensionsThatMakeNoPicture) {
    const Bytes data(64, 0);
    // 65536 * 65536 * 3 is a multiple of 2^32 and would wrap to 0 in 32-bit arithmetic, passing
    // for a tiny picture.
    const HostileCase cases[] = {
        {"width 0", Uncompressed(0, 4, 24, data), IMG_BAD_SIZE},
        {"negative width", Uncompressed(-4, 4, 24, data), IMG_BAD_SIZE},
        {"most negative width", Uncompressed(INT32_MIN_VALUE, 4, 24, data), IMG_BAD_SIZE},
        {"height 0", Uncompressed(4, 0, 24, data), IMG_BAD_SIZE},
        {"most negative height", Uncompressed(4, INT32_MIN_VALUE, 8, data), IMG_BAD_SIZE},
        {"size overflows 32 bits", Uncompressed(65536, 65536, 24, data), IMG_BAD_SIZE},
        {"largest width and height", Uncompressed(INT32_MAX_VALUE, INT32_MAX_VALUE, 32, data),
         IMG_BAD_SIZE},
        {"largest width, largest depth", Uncompressed(INT32_MAX_VALUE, 1, 32767, data),
         IMG_BAD_SIZE},
        {"3000000 x 2000000 in a small file", Uncompressed(3000000, 2000000, 24, data),
         IMG_BAD_SIZE},
        {"one row above 256 MiB", Uncompressed(8193, 8192, 32, data), IMG_BAD_SIZE},
        {"top-down run-length rows", Rle(4, -4, Rle8Codes().EndOfBitmap().Data()), IMG_BAD_SIZE},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        BMPImg image;
        EXPECT_EQ(LoadBytes(image, c.file), c.expected);
    }
}

TEST(BMPImgHostile, RunLengthDataThatRunsOut) {
    // The last case holds a complete row for its 4 x 1 picture, so the offset alone makes it fail.
    const HostileCase cases[] = {
        {"no data at all", Rle(4, 2, {}), IMG_TRUNCATED},
        {"rows without an end of bitmap", Rle(4, 2, Rle8Codes().Run(4, 1).EndOfLine().Data()),
         IMG_TRUNCATED},
        {"a code cut in half", Rle(4, 2, Rle8Codes().Run(4, 1).Raw({3}).Data()), IMG_TRUNCATED},
        {"an absolute block cut short", Rle(8, 1, Rle8Codes().Raw({0, 6, 1, 2, 3}).Data()),
         IMG_TRUNCATED},
        {"a delta without its offsets", Rle(4, 4, Rle8Codes().Raw({0, 2, 1}).Data()),
         IMG_TRUNCATED},
        {"data ends on the pad byte", Rle(8, 2, Rle8Codes().Absolute({1, 2, 3}).Data()),
         IMG_TRUNCATED},
        {"data offset past the end", WithDataOffset(Rle(4, 1, Rle8Codes().Run(4, 1).Data()), 5000),
         IMG_TRUNCATED},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        BMPImg image;
        EXPECT_EQ(LoadBytes(image, c.file), c.expected);
    }
}

// The limit itself: a buffer of exactly 256 MiB is still allocated, one more row is refused.
TEST(BMPImgHostile, PixelBufferLimitIs256MiB) {
    BMPImg image;
    const Bytes end = Rle8Codes().EndOfBitmap().Data();
    // At 8 bits 16384 * 16384 is 268435456 bytes. Run-length data reaches that size with a
    // two-byte code, where uncompressed rows would need a file as large.
    ASSERT_EQ(LoadBytes(image, Rle(16384, 16384, end)), IMG_OK);
    EXPECT_EQ(image.GetPixels()[0], 0);
    EXPECT_EQ(image.GetPixels()[IMG_MAX_PIXEL_BYTES - 1], 0);
    // The refused load must also drop the picture loaded before it.
    EXPECT_EQ(LoadBytes(image, Rle(16384, 16385, end)), IMG_BAD_SIZE);
    EXPECT_EQ(image.GetPixels(), nullptr);
}

} // namespace
