#pragma once
// UDP over IPv4: the datagram calls of the server's answers on the LAN and of the client's search
// for a server there. Sockets, start-up and NetWait are those of platform/Socket.h; one backend
// implements both headers (platform/sdl on BSD sockets, platform/win32 on Winsock 2). None of
// these calls throws, and none blocks unless it says so.

#include "platform/Socket.h"

#include <cstddef>
#include <cstdint>

// A new IPv4 datagram socket (UDP); invalid on failure. Close it with NetClose. On Windows a
// datagram that comes back unreachable does not make a later receive fail.
Socket NetOpenUdp();

// Binds the datagram socket to every local IPv4 address at the given port (0 picks a free one).
// The port is the socket's alone: false when another socket already holds it, never a share of
// its datagrams.
bool NetBindUdp(Socket socket, std::uint16_t port);

// Lets the socket send to broadcast addresses; false when refused.
bool NetEnableBroadcast(Socket socket);

// Sends one datagram of size bytes to the address and port without waiting; true when the whole
// datagram was handed to the system (which may still lose it, as UDP does), false on failure (an
// invalid socket, a full buffer, a network that cannot be reached).
bool NetSendTo(Socket socket, const void* data, std::size_t size, Ipv4Address address,
               std::uint16_t port);

// NetRecvFromNow's answer for a datagram that was longer than the buffer: it has been dropped.
constexpr std::ptrdiff_t NET_DATAGRAM_TOO_LONG = -3;

// Takes the next datagram that is there now, without waiting: its length (0 for an empty one)
// with the sender's address and port, NET_NOTHING_WAITING when none is there,
// NET_DATAGRAM_TOO_LONG when it did not fit into size bytes, -1 on failure.
std::ptrdiff_t NetRecvFromNow(Socket socket, void* data, std::size_t size, Ipv4Address& from,
                              std::uint16_t& fromPort);

// The most broadcast addresses that NetBroadcastAddresses reports.
constexpr int NET_BROADCAST_MAX = 16;

// Writes the IPv4 broadcast address of each interface of this machine that is up and can
// broadcast (the loopback cannot) into addresses, at most `most` of them and at most
// NET_BROADCAST_MAX; returns how many (0 when there is none, or the system cannot tell). Call after
// NetStartup.
int NetBroadcastAddresses(Ipv4Address* addresses, int most);
