// The real server program under load from two players that both send and read at once: how long
// each player's records take to reach the other at 8, 16 and 32 records a second and at full speed,
// on loopback and between three network namespaces on a bridge; and the server's CPU and memory
// while one player has stopped reading.
//
// Every record carries its sender (cell 1) and a sequence number (cell 0); a record's latency is
// the time from the return of its send to the first arrival of that sequence number at the other
// player. Records that a newer one replaced before they were relayed have no latency; "relayed"
// counts the rest.

#include "bench/BenchLength.h"
#include "platform/Socket.h"
#include "shared/MessageIo.h"
#include "shared/Protocol.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NetLab.h"
#include "tests/support/NetTestKit.h"
#include "tests/support/ProcessFigures.h"
#include "tests/support/RecordLoad.h"

#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = LoadClock;
using namespace std::chrono_literals;

const Clock::duration LOAD_TIME = BenchLength<Clock::duration>(10s, 1s);
const Clock::duration STALL_TIME = BenchLength<Clock::duration>(120s, 3s);
constexpr std::size_t MAX_RECORDS = 1 << 22;
constexpr int OPEN_LIMIT_MS = 5000;
constexpr int READ_LIMIT = 1 << 24;

bool RecvWholeWithin(Socket socket, std::span<std::uint8_t> bytes, int timeoutMs) {
    return ReadableWithin(socket, timeoutMs) && RecvWhole(socket, bytes) == RecvStatus::WHOLE;
}

// The program measured: GAME_SERVER_PROGRAM from the environment when set (an older build, to
// compare), else this build's.
std::string ServerProgram() {
    const char* chosen = std::getenv("GAME_SERVER_PROGRAM");
    return chosen != nullptr && *chosen != '\0' ? chosen : GAME_SERVER_PROGRAM;
}

// Where the match runs: loopback in this namespace, or the lab's three namespaces.
struct Venue {
    std::unique_ptr<NetLab> lab;

    std::vector<std::string> ServerCommand() const {
        return lab ? lab->CommandIn(0, {ServerProgram()})
                   : std::vector<std::string>{ServerProgram()};
    }

    Socket Connect(int player) const {
        const std::string address = lab ? lab->Address(0) : "127.0.0.1";
        for (int attempt = 0; attempt < 300; ++attempt) {
            Socket socket = lab ? lab->OpenTcpIn(player) : NetOpenTcp();
            if (NetConnect(socket, address.c_str(), MATCH_PORT)) {
                return socket;
            }
            NetClose(socket);
            std::this_thread::sleep_for(10ms);
        }
        return Socket{};
    }
};

bool OpenMatch(const Venue& venue, Socket& player1, Socket& player2) {
    std::array<std::uint8_t, 1> speed{};
    std::array<std::uint8_t, 4> start{};
    player1 = venue.Connect(1);
    if (!RecvWholeWithin(player1, speed, OPEN_LIMIT_MS)) {
        return false;
    }
    player2 = venue.Connect(2);
    return RecvWholeWithin(player2, speed, OPEN_LIMIT_MS) &&
           RecvWholeWithin(player1, start, OPEN_LIMIT_MS) &&
           RecvWholeWithin(player2, start, OPEN_LIMIT_MS);
}

void Report(benchmark::State& state, const std::string& way, const RecordLoad& from,
            const RecordLoad& to) {
    const std::vector<double> latenciesMs = to.LatenciesMs();
    state.counters[way + "_sent"] = from.lastSent.load();
    state.counters[way + "_relayed"] = static_cast<double>(latenciesMs.size());
    state.counters[way + "_median_ms"] = Percentile(latenciesMs, 0.5);
    state.counters[way + "_p95_ms"] = Percentile(latenciesMs, 0.95);
    state.counters[way + "_max_ms"] = Percentile(latenciesMs, 1.0);
}

Venue MakeVenue(bool namespaces) {
    Venue venue;
    if (namespaces) {
        venue.lab = std::make_unique<NetLab>("rb");
    }
    return venue;
}

