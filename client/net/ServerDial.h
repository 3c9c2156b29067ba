#pragma once
// Connecting a socket to the server that a line names: the first line of Config.txt, or the bot's
// --server, in the forms of client/net/ServerAddress.h.

#include "client/net/ServerAddress.h"
#include "platform/Socket.h"
#include "shared/Clock.h"

#include <functional>
#include <string>
#include <string_view>

enum class DialStatus {
    CONNECTED,
    UNUSABLE_LINE, // the line names no server: see DialOutcome::problem
    NOT_CONNECTED, // the server's address is known; the connection was refused or failed
    NOT_FOUND,     // the line is `auto` and no server on the LAN that takes a player answered
    STOPPED,       // the line is `auto` and the caller's keepWaiting ended the search
};

struct DialOutcome {
    DialStatus status = DialStatus::UNUSABLE_LINE;
    // For UNUSABLE_LINE, why: a bad line, a name that was not found, an address that does not
    // convert; a short phrase for a message.
    std::string problem;
    // The line gives neither a name nor a port: a bare address, or nothing. The client fails on
    // such a line without a message.
    bool plain = true;
    // For UNUSABLE_LINE, the line's status: OK when the line parsed but its name has no address
    // (nameUnknown) or its address text does not convert.
    ServerLineStatus lineStatus = ServerLineStatus::OK;
    bool nameUnknown = false;
    // For NOT_CONNECTED, why the connection was not made.
    NetConnectResult connectResult = NetConnectResult::FAILED;
};

// Parses the line, looks its name up once, converts its address or searches the LAN for a
// server (`auto`, client/net/LanSearch.h), and connects the socket to it. Blocks in the lookup
// (the resolver, at most as long as the system lets it wait), in the search (at most
// LAN_SEARCH_WAIT on `clock`, calling keepWaiting, when given, between its slices) and in the
// connect. Call after NetStartup, with a socket from NetOpenTcp; the socket stays the caller's,
// connected or not.
DialOutcome DialServer(Socket socket, std::string_view line, Clock& clock,
                       const std::function<bool()>& keepWaiting = {});
