#pragma once
// The match relay: accepts two players, opens the match, and relays their records in cycles.
//
// server/main.cpp runs it through MatchHost on the port of its options (MATCH_PORT by default)
// with the real console and clock; the tests run it in process on a free port with a recording
// console and a manual clock, and drive its cycles one at a time. Every time it measures (its
// cycle pause, the wait limit, the dead-link and silence watches) it takes from its clock. The wire
// format and the result rules are in docs/protocol.md.
//
// One thread uses a MatchRelay; only ListeningPort may be asked from another.

#include "platform/Socket.h"
#include "server/LanResponder.h"
#include "server/RecordOutbox.h"
#include "server/RelayRecorder.h"
#include "server/WatcherHall.h"
#include "shared/Clock.h"
#include "shared/RecordStream.h"
#include "shared/ZoneInfo.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

// The operator's console, as the relay uses it.
struct RelayConsole {
    std::function<void(std::string_view)> write; // shows one message at once
    std::function<int()> readChar;               // one character from the operator, -1 at the end
    std::function<void()> pause;                 // waits until the operator presses a key
};

// The pause that begins every cycle of a relay that keeps the old pace (server --pace 16): it then
// relays at most one record per 16 ms in all.
constexpr std::chrono::milliseconds RELAY_CYCLE_SLEEP{16};
// The shortest time between two relays of one player's records on a relay that relays each record
// as it arrives. A client publishes at most one new well per frame, and a frame lasts up to 15 ms,
// ending early only on a key or the opponent's record, so a playing client's records seldom follow
// each other within 8 ms; one that sends faster floods. Each relay costs the server two sends and
// a read, most of it in the kernel: at one every 8 ms a flood costs the server less than the
// 16 ms cycle's reads of a whole buffer did (about 3 % of a core where that cost 3.5 to 5.5 %), at
// one every 4 ms already more (5 %). A record held by the cap waits at most 8 ms, half a 60 Hz
// frame. The other player's records are not held by it.
constexpr std::chrono::milliseconds RELAY_PLAYER_INTERVAL{8};
// The receive buffer of a player's connection on such a relay, and the most it takes in from one
// player at a time: a couple of dozen records. A flooding player's records beyond it wait in its
// own connection, so that each read takes a few of them, never megabytes: a relay that drained the
// connection would read as fast as the player can send.
constexpr int RELAY_RECEIVE_BUFFER_BYTES = 16384;
constexpr std::chrono::milliseconds RELAY_WAIT_LIMIT{30000};
constexpr int RELAY_LISTEN_BACKLOG = 10;
// A player whose connection has been dead this long is let go: no acknowledgement of sent data, no
// answer to keepalive probes (both left to the socket), or no byte taken by its socket (the
// relay's own watch, for a player that is there but has stopped reading).
constexpr std::chrono::seconds RELAY_DEAD_LINK_LIMIT{20};
// A player of a begun match from whom no byte has come for this long is let go as one who has left.
// A playing client sends its record at every gravity tick, at least twice a second, decided or
// not; one silent this long has hung or is no client at all (a port scanner, a program that only
// connects), and would otherwise hold its seat for ever. The time after which the relay also
// says that no data came.
constexpr std::chrono::milliseconds RELAY_SILENCE_LIMIT = RELAY_WAIT_LIMIT;
// Kept small, so that a player who stops reading fills it within a few seconds and the watch
// above starts soon; a few dozen records, far more than a cycle sends.
constexpr int RELAY_SEND_BUFFER_BYTES = 16384;
// Most bytes taken in from one player in one cycle (a flooding player cannot keep the relay
// reading for ever); far above what a socket buffers.
constexpr std::size_t RELAY_INTAKE_LIMIT_BYTES = 16u << 20;

