/*
 * Simulates UDP sockets in memory: sends are recorded, and receives are fed from a script of timed
 * arrivals. One state object holds the sockets, the script, its clock and the record of sends. The
 * Net and Scripted functions take ScriptedNetLock before they touch it, while those ending in
 * Locked take no lock and need a caller that holds it. PassScriptTimeLocked moves the clock on,
 * DeliverDue then moves the arrivals that are due into the queues of their sockets, and
 * NetRecvFromNow takes them out.
 */
#include "platform/fake/ScriptedDatagram.h"

#include "platform/fake/ScriptedNetShared.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

namespace {

// Datagram socket i has handle DATAGRAM_HANDLE_BASE + i, far above the stream sockets' handles.
constexpr std::intptr_t DATAGRAM_HANDLE_BASE = std::intptr_t{1} << 24;

struct Received {
    Ipv4Address from;
    std::uint16_t fromPort = 0;
    std::vector<std::uint8_t> bytes;
};

// A closed socket keeps its slot with open false, so the numbers and handles of the others do not
// shift.
struct DatagramSocket {
    bool open = true;
    std::uint16_t port = 0; // 0 until bound
    bool broadcast = false;
    std::deque<Received> waiting;
};

struct ScriptedDatagramState {
    // Indexed by socket number. Opening a socket may move the elements, so a pointer from Find
    // holds only until the next NetOpenUdp.
    std::vector<DatagramSocket> sockets;
    std::vector<DatagramArrival> script; // in the order they arrive
    // Index in script of the first arrival not yet delivered.
    std::size_t next = 0;
    std::chrono::milliseconds now{0};
    std::vector<SentDatagram> sent;
    std::vector<Ipv4Address> broadcastAddresses;
    std::vector<Ipv4Address> unreachable;
    std::uint16_t nextFreePort = SCRIPTED_FIRST_FREE_PORT;
    std::function<void(std::chrono::milliseconds)> waitPasses; // kept across resets
};

ScriptedDatagramState datagrams;

bool SameAddress(const Ipv4Address& a, const Ipv4Address& b) {
    return std::equal(std::begin(a.bytes), std::end(a.bytes), std::begin(b.bytes));
}

bool Listed(const std::vector<Ipv4Address>& list, const Ipv4Address& address) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Ipv4Address& listed) { return SameAddress(listed, address); });
}

bool IsBroadcast(const Ipv4Address& address) {
    return SameAddress(address, Ipv4Address{{255, 255, 255, 255}}) ||
           Listed(datagrams.broadcastAddresses, address);
}

// The open datagram socket, or null.
DatagramSocket* Find(Socket socket) {
    // Handle 16777218 gives index 2, since the base is 16777216; a stream handle such as 1000
    // gives a negative index and so null.
    const std::intptr_t index = socket.handle - DATAGRAM_HANDLE_BASE;
    if (index < 0 || static_cast<std::size_t>(index) >= datagrams.sockets.size()) {
        return nullptr;
    }
    DatagramSocket& found = datagrams.sockets[static_cast<std::size_t>(index)];
    return found.open ? &found : nullptr;
}

// Checks nothing: the handle must be one that Find has accepted.
int IndexOf(Socket socket) {
    return static_cast<int>(socket.handle - DATAGRAM_HANDLE_BASE);
}

// Unbound open sockets have port 0 and would match a question about port 0, so Bind handles that
// value before it asks.
bool PortHeld(std::uint16_t port) {
    return std::any_of(
        datagrams.sockets.begin(), datagrams.sockets.end(),
        [port](const DatagramSocket& held) { return held.open && held.port == port; });
}

// Expects an open, unbound socket; on false the socket is left as it was.
bool Bind(DatagramSocket& socket, std::uint16_t port) {
    // If the program already holds 50000 by explicit choice, the first free port is 50001, and the
    // next search starts at 50002 even when 50001 has been closed by then.
    if (port == 0) {
        while (PortHeld(datagrams.nextFreePort)) {
            ++datagrams.nextFreePort;
        }
        port = datagrams.nextFreePort++;
    } else if (PortHeld(port)) {
        return false;
    }
    socket.port = port;
    return true;
}

