// Writes the seed corpus of receive_fuzzer: what a server sends a client, whole, in pieces, with
// the start word late, with a decided match, at other speeds, and cut off by a close or a reset.
//   receive_fuzz_seeds FOLDER

#include "fuzz/FuzzScript.h"
#include "fuzz/NetworkSeeds.h"
#include "fuzz/SeedFiles.h"

#include <vector>

namespace {

constexpr int SERVER = 0;

std::vector<std::uint8_t> Stream(std::int8_t speed, const std::vector<ZoneInfo>& records) {
    std::vector<std::uint8_t> bytes = OpeningBytes(speed);
    for (const ZoneInfo& record : records) {
        const std::vector<std::uint8_t> wire = RecordBytes(record);
        bytes.insert(bytes.end(), wire.begin(), wire.end());
    }
    return bytes;
}

// The bytes in pieces of the given sizes, the rest in one last piece.
std::vector<Arrival> InPieces(const std::vector<std::uint8_t>& bytes,
                              const std::vector<std::size_t>& sizes) {
    std::vector<Arrival> script;
    std::size_t at = 0;
    for (const std::size_t size : sizes) {
        script.push_back(BytesArrival(SERVER, Slice(bytes, at, at + size)));
        at += size;
    }
    script.push_back(BytesArrival(SERVER, Slice(bytes, at, bytes.size())));
    return script;
}

std::vector<SeedFile> Seeds() {
    const std::vector<std::uint8_t> playing =
        Stream(0, {PatternRecord(1, ZONE_PLAYING), PatternRecord(2, ZONE_PLAYING),
                   PatternRecord(3, ZONE_PLAYING)});
    std::vector<Arrival> late = {BytesArrival(SERVER, Slice(playing, 0, 1)),
                                 EventArrival(SERVER, ArrivalKind::SILENCE)};
    for (const Arrival& piece : InPieces(Slice(playing, 1, playing.size()), {1, 3, 500, 400})) {
        late.push_back(piece);
    }
    std::vector<Arrival> closed = InPieces(Slice(playing, 0, 1200), {1, 1, 1, 1, 1});
    closed.push_back(EventArrival(SERVER, ArrivalKind::CLOSE));
    std::vector<Arrival> reset = InPieces(Slice(playing, 0, 817), {});
    reset.push_back(EventArrival(SERVER, ArrivalKind::RESET));
    return {
        {"whole.bin", EncodeArrivals({BytesArrival(SERVER, playing)})},
        {"late_start_word.bin", EncodeArrivals(late)},
        {"won_fast.bin", EncodeArrivals(InPieces(
                             Stream(2, {PatternRecord(4, ZONE_PLAYING), PatternRecord(5, ZONE_LOST),
                                        PatternRecord(6, ZONE_PLAYING)}),
                             {5, 812}))},
        {"lost_slow.bin",
         EncodeArrivals({BytesArrival(SERVER, Stream(-128, {PatternRecord(7, ZONE_WON)}))})},
        {"closed_mid_record.bin", EncodeArrivals(closed)},
        {"reset.bin", EncodeArrivals(reset)},
    };
}

} // namespace

int main(int argc, char** argv) {
    return WriteSeedFiles(argc, argv, Seeds());
}
