#include "server/MatchRelay.h"

#include "server/ConsoleText.h"
#include "shared/MessageIo.h"
#include "shared/Protocol.h"
#include "shared/ResultRules.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <span>
#include <utility>

MatchRelay::MatchRelay(RelaySettings relaySettings, RelayConsole relayConsole, Clock& relayClock)
    : settings(relaySettings), console(std::move(relayConsole)), clock(relayClock), lan(relayClock),
      hall(relaySettings.watchersLimit, relaySettings.deadLinkLimit),
      relayMatch{{MakeEmptyZoneInfo(0, 0, ZONE_PLAYING), MakeEmptyZoneInfo(0, 0, ZONE_PLAYING)}} {}

MatchRelay::~MatchRelay() {
    for (PlayerLink& player : players) {
        NetClose(player.socket);
    }
    NetClose(listenSocket);
    lan.Close();
    if (netStarted) {
        NetCleanup();
    }
}

void MatchRelay::WaitForPlayers() {
    if (!listening) {
        Listen();
    }
    if (!AcceptPlayer(players[0], LanServerState::WAITS_FOR_PLAYER_1)) {
        return;
    }
    TakePlayer(players[0], PLAYER1_CONNECTED_TEXT);
    for (;;) {
        if (!AcceptPlayer(players[1], LanServerState::WAITS_FOR_PLAYER_2)) {
            return;
        }
        if (PlayerOneStillThere()) {
            break;
        }
        // The newcomer takes the place of a player 1 who has gone, and waits for an opponent
        // who is there rather than a well that never moves.
        NetClose(players[0].socket);
        players[0] = PlayerLink{};
        std::swap(players[0], players[1]);
        TakePlayer(players[0], PLAYER1_CONNECTED_TEXT);
    }
    TakePlayer(players[1], PLAYER2_CONNECTED_TEXT);
    SendStartWord(players[0].socket, SERVER_START_WORD);
    SendStartWord(players[1].socket, SERVER_START_WORD);
    matchStarted = true;
    // Neither is owed a record before its start word; the silence of each is counted from here.
    const Clock::TimePoint started = Now();
    players[0].lastHeard = started;
    players[1].lastHeard = started;
    console.write(GAME_START_TEXT);
    if (settings.recorder != nullptr) {
        settings.recorder->MatchBegun(started);
    }
}

void MatchRelay::Listen() {
    // A failure here shows up as a failed accept, which the operator is told of.
    listening = true;
    netStarted = NetStartup();
    listenSocket = NetOpenTcp();
    NetBindAny(listenSocket, settings.port);
    listenOk = NetListen(listenSocket, RELAY_LISTEN_BACKLOG);
    listeningPort.store(NetLocalPort(listenSocket));
    console.write(SERVER_STARTED_TEXT);
    // A server that cannot listen has nothing to offer on the LAN; its failed accept says enough.
    if (settings.lanPort != 0 && listenOk && !lan.Open(settings.lanPort)) {
        console.write(LanUnavailableText(settings.lanPort));
    }
}

void MatchRelay::NextMatch() {
    for (PlayerLink& player : players) {
        NetClose(player.socket);
        player = PlayerLink{};
    }
    relayMatch =
        MatchInfo{{MakeEmptyZoneInfo(0, 0, ZONE_PLAYING), MakeEmptyZoneInfo(0, 0, ZONE_PLAYING)}};
    matchOver = false;
    matchStarted = false;
    leaveUnrelayed = false;
    overTold = false;
    turn = 0;
}

bool MatchRelay::AcceptPlayer(PlayerLink& player, LanServerState state) {
    // Those who came during the last match come first, in the order they came.
    if (std::optional<HallSeat> seat = hall.TakeNextPlayer()) {
        player.socket = seat->socket;
        player.intake.Feed(seat->earlyBytes);
        return true;
    }
    // A listener that failed fails its accept at once, as without the LAN port.
    player.socket = lan.IsOpen() && listenOk ? AcceptAnsweringLan(state) : NetAccept(listenSocket);
    if (!player.socket.IsValid()) {
        console.write(ACCEPT_ERROR_TEXT);
        console.readChar();
        return false;
    }
    return true;
}

