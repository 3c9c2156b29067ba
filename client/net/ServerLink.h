#pragma once
// The client's connection to the server.
//
// serverSocket is created and connected by ConnectToServer during start-up, read by the start-up's
// handshake on the main thread, then used by the network thread alone until the shutdown stops that
// thread and closes the socket.

#include "platform/Socket.h"

#include <cstddef>
#include <string>

extern Socket serverSocket;

// The configuration file, opened by this relative name from the current directory.
constexpr const char* CONFIG_FILE_NAME = "Config.txt";

// At most this many characters of the first line are read: the longest dotted-decimal address.
constexpr std::size_t SERVER_ADDRESS_MAX_CHARS = 15;

// Reads the server's address from the first line of the file: at most 15 characters, the line
// end (also a Windows one) not included. False when the file cannot be opened; an empty file gives
// true and an empty address.
bool ReadServerAddress(const char* path, std::string& address);

// Starts the socket layer, reads the address from Config.txt and connects serverSocket to it at
// MATCH_PORT. False when Config.txt cannot be opened, when its address does not convert, or when
// the connection is refused or fails; the caller then ends the process with status 1.
bool ConnectToServer();
