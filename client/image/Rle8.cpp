#include "client/image/Rle8.h"

#include "client/image/ImageCodes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t ESCAPE_END_OF_LINE = 0;
constexpr std::uint8_t ESCAPE_END_OF_BITMAP = 1;
constexpr std::uint8_t ESCAPE_DELTA = 2;

// The read and write positions of one decoding. x counts bytes into row y; x may stand beyond
// the row, and then the bytes coded there are dropped.
struct Rle8Cursor {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t read;
    std::uint8_t* out;
    std::int64_t rowBytes;
    std::int64_t rows;
    std::int64_t x;
    std::int64_t y;

    bool Full() const { return y >= rows || (y == rows - 1 && x >= rowBytes); }
    bool HasBytes(std::size_t count) const { return read <= size && count <= size - read; }

    // The bytes of row y from x that are left for count coded bytes.
    std::size_t Room(std::size_t count) const {
        if (x >= rowBytes) {
            return 0;
        }
        return static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(count), rowBytes - x));
    }
    // Where the next byte goes; only while Room is above 0.
    std::uint8_t* At() const { return out + y * rowBytes + x; }
};

void WriteRun(Rle8Cursor& cursor, std::uint8_t count, std::uint8_t value) {
    const std::size_t room = cursor.Room(count);
    if (room > 0) {
        std::memset(cursor.At(), value, room);
    }
    cursor.x += count;
}

int CopyAbsolute(Rle8Cursor& cursor, std::uint8_t count) {
    if (!cursor.HasBytes(count)) {
        return IMG_TRUNCATED;
    }
    const std::size_t room = cursor.Room(count);
    if (room > 0) {
        std::memcpy(cursor.At(), cursor.data + cursor.read, room);
    }
    cursor.read += count;
    cursor.x += count;
    return IMG_OK;
}

int MoveByDelta(Rle8Cursor& cursor) {
    if (!cursor.HasBytes(2)) {
        return IMG_TRUNCATED;
    }
    cursor.x += cursor.data[cursor.read];
    cursor.y += cursor.data[cursor.read + 1];
    cursor.read += 2;
    return IMG_OK;
}

} // namespace

int DecodeRle8Rows(const std::uint8_t* data, std::size_t size, std::uint8_t* out,
                   std::int64_t rowBytes, std::int64_t rows) {
    Rle8Cursor cursor{data, size, 0, out, rowBytes, rows, 0, 0};
    while (!cursor.Full()) {
        // Codes start at even distances: this skips the pad byte after an odd absolute block.
        cursor.read += cursor.read % 2;
        if (!cursor.HasBytes(2)) {
            return IMG_TRUNCATED;
        }
        const std::uint8_t count = data[cursor.read];
        const std::uint8_t value = data[cursor.read + 1];
        cursor.read += 2;
        int code = IMG_OK;
        if (count != 0) {
            WriteRun(cursor, count, value);
        } else if (value == ESCAPE_END_OF_LINE) {
            cursor.x = 0;
            cursor.y += 1;
        } else if (value == ESCAPE_END_OF_BITMAP) {
            return IMG_OK;
        } else if (value == ESCAPE_DELTA) {
            code = MoveByDelta(cursor);
        } else {
            code = CopyAbsolute(cursor, value);
        }
        if (code != IMG_OK) {
            return code;
        }
    }
    return IMG_OK;
}
