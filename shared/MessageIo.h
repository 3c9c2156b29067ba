#pragma once
// Whole-message sends and receives of the match protocol over a connected Socket.
//
// A receive reads on after a short read until the message is complete and hands out the message
// only then; it asks for no more bytes than the message still lacks, so it never takes bytes of the
// next message. A send loops until every byte has gone. All calls block (use NetSelectReadable
// first to bound a wait) and none throws.

#include "platform/Socket.h"
#include "shared/ZoneInfo.h"

#include <cstdint>
#include <span>

enum class RecvStatus {
    WHOLE,  // the message is complete
    CLOSED, // the peer closed the connection; a message it had begun is dropped
    FAILED, // the socket is invalid or the receive failed (a reset connection)
};

// Sends every byte; false as soon as a send fails (nothing is known then of how much arrived).
bool SendWhole(Socket socket, std::span<const std::uint8_t> bytes);

// Fills all of `bytes`. On CLOSED or FAILED the contents of `bytes` are unspecified.
RecvStatus RecvWhole(Socket socket, std::span<std::uint8_t> bytes);

bool SendSpeedByte(Socket socket, std::int8_t speed);
bool SendStartWord(Socket socket, std::int32_t word);
bool SendZoneInfo(Socket socket, const ZoneInfo& record);

// Each writes its output only when it returns WHOLE; otherwise the output keeps its old value.
RecvStatus RecvSpeedByte(Socket socket, std::int8_t& speed);
RecvStatus RecvStartWord(Socket socket, std::int32_t& word);
RecvStatus RecvZoneInfo(Socket socket, ZoneInfo& record);
