/*
 * Converts between the headers at the start of a BMP file and a BmpHeaders value, and computes the
 * length of a stored pixel row. Encoding and decoding share one table of byte offsets, so a change
 * there moves a field in both directions. Decoding checks the signature, then the info header's
 * size, then the total length, and fills the result only when all three pass. Whether the
 * picture's size, depth and compression can be used is left to the caller.
 */
#include "client/image/BmpFormat.h"

#include "client/image/ImageCodes.h"
#include "shared/LittleEndian.h"

#include <span>

namespace {

constexpr std::size_t OFFSET_TYPE = 0;
constexpr std::size_t OFFSET_FILE_SIZE = 2;
constexpr std::size_t OFFSET_DATA_OFFSET = 10;
constexpr std::size_t OFFSET_INFO_SIZE = 14;
constexpr std::size_t OFFSET_WIDTH = 18;
constexpr std::size_t OFFSET_HEIGHT = 22;
constexpr std::size_t OFFSET_PLANES = 26;
constexpr std::size_t OFFSET_BITS_PER_PIXEL = 28;
constexpr std::size_t OFFSET_COMPRESSION = 30;

constexpr std::uint8_t MAGIC[2] = {0x42, 0x4D}; // "BM"

using HeaderBytes = std::array<std::uint8_t, BMP_HEADERS_BYTES>;

// A header field of N bytes at a fixed offset.
template <std::size_t OFFSET, std::size_t N>
std::span<std::uint8_t, N> Field(HeaderBytes& bytes) {
    // Offset and length are template arguments of a fixed-size span, so a field reaching past the
    // headers does not compile.
    return std::span<std::uint8_t, BMP_HEADERS_BYTES>(bytes).subspan<OFFSET, N>();
}

// The caller makes sure that the bytes lie inside the buffer.
std::uint16_t Read16(const std::uint8_t* bytes, std::size_t offset) {
    return LoadLittleEndian16(std::span<const std::uint8_t, 2>(bytes + offset, 2));
}

std::uint32_t Read32(const std::uint8_t* bytes, std::size_t offset) {
    return LoadLittleEndianU32(std::span<const std::uint8_t, 4>(bytes + offset, 4));
}

} // namespace

std::array<std::uint8_t, BMP_HEADERS_BYTES> EncodeBmpHeaders(const BmpHeaders& headers) {
    // Zeroed first, so the header bytes that no store below covers, such as those after the
    // compression field, are written as 0.
    HeaderBytes bytes{};
    bytes[OFFSET_TYPE] = MAGIC[0];
    bytes[OFFSET_TYPE + 1] = MAGIC[1];
    StoreLittleEndianU32(Field<OFFSET_FILE_SIZE, 4>(bytes), headers.fileSize);
    StoreLittleEndianU32(Field<OFFSET_DATA_OFFSET, 4>(bytes), headers.dataOffset);
    StoreLittleEndianU32(Field<OFFSET_INFO_SIZE, 4>(bytes), headers.infoSize);
    StoreLittleEndian32(Field<OFFSET_WIDTH, 4>(bytes), headers.width);
    StoreLittleEndian32(Field<OFFSET_HEIGHT, 4>(bytes), headers.height);
    StoreLittleEndian16(Field<OFFSET_PLANES, 2>(bytes), headers.planes);
    StoreLittleEndian16(Field<OFFSET_BITS_PER_PIXEL, 2>(bytes),
                        static_cast<std::uint16_t>(headers.bitsPerPixel));
    StoreLittleEndianU32(Field<OFFSET_COMPRESSION, 4>(bytes), headers.compression);
    return bytes;
}

int DecodeBmpHeaders(const std::uint8_t* bytes, std::size_t size, BmpHeaders& headers) {
    // A file too short for its headers is still called a bad header when the bytes it has
    // already show that it is not a BMP file with a 40-byte info header.
    for (std::size_t i = 0; i < 2 && i < size; ++i) {
        if (bytes[OFFSET_TYPE + i] != MAGIC[i]) {
            return IMG_BAD_HEADER;
        }
    }
    // The size field ends at byte 18, so from there on it can be judged: a 20-byte file that
    // states 124 is a bad header, not a truncated one.
    if (size < OFFSET_INFO_SIZE + 4) {
        return IMG_TRUNCATED;
    }
    const std::uint32_t infoSize = Read32(bytes, OFFSET_INFO_SIZE);
    if (infoSize != BMP_INFO_HEADER_BYTES) {
        return IMG_BAD_HEADER;
    }
    if (size < BMP_HEADERS_BYTES) {
        return IMG_TRUNCATED;
    }
    // Nothing is stored before this point, so a failed decode leaves headers as the caller passed
    // it. The stated fileSize is not compared with size.
    headers.fileSize = Read32(bytes, OFFSET_FILE_SIZE);
    headers.dataOffset = Read32(bytes, OFFSET_DATA_OFFSET);
    headers.infoSize = infoSize;
    headers.width = static_cast<std::int32_t>(Read32(bytes, OFFSET_WIDTH));
    // The sign carries the row order: stored bytes 9C FF FF FF become -100, a picture of 100 rows
    // stored top-down.
    headers.height = static_cast<std::int32_t>(Read32(bytes, OFFSET_HEIGHT));
    headers.planes = Read16(bytes, OFFSET_PLANES);
    headers.bitsPerPixel = static_cast<std::int16_t>(Read16(bytes, OFFSET_BITS_PER_PIXEL));
    headers.compression = Read32(bytes, OFFSET_COMPRESSION);
    return IMG_OK;
}

std::int64_t BmpRowStride(std::int32_t width, int bitsPerPixel) {
    // Widened before the multiplication, as a large width times its depth can exceed 32 bits.
    const std::int64_t bits = std::int64_t{width} * bitsPerPixel;
    // Rounds up to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3, so
    // the stride is 12 bytes for 9 bytes of pixels.
    return (bits + 31) / 32 * 4;
}
