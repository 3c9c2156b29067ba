#include "platform/fake/ScriptedNet.h"

#include "platform/NetWakeup.h"
#include "platform/fake/FakeTimeline.h"
#include "platform/fake/ScriptedNetShared.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Connection i has handle CONNECTION_HANDLE_BASE + i; NetOpenTcp hands out handles below it.
constexpr std::intptr_t CONNECTION_HANDLE_BASE = 1000;
// Wake-ups have handles from here on, far above every connection's.
constexpr std::intptr_t WAKEUP_HANDLE_BASE = 1000000;

struct Connection {
    std::vector<std::uint8_t> arrived; // every byte that has arrived
    std::size_t received = 0;          // of them, the bytes received so far
    std::size_t Waiting() const { return arrived.size() - received; }
    bool peerClosed = false;
    bool reset = false;
    bool closedHere = false; // NetClose or NetShutdown by the program
    bool sendShut = false;   // NetShutdownSend by the program: sends fail
    std::vector<std::uint8_t> sent;
    // What NetSendNow may still take.
    std::size_t sendRoom = std::numeric_limits<std::size_t>::max();
    int deadLinkLimitMs = -1; // as NetLimitDeadLink set it
};

// A socket from NetOpenTcp that has not connected: a listener once bound and listening.
struct OpenedSocket {
    std::uint16_t port = 0; // 0 until bound
    bool listening = false;
};

struct ScriptedNet {
    std::vector<Arrival> script;
    std::size_t next = 0;
    ScriptEnd end = ScriptEnd::PEERS_CLOSE;
    std::deque<Connection> connections; // grows at its end, so references to it stay valid
    int accepted = 0;                   // connections made so far, by accept or connect
    std::intptr_t nextOpenHandle = 1;
    std::map<std::intptr_t, int> connected;       // opened handle -> its connection, once connected
    std::map<std::intptr_t, OpenedSocket> opened; // opened handles not connected nor closed
    std::uint16_t nextFreePort = SCRIPTED_FIRST_FREE_TCP_PORT;
    Ipv4Address connectAddress;
    std::uint16_t connectPort = 0;
    std::intptr_t nextWakeupHandle = WAKEUP_HANDLE_BASE;
    std::map<std::intptr_t, bool> wakeups; // open wake-ups by handle: rung or not
};

ScriptedNet net;

Connection& ConnectionAt(int index) {
    if (static_cast<std::size_t>(index) >= net.connections.size()) {
        net.connections.resize(static_cast<std::size_t>(index) + 1);
    }
    return net.connections[static_cast<std::size_t>(index)];
}

// The connection of a socket, or null for a listener, an unknown or an invalid socket.
Connection* Find(Socket socket) {
    const auto found = net.connected.find(socket.handle);
    if (found != net.connected.end()) {
        return &net.connections[static_cast<std::size_t>(found->second)];
    }
    const std::intptr_t index = socket.handle - CONNECTION_HANDLE_BASE;
    if (index < 0 || static_cast<std::size_t>(index) >= net.connections.size()) {
        return nullptr;
    }
    return &net.connections[static_cast<std::size_t>(index)];
}

Socket SocketOf(int index) {
    ConnectionAt(index);
    return Socket{CONNECTION_HANDLE_BASE + index};
}

bool ScriptOver() {
    return net.next >= net.script.size();
}

// Lets the next arrival happen; false when the script is over.
bool Advance() {
    if (ScriptOver()) {
        return false;
    }
    Arrival& arrival = net.script[net.next++];
    Connection& connection = ConnectionAt(arrival.connection);
    if (connection.peerClosed || connection.reset) {
        return true; // nothing comes after the end of a connection
    }
    switch (arrival.kind) {
    case ArrivalKind::BYTES:
        connection.arrived.insert(connection.arrived.end(), arrival.bytes.begin(),
                                  arrival.bytes.end());
        break;
    case ArrivalKind::SILENCE:
        break;
    case ArrivalKind::CLOSE:
        connection.peerClosed = true;
        break;
    case ArrivalKind::RESET:
        connection.reset = true;
        break;
    }
    return true;
}

