// The imagecheck program, run as players and scripts run it, on files written by the fixtures.

#include "tests/client/image/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

constexpr bool RunningUnderASanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

struct RunResult {
    int status; // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Runs imagecheck in dir with the given arguments; a non-empty limit is a shell command run
// first in the child (ulimit).
RunResult RunImageCheck(const std::filesystem::path& dir, const std::string& arguments,
                        const std::string& limit = "") {
    const std::filesystem::path out = dir / "stdout.txt";
    const std::filesystem::path err = dir / "stderr.txt";
    const std::string prefix = limit.empty() ? "" : limit + " && ";
    const std::string command = "cd " + Quoted(dir) + " && " + prefix + "exec " +
                                Quoted(IMAGECHECK_PROGRAM) + " " + arguments + " >" + Quoted(out) +
                                " 2>" + Quoted(err);
    const int waitStatus = std::system(command.c_str());
    const int status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    return {status, Text(ReadBytes(out)), Text(ReadBytes(err))};
}

Bytes FourBitFile() {
    BmpHeaders headers;
    headers.width = 4;
    headers.height = 4;
    headers.bitsPerPixel = 4;
    return MakeBmp(headers, ColourTable(16), Bytes(8, 0x12));
}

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

    ASSERT_TRUE(WriteBytes(dir / "text.bmp", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}));
    BmpHeaders flat;
    flat.width = 4;
    flat.height = 0;
    flat.bitsPerPixel = 24;
    ASSERT_TRUE(WriteBytes(dir / "flat.bmp", MakeBmp(flat, {}, Bytes(16, 0))));

    const RunResult all =
        RunImageCheck(dir, "blocks.bmp state.bmp fields.bmp missing.bmp text.bmp flat.bmp");
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(all.out, "blocks.bmp: ok, 256 x 32, 24-bit\n"
                       "state.bmp: not loaded: 4-bit images are not supported (code 64)\n"
                       "fields.bmp: not loaded: compression 3 is not supported (only 0, "
                       "uncompressed, and 1, 8-bit run-length) (code 64)\n"
                       "missing.bmp: not loaded: the file cannot be opened (code 2)\n"
                       "text.bmp: not loaded: not a BMP file with a 40-byte info header "
                       "(code 8)\n"
                       "flat.bmp: not loaded: the width or height is out of range (code 32)\n");

    const RunResult good = RunImageCheck(dir, "blocks.bmp");
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, "blocks.bmp: ok, 256 x 32, 24-bit\n");
}

TEST(ImageCheck, WithoutArgumentsChecksTheClientsPictures) {
    const std::filesystem::path dir = FixtureDir();
    std::filesystem::remove_all(dir / "image");
    const Bytes background = MakeUncompressedBmp(PatternPicture(31, 60, 24));
    ASSERT_TRUE(WriteBytes(dir / "image" / "background.bmp",
                           Bytes(background.begin(), background.end() - 100)));
    ASSERT_TRUE(
        WriteBytes(dir / "image" / "blocks.bmp", MakeUncompressedBmp(PatternPicture(256, 32, 24))));

    const RunResult result = RunImageCheck(dir, "");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "image/background.bmp: not loaded: the file ends before the data its headers "
              "describe (code 16); the client will draw its quads without a texture\n"
              "image/blocks.bmp: ok, 256 x 32, 24-bit\n"
              "image/state.bmp: not loaded: the file cannot be opened (code 2); the client "
              "will draw its quads without a texture\n"
              "image/font.bmp: not loaded: the file cannot be opened (code 2); the client "
              "will show no words\n");
}

TEST(ImageCheck, RawWritesThePixelBufferAndOneLine) {
    const std::filesystem::path dir = FixtureDir();
    const Bytes file =
        MakeRle8Bmp(7, 3, Rle8Codes().Run(8, 1).EndOfLine().Run(3, 2).EndOfBitmap().Data());
    ASSERT_TRUE(WriteBytes(dir / "rle.bmp", file));

    // Palette indices, top row first: the bottom row's run of 8 loses the byte past its end,
    // and the top row, which no code reaches, stays 0.
    const RunResult loaded = RunImageCheck(dir, "--raw rle.bmp");
    EXPECT_EQ(loaded.status, 0);
    EXPECT_EQ(loaded.out, Text(Bytes{0, 0, 0, 0, 0, 0, 0, //
                                     2, 2, 2, 0, 0, 0, 0, //
                                     1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(loaded.err, "1 7 3 8\n");

    ASSERT_TRUE(WriteBytes(dir / "cut.bmp", Bytes(file.begin(), file.begin() + 30)));
    const RunResult failed = RunImageCheck(dir, "--raw cut.bmp");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "16\n");
}

TEST(ImageCheck, WrongCommandLineShowsUsage) {
    const std::filesystem::path dir = FixtureDir();
    const RunResult result = RunImageCheck(dir, "--raw");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("usage: imagecheck"), std::string::npos);
}

// A picture of 16384 x 16384 8-bit pixels is 256 MiB, which the reader takes, in a file of a few
// bytes; with the child's address space limited to 128 MiB its buffer cannot be had. The
// sanitizers reserve far more address space than that before the program starts, so the case
// means something only without them.
TEST(ImageCheck, APictureTooLargeForTheMemoryGivesCodeFour) {
    if (RunningUnderASanitizer()) {
        GTEST_SKIP() << "a sanitizer's reserved address space exceeds any useful limit";
    }
    const std::filesystem::path dir = FixtureDir();
    ASSERT_TRUE(
        WriteBytes(dir / "huge.bmp", MakeRle8Bmp(16384, 16384, Rle8Codes().EndOfBitmap().Data())));

    const RunResult raw = RunImageCheck(dir, "--raw huge.bmp", "ulimit -v 131072");
    EXPECT_EQ(raw.status, 1);
    EXPECT_EQ(raw.out, "");
    EXPECT_EQ(raw.err, "4\n");

    const RunResult checked = RunImageCheck(dir, "huge.bmp", "ulimit -v 131072");
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.out, "huge.bmp: not loaded: there is not enough memory (code 4)\n");
}

} // namespace
