// The words of the window before a match, through RunClient against the recording window,
// graphics and input fakes, with real sockets: the test plays the server on 127.0.0.1 at the match
// port, or leaves the port closed. The words are read back from the glyph quads that the frames
// drew: each quad's texture corner names its cell of the sheet, and so its character.
#include "client/core/ClientMain.h"
#include "client/core/ClientRun.h"
#include "platform/Socket.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/RecordingGraphics.h"
#include "platform/fake/ScriptedInput.h"
#include "shared/Protocol.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/OneClientServer.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

void ScriptClose() {
    FakeWindowScriptMessage(WndMessage{WindowHandle{1}, WND_MSG_CLOSE, 0, 0});
}

bool SomethingPresented() {
    for (const GfxCall& call : FakeGfxCalls()) {
        if (call.kind == GfxCallKind::PRESENT) {
            return true;
        }
    }
    return false;
}

// The real clock, whose first reading on the main thread after a frame has been presented
// scripts the close of the window: the run then ends at its next look at the window, with the
// frame of the moment it was in drawn last.
class ClosingAfterAFrame final : public Clock {
  public:
    TimePoint Now() override {
        if (std::this_thread::get_id() == mainThread && !closed && SomethingPresented()) {
            closed = true;
            ScriptClose();
        }
        return RealClock().Now();
    }
    void Sleep(milliseconds pause) override { RealClock().Sleep(pause); }

  private:
    const std::thread::id mainThread = std::this_thread::get_id();
    bool closed = false;
};

// The lines of text of the last presented frame, top line first: each glyph quad's character from
// its (left, top) corner's texture coordinates (16 cells to a row of the sheet, 8 rows, the first
// cell the space), the glyphs of one line by their bottom edge, a space for each missing cell.
std::vector<std::string> LastFrameText() {
    std::vector<std::string> shown;
    std::map<float, std::map<float, char>, std::greater<>> frame;
    std::map<float, std::map<float, char>, std::greater<>> lastFrame;
    for (const GfxCall& call : FakeGfxCalls()) {
        if (call.kind == GfxCallKind::PRESENT) {
            lastFrame = frame;
            frame.clear();
        }
        if (call.kind != GfxCallKind::DRAW_PRIMITIVE_UP || call.vertices.size() != 20) {
            continue;
        }
        const float x = call.vertices[0];
        const float y = call.vertices[1];
        const int column = static_cast<int>(std::lround(call.vertices[13] * 16.0F));
        const int row = static_cast<int>(std::lround(call.vertices[14] * 8.0F));
        frame[y][x] = static_cast<char>(32 + row * 16 + column);
    }
    for (const auto& [y, glyphs] : lastFrame) {
        std::string line;
        float next = glyphs.begin()->first;
        for (const auto& [x, character] : glyphs) {
            for (; next + 8.0F < x; next += 16.0F) {
                line += ' ';
            }
            line += character;
            next = x + 16.0F;
        }
        shown.push_back(line);
    }
    return shown;
}

struct WordsCase {
    const char* name;
    std::optional<std::string> config; // the Config.txt, none when absent
    bool serve;                        // a server takes the client
    std::vector<std::uint8_t> sends;   // what it sends
    bool closes;                       // and then it closes the connection
    bool rematch;                      // the run was started by Enter on a result
    int status;                        // the client's exit status
    std::vector<std::string> lines;    // the last frame's words, top line first
};

void PrintTo(const WordsCase& c, std::ostream* out) {
    *out << c.name;
}

class StatusWords : public ::testing::TestWithParam<WordsCase> {
  protected:
    void SetUp() override {
        FakeWindowReset();
        FakeGfxReset();
        ResetScriptedInput();
        // Any 256 x 256 picture serves as the sheet: the words are read from the quads.
        ASSERT_TRUE(WriteBytes(folder.Path() / "image" / "font.bmp",
                               MakeUncompressedBmp(PatternPicture(256, 256, 24))));
    }
    ScratchFolder folder;
    InFolder here{folder.Path()};
};