struct RelaySettings {
    std::uint16_t port = 0;                                 // 0: a free port (ListeningPort)
    std::chrono::milliseconds waitLimit = RELAY_WAIT_LIMIT; // longest wait for data in a cycle
    std::chrono::milliseconds deadLinkLimit = RELAY_DEAD_LINK_LIMIT;
    std::chrono::milliseconds silenceLimit = RELAY_SILENCE_LIMIT;
    // True: once the match is decided every cycle that relays waits for the operator's key after
    // "Game is over!". False (a server that hosts match after match): "Game is over!" is written
    // once per decided match, on a line of its own, and nothing waits for the operator.
    bool pauseWhenOver = true;
    // The UDP port where the relay answers clients that look for a server on their LAN
    // (server/LanResponder.h), 0 for none. While it waits for players it then looks in turns at
    // that port and at its listen queue (NetAcceptNow, every LAN_ACCEPT_SLICE), and during a match
    // it waits on that port with its players' sockets. When the port cannot be bound the console
    // says so once and the relay goes on as without one.
    std::uint16_t lanPort = 0;
    // Told of the start of each match and of every relay (a journal), when not null; it must
    // outlive the relay.
    RelayRecorder* recorder = nullptr;
    // The pause at the start of every cycle. Zero: each record is relayed as soon as it is whole,
    // each player's at most once every playerInterval. RELAY_CYCLE_SLEEP (server --pace 16): a
    // cycle sleeps first, then takes at most one record, and playerInterval plays no part.
    std::chrono::milliseconds cycleSleep{0};
    std::chrono::milliseconds playerInterval = RELAY_PLAYER_INTERVAL;
    // The most watchers kept at once (WatcherHall). Above zero, clients that connect while a match
    // runs are accepted at the start of each cycle into the relay's queue, in arrival order, and
    // take the seats of the next match from there before the listen queue; those who ask to
    // watch are sent every relayed pair of records. Zero: such clients wait in the listen queue.
    std::size_t watchersLimit = 0;
};

// How often a relay that answers on the LAN looks at its listen queue while it waits for players.
constexpr std::chrono::milliseconds LAN_ACCEPT_SLICE{20};

class MatchRelay {
  public:
    // `relayClock` must outlive the relay.
    MatchRelay(RelaySettings relaySettings, RelayConsole relayConsole, Clock& relayClock);
    ~MatchRelay(); // closes every socket the relay opened or accepted
    MatchRelay(const MatchRelay&) = delete;
    MatchRelay& operator=(const MatchRelay&) = delete;

    // Listens (the first time only) and opens the LAN port of the settings, accepts player 1 and
    // sends it the speed byte, accepts player 2 and sends it the speed byte, then sends the start
    // word to player 1 and to player 2. Blocks in each accept for as long as it takes. A player 1
    // whose connection has ended (or was found dead) by the time the next client connects is
    // dropped, and that client takes its place as player 1: no match has begun, so nobody has won
    // or lost. A query from the LAN meanwhile first looks whether player 1's connection has ended
    // (closed or reset), and is answered that the relay waits for player 1 once it has. A failed
    // accept is told on the console, one character is read, and the call returns with that player's
    // socket invalid, so the next RunCycle fails its wait. Call before the first RunCycle, and
    // again after each NextMatch.
    void WaitForPlayers();

    // Both players of a begun match have left: their connections were found closed or failed, or
    // the relay let them go (stalled or silent). Nothing more can happen in this match.
    bool BothPlayersGone() const { return matchStarted && !players[0].open && !players[1].open; }

    // Whether another match follows this one (a server that hosts match after match). While one
    // player of a begun match has left, such a relay answers searchers on the LAN that it waits
    // for player 1, not that it is full: the first player of a rematch to press Enter searches
    // while the other is still in, and waits in the listen queue as player 1 of the next match.
    // False at first; may be called between matches.
    void SetNextMatchFollows(bool follows) { nextMatchFollows = follows; }

    // Ends the match for hosting: closes both player sockets and makes the relay as it was before
    // its first WaitForPlayers, except that it keeps listening. Connections that came in meanwhile
    // wait in the listen queue for the next WaitForPlayers.
    void NextMatch();

