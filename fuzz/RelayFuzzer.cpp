// libFuzzer target over the server's intake: the bytes of both players, in any pieces, with
// silences, closes and resets between them (FuzzScript.h), go through the real relay on scripted
// sockets: its wait, the record reassembly, the server's result rules and the sends.
//
// Besides the sanitizers it checks what the players are sent: the opening (speed byte 0 and start
// word 0), then whole records, as many to one player as to the other; each record sent to a player
// is one of the other player's whole records (or the empty record the relay starts with), taken in
// stream order (superseded ones skipped), with only its result word changed: to 1 (won), or to 2
// when an earlier record of the stream said 2, or when the player left (a close, a reset, or the
// end of the script) before the match was decided, after which that player's well stays as it was
// (its result lost, or won by the rules when the other player's loss follows); and no pair sent in
// one cycle leaves a lost record without a won one beside it.
//
// The relay is used through MatchRelay's constructor, WaitForPlayers, RunCycle and MatchOver.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzScript.h"
#include "platform/fake/ScriptedNet.h"
#include "server/MatchRelay.h"
#include "shared/ManualClock.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr std::int32_t WON = 1;
constexpr std::int32_t LOST = 2;

// The record both slots of the relay hold before any is taken: zone id 0, every cell 255,
// changed 0, result 0.
std::vector<std::uint8_t> StartingRecord() {
    std::vector<std::uint8_t> record(RECORD_BYTES, 0);
    for (std::size_t cell = 0; cell < 200; ++cell) {
        record[4 + 4 * cell] = 0xFF;
    }
    return record;
}

// A sent record may differ from its source only in its result word: by becoming 1 (the server's
// rules), or 2. A 2 that no record of the stream up to the source said (`lostBefore`: a loss is
// never dropped with the superseded record that carried it) is a player who left.
bool SameBut(const std::uint8_t* sent, const std::uint8_t* source) {
    if (std::memcmp(sent, source, RECORD_BYTES - 4) != 0) {
        return false;
    }
    const std::int32_t result = WireWord(sent, RESULT_WORD);
    return result == WireWord(source, RESULT_WORD) || result == WON || result == LOST;
}

// Checks that every record sent to `receiver` is, in order, one of the whole records of
// `sender`'s stream, preceded by the starting record.
void CheckRelayedFrom(const std::vector<Arrival>& script, int sender, int receiver) {
    std::vector<std::uint8_t> sources = StartingRecord();
    const std::vector<std::uint8_t> delivered = DeliveredBytes(script, sender);
    sources.insert(sources.end(), delivered.begin(),
                   delivered.begin() +
                       static_cast<std::ptrdiff_t>(delivered.size() / RECORD_BYTES * RECORD_BYTES));
    const std::size_t sourceCount = sources.size() / RECORD_BYTES;
    const std::vector<std::uint8_t>& sent = ScriptedSent(receiver);
    std::size_t source = 0;
    bool lostBefore = false; // whether a record of the stream up to `source` said 2
    bool left = false;       // a record sent said 2 that no record of the stream had said
    std::size_t leftAt = 0;  // the first record sent after the player left
    auto lostAt = [&](std::size_t index) {
        return WireWord(&sources[index * RECORD_BYTES], RESULT_WORD) == LOST;
    };
    for (std::size_t at = OPENING_BYTES; at < sent.size(); at += RECORD_BYTES) {
        if (left) {
            const std::int32_t result = WireWord(&sent[at], RESULT_WORD);
            Check(std::memcmp(&sent[at], &sent[leftAt], RECORD_BYTES - 4) == 0 &&
                      (result == LOST || result == WON),
                  "the well of a player who left stays as it was");
            continue;
        }
        while (source < sourceCount) {
            lostBefore = lostBefore || lostAt(source);
            if (SameBut(&sent[at], &sources[source * RECORD_BYTES])) {
                break;
            }
            ++source;
        }
        Check(source < sourceCount,
              "each record sent is one of the other player's whole records, in order");
        left = !lostBefore && WireWord(&sent[at], RESULT_WORD) == LOST;
        leftAt = at;
    }
}