// state.range(0): records a second per player, 0 for as fast as the sockets take them;
// state.range(1): 1 between namespaces, 0 on loopback.
void BM_RelayBothWays(benchmark::State& state) {
    for (auto _ : state) {
        Venue venue = MakeVenue(state.range(1) == 1);
        if (venue.lab && !venue.lab->Ready()) {
            state.SkipWithError("the namespaces could not be made (root, ip)");
            break;
        }
        ChildProcess server(venue.ServerCommand(), ChildOutput::DISCARDED);
        auto player1 = std::make_unique<RecordLoad>(1, MAX_RECORDS);
        auto player2 = std::make_unique<RecordLoad>(2, MAX_RECORDS);
        if (!server.Started() || !OpenMatch(venue, player1->socket, player2->socket)) {
            state.SkipWithError("no match could be opened on port 3003");
            break;
        }
        const int perSecond = static_cast<int>(state.range(0));
        const Clock::time_point end = Clock::now() + LOAD_TIME;
        std::thread readers[] = {
            std::thread(ReadLoad, std::ref(*player1), std::cref(*player2), end, READ_LIMIT),
            std::thread(ReadLoad, std::ref(*player2), std::cref(*player1), end, READ_LIMIT)};
        std::thread senders[] = {std::thread(SendLoad, std::ref(*player1), perSecond, end),
                                 std::thread(SendLoad, std::ref(*player2), perSecond, end)};
        for (std::thread& reader : readers) {
            reader.join();
        }
        // A sender still blocked in a send (the relay has stopped reading) is woken by the
        // shutdown.
        NetShutdown(player1->socket);
        NetShutdown(player2->socket);
        for (std::thread& sender : senders) {
            sender.join();
        }
        Report(state, "p1_to_p2", *player1, *player2);
        Report(state, "p2_to_p1", *player2, *player1);
        state.counters["rss_kib"] = static_cast<double>(ResidentKib(server.Pid()));
        state.counters["peak_rss_kib"] = static_cast<double>(PeakResidentKib(server.Pid()));
        NetClose(player1->socket);
        NetClose(player2->socket);
    }
}

// Player 2 stops reading for STALL_TIME (with a small receive buffer, as a hung client's socket
// soon is full) while player 1 sends a record every 16 ms and reads all: the server's CPU, its
// memory, the longest time player 1 went without a record, and whether player 2 was let go.
void BM_OnePlayerStalled(benchmark::State& state) {
    for (auto _ : state) {
        Venue venue = MakeVenue(state.range(0) == 1);
        if (venue.lab && !venue.lab->Ready()) {
            state.SkipWithError("the namespaces could not be made (root, ip)");
            break;
        }
        ChildProcess server(venue.ServerCommand(), ChildOutput::DISCARDED);
        auto player1 = std::make_unique<RecordLoad>(1, MAX_RECORDS);
        auto player2 = std::make_unique<RecordLoad>(2, MAX_RECORDS);
        if (!server.Started() || !OpenMatch(venue, player1->socket, player2->socket)) {
            state.SkipWithError("no match could be opened on port 3003");
            break;
        }
        int small = 4096;
        setsockopt(static_cast<int>(player2->socket.handle), SOL_SOCKET, SO_RCVBUF, &small,
                   sizeof small);
        const double cpuBefore = CpuSeconds(server.Pid());
        const Clock::time_point end = Clock::now() + STALL_TIME;
        std::thread reader(ReadLoad, std::ref(*player1), std::cref(*player2), end, READ_LIMIT);
        std::thread sender(SendLoad, std::ref(*player1), 62, end);
        reader.join();
        NetShutdown(player1->socket);
        sender.join();
        const double cpuAfter = CpuSeconds(server.Pid());
        // Whatever player 2 still finds: the records buffered for it, then either the end of its
        // connection (let go) or silence (still held).
        bool ended = false;
        std::array<std::uint8_t, 65536> sink{};
        for (int read = 0; read < 100000 && ReadableWithin(player2->socket, 1000); ++read) {
            if (NetRecv(player2->socket, sink.data(), sink.size()) <= 0) {
                ended = true;
                break;
            }
        }
        // Scaled to 120 s, which a quick run does not wait for.
        const double toStall = 120.0 / std::chrono::duration<double>(STALL_TIME).count();
        state.counters["cpu_ms_per_120s"] = (cpuAfter - cpuBefore) * 1000.0 * toStall;
        state.counters["p1_longest_gap_ms"] = player1->longestGapMs;
        state.counters["p2_let_go"] = ended ? 1 : 0;
        state.counters["rss_kib"] = static_cast<double>(ResidentKib(server.Pid()));
        state.counters["peak_rss_kib"] = static_cast<double>(PeakResidentKib(server.Pid()));
        NetClose(player1->socket);
        NetClose(player2->socket);
    }
}

} // namespace

BENCHMARK(BM_RelayBothWays)
    ->ArgsProduct({{8, 16, 32, 0}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_OnePlayerStalled)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
