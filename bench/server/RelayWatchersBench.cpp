// What watchers cost the players: the server program with no watcher and with 8 watchers, one of
// which has stopped reading, side by side in one run. The server runs in host 0 of a lab of network
// namespaces on a bridge, its players in hosts 1 and 2 and the watchers in host 1, so that nothing
// listens on this machine's own ports. Both players send 20 records a second (a player who presses
// keys) and read all they are sent; seven watchers read all they are sent, the eighth never reads
// (its receive buffer small, so that the server's send buffer for it fills soon).
//
// Figures: the server's CPU time as a share of one core (from its run time in /proc), and the
// latency of player 1's records from the return of their send to their arrival at player 2 (the
// key -> opponent path through the relay). A table of both cases ends the output.

#include "bench/BenchLength.h"
#include "platform/Socket.h"
#include "shared/MessageIo.h"
#include "shared/Protocol.h"
#include "shared/WatchWire.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NetLab.h"
#include "tests/support/NetTestKit.h"
#include "tests/support/ProcessFigures.h"
#include "tests/support/RecordLoad.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const LoadClock::duration LOAD_TIME = BenchLength<LoadClock::duration>(10s, 1s);
constexpr std::size_t MAX_RECORDS = 1 << 20;
constexpr int OPEN_LIMIT_MS = 5000;
constexpr int READ_LIMIT = 1 << 24;
constexpr int KEYS_RECORDS_PER_SECOND = 20;
constexpr int WATCHER_HOST = 1;
constexpr int STALLED_RECEIVE_BUFFER = 2048;

struct Figures {
    double cpuPercent = -1;
    double medianMs = -1;
    double p95Ms = -1;
    double maxMs = -1;
    double framesPerWatcher = -1; // frames each reading watcher got, on average
};
std::map<int, Figures> table; // by the number of watchers

bool RecvWholeWithin(Socket socket, std::span<std::uint8_t> bytes, int timeoutMs) {
    return ReadableWithin(socket, timeoutMs) && RecvWhole(socket, bytes) == RecvStatus::WHOLE;
}

Socket ConnectFrom(const NetLab& lab, int host, int receiveBuffer = 0) {
    for (int attempt = 0; attempt < 300; ++attempt) {
        Socket socket = lab.OpenTcpIn(host);
        if (receiveBuffer > 0) {
            NetSetReceiveBuffer(socket, receiveBuffer);
        }
        if (NetConnect(socket, lab.Address(0).c_str(), MATCH_PORT)) {
            return socket;
        }
        NetClose(socket);
        std::this_thread::sleep_for(10ms);
    }
    return Socket{};
}

bool OpenMatch(const NetLab& lab, Socket& player1, Socket& player2) {
    std::array<std::uint8_t, 1> speed{};
    std::array<std::uint8_t, 4> start{};
    player1 = ConnectFrom(lab, 1);
    if (!RecvWholeWithin(player1, speed, OPEN_LIMIT_MS)) {
        return false;
    }
    player2 = ConnectFrom(lab, 2);
    return RecvWholeWithin(player2, speed, OPEN_LIMIT_MS) &&
           RecvWholeWithin(player1, start, OPEN_LIMIT_MS) &&
           RecvWholeWithin(player2, start, OPEN_LIMIT_MS);
}

// Reads and counts whole frames until the connection has been quiet for 300 ms after `end`.
void ReadFrames(Socket watcher, LoadClock::time_point end, std::atomic<long>& frames) {
    std::vector<std::uint8_t> buffer(WATCH_FRAME_BYTES * 8);
    std::size_t bytes = 0;
    for (int round = 0; round < READ_LIMIT; ++round) {
        const bool over = LoadClock::now() >= end;
        if (!ReadableWithin(watcher, over ? 300 : 50)) {
            if (over) {
                break;
            }
            continue;
        }
        const std::ptrdiff_t count = NetRecv(watcher, buffer.data(), buffer.size());
        if (count <= 0) {
            break;
        }
        bytes += static_cast<std::size_t>(count);
    }
    frames += static_cast<long>(bytes / WATCH_FRAME_BYTES);
}

