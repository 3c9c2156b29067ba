// libFuzzer target over the BMP reader: any bytes as a file's contents. Each input is loaded, the
// ends of its pixels and palette read, the picture halved, and then a shorter copy is loaded into
// the same image, so that a wrong size, a read past the data or a leak on reuse shows under the
// sanitizers.
//
// A run-length header of 60 bytes may ask for a picture of up to 256 MiB, which the reader then
// allocates zeroed and flips row by row before it reads a single code. Such inputs take
// milliseconds each and reach no code that a small picture does not, so they are skipped: the
// headers are decoded with the reader's own decode, and a picture the reader would accept but
// that is larger than FUZZ_PICTURE_LIMIT_BYTES is not loaded. Pictures above the reader's own
// limit still go through it, since refusing them is cheap and is part of what is fuzzed.

#include "client/image/BMPImg.h"
#include "client/image/BmpFormat.h"
#include "client/image/ImageCodes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The largest picture a fuzz input may make the reader allocate.
constexpr std::int64_t FUZZ_PICTURE_LIMIT_BYTES = 256 * 1024;

// Halving reads and writes every pixel; above this size it would slow the fuzzer down to a crawl
// for no new paths.
constexpr std::size_t HALVE_LIMIT_BYTES = 64 * 1024;

// Whether the headers at the start of the bytes describe a picture that the reader would allocate
// and that is larger than FUZZ_PICTURE_LIMIT_BYTES. Bytes whose headers do not decode are not.
bool AsksForLargePicture(const std::uint8_t* data, std::size_t size) {
    BmpHeaders headers;
    if (DecodeBmpHeaders(data, size, headers) != IMG_OK || headers.width <= 0 ||
        headers.bitsPerPixel < 8) {
        return false;
    }
    // Each product stays far inside 64 bits: a row is below 2^43 bytes, and a row above the
    // reader's limit is refused before it is multiplied by the rows.
    const std::int64_t rowBytes = std::int64_t{headers.bitsPerPixel / 8} * headers.width;
    if (rowBytes > IMG_MAX_PIXEL_BYTES) {
        return false;
    }
    const std::int64_t rows = headers.height < 0 ? -std::int64_t{headers.height} : headers.height;
    const std::int64_t bytes = rowBytes * rows;
    return bytes > FUZZ_PICTURE_LIMIT_BYTES && bytes <= IMG_MAX_PIXEL_BYTES;
}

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
    if (AsksForLargePicture(data, size)) {
        return -1; // kept out of the corpus
    }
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
