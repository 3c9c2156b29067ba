#pragma once
// Finding a server on the LAN, for a Config.txt (or a bot's --server) that says `auto`: the query
// of shared/LanDiscovery.h goes to the broadcast address of each IPv4 interface and to 127.0.0.1
// at LAN_QUERY_PORT, and the replies that come within LAN_SEARCH_WAIT choose the server.
//
// Every client chooses by one rule, so that two players who both say `auto` meet on one server
// whatever their timing: a server that waits for player 2 is taken at once (a player waits
// there); otherwise, among the servers that wait for player 1, the one at the lowest address,
// then the lowest port, once the replies have had LAN_SEARCH_SETTLE to come in; a full server is
// never taken. Two clients that start together both see every server wait for player 1, and
// choose the same one; one that starts after the other has connected sees that server wait for
// player 2. A reply from the loopback (a server on the client's own machine) ranks after every
// other address: that server also answers the broadcast from its LAN address, which is the one a
// player on another machine sees.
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
// longer: from every other server on the LAN, so that clients that search at the same time see
// the same servers and choose the same one, and from one that waits for player 2, which ends the
// search at once. Long enough for a server slow to answer on a busy machine.
constexpr std::chrono::milliseconds LAN_SEARCH_SETTLE{500};
// The search hands control to the caller's keepWaiting at least this often.
constexpr int LAN_SEARCH_SLICE_MS = 50;

struct LanServer {
    Ipv4Address address;
    std::uint16_t port = 0;
};

// The replies of one search and the server they choose.
class LanChoice {
  public:
    // A valid reply that came from `sender`: kept as the chosen server when it comes before the
    // one chosen so far by the rule above. The first that waits for player 2 is never replaced.
    void Offer(Ipv4Address sender, const LanReply& reply);

    // A server that takes a player has answered.
    bool HasServer() const { return found != NONE; }

    // A server that waits for player 2 has answered: no better answer can come.
    bool IsBest() const { return found == PLAYER_2; }

    // The chosen server; only when HasServer().
    LanServer Server() const { return chosen; }

  private:
    enum Found { NONE, PLAYER_1, PLAYER_2 };
    Found found = NONE;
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
