#pragma once
// What the relay's tests expect of it, shared by the tests on real sockets and on the scripted
// ones: the console lines of the opening and of one relaying cycle, and the records it holds.

#include "shared/ZoneInfo.h"

#include <cstdint>
#include <string>

// The opening's lines, and a cycle that relays before and after the decision (on a server that
// hosts one match, which pauses after each record).
inline const std::string OPENING_LOG = "Server is started.\n"
                                       "Player 1 is Connected\n"
                                       "Player 2 is Connected\n"
                                       "Game Start!\n";
inline const std::string SENT_LOG = "Send zone infomation to player.\n";
inline const std::string OVER_LOG = "Game is over![pause]Send zone infomation to player.\n";

// What the relay holds for a player that has sent nothing yet.
inline const ZoneInfo NOTHING_YET = MakeEmptyZoneInfo(0, 0, ZONE_PLAYING);

inline ZoneInfo WithResult(ZoneInfo record, std::int32_t result) {
    record.result = result;
    return record;
}
