// libFuzzer target over the client's receive path: the bytes the server sends, in any pieces, with
// silences, a close or a reset between them (FuzzScript.h, one connection). They go on scripted
// sockets through the client's own steps: its opening reads (client/net/ServerOpening.h), the speed
// byte awaited as long as it takes and the start word awaited for no time on the hand clock (one
// wait: a silence lets the match start without it), then network cycles, each
// followed by the steps of a frame; the whole frame of the frame loop, drawn on the recording
// graphics device, runs when the own result has changed and after the last cycle.
//
// Besides the sanitizers it checks after every cycle that took in records: the opponent's cells
// are the newest one's, and the own result is what the receiver rule makes of it, with a loss in
// a record it replaced carried over. After every frame
// drawn: the own result is 0, 1 or 2 and never goes back to 0 once decided; the opponent's record
// keeps zone id 1 and result 0; its cells are those of one of the whole records that came after
// the opening (or all empty), taken in stream order, and the frame drew exactly them; the frame
// begins with a clear and ends with a present; and the client sent only whole records.

#include "client/core/ClientRun.h"
#include "client/core/FrameLoop.h"
#include "client/core/MessagePump.h"
#include "client/graphics/FrameClock.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/input/InputDevices.h"
#include "client/match/MatchRecords.h"
#include "client/net/NetworkThread.h"
#include "client/net/ServerOpening.h"
#include "client/rules/Zone.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzScript.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/RecordingGraphics.h"
#include "platform/fake/ScriptedInput.h"
#include "platform/fake/ScriptedNet.h"
#include "shared/ManualClock.h"
#include "shared/MessageIo.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::chrono::milliseconds FRAME_TIME{16};

// The run's state of the client that every input drives: the fuzzer is one long run.
ClientRun& Run() {
    static ClientRun run;
    return run;
}

// The client as its start-up leaves it before the handshake, on the recording fakes; once.
bool SetUpClient() {
    FakeWindowReset();
    FakeGfxReset();
    ResetScriptedInput();
    ClientRun& run = Run();
    WindowState& window = run.window;
    if (!CreateMainWindow(window, window.windowWidth, window.windowHeight) ||
        !SelectRenderer(run.device, window.mainWindow)) {
        return false;
    }
    SetUpScene(run.device);
    InitInput(run.input, window.moduleInstance, window.mainWindow);
    return true;
}

// The whole records that follow the opening in the server's stream.
struct ServerStream {
    std::vector<std::uint8_t> bytes;
    std::size_t count = 0;
    std::size_t next = 0; // the earliest record the opponent's cells may still show

    // Moves on to the first record from `next` whose cells are `cells`; false when none is.
    bool Find(const std::int32_t (&cells)[WELL_CELLS]) {
        for (; next < count; ++next) {
            const std::uint8_t* record = &bytes[OPENING_BYTES + next * RECORD_BYTES];
            bool same = true;
            for (int cell = 0; cell < WELL_CELLS && same; ++cell) {
                same = cells[cell] == WireWord(record, FIRST_CELL_WORD + cell);
            }
            if (same) {
                return true;
            }
        }
        return false;
    }
};

bool AllEmpty(const std::int32_t (&cells)[WELL_CELLS]) {
    for (const std::int32_t cell : cells) {
        if (cell != EMPTY_CELL) {
            return false;
        }
    }
    return true;
}

// The cells drawn in the right-hand well, from the recorded draws: each cell quad's texture
// column and place give its value, column and storage row. Returns the number of cells drawn.
std::size_t CellDrawsOfOpponent() {
    std::size_t cells = 0;
    bool opponentWell = false;
    for (const GfxCall& call : FakeGfxCalls()) {
        if (call.kind == GfxCallKind::SET_TRANSFORM && call.args[0] == 256) {
            // The world matrix: the opponent's well stands 490 units to the right.
            opponentWell = call.matrix._41 >= 490.0F;
        }
        // A cell is the only quad 30 units wide.
        if (call.kind == GfxCallKind::DRAW_PRIMITIVE_UP && opponentWell &&
            call.vertices.size() == 20 && call.vertices[5] - call.vertices[0] == 30.0F) {
            ++cells;
        }
    }
    return cells;
}

void CheckFrame(ServerStream& stream, bool& decided) {
    const std::int32_t own = LoadOwnResult(Run().match.sharedMatch);
    Check(own == ZONE_PLAYING || own == ZONE_WON || own == ZONE_LOST,
          "the own result is 0, 1 or 2");
    Check(!decided || own != ZONE_PLAYING, "a decided result stays decided");
    decided = own != ZONE_PLAYING;
    const ZoneInfo& opponent = Run().match.sharedMatch.records[1];
    Check(opponent.zoneId == 1 && opponent.result == ZONE_PLAYING,
          "the opponent record keeps zone id 1 and result 0");
    Check(AllEmpty(opponent.cells) || stream.Find(opponent.cells),
          "the opponent cells are those of a whole record, in order");
    std::size_t filled = 0;
    for (int cell = 0; cell < WELL_CELLS; ++cell) {
        Check(Run().match.viewMatch.records[1].cells[cell] == opponent.cells[cell],
              "the frame shows the opponent cells");
        filled += opponent.cells[cell] != EMPTY_CELL ? 1 : 0;
    }
    Check(CellDrawsOfOpponent() == filled, "one cell quad drawn per filled opponent cell");
    const std::vector<GfxCall>& calls = FakeGfxCalls();
    Check(!calls.empty() && calls.front().kind == GfxCallKind::CLEAR &&
              calls.back().kind == GfxCallKind::PRESENT,
          "!calls.empty() && calls.front().kind == GfxCallKind::CLEAR &&           "
          "calls.back().kind == GfxCallKind::PRESENT");
    Check(ScriptedSent(0).size() % RECORD_BYTES == 0, "the client sends whole records");
}

