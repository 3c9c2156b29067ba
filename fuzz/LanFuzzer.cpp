// libFuzzer target over the server's intake on its LAN port: any datagrams, arriving at any pace,
// through LanAnswerer. The input is a series of arrivals, each
//   1 byte   the time since the one before, in milliseconds times 4 (0 to 1020 ms)
//   1 byte   the datagram's length n (the rest of the input when it has fewer bytes)
//   n bytes  the datagram
// Checks: only the exact query is answered; a reply is never larger than its datagram and has the
// reply's form with the server's state and port; over any run at most 5 replies come at once and
// 5 a second after that.

#include "fuzz/FuzzChecks.h"
#include "server/LanAnswerer.h"
#include "shared/ManualClock.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// Written out here, not taken from the code under test.
constexpr std::array<std::uint8_t, 8> QUERY = {'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 1};
constexpr std::size_t REPLY_SIZE = 8;
constexpr int BURST = 5;
constexpr double PER_SECOND = 5.0;

bool IsQuery(std::span<const std::uint8_t> datagram) {
    return datagram.size() == QUERY.size() &&
           std::equal(datagram.begin(), datagram.end(), QUERY.begin());
}

void CheckReply(const LanReplyBytes& reply, std::span<const std::uint8_t> datagram,
                LanServerState state, std::uint16_t port) {
    Check(reply.size() == REPLY_SIZE && REPLY_SIZE <= datagram.size(),
          "a reply is never larger than the datagram it answers");
    Check(reply[0] == 'T' && reply[1] == 'W' && reply[2] == 'A' && reply[3] == 'N' && reply[4] == 1,
          "a reply has the reply's magic and version");
    Check(reply[5] == static_cast<std::uint8_t>(state), "a reply tells the server's state");
    Check((reply[6] | (reply[7] << 8)) == port, "a reply tells the server's port");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    ManualClock clock;
    LanAnswerer answerer(clock);
    const Clock::TimePoint start = clock.Now();
    const LanServerState states[] = {LanServerState::WAITS_FOR_PLAYER_1,
                                     LanServerState::WAITS_FOR_PLAYER_2, LanServerState::FULL};
    int replies = 0;
    for (std::size_t at = 0, index = 0; at + 2 <= input.size(); ++index) {
        clock.Advance(std::chrono::milliseconds(input[at] * 4));
        const std::size_t length = std::min<std::size_t>(input[at + 1], input.size() - at - 2);
        const std::span<const std::uint8_t> datagram = input.subspan(at + 2, length);
        at += 2 + length;
        const LanServerState state = states[index % 3];
        const auto port = static_cast<std::uint16_t>(3003 + index);
        LanReplyBytes reply{};
        if (answerer.Answer(datagram, state, port, reply)) {
            Check(IsQuery(datagram), "only the exact query is answered");
            CheckReply(reply, datagram, state, port);
            ++replies;
        }
        const double seconds = std::chrono::duration<double>(clock.Now() - start).count();
        Check(replies <= BURST + static_cast<int>(seconds * PER_SECOND + 1e-9),
              "at most 5 replies at once and 5 a second after that");
    }
    return 0;
}
