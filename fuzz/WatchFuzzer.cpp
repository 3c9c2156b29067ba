// libFuzzer target over what watchers can send: the bytes of two clients of the server's queue
// (a hello or anything else, in any pieces, with silences, closes and resets between them,
// FuzzScript.h) go through the real WatcherHall on scripted sockets, and a pair of records is
// relayed after each arrival.
//
// Besides the sanitizers it checks what each client is sent: nothing at all unless its first
// eight bytes were a hello; otherwise whole frames of 1632 bytes, each with the frame magic and
// version, of a known kind, whose records are exactly one relayed pair (or empty ones); and a
// client seated at the end is sent nothing after a seat frame. No client's bytes reach a record.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzScript.h"
#include "platform/fake/ScriptedNet.h"
#include "server/WatcherHall.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t FRAME_BYTES = 1632;
constexpr std::size_t HEADER_BYTES = 8;
constexpr int CLIENTS = 2;

// The pair relayed after arrival `index`: player 1's cells all `index % 7`, player 2's all
// `index % 5`, with both results 0.
std::vector<std::uint8_t> PairBytes(std::size_t index) {
    std::vector<std::uint8_t> bytes(2 * RECORD_BYTES, 0);
    for (std::size_t player = 0; player < 2; ++player) {
        const auto cell = static_cast<std::uint8_t>(player == 0 ? index % 7 : index % 5);
        for (std::size_t word = 1; word <= 200; ++word) {
            bytes[player * RECORD_BYTES + 4 * word] = cell;
        }
    }
    return bytes;
}

MatchInfo PairMatch(std::size_t index) {
    MatchInfo match{};
    for (std::size_t player = 0; player < 2; ++player) {
        ZoneInfo& record = match.records[player];
        record = MakeEmptyZoneInfo(0, 0, ZONE_PLAYING);
        for (std::int32_t& cell : record.cells) {
            cell = static_cast<std::int32_t>(player == 0 ? index % 7 : index % 5);
        }
    }
    return match;
}

std::vector<std::uint8_t> EmptyPairBytes() {
    std::vector<std::uint8_t> bytes(2 * RECORD_BYTES, 0);
    for (std::size_t player = 0; player < 2; ++player) {
        for (std::size_t word = 1; word <= 200; ++word) {
            bytes[player * RECORD_BYTES + 4 * word] = 0xFF;
        }
    }
    return bytes;
}

bool SaidHello(const std::vector<Arrival>& script, int client) {
    static const std::uint8_t HELLO[7] = {'T', 'W', 'W', 'A', 'T', 'C', 'H'};
    const std::vector<std::uint8_t> delivered = DeliveredBytes(script, client);
    return delivered.size() >= 8 && std::memcmp(delivered.data(), HELLO, 7) == 0 &&
           (delivered[7] == 1 || delivered[7] == 2);
}

void CheckFrames(const std::vector<std::uint8_t>& sent, std::size_t pairs) {
    Check(sent.size() % FRAME_BYTES == 0, "whole frames only");
    const std::vector<std::uint8_t> empty = EmptyPairBytes();
    for (std::size_t at = 0; at < sent.size(); at += FRAME_BYTES) {
        const std::uint8_t* frame = sent.data() + at;
        Check(std::memcmp(frame, "TWWF", 4) == 0 && frame[4] == 1, "magic and version");
        Check(frame[5] >= 1 && frame[5] <= 3, "a known kind");
        Check(frame[7] <= 8, "at most 8 watchers");
        Check(frame[5] != 3 || at + FRAME_BYTES == sent.size(), "nothing after the seat");
        const std::uint8_t* records = frame + HEADER_BYTES;
        bool known = std::memcmp(records, empty.data(), empty.size()) == 0;
        for (std::size_t index = 0; index < pairs && !known; ++index) {
            known = std::memcmp(records, PairBytes(index).data(), 2 * RECORD_BYTES) == 0;
        }
        Check(known, "the records are a relayed pair");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<Arrival> script = ParseArrivals(data, size, CLIENTS);
    ScriptedNetReset(script, ScriptEnd::PEERS_STAY_OPEN);
    {
        WatcherHall hall(1, std::chrono::seconds(20));
        for (int client = 0; client < CLIENTS; ++client) {
            hall.Admit(ScriptedConnection(client));
        }
        Clock::TimePoint now{};
        std::size_t pairs = 0;
        for (std::size_t step = 0; step < script.size(); ++step) {
            NetWait(nullptr, 0, 0);
            now += std::chrono::seconds(1);
            hall.Service(now);
            hall.Relay(PairMatch(pairs), now);
            ++pairs;
        }
        while (hall.TakeNextPlayer()) {
        }
        for (int client = 0; client < CLIENTS; ++client) {
            const std::vector<std::uint8_t> sent = ScriptedSent(client);
            Check(SaidHello(script, client) || sent.empty(), "no frame without a hello");
            CheckFrames(sent, pairs);
        }
    }
    ScriptedNetReset({});
    return 0;
}
