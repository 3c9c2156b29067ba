// The words between the wells during a match: which lines stand in which state of the match, and
// how a frame draws them after the banners on the recording device.
#include "client/graphics/MatchWords.h"
#include "client/graphics/RenderFrame.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "shared/ManualClock.h"
#include "shared/ZoneInfo.h"
#include "tests/client/graphics/GraphicsTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<std::string, float>>; // text and scene y of each line

Lines Shown(const MatchWords& words, std::int32_t ownResult) {
    const MatchWordLines laid = LayOutMatchWords(words, ownResult);
    Lines lines;
    for (int index = 0; index < laid.count; ++index) {
        const TextLine& line = laid.lines[index];
        EXPECT_EQ(line.x, 400.0F) << line.text;
        EXPECT_EQ(line.align, TextAlign::CENTRE) << line.text;
        EXPECT_EQ(line.scale, 1.0F) << line.text;
        EXPECT_LE(line.text.size(), 11u) << line.text; // 176 units: inside the strip of 180
        lines.emplace_back(std::string(line.text), line.y);
    }
    return lines;
}

const Lines AFTER_RESULT = {{"Enter plays", 252.0F},
                            {"again.", 218.0F},
                            {"Closing the", 170.0F},
                            {"window ends", 136.0F},
                            {"the game.", 102.0F}};

Lines Joined(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct WordsCase {
    const char* name;
    MatchWords words;
    std::int32_t ownResult;
    Lines expected;
};

class MatchWordsState : public ::testing::TestWithParam<WordsCase> {};

TEST_P(MatchWordsState, ShowsItsLinesBetweenTheWells) {
    const WordsCase& c = GetParam();
    EXPECT_EQ(Shown(c.words, c.ownResult), c.expected);
}

const Lines WAITING = {{"Waiting for", 364.0F}, {"an opponent", 328.0F}};
const Lines LEFT = {{"Opponent", 364.0F}, {"has left.", 328.0F}};

INSTANTIATE_TEST_SUITE_P(
    States, MatchWordsState,
    ::testing::Values(
        WordsCase{"PlayWithAnOpponentShowsNothing", {}, ZONE_PLAYING, {}},
        WordsCase{"AWinShowsTheWayOn", {}, ZONE_WON, AFTER_RESULT},
        WordsCase{"ALossShowsTheWayOn", {}, ZONE_LOST, AFTER_RESULT},
        WordsCase{"AnUnknownResultIsNoDecision", {}, 7, {}},
        WordsCase{"PlayingAloneSaysItWaits", {true, false}, ZONE_PLAYING, WAITING},
        WordsCase{"ALossAloneStillWaits", {true, false}, ZONE_LOST, Joined(WAITING, AFTER_RESULT)},
        WordsCase{"AWinAfterALeaveSaysSo", {false, true}, ZONE_WON, Joined(LEFT, AFTER_RESULT)},
        // A later record that says the opponent has won turns the result round; the leave is then
        // no longer the story of the match.
        WordsCase{"ALossAfterALeaveSaysNothingOfIt", {false, true}, ZONE_LOST, AFTER_RESULT}),
    [](const ::testing::TestParamInfo<WordsCase>& testCase) { return testCase.param.name; });

// The frame itself, with the glyph sheet registered.
constexpr int FONT = 4; // texture serial numbers as the fixture creates them

ManualClock handClock{ManualClock::Sleeps::KEEP_TIME};

class MatchWordsFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        device = DeviceState{};
        OpenRecordingDevice(device);
        for (const char* name : {"background", "blocks", "state", "font"}) {
            GfxTexture* texture = nullptr;
            device.d3dDevice->CreateTexture(8, 8, 1, 0, GfxFormat::FMT_A8R8G8B8,
                                            GfxPool::POOL_MANAGED, &texture);
            device.textures.emplace(name, texture);
        }
        device.viewMatrix = FixedViewMatrix();
        device.worldMatrix = IdentityMatrix();
        viewMatch.records[0] = MakeEmptyZoneInfo(0, 1, ZONE_PLAYING);
        viewMatch.records[1] = MakeEmptyZoneInfo(1, 1, ZONE_PLAYING);
        SetFrameClock(frameClock, handClock);
        handClock.Advance(std::chrono::milliseconds(5000)); // the start banner has gone
        FakeGfxClearCalls();
    }
    void TearDown() override { CloseRecordingDevice(device); }

    // The draws with the glyph sheet bound, and whether each came after the last banner's draw
    // and before the alpha test was switched off.
    struct GlyphDraws {
        std::vector<GfxCall> draws;
        bool afterBanners = true;
    };

    static GlyphDraws Glyphs() {
        GlyphDraws found;
        int bound = 0;
        bool alphaOff = false;
        for (const GfxCall& call : FakeGfxCalls()) {
            if (call.kind == GfxCallKind::SET_TEXTURE) {
                bound = call.texture;
            } else if (call.kind == GfxCallKind::SET_RENDER_STATE && call.args[0] == 15 &&
                       call.args[1] == 0) {
                alphaOff = true;
            } else if (call.kind == GfxCallKind::DRAW_PRIMITIVE_UP && bound == FONT) {
                found.draws.push_back(call);
                found.afterBanners = found.afterBanners && !alphaOff;
            } else if (call.kind == GfxCallKind::DRAW_PRIMITIVE_UP && !found.draws.empty()) {
                found.afterBanners = false; // something drawn over the words
            }
        }
        return found;
    }

    DeviceState device;
    FrameClock frameClock;
    MatchInfo viewMatch{};
};

