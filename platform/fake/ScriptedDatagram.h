#pragma once
// A scripted implementation of platform/Datagram.h, the other half of the scripted sockets
// (platform/fake/ScriptedNet.h): the same sockets, the same NetWait and NetClose, one lock.
//
// Datagrams keep time, where the stream script does not: each scripted datagram arrives at a time
// of the script, counted in milliseconds of waiting since ScriptedNetReset. The script's time moves
// only in the waits (NetWait, NetSelectReadable): a wait that finds nothing ready passes time up to
// the first datagram that makes one of its sockets readable, or its whole timeout when none comes
// within it; ScriptedWaitPasses tells a test each such passing, so that its manual clock moves
// with it. A wait that finds something ready at once passes no time.
//
// Datagram sockets are numbered 0, 1, ... in the order NetOpenUdp hands them out; a scripted
// datagram names the socket it comes to, and is lost when that socket is not open and bound when
// its time comes (as one that comes to a port nobody holds). What the program sends to a loopback
// address (127.x.x.x) or a broadcast address reaches its own socket bound at that port at once,
// from 127.0.0.1, as the machine's own delivery does; the rest goes to the script's network, whose
// replies are the script's. Every NetSendTo is kept, with the script's time, for the test to
// check. Port 0 binds to a port from SCRIPTED_FIRST_FREE_PORT on; a port
// that an open datagram socket holds is refused. A send to a broadcast address (255.255.255.255 or
// one of ScriptedBroadcastAddresses) fails unless NetEnableBroadcast allowed it, as the systems'
// sends do, and a send to an address of ScriptedUnreachable fails.

#include "platform/Datagram.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

struct DatagramArrival {
    std::chrono::milliseconds at{0}; // the script's time at which it arrives
    int socket = 0;                  // the datagram socket it comes to, by its number
    Ipv4Address from;
    std::uint16_t fromPort = 0;
    std::vector<std::uint8_t> bytes;
};

struct SentDatagram {
    std::chrono::milliseconds at{0}; // the script's time of the send
    int socket = 0;                  // the sending datagram socket, by its number
    Ipv4Address to;
    std::uint16_t toPort = 0;
    std::vector<std::uint8_t> bytes;
};

constexpr std::uint16_t SCRIPTED_FIRST_FREE_PORT = 50000;

// The datagrams to arrive after the last ScriptedNetReset, in any order (they arrive in the order
// of their times, those of one time in the order given). Replaces an earlier script.
void ScriptedDatagrams(std::vector<DatagramArrival> arrivals);

// What NetBroadcastAddresses reports from now on (none after a reset).
void ScriptedBroadcastAddresses(std::vector<Ipv4Address> addresses);

// Addresses that no send reaches from now on: NetSendTo to them fails (none after a reset).
void ScriptedUnreachable(std::vector<Ipv4Address> addresses);

// Every datagram the program has sent since the reset, oldest first.
std::vector<SentDatagram> ScriptedSentDatagrams();

// The script's time: how long the waits since the reset have passed.
std::chrono::milliseconds ScriptedNetTime();

// Called, outside the fake's lock, with each time that a wait passes (kept across resets; an empty
// function stops it).
void ScriptedWaitPasses(std::function<void(std::chrono::milliseconds)> passed);
