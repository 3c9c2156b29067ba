#include "server/MatchRelay.h"

#include "server/ConsoleText.h"
#include "shared/MessageIo.h"
#include "shared/Protocol.h"
#include "shared/ResultRules.h"

#include <utility>

MatchRelay::MatchRelay(RelaySettings relaySettings, RelayConsole relayConsole,
                       RelaySleep relaySleep)
    : settings(relaySettings), console(std::move(relayConsole)),
      sleep(std::move(relaySleep)), relayMatch{{MakeEmptyZoneInfo(0, 0, ZONE_PLAYING),
                                                MakeEmptyZoneInfo(0, 0, ZONE_PLAYING)}} {}

MatchRelay::~MatchRelay() {
    for (PlayerLink& player : players) {
        NetClose(player.socket);
    }
    NetClose(listenSocket);
    if (netStarted) {
        NetCleanup();
    }
}

void MatchRelay::WaitForPlayers() {
    // A failure here shows up as a failed accept, which the operator is told of.
    netStarted = NetStartup();
    listenSocket = NetOpenTcp();
    NetBindAny(listenSocket, settings.port);
    NetListen(listenSocket, RELAY_LISTEN_BACKLOG);
    listeningPort.store(NetLocalPort(listenSocket));
    console.write(SERVER_STARTED_TEXT);
    if (!AcceptPlayer(players[0], PLAYER1_CONNECTED_TEXT) ||
        !AcceptPlayer(players[1], PLAYER2_CONNECTED_TEXT)) {
        return;
    }
    SendStartWord(players[0].socket, SERVER_START_WORD);
    SendStartWord(players[1].socket, SERVER_START_WORD);
    console.write(GAME_START_TEXT);
}

bool MatchRelay::AcceptPlayer(PlayerLink& player, std::string_view connectedText) {
    player.socket = NetAccept(listenSocket);
    if (!player.socket.IsValid()) {
        console.write(ACCEPT_ERROR_TEXT);
        console.readChar();
        return false;
    }
    console.write(connectedText);
    // Player 1 gets its speed byte at once and then waits for the start word.
    SendSpeedByte(player.socket, SERVER_SPEED);
    return true;
}

bool MatchRelay::RunCycle() {
    sleep(RELAY_CYCLE_SLEEP);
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
    // Bytes that complete no record, or the end of a connection, relay nothing.
    if (TakeOneRecord()) {
        RelayRecords();
    }
    return true;
}

MatchRelay::WaitOutcome MatchRelay::WaitForData() {
    // Waited on: every open player whose record is still missing bytes. A player whose record is
    // whole is left alone, so the rest of its data stays in its connection until that record has
    // been taken. A player socket that was never accepted stays in the set and fails the wait.
    Socket sockets[2];
    PlayerLink* waitedOn[2] = {};
    int count = 0;
    bool wholeWaiting = false;
    for (PlayerLink& player : players) {
        wholeWaiting = wholeWaiting || player.reader.IsWhole();
        if (player.open && !player.reader.IsWhole()) {
            sockets[count] = player.socket;
            waitedOn[count++] = &player;
        }
    }
    if (count == 0 && wholeWaiting) {
        return WaitOutcome::DATA;
    }
    // With no socket left (both players gone) this is a plain wait of the whole limit.
    const int limitMs = wholeWaiting ? 0 : static_cast<int>(settings.waitLimit.count());
    bool readable[2] = {};
    int ready = NetSelectReadable(sockets, count, readable, limitMs);
    if (ready < 0) {
        return WaitOutcome::FAILED;
    }
    for (int i = 0; i < count; ++i) {
        if (readable[i]) {
            ReadFrom(*waitedOn[i]);
        }
    }
    return ready == 0 && !wholeWaiting ? WaitOutcome::TIMED_OUT : WaitOutcome::DATA;
}

void MatchRelay::ReadFrom(PlayerLink& player) {
    RecvStatus status = player.reader.ReadSome(player.socket);
    if (status == RecvStatus::CLOSED || status == RecvStatus::FAILED) {
        // Its last whole record stays in relayMatch and still goes to the other player; the
        // piece of a record it had begun can never be completed.
        player.open = false;
        player.reader.Discard();
    }
}

bool MatchRelay::TakeOneRecord() {
    for (std::size_t index = 0; index < players.size(); ++index) {
        if (players[index].reader.IsWhole()) {
            relayMatch.zones[index] = players[index].reader.Take();
            return true;
        }
    }
    return false;
}

void MatchRelay::RelayRecords() {
    if (ApplyServerRules(relayMatch)) {
        matchOver = true;
    }
    // A player that has gone makes its send fail, which is no reason to stop relaying.
    SendZoneInfo(players[1].socket, relayMatch.zones[0]);
    SendZoneInfo(players[0].socket, relayMatch.zones[1]);
    if (matchOver) {
        console.write(GAME_OVER_TEXT);
        console.pause();
    }
    console.write(RECORDS_SENT_TEXT);
}
