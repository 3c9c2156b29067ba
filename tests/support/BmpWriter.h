#pragma once
// Writes the BMP files that the image and graphics tests, the benchmark and the fuzz seeds read:
// the headers through the reader's own encoder, and the colour table, rows and run-length codes by
// hand.

#include "client/image/BmpFormat.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A picture in the layout that the reader gives back: rows top first, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    Bytes pixels;

    int BytesPerPixel() const { return bitsPerPixel / 8; }
    int RowBytes() const { return width * BytesPerPixel(); }
};

// A picture whose bytes all differ from their neighbours, so that a row or byte out of place
// shows; seed varies the content.
Picture PatternPicture(int width, int height, int bitsPerPixel, int seed = 0);

// The rows of picture as an uncompressed file stores them: bottom row first (top row first when
// topDown), each padded with zeros to a multiple of 4 bytes.
Bytes FileRows(const Picture& picture, bool topDown = false);

// A colour table of entries × (blue, green, red, reserved); entry i is (i, 255 - i, i ^ 0x5A, 0).
Bytes ColourTable(std::size_t entries);

// A colour table of entries that all hold the one colour, e.g. all red: a reader that used the
// table of a file whose pixels need none would show it.
Bytes OneColourTable(std::size_t entries, std::uint8_t blue, std::uint8_t green, std::uint8_t red);

// A whole file: the headers, then colourTable, then data. A dataOffset of 0 in headers is
// replaced by the end of the colour table; fileSize is set to the file's length.
Bytes MakeBmp(BmpHeaders headers, const Bytes& colourTable, const Bytes& data);

// An uncompressed file of picture; 8-bit pictures carry a colour table of colourEntries entries.
Bytes MakeUncompressedBmp(const Picture& picture, bool topDown = false,
                          std::size_t colourEntries = 256);

// An uncompressed file of picture; 8-bit pictures carry colourTable, others none.
Bytes MakeUncompressedBmp(const Picture& picture, const Bytes& colourTable, bool topDown = false);

// A run-length (compression 1) file of 8 bits per pixel with a 256-entry colour table.
Bytes MakeRle8Bmp(int width, int height, const Bytes& codes);

// Builds run-length codes one at a time.
class Rle8Codes {
  public:
    Rle8Codes& Run(std::uint8_t count, std::uint8_t value);
    Rle8Codes& Absolute(std::initializer_list<std::uint8_t> values); // 3 to 255 values
    Rle8Codes& Absolute(const std::uint8_t* values, std::size_t count);
    Rle8Codes& EndOfLine();
    Rle8Codes& Delta(std::uint8_t right, std::uint8_t up);
    Rle8Codes& EndOfBitmap();
    Rle8Codes& Raw(std::initializer_list<std::uint8_t> bytes); // any bytes, as they stand
    const Bytes& Data() const { return bytes; }

  private:
    Bytes bytes;
};

// Codes for an 8-bit picture as a common encoder writes them: each row from the bottom in runs
// of repeated bytes and absolute blocks, ended by an end of line, then an end of bitmap.
Bytes EncodeRle8(const Picture& picture);

// Writes bytes to path, creating its folder; false when that fails.
bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes);

// Reads a whole file; empty when it cannot be read.
Bytes ReadBytes(const std::filesystem::path& path);
