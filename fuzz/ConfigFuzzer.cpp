// libFuzzer target over the reading of Config.txt: any bytes as the file, read by
// ReadServerAddress from a scratch file of this process.
//
// Besides the sanitizers it checks the address against the file: after a UTF-8 byte order mark, if
// the file begins with one, the first line's first 15 characters at most, up to the first NUL
// character, without the line end ('\n', '\r') and the blanks (' ', '\t') at its end.

#include "client/net/ServerAddress.h"
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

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

// What the address must be: after the byte order mark EF BB BF, if the file begins with it, at
// most 15 bytes of the first line, the first '\n' included when it comes within them, cut at the
// first NUL, then every '\n', '\r', ' ' and '\t' at the end removed.
std::string ExpectedAddress(const std::uint8_t* data, std::size_t size) {
    const bool mark = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
    std::string line;
    for (std::size_t i = mark ? 3 : 0; i < size && line.size() < SERVER_ADDRESS_MAX_CHARS; ++i) {
        line.push_back(static_cast<char>(data[i]));
        if (data[i] == '\n') {
            break;
        }
    }
    line = line.substr(0, line.find('\0'));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' ||
                             line.back() == '\t')) {
        line.pop_back();
    }
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile scratch;
    Check(WriteFile(scratch.path, data, size), "the scratch file is written");
    std::string address = "unread";
    Check(ReadServerAddress(scratch.path.string().c_str(), address), "an existing file is read");
    Check(address == ExpectedAddress(data, size), "the address is the start of the first line");
    return 0;
}
