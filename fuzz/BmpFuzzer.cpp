// libFuzzer target over the BMP reader: any bytes as a file's contents. Each input is loaded, its
// pixels and palette read to the last byte, halved, and then a shorter copy is loaded into the same
// image, so that a wrong size, a read past the data or a leak on reuse shows under the sanitizers.

#include "client/image/BMPImg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Reads every byte of the loaded picture; a buffer smaller than its stated size faults here.
unsigned SumPixels(BMPImg& image) {
    const std::uint8_t* pixels = image.GetPixels();
    if (pixels == nullptr) {
        std::abort();
    }
    const auto size = static_cast<std::size_t>(image.GetWidth()) *
                      static_cast<std::size_t>(image.GetHeight()) *
                      static_cast<std::size_t>(image.GetBitsPerPixel() / 8);
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        sum += pixels[i];
    }
    const std::uint8_t* palette = image.GetPalette();
    for (std::size_t i = 0; palette != nullptr && i < 768; ++i) {
        sum += palette[i];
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
        sink = SumPixels(image);
        if (image.HalveSize()) {
            sink = SumPixels(image);
        }
    }
    if (image.LoadFromMemory(data, size / 2) == IMG_OK) {
        sink = SumPixels(image);
    }
    return 0;
}
