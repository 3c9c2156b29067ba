#pragma once
// The server's console messages: its whole user interface, written exactly as they stand here.

#include <cstdint>
#include <string>
#include <string_view>

constexpr std::string_view SERVER_STARTED_TEXT = "Server is started.\n";
constexpr std::string_view PLAYER1_CONNECTED_TEXT = "Player 1 is Connected\n";
constexpr std::string_view PLAYER2_CONNECTED_TEXT = "Player 2 is Connected\n";
// Written for a failed accept of either player.
constexpr std::string_view ACCEPT_ERROR_TEXT = "Accept player1 is error!\n";
constexpr std::string_view GAME_START_TEXT = "Game Start!\n";
constexpr std::string_view SELECT_ERROR_TEXT = "Select error!\n";
constexpr std::string_view NO_DATA_TEXT = "No date got.\n";
// No line end: the console's pause prompt follows on the same line.
constexpr std::string_view GAME_OVER_TEXT = "Game is over!";
constexpr std::string_view RECORDS_SENT_TEXT = "Send zone infomation to player.\n";

// Written once at the start when the UDP port for the LAN's queries cannot be bound: the server
// goes on, and clients find it by its address only.
inline std::string LanUnavailableText(std::uint16_t port) {
    return "No answers on the LAN: UDP port " + std::to_string(port) + " is taken.\n";
}
