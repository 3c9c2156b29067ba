#include "client/image/BMPImg.h"

#include "client/image/BmpFormat.h"
#include "client/image/Rle8.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>

namespace {

constexpr std::size_t PALETTE_BYTES = 3 * BMP_COLOUR_TABLE_ENTRIES;
constexpr std::size_t FLIP_SCRATCH_MIN_BYTES = 64;

// A buffer of count bytes, or null when it cannot be had; zeroed when asked for.
std::unique_ptr<std::uint8_t[]> Allocate(std::size_t count, bool zeroed) {
    std::uint8_t* bytes =
        zeroed ? new (std::nothrow) std::uint8_t[count]() : new (std::nothrow) std::uint8_t[count];
    return std::unique_ptr<std::uint8_t[]>(bytes);
}

} // namespace

BMPImg::~BMPImg() {
    pixels.reset();
    palette.reset();
    fileData.reset();
}

int BMPImg::Load(const char* path) {
    pixels.reset();
    palette.reset();
    const int code = ReadWholeFile(path);
    if (code != IMG_OK) {
        return code;
    }
    return DecodeFileData();
}

int BMPImg::LoadFromMemory(const std::uint8_t* bytes, std::size_t size) {
    pixels.reset();
    palette.reset();
    fileData.reset();
    fileSize = 0;
    fileData = Allocate(size, false);
    if (!fileData) {
        return IMG_NO_MEMORY;
    }
    if (size > 0) {
        std::memcpy(fileData.get(), bytes, size);
    }
    fileSize = size;
    return DecodeFileData();
}

int BMPImg::DecodeFileData() {
    int code = ParseHeaders();
    if (code != IMG_OK) {
        return code;
    }
    if (bitsPerPixel < 8) {
        return IMG_UNSUPPORTED;
    }
    if (compression != BMP_COMPRESSION_NONE && compression != BMP_COMPRESSION_RLE8) {
        return IMG_UNSUPPORTED;
    }
    const bool topDown = height < 0;
    code = SizePixels();
    if (code != IMG_OK) {
        return code;
    }
    if (compression == BMP_COMPRESSION_NONE) {
        code = CopyPixels(topDown);
    } else {
        code = DecodeRle8();
        if (code == IMG_OK) {
            FlipRows();
        }
    }
    if (code != IMG_OK) {
        return code;
    }
    code = BuildPalette();
    if (code != IMG_OK) {
        return code;
    }
    fileData.reset();
    fileSize = 0;
    return IMG_OK;
}

int BMPImg::ReadWholeFile(const char* path) {
    // A directory opens as a stream here but has no bytes to read and no meaningful length.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return IMG_OPEN_FAILED;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return IMG_OPEN_FAILED;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    file.seekg(0, std::ios::beg);
    if (!file || end < 0 ||
        static_cast<std::uint64_t>(end) > std::numeric_limits<std::size_t>::max()) {
        return IMG_OPEN_FAILED;
    }
    fileData.reset();
    fileSize = 0;
    const auto size = static_cast<std::size_t>(end);
    fileData = Allocate(size, false);
    if (!fileData) {
        return IMG_NO_MEMORY;
    }
    file.read(reinterpret_cast<char*>(fileData.get()), static_cast<std::streamsize>(size));
    // A file that shrank while it was read is parsed as far as it was read.
    fileSize = static_cast<std::size_t>(file.gcount());
    return IMG_OK;
}

int BMPImg::ParseHeaders() {
    if (!fileData) {
        return IMG_OPEN_FAILED;
    }
    BmpHeaders headers;
    const int code = DecodeBmpHeaders(fileData.get(), fileSize, headers);
    if (code != IMG_OK) {
        return code;
    }
    dataOffset = headers.dataOffset;
    width = headers.width;
    height = headers.height;
    planes = headers.planes;
    bitsPerPixel = headers.bitsPerPixel;
    compression = headers.compression;
    imageSize = 0;
    return IMG_OK;
}

int BMPImg::SizePixels() {
    if (width <= 0 || height == 0) {
        return IMG_BAD_SIZE;
    }
    if (height < 0) {
        // Top-down rows exist only for uncompressed data.
        if (compression != BMP_COMPRESSION_NONE ||
            height == std::numeric_limits<std::int32_t>::min()) {
            return IMG_BAD_SIZE;
        }
        height = -height;
    }
    // Each factor is checked before the next multiplication, so that nothing overflows.
    const std::int64_t rowBytes = RowBytes();
    if (rowBytes > IMG_MAX_PIXEL_BYTES || rowBytes * height > IMG_MAX_PIXEL_BYTES) {
        return IMG_BAD_SIZE;
    }
    imageSize = static_cast<std::int32_t>(rowBytes * height);
    return IMG_OK;
}

