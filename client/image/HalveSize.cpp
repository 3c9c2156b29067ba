// BMPImg::HalveSize: the picture at half its width and height, each output byte the mean of the
// matching bytes of a 2 x 2 block of the source.

#include "client/image/BMPImg.h"

#include <algorithm>
#include <new>

namespace {

// One plane of pixel bytes: byte k of the pixel at (row, column), clamped into the picture.
struct PixelPlanes {
    const std::uint8_t* bytes;
    std::int64_t width;
    std::int64_t height;
    std::int64_t bytesPerPixel;

    unsigned Sample(std::int64_t row, std::int64_t column, std::int64_t k) const {
        row = std::min(row, height - 1);
        column = std::min(column, width - 1);
        return bytes[(row * width + column) * bytesPerPixel + k];
    }
};

} // namespace

bool BMPImg::HalveSize() {
    if (!pixels || (width == 1 && height == 1)) {
        return false;
    }
    const PixelPlanes source{pixels.get(), width, height, bitsPerPixel / 8};
    const std::int64_t newWidth = std::max<std::int64_t>(width / 2, 1);
    const std::int64_t newHeight = std::max<std::int64_t>(height / 2, 1);
    const std::int64_t newSize = newWidth * newHeight * source.bytesPerPixel;
    // Without room for the smaller copy the image stays as it is.
    std::unique_ptr<std::uint8_t[]> halved(new (std::nothrow)
                                               std::uint8_t[static_cast<std::size_t>(newSize)]);
    if (!halved) {
        return false;
    }
    std::uint8_t* out = halved.get();
    for (std::int64_t y = 0; y < newHeight; ++y) {
        for (std::int64_t x = 0; x < newWidth; ++x) {
            for (std::int64_t k = 0; k < source.bytesPerPixel; ++k) {
                const unsigned sum =
                    source.Sample(2 * y, 2 * x, k) + source.Sample(2 * y, 2 * x + 1, k) +
                    source.Sample(2 * y + 1, 2 * x, k) + source.Sample(2 * y + 1, 2 * x + 1, k);
                *out++ = static_cast<std::uint8_t>(sum >> 2);
            }
        }
    }
    pixels = std::move(halved);
    width = static_cast<std::int32_t>(newWidth);
    height = static_cast<std::int32_t>(newHeight);
    imageSize = static_cast<std::int32_t>(newSize);
    return true;
}
