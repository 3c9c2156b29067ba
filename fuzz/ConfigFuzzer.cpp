// libFuzzer target over the reading of Config.txt: any bytes as the file, read by ReadServerLine
// from a scratch file of this process and parsed by ParseServerLine.
//
// Besides the sanitizers it checks the line against the file: the first 300 bytes at most, the
// first '\n' included when it comes within them, up to the first NUL character. And it checks what
// the parser makes of the line: a host without blanks or line ends at its ends, made only of the
// characters of a name when it is one (at most 253 of them) and at most 15 characters when it is a
// bare address; a port from 1 to 65535, and 3003 when the line gives none; a message form of the
// line without control characters.

#include "client/net/ServerAddress.h"
#include "fuzz/FuzzChecks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr std::size_t LINE_READ_BYTES = 300;
constexpr std::size_t NAME_MOST_CHARS = 253;
constexpr std::size_t BARE_ADDRESS_MOST_CHARS = 15;
constexpr std::uint16_t DEFAULT_PORT = 3003;

// A file name of this process alone, so that parallel fuzzing jobs do not share the file.
std::filesystem::path ScratchPath() {
    std::random_device random;
    const auto tag = (static_cast<unsigned long long>(random()) << 32) ^ random();
    return std::filesystem::temp_directory_path() / ("config_fuzz_" + std::to_string(tag) + ".txt");
}

struct ScratchFile {
    std::filesystem::path path = ScratchPath();
    ~ScratchFile() {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
};

bool WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

std::string ExpectedLine(const std::uint8_t* data, std::size_t size) {
    std::string line;
    for (std::size_t i = 0; i < size && line.size() < LINE_READ_BYTES; ++i) {
        line.push_back(static_cast<char>(data[i]));
        if (data[i] == '\n') {
            break;
        }
    }
    return line.substr(0, line.find('\0'));
}

bool IsFrame(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '-' || c == '_';
}

bool IsAutoWord(const std::string& line) {
    std::string word;
    for (char c : line) {
        if (!IsFrame(c)) {
            word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return word == "auto" || word == "\xEF\xBB\xBF"
                                     "auto";
}

// The line `auto`, in any case, names no host: the search on the LAN gives host and port.
void CheckAuto(const std::string& line, const ServerLine& server) {
    Check(IsAutoWord(line), "only the word auto searches the LAN");
    Check(server.host.empty() && server.port == DEFAULT_PORT && !server.hasPort && !server.isName,
          "auto names no host and no port");
}

void CheckServer(const ServerLine& server) {
    Check(!server.host.empty(), "a usable line has a host");
    Check(!IsFrame(server.host.front()) && !IsFrame(server.host.back()),
          "the host has no blanks or line ends at its ends");
    Check(server.port >= 1, "the port is 1 to 65535");
    Check(server.hasPort || server.port == DEFAULT_PORT, "without a port in the line it is 3003");
    if (server.isName || server.hasPort) {
        Check(server.host.size() <= NAME_MOST_CHARS, "a name is at most 253 characters");
        Check(std::all_of(server.host.begin(), server.host.end(), IsNameCharacter),
              "a name or an address before a port has only the characters of a name");
    } else {
        Check(server.host.size() <= BARE_ADDRESS_MOST_CHARS, "a bare address is cut after 15");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile scratch;
    Check(WriteFile(scratch.path, data, size), "the scratch file is written");
    std::string line = "unread";
    Check(ReadServerLine(scratch.path.string().c_str(), line), "an existing file is read");
    Check(line == ExpectedLine(data, size), "the line is the start of the file's first line");
    ServerLine server;
    if (ParseServerLine(line, server) == ServerLineStatus::OK) {
        if (server.isAuto) {
            CheckAuto(line, server);
        } else {
            CheckServer(server);
        }
    }
    const std::string shown = ShownServerLine(line);
    Check(std::none_of(shown.begin(), shown.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
          "the line as a message shows it has no control characters");
    return 0;
}
