// Writes the seed corpus of journal_fuzzer, each after its mode byte (fuzz/JournalFuzzer.cpp):
// journals as the server and the bot write them (a short match decided by a loss, one decided by a
// leave, one without its end), and a few that are not.
//   journal_fuzz_seeds FOLDER

#include "fuzz/SeedFiles.h"
#include "shared/journal/JournalFormat.h"

#include <chrono>
#include <vector>

namespace {

using std::chrono::milliseconds;

// A match of `records` records, each player's well growing by a piece a record.
std::vector<std::uint8_t> Match(JournalSource source, int records, bool ended,
                                JournalEndCause cause) {
    JournalFacts facts;
    facts.source = source;
    facts.startUnixSeconds = 1798925405;
    JournalEncoder encoder;
    std::vector<std::uint8_t> bytes;
    encoder.Header(facts, bytes);
    ZoneInfo wells[2] = {MakeEmptyZoneInfo(0, 1, ZONE_PLAYING),
                         MakeEmptyZoneInfo(0, 1, ZONE_PLAYING)};
    for (int index = 0; index < records; ++index) {
        ZoneInfo& well = wells[index % 2];
        for (int cell = 0; cell < 4; ++cell) {
            well.cells[(index * 4 + cell) % WELL_CELLS] = index % 7;
        }
        if (ended && index == records - 1) {
            well.result = ZONE_LOST;
        }
        encoder.Record(milliseconds(index * 250), index % 2, well, bytes);
    }
    if (ended) {
        encoder.End({milliseconds(records * 250),
                     records % 2 == 0 ? JournalWinner::RECORD_0 : JournalWinner::RECORD_1, cause},
                    bytes);
    }
    return bytes;
}

// The fuzzer's input: its mode byte (bit 0: put the checksums right) before the file.
std::vector<std::uint8_t> Input(std::uint8_t mode, const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> input{mode};
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

std::vector<SeedFile> Seeds() {
    const std::vector<std::uint8_t> whole =
        Match(JournalSource::SERVER, 12, true, JournalEndCause::TOP_OUT);
    std::vector<std::uint8_t> cut(whole.begin(),
                                  whole.begin() + static_cast<long>(whole.size() / 2));
    return {
        {"server_match", Input(0, whole)},
        {"server_match_fixed", Input(1, whole)},
        {"bot_left", Input(1, Match(JournalSource::BOT, 5, true, JournalEndCause::LEAVE))},
        {"no_end", Input(0, Match(JournalSource::SERVER, 8, false, JournalEndCause::TOP_OUT))},
        {"cut", Input(0, cut)},
        {"header_only", Input(1, Match(JournalSource::SERVER, 0, false, JournalEndCause::TOP_OUT))},
        {"text", Input(0, {'1', '2', '7', '.', '0', '.', '0', '.', '1', '\n'})},
    };
}

} // namespace

int main(int argc, char** argv) {
    return WriteSeedFiles(argc, argv, Seeds());
}
