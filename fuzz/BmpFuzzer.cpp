// libFuzzer target over the BMP reader: any bytes as a file's contents. Each input is loaded, the
// ends of its pixels and palette read, the picture halved, and then a shorter copy is loaded into
// the same image, so that a wrong size, a read past the data or a leak on reuse shows under the
// sanitizers.

#include "client/image/BMPImg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Halving reads and writes every pixel; above this size it would slow the fuzzer down to a crawl
// for no new paths.
constexpr std::size_t HALVE_LIMIT_BYTES = 4 * 1024 * 1024;

std::size_t PixelBytes(BMPImg& image) {
    return static_cast<std::size_t>(image.GetWidth()) *
           static_cast<std::size_t>(image.GetHeight()) *
           static_cast<std::size_t>(image.GetBitsPerPixel() / 8);
}

// Reads the first and the last byte of the pixels and of the palette: a buffer smaller than its
// stated size faults here under AddressSanitizer.
unsigned TouchEnds(BMPImg& image) {
    const std::uint8_t* pixels = image.GetPixels();
    if (pixels == nullptr) {
        std::abort();
    }
    const std::size_t size = PixelBytes(image);
    unsigned sum = static_cast<unsigned>(pixels[0]) + pixels[size - 1];
    const std::uint8_t* palette = image.GetPalette();
    if (palette != nullptr) {
        sum += static_cast<unsigned>(palette[0]) + palette[767];
    }
    return sum;
}

volatile unsigned sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BMPImg image;
    if (image.LoadFromMemory(data, size) == IMG_OK) {
        if (image.GetWidth() <= 0 || image.GetHeight() <= 0 || image.GetBitsPerPixel() < 8) {
            std::abort();
        }
        sink = TouchEnds(image);
        if (PixelBytes(image) <= HALVE_LIMIT_BYTES && image.HalveSize()) {
            sink = TouchEnds(image);
        }
    }
    if (image.LoadFromMemory(data, size / 2) == IMG_OK) {
        sink = TouchEnds(image);
    }
    return 0;
}
