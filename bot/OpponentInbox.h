#pragma once
// The bot's receive side: the bytes the server sends after the opening, gathered into whole
// records without ever waiting for a peer that stops in the middle of one.
//
// When the match began without the start word, its four bytes may still come; they stand before
// the first record and are taken off first, so that records stay aligned. Every bit pattern is
// accepted: no field of a record is checked here, and what a record's result means is the
// receiver rule's business (AcceptOpponentRecord).

#include "shared/WireFormat.h"
#include "shared/ZoneInfo.h"

#include <cstddef>
#include <cstdint>
#include <span>

class OpponentInbox {
  public:
    explicit OpponentInbox(bool startWordPending);

    // Where the next received bytes go: the bytes that the message being gathered still lacks
    // (never empty while no whole record waits to be taken).
    std::span<std::uint8_t> Missing();

    // Counts `count` bytes written into Missing() as received (more than it holds are refused:
    // false). True when they completed a record; Take then hands it out. The late start word is
    // dropped once whole.
    bool Received(std::size_t count);

    bool StartWordPending() const { return startWordPending; }

    // The whole record, decoded; gathering starts on the next one. Only after Received gave true.
    ZoneInfo Take();

  private:
    std::size_t MessageSize() const;

    ZoneInfoWire buffer{};
    std::size_t filled = 0;
    bool startWordPending;
};

// Takes a record from the server as the client does: its cells become the opponent's well
// (sharedMatch record 1) and its result goes through the receiver rule into the own result
// (sharedMatch record 0). Holds matchLock for the copy; call without it.
void AcceptOpponentRecord(const ZoneInfo& incoming);
