#pragma once
// A scripted implementation of platform/Socket.h for tests and fuzz targets: it is linked into a
// program in place of the real backend, so that a script decides exactly which bytes each peer
// sends, in which pieces and in which order, with no kernel socket and no waiting.
//
// Time is the script: a list of arrivals, each on one connection. Every wait (NetWait, and
// NetSelectReadable, which is a NetWait as on the real backends) lets the next arrival happen (as
// if it came during the wait), and so does a NetRecv that finds its connection with nothing to
// read (as a blocking receive waits for the next arrival); NetRecvNow never lets the script go on.
// Bytes that have arrived wait in the connection until they are received; a receive takes as many
// as are waiting, up to the size it asks for, so the pieces the program sees are those of the
// script. Once the script is over every peer counts as having closed its end. A wait that finds
// nothing ready passes its time on the datagrams' clock (platform/fake/ScriptedDatagram.h).
//
// Connections are numbered 0, 1, ... in the order NetAccept hands them out or NetConnectIpv4 makes
// them (every connect of a socket from NetOpenTcp that does not listen succeeds: the peers are the
// script's, never refused); ScriptedConnection gives a connection's socket directly to a program
// part that neither accepts nor connects. A socket from NetOpenTcp binds as the real ones do: port
// 0 to a free port from SCRIPTED_FIRST_FREE_TCP_PORT on, a port that another of its sockets holds
// never, and only a bound socket listens; a listener's accept hands out the next connection of the
// script, which is always there. Everything the program sends on a connection is kept for the
// caller to check. A connection takes every byte sent to it at once, unless ScriptedSendRoom
// limits what NetSendNow may take (a peer that reads slowly); NetSend always takes everything.
// A wake-up (platform/NetWakeup.h) that is rung ends the next NetWaitOrWakeup at once, without
// letting the script go on; without a ring that wait is a NetWait, except once the script is over
// and none of its items is ready: then it blocks, for at most its time in real time, until a ring,
// ScriptedArrive or a shutdown from another thread, as a real one waits. NetParseIpv4 converts as
// the real ones; NetLookupIpv4 asks no resolver: it converts address text and knows "localhost"
// alone. Every call holds one lock, so that a program's threads may share it.

#include "platform/Socket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::uint16_t SCRIPTED_FIRST_FREE_TCP_PORT = 40000;

enum class ArrivalKind {
    BYTES,   // the bytes arrive
    SILENCE, // nothing arrives: a wait passes with nothing to read
    CLOSE,   // the peer closes its end: receives give 0 once the bytes before it are read
    RESET,   // the connection is reset: every later receive and send fails
};

struct Arrival {
    int connection = 0;
    ArrivalKind kind = ArrivalKind::BYTES;
    std::vector<std::uint8_t> bytes; // BYTES only
};

// What the peers do once every arrival of the script has happened.
enum class ScriptEnd {
    PEERS_CLOSE,     // every peer counts as having closed its end
    PEERS_STAY_OPEN, // the peers stay silent: waits pass their time, a NetRecv with nothing to read
                     // blocks until ScriptedArrive (from another thread) or a shutdown moves it
};

// Forgets every socket (and what was sent on it), datagram sockets and their script too, and starts
// the script from its first arrival.
void ScriptedNetReset(std::vector<Arrival> script, ScriptEnd end = ScriptEnd::PEERS_CLOSE);

// Adds an arrival at the end of the script: a test that plays the peers step by step.
void ScriptedArrive(Arrival arrival);

// The socket of connection `index`, made now if no accept has made it yet.
Socket ScriptedConnection(int index);

// Whether every arrival has happened and every byte that arrived has been received.
bool ScriptedNetFinished();

// How many bytes the program has received on connection `index` (0 for an unknown one).
std::size_t ScriptedReceived(int index);

// Every byte the program has sent on connection `index`, in order (empty for an unknown one).
std::vector<std::uint8_t> ScriptedSent(int index);

// From now on NetSendNow on connection `index` takes at most `bytes` more in all, until the next
// call (a peer that has read that many): 0 makes its buffer full. NetWait finds the connection
// writable while room is left.
void ScriptedSendRoom(int index, std::size_t bytes);

// The address and port of the last NetConnectIpv4 (zeros before any).
Ipv4Address ScriptedConnectAddress();
std::uint16_t ScriptedConnectPort();
