#pragma once
// Signed 32-bit words as four little-endian bytes, whatever the byte order of the host.

#include <cstdint>
#include <span>

constexpr void StoreLittleEndian32(std::span<std::uint8_t, 4> bytes, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    bytes[0] = static_cast<std::uint8_t>(bits & 0xFFu);
    bytes[1] = static_cast<std::uint8_t>((bits >> 8) & 0xFFu);
    bytes[2] = static_cast<std::uint8_t>((bits >> 16) & 0xFFu);
    bytes[3] = static_cast<std::uint8_t>((bits >> 24) & 0xFFu);
}

constexpr std::int32_t LoadLittleEndian32(std::span<const std::uint8_t, 4> bytes) {
    const std::uint32_t bits =
        static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    // Modular conversion (well defined since C++20): 0xFFFFFFFF is -1.
    return static_cast<std::int32_t>(bits);
}