// What the machine itself hears: the datagram goes to the program's own socket bound at the port,
// if there is one.
void DeliverToOwn(std::uint16_t port, Received datagram) {
    // Bind keeps the ports of open sockets distinct, so the first match is the only one. Without a
    // match the datagram is dropped.
    for (DatagramSocket& socket : datagrams.sockets) {
        if (socket.open && socket.port == port) {
            socket.waiting.push_back(std::move(datagram));
            return;
        }
    }
}

void Arrive(const DatagramArrival& arrival) {
    // A script may name a number that no socket has yet, so the range is checked before the slot
    // is used.
    if (arrival.socket < 0 ||
        static_cast<std::size_t>(arrival.socket) >= datagrams.sockets.size()) {
        return;
    }
    DatagramSocket& socket = datagrams.sockets[static_cast<std::size_t>(arrival.socket)];
    if (socket.open && socket.port != 0) {
        socket.waiting.push_back(Received{arrival.from, arrival.fromPort, arrival.bytes});
    }
}

// Lets the datagrams whose time has come arrive.
void DeliverDue() {
    // The script is sorted by time, so the first arrival still to come ends the loop. With the
    // clock at 20 and arrivals at 10, 20 and 30, two are delivered and next becomes 2.
    while (datagrams.next < datagrams.script.size() &&
           datagrams.script[datagrams.next].at <= datagrams.now) {
        Arrive(datagrams.script[datagrams.next++]);
    }
}

} // namespace

void ResetDatagramsLocked() {
    // The callback is set aside because assigning a fresh state would empty it.
    std::function<void(std::chrono::milliseconds)> kept = std::move(datagrams.waitPasses);
    datagrams = ScriptedDatagramState{};
    datagrams.waitPasses = std::move(kept);
}

bool IsDatagramSocketLocked(Socket socket) {
    return Find(socket) != nullptr;
}

bool DatagramWaitingLocked(Socket socket) {
    // Delivering first makes an arrival at time 0 readable before any wait has passed time.
    DeliverDue();
    const DatagramSocket* found = Find(socket);
    return found != nullptr && !found->waiting.empty();
}

bool CloseDatagramLocked(Socket socket) {
    DatagramSocket* found = Find(socket);
    if (found == nullptr) {
        return false;
    }
    *found = DatagramSocket{};
    // A fresh DatagramSocket starts out open, so the flag is cleared after the assignment, which
    // has dropped the port and the queue.
    found->open = false;
    return true;
}

// No value means that this is no open datagram socket; 0 means one that is not bound yet.
std::optional<std::uint16_t> DatagramPortLocked(Socket socket) {
    const DatagramSocket* found = Find(socket);
    if (found == nullptr) {
        return std::nullopt;
    }
    return found->port;
}

std::chrono::milliseconds ScriptTimeLocked() {
    return datagrams.now;
}

std::optional<std::chrono::milliseconds> NextDatagramTimeLocked() {
    if (datagrams.next >= datagrams.script.size()) {
        return std::nullopt;
    }
    return datagrams.script[datagrams.next].at;
}

void PassScriptTimeLocked(std::chrono::milliseconds time) {
    // The clock never runs backwards here. If a script set at time 50 holds an arrival for 5,
    // passing to 5 leaves the clock at 50 and still delivers it.
    datagrams.now = std::max(datagrams.now, time);
    DeliverDue();
}

// Returns a copy, which the caller can run after letting the lock go.
std::function<void(std::chrono::milliseconds)> WaitPassesLocked() {
    return datagrams.waitPasses;
}

void ScriptedDatagrams(std::vector<DatagramArrival> arrivals) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    // DeliverDue and NextDatagramTimeLocked look only at the arrival at next, which must therefore
    // be the earliest one left.
    std::stable_sort(
        arrivals.begin(), arrivals.end(),
        [](const DatagramArrival& a, const DatagramArrival& b) { return a.at < b.at; });
    datagrams.script = std::move(arrivals);
    // The clock is not set back, so arrivals with times already past are due at the next delivery.
    datagrams.next = 0;
}