constexpr const char* KEYS = "Enter: try again    Other keys: quit";
constexpr const char* CLOSE = "Close the window to leave.";

TEST_P(StatusWords, TheLastFrameSaysWhatTheRunWaitedForOrWhyItFailed) {
    const WordsCase& c = GetParam();
    if (c.config) {
        std::ofstream(folder.Path() / "Config.txt") << *c.config;
    }
    std::optional<OneClientServer> server;
    if (c.serve) {
        server.emplace(c.sends, c.closes);
        ASSERT_TRUE(server->Listening());
    }
    ClosingAfterAFrame clock;
    ClientRun run;
    run.rematch = c.rematch;
    EXPECT_EQ(RunClient(run, clock, milliseconds(30000)), c.status);
    EXPECT_EQ(LastFrameText(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    BeforeTheMatch, StatusWords,
    ::testing::Values(
        WordsCase{"NoConfigFile",
                  std::nullopt,
                  false,
                  {},
                  false,
                  false,
                  1,
                  {"Config.txt is missing.", "Put Config.txt beside the game, with",
                   "the server's address on its first", "line, or the word auto to search the LAN.",
                   KEYS}},
        WordsCase{"PortOutOfRange",
                  "gamebox.test:70000\n",
                  false,
                  {},
                  false,
                  false,
                  1,
                  {"The port in Config.txt is wrong.", "Config.txt: gamebox.test:70000",
                   "After the ':' write a port from 1 to", "65535, or leave it out for 3003.",
                   KEYS}},
        WordsCase{"EmptyLine",
                  " \r\n",
                  false,
                  {},
                  false,
                  false,
                  1,
                  {"Config.txt names no server.",
                   "Config.txt:", "Write the server's address on its first",
                   "line, for example 192.168.1.20, or auto.", KEYS}},
        WordsCase{"RefusedConnection",
                  "127.0.0.1\n",
                  false,
                  {},
                  false,
                  false,
                  1,
                  {"No server runs at that address.", "Config.txt: 127.0.0.1",
                   "Start the server first, then press", "Enter. Check the port in Config.txt.",
                   KEYS}},
        WordsCase{"ServerClosedBeforeTheMatch",
                  "127.0.0.1:3003\n",
                  true,
                  {},
                  true,
                  false,
                  0,
                  {"The server closed the connection.", "Config.txt: 127.0.0.1:3003",
                   "It ended before the match began.", "Start the server again, press Enter.",
                   KEYS}},
        WordsCase{"MatchRunning",
                  "127.0.0.1\n",
                  true,
                  {},
                  false,
                  false,
                  0,
                  {"Connected. A match is being played.", "Waiting for the next match...",
                   "Config.txt: 127.0.0.1", CLOSE}},
        WordsCase{"WaitingForAnOpponent",
                  "localhost\n",
                  true,
                  {0x00},
                  false,
                  false,
                  0,
                  {"Connected. Waiting for an opponent...", "The match starts when a second",
                   "player joins this server.", "Config.txt: localhost", CLOSE}},
        WordsCase{
            "WaitingForTheOpponentsEnter",
            "127.0.0.1\n",
            true,
            {0x00},
            false,
            true,
            0,
            {"Waiting for your opponent", "to press Enter too...", "Config.txt: 127.0.0.1", CLOSE}},
        WordsCase{
            "AConfigLineTooLongIsCut",
            "a-very-long-host-name-for-a-game-server.example.lan:70000\n",
            false,
            {},
            false,
            false,
            1,
            {"The port in Config.txt is wrong.", "Config.txt: a-very-long-host-name-for-a-gam...",
             "After the ':' write a port from 1 to", "65535, or leave it out for 3003.", KEYS}}),
    [](const ::testing::TestParamInfo<WordsCase>& caseInfo) {
        return std::string(caseInfo.param.name);
    });

} // namespace
