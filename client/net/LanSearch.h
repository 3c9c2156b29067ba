#pragma once
// Finding a server on the LAN, for a Config.txt (or a bot's --server) that says `auto`: the query
// of shared/LanDiscovery.h goes to the broadcast address of each IPv4 interface and to 127.0.0.1
// at LAN_QUERY_PORT, and the replies that come within LAN_SEARCH_WAIT choose the server.
//
// A server that waits for player 2 is taken over one that waits for player 1, so that two players
// who both say `auto` meet on one server; a full server is never taken. Among equals the first to
// answer is taken.

#include "platform/Socket.h"
#include "shared/Clock.h"
#include "shared/LanDiscovery.h"

#include <chrono>
#include <cstdint>
#include <functional>

// The longest search.
constexpr std::chrono::milliseconds LAN_SEARCH_WAIT{3000};
// The query goes out again this often while no server that takes a player has answered: a
// datagram may be lost.
constexpr std::chrono::milliseconds LAN_SEARCH_RESEND{1000};
// After the first server that waits for player 1 has answered, replies are awaited this much
// longer for one that waits for player 2; one of those ends the search at once.
constexpr std::chrono::milliseconds LAN_SEARCH_SETTLE{300};
// The search hands control to the caller's keepWaiting at least this often.
constexpr int LAN_SEARCH_SLICE_MS = 50;

struct LanServer {
    Ipv4Address address;
    std::uint16_t port = 0;
};

// The replies of one search and the server they choose.
class LanChoice {
  public:
    // A valid reply that came from `sender`.
    void Offer(Ipv4Address sender, const LanReply& reply);

    // A server that takes a player has answered.
    bool HasServer() const { return state != NONE; }

    // A server that waits for player 2 has answered: no better answer can come.
    bool IsBest() const { return state == PLAYER_2; }

    // The chosen server; only when HasServer().
    LanServer Server() const { return chosen; }

  private:
    enum Found { NONE, PLAYER_1, PLAYER_2 };
    Found state = NONE;
    LanServer chosen;
};

enum class LanSearchStatus {
    FOUND,      // `server` holds the chosen server
    NONE_FOUND, // no server that takes a player answered within LAN_SEARCH_WAIT, or no query
                // could be sent
    STOPPED,    // keepWaiting said to stop
};

// Searches as above, blocking for at most LAN_SEARCH_WAIT as `clock` measures it (RealClock in the
// programs), and calls keepWaiting (when given) between slices of at most LAN_SEARCH_SLICE_MS: a
// false answer ends the search at once. The slices are the sockets' waits; the limits are the
// clock's readings, so the clock must move with those waits (the real clock does; a test's manual
// clock is moved by the fake sockets' waits). Call after NetStartup. The interfaces' broadcast
// addresses are those of NetBroadcastAddresses, or 255.255.255.255 when it lists none.
LanSearchStatus SearchLan(LanServer& server, Clock& clock,
                          const std::function<bool()>& keepWaiting);
