// Files written by real encoders, ImageMagick's convert and Pillow, decoded by the reader and
// compared pixel for pixel with those tools' own decoding of the same files. The tools are found
// when the build is configured (IMAGE_TEST_CONVERT, IMAGE_TEST_PYTHON); a missing tool fails the
// test.

#include "tests/client/image/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Checks the reader against independent encoders. For each size a generated PPM picture is turned
// into BMP files by an external tool, the same tool decodes its own BMP into raw bytes, and the
// loaded image is compared with those bytes. Commands and images meet only through files in the
// fixture folder, whose names are reused from case to case, so a failed command has to stop the
// test before an older file is read.
struct Size {
    int width;
    int height;
};

// Odd widths whose rows need padding at every depth, and one that needs none.
constexpr Size SIZES[] = {{7, 5}, {13, 6}, {16, 4}};

// The quotes keep a path with spaces together as one argument of the shell command.
std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// A shell that cannot find the program also returns a nonzero status, so that counts as failure
// too.
bool RunCommand(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// A picture of more than 16 colours (so that palette encoders keep 8 bits) with runs along the
// rows (so that run-length encoders make runs as well as absolute blocks).
void WritePpm(const std::filesystem::path& path, Size size) {
    // Binary mode keeps the raw samples from being changed by newline translation.
    std::ofstream file(path, std::ios::binary);
    file << "P6 " << size.width << " " << size.height << " 255\n";
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // Even rows repeat each colour three times, odd rows change it at every pixel. The 7 x
            // 5 picture gets 3 * 3 + 2 * 7 = 23 colours, more than 4 bits can index.
            const int band = y % 2 == 0 ? x / 3 : x;
            // The cast keeps the low eight bits: band 15 in row 3 gives 555 + 33 = 588, stored as
            // 76.
            file.put(static_cast<char>(band * 37 + y * 11));
            file.put(static_cast<char>(200 - band * 13));
            file.put(static_cast<char>((y * 50 + band * 5) % 256));
        }
    }
}

// The loaded picture as red, green, blue per pixel: through the palette at 8 bits, else the
// first three bytes of each pixel turned around.
Bytes RgbOf(BMPImg& image) {
    const Bytes pixels = PixelsOf(image);
    // Gives 1, 3 or 4 for the depths used here. A 2-byte pixel would not do, because the last
    // branch reads three bytes from each.
    const auto bytesPerPixel = static_cast<std::size_t>(image.GetBitsPerPixel() / 8);
    Bytes rgb;
    for (std::size_t i = 0; i < pixels.size(); i += bytesPerPixel) {
        if (bytesPerPixel == 1) {
            // Palette entries are three bytes, so index 5 starts at byte 15. The multiplication is
            // done in std::size_t, as the index itself is a single byte.
            const std::uint8_t* entry = image.GetPalette() + std::size_t{3} * pixels[i];
            rgb.insert(rgb.end(), entry, entry + 3);
        } else {
            rgb.insert(rgb.end(), {pixels[i + 2], pixels[i + 1], pixels[i]});
        }
    }
    return rgb;
}

struct EncoderCase {
    const char* name;
    const char* arguments; // for convert, or the kind for pil_bmp.py
    int bits;
    std::uint32_t compression;
};

// Returns void because the ASSERT macros need that. Depth and compression are checked since an
// encoder may pick another format than asked for, and the case would then no longer test what its
// name says.
void ExpectLoaded(BMPImg& image, const std::filesystem::path& file, Size size,
                  const EncoderCase& c) {
    ASSERT_EQ(image.Load(file.string().c_str()), IMG_OK);
    EXPECT_EQ(image.GetWidth(), size.width);
    EXPECT_EQ(image.GetHeight(), size.height);
    ASSERT_EQ(image.GetBitsPerPixel(), c.bits) << "the encoder chose another depth";
    ASSERT_EQ(image.GetCompression(), c.compression) << "the encoder chose another compression";
}

