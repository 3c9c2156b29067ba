#include "client/net/ServerAddress.h"

#include <cstdio>

namespace {

// Editors on Windows may begin a UTF-8 text file with a byte order mark (EF BB BF); it is not part
// of the address. Any other start of the file is read from the first byte.
void SkipByteOrderMark(std::FILE* file) {
    unsigned char start[3] = {};
    std::size_t got = std::fread(start, 1, sizeof start, file);
    if (got != sizeof start || start[0] != 0xEF || start[1] != 0xBB || start[2] != 0xBF) {
        std::rewind(file);
    }
}

} // namespace

bool ReadServerAddress(const char* path, std::string& address) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return false;
    }
    SkipByteOrderMark(file);
    char line[SERVER_ADDRESS_MAX_CHARS + 1] = {};
    if (std::fgets(line, sizeof line, file) == nullptr) {
        line[0] = '\0';
    }
    std::fclose(file);
    address = line;
    // The line end is not part of the address. Text mode removes a '\r' before the '\n' only on
    // Windows, so a file written there keeps its '\r' here; both are cut, and so are the blanks
    // that editors leave at the end of a line.
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r' ||
                                address.back() == ' ' || address.back() == '\t')) {
        address.pop_back();
    }
    return true;
}
