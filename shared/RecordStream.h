#pragma once
// One connection's incoming bytes cut into 812-byte records. Bytes come in any pieces, either
// handed over (Feed) or received from a socket without waiting (ReceiveNow); whole records come
// out by Take, never one built from pieces of two.
//
// Two ways of keeping records, chosen when the stream is made:
// - EACH: a whole record waits to be taken, and no byte after it is taken meanwhile: the rest
//   stays with the caller (Feed's count) or in the connection (ReceiveNow).
// - NEWEST: every byte is taken, and a record that is completed while another waits replaces it,
//   as each record is a whole snapshot of its player's well. A loss is never skipped with the
//   records replaced: when any of them said ZONE_LOST, the record handed out says so too (a
//   player who has topped out says it in every later record anyway).
//
// A stream can begin with leading bytes to drop before the first record: the four bytes of a start
// word that had not come when the match began. They are dropped once they have all come, whatever
// they hold, so that the records after them stay aligned. No field of a record is checked here.

#include "platform/Socket.h"
#include "shared/WireFormat.h"
#include "shared/ZoneInfo.h"

#include <cstddef>
#include <cstdint>
#include <span>

enum class RecordKeeping { EACH, NEWEST };

// What a ReceiveNow found on the connection.
enum class StreamReceive {
    OPEN,   // the connection goes on: what was waiting (maybe nothing) has been taken
    CLOSED, // the peer closed the connection, after the bytes before its close were taken
    FAILED, // a receive failed (a reset connection, an invalid socket)
};

class RecordStream {
  public:
    explicit RecordStream(RecordKeeping keeping, std::size_t leadingBytes = 0);

    // Takes bytes in the order they arrived; the number taken. NEWEST takes them all; EACH stops
    // once a record is whole and waiting, and takes nothing while one waits.
    std::size_t Feed(std::span<const std::uint8_t> bytes);

    // Where the next bytes go without a copy: what the leading bytes or the record being gathered
    // still lack. Empty only while a record waits in an EACH stream.
    std::span<std::uint8_t> Missing();

    // Counts `count` bytes written into Missing() as arrived. False, and nothing counted, when that
    // is more than Missing() holds.
    bool Received(std::size_t count);

    // Receives what has arrived on the socket without waiting (NetRecvNow), at most about
    // `limitBytes` in one call, so that a peer that sends without end cannot hold the caller; the
    // rest stays in the connection for the next call. An EACH stream receives only the bytes
    // the record being gathered still lacks.
    StreamReceive ReceiveNow(Socket socket, std::size_t limitBytes);

    // A whole record is waiting to be taken.
    bool HasRecord() const { return hasRecord; }

    // The waiting record (NEWEST: the newest, its result as told above); the stream then holds
    // none until more bytes complete one. Only when HasRecord().
    ZoneInfo Take();

    // Bytes of a record that has begun, 0..ZONE_INFO_BYTES-1.
    std::size_t PartialBytes() const { return filled; }

    // Drops the bytes of a record that will never be completed (the connection has ended).
    void DiscardPartial() { filled = 0; }

    // Leading bytes that have not all come yet.
    bool LeadingPending() const { return leadingLeft > 0; }

  private:
    void RecordCompleted();

    RecordKeeping keeping;
    std::size_t leadingLeft;
    ZoneInfoWire partial{}; // also where the leading bytes land, to be dropped
    std::size_t filled = 0;
    ZoneInfoWire waiting{};
    bool hasRecord = false;
    bool lossSkipped = false; // a record replaced since the last Take said ZONE_LOST
};
