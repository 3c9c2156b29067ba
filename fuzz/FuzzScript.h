#pragma once
// The form of the inputs of the network fuzz targets: a series of frames, each one arrival of the
// scripted connections (ScriptedNet.h).
//
//   header byte   bit 0: the connection (always 0 when the target has one connection)
//                 bits 1-3: 0 to 4 bytes arrive, 5 silence, 6 the peer closes, 7 a reset
//   bytes only    a 16-bit little-endian length L, then the (L % MAX_PIECE_BYTES) + 1 bytes that
//                 arrive (fewer when the input ends first)
//
// Every input makes a script; the seed programs write theirs with EncodeArrivals.

#include "platform/fake/ScriptedNet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t MAX_PIECE_BYTES = 4096;

std::vector<Arrival> ParseArrivals(const std::uint8_t* data, std::size_t size, int connections);

// The input that ParseArrivals reads back as `script` (pieces longer than MAX_PIECE_BYTES are
// split).
std::vector<std::uint8_t> EncodeArrivals(const std::vector<Arrival>& script);

// The bytes that reach connection `index` in the script, in order: those before its close or
// reset, as ScriptedNet delivers them.
std::vector<std::uint8_t> DeliveredBytes(const std::vector<Arrival>& script, int index);

// Arrival builders for seeds.
Arrival BytesArrival(int connection, std::vector<std::uint8_t> bytes);
Arrival EventArrival(int connection, ArrivalKind kind);

// Word `index` of a record's bytes as the wire stores it: little-endian, signed.
std::int32_t WireWord(const std::uint8_t* record, int index);