// state.range(0): the number of watchers (the last of them stalled).
void BM_RelayWatchers(benchmark::State& state) {
    const int watcherCount = static_cast<int>(state.range(0));
    for (auto _ : state) {
        NetLab lab("rw");
        if (!lab.Ready()) {
            state.SkipWithError("the namespaces could not be made (root, ip)");
            break;
        }
        ChildProcess server(lab.CommandIn(0, {GAME_SERVER_PROGRAM}), ChildOutput::DISCARDED);
        auto player1 = std::make_unique<RecordLoad>(1, MAX_RECORDS);
        auto player2 = std::make_unique<RecordLoad>(2, MAX_RECORDS);
        if (!server.Started() || !OpenMatch(lab, player1->socket, player2->socket)) {
            state.SkipWithError("no match could be opened in the lab");
            break;
        }
        std::vector<Socket> watchers;
        const WatchHelloWire hello = EncodeWatchHello(WatchMode::WATCH_ONLY);
        for (int i = 0; i < watcherCount; ++i) {
            const bool stalled = i == watcherCount - 1;
            Socket watcher = ConnectFrom(lab, WATCHER_HOST, stalled ? STALLED_RECEIVE_BUFFER : 0);
            SendWhole(watcher, hello);
            watchers.push_back(watcher);
        }
        const double runBefore = RunNanoseconds(server.Pid());
        const LoadClock::time_point started = LoadClock::now();
        const LoadClock::time_point end = started + LOAD_TIME;
        std::atomic<long> frames{0};
        std::vector<std::thread> watcherReaders;
        for (int i = 0; i + 1 < watcherCount; ++i) {
            watcherReaders.emplace_back(ReadFrames, watchers[static_cast<std::size_t>(i)], end,
                                        std::ref(frames));
        }
        std::thread readers[] = {
            std::thread(ReadLoad, std::ref(*player1), std::cref(*player2), end, READ_LIMIT),
            std::thread(ReadLoad, std::ref(*player2), std::cref(*player1), end, READ_LIMIT)};
        std::thread senders[] = {
            std::thread(SendLoad, std::ref(*player1), KEYS_RECORDS_PER_SECOND, end),
            std::thread(SendLoad, std::ref(*player2), KEYS_RECORDS_PER_SECOND, end)};
        for (std::thread& sender : senders) {
            sender.join();
        }
        const double runAfter = RunNanoseconds(server.Pid());
        const double wallNs =
            std::chrono::duration<double, std::nano>(LoadClock::now() - started).count();
        for (std::thread& reader : readers) {
            reader.join();
        }
        for (std::thread& reader : watcherReaders) {
            reader.join();
        }
        NetShutdown(player1->socket);
        NetShutdown(player2->socket);

        const std::vector<double> latencies = player2->LatenciesMs();
        Figures figures;
        figures.cpuPercent = (runAfter - runBefore) / wallNs * 100.0;
        figures.medianMs = Percentile(latencies, 0.5);
        figures.p95Ms = Percentile(latencies, 0.95);
        figures.maxMs = Percentile(latencies, 1.0);
        if (watcherCount > 1) {
            figures.framesPerWatcher =
                static_cast<double>(frames.load()) / static_cast<double>(watcherCount - 1);
        }
        table[watcherCount] = figures;
        state.counters["server_cpu_percent"] = figures.cpuPercent;
        state.counters["p1_to_p2_median_ms"] = figures.medianMs;
        state.counters["p1_to_p2_p95_ms"] = figures.p95Ms;
        state.counters["p1_to_p2_max_ms"] = figures.maxMs;
        state.counters["relayed"] = static_cast<double>(latencies.size());
        NetClose(player1->socket);
        NetClose(player2->socket);
        for (Socket watcher : watchers) {
            NetClose(watcher);
        }
    }
}

void PrintTable() {
    std::printf("\nwatchers: the players' latency and the server's CPU, in the same run\n");
    std::printf("%-28s %9s %10s %10s %10s %16s\n", "watchers", "cpu %", "median ms", "p95 ms",
                "max ms", "frames/watcher");
    for (const auto& [count, f] : table) {
        const std::string name =
            count == 0 ? std::string("none") : std::to_string(count) + " (one stalled)";
        std::printf("%-28s %9.3f %10.2f %10.2f %10.2f %16.1f\n", name.c_str(), f.cpuPercent,
                    f.medianMs, f.p95Ms, f.maxMs, f.framesPerWatcher);
    }
    std::printf("(latency: player 1's records, from its send to their arrival at player 2; both\n"
                " players send 20 records a second)\n");
}

} // namespace

BENCHMARK(BM_RelayWatchers)
    ->Arg(0)
    ->Arg(8)
    ->ArgNames({"watchers"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    NetStartup();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    NetCleanup();
    return 0;
}
