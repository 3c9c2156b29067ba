/*
 * Fills one fixed buffer across calls, with `filled` as both the write position and the test for a
 * whole record.
 */
#include "shared/RecordReader.h"

RecvStatus RecordReader::ReadSome(Socket socket) {
    // A full buffer would ask for zero bytes, and a count of 0 would be read as CLOSED.
    if (IsWhole()) {
        return RecvStatus::WHOLE;
    }
    std::ptrdiff_t count = NetRecv(socket, buffer.data() + filled, buffer.size() - filled);
    if (count == 0) {
        return RecvStatus::CLOSED;
    }
    if (count < 0) {
        return RecvStatus::FAILED;
    }
    filled += static_cast<std::size_t>(count);
    return IsWhole() ? RecvStatus::WHOLE : RecvStatus::PARTIAL;
}

ZoneInfo RecordReader::Take() {
    filled = 0;
    return DecodeZoneInfo(buffer);
}