bool HasEnded(const Connection& connection) {
    return connection.peerClosed || connection.reset ||
           (ScriptOver() && net.end == ScriptEnd::PEERS_CLOSE);
}

// Wakes the receives that wait for the script to go on.
std::condition_variable& ScriptMoved() {
    static auto* moved = new std::condition_variable; // never destroyed, as the lock
    return *moved;
}

bool IsReadable(const Connection& connection) {
    return connection.Waiting() > 0 || HasEnded(connection);
}

bool PortHeld(std::uint16_t port) {
    return std::any_of(net.opened.begin(), net.opened.end(),
                       [port](const auto& entry) { return entry.second.port == port; });
}

// The opened socket, or null for a connection, a closed or an unknown socket.
OpenedSocket* FindOpened(Socket socket) {
    const auto found = net.opened.find(socket.handle);
    return found != net.opened.end() ? &found->second : nullptr;
}

// Whether the item's socket is one a wait may ask about.
// As in the backends, an item that asks for nothing is passed over, whatever its socket.
bool AsksForSomething(const NetWaitItem& item) {
    return item.read || item.write;
}

bool Waitable(const NetWaitItem& item) {
    if (!AsksForSomething(item)) {
        return true;
    }
    const Connection* connection = Find(item.socket);
    return (connection != nullptr && !connection->closedHere) ||
           IsDatagramSocketLocked(item.socket);
}

// Fills in what each item finds now; the number of items ready.
int MarkReady(NetWaitItem* items, int count) {
    int ready = 0;
    for (int i = 0; i < count; ++i) {
        NetWaitItem& item = items[i];
        item.readable = false;
        item.writable = false;
        if (!AsksForSomething(item)) {
            continue;
        }
        if (const Connection* connection = Find(item.socket)) {
            item.readable = item.read && IsReadable(*connection);
            item.writable = item.write && !connection->reset && connection->sendRoom > 0;
        } else {
            item.readable = item.read && DatagramWaitingLocked(item.socket);
            item.writable = item.write; // a datagram socket always takes a datagram
        }
        ready += item.readable || item.writable ? 1 : 0;
    }
    return ready;
}

// Ends a scripted connection at this end, as a shutdown or a close does; false for a socket that
// is no connection.
bool EndConnectionHere(Socket socket) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    Connection* connection = Find(socket);
    if (connection == nullptr) {
        return false;
    }
    connection->closedHere = true;
    ScriptMoved().notify_all();
    return true;
}

} // namespace

std::mutex& ScriptedNetLock() {
    // Never destroyed: a thread of the program may still call in while the process ends.
    static auto* lock = new std::mutex;
    return *lock;
}

void ScriptedNetReset(std::vector<Arrival> script, ScriptEnd end) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    net = ScriptedNet{};
    net.script = std::move(script);
    net.end = end;
    ResetDatagramsLocked();
}

void ScriptedArrive(Arrival arrival) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    net.script.push_back(std::move(arrival));
    ScriptMoved().notify_all();
}

Socket ScriptedConnection(int index) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    return SocketOf(index);
}

bool ScriptedNetFinished() {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    return ScriptOver() &&
           std::all_of(net.connections.begin(), net.connections.end(),
                       [](const Connection& connection) { return connection.Waiting() == 0; });
}

std::size_t ScriptedReceived(int index) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    if (index < 0 || static_cast<std::size_t>(index) >= net.connections.size()) {
        return 0;
    }
    return net.connections[static_cast<std::size_t>(index)].received;
}

std::vector<std::uint8_t> ScriptedSent(int index) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    if (index < 0 || static_cast<std::size_t>(index) >= net.connections.size()) {
        return {};
    }
    return net.connections[static_cast<std::size_t>(index)].sent;
}

void ScriptedSendRoom(int index, std::size_t bytes) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    ConnectionAt(index).sendRoom = bytes;
}

Ipv4Address ScriptedConnectAddress() {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    return net.connectAddress;
}

std::uint16_t ScriptedConnectPort() {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    return net.connectPort;
}

bool NetStartup() {
    return true;
}

