/*
 * Opens loopback connections, waits on them for bytes, silence or the end, and builds and compares
 * ZoneInfo records. The waits rest on ReadableWithin, and those that loop fix one deadline at the
 * start and hand each step only what is left of it. Records travel and are compared in their
 * encoded wire form.
 */
#include "tests/support/NetTestKit.h"

#include "tests/support/Deadline.h"

#include "shared/WireFormat.h"

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

std::uint16_t WaitUntilListening(const std::function<std::uint16_t()>& port, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The port is asked once before any sleep, so a timeout of 0 still finds a listener that is
    // already open.
    std::uint16_t listening = port();
    while (listening == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        listening = port();
    }
    return listening;
}

bool ReadableWithin(Socket socket, int timeoutMs) {
    bool readable = false;
    return NetSelectReadable(&socket, 1, &readable, timeoutMs) == 1 && readable;
}

std::optional<LoopbackPair> OpenLoopbackPair() {
    Socket listener = NetOpenTcp();
    if (!NetBindAny(listener, 0) || !NetListen(listener, 1)) {
        NetClose(listener);
        return std::nullopt;
    }
    // The connection completes in the listener's backlog, so one thread can connect and then
    // accept.
    LoopbackPair pair{ConnectLoopback(NetLocalPort(listener)), Socket{}};
    if (pair.sender.IsValid()) {
        pair.receiver = NetAccept(listener);
    }
    NetClose(listener);
    // This covers both failures: after a failed connect no accept is tried and the receiver is
    // still the invalid default.
    if (!pair.receiver.IsValid()) {
        NetClose(pair.sender);
        return std::nullopt;
    }
    return pair;
}

void CloseLoopbackPair(const LoopbackPair& pair) {
    NetClose(pair.sender);
    NetClose(pair.receiver);
}

Socket ConnectLoopback(std::uint16_t port) {
    Socket socket = NetOpenTcp();
    if (!NetConnect(socket, "127.0.0.1", port)) {
        NetClose(socket);
        return Socket{};
    }
    return socket;
}

std::size_t RecvWithin(Socket socket, std::span<std::uint8_t> bytes, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t received = 0;
    // After the deadline the remaining time is 0, so bytes already waiting are still taken, but
    // nothing more is waited for.
    while (received < bytes.size() && ReadableWithin(socket, MillisecondsLeft(deadline))) {
        std::ptrdiff_t count = NetRecv(socket, bytes.data() + received, bytes.size() - received);
        if (count <= 0) {
            break;
        }
        received += static_cast<std::size_t>(count);
    }
    return received;
}

std::optional<ZoneInfo> RecvRecordWithin(Socket socket, int timeoutMs) {
    ZoneInfoWire wire{};
    // A partial record is dropped though its bytes have left the stream, so later reads on the
    // socket would start in the middle of a record.
    if (RecvWithin(socket, wire, timeoutMs) != wire.size()) {
        return std::nullopt;
    }
    return DecodeZoneInfo(wire);
}

bool StaysSilent(Socket socket, int timeoutMs) {
    return !ReadableWithin(socket, timeoutMs);
}

bool SeesEndWithin(Socket socket, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint8_t scratch[1024];
    // The clock is checked as well, since a peer that keeps sending would stay readable even with
    // a wait of 0 and hold the loop for good.
    while (Clock::now() < deadline && ReadableWithin(socket, MillisecondsLeft(deadline))) {
        if (NetRecv(socket, scratch, sizeof scratch) <= 0) {
            return true;
        }
    }
    return false;
}

ZoneInfo MakePatternRecord(int seed, std::int32_t result) {
    ZoneInfo record = MakeEmptyZoneInfo(0, 1, result);
    for (int cell = 0; cell < WELL_CELLS; ++cell) {
        // Mostly piece types, with empty cells where the pattern says so.
        int value = (cell * 7 + seed * 13) % 9;
        record.cells[cell] = value < 7 ? value : EMPTY_CELL;
    }
    // The pattern repeats every 9 seeds, so seeds 2 and 11 would give equal cells without this
    // one.
    record.cells[0] = seed;
    return record;
}

bool SameRecord(const ZoneInfo& a, const ZoneInfo& b) {
    // Comparing the encoded bytes leaves out whatever is not sent, such as padding in the struct.
    return EncodeZoneInfo(a) == EncodeZoneInfo(b);
}

std::vector<std::uint8_t> RecordBytes(std::initializer_list<ZoneInfo> records) {
    std::vector<std::uint8_t> bytes;
    for (const ZoneInfo& record : records) {
        const ZoneInfoWire wire = EncodeZoneInfo(record);
        bytes.insert(bytes.end(), wire.begin(), wire.end());
    }
    return bytes;
}
