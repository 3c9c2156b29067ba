/*
 * Builds BMP files in memory, uncompressed or with RLE8 data, and moves byte vectors to and from
 * disk. A Picture holds its rows from top to bottom without padding, and the encoders here turn
 * them into file order. The builders for both forms fill in the headers and hand over to MakeBmp,
 * which joins headers, colour table and data. RLE8 codes come either from chained Rle8Codes calls
 * or from EncodeRle8.
 */
#include "tests/support/BmpWriter.h"

#include <algorithm>
#include <fstream>
#include <iterator>

Picture PatternPicture(int width, int height, int bitsPerPixel, int seed) {
    Picture picture{width, height, bitsPerPixel, {}};
    picture.pixels.resize(static_cast<std::size_t>(picture.RowBytes()) *
                          static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // Cut to a byte, so the values wrap: with seed 0 they run 1, 8, 15 up to 253, then 4.
        picture.pixels[i] = static_cast<std::uint8_t>(i * 7 + 1 + static_cast<std::size_t>(seed));
    }
    return picture;
}

Bytes FileRows(const Picture& picture, bool topDown) {
    const auto rowBytes = static_cast<std::size_t>(picture.RowBytes());
    // BMP rows are padded to a multiple of four bytes: 5 becomes 8, and 8 stays 8. The padding
    // keeps the 0 that the rows are filled with.
    const std::size_t stride = (rowBytes + 3) / 4 * 4;
    Bytes rows(stride * static_cast<std::size_t>(picture.height), 0);
    for (int y = 0; y < picture.height; ++y) {
        // Bottom-up files begin with the last row: at height 3, row 0 goes to file row 2.
        const int fileRow = topDown ? y : picture.height - 1 - y;
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes) * y, rowBytes,
                    rows.begin() + static_cast<std::ptrdiff_t>(stride) * fileRow);
    }
    return rows;
}

Bytes ColourTable(std::size_t entries) {
    Bytes table;
    for (std::size_t i = 0; i < entries; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        // Blue, green, red and a zero byte. Blue is the index itself, so up to 256 entries all
        // differ.
        table.insert(table.end(), {index, static_cast<std::uint8_t>(255 - index),
                                   static_cast<std::uint8_t>(index ^ 0x5A), 0});
    }
    return table;
}

Bytes OneColourTable(std::size_t entries, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    Bytes table;
    for (std::size_t i = 0; i < entries; ++i) {
        table.insert(table.end(), {blue, green, red, 0});
    }
    return table;
}

