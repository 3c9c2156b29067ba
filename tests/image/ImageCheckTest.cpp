// The imagecheck program, run as players and scripts run it, on files written by the fixtures.

#include "tests/image/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct RunResult {
    bool succeeded; // exit status 0
    std::string out;
    std::string err;
};

// Quotes keep a path with spaces together as one word for the shell.
std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Runs imagecheck in dir with the given arguments.
RunResult RunImageCheck(const std::filesystem::path& dir, const std::string& arguments) {
    const std::filesystem::path out = dir / "stdout.txt";
    const std::filesystem::path err = dir / "stderr.txt";
    const std::string command = "cd " + Quoted(dir) + " && " + Quoted(IMAGECHECK_PROGRAM) + " " +
                                arguments + " >" + Quoted(out) + " 2>" + Quoted(err);
    const bool succeeded = std::system(command.c_str()) == 0;
    return {succeeded, Text(ReadBytes(out)), Text(ReadBytes(err))};
}

Bytes FourBitFile() {
    BmpHeaders headers;
    headers.width = 4;
    headers.height = 4;
    headers.bitsPerPixel = 4;
    return MakeBmp(headers, ColourTable(16), Bytes(8, 0x12));
}

// Compression 3 puts three 4-byte colour masks before the pixels: 12 bytes, and 4 rows of 4
// two-byte pixels make 32, together 44.
Bytes BitFieldsFile() {
    BmpHeaders headers;
    headers.width = 4;
    headers.height = 4;
    headers.bitsPerPixel = 16;
    headers.compression = 3;
    return MakeBmp(headers, {}, Bytes(44, 0));
}

TEST(ImageCheck, OneLinePerFile) {
    const std::filesystem::path dir = FixtureDir();
    ASSERT_TRUE(WriteBytes(dir / "blocks.bmp", MakeUncompressedBmp(PatternPicture(256, 32, 24))));
    ASSERT_TRUE(WriteBytes(dir / "state.bmp", FourBitFile()));
    ASSERT_TRUE(WriteBytes(dir / "fields.bmp", BitFieldsFile()));

    // One bad file makes the exit status a failure but does not stop the run: the files after it
    // still get their lines, in the order given.
    const RunResult all = RunImageCheck(dir, "blocks.bmp state.bmp fields.bmp missing.bmp");
    EXPECT_FALSE(all.succeeded);
    EXPECT_EQ(all.out, "blocks.bmp: ok, 256 x 32, 24-bit\n"
                       "state.bmp: not loaded: 4-bit images are not supported (code 64)\n"
                       "fields.bmp: not loaded: compression 3 is not supported (only 0, "
                       "uncompressed, and 1, 8-bit run-length) (code 64)\n"
                       "missing.bmp: not loaded: the file cannot be opened (code 2)\n");

    const RunResult good = RunImageCheck(dir, "blocks.bmp");
    EXPECT_TRUE(good.succeeded);
    EXPECT_EQ(good.out, "blocks.bmp: ok, 256 x 32, 24-bit\n");
}

TEST(ImageCheck, WithoutArgumentsChecksTheClientsPictures) {
    const std::filesystem::path dir = FixtureDir();
    // A state.bmp left by an earlier run would spoil the case of the missing picture.
    std::filesystem::remove_all(dir / "image");
    const Bytes background = MakeUncompressedBmp(PatternPicture(31, 60, 24));
    // Cutting 100 bytes off the end leaves the headers whole. A row of 31 pixels takes 93 bytes,
    // padded to 96, so more than one row of pixels is gone.
    ASSERT_TRUE(WriteBytes(dir / "image" / "background.bmp",
                           Bytes(background.begin(), background.end() - 100)));
    ASSERT_TRUE(
        WriteBytes(dir / "image" / "blocks.bmp", MakeUncompressedBmp(PatternPicture(256, 32, 24))));

    const RunResult result = RunImageCheck(dir, "");
    EXPECT_FALSE(result.succeeded);
    // Without arguments the three names are built in, and a failed one also gets a note on what
    // the client will do.
    EXPECT_EQ(result.out,
              "image/background.bmp: not loaded: the file ends before the data its headers "
              "describe (code 16); the client will draw its quads without a texture\n"
              "image/blocks.bmp: ok, 256 x 32, 24-bit\n"
              "image/state.bmp: not loaded: the file cannot be opened (code 2); the client "
              "will draw its quads without a texture\n");
}

TEST(ImageCheck, RawWritesThePixelBufferAndOneLine) {
    const std::filesystem::path dir = FixtureDir();
    const Bytes file =
        MakeRle8Bmp(7, 3, Rle8Codes().Run(8, 1).EndOfLine().Run(3, 2).EndOfBitmap().Data());
    ASSERT_TRUE(WriteBytes(dir / "rle.bmp", file));
    // The same file is loaded here directly, so the expected bytes come from the image class
    // itself. The test shows that the program passes its buffer on unchanged, not that the
    // decoding is right.
    BMPImg image;
    ASSERT_EQ(image.Load((dir / "rle.bmp").string().c_str()), IMG_OK);

    const RunResult loaded = RunImageCheck(dir, "--raw rle.bmp");
    EXPECT_TRUE(loaded.succeeded);
    // The pixels have standard output to themselves. The line about the picture goes to standard
    // error, where it cannot mix with them.
    EXPECT_EQ(loaded.out, Text(PixelsOf(image)));
    EXPECT_EQ(loaded.err, "1 7 3 8\n");

    // Thirty bytes end inside the headers, before any colour table or pixels. A failed load writes
    // no pixels, only its code.
    ASSERT_TRUE(WriteBytes(dir / "cut.bmp", Bytes(file.begin(), file.begin() + 30)));
    const RunResult failed = RunImageCheck(dir, "--raw cut.bmp");
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "16\n");
}

TEST(ImageCheck, WrongCommandLineShowsUsage) {
    const std::filesystem::path dir = FixtureDir();
    // The option without a file name is an error, and does not fall back to the built-in names.
    const RunResult result = RunImageCheck(dir, "--raw");
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("usage: imagecheck"), std::string::npos);
}

} // namespace
