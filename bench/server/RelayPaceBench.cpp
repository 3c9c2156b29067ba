// The server program's pace, before and after, side by side in one run: the server that sleeps
// 16 ms every cycle (server --pace 16) and the one that relays each record as it arrives (the
// default). Each runs in host 0 of a lab of network namespaces on a bridge, its players in hosts 1
// and 2, so that nothing listens on this machine's own ports. Two loads:
//
// - at rest: a match in which nobody presses a key, each player sending its record at every
//   gravity tick (twice a second) and reading all it is sent;
// - one player flooding: player 1 sends records as fast as its socket takes them, while player 2
//   sends 20 a second, as a player who presses keys.
//
// Figures: the server's CPU time as a share of one core (from its run time in /proc), and the
// latency of the records of the player who does not flood (at rest: player 1's) from the return of
// their send to their arrival at the other player. A table of both paces ends the output.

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

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

const LoadClock::duration LOAD_TIME = BenchLength<LoadClock::duration>(10s, 1s);
constexpr std::size_t MAX_RECORDS = 1 << 22;
constexpr int OPEN_LIMIT_MS = 5000;
constexpr int READ_LIMIT = 1 << 24;
constexpr int GRAVITY_RECORDS_PER_SECOND = 2;
constexpr int KEYS_RECORDS_PER_SECOND = 20;

enum Load { AT_REST = 0, FLOOD = 1 };

// The figures of one case, for the table at the end: by load, then by pace (16 or 0).
struct Figures {
    double cpuPercent = -1;
    double medianMs = -1;
    double p95Ms = -1;
    double maxMs = -1;
    double relayedPerSecond = -1; // of player 1's records, to player 2
};
std::map<int, std::map<int, Figures>> table;

bool RecvWholeWithin(Socket socket, std::span<std::uint8_t> bytes, int timeoutMs) {
    return ReadableWithin(socket, timeoutMs) && RecvWhole(socket, bytes) == RecvStatus::WHOLE;
}

Socket ConnectFrom(const NetLab& lab, int host) {
    for (int attempt = 0; attempt < 300; ++attempt) {
        Socket socket = lab.OpenTcpIn(host);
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

// state.range(0): the server's --pace (16), or 0 for none; state.range(1): the load.
void BM_ServerPace(benchmark::State& state) {
    const int pace = static_cast<int>(state.range(0));
    const Load load = static_cast<Load>(state.range(1));
    for (auto _ : state) {
        NetLab lab("rp");
        if (!lab.Ready()) {
            state.SkipWithError("the namespaces could not be made (root, ip)");
            break;
        }
        std::vector<std::string> command{GAME_SERVER_PROGRAM};
        if (pace != 0) {
            command.insert(command.end(), {"--pace", std::to_string(pace)});
        }
        ChildProcess server(lab.CommandIn(0, command), ChildOutput::DISCARDED);
        auto player1 = std::make_unique<RecordLoad>(1, MAX_RECORDS);
        auto player2 = std::make_unique<RecordLoad>(2, MAX_RECORDS);
        if (!server.Started() || !OpenMatch(lab, player1->socket, player2->socket)) {
            state.SkipWithError("no match could be opened in the lab");
            break;
        }
        const int player1Rate = load == FLOOD ? 0 : GRAVITY_RECORDS_PER_SECOND;
        const int player2Rate =
            load == FLOOD ? KEYS_RECORDS_PER_SECOND : GRAVITY_RECORDS_PER_SECOND;
        const double runBefore = RunNanoseconds(server.Pid());
        const LoadClock::time_point started = LoadClock::now();
        const LoadClock::time_point end = started + LOAD_TIME;
        std::thread readers[] = {
            std::thread(ReadLoad, std::ref(*player1), std::cref(*player2), end, READ_LIMIT),
            std::thread(ReadLoad, std::ref(*player2), std::cref(*player1), end, READ_LIMIT)};
        std::thread senders[] = {std::thread(SendLoad, std::ref(*player1), player1Rate, end),
                                 std::thread(SendLoad, std::ref(*player2), player2Rate, end)};
        for (std::thread& sender : senders) {
            sender.join();
        }
        // The load ends here; the readers go on until nothing more comes.
        const double runAfter = RunNanoseconds(server.Pid());
        const double wallNs =
            std::chrono::duration<double, std::nano>(LoadClock::now() - started).count();
        for (std::thread& reader : readers) {
            reader.join();
        }
        // Records go on arriving after the load while a flood's backlog drains.
        const double readNs =
            std::chrono::duration<double, std::nano>(LoadClock::now() - started).count();
        NetShutdown(player1->socket);
        NetShutdown(player2->socket);

        // The player who does not flood: player 2 under the flood, player 1 at rest.
        const RecordLoad& other = load == FLOOD ? *player1 : *player2;
        const std::vector<double> latencies = other.LatenciesMs();
        Figures figures;
        figures.cpuPercent = (runAfter - runBefore) / wallNs * 100.0;
        figures.medianMs = Percentile(latencies, 0.5);
        figures.p95Ms = Percentile(latencies, 0.95);
        figures.maxMs = Percentile(latencies, 1.0);
        figures.relayedPerSecond = static_cast<double>(player2->arrivals.size()) / (readNs / 1e9);
        table[load][pace] = figures;
        state.counters["server_cpu_percent"] = figures.cpuPercent;
        state.counters["other_relayed"] = static_cast<double>(latencies.size());
        state.counters["other_median_ms"] = figures.medianMs;
        state.counters["other_p95_ms"] = figures.p95Ms;
        state.counters["other_max_ms"] = figures.maxMs;
        state.counters["p1_relayed_per_s"] = figures.relayedPerSecond;
        NetClose(player1->socket);
        NetClose(player2->socket);
    }
}

void PrintTable() {
    std::printf("\nserver pace, before (--pace 16) and after (default), in the same run\n");
    std::printf("%-22s %-10s %9s %10s %10s %10s %12s\n", "load", "pace", "cpu %", "median ms",
                "p95 ms", "max ms", "p1 relays/s");
    const std::pair<int, const char*> loads[] = {{AT_REST, "at rest (no keys)"},
                                                 {FLOOD, "player 1 flooding"}};
    const std::pair<int, const char*> paces[] = {{16, "--pace 16"}, {0, "default"}};
    for (const auto& [load, loadName] : loads) {
        for (const auto& [pace, paceName] : paces) {
            const auto found = table[load].find(pace);
            if (found == table[load].end()) {
                continue;
            }
            const Figures& f = found->second;
            std::printf("%-22s %-10s %9.3f %10.2f %10.2f %10.2f %12.1f\n", loadName, paceName,
                        f.cpuPercent, f.medianMs, f.p95Ms, f.maxMs, f.relayedPerSecond);
        }
    }
    std::printf("(latencies: the records of the player who does not flood; at rest, player 1's)\n");
}

} // namespace

BENCHMARK(BM_ServerPace)
    ->ArgsProduct({{16, 0}, {AT_REST, FLOOD}})
    ->ArgNames({"pace", "flood"})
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