TEST_F(MatchWordsFrame, DuringPlayWithAnOpponentNoGlyphIsDrawn) {
    RenderFrame(device, frameClock, viewMatch, MatchWords{});
    EXPECT_TRUE(Glyphs().draws.empty());
}

TEST_F(MatchWordsFrame, ADecidedFrameDrawsTheWayOnAfterTheBanners) {
    viewMatch.records[0].result = ZONE_LOST;
    RenderFrame(device, frameClock, viewMatch, MatchWords{});
    const GlyphDraws glyphs = Glyphs();
    // "Enter plays", "again.", "Closing the", "window ends", "the game.": 44 glyphs and 4 spaces.
    ASSERT_EQ(glyphs.draws.size(), 44u);
    EXPECT_TRUE(glyphs.afterBanners);
    // 'E' (cell 37: column 5 of row 2) at the left edge of the 11 cells centred on 400, the
    // line's bottom at 252, half a unit off for the pixel centres.
    EXPECT_TRUE(SameCall(
        glyphs.draws[0],
        ExpectDraw({311.5F, 252.5F, 0, 0.3125F, 0.375F, 327.5F, 252.5F, 0, 0.375F, 0.375F,
                    311.5F, 284.5F, 0, 0.3125F, 0.25F,  327.5F, 284.5F, 0, 0.375F, 0.25F})));
}

TEST_F(MatchWordsFrame, WithoutTheGlyphSheetADecidedFrameIsTheFrameWithoutWords) {
    device.textures.erase("font");
    viewMatch.records[0].result = ZONE_WON;
    RenderFrame(device, frameClock, viewMatch, MatchWords{false, true});
    std::vector<GfxCall> withoutSheet = FakeGfxCalls(); // a copy: the calls are cleared next
    FakeGfxClearCalls();
    device.worldMatrix = IdentityMatrix(); // as the first frame found it
    RenderFrame(device, frameClock, viewMatch, MatchWords{});
    const std::vector<GfxCall>& plain = FakeGfxCalls();
    ASSERT_EQ(withoutSheet.size(), plain.size());
    for (std::size_t index = 0; index < plain.size(); ++index) {
        EXPECT_TRUE(SameCall(withoutSheet[index], plain[index])) << "call " << index;
    }
}

} // namespace