    // One relay cycle: sleep cycleSleep (nothing when it is zero), wait for data (a wait that runs
    // out counts as lasting its whole time, whatever the clock reads after it), take at most one
    // whole record, apply the server rules, send each player the other's latest record. Returns
    // false when the wait failed; the server must then end with exit status 1. Without a sleep a
    // cycle ends as soon as a record has been relayed or bytes came that complete none, so a caller
    // that runs cycle after cycle relays each record when it arrives.
    //
    // All that each player has sent is taken in, and the record relayed is the newest whole one of
    // a player (the others are superseded snapshots). When both players have one, player 1's goes
    // first and player 2's next, and they alternate for as long as both have one. Without a sleep,
    // a player whose record was relayed less than playerInterval ago counts as having none until
    // that time has passed (once a record of it is whole, its socket is not read meanwhile): the
    // other player's record goes at once, and the capped one, the newest by then, when its time
    // comes. Sends never wait: what a player's socket does not take at once goes out later
    // (RecordOutbox), also during the wait for data. A player whose socket has taken nothing for
    // deadLinkLimit while bytes waited is let go: its connection is closed, and the other's records
    // go on. So is a player from whom no byte has come for silenceLimit since the match began (or
    // since its last byte); the wait ends in time for either limit, whatever else wakes it or does
    // not.
    //
    // A player who leaves an undecided match loses it: when its connection is found closed or
    // failed (a reset, or the dead-link limit of NetLimitDeadLink), or it is let go, its newest
    // whole record becomes its latest, with the result ZONE_LOST, and the server rules make the
    // other player the winner. That cycle relays both records even when it took none, so the
    // other player learns at once. When both are found gone in one wait, player 1 is looked at
    // first. A player who leaves a decided match, or is let go from it, changes nothing: both
    // records stay as they are, and nothing is relayed for the leave.
    bool RunCycle();

    // The port being listened on, 0 until WaitForPlayers listens (and when its bind failed).
    std::uint16_t ListeningPort() const { return listeningPort.load(); }

    // Record 0 is player 1's latest record, record 1 player 2's, as last relayed.
    const MatchInfo& RelayMatch() const { return relayMatch; }
    bool MatchOver() const { return matchOver; }

    // The player (0 for player 1, 1 for player 2) is no longer read from: its connection has
    // ended or failed, or the relay has let it go.
    bool PlayerGone(std::size_t player) const { return !players[player].open; }

  private:
    // One player's connection: what it has sent, and what is still to go out to it.
    struct PlayerLink {
        Socket socket;
        RecordStream intake{RecordKeeping::NEWEST};
        RecordOutbox outbox;
        bool open = true; // false once its connection has closed or failed: no longer waited on
        Clock::TimePoint lastHeard{}; // its last byte came, or the match began, whichever is later
        std::optional<Clock::TimePoint> lastRelayed; // when its last record was relayed
    };

    enum class WaitOutcome { DATA, TIMED_OUT, FAILED };

    void Listen();
    bool AcceptPlayer(PlayerLink& player, LanServerState state);
    Socket AcceptAnsweringLan(LanServerState state);
    LanServerState StateToAnswer(LanServerState waitingFor);
    void TakePlayer(PlayerLink& player, std::string_view connectedText);
    bool PlayerOneStillThere();
    Clock::TimePoint Now();
    bool Capped(std::size_t index, Clock::TimePoint now) const;
    bool MayGo(std::size_t index, Clock::TimePoint now) const;
    bool RecordMayGo(Clock::TimePoint now) const;
    bool RecordCapped(Clock::TimePoint now) const;
    WaitOutcome WaitForData();
    int WaitRound(Clock::TimePoint deadline, Clock::TimePoint& now, bool& readSomething);
    void ReadFrom(std::size_t index);
    void LetGoOfDeadLinks(Clock::TimePoint now);
    void LetGo(std::size_t index);
    void PlayerLeft(std::size_t index);
    bool TakeOneRecord(Clock::TimePoint now);
    void RelayRecords();
    void AcceptIntoHall();

    RelaySettings settings;
    RelayConsole console;
    Clock& clock;
    bool netStarted = false;
    bool listening = false; // Listen has run: the listener lives for the relay's whole life
    Socket listenSocket;
    bool listenOk = false; // the listener was bound and listens
    LanResponder lan;
    WatcherHall hall;
    std::array<PlayerLink, 2> players; // player 1 (record 0), then player 2 (record 1)
    MatchInfo relayMatch;
    bool matchOver = false;
    bool matchStarted = false;     // both start words have gone out
    bool leaveUnrelayed = false;   // a leave has decided the match; no cycle has relayed it yet
    bool overTold = false;         // "Game is over!" has been written once (pauseWhenOver false)
    bool nextMatchFollows = false; // SetNextMatchFollows
    std::size_t turn = 0;          // whose record goes first while both players have one
    // The latest time the relay knows to have passed: a reading of its clock, or the end of a wait
    // that ran out. Its times never go back behind a wait it has waited, also on a clock that a
    // test moves by hand.
    Clock::TimePoint timePassed{};
    std::atomic<std::uint16_t> listeningPort{0};
};
