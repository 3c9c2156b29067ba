/*
 * Turns the partial sends and receives of a stream socket into whole messages. SendWhole and
 * RecvWhole hold the loops; the typed functions only encode before the one or decode after the
 * other. A message's length comes from the size of its wire array, since no length is sent, so
 * both ends must expect the same message next.
 */
#include "shared/MessageIo.h"

#include "shared/WireFormat.h"

#include <cstddef>

bool SendWhole(Socket socket, std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // NetSend sends at least one byte or fails, so this loop ends.
        std::ptrdiff_t count = NetSend(socket, bytes.data() + sent, bytes.size() - sent);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// An empty span returns WHOLE without touching the socket.
RecvStatus RecvWhole(Socket socket, std::span<std::uint8_t> bytes) {
    std::size_t received = 0;
    while (received < bytes.size()) {
        // If 500 bytes of an 812-byte record come first, the next call asks for the other 312 at
        // offset 500.
        std::ptrdiff_t count = NetRecv(socket, bytes.data() + received, bytes.size() - received);
        if (count == 0) {
            return RecvStatus::CLOSED;
        }
        // A negative count must leave here, before the cast to an unsigned size below would make
        // it huge.
        if (count < 0) {
            return RecvStatus::FAILED;
        }
        received += static_cast<std::size_t>(count);
    }
    return RecvStatus::WHOLE;
}

bool SendSpeedByte(Socket socket, std::int8_t speed) {
    return SendWhole(socket, EncodeSpeedByte(speed));
}

bool SendStartWord(Socket socket, std::int32_t word) {
    return SendWhole(socket, EncodeStartWord(word));
}

bool SendZoneInfo(Socket socket, const ZoneInfo& record) {
    return SendWhole(socket, EncodeZoneInfo(record));
}

RecvStatus RecvSpeedByte(Socket socket, std::int8_t& speed) {
    SpeedByteWire wire{};
    RecvStatus status = RecvWhole(socket, wire);
    if (status == RecvStatus::WHOLE) {
        speed = DecodeSpeedByte(wire);
    }
    return status;
}

RecvStatus RecvStartWord(Socket socket, std::int32_t& word) {
    StartWordWire wire{};
    RecvStatus status = RecvWhole(socket, wire);
    if (status == RecvStatus::WHOLE) {
        word = DecodeStartWord(wire);
    }
    return status;
}

// The bytes gather in a local array, so a connection that ends midway leaves the caller's record
// untouched.
RecvStatus RecvZoneInfo(Socket socket, ZoneInfo& record) {
    ZoneInfoWire wire{};
    RecvStatus status = RecvWhole(socket, wire);
    if (status == RecvStatus::WHOLE) {
        record = DecodeZoneInfo(wire);
    }
    return status;
}