Socket MatchRelay::AcceptAnsweringLan(LanServerState state) {
    // The listener is never waited on: it is looked at between short waits on the LAN port.
    for (;;) {
        NetWaitItem item{lan.WaitSocket(), true};
        const int ready = NetWait(&item, 1, static_cast<int>(LAN_ACCEPT_SLICE.count()));
        if (ready > 0) {
            lan.Serve(StateToAnswer(state), listeningPort.load());
        }
        Socket accepted = NetAcceptNow(listenSocket);
        if (accepted.IsValid()) {
            return accepted;
        }
        if (ready < 0) {
            // The LAN port has failed; the players are waited for as without it.
            return NetAccept(listenSocket);
        }
    }
}

LanServerState MatchRelay::StateToAnswer(LanServerState waitingFor) {
    // A player 1 who has gone while alone leaves no opponent waiting: a searcher told otherwise
    // could choose this server over one where a player really waits. Its connection is looked at
    // now, without waiting; one found ended is closed at once, and the next client to connect
    // takes its place.
    if (waitingFor != LanServerState::WAITS_FOR_PLAYER_2 || PlayerOneStillThere()) {
        return waitingFor;
    }
    NetClose(players[0].socket);
    players[0].socket = Socket{};
    return LanServerState::WAITS_FOR_PLAYER_1;
}

void MatchRelay::TakePlayer(PlayerLink& player, std::string_view connectedText) {
    console.write(connectedText);
    // Not examined: without these a dead link is noticed late, but the match works the same.
    NetLimitDeadLink(
        player.socket,
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::seconds>(settings.deadLinkLimit).count()));
    NetSetSendBuffer(player.socket, RELAY_SEND_BUFFER_BYTES);
    if (settings.cycleSleep.count() == 0) {
        // Also not examined: with the system's buffer a flood costs more to read, nothing else.
        NetSetReceiveBuffer(player.socket, RELAY_RECEIVE_BUFFER_BYTES);
    }
    // A record goes out every cycle; none may wait for the acknowledgement of the one before.
    NetSendWithoutDelay(player.socket);
    // Player 1 gets its speed byte at once and then waits for the start word.
    SendSpeedByte(player.socket, SERVER_SPEED);
}

bool MatchRelay::PlayerOneStillThere() {
    // Looked at once the next client has connected, without waiting: an end that came before
    // that connection is there to be found. The listener is never waited on together with a
    // player's socket, as wine keeps the port of a program killed in such a wait held long after
    // its end. Records of a player 1 whose wait for the start word has run out (it plays alone)
    // are taken in here and kept for the match. One found gone is not read again.
    if (players[0].open) {
        ReadFrom(0);
    }
    return players[0].open;
}

bool MatchRelay::RunCycle() {
    if (settings.cycleSleep.count() > 0) {
        clock.Sleep(settings.cycleSleep);
    }
    AcceptIntoHall();
    WaitOutcome outcome = WaitForData();
    if (outcome == WaitOutcome::FAILED) {
        console.write(SELECT_ERROR_TEXT);
        console.readChar();
        return false;
    }
    if (outcome == WaitOutcome::TIMED_OUT) {
        console.write(NO_DATA_TEXT);
        return true;
    }
    // Bytes that complete no record, or the end of a connection, relay nothing, unless that end
    // has just decided the match.
    const bool taken = TakeOneRecord(Now());
    if (taken || leaveUnrelayed) {
        RelayRecords();
    }
    return true;
}

namespace {

// Rounds of one wait that only sent bytes or let a player go; each sends at least a byte or ends
// a player's wait, so a few suffice. The limit only guards against a socket that keeps reporting
// room it does not take.
constexpr int WAIT_ROUNDS_LIMIT = 1000;

int MillisecondsUntil(Clock::TimePoint from, Clock::TimePoint to) {
    if (to <= from) {
        return 0;
    }
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(to - from).count());
}

} // namespace

Clock::TimePoint MatchRelay::Now() {
    timePassed = std::max(timePassed, clock.Now());
    return timePassed;
}

bool MatchRelay::Capped(std::size_t index, Clock::TimePoint now) const {
    const PlayerLink& player = players[index];
    return settings.cycleSleep.count() == 0 && player.lastRelayed &&
           now < *player.lastRelayed + settings.playerInterval;
}

bool MatchRelay::MayGo(std::size_t index, Clock::TimePoint now) const {
    return players[index].intake.HasRecord() && !Capped(index, now);
}

bool MatchRelay::RecordMayGo(Clock::TimePoint now) const {
    return MayGo(0, now) || MayGo(1, now);
}

