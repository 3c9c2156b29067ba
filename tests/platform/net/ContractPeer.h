#pragma once
// How the socket contract cases (Socket_test.cpp) play the other end of a connection, on the
// backend that the test program links: LoopbackPeer.cpp for the real backends, where the other end
// is a socket of this process on 127.0.0.1, and ScriptedPeer.cpp for the scripted sockets
// (platform/fake/ScriptedNet.h), where it is the script, which a case writes as it goes. On the
// scripted sockets every case starts on an empty script whose peers stay open.

#include "platform/Socket.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

struct ContractLink {
    Socket local; // the end whose calls a case checks (the accepting side on loopback)
    // A second connected socket of the program: on loopback the other end of `local`; on the
    // scripted sockets another connection, whose peer stays silent.
    Socket other;
    int scripted = -1; // the scripted connection of `local`
};

std::optional<ContractLink> OpenContractLink();
void CloseContractLink(const ContractLink& link);

// The other end sends the bytes, with NetSend or NetSendNow on loopback; false when it could not
// send them all.
bool PeerSends(const ContractLink& link, std::span<const std::uint8_t> bytes);
bool PeerSendsNow(const ContractLink& link, std::span<const std::uint8_t> bytes);

// The other end closes its end of the connection.
void PeerCloses(ContractLink& link);

// The time that the backend's waits are measured in: the machine's on the real backends, the
// script's on the scripted sockets.
std::chrono::milliseconds WaitTime();

// What a case needs that a backend may not give.
enum class ContractNeed {
    REFUSING_PEER, // a connection that is refused
    TCP_STACK,     // a port's life in the system's TCP stack after its listener has ended
    FULL_BUFFERS,  // socket buffers that fill while the other end does not read
};

// Why the backend under test cannot give the need; null when it can.
const char* CannotGive(ContractNeed need);
