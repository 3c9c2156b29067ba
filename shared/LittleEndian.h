#pragma once
// Little-endian words of 16 and 32 bits, whatever the byte order of the host: the one pair used
// by every format that crosses a boundary (the well record on the wire, the BMP headers).

#include <cstdint>
#include <span>

constexpr void StoreLittleEndian16(std::span<std::uint8_t, 2> bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value & 0xFFu);
    bytes[1] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
}

constexpr std::uint16_t LoadLittleEndian16(std::span<const std::uint8_t, 2> bytes) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(bytes[0]) |
                                      (static_cast<std::uint32_t>(bytes[1]) << 8));
}

constexpr void StoreLittleEndianU32(std::span<std::uint8_t, 4> bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::uint8_t>(value & 0xFFu);
    bytes[1] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
    bytes[2] = static_cast<std::uint8_t>((value >> 16) & 0xFFu);
    bytes[3] = static_cast<std::uint8_t>((value >> 24) & 0xFFu);
}

constexpr std::uint32_t LoadLittleEndianU32(std::span<const std::uint8_t, 4> bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Signed 32-bit words in two's complement.
constexpr void StoreLittleEndian32(std::span<std::uint8_t, 4> bytes, std::int32_t value) {
    StoreLittleEndianU32(bytes, static_cast<std::uint32_t>(value));
}

constexpr std::int32_t LoadLittleEndian32(std::span<const std::uint8_t, 4> bytes) {
    // Modular conversion (well defined since C++20): 0xFFFFFFFF is -1.
    return static_cast<std::int32_t>(LoadLittleEndianU32(bytes));
}
