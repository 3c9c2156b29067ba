#include "client/net/ServerAddress.h"

#include "shared/PortNumber.h"

#include <algorithm>
#include <cstdio>

namespace {

// Editors on Windows may begin a UTF-8 text file with a byte order mark; it is not part of the
// line.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool IsBlankOrLineEnd(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Text mode removes a '\r' before the '\n' only on Windows, so a file written there keeps its
// '\r' elsewhere; it is cut with the blanks that editors leave at the ends of a line.
std::string_view Trimmed(std::string_view line) {
    if (line.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
        line.remove_prefix(BYTE_ORDER_MARK.size());
    }
    while (!line.empty() && IsBlankOrLineEnd(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && IsBlankOrLineEnd(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

bool IsDigitOrDot(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

bool IsHostCharacter(char c) {
    return IsDigitOrDot(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_';
}

bool IsHostText(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsHostCharacter);
}

bool HasNameCharacter(std::string_view text) {
    return !std::all_of(text.begin(), text.end(), IsDigitOrDot);
}

bool IsAutoLine(std::string_view text) {
    constexpr std::string_view AUTO_WORD = "auto";
    return text.size() == AUTO_WORD.size() &&
           std::equal(text.begin(), text.end(), AUTO_WORD.begin(), [](char c, char lower) {
               return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == lower;
           });
}

// HOST:PORT, split at the last ':'.
ServerLineStatus ParseWithPort(std::string_view line, std::size_t colon, ServerLine& server) {
    const std::string_view host = line.substr(0, colon);
    std::uint16_t port = 0;
    if (!ParsePortNumber(line.substr(colon + 1), port)) {
        return ServerLineStatus::BAD_PORT;
    }
    if (host.size() > SERVER_NAME_MAX_CHARS) {
        return ServerLineStatus::TOO_LONG;
    }
    if (!IsHostText(host)) {
        return ServerLineStatus::BAD_HOST;
    }
    server = ServerLine{std::string(host), port, HasNameCharacter(host), true};
    return ServerLineStatus::OK;
}

// A bare address: as many characters as the longest address, blanks at their end cut. The line
// is trimmed already, so it does not begin with a blank.
ServerLine BareAddress(std::string_view line) {
    std::string_view address = line.substr(0, SERVER_ADDRESS_MAX_CHARS);
    while (!address.empty() && IsBlankOrLineEnd(address.back())) {
        address.remove_suffix(1);
    }
    return ServerLine{std::string(address), MATCH_PORT, false, false};
}

} // namespace

bool ReadServerLine(const char* path, std::string& line) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return false;
    }
    char text[SERVER_LINE_READ_CHARS + 1] = {};
    if (std::fgets(text, sizeof text, file) == nullptr) {
        text[0] = '\0';
    }
    std::fclose(file);
    line = text;
    return true;
}

ServerLineStatus ParseServerLine(std::string_view line, ServerLine& server) {
    const std::string_view text = Trimmed(line);
    if (text.empty()) {
        return ServerLineStatus::EMPTY;
    }
    if (IsAutoLine(text)) {
        server = ServerLine{"", MATCH_PORT, false, false, true};
        return ServerLineStatus::OK;
    }
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        return ParseWithPort(text, colon, server);
    }
    if (IsHostText(text) && HasNameCharacter(text)) {
        if (text.size() > SERVER_NAME_MAX_CHARS) {
            return ServerLineStatus::TOO_LONG;
        }
        server = ServerLine{std::string(text), MATCH_PORT, true, false};
        return ServerLineStatus::OK;
    }
    server = BareAddress(text);
    return ServerLineStatus::OK;
}

std::string ShownServerLine(std::string_view line) {
    std::string shown(Trimmed(line));
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return shown;
}

const char* ServerLineProblem(ServerLineStatus status) {
    switch (status) {
    case ServerLineStatus::OK:
        return "";
    case ServerLineStatus::EMPTY:
        return "it is empty";
    case ServerLineStatus::BAD_PORT:
        return "the port after ':' is not a number from 1 to 65535";
    case ServerLineStatus::BAD_HOST:
        return "there is no host name or address before the ':'";
    case ServerLineStatus::TOO_LONG:
        return "the host name is longer than 253 characters";
    }
    return "";
}
