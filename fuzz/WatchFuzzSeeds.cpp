// Writes the seed corpus of watch_fuzzer: hellos whole and in pieces, a hello followed by records
// and junk, bytes that are no hello, and ends of connections.
//   watch_fuzz_seeds FOLDER

#include "fuzz/FuzzScript.h"
#include "fuzz/NetworkSeeds.h"
#include "fuzz/SeedFiles.h"

#include <vector>

namespace {

const std::vector<std::uint8_t> WATCH_THEN_PLAY = {'T', 'W', 'W', 'A', 'T', 'C', 'H', 1};
const std::vector<std::uint8_t> WATCH_ONLY = {'T', 'W', 'W', 'A', 'T', 'C', 'H', 2};

std::vector<SeedFile> Seeds() {
    const std::vector<std::uint8_t> record = RecordBytes(PatternRecord(3, ZONE_WON));
    return {
        {"two_watchers.bin",
         EncodeArrivals({BytesArrival(0, WATCH_THEN_PLAY), BytesArrival(1, WATCH_ONLY),
                         EventArrival(0, ArrivalKind::SILENCE)})},
        {"hello_in_pieces.bin", EncodeArrivals({BytesArrival(1, Slice(WATCH_ONLY, 0, 3)),
                                                BytesArrival(1, Slice(WATCH_ONLY, 3, 8)),
                                                EventArrival(1, ArrivalKind::CLOSE)})},
        {"hello_then_record.bin",
         EncodeArrivals({BytesArrival(0, WATCH_THEN_PLAY), BytesArrival(0, record),
                         BytesArrival(0, WATCH_ONLY), EventArrival(0, ArrivalKind::RESET)})},
        {"no_hello.bin",
         EncodeArrivals({BytesArrival(0, record), BytesArrival(1, Slice(WATCH_ONLY, 0, 5)),
                         BytesArrival(1, record)})},
    };
}

} // namespace

int main(int argc, char** argv) {
    return WriteSeedFiles(argc, argv, Seeds());
}
