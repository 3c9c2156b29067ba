// The real server program on port 3003 with two loopback players: how long a record of player 1
// takes to reach player 2, and how much CPU the server uses while both players are connected and
// silent (and while only one is left).

#include "bench/BenchLength.h"
#include "platform/Socket.h"
#include "shared/MessageIo.h"
#include "shared/Protocol.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProcessFigures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const int LATENCY_RECORDS = BenchLength(300, 20);
const Clock::duration IDLE_TIME = BenchLength<Clock::duration>(10s, 1s);

bool ReadableWithin(Socket socket, int timeoutMs) {
    bool readable = false;
    return NetSelectReadable(&socket, 1, &readable, timeoutMs) == 1 && readable;
}

// Bounded reads: the benchmark gives up rather than hang when the server misbehaves.
bool RecvWholeWithin(Socket socket, std::span<std::uint8_t> bytes, int timeoutMs) {
    return ReadableWithin(socket, timeoutMs) && RecvWhole(socket, bytes) == RecvStatus::WHOLE;
}

Socket Connect() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        Socket socket = NetOpenTcp();
        if (NetConnect(socket, "127.0.0.1", MATCH_PORT)) {
            return socket;
        }
        NetClose(socket);
        std::this_thread::sleep_for(10ms);
    }
    return Socket{};
}

// Both players connected and past their opening bytes, or false.
bool OpenMatch(Socket& player1, Socket& player2) {
    std::array<std::uint8_t, 1> speed{};
    std::array<std::uint8_t, 4> start{};
    player1 = Connect();
    if (!RecvWholeWithin(player1, speed, 5000)) {
        return false;
    }
    player2 = Connect();
    return RecvWholeWithin(player2, speed, 5000) && RecvWholeWithin(player1, start, 5000) &&
           RecvWholeWithin(player2, start, 5000);
}

// Sends a record marked `mark` from player 1 and waits until player 2 has it; the time taken.
std::optional<double> RelayOnce(Socket player1, Socket player2, std::int32_t mark) {
    ZoneInfo record = MakeEmptyZoneInfo(0, 1, ZONE_PLAYING);
    record.cells[0] = mark;
    const Clock::time_point sent = Clock::now();
    if (!SendZoneInfo(player1, record)) {
        return std::nullopt;
    }
    ZoneInfo received{};
    do {
        if (!ReadableWithin(player2, 2000) ||
            RecvZoneInfo(player2, received) != RecvStatus::WHOLE) {
            return std::nullopt;
        }
    } while (received.cells[0] != mark);
    // Player 1 is sent player 2's record in the same cycle; keep its connection drained.
    ZoneInfo echo{};
    if (!ReadableWithin(player1, 2000) || RecvZoneInfo(player1, echo) != RecvStatus::WHOLE) {
        return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

void BM_RecordFromPlayer1ToPlayer2(benchmark::State& state) {
    for (auto _ : state) {
        ChildProcess server(GAME_SERVER_PROGRAM, ChildOutput::DISCARDED);
        Socket player1;
        Socket player2;
        if (!server.Started() || !OpenMatch(player1, player2)) {
            state.SkipWithError("no match could be opened on port 3003");
            break;
        }
        // Gaps of 0..32 ms put the sends at every phase of a 16 ms cycle (server --pace 16).
        std::mt19937 random(3003);
        std::uniform_int_distribution<int> gapMs(0, 32);
        std::vector<double> latencies;
        for (int mark = 1; mark <= LATENCY_RECORDS; ++mark) {
            std::optional<double> latency = RelayOnce(player1, player2, mark);
            if (!latency) {
                state.SkipWithError("a record was not relayed within 2 s");
                break;
            }
            latencies.push_back(*latency);
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
        }
        NetClose(player1);
        NetClose(player2);
        if (latencies.empty()) {
            break;
        }
        state.counters["records"] = static_cast<double>(latencies.size());
        state.counters["median_ms"] = Percentile(latencies, 0.5);
        state.counters["p95_ms"] = Percentile(latencies, 0.95);
        state.counters["max_ms"] = Percentile(latencies, 1.0);
    }
}

// CPU time of the server over IDLE_TIME with both players connected and silent, or with player 1
// gone (state.range(0) == 1).
void BM_ServerCpuWhileIdle(benchmark::State& state) {
    const bool player1Leaves = state.range(0) == 1;
    for (auto _ : state) {
        ChildProcess server(GAME_SERVER_PROGRAM, ChildOutput::DISCARDED);
        Socket player1;
        Socket player2;
        if (!server.Started() || !OpenMatch(player1, player2)) {
            state.SkipWithError("no match could be opened on port 3003");
            break;
        }
        if (player1Leaves) {
            NetClose(player1);
            player1 = Socket{};
        }
        const double before = CpuSeconds(server.Pid());
        const double runBefore = RunNanoseconds(server.Pid());
        std::this_thread::sleep_for(IDLE_TIME);
        const double after = CpuSeconds(server.Pid());
        const double runAfter = RunNanoseconds(server.Pid());
        NetClose(player1);
        NetClose(player2);
        // Scaled to 10 s, which a quick run does not wait for.
        const double toTenSeconds = 10.0 / std::chrono::duration<double>(IDLE_TIME).count();
        state.counters["cpu_ms_per_10s"] = (after - before) * 1000.0 * toTenSeconds;
        state.counters["run_us_per_10s"] = (runAfter - runBefore) / 1000.0 * toTenSeconds;
    }
}

} // namespace

BENCHMARK(BM_RecordFromPlayer1ToPlayer2)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ServerCpuWhileIdle)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