void NetCleanup() {
    FakeTimelineNote("NetCleanup");
}

Socket NetOpenTcp() {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    if (net.nextOpenHandle >= CONNECTION_HANDLE_BASE) {
        return Socket{};
    }
    const Socket socket{net.nextOpenHandle++};
    net.opened[socket.handle] = OpenedSocket{};
    return socket;
}

bool NetBindAny(Socket socket, std::uint16_t port) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    OpenedSocket* opened = FindOpened(socket);
    if (opened == nullptr || opened->port != 0) {
        return false;
    }
    if (port == 0) {
        while (PortHeld(net.nextFreePort)) {
            ++net.nextFreePort;
        }
        port = net.nextFreePort++;
    } else if (PortHeld(port)) {
        return false;
    }
    opened->port = port;
    return true;
}

bool NetListen(Socket socket, int /*backlog*/) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    OpenedSocket* opened = FindOpened(socket);
    if (opened == nullptr || opened->port == 0) {
        return false;
    }
    opened->listening = true;
    return true;
}

Socket NetAccept(Socket listener) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    const OpenedSocket* opened = FindOpened(listener);
    if (opened == nullptr || !opened->listening) {
        return Socket{};
    }
    return SocketOf(net.accepted++);
}

// The script's next connection is always there to be taken.
Socket NetAcceptNow(Socket listener) {
    return NetAccept(listener);
}

std::uint16_t NetLocalPort(Socket socket) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    if (const OpenedSocket* opened = FindOpened(socket)) {
        return opened->port;
    }
    return DatagramPortLocked(socket).value_or(0); // a connection's port is not scripted
}

bool NetConnect(Socket socket, const char* ipv4Text, std::uint16_t port) {
    Ipv4Address address;
    return NetParseIpv4(ipv4Text, address) && NetConnectIpv4(socket, address, port);
}

// Dotted decimal as inet_addr reads it: one to four parts, the last of which fills the bytes that
// are left ("127.1" is 127.0.0.1).
bool NetParseIpv4(const char* text, Ipv4Address& address) {
    if (text == nullptr) {
        return false;
    }
    std::uint32_t parts[4] = {};
    int count = 0;
    const char* at = text;
    for (; count < 4; ++count) {
        if (count > 0 && *at++ != '.') {
            return false;
        }
        std::uint64_t value = 0;
        int digits = 0;
        for (; *at >= '0' && *at <= '9' && digits < 11; ++at, ++digits) {
            value = value * 10 + static_cast<std::uint64_t>(*at - '0');
        }
        if (digits == 0 || value > 0xFFFFFFFFu) {
            return false;
        }
        parts[count] = static_cast<std::uint32_t>(value);
        if (*at != '.') {
            ++count;
            break;
        }
    }
    if (*at != '\0') {
        return false;
    }
    // Every part but the last is one byte; the last fills the rest.
    const int lastBits = 8 * (4 - (count - 1));
    std::uint32_t whole = 0;
    for (int i = 0; i < count - 1; ++i) {
        if (parts[i] > 255) {
            return false;
        }
        whole |= parts[i] << (24 - 8 * i);
    }
    if (lastBits < 32 && parts[count - 1] >= (std::uint32_t{1} << lastBits)) {
        return false;
    }
    whole |= parts[count - 1];
    if (whole == 0xFFFFFFFFu) {
        return false; // inet_addr's failure value
    }
    for (int i = 0; i < 4; ++i) {
        address.bytes[i] = static_cast<std::uint8_t>(whole >> (24 - 8 * i));
    }
    return true;
}

// No resolver: address text is converted, and the one name that every hosts file holds is known.
bool NetLookupIpv4(const char* host, Ipv4Address& address) {
    if (host != nullptr && std::strcmp(host, "localhost") == 0) {
        address = Ipv4Address{{127, 0, 0, 1}};
        return true;
    }
    return NetParseIpv4(host, address);
}

NetConnectResult NetConnectIpv4Result(Socket socket, Ipv4Address address, std::uint16_t port) {
    return NetConnectIpv4(socket, address, port) ? NetConnectResult::CONNECTED
                                                 : NetConnectResult::FAILED;
}