void ScriptedBroadcastAddresses(std::vector<Ipv4Address> addresses) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    datagrams.broadcastAddresses = std::move(addresses);
}

void ScriptedUnreachable(std::vector<Ipv4Address> addresses) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    datagrams.unreachable = std::move(addresses);
}

std::vector<SentDatagram> ScriptedSentDatagrams() {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    return datagrams.sent;
}

std::chrono::milliseconds ScriptedNetTime() {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    return datagrams.now;
}

void ScriptedWaitPasses(std::function<void(std::chrono::milliseconds)> passed) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    datagrams.waitPasses = std::move(passed);
}

Socket NetOpenUdp() {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    datagrams.sockets.emplace_back();
    return Socket{DATAGRAM_HANDLE_BASE + static_cast<std::intptr_t>(datagrams.sockets.size() - 1)};
}

bool NetBindUdp(Socket socket, std::uint16_t port) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    DatagramSocket* found = Find(socket);
    // A socket is bound once: a second bind fails, also after a send has bound it implicitly.
    return found != nullptr && found->port == 0 && Bind(*found, port);
}

bool NetEnableBroadcast(Socket socket) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    DatagramSocket* found = Find(socket);
    if (found == nullptr) {
        return false;
    }
    found->broadcast = true;
    return true;
}

bool NetSendTo(Socket socket, const void* data, std::size_t size, Ipv4Address address,
               std::uint16_t port) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    DatagramSocket* found = Find(socket);
    // These checks come before the bind and the record, so a refused send leaves no trace.
    if (found == nullptr || (IsBroadcast(address) && !found->broadcast) ||
        Listed(datagrams.unreachable, address)) {
        return false;
    }
    // A send from an unbound socket binds it to a free port, as the systems do.
    if (found->port == 0) {
        // Must come before the delivery below, which gives the receiver this port as the sender's.
        Bind(*found, 0);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::vector<std::uint8_t> datagram(bytes, bytes + size);
    if (address.bytes[0] == 127 || IsBroadcast(address)) {
        // Passes a copy, because the bytes are moved into the record of sends afterwards.
        DeliverToOwn(port, Received{Ipv4Address{{127, 0, 0, 1}}, found->port, datagram});
    }
    datagrams.sent.push_back(
        SentDatagram{datagrams.now, IndexOf(socket), address, port, std::move(datagram)});
    return true;
}

std::ptrdiff_t NetRecvFromNow(Socket socket, void* data, std::size_t size, Ipv4Address& from,
                              std::uint16_t& fromPort) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    DeliverDue();
    DatagramSocket* found = Find(socket);
    if (found == nullptr) {
        return -1;
    }
    if (found->waiting.empty()) {
        return NET_NOTHING_WAITING;
    }
    // The datagram leaves the queue before its length is checked, so one of 600 bytes read into
    // 512 is lost whole, and the next receive gets the one after it. In that case data, from and
    // fromPort stay untouched.
    const Received datagram = std::move(found->waiting.front());
    found->waiting.pop_front();
    if (datagram.bytes.size() > size) {
        return NET_DATAGRAM_TOO_LONG;
    }
    // An empty datagram is a valid receive of 0 bytes; the copy is skipped because its data
    // pointer may be null.
    if (!datagram.bytes.empty()) {
        std::memcpy(data, datagram.bytes.data(), datagram.bytes.size());
    }
    from = datagram.from;
    fromPort = datagram.fromPort;
    return static_cast<std::ptrdiff_t>(datagram.bytes.size());
}

int NetBroadcastAddresses(Ipv4Address* addresses, int most) {
    const std::lock_guard<std::mutex> hold(ScriptedNetLock());
    // A negative most makes count negative: the loop then writes nothing and the result is raised
    // to 0.
    const int count =
        std::min({most, NET_BROADCAST_MAX, static_cast<int>(datagrams.broadcastAddresses.size())});
    for (int i = 0; i < count; ++i) {
        addresses[i] = datagrams.broadcastAddresses[static_cast<std::size_t>(i)];
    }
    return std::max(count, 0);
}
