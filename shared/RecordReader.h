#pragma once
// Collects one connection's bytes until a ZoneInfo record is whole, without ever blocking on a
// peer that has stopped in the middle of a record: each ReadSome makes one receive of at most the
// bytes the record still lacks, so whatever follows the record stays in the connection.

#include "platform/Socket.h"
#include "shared/MessageIo.h"
#include "shared/WireFormat.h"
#include "shared/ZoneInfo.h"

#include <cstddef>

class RecordReader {
  public:
    // One receive into the record's missing bytes. Call it when NetSelectReadable has reported the
    // socket readable, or it blocks until a byte comes. Returns WHOLE once the record is complete
    // (also at once, without receiving, when it already was), PARTIAL while bytes are missing,
    // CLOSED or FAILED as RecvWhole does; the bytes gathered so far are kept in every case.
    RecvStatus ReadSome(Socket socket);

    bool IsWhole() const { return filled == buffer.size(); }

    // Bytes gathered towards the current record, 0..ZONE_INFO_BYTES.
    std::size_t Filled() const { return filled; }

    // The whole record, decoded; the reader starts on the next one. Only when IsWhole().
    ZoneInfo Take();

    // Drops the bytes of a record that will never be completed.
    void Discard() { filled = 0; }

  private:
    ZoneInfoWire buffer{};
    std::size_t filled = 0;
};