// Whether a player's connection is reset in the script, after which sends to it fail.
bool HasReset(const std::vector<Arrival>& script) {
    for (const Arrival& arrival : script) {
        if (arrival.kind == ArrivalKind::RESET) {
            return true;
        }
    }
    return false;
}

// The records of one cycle go to both players; once a player's connection is reset, only to the
// other, so the records sent to both form the first pairs.
void CheckOpeningAndPairs(const std::vector<Arrival>& script, bool matchOver) {
    const std::vector<std::uint8_t>& toPlayer1 = ScriptedSent(0);
    const std::vector<std::uint8_t>& toPlayer2 = ScriptedSent(1);
    for (const std::vector<std::uint8_t>* sent : {&toPlayer1, &toPlayer2}) {
        Check(sent->size() >= OPENING_BYTES, "the opening was sent");
        for (std::size_t i = 0; i < OPENING_BYTES; ++i) {
            Check((*sent)[i] == 0, "speed byte 0 and start word 0");
        }
        Check((sent->size() - OPENING_BYTES) % RECORD_BYTES == 0,
              "only whole records after the opening");
    }
    Check(HasReset(script) || toPlayer1.size() == toPlayer2.size(),
          "as many records sent to player 1 as to player 2");
    const std::size_t paired = std::min(toPlayer1.size(), toPlayer2.size());
    bool decided = false;
    for (std::size_t at = OPENING_BYTES; at < paired; at += RECORD_BYTES) {
        const std::int32_t player1 = WireWord(&toPlayer2[at], RESULT_WORD);
        const std::int32_t player2 = WireWord(&toPlayer1[at], RESULT_WORD);
        Check(player1 != LOST || player2 == WON, "a lost player 1 makes player 2 the winner");
        Check(player2 != LOST || player1 == WON, "a lost player 2 makes player 1 the winner");
        decided = decided || player1 == LOST || player2 == LOST;
    }
    Check(decided == matchOver || paired < std::max(toPlayer1.size(), toPlayer2.size()),
          "the match is over once a lost record was sent");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<Arrival> script = ParseArrivals(data, size, 2);
    // A script without arrivals is over before the opening, and every peer has then closed: the
    // relay would drop each player 1 it accepts and accept the next one for ever, as a server does
    // whose every player 1 leaves before player 2 comes.
    if (script.empty()) {
        return 0;
    }
    std::size_t bytes = 0;
    for (const Arrival& arrival : script) {
        bytes += arrival.bytes.size();
    }
    ScriptedNetReset(script);
    RelayConsole console{[](std::string_view) {}, [] { return -1; }, [] {}};
    bool stopped = false;
    {
        // No wait for data lasts: the scripted sockets have no time but the script, and a wait
        // with nothing left to happen would otherwise go round until its limit on the real clock.
        RelaySettings settings;
        settings.waitLimit = std::chrono::milliseconds(0);
        // No cap on how often a player's records go: on a clock that moves only where a wait runs
        // out, and with waits that last nothing, a capped record would never go. The cap has its
        // own tests on the hand clock.
        settings.playerInterval = std::chrono::milliseconds(0);
        // Time passes only where a wait runs out: the cycles' pauses take none.
        ManualClock clock(ManualClock::Sleeps::KEEP_TIME);
        MatchRelay relay(settings, console, clock);
        relay.WaitForPlayers();
        // Each cycle lets one arrival happen or takes one whole record, so this many cycles
        // relay everything the script holds.
        const std::size_t cycles = 2 * script.size() + bytes / RECORD_BYTES + 4;
        for (std::size_t cycle = 0; cycle < cycles && !stopped; ++cycle) {
            stopped = !relay.RunCycle();
        }
        // The two player sockets were accepted, so no wait fails.
        Check(!stopped, "no wait failed");
        CheckOpeningAndPairs(script, relay.MatchOver());
    }
    CheckRelayedFrom(script, 0, 1);
    CheckRelayedFrom(script, 1, 0);
    // Nothing this input allocated outlives it, so that libFuzzer sees no leak to hunt for.
    ScriptedNetReset({});
    return 0;
}
