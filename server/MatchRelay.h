#pragma once
// The match relay: accepts two players, opens the match, and relays their records in cycles.
//
// server/main.cpp runs it on MATCH_PORT with the real console and sleep; the tests run it in
// process on a free port with a recording console and drive its cycles one at a time. The wire
// format and the result rules are in docs/protocol.md.
//
// One thread uses a MatchRelay; only ListeningPort may be asked from another.

#include "platform/Socket.h"
#include "shared/RecordReader.h"
#include "shared/ZoneInfo.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

// The operator's console, as the relay uses it.
struct RelayConsole {
    std::function<void(std::string_view)> write; // shows one message at once
    std::function<int()> readChar;               // one character from the operator, -1 at the end
    std::function<void()> pause;                 // waits until the operator presses a key
};

// Sleeps for the given time; std::this_thread::sleep_for in the program.
using RelaySleep = std::function<void(std::chrono::milliseconds)>;

constexpr std::chrono::milliseconds RELAY_CYCLE_SLEEP{16};
constexpr std::chrono::milliseconds RELAY_WAIT_LIMIT{30000};
constexpr int RELAY_LISTEN_BACKLOG = 10;

struct RelaySettings {
    std::uint16_t port = 0;                                 // 0: a free port (ListeningPort)
    std::chrono::milliseconds waitLimit = RELAY_WAIT_LIMIT; // longest wait for data in a cycle
};

class MatchRelay {
  public:
    MatchRelay(RelaySettings relaySettings, RelayConsole relayConsole, RelaySleep relaySleep);
    ~MatchRelay(); // closes every socket the relay opened or accepted
    MatchRelay(const MatchRelay&) = delete;
    MatchRelay& operator=(const MatchRelay&) = delete;

    // Listens, accepts player 1 and sends it the speed byte, accepts player 2 and sends it the
    // speed byte, then sends the start word to player 1 and to player 2. Blocks in each accept for
    // as long as it takes. A failed accept is told on the console, one character is read, and the
    // call returns with that player's socket invalid, so the next RunCycle fails its wait. Call
    // once, before the first RunCycle.
    void WaitForPlayers();

    // One relay cycle: sleep, wait for data, take at most one whole record (player 1's first),
    // apply the server rules, send each player the other's latest record. Returns false when the
    // wait failed; the server must then end with exit status 1.
    bool RunCycle();

    // The port being listened on, 0 until WaitForPlayers listens (and when its bind failed).
    std::uint16_t ListeningPort() const { return listeningPort.load(); }

    // Record 0 is player 1's latest record, record 1 player 2's, as last relayed.
    const MatchInfo& RelayMatch() const { return relayMatch; }
    bool MatchOver() const { return matchOver; }

  private:
    // One player's connection, with the bytes of its next record gathered so far.
    struct PlayerLink {
        Socket socket;
        RecordReader reader;
        bool open = true; // false once its connection has closed or failed: no longer waited on
    };

    enum class WaitOutcome { DATA, TIMED_OUT, FAILED };

    bool AcceptPlayer(PlayerLink& player, std::string_view connectedText);
    WaitOutcome WaitForData();
    void ReadFrom(PlayerLink& player);
    bool TakeOneRecord();
    void RelayRecords();

    RelaySettings settings;
    RelayConsole console;
    RelaySleep sleep;
    bool netStarted = false;
    Socket listenSocket;
    std::array<PlayerLink, 2> players; // player 1 (record 0), then player 2 (record 1)
    MatchInfo relayMatch;
    bool matchOver = false;
    std::atomic<std::uint16_t> listeningPort{0};
};
