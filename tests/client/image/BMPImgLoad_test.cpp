// Loading uncompressed files: the layouts of the pixel buffer, the palette, the refused forms and
// loading again into the same image.

#include "tests/client/image/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Loads well-formed and refused BMP files and compares the result with the picture they were built
// from. The tests fix the form of the pixel buffer: rows without padding, top row first, bytes in
// file order, with a palette of red, green, blue triples at 8 bits. Others cover where the palette
// and pixels are read from, which headers are refused, and that a second load leaves nothing of
// the first behind. Most build the file with the fixture helpers, load it and then read the
// image's getters.
Bytes Sequence(std::uint8_t first, std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

TEST(BMPImgLoad, NewImageIsEmpty) {
    BMPImg image;
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetBitsPerPixel(), 0);
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_EQ(image.GetPalette(), nullptr);
}

// Written byte by byte, not through the fixture writer: 4 × 2 at 24 bits needs no padding, and the
// file's second row is the top of the picture.
TEST(BMPImgLoad, TwentyFourBitRowsComeTopFirstInFileByteOrder) {
    BmpHeaders headers;
    headers.width = 4;
    headers.height = 2;
    headers.bitsPerPixel = 24;
    const Bytes bottomRow = Sequence(1, 12);
    const Bytes topRow = Sequence(101, 12);
    // A positive height means the bottom row is stored first, so the bytes 1 to 12 precede 101 to
    // 112 in the file and follow them in the loaded buffer.
    Bytes rows = bottomRow;
    rows.insert(rows.end(), topRow.begin(), topRow.end());

    BMPImg image;
    ASSERT_EQ(LoadBytes(image, MakeBmp(headers, {}, rows)), IMG_OK);
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetBitsPerPixel(), 24);
    Bytes expected = topRow;
    expected.insert(expected.end(), bottomRow.begin(), bottomRow.end());
    EXPECT_EQ(PixelsOf(image), expected);
    EXPECT_EQ(image.GetPalette(), nullptr);
}

// Every depth, widths whose rows need 0 to 3 bytes of padding, heights 1, even and odd, stored
// bottom-up and top-down: the pixels come back unpadded, top row first.
TEST(BMPImgLoad, UncompressedLayoutsReadBackUnpadded) {
    // The widths cover each padding at 24 bits: 1 pixel needs 1 byte, 2 need 2, 3 need 3 and 4
    // need none. Rows of 64-bit pixels never need any.
    for (const int bits : {8, 16, 24, 32, 64}) {
        for (const int width : {1, 2, 3, 4, 5, 7}) {
            for (const int height : {1, 2, 3, 5}) {
                for (const bool topDown : {false, true}) {
                    SCOPED_TRACE(std::to_string(bits) + "-bit " + std::to_string(width) + " x " +
                                 std::to_string(height) + (topDown ? " top-down" : ""));
                    const Picture picture = PatternPicture(width, height, bits, width + height);
                    BMPImg image;
                    ASSERT_EQ(LoadBytes(image, MakeUncompressedBmp(picture, topDown)), IMG_OK);
                    EXPECT_EQ(image.GetWidth(), width);
                    // A top-down file stores its height as a negative number; the image still
                    // reports it as positive.
                    EXPECT_EQ(image.GetHeight(), height);
                    EXPECT_EQ(image.GetBitsPerPixel(), bits);
                    EXPECT_EQ(PixelsOf(image), picture.pixels);
                    EXPECT_EQ(image.GetPalette() != nullptr, bits == 8);
                }
            }
        }
    }
}

TEST(BMPImgLoad, PaletteIsRedGreenBlueFromTheColourTable) {
    BMPImg image;
    ASSERT_EQ(LoadBytes(image, MakeUncompressedBmp(PatternPicture(3, 2, 8))), IMG_OK);
    const std::uint8_t* palette = image.GetPalette();
    ASSERT_NE(palette, nullptr);
    const Bytes table = ColourTable(256);
    // The file keeps four bytes per colour, blue, green, red and a reserved one, while the palette
    // keeps three. Entry 2 therefore takes palette bytes 6, 7 and 8 from table bytes 10, 9 and 8.
    for (std::size_t i = 0; i < 256; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(palette[3 * i], table[4 * i + 2]);
        EXPECT_EQ(palette[3 * i + 1], table[4 * i + 1]);
        EXPECT_EQ(palette[3 * i + 2], table[4 * i]);
    }
}