int BMPImg::CopyPixels(bool rowsTopDown) {
    const std::int64_t rowBytes = RowBytes();
    const std::int64_t stride = BmpRowStride(width, bitsPerPixel);
    // The last row needs no padding after it.
    const std::int64_t dataBytes = stride * (height - 1) + rowBytes;
    if (dataOffset > fileSize || dataBytes > static_cast<std::int64_t>(fileSize - dataOffset)) {
        return IMG_TRUNCATED;
    }
    pixels.reset();
    pixels = Allocate(static_cast<std::size_t>(imageSize), false);
    if (!pixels) {
        return IMG_NO_MEMORY;
    }
    // Each row goes straight to its place in the top-down buffer: one pass over the pixels.
    const std::uint8_t* source = fileData.get() + dataOffset;
    for (std::int64_t fileRow = 0; fileRow < height; ++fileRow) {
        const std::int64_t row = rowsTopDown ? fileRow : height - 1 - fileRow;
        std::memcpy(pixels.get() + row * rowBytes, source + fileRow * stride,
                    static_cast<std::size_t>(rowBytes));
    }
    return IMG_OK;
}

int BMPImg::DecodeRle8() {
    if (dataOffset > fileSize) {
        return IMG_TRUNCATED;
    }
    pixels.reset();
    // Zeroed: the pixels that the codes skip or never reach are 0.
    pixels = Allocate(static_cast<std::size_t>(imageSize), true);
    if (!pixels) {
        return IMG_NO_MEMORY;
    }
    return DecodeRle8Rows(fileData.get() + dataOffset, fileSize - dataOffset, pixels.get(),
                          RowBytes(), height);
}

void BMPImg::FlipRows() {
    const auto rowBytes = static_cast<std::size_t>(RowBytes());
    std::uint8_t* upper = pixels.get();
    std::uint8_t* lower = pixels.get() + static_cast<std::size_t>(height - 1) * rowBytes;
    // Long rows move whole through a scratch row, several times faster than swapping them byte
    // by byte; short rows, or no memory for the scratch row, are swapped in place.
    const std::unique_ptr<std::uint8_t[]> scratch =
        rowBytes >= FLIP_SCRATCH_MIN_BYTES ? Allocate(rowBytes, false) : nullptr;
    for (; upper < lower; upper += rowBytes, lower -= rowBytes) {
        if (scratch) {
            std::memcpy(scratch.get(), upper, rowBytes);
            std::memcpy(upper, lower, rowBytes);
            std::memcpy(lower, scratch.get(), rowBytes);
        } else {
            std::swap_ranges(upper, upper + rowBytes, lower);
        }
    }
}

int BMPImg::BuildPalette() {
    palette.reset();
    if (bitsPerPixel > 8) {
        return IMG_OK;
    }
    palette = Allocate(PALETTE_BYTES, false);
    if (!palette) {
        return IMG_NO_MEMORY;
    }
    // Always 256 entries of blue, green, red, reserved; encoders that write fewer colours leave
    // the rest to whatever follows, and entries past the end of the file read as 0.
    for (std::size_t i = 0; i < BMP_COLOUR_TABLE_ENTRIES; ++i) {
        const std::size_t entry = BMP_COLOUR_TABLE_OFFSET + 4 * i;
        palette[3 * i] = FileByteOr0(entry + 2);
        palette[3 * i + 1] = FileByteOr0(entry + 1);
        palette[3 * i + 2] = FileByteOr0(entry);
    }
    return IMG_OK;
}

std::int64_t BMPImg::RowBytes() const {
    return std::int64_t{bitsPerPixel / 8} * width;
}

std::uint8_t BMPImg::FileByteOr0(std::size_t offset) const {
    return offset < fileSize ? fileData[offset] : std::uint8_t{0};
}

int BMPImg::GetBitsPerPixel() {
    return bitsPerPixel;
}

int BMPImg::GetWidth() {
    return width;
}

int BMPImg::GetHeight() {
    return height;
}

std::uint8_t* BMPImg::GetPixels() {
    return pixels.get();
}
