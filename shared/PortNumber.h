#pragma once
// A TCP port as players and operators write it: in Config.txt after the server's name, in the
// bot's --server and in the server's --port.

#include <cstdint>
#include <string_view>

constexpr std::uint16_t LOWEST_PORT = 1;
constexpr std::uint16_t HIGHEST_PORT = 65535;

// Reads a port number: one to five decimal digits, nothing else (no sign, no blanks), with a value
// from 1 to 65535; leading zeros are allowed ("03003"). Port 0 is refused: it would ask the system
// for any free port, which no player could be told. False, with `port` unchanged, otherwise.
constexpr bool ParsePortNumber(std::string_view text, std::uint16_t& port) {
    constexpr std::size_t MOST_DIGITS = 5;
    if (text.empty() || text.size() > MOST_DIGITS) {
        return false;
    }
    std::uint32_t value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    if (value < LOWEST_PORT || value > HIGHEST_PORT) {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}
