// Writes the seed corpus of config_fuzzer: Config.txt files as players write them, with Unix and
// Windows line ends, without one, too long, empty, with a NUL character, with host names and
// ports, good and bad.
//   config_fuzz_seeds FOLDER

#include "fuzz/SeedFiles.h"

#include <string>
#include <vector>

namespace {

SeedFile Text(const char* name, const std::string& text) {
    return {name, std::vector<std::uint8_t>(text.begin(), text.end())};
}

std::vector<SeedFile> Seeds() {
    return {
        Text("loopback.txt", "127.0.0.1\n"),
        Text("windows_line_end.txt", "192.168.100.200\r\n"),
        Text("no_line_end.txt", "10.0.0.1"),
        Text("too_long.txt", "255.255.255.255.255\nsecond line\n"),
        Text("empty.txt", ""),
        Text("blank_line.txt", "\r\n127.0.0.1\n"),
        Text("nul.txt", std::string("1.2.3.4\0junk\n", 13)),
        Text("name.txt", "gamebox.local\n"),
        Text("name_port.txt", "\xEF\xBB\xBFlocalhost:4000\r\n"),
        Text("address_port.txt", "  192.168.1.20:65535 \n"),
        Text("bad_port.txt", "gamebox:65536\n"),
        Text("no_host.txt", ":3003\n"),
        Text("long_name.txt", std::string(254, 'n') + ":1\n"),
    };
}

} // namespace

int main(int argc, char** argv) {
    return WriteSeedFiles(argc, argv, Seeds());
}