bool MatchRelay::RecordCapped(Clock::TimePoint now) const {
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (players[i].intake.HasRecord() && Capped(i, now)) {
            return true;
        }
    }
    return false;
}

MatchRelay::WaitOutcome MatchRelay::WaitForData() {
    // Waited on: data from every open player, and room in the socket of every player who has bytes
    // waiting to go out. A record that may go ends the wait at once, after a poll that takes in
    // whatever else has come. Bytes that complete no record end it too (the cycle then relays
    // nothing), except while a record waits for its player's cap: the wait then goes on to the end
    // of the cap, or until the other player's record comes. A player socket that was never accepted
    // stays in the set and fails the wait. With no socket left (both players gone) this is a plain
    // wait of the whole limit.
    const Clock::TimePoint deadline = Now() + settings.waitLimit;
    for (int round = 0; round < WAIT_ROUNDS_LIMIT; ++round) {
        const bool goNow = RecordMayGo(Now());
        bool readSomething = false;
        Clock::TimePoint now{};
        if (WaitRound(goNow ? Now() : deadline, now, readSomething) < 0) {
            return WaitOutcome::FAILED;
        }
        const bool endsWait = RecordMayGo(now) || !RecordCapped(now);
        if (goNow || leaveUnrelayed || (readSomething && endsWait)) {
            return WaitOutcome::DATA;
        }
        if (now >= deadline) {
            return WaitOutcome::TIMED_OUT;
        }
    }
    return WaitOutcome::DATA;
}

int MatchRelay::WaitRound(Clock::TimePoint deadline, Clock::TimePoint& now, bool& readSomething) {
    now = Now();
    Clock::TimePoint wakeUp = deadline;
    NetWaitItem items[3];
    for (std::size_t i = 0; i < players.size(); ++i) {
        PlayerLink& player = players[i];
        items[i].socket = player.socket;
        // A player whose record waits for its cap is read again once the cap has passed, not
        // before: a flood then wakes the relay about twice per interval, not once per record. The
        // wait ends at the cap's end also for the last record of a player who has gone.
        const bool held = player.intake.HasRecord() && Capped(i, now);
        if (held) {
            wakeUp = std::min(wakeUp, *player.lastRelayed + settings.playerInterval);
        }
        items[i].read = player.open && !held;
        items[i].write = player.socket.IsValid() && player.outbox.Pending();
        if (items[i].write) {
            // Wakes up in time to let the player go when its socket never takes the bytes.
            Clock::TimePoint letGo = now - player.outbox.StalledFor(now) + settings.deadLinkLimit;
            wakeUp = letGo < wakeUp ? letGo : wakeUp;
        }
        if (matchStarted && player.open) {
            // And in time to let it go when it sends nothing.
            wakeUp = std::min(wakeUp, player.lastHeard + settings.silenceLimit);
        }
    }
    // Queries from the LAN are answered during the match too: the server is full, or, once a
    // player has left and another match follows, it waits for that match's player 1. Without the
    // LAN port the wait is on the players' sockets alone.
    items[2].socket = lan.WaitSocket();
    items[2].read = lan.IsOpen();
    const int count = lan.IsOpen() ? 3 : 2;
    int ready = NetWait(items, count, MillisecondsUntil(now, wakeUp));
    if (ready < 0) {
        return ready;
    }
    if (items[2].readable) {
        const bool seatFree = nextMatchFollows && (!players[0].open || !players[1].open);
        lan.Serve(seatFree ? LanServerState::WAITS_FOR_PLAYER_1 : LanServerState::FULL,
                  listeningPort.load());
    }
    // A wait that ran out has lasted until its wake-up, also where the system's wait ends a little
    // early or the clock is one that a test moves by hand.
    if (ready == 0) {
        timePassed = std::max(timePassed, wakeUp);
    }
    now = Now();
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (items[i].writable) {
            players[i].outbox.Flush(players[i].socket, now);
        }
        if (items[i].readable) {
            ReadFrom(i);
            // Readable: bytes have come, or the end, after which the player is no longer watched.
            players[i].lastHeard = now;
            readSomething = true;
        }
    }
    LetGoOfDeadLinks(now);
    return ready;
}

void MatchRelay::ReadFrom(std::size_t index) {
    // Everything that has come, so that the newest record is the one relayed; on the relay without
    // cycles at most a receive buffer's worth, the rest of a flood staying in the connection.
    PlayerLink& player = players[index];
    const std::size_t limit =
        settings.cycleSleep.count() == 0 ? RELAY_RECEIVE_BUFFER_BYTES : RELAY_INTAKE_LIMIT_BYTES;
    if (player.intake.ReceiveNow(player.socket, limit) != StreamReceive::OPEN) {
        PlayerLeft(index);
    }
}