// Two colours written, then 4 bytes of pixels: 66 bytes in all. The table is still read as 256
// entries at offset 54: entry 2 is the pixel row, the entries past the end of the file are 0.
TEST(BMPImgLoad, ShortColourTableLoadsWithMissingEntriesZero) {
    const Picture picture{3, 1, 8, {7, 8, 9}};
    // The file holds 54 bytes of headers, 2 * 4 of colours and one row of 3 pixels padded to 4. A
    // full table would reach to byte 1078, far past the end at 66.
    const Bytes file = MakeUncompressedBmp(picture, false, 2);
    ASSERT_EQ(file.size(), 66u);
    BMPImg image;
    ASSERT_EQ(LoadBytes(image, file), IMG_OK);
    EXPECT_EQ(PixelsOf(image), picture.pixels);
    const std::uint8_t* palette = image.GetPalette();
    ASSERT_NE(palette, nullptr);
    const Bytes table = ColourTable(2);
    EXPECT_EQ(Bytes(palette, palette + 6),
              (Bytes{table[2], table[1], table[0], table[6], table[5], table[4]}));
    // Entry 2 starts at byte 54 + 2 * 4 = 62, where the pixels 7, 8, 9 lie; read as blue, green,
    // red they become 9, 8, 7.
    EXPECT_EQ(Bytes(palette + 6, palette + 9), (Bytes{9, 8, 7}));
    // Entries 3 to 255 are 253 * 3 = 759 bytes.
    EXPECT_EQ(Bytes(palette + 9, palette + 768), Bytes(759, 0));
}

TEST(BMPImgLoad, PixelsStartAtDataOffset) {
    const Picture picture = PatternPicture(5, 3, 24);
    BmpHeaders headers;
    headers.width = 5;
    headers.height = 3;
    headers.bitsPerPixel = 24;
    headers.dataOffset = BMP_HEADERS_BYTES + 10;
    // The ten filler bytes lie between the headers and the rows. A reader that took the pixels
    // from right behind the headers, ignoring the stored offset, would return 0xAB as the first
    // ones.
    Bytes gapAndRows(10, 0xAB);
    const Bytes rows = FileRows(picture);
    gapAndRows.insert(gapAndRows.end(), rows.begin(), rows.end());
    BMPImg image;
    ASSERT_EQ(LoadBytes(image, MakeBmp(headers, {}, gapAndRows)), IMG_OK);
    EXPECT_EQ(PixelsOf(image), picture.pixels);
}

// The last row's padding may be missing: no byte of it is read.
TEST(BMPImgLoad, LastRowNeedsNoPadding) {
    const Picture picture = PatternPicture(3, 2, 24);
    Bytes file = MakeUncompressedBmp(picture);
    // A row is 9 bytes padded to 12, so the three removals take exactly the last row's padding and
    // leave 75 of 78 bytes. A fourth would take a pixel byte and make the file truncated.
    file.pop_back();
    file.pop_back();
    file.pop_back();
    BMPImg image;
    ASSERT_EQ(LoadBytes(image, file), IMG_OK);
    EXPECT_EQ(PixelsOf(image), picture.pixels);
}

struct HeaderCase {
    const char* name;
    std::int16_t bitsPerPixel;
    std::uint32_t compression;
    std::uint32_t infoSize;
    int expected;
};

TEST(BMPImgLoad, RefusedFormsGiveTheirCodes) {
    // The compression is unsigned in the header; 0xFFFFFFFF would be -1 if read as signed and slip
    // past a check that only looks for values above the supported ones.
    const HeaderCase cases[] = {
        {"1-bit", 1, 0, 40, IMG_UNSUPPORTED},
        {"4-bit", 4, 0, 40, IMG_UNSUPPORTED},
        {"4-bit run-length", 4, 2, 40, IMG_UNSUPPORTED},
        {"0 bits (embedded JPEG or PNG)", 0, 4, 40, IMG_UNSUPPORTED},
        {"bit fields at 16 bits", 16, 3, 40, IMG_UNSUPPORTED},
        {"bit fields at 32 bits", 32, 3, 40, IMG_UNSUPPORTED},
        {"4-bit run-length code at 8 bits", 8, 2, 40, IMG_UNSUPPORTED},
        {"compression negative as a signed number", 24, 0xFFFFFFFF, 40, IMG_UNSUPPORTED},
        {"12-byte OS/2 header", 8, 0, 12, IMG_BAD_HEADER},
        {"64-byte OS/2 header", 8, 0, 64, IMG_BAD_HEADER},
        {"108-byte header", 24, 0, 108, IMG_BAD_HEADER},
        {"124-byte header", 24, 0, 124, IMG_BAD_HEADER},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        BmpHeaders headers;
        headers.width = 4;
        headers.height = 4;
        headers.bitsPerPixel = c.bitsPerPixel;
        headers.compression = c.compression;
        headers.infoSize = c.infoSize;
        BMPImg image;
        // The full colour table and 256 data bytes exceed what 4 x 4 pixels need, at most 64 bytes
        // at 32 bits, so a refusal comes from the header and not from missing data.
        EXPECT_EQ(LoadBytes(image, MakeBmp(headers, ColourTable(256), Bytes(256, 1))), c.expected);
    }
}

