#pragma once
// The BMP headers the reader accepts, and their one encode/decode pair.
//
// A file starts with the 14-byte file header and the 40-byte info header; all values are
// little-endian and offsets count from the start of the file:
//
//   offset size field          use
//   0      2    bfType         "BM"
//   2      4    bfSize         not read (written as the file size)
//   10     4    bfOffBits      dataOffset: where the pixel data starts
//   14     4    biSize         must be 40
//   18     4    biWidth        width in pixels
//   22     4    biHeight       height in pixels; negative for rows stored top row first
//   26     2    biPlanes       stored, not used
//   28     2    biBitCount     bits per pixel
//   30     4    biCompression  0 uncompressed, 1 8-bit run-length; others are refused
//   34..53      biSizeImage, resolutions, biClrUsed, biClrImportant: not read
//   54     1024 colour table: 256 entries of blue, green, red, reserved (8-bit images)
//
// Uncompressed rows start at dataOffset, bottom row first unless the height is negative, each
// padded to a multiple of 4 bytes (BmpRowStride).

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t BMP_FILE_HEADER_BYTES = 14;
constexpr std::size_t BMP_INFO_HEADER_BYTES = 40;
constexpr std::size_t BMP_HEADERS_BYTES = BMP_FILE_HEADER_BYTES + BMP_INFO_HEADER_BYTES;
constexpr std::size_t BMP_COLOUR_TABLE_OFFSET = BMP_HEADERS_BYTES;
constexpr std::size_t BMP_COLOUR_TABLE_ENTRIES = 256;
constexpr std::uint32_t BMP_COMPRESSION_NONE = 0;
constexpr std::uint32_t BMP_COMPRESSION_RLE8 = 1;

// The header fields that a file carries and the reader uses.
struct BmpHeaders {
    std::uint32_t fileSize = 0; // bfSize: written, never trusted when reading
    std::uint32_t dataOffset = 0;
    std::uint32_t infoSize = static_cast<std::uint32_t>(BMP_INFO_HEADER_BYTES);
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::int16_t bitsPerPixel = 0;
    std::uint32_t compression = BMP_COMPRESSION_NONE;
};

// The 54 header bytes for the given fields; the fields that the reader does not read are 0.
std::array<std::uint8_t, BMP_HEADERS_BYTES> EncodeBmpHeaders(const BmpHeaders& headers);

// Reads the headers from the first size bytes of a file. Returns IMG_OK; IMG_BAD_HEADER when the
// file does not start with "BM" or the info header size is not 40; IMG_TRUNCATED when the file is
// too short to hold both headers. headers is written only on IMG_OK.
int DecodeBmpHeaders(const std::uint8_t* bytes, std::size_t size, BmpHeaders& headers);

// Bytes from the start of one uncompressed row to the next in the file: width × bitsPerPixel bits
// rounded up to whole 32-bit words. Both values must be positive.
std::int64_t BmpRowStride(std::int32_t width, int bitsPerPixel);