TEST(ExternalEncoders, ImageMagickFilesMatchImageMagicksDecoding) {
    const std::string convert = IMAGE_TEST_CONVERT;
    ASSERT_FALSE(convert.empty()) << "ImageMagick's convert was not found when the build was "
                                     "configured (Debian package imagemagick)";
    // Forty colours are fewer than the 54 and 44 of the two larger pictures, so reducing to a
    // palette can change pixels. This is why the tool's decoding of the BMP, not the source
    // picture, is the reference.
    const EncoderCase cases[] = {
        {"24-bit", "-type TrueColor", 24, 0},
        {"8-bit", "-colors 40 -type Palette -compress None", 8, 0},
        {"8-bit run-length", "-colors 40 -type Palette -compress RLE", 8, 1},
        {"32-bit with alpha",
         "-alpha set -channel A -evaluate set 50% +channel -define bmp3:alpha=true", 32, 0},
    };
    const std::filesystem::path dir = FixtureDir();
    for (const Size size : SIZES) {
        const std::filesystem::path source = dir / "source.ppm";
        WritePpm(source, size);
        for (const EncoderCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.width) + " x " +
                         std::to_string(size.height));
            const std::filesystem::path bmp = dir / "magick.bmp";
            const std::filesystem::path rgb = dir / "magick.rgb";
            const std::filesystem::path bgra = dir / "magick.bgra";
            // The BMP3 prefix asks for the 40-byte info header; the reader refuses the longer ones
            // of 108 and 124 bytes.
            ASSERT_TRUE(RunCommand(Quoted(convert) + " " + Quoted(source) + " " + c.arguments +
                                   " BMP3:" + Quoted(bmp)));
            ASSERT_TRUE(RunCommand(Quoted(convert) + " " + Quoted(bmp) + " rgb:" + Quoted(rgb)));
            BMPImg image;
            ExpectLoaded(image, bmp, size, c);
            EXPECT_EQ(RgbOf(image), ReadBytes(rgb));
            // The rgb output has no alpha. The bgra output has the byte order of the loaded
            // buffer, so the fourth byte can be compared without conversion.
            if (c.bits == 32) {
                ASSERT_TRUE(
                    RunCommand(Quoted(convert) + " " + Quoted(bmp) + " bgra:" + Quoted(bgra)));
                EXPECT_EQ(PixelsOf(image), ReadBytes(bgra));
            }
        }
    }
}

TEST(ExternalEncoders, PillowFilesMatchPillowsDecoding) {
    const std::string python = IMAGE_TEST_PYTHON;
    ASSERT_FALSE(python.empty()) << "no python3 with PIL was found when the build was configured "
                                    "(Debian package python3-pil)";
    const std::string script = Quoted(python) + " " + Quoted(IMAGE_TEST_PIL_SCRIPT);
    const EncoderCase cases[] = {
        {"24-bit", "rgb24", 24, 0},
        {"32-bit with alpha", "rgba32", 32, 0},
        {"8-bit with a 12-entry colour table", "p8short", 8, 0},
    };
    const std::filesystem::path dir = FixtureDir();
    for (const Size size : SIZES) {
        const std::filesystem::path source = dir / "source.ppm";
        WritePpm(source, size);
        for (const EncoderCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.width) + " x " +
                         std::to_string(size.height));
            const std::filesystem::path bmp = dir / "pillow.bmp";
            const std::filesystem::path pixels = dir / "pillow.pixels";
            const std::filesystem::path palette = dir / "pillow.palette";
            ASSERT_TRUE(RunCommand(script + " encode " + c.arguments + " " + Quoted(source) + " " +
                                   Quoted(bmp)));
            ASSERT_TRUE(RunCommand(script + " decode " + Quoted(bmp) + " " + Quoted(pixels) + " " +
                                   Quoted(palette)));
            BMPImg image;
            ExpectLoaded(image, bmp, size, c);
            // For palette files the script's pixel output is compared as indices, and the colours
            // separately, so a wrong index cannot hide behind two equal colours.
            if (c.bits == 8) {
                EXPECT_EQ(PixelsOf(image), ReadBytes(pixels));
                const Bytes pillowPalette = ReadBytes(palette);
                // Twelve entries of three bytes. The loaded palette has 256 entries, but those
                // after the twelfth do not come from the file's short table, so only the first 36
                // bytes are compared.
                ASSERT_EQ(pillowPalette.size(), 36u);
                EXPECT_EQ(Bytes(image.GetPalette(), image.GetPalette() + 36), pillowPalette);
                continue;
            }
            EXPECT_EQ(RgbOf(image), ReadBytes(pixels));
            if (c.bits == 32) {
                const Bytes all = PixelsOf(image);
                // The comparison above covers colours only, so alpha is checked here: it is byte 3
                // of every four. ASSERT stops at the first wrong pixel instead of reporting each
                // one.
                for (std::size_t i = 3; i < all.size(); i += 4) {
                    ASSERT_EQ(all[i], 0x80) << "fourth byte of pixel " << i / 4;
                }
            }
        }
    }
}

} // namespace
