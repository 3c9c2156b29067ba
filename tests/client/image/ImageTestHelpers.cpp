/*
 * Lets tests load pictures through real files. The bytes go into a folder named after the running
 * test, the image loads them from that path, and the resulting pixels are copied out so that they
 * can be compared as a plain byte vector.
 */
#include "tests/client/image/ImageTestHelpers.h"

#include <gtest/gtest.h>

std::filesystem::path FixtureDir() {
    // Null when no test is running, in which case the folder is called no_test.
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = info == nullptr
                                 ? std::string("no_test")
                                 : std::string(info->test_suite_name()) + "." + info->name();
    std::filesystem::path dir = std::filesystem::current_path() / "image_fixtures" / name;
    // With an error code the call does not throw; the path is returned even if the folder could
    // not be made.
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    return dir;
}

int LoadBytes(BMPImg& image, const Bytes& bytes, const std::string& name) {
    const std::filesystem::path path = FixtureDir() / name;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(WriteBytes(path, bytes)) << path;
    return image.Load(path.string().c_str());
}

Bytes PixelsOf(BMPImg& image) {
    const std::uint8_t* pixels = image.GetPixels();
    if (pixels == nullptr) {
        return {};
    }
    // Widened before multiplying, so the product is not computed in int. At 24 bits a pixel counts
    // 3 bytes, with no row padding.
    const auto size = static_cast<std::size_t>(image.GetWidth()) *
                      static_cast<std::size_t>(image.GetHeight()) *
                      static_cast<std::size_t>(image.GetBitsPerPixel() / 8);
    return Bytes(pixels, pixels + size);
}