// After a network cycle: when whole records have come since the last one applied, the opponent's
// cells are those of the newest, and the own result is what the receiver rule makes of the result
// before and the newest record's result, which is 2 when any of those records said 2.
void CheckCycle(const ServerStream& stream, std::size_t& applied, std::int32_t resultBefore) {
    const std::size_t received = ScriptedReceived(0);
    const std::size_t whole =
        received < OPENING_BYTES ? 0 : (received - OPENING_BYTES) / RECORD_BYTES;
    if (whole == applied) {
        return;
    }
    bool lost = false;
    for (std::size_t index = applied; index < whole; ++index) {
        const std::uint8_t* record = &stream.bytes[OPENING_BYTES + index * RECORD_BYTES];
        lost = lost || WireWord(record, RESULT_WORD) == ZONE_LOST;
    }
    const std::uint8_t* newest = &stream.bytes[OPENING_BYTES + (whole - 1) * RECORD_BYTES];
    applied = whole;
    for (int cell = 0; cell < WELL_CELLS; ++cell) {
        Check(Run().match.sharedMatch.records[1].cells[cell] ==
                  WireWord(newest, FIRST_CELL_WORD + cell),
              "the newest record taken in becomes the opponent's cells");
    }
    const std::int32_t incoming = lost ? ZONE_LOST : WireWord(newest, RESULT_WORD);
    const std::int32_t expected = incoming == ZONE_LOST  ? ZONE_WON
                                  : incoming == ZONE_WON ? ZONE_LOST
                                                         : resultBefore;
    Check(LoadOwnResult(Run().match.sharedMatch) == expected,
          "the receiver rule decides the own result");
}

// Nothing an input allocated outlives it, so that libFuzzer sees no leak to hunt for.
struct EndOfInput {
    EndOfInput() = default;
    EndOfInput(const EndOfInput&) = delete;
    EndOfInput& operator=(const EndOfInput&) = delete;
    ~EndOfInput() {
        FakeGfxClearCalls();
        FakeWindowClearCalls();
        scriptedInputCalls.clear();
        ScriptedNetReset({});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool clientReady = SetUpClient();
    Check(clientReady, "the client starts on the fakes");
    const std::vector<Arrival> script = ParseArrivals(data, size, 1);
    ScriptedNetReset(script);
    const EndOfInput end;
    const Socket server = ScriptedConnection(0);
    InitZones(Run().match.zones, Run().match.pieceDraw);
    // Time moves only by a frame's time per cycle, and the frame's pause passes none.
    ManualClock clock(ManualClock::Sleeps::KEEP_TIME);
    // The window is served between the waits, as the client serves it. A wait of no time on the
    // hand clock is one select: a silence in the script lets the match start without the start
    // word.
    const OpeningWaits waits{std::chrono::milliseconds(100),
                             [](OpeningStep) { return PumpWaitingMessages(); }};
    const OpeningOutcome opening =
        TakeOpening(server, Run().match, clock, std::chrono::milliseconds(0), waits);
    if (opening != OpeningOutcome::STARTED && opening != OpeningOutcome::START_WORD_PENDING) {
        return 0;
    }
    NetworkLink link =
        MakeNetworkLink(server, Run().match, opening == OpeningOutcome::START_WORD_PENDING);
    Run().frameClock = FrameClock{};
    SetFrameClock(Run().frameClock, clock);
    FrameLoop loop;
    StartFrameLoop(loop, Run().match.zones[0], clock);

    ServerStream stream;
    stream.bytes = DeliveredBytes(script, 0);
    stream.count = stream.bytes.size() < OPENING_BYTES
                       ? 0
                       : (stream.bytes.size() - OPENING_BYTES) / RECORD_BYTES;
    bool decided = false;
    std::size_t applied = 0; // whole records of the stream that cycles have taken in
    // Each cycle lets one arrival happen and takes in all that has come, so this many relay the
    // whole script.
    const std::size_t cycles = script.size() + stream.count + 4;
    for (std::size_t cycle = 0; cycle < cycles; ++cycle) {
        const std::int32_t resultBefore = LoadOwnResult(Run().match.sharedMatch);
        const NetworkCycleResult result = RunNetworkCycle(link);
        if (result != NetworkCycleResult::GOING_ON) {
            break;
        }
        CheckCycle(stream, applied, resultBefore);
        clock.Advance(FRAME_TIME);
        // Drawing a frame on the recording device costs as much as all the rest of a cycle, and
        // it draws every record alike; so the whole frame runs when the result changed and at the
        // end, and the other cycles run the frame's steps up to the drawing.
        const bool last = ScriptedNetFinished() || cycle + 1 == cycles;
        if (last || LoadOwnResult(Run().match.sharedMatch) != resultBefore) {
            FakeGfxClearCalls();
            Check(RunFrame(loop, Run(), clock), "no frame takes a quit message");
            CheckFrame(stream, decided);
        } else {
            RunGravity(loop, Run().match, clock);
            ComposeOwnWell(loop, Run().match);
            PublishWell(loop, Run().match);
        }
        if (last) {
            break;
        }
    }
    SetFrameClock(Run().frameClock, RealClock()); // this run's clock ends with it
    return 0;
}