void MatchRelay::LetGoOfDeadLinks(Clock::TimePoint now) {
    // Player 1 first, so that of two found dead at once player 1 is the one who left first.
    for (std::size_t i = 0; i < players.size(); ++i) {
        const PlayerLink& player = players[i];
        if (!player.socket.IsValid()) {
            continue;
        }
        const bool stalled = player.outbox.StalledFor(now) >= settings.deadLinkLimit;
        const bool silent =
            matchStarted && player.open && now - player.lastHeard >= settings.silenceLimit;
        if (stalled || silent) {
            LetGo(i);
        }
    }
}

void MatchRelay::LetGo(std::size_t index) {
    PlayerLink& player = players[index];
    player.outbox.Close();
    NetClose(player.socket);
    player.socket = Socket{};
    PlayerLeft(index);
}

void MatchRelay::PlayerLeft(std::size_t index) {
    PlayerLink& player = players[index];
    player.open = false;
    // The piece of a record it had begun can never be completed.
    player.intake.DiscardPartial();
    if (!matchStarted || matchOver) {
        // Before the start nothing is at stake. After the decision its last whole record stays
        // waiting (or in relayMatch) and still goes to the other player, as it stands.
        return;
    }
    // Leaving an undecided match loses it, with the newest well the player sent. The rules are
    // applied at once, so that a second leave found in the same wait is one after the decision.
    if (player.intake.HasRecord()) {
        relayMatch.records[index] = player.intake.Take();
    }
    relayMatch.records[index].result = ZONE_LOST;
    matchOver = ApplyServerRules(relayMatch) || matchOver;
    leaveUnrelayed = true;
}

bool MatchRelay::TakeOneRecord(Clock::TimePoint now) {
    const bool waiting[2] = {MayGo(0, now), MayGo(1, now)};
    std::size_t index = 0;
    if (waiting[0] && waiting[1]) {
        index = turn;
        turn = 1 - turn;
    } else if (waiting[0] || waiting[1]) {
        index = waiting[0] ? 0 : 1;
        turn = 0; // the next time both have one, player 1's goes first again
    } else {
        return false;
    }
    relayMatch.records[index] = players[index].intake.Take();
    players[index].lastRelayed = now;
    return true;
}

void MatchRelay::RelayRecords() {
    const bool leaveDecided = std::exchange(leaveUnrelayed, false);
    if (ApplyServerRules(relayMatch)) {
        matchOver = true;
    }
    // Record 0 to player 2, then record 1 to player 1. A player that has gone makes its send
    // fail, which is no reason to stop relaying.
    const Clock::TimePoint now = Now();
    players[1].outbox.Post(relayMatch.records[0], now);
    players[0].outbox.Post(relayMatch.records[1], now);
    for (std::size_t index : {std::size_t{1}, std::size_t{0}}) {
        if (players[index].socket.IsValid()) {
            players[index].outbox.Flush(players[index].socket, now);
        }
    }
    if (settings.watchersLimit > 0) {
        hall.Relay(relayMatch, now);
    }
    if (settings.recorder != nullptr) {
        settings.recorder->Relayed(now, relayMatch, leaveDecided);
    }
    if (matchOver && settings.pauseWhenOver) {
        console.write(GAME_OVER_TEXT);
        console.pause();
    } else if (matchOver && !overTold) {
        overTold = true;
        console.write(GAME_OVER_TEXT);
        console.write("\n");
    }
    console.write(RECORDS_SENT_TEXT);
}

void MatchRelay::AcceptIntoHall() {
    if (settings.watchersLimit == 0 || !matchStarted || !listenOk) {
        return;
    }
    // Looked at without waiting, once per cycle: the listener is never waited on with the
    // players' sockets. A few at a time, so that a crowd at the door cannot hold up the relay.
    for (int accepted = 0; accepted < RELAY_LISTEN_BACKLOG; ++accepted) {
        const Socket socket = NetAcceptNow(listenSocket);
        if (!socket.IsValid()) {
            break;
        }
        NetSetSendBuffer(socket, RELAY_SEND_BUFFER_BYTES);
        NetSendWithoutDelay(socket);
        hall.Admit(socket);
    }
    hall.Service(Now());
}
