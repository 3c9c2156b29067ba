#pragma once
// Loopback and record helpers for the protocol and server tests and the benchmarks. Every wait
// here has a time limit, so a test that expects bytes which never come fails instead of hanging.
// The socket layer must be started (NetStartup) before the first call; a test program that links
// net_test_kit (PlayerExpectations.h) has it started before its first test.

#include "platform/Socket.h"
#include "shared/ZoneInfo.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

// A connected pair on 127.0.0.1: bytes sent on one end arrive at the other.
struct LoopbackPair {
    Socket sender;
    Socket receiver;
};

// Opens a listener on a free port, connects to it and accepts; nothing invalid on success.
std::optional<LoopbackPair> OpenLoopbackPair();
void CloseLoopbackPair(const LoopbackPair& pair);

// A new connection to 127.0.0.1 at the port; invalid when refused.
Socket ConnectLoopback(std::uint16_t port);

// Polls `port` (a listener's port as another thread opens it, 0 until then) every 10 ms until it
// gives a port, for at most timeoutMs; that port, or 0 when it never gave one.
std::uint16_t WaitUntilListening(const std::function<std::uint16_t()>& port, int timeoutMs = 5000);

// Receives into `bytes` until it is full, the peer closes, a receive fails or timeoutMs have passed
// in all; the number of bytes received.
std::size_t RecvWithin(Socket socket, std::span<std::uint8_t> bytes, int timeoutMs);

// One whole record within the time, or nothing.
std::optional<ZoneInfo> RecvRecordWithin(Socket socket, int timeoutMs);

// True when nothing at all arrives for timeoutMs (no byte and no end of the connection).
bool StaysSilent(Socket socket, int timeoutMs);

// True when the peer has ended the connection within the time (a receive gives 0 or fails); bytes
// that arrive before are skipped.
bool SeesEndWithin(Socket socket, int timeoutMs);

// True when the socket has data to read, or its connection has ended, within the time.
bool ReadableWithin(Socket socket, int timeoutMs);

// A record that tells one seed from another in every word: zone id, changed and result as given,
// cells a pattern derived from the seed.
ZoneInfo MakePatternRecord(int seed, std::int32_t result = ZONE_PLAYING);

bool SameRecord(const ZoneInfo& a, const ZoneInfo& b);

// The records' wire bytes back to back, as a player sends them in one burst.
std::vector<std::uint8_t> RecordBytes(std::initializer_list<ZoneInfo> records);
