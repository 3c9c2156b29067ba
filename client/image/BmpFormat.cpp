#include "client/image/BmpFormat.h"

#include "client/image/ImageCodes.h"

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

void WriteLe16(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

void WriteLe32(std::uint8_t* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace

std::uint16_t ReadLe16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t ReadLe32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::array<std::uint8_t, BMP_HEADERS_BYTES> EncodeBmpHeaders(const BmpHeaders& headers) {
    std::array<std::uint8_t, BMP_HEADERS_BYTES> bytes{};
    bytes[OFFSET_TYPE] = MAGIC[0];
    bytes[OFFSET_TYPE + 1] = MAGIC[1];
    WriteLe32(&bytes[OFFSET_FILE_SIZE], headers.fileSize);
    WriteLe32(&bytes[OFFSET_DATA_OFFSET], headers.dataOffset);
    WriteLe32(&bytes[OFFSET_INFO_SIZE], headers.infoSize);
    WriteLe32(&bytes[OFFSET_WIDTH], static_cast<std::uint32_t>(headers.width));
    WriteLe32(&bytes[OFFSET_HEIGHT], static_cast<std::uint32_t>(headers.height));
    WriteLe16(&bytes[OFFSET_PLANES], headers.planes);
    WriteLe16(&bytes[OFFSET_BITS_PER_PIXEL], static_cast<std::uint16_t>(headers.bitsPerPixel));
    WriteLe32(&bytes[OFFSET_COMPRESSION], headers.compression);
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
    if (size < OFFSET_INFO_SIZE + 4) {
        return IMG_TRUNCATED;
    }
    const std::uint32_t infoSize = ReadLe32(&bytes[OFFSET_INFO_SIZE]);
    if (infoSize != BMP_INFO_HEADER_BYTES) {
        return IMG_BAD_HEADER;
    }
    if (size < BMP_HEADERS_BYTES) {
        return IMG_TRUNCATED;
    }
    headers.fileSize = ReadLe32(&bytes[OFFSET_FILE_SIZE]);
    headers.dataOffset = ReadLe32(&bytes[OFFSET_DATA_OFFSET]);
    headers.infoSize = infoSize;
    headers.width = static_cast<std::int32_t>(ReadLe32(&bytes[OFFSET_WIDTH]));
    headers.height = static_cast<std::int32_t>(ReadLe32(&bytes[OFFSET_HEIGHT]));
    headers.planes = ReadLe16(&bytes[OFFSET_PLANES]);
    headers.bitsPerPixel = static_cast<std::int16_t>(ReadLe16(&bytes[OFFSET_BITS_PER_PIXEL]));
    headers.compression = ReadLe32(&bytes[OFFSET_COMPRESSION]);
    return IMG_OK;
}

std::int64_t BmpRowStride(std::int32_t width, int bitsPerPixel) {
    const std::int64_t bits = std::int64_t{width} * bitsPerPixel;
    return (bits + 31) / 32 * 4;
}
