// The match journal's figures: its size per minute of play, and the time to read back the journal
// of a ten-minute match (what a replay does before it shows the first frame).
//
// The matches are two bots' engines against each other in simulated time (a manual clock, cycles
// of BOT_CYCLE_MS, the server's speed), their records exchanged as the relay exchanges them (the
// server rules, then each record to the other player) and journaled as the server journals them:
// each record that differs from the one before it, with its time. A bot whose stack tops out
// before the match's length is given a fresh well, so that every match lasts as long as asked.
//
//   journal_bench [benchmark options]

#include "bench/BenchLength.h"
#include "bot/BotEngine.h"
#include "bot/BotPlayer.h"
#include "bot/Strength.h"
#include "client/core/ReplayPlayback.h"
#include "client/core/ReplayRun.h"
#include "client/graphics/DeviceState.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/graphics/Textures.h"
#include "client/match/MatchRecords.h"
#include "client/rules/DrawPieceType.h"
#include "platform/fake/RecordingGraphics.h"
#include "shared/ManualClock.h"
#include "shared/Protocol.h"
#include "shared/ResultRules.h"
#include "shared/journal/JournalFormat.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using std::chrono::milliseconds;

struct BotSide {
    std::unique_ptr<Match> match;
    std::unique_ptr<BotPlayer> player;
    std::unique_ptr<BotEngine> engine;
};

void StartSide(BotSide& side, int level, std::uint32_t seed, double pace, ManualClock& clock) {
    side.engine.reset();
    side.match = std::make_unique<Match>();
    SetDrawClock(side.match->pieceDraw, &clock);
    InitZones(side.match->zones, side.match->pieceDraw);
    side.match->zones[0].speed = SERVER_SPEED;
    InitMatchRecords(*side.match);
    side.player = std::make_unique<BotPlayer>(SlipChance(level), seed);
    side.engine = std::make_unique<BotEngine>(*side.match, *side.player, pace, clock);
    side.engine->Start();
}

// The record a client sends when its own record was marked changed, as its network cycle takes it.
bool TakeSent(Match& match, ZoneInfo& sent) {
    ZoneInfo& own = match.sharedMatch.records[0];
    if (own.changed != 1) {
        return false;
    }
    sent = MakeEmptyZoneInfo(0, 1, own.result);
    std::memcpy(sent.cells, own.cells, sizeof(sent.cells));
    own.changed = 0;
    return true;
}

struct SimulatedMatch {
    std::vector<std::uint8_t> journal;
    double minutes = 0.0;
    long frames = 0;
    int freshWells = 0; // top-outs after which a bot played on with a fresh well
};

// A match of `minutes` minutes between two bots of `level` making `pace` moves a second.
SimulatedMatch Simulate(double minutes, int level, double pace) {
    ManualClock clock(ManualClock::Sleeps::PASS_TIME,
                      Clock::TimePoint{} + std::chrono::seconds(1798925405));
    BotSide sides[2];
    StartSide(sides[0], level, 11, pace, clock);
    StartSide(sides[1], level, 22, pace, clock);
    MatchInfo relayMatch{{JournalBaseRecord(), JournalBaseRecord()}};
    MatchInfo journaled = relayMatch;
    JournalEncoder encoder;
    SimulatedMatch result;
    encoder.Header(JournalFacts{}, result.journal);
    const Clock::TimePoint start = clock.Now();
    const auto length = std::chrono::duration_cast<Clock::Duration>(
        std::chrono::duration<double, std::ratio<60>>(minutes));
    while (clock.Now() - start < length) {
        clock.Sleep(milliseconds(BOT_CYCLE_MS));
        const auto time = std::chrono::duration_cast<milliseconds>(clock.Now() - start);
        for (int index = 0; index < 2; ++index) {
            sides[index].engine->RunCycle();
            ZoneInfo sent{};
            if (!TakeSent(*sides[index].match, sent)) {
                continue;
            }
            relayMatch.records[index] = sent;
            ApplyServerRules(relayMatch);
            for (int player = 0; player < 2; ++player) {
                const ZoneInfo& record = relayMatch.records[player];
                if (std::memcmp(&record, &journaled.records[player], sizeof(ZoneInfo)) != 0) {
                    encoder.Record(time, player, record, result.journal);
                    journaled.records[player] = record;
                    ++result.frames;
                }
                Match& other = *sides[1 - player].match;
                std::memcpy(other.sharedMatch.records[1].cells, record.cells, sizeof(record.cells));
            }
            if (sent.result == ZONE_LOST) {
                // Play on: a fresh well, and both records back in play, as in a next match.
                StartSide(sides[index], level, 33 + static_cast<std::uint32_t>(result.freshWells),
                          pace, clock);
                relayMatch.records[0].result = ZONE_PLAYING;
                relayMatch.records[1].result = ZONE_PLAYING;
                ++result.freshWells;
            }
        }
    }
    const auto time = std::chrono::duration_cast<milliseconds>(clock.Now() - start);
    encoder.End({time, JournalWinner::RECORD_0, JournalEndCause::TOP_OUT}, result.journal);
    result.minutes = std::chrono::duration<double, std::ratio<60>>(clock.Now() - start).count();
    return result;
}

