// Writes the seed corpus of lan_fuzzer: arrivals in its input form (fuzz/LanFuzzer.cpp) as they
// come to a server's LAN port: one query, a burst of queries, queries at the rate and faster, and
// datagrams that are no query (short, long, another magic or version, a reply).
//   lan_fuzz_seeds FOLDER

#include "fuzz/SeedFiles.h"

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes QUERY = {'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 1};

// One arrival: `quarterMs` times 4 ms after the one before.
void Add(Bytes& input, std::uint8_t quarterMs, const Bytes& datagram) {
    input.push_back(quarterMs);
    input.push_back(static_cast<std::uint8_t>(datagram.size()));
    input.insert(input.end(), datagram.begin(), datagram.end());
}

Bytes Repeated(int count, std::uint8_t quarterMs, const Bytes& datagram) {
    Bytes input;
    for (int i = 0; i < count; ++i) {
        Add(input, quarterMs, datagram);
    }
    return input;
}

Bytes Mixed() {
    Bytes input;
    Add(input, 0, {'T', 'W', 'Q', 'U', 'E', 'R', 'Y'});
    Add(input, 0, {'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 1, 0});
    Add(input, 10, {'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 2});
    Add(input, 10, {'T', 'W', 'A', 'N', 1, 1, 0xBB, 0x0B});
    Add(input, 10, {});
    Add(input, 10, QUERY);
    return input;
}

std::vector<SeedFile> Seeds() {
    return {
        {"one_query", Repeated(1, 0, QUERY)},
        {"burst", Repeated(12, 0, QUERY)},
        {"at_the_rate", Repeated(20, 50, QUERY)},
        {"faster", Repeated(40, 10, QUERY)},
        {"no_queries", Mixed()},
    };
}

} // namespace

int main(int argc, char** argv) {
    return WriteSeedFiles(argc, argv, Seeds());
}
