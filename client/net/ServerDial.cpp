/*
 * Turns the server's line into an address and a port, then makes one connect attempt on the
 * caller's socket. `auto` branches off to the LAN search, while other lines go through the
 * resolver or the address conversion. Both ways meet in Connect, which sets the final status. The
 * socket is neither opened nor closed here.
 */
#include "client/net/ServerDial.h"

#include "client/net/LanSearch.h"
#include "client/net/ServerAddress.h"

namespace {

// A name goes to the resolver; anything else only to the address conversion, so that a mistyped
// address is never sent to a DNS server as a name.
bool FindAddress(const ServerLine& server, Ipv4Address& address) {
    return server.isName ? NetLookupIpv4(server.host.c_str(), address)
                         : NetParseIpv4(server.host.c_str(), address);
}

void Connect(Socket socket, Ipv4Address address, std::uint16_t port, DialOutcome& outcome) {
    outcome.connectResult = NetConnectIpv4Result(socket, address, port);
    outcome.status = outcome.connectResult == NetConnectResult::CONNECTED
                         ? DialStatus::CONNECTED
                         : DialStatus::NOT_CONNECTED;
}

DialOutcome DialFound(Socket socket, Clock& clock, const std::function<bool()>& keepWaiting) {
    DialOutcome outcome;
    // plain starts as true, and ConnectToServer prints nothing for a plain outcome, so without
    // this a search that finds no server would fail silently.
    outcome.plain = false;
    LanServer found;
    const LanSearchStatus searched = SearchLan(found, clock, keepWaiting);
    if (searched != LanSearchStatus::FOUND) {
        outcome.status =
            searched == LanSearchStatus::STOPPED ? DialStatus::STOPPED : DialStatus::NOT_FOUND;
        outcome.problem = "no server on the LAN that takes a player answered within 3 s";
        return outcome;
    }
    Connect(socket, found.address, found.port, outcome);
    return outcome;
}

} // namespace

DialOutcome DialServer(Socket socket, std::string_view line, Clock& clock,
                       const std::function<bool()>& keepWaiting) {
    // Starts as UNUSABLE_LINE, which the early returns below rely on: they fill in the reason and
    // leave the status alone.
    DialOutcome outcome;
    ServerLine server;
    const ServerLineStatus status = ParseServerLine(line, server);
    if (status != ServerLineStatus::OK) {
        outcome.problem = ServerLineProblem(status);
        outcome.plain = status == ServerLineStatus::EMPTY;
        outcome.lineStatus = status;
        return outcome;
    }
    if (server.isAuto) {
        return DialFound(socket, clock, keepWaiting);
    }
    outcome.plain = !server.isName && !server.hasPort;
    Ipv4Address address;
    if (!FindAddress(server, address)) {
        outcome.problem = server.isName ? "the name has no IPv4 address that the system's "
                                          "resolver knows"
                                        : "it is not an IPv4 address";
        // lineStatus stays OK here because the line did parse, so this flag is what tells an
        // unknown name from address text that does not convert.
        outcome.nameUnknown = server.isName;
        return outcome;
    }
    Connect(socket, address, server.port, outcome);
    return outcome;
}