void PrintSizes() {
    const double minutes = BenchLength(10.0, 1.0);
    std::printf("Journal size per minute of play, two bots of level 5 in a %.0f-minute match in "
                "simulated time (goal: at most 200 KB a minute)\n",
                minutes);
    std::printf("moves/s  frames/min  bytes/frame  KB/min  fresh wells\n");
    for (double pace : {2.0, 6.0, 15.0, 30.0}) {
        const SimulatedMatch match = Simulate(minutes, 5, pace);
        const double bytes = static_cast<double>(match.journal.size());
        std::printf("%7.0f  %10.0f  %11.1f  %6.1f  %11d\n", pace,
                    static_cast<double>(match.frames) / match.minutes,
                    bytes / static_cast<double>(match.frames), bytes / 1024.0 / match.minutes,
                    match.freshWells);
    }
    std::printf("\n");
}

const SimulatedMatch& TenMinuteMatch() {
    static const SimulatedMatch MATCH = Simulate(BenchLength(10.0, 0.5), 5, 6.0);
    return MATCH;
}

// Decoding a ten-minute journal held in memory into its frames.
void ReadTenMinuteJournal(benchmark::State& state) {
    const SimulatedMatch& match = TenMinuteMatch();
    for (auto _ : state) {
        const JournalReading reading = ReadJournal(match.journal);
        if (reading.status != JournalStatus::OK) {
            state.SkipWithError(reading.reason.c_str());
            return;
        }
        benchmark::DoNotOptimize(reading.frames.data());
    }
    state.counters["journal_KB"] = static_cast<double>(match.journal.size()) / 1024.0;
    state.counters["frames"] = static_cast<double>(match.frames);
    state.counters["minutes"] = match.minutes;
}
BENCHMARK(ReadTenMinuteJournal)->Unit(benchmark::kMillisecond);

// The same from a file, as a replay opens it.
void ReadTenMinuteJournalFile(benchmark::State& state) {
    const SimulatedMatch& match = TenMinuteMatch();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "journal_bench_ten_minutes.twj";
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(match.journal.data()),
                   static_cast<std::streamsize>(match.journal.size()));
    }
    for (auto _ : state) {
        const JournalReading reading = ReadJournalFile(path);
        if (reading.status != JournalStatus::OK) {
            state.SkipWithError(reading.reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(reading.frames.data());
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}
BENCHMARK(ReadTenMinuteJournalFile)->Unit(benchmark::kMillisecond);

// A ten-minute journal in a file, for as long as the object lives.
class TenMinuteFile {
  public:
    explicit TenMinuteFile(const char* name) : path(std::filesystem::temp_directory_path() / name) {
        const SimulatedMatch& match = TenMinuteMatch();
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(match.journal.data()),
                   static_cast<std::streamsize>(match.journal.size()));
    }
    ~TenMinuteFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    TenMinuteFile(const TenMinuteFile&) = delete;
    TenMinuteFile& operator=(const TenMinuteFile&) = delete;

    std::filesystem::path path;
};

// A replay's start: from opening the file to its first frame drawn and presented (on the
// recording device, which keeps every call: the drawing's share is what the client's own code
// spends, not the GPU's).
void ReplayStartTenMinutes(benchmark::State& state) {
    const TenMinuteFile file("replay_bench_ten_minutes.twj");
    DeviceState device;
    FakeGfxReset();
    SelectRenderer(device, WindowHandle{1});
    SetUpScene(device);
    for (auto _ : state) {
        FakeGfxClearCalls();
        JournalReading reading = ReadJournalFile(file.path);
        if (!JournalPlayable(reading)) {
            state.SkipWithError(reading.reason.c_str());
            break;
        }
        ReplayState replay = StartReplay(std::move(reading));
        DrawReplayFrame(device, replay);
        benchmark::DoNotOptimize(FakeGfxCalls().data());
    }
    ReleaseGraphics(device);
    FakeGfxReset();
}
BENCHMARK(ReplayStartTenMinutes)->Unit(benchmark::kMillisecond);

// A seek in a ten-minute replay: to its end and back to 10 s before it (which plays the
// records again from the start), each with its frame's wells and words laid out.
void ReplaySeekTenMinutes(benchmark::State& state) {
    const TenMinuteFile file("replay_bench_seek.twj");
    ReplayState replay = StartReplay(ReadJournalFile(file.path));
    for (auto _ : state) {
        AdvanceReplay(replay, ReplayEndTime(replay));
        benchmark::DoNotOptimize(ReplayWells(replay));
        ApplyReplayKey(replay, ReplayKey::SEEK_BACK);
        benchmark::DoNotOptimize(ReplayWells(replay));
        benchmark::DoNotOptimize(LayOutReplayWords(replay));
    }
    state.counters["frames"] = static_cast<double>(replay.journal.frames.size());
}
BENCHMARK(ReplaySeekTenMinutes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    PrintSizes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
