#pragma once
// The server as the client's configuration file names it, and the bot's --server: the reading of
// the first line of Config.txt and its parsing. Nothing here touches the network.
//
// The line has one of these forms, with blanks and the line end around it ignored:
//
//   ADDRESS         192.168.1.20         an IPv4 address, port 3003
//   ADDRESS:PORT    192.168.1.20:4000
//   NAME            gamebox.local        a host name, looked up once, port 3003
//   NAME:PORT       localhost:4000
//   auto            the server is searched for on the LAN (client/net/LanSearch.h); any case
//                   ("AUTO", "Auto"), so a host named auto is written with its port: auto:3003
//
// A line that is no NAME and has no ':' is read as a bare address: its first 15 characters (the
// longest dotted-decimal address), blanks at their end cut, converted as an address and never
// looked up. So "192.168.100.1001" is 192.168.100.100, and "10.0.0.1 # lan" is what the
// platform's address conversion makes of "10.0.0.1 # lan".

#include "shared/Protocol.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The configuration file, opened by this relative name from the current directory.
constexpr const char* CONFIG_FILE_NAME = "Config.txt";

// A bare address is cut after this many characters: the longest dotted-decimal address.
constexpr std::size_t SERVER_ADDRESS_MAX_CHARS = 15;

// The longest host name (a full DNS name without its final dot).
constexpr std::size_t SERVER_NAME_MAX_CHARS = 253;

// At most this many characters of the first line are read: more than the longest NAME:PORT, so
// that a line longer than any usable one is seen as too long.
constexpr std::size_t SERVER_LINE_READ_CHARS = 300;

// Reads the first line of the file as text mode gives it (on Windows a "\r\n" comes as "\n"): at
// most SERVER_LINE_READ_CHARS characters, up to and including its '\n' when that comes within
// them, up to the first NUL character. False when the file cannot be opened; an empty file gives
// true and an empty line.
bool ReadServerLine(const char* path, std::string& line);

enum class ServerLineStatus {
    OK,
    EMPTY,    // nothing but blanks, a line end and a byte order mark
    BAD_PORT, // after the last ':' there is no number from 1 to 65535
    BAD_HOST, // before the last ':' there is no name or address
    TOO_LONG, // the name is longer than SERVER_NAME_MAX_CHARS
};

// Where the line's server is. `host` is a name for the resolver when isName, otherwise address
// text for the address conversion alone.
struct ServerLine {
    std::string host;
    std::uint16_t port = MATCH_PORT;
    bool isName = false;  // the host has a character other than digits and dots
    bool hasPort = false; // the line gave its port after ':'
    bool isAuto = false;  // the line is `auto`: host and port come from a search on the LAN
};

// Parses the line of one of the forms above: a UTF-8 byte order mark at its start, blanks (' ',
// '\t') at both ends and its line end ('\n', "\r\n") are not part of it. A NAME is made of letters,
// digits, '.', '-' and '_'. `server` is filled for OK only.
ServerLineStatus ParseServerLine(std::string_view line, ServerLine& server);

// The line as a message shows it: without its byte order mark, blanks and line end, and with each
// control character shown as '?'.
std::string ShownServerLine(std::string_view line);

// Why a line of that status cannot be used, a short phrase for a message ("" for OK).
const char* ServerLineProblem(ServerLineStatus status);