bool NetConnectIpv4(Socket socket, Ipv4Address address, std::uint16_t port) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    const OpenedSocket* opened = FindOpened(socket);
    if (opened == nullptr || opened->listening) {
        return false;
    }
    net.opened.erase(socket.handle);
    const int index = net.accepted++;
    ConnectionAt(index);
    net.connected[socket.handle] = index;
    net.connectAddress = address;
    net.connectPort = port;
    return true;
}

std::ptrdiff_t NetSend(Socket socket, const void* data, std::size_t size) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    Connection* connection = Find(socket);
    if (connection == nullptr || connection->closedHere || connection->reset ||
        connection->sendShut) {
        return -1;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    connection->sent.insert(connection->sent.end(), bytes, bytes + size);
    return static_cast<std::ptrdiff_t>(size);
}

std::ptrdiff_t NetRecv(Socket socket, void* data, std::size_t size) {
    std::unique_lock<std::mutex> hold(ScriptedNetLock());
    Connection* connection = Find(socket);
    if (connection == nullptr || connection->closedHere) {
        return -1;
    }
    // Once the script is over with its peers open, the receive blocks until ScriptedArrive or a
    // shutdown from another thread moves it, as a real one blocks.
    while (!IsReadable(*connection) && !connection->closedHere) {
        if (!Advance()) {
            ScriptMoved().wait(hold);
        }
    }
    if (connection->reset || connection->closedHere) {
        return -1;
    }
    const std::size_t count = std::min(size, connection->Waiting());
    if (count > 0) {
        std::memcpy(data, connection->arrived.data() + connection->received, count);
    }
    connection->received += count;
    return static_cast<std::ptrdiff_t>(count);
}

void NetShutdown(Socket socket) {
    if (EndConnectionHere(socket)) {
        FakeTimelineNote("NetShutdown");
    }
}

void NetShutdownSend(Socket socket) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    if (Connection* connection = Find(socket)) {
        connection->sendShut = true;
    }
}

void NetClose(Socket socket) {
    {
        const std::lock_guard<std::mutex> hold(ScriptedNetLock());
        if (CloseDatagramLocked(socket) || net.opened.erase(socket.handle) > 0) {
            return;
        }
    }
    if (EndConnectionHere(socket)) {
        FakeTimelineNote("NetClose");
    }
}

std::ptrdiff_t NetSendNow(Socket socket, const void* data, std::size_t size) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    Connection* connection = Find(socket);
    if (connection == nullptr || connection->closedHere || connection->reset ||
        connection->sendShut) {
        return -1;
    }
    const std::size_t count = std::min(size, connection->sendRoom);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    connection->sent.insert(connection->sent.end(), bytes, bytes + count);
    connection->sendRoom -= count;
    return static_cast<std::ptrdiff_t>(count);
}

// Takes what has arrived without letting the script go on: only a wait or a blocking receive does.
std::ptrdiff_t NetRecvNow(Socket socket, void* data, std::size_t size) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    Connection* connection = Find(socket);
    if (connection == nullptr || connection->closedHere || connection->reset) {
        return -1;
    }
    if (connection->Waiting() == 0) {
        return HasEnded(*connection) ? 0 : NET_NOTHING_WAITING;
    }
    const std::size_t count = std::min(size, connection->Waiting());
    std::memcpy(data, connection->arrived.data() + connection->received, count);
    connection->received += count;
    return static_cast<std::ptrdiff_t>(count);
}

bool NetLimitDeadLink(Socket socket, int limitSeconds) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    Connection* connection = Find(socket);
    if (connection == nullptr) {
        return false;
    }
    connection->deadLinkLimitMs = limitSeconds * 1000;
    return true;
}

int NetDeadLinkLimitMs(Socket socket) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    const Connection* connection = Find(socket);
    return connection != nullptr ? connection->deadLinkLimitMs : -1;
}

bool NetSetSendBuffer(Socket socket, int /*bytes*/) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    return Find(socket) != nullptr;
}

bool NetSetReceiveBuffer(Socket socket, int /*bytes*/) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    return Find(socket) != nullptr;
}

