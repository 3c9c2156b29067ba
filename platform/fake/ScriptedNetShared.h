#pragma once
// What the scripted sockets (ScriptedNet.cpp) and the scripted datagrams (ScriptedDatagram.cpp)
// share inside the fake: one lock for every call of both, and the datagram side's answers to the
// waits and closes that platform/Socket.h makes for both kinds of socket. Every function here but
// ScriptedNetLock is called with that lock held.

#include "platform/Socket.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

std::mutex& ScriptedNetLock();

// Forgets every datagram socket, the datagram script, what was sent and the script's time.
void ResetDatagramsLocked();

// Whether the socket is an open datagram socket.
bool IsDatagramSocketLocked(Socket socket);

// Whether a datagram waits at the open datagram socket.
bool DatagramWaitingLocked(Socket socket);

// Closes the datagram socket; false when it is none (then nothing changed).
bool CloseDatagramLocked(Socket socket);

// The port the datagram socket is bound to; nothing when it is none.
std::optional<std::uint16_t> DatagramPortLocked(Socket socket);

// The script's time: the milliseconds that waits have passed since the reset.
std::chrono::milliseconds ScriptTimeLocked();

// The time of the next datagram still to arrive; nothing when none is left.
std::optional<std::chrono::milliseconds> NextDatagramTimeLocked();

// Moves the script's time on to `time` (never back), and lets every datagram whose time has come
// by then arrive.
void PassScriptTimeLocked(std::chrono::milliseconds time);

// The test's ScriptedWaitPasses function (a copy, to be called once the lock is let go).
std::function<void(std::chrono::milliseconds)> WaitPassesLocked();
