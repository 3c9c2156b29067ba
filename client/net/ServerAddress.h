#pragma once
// The server's address as the client's configuration file gives it.

#include <cstddef>
#include <string>

// The configuration file, opened by this relative name from the current directory.
constexpr const char* CONFIG_FILE_NAME = "Config.txt";

// At most this many characters of the first line are read: the longest dotted-decimal address.
constexpr std::size_t SERVER_ADDRESS_MAX_CHARS = 15;

// Reads the server's address from the first line of the file: at most 15 characters after a UTF-8
// byte order mark, if the file has one, with the line end (also a Windows one) and the blanks
// before it not included. False when the file cannot be opened; an empty file gives true and an
// empty address.
bool ReadServerAddress(const char* path, std::string& address);