bool NetSendWithoutDelay(Socket socket) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    return Find(socket) != nullptr;
}

namespace {

// A NetWait with the lock held: lets the next arrival happen, and when nothing is ready passes the
// script's time up to the limit, letting the datagrams of that time arrive. *passed is the time
// passed.
int WaitLocked(NetWaitItem* items, int count, int timeoutMs, std::chrono::milliseconds* passed) {
    Advance();
    int ready = MarkReady(items, count);
    const std::chrono::milliseconds start = ScriptTimeLocked();
    const std::chrono::milliseconds end = start + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // Each turn lets at least one datagram arrive, so the turns end.
    while (ready == 0) {
        const std::optional<std::chrono::milliseconds> next = NextDatagramTimeLocked();
        if (!next || *next > end) {
            PassScriptTimeLocked(end);
            break;
        }
        PassScriptTimeLocked(*next);
        ready = MarkReady(items, count);
    }
    *passed = ScriptTimeLocked() - start;
    return ready;
}

bool AllWaitable(const NetWaitItem* items, int count) {
    return std::all_of(items, items + count,
                       [](const NetWaitItem& item) { return Waitable(item); });
}

// Reports the time a wait passed to the test, once the lock is let go.
void ReportPassed(std::chrono::milliseconds passed,
                  const std::function<void(std::chrono::milliseconds)>& report) {
    if (passed.count() > 0 && report) {
        report(passed);
    }
}

} // namespace

int NetWait(NetWaitItem* items, int count, int timeoutMs) {
    std::chrono::milliseconds passed{0};
    std::function<void(std::chrono::milliseconds)> report;
    int ready = 0;
    {
        const std::lock_guard<std::mutex> hold(ScriptedNetLock());
        if (!AllWaitable(items, count)) {
            return -1;
        }
        ready = WaitLocked(items, count, timeoutMs, &passed);
        report = WaitPassesLocked();
    }
    ReportPassed(passed, report);
    return ready;
}

bool NetOpenWakeup(NetWakeup& wakeup) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    const std::intptr_t handle = net.nextWakeupHandle++;
    net.wakeups[handle] = false;
    wakeup.waitEnd = handle;
    wakeup.ringEnd = handle;
    return true;
}

void NetRingWakeup(const NetWakeup& wakeup) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    const auto found = net.wakeups.find(wakeup.ringEnd);
    if (found != net.wakeups.end()) {
        found->second = true;
        ScriptMoved().notify_all();
    }
}

void NetCloseWakeup(NetWakeup& wakeup) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    net.wakeups.erase(wakeup.waitEnd);
    wakeup = NetWakeup{};
}

int NetWaitOrWakeup(NetWaitItem* items, int count, const NetWakeup& wakeup, int timeoutMs,
                    bool* rung) {
    *rung = false;
    std::chrono::milliseconds passed{0};
    std::function<void(std::chrono::milliseconds)> report;
    int ready = 0;
    {
        std::unique_lock<std::mutex> hold(ScriptedNetLock());
        const auto found = net.wakeups.find(wakeup.waitEnd);
        if (found == net.wakeups.end() || count > NET_SELECT_MAX - 1 ||
            !AllWaitable(items, count)) {
            return -1;
        }
        bool& ringing = found->second;
        if (!ringing && ScriptOver() && MarkReady(items, count) == 0 && !NextDatagramTimeLocked()) {
            // Nothing will come from the script by itself: the wait lasts until a ring, an
            // arrival that the test adds or a shutdown, or its time, as a real one.
            ScriptMoved().wait_for(hold, std::chrono::milliseconds(std::max(timeoutMs, 0)), [&] {
                return ringing || !ScriptOver() || !AllWaitable(items, count) ||
                       MarkReady(items, count) > 0;
            });
        }
        if (!AllWaitable(items, count)) {
            return -1;
        }
        if (ringing) {
            ringing = false;
            *rung = true;
            return MarkReady(items, count);
        }
        ready = WaitLocked(items, count, timeoutMs, &passed);
        report = WaitPassesLocked();
    }
    ReportPassed(passed, report);
    return ready;
}