Bytes MakeBmp(BmpHeaders headers, const Bytes& colourTable, const Bytes& data) {
    const std::size_t size = BMP_HEADERS_BYTES + colourTable.size() + data.size();
    // 0 asks for the offset right after the colour table, and another value is kept as given. The
    // file size, in contrast, is always replaced.
    if (headers.dataOffset == 0) {
        headers.dataOffset = static_cast<std::uint32_t>(BMP_HEADERS_BYTES + colourTable.size());
    }
    headers.fileSize = static_cast<std::uint32_t>(size);
    const auto header = EncodeBmpHeaders(headers);
    Bytes file(header.begin(), header.end());
    file.insert(file.end(), colourTable.begin(), colourTable.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

Bytes MakeUncompressedBmp(const Picture& picture, bool topDown, std::size_t colourEntries) {
    return MakeUncompressedBmp(picture, ColourTable(colourEntries), topDown);
}

Bytes MakeUncompressedBmp(const Picture& picture, const Bytes& colourTable, bool topDown) {
    BmpHeaders headers;
    headers.width = picture.width;
    // A negative height marks a top-down file.
    headers.height = topDown ? -picture.height : picture.height;
    headers.bitsPerPixel = static_cast<std::int16_t>(picture.bitsPerPixel);
    // Only 8-bit pictures get the table; for other depths the one passed in is dropped.
    const Bytes table = picture.bitsPerPixel == 8 ? colourTable : Bytes{};
    return MakeBmp(headers, table, FileRows(picture, topDown));
}

Bytes MakeRle8Bmp(int width, int height, const Bytes& codes) {
    BmpHeaders headers;
    headers.width = width;
    headers.height = height;
    headers.bitsPerPixel = 8;
    headers.compression = BMP_COMPRESSION_RLE8;
    return MakeBmp(headers, ColourTable(256), codes);
}

Rle8Codes& Rle8Codes::Run(std::uint8_t count, std::uint8_t value) {
    // `count` must be at least 1, because a first byte of 0 introduces an escape code.
    bytes.insert(bytes.end(), {count, value});
    return *this;
}

Rle8Codes& Rle8Codes::Absolute(std::initializer_list<std::uint8_t> values) {
    return Absolute(values.begin(), values.size());
}

Rle8Codes& Rle8Codes::Absolute(const std::uint8_t* values, std::size_t count) {
    // After the zero byte, 0, 1 and 2 mean end of line, end of bitmap and delta, so a block needs
    // 3 to 255 values.
    bytes.insert(bytes.end(), {0, static_cast<std::uint8_t>(count)});
    bytes.insert(bytes.end(), values, values + count);
    if (count % 2 != 0) {
        bytes.push_back(0xEE); // the pad byte; not 0, so that reading it as a pixel shows
    }
    return *this;
}

Rle8Codes& Rle8Codes::EndOfLine() {
    return Raw({0, 0});
}

Rle8Codes& Rle8Codes::Delta(std::uint8_t right, std::uint8_t up) {
    return Raw({0, 2, right, up});
}

Rle8Codes& Rle8Codes::EndOfBitmap() {
    return Raw({0, 1});
}

Rle8Codes& Rle8Codes::Raw(std::initializer_list<std::uint8_t> values) {
    bytes.insert(bytes.end(), values);
    return *this;
}

namespace {

// The length of the run of equal bytes at row[start, end), at most 255.
std::size_t RunLength(const std::uint8_t* row, std::size_t start, std::size_t end) {
    std::size_t length = 1;
    while (start + length < end && length < 255 && row[start + length] == row[start]) {
        ++length;
    }
    return length;
}

// Three or more equal bytes become a run, and the rest goes into absolute blocks. The row 5 5 5 1
// 2 3 gives a run of three, then a block of three with a pad byte.
void EncodeRow(const std::uint8_t* row, std::size_t width, Rle8Codes& codes) {
    std::size_t x = 0;
    while (x < width) {
        std::size_t run = RunLength(row, x, width);
        if (run >= 3 || width - x < 3) {
            // Short tails of one or two bytes go as runs: an absolute block needs three.
            codes.Run(static_cast<std::uint8_t>(run), row[x]);
            x += run;
            continue;
        }
        std::size_t literal = 0;
        while (x + literal < width && literal < 255 && RunLength(row, x + literal, width) < 3) {
            ++literal;
        }
        // A run can stop the scan too early for a block: in 1 2 2 2 it ends after the 1, so the
        // block is widened to 1 2 2 and the last 2 goes as a run of one.
        literal = std::max<std::size_t>(literal, 3);
        literal = std::min(literal, width - x);
        codes.Absolute(row + x, literal);
        x += literal;
    }
    codes.EndOfLine();
}

} // namespace

Bytes EncodeRle8(const Picture& picture) {
    Rle8Codes codes;
    const auto width = static_cast<std::size_t>(picture.width);
    // RLE8 data begins with the bottom row. Rows are found by `width` alone, so the picture must
    // have 8 bits per pixel.
    for (int y = picture.height - 1; y >= 0; --y) {
        EncodeRow(picture.pixels.data() + width * static_cast<std::size_t>(y), width, codes);
    }
    codes.EndOfBitmap();
    return codes.Data();
}

bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::error_code error;
    // The error is not looked at here: without the directory the file does not open, and the
    // stream state then gives false.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives an empty result, the same as an empty file.
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
