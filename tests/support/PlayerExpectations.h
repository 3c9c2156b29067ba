#pragma once
// A player's side of the match opening and of the relay, checked with GoogleTest expectations (a
// failed one fails the running test). Linking these (library net_test_kit) also starts the socket
// layer once before the program's first test and ends it after the last, as the programs start it
// first thing (WSAStartup on Windows, where no socket call works before it).

#include "tests/support/NetTestKit.h"

// A player's side of the opening, checked with test expectations: ConnectPlayer connects to
// 127.0.0.1 at the port and expects the speed byte 0; ExpectSpeedByte and ExpectStartWord expect
// the speed byte 0 and the start word 0 on a connection that has one.
Socket ConnectPlayer(std::uint16_t port, int timeoutMs);
void ExpectSpeedByte(Socket player, int timeoutMs);
void ExpectStartWord(Socket player, int timeoutMs);

// Expects one whole record within the time, equal to `expected` in every byte.
void ExpectRecord(Socket player, const ZoneInfo& expected, int timeoutMs);
