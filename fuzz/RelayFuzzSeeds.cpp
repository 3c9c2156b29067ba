// Writes the seed corpus of relay_fuzzer: matches of a few records each, the records whole, in
// pieces, decided, cut off by a close or a reset, and waits with nothing to relay.
//   relay_fuzz_seeds FOLDER

#include "fuzz/FuzzScript.h"
#include "fuzz/NetworkSeeds.h"
#include "fuzz/SeedFiles.h"

#include <vector>

namespace {

// Players are numbered from 0, as in RelayFuzzer.cpp, where ScriptedSent(0) holds what player 1
// was sent.
constexpr int PLAYER1 = 0;
constexpr int PLAYER2 = 1;

// One arrival carrying a whole record. Seeds() gives each record its own seed number, 1 to 14, so
// a file's records can be told apart by number.
Arrival Record(int player, int seed, std::int32_t result = ZONE_PLAYING) {
    return BytesArrival(player, RecordBytes(PatternRecord(seed, result)));
}

// The order inside each list is the order of the script. In closed_mid_record.bin player 2 closes
// after 400 of a record's 812 bytes, so that record never becomes whole, while player 1 goes on
// sending.
std::vector<SeedFile> Seeds() {
    // Cut in pieces.bin at 100 and 811, so its last byte comes alone and completes the record.
    const std::vector<std::uint8_t> record = RecordBytes(PatternRecord(3, ZONE_PLAYING));
    std::vector<std::uint8_t> twoRecords = RecordBytes(PatternRecord(4, ZONE_PLAYING));
    const std::vector<std::uint8_t> lost = RecordBytes(PatternRecord(5, ZONE_LOST));
    // Both records now form one run of 1624 bytes that arrives at once, the loss in the second; a
    // relay that skips to the newest record must still see it.
    twoRecords.insert(twoRecords.end(), lost.begin(), lost.end());
    return {
        {"one_each.bin", EncodeArrivals({Record(PLAYER1, 1), Record(PLAYER2, 2)})},
        {"pieces.bin", EncodeArrivals({BytesArrival(PLAYER1, Slice(record, 0, 100)),
                                       BytesArrival(PLAYER2, twoRecords),
                                       BytesArrival(PLAYER1, Slice(record, 100, 811)),
                                       BytesArrival(PLAYER1, Slice(record, 811, 812))})},
        {"player1_lost.bin",
         EncodeArrivals({Record(PLAYER1, 6, ZONE_LOST), Record(PLAYER2, 7), Record(PLAYER2, 8)})},
        {"both_lost.bin",
         EncodeArrivals({Record(PLAYER2, 9, ZONE_LOST), Record(PLAYER1, 10, ZONE_LOST)})},
        {"closed_mid_record.bin",
         EncodeArrivals({BytesArrival(PLAYER2, Slice(record, 0, 400)),
                         EventArrival(PLAYER2, ArrivalKind::CLOSE), Record(PLAYER1, 11),
                         Record(PLAYER1, 12, ZONE_WON)})},
        {"reset_and_silence.bin",
         EncodeArrivals({Record(PLAYER2, 13), EventArrival(PLAYER1, ArrivalKind::SILENCE),
                         BytesArrival(PLAYER1, Slice(record, 0, 5)),
                         EventArrival(PLAYER1, ArrivalKind::RESET),
                         EventArrival(PLAYER2, ArrivalKind::SILENCE), Record(PLAYER2, 14)})},
        {"silence.bin", EncodeArrivals({EventArrival(PLAYER1, ArrivalKind::SILENCE),
                                        EventArrival(PLAYER2, ArrivalKind::SILENCE)})},
    };
}

} // namespace

int main(int argc, char** argv) {
    return WriteSeedFiles(argc, argv, Seeds());
}