TEST(BMPImgLoad, FileMustStartWithBM) {
    // "BA" is wrong in its second byte only, so both bytes have to be checked; "MB" has the right
    // letters in the wrong order, and "\x89P" is how a PNG file starts.
    for (const char* start : {"BA", "MB", "bm", "\x89P"}) {
        SCOPED_TRACE(start);
        Bytes file = MakeUncompressedBmp(PatternPicture(4, 4, 24));
        // Where char is signed, '\x89' is negative; the cast gives the byte 0x89 back.
        file[0] = static_cast<std::uint8_t>(start[0]);
        file[1] = static_cast<std::uint8_t>(start[1]);
        BMPImg image;
        EXPECT_EQ(LoadBytes(image, file), IMG_BAD_HEADER);
    }
}

TEST(BMPImgLoad, MissingFileOrFolderCannotBeOpened) {
    BMPImg image;
    const std::filesystem::path dir = FixtureDir();
    EXPECT_EQ(image.Load((dir / "no such file.bmp").string().c_str()), IMG_OPEN_FAILED);
    // On Linux a folder can be opened for reading and fails only when it is read, yet the expected
    // code is the one for a file that cannot be opened.
    EXPECT_EQ(image.Load(dir.string().c_str()), IMG_OPEN_FAILED);
    EXPECT_EQ(image.GetPixels(), nullptr);
}

// A load replaces what the image held, also after a load that failed half-way with its file data
// and pixel buffer still allocated (the leak check of the sanitizer build watches this).
TEST(BMPImgLoad, LoadingAgainReplacesThePicture) {
    const Picture eightBit = PatternPicture(5, 3, 8, 1);
    const Picture deep = PatternPicture(3, 4, 32, 2);
    // One row of eight is coded, so decoding starts and then runs out of data.
    Bytes truncatedRle = MakeRle8Bmp(8, 8, Rle8Codes().Run(8, 1).EndOfLine().Data());

    BMPImg image;
    ASSERT_EQ(LoadBytes(image, MakeUncompressedBmp(eightBit), "a.bmp"), IMG_OK);
    EXPECT_EQ(PixelsOf(image), eightBit.pixels);
    EXPECT_NE(image.GetPalette(), nullptr);

    EXPECT_EQ(LoadBytes(image, truncatedRle, "b.bmp"), IMG_TRUNCATED);

    ASSERT_EQ(LoadBytes(image, MakeUncompressedBmp(deep), "c.bmp"), IMG_OK);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 4);
    EXPECT_EQ(PixelsOf(image), deep.pixels);
    // The 8-bit picture loaded first had a palette; a stale pointer to it would show here.
    EXPECT_EQ(image.GetPalette(), nullptr);

    EXPECT_EQ(image.Load((FixtureDir() / "missing.bmp").string().c_str()), IMG_OPEN_FAILED);
    // A file that cannot be opened also empties the image, so the 32-bit picture is gone.
    EXPECT_EQ(image.GetPixels(), nullptr);
}

TEST(BMPImgLoad, LoadFromMemoryGivesWhatLoadGives) {
    const Picture picture = PatternPicture(7, 3, 24);
    const Bytes file = MakeUncompressedBmp(picture);
    BMPImg image;
    ASSERT_EQ(image.LoadFromMemory(file.data(), file.size()), IMG_OK);
    EXPECT_EQ(PixelsOf(image), picture.pixels);
    // Twenty bytes hold the magic and the info header's size but end inside the width field.
    EXPECT_EQ(image.LoadFromMemory(file.data(), 20), IMG_TRUNCATED);
    // With size 0 the null pointer must not be read; empty input counts as truncated.
    EXPECT_EQ(image.LoadFromMemory(nullptr, 0), IMG_TRUNCATED);
}

} // namespace
