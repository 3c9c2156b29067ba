// RenderFrame against the recording device: the call sequence of a frame, the placement of both
// wells and their cells, the banners, and the start banner's clock advanced by hand.
#include "client/graphics/RenderFrame.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/graphics/Textures.h"
#include "shared/ManualClock.h"
#include "shared/ZoneInfo.h"
#include "tests/client/graphics/GraphicsTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int BACKGROUND = 1; // texture serial numbers as the fixture creates them
constexpr int BLOCKS = 2;
constexpr int STATE = 3;

// The frame clock, moved on by hand.
ManualClock handClock{ManualClock::Sleeps::KEEP_TIME};

void AdvanceMs(std::int64_t milliseconds) {
    handClock.Advance(std::chrono::milliseconds(milliseconds));
}

std::vector<float> Floats(const QuadVertex (&quad)[4]) {
    std::vector<float> floats;
    for (const QuadVertex& vertex : quad) {
        floats.insert(floats.end(), {vertex.x, vertex.y, vertex.z, vertex.u, vertex.v});
    }
    return floats;
}

class RenderFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device = DeviceState{};
        OpenRecordingDevice(device);
        for (const char* name : {"background", "blocks", "state"}) {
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
        FakeGfxClearCalls();
    }
    void TearDown() override { CloseRecordingDevice(device); }

    // A frame drawn after the start banner's four seconds.
    DeviceState device;
    FrameClock frameClock; // the start banner's clock
    MatchInfo viewMatch{};

    void RenderLaterFrame() {
        AdvanceMs(5000);
        RenderFrame(device, frameClock, viewMatch);
    }

    // The calls from the first draw on (after the states every frame sets), up to the switching
    // off of the alpha test.
    static std::vector<GfxCall> DrawingCalls() {
        const std::vector<GfxCall>& calls = FakeGfxCalls();
        std::vector<GfxCall> drawing;
        bool inside = false;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].kind == GfxCallKind::SET_RENDER_STATE && calls[i].args[0] == 24) {
                inside = true; // ALPHAREF, the last state set before drawing
                continue;
            }
            if (calls[i].kind == GfxCallKind::SET_RENDER_STATE && calls[i].args[0] == 15 &&
                calls[i].args[1] == 0) {
                break;
            }
            if (inside) {
                drawing.push_back(calls[i]);
            }
        }
        return drawing;
    }

    static int CountDraws(int texture) {
        int count = 0;
        int bound = 0;
        for (const GfxCall& call : FakeGfxCalls()) {
            if (call.kind == GfxCallKind::SET_TEXTURE) {
                bound = call.texture;
            }
            if (call.kind == GfxCallKind::DRAW_PRIMITIVE_UP && bound == texture) {
                ++count;
            }
        }
        return count;
    }
};

void ExpectCalls(const std::vector<GfxCall>& actual, const std::vector<GfxCall>& expected) {
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        same = SameCall(actual[i], expected[i]);
    }
    EXPECT_TRUE(same) << DescribeCalls(actual, expected);
}

std::vector<GfxCall> WellBackground(float x) {
    return {ExpectTransform(GfxTransformState::TS_WORLD, Translation(x, 0)),
            ExpectSetTexture(BACKGROUND), ExpectDraw(Floats(backgroundQuad)),
            ExpectTransform(GfxTransformState::TS_WORLD, Translation(x + 5, 5))};
}

std::vector<GfxCall> Banner(const QuadVertex (&quad)[4], float x) {
    return {ExpectTransform(GfxTransformState::TS_WORLD, Translation(x, 300)),
            ExpectSetTexture(STATE), ExpectDraw(Floats(quad))};
}

std::vector<GfxCall> Join(std::initializer_list<std::vector<GfxCall>> parts) {
    std::vector<GfxCall> joined;
    for (const std::vector<GfxCall>& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// Two empty wells after the first four seconds: only the two backgrounds between the fixed
// states of every frame.
TEST_F(RenderFrameTest, EmptyWellsFrameIsTheFullSequence) {
    device.worldMatrix = Translation(7, 8); // whatever the last frame left
    RenderLaterFrame();
    GfxCall clear = ExpectCall(GfxCallKind::CLEAR, {0, 3, 0x00141414, 0});
    clear.z = 1.0F;
    std::vector<GfxCall> expected = Join({
        {clear, ExpectCall(GfxCallKind::BEGIN_SCENE, {}),
         ExpectTransform(GfxTransformState::TS_VIEW, FixedViewMatrix()),
         ExpectTransform(GfxTransformState::TS_WORLD, Translation(7, 8)),
         ExpectCall(GfxCallKind::SET_FVF, {0x102}),
         ExpectCall(GfxCallKind::SET_SAMPLER_STATE, {0, 5, 2}),
         ExpectCall(GfxCallKind::SET_SAMPLER_STATE, {0, 6, 2}),
         ExpectCall(GfxCallKind::SET_SAMPLER_STATE, {0, 7, 2}),
         ExpectRenderState(GfxRenderState::RS_ALPHATESTENABLE, 1),
         ExpectRenderState(GfxRenderState::RS_ALPHAFUNC, 5),
         ExpectRenderState(GfxRenderState::RS_ALPHAREF, 1)},
        WellBackground(0),
        WellBackground(490),
        {ExpectRenderState(GfxRenderState::RS_ALPHATESTENABLE, 0),
         ExpectCall(GfxCallKind::END_SCENE, {}), ExpectCall(GfxCallKind::PRESENT, {0, 0, 0, 0})},
    });
    ExpectCalls(FakeGfxCalls(), expected);
}

std::vector<float> CellQuad(float value, float column, float row) {
    float u = value * 0.125F;
    float x = 30 * column;
    float y = 30 * row;
    return {x, y,      0, u, 1, x + 30, y,      0, u + 0.125F, 1,
            x, y + 30, 0, u, 0, x + 30, y + 30, 0, u + 0.125F, 0};
}

// Storage row 0 is the bottom row; within a row the columns go left to right; EMPTY_CELL is not
// drawn; a cell shows column t of the eight of "blocks".
TEST_F(RenderFrameTest, CellsAreDrawnBottomRowFirstWithTheirColumnOfBlocks) {
    ZoneInfo& own = viewMatch.records[0];
    own.cells[0 * 10 + 9] = 6;  // bottom row, right column
    own.cells[0 * 10 + 0] = 0;  // bottom row, left column
    own.cells[19 * 10 + 4] = 3; // top row
    own.cells[5 * 10 + 5] = EMPTY_CELL;
    viewMatch.records[1].cells[2 * 10 + 1] = 5;
    RenderLaterFrame();
    std::vector<GfxCall> expected = Join({
        WellBackground(0),
        {ExpectSetTexture(BLOCKS), ExpectDraw(CellQuad(0, 0, 0))},
        {ExpectSetTexture(BLOCKS), ExpectDraw(CellQuad(6, 9, 0))},
        {ExpectSetTexture(BLOCKS), ExpectDraw(CellQuad(3, 4, 19))},
        WellBackground(490),
        {ExpectSetTexture(BLOCKS), ExpectDraw(CellQuad(5, 1, 2))},
    });
    ExpectCalls(DrawingCalls(), expected);
}

TEST_F(RenderFrameTest, FullWellsDrawEveryCell) {
    for (ZoneInfo& record : viewMatch.records) {
        for (std::int32_t& cell : record.cells) {
            cell = 2;
        }
    }
    RenderLaterFrame();
    EXPECT_EQ(CountDraws(BLOCKS), 400);
    EXPECT_EQ(CountDraws(BACKGROUND), 2);
    EXPECT_EQ(CountDraws(STATE), 0);
}

// The record with zone id 0 goes left, 1 right, any other id is not drawn.
TEST_F(RenderFrameTest, ZoneIdsDecidePlacement) {
    struct Case {
        std::int32_t first;
        std::int32_t second;
        std::vector<float> placements; // x of each well drawn, in order
    };
    const Case cases[] = {
        {0, 1, {0, 490}}, {1, 0, {490, 0}}, {2, 1, {490}}, {0, -1, {0}}, {7, 7, {}}};
    for (const Case& c : cases) {
        SetUp();
        viewMatch.records[0].zoneId = c.first;
        viewMatch.records[1].zoneId = c.second;
        RenderLaterFrame();
        std::vector<float> placements;
        std::vector<GfxCall> drawing = DrawingCalls();
        for (std::size_t i = 0; i + 1 < drawing.size(); ++i) {
            if (drawing[i + 1].kind == GfxCallKind::SET_TEXTURE &&
                drawing[i + 1].texture == BACKGROUND) {
                placements.push_back(drawing[i].matrix._41);
            }
        }
        EXPECT_EQ(placements, c.placements) << "zone ids " << c.first << ", " << c.second;
    }
}

TEST_F(RenderFrameTest, ResultBannersMarkWinnerAndLoser) {
    struct Case {
        std::int32_t ownResult;
        std::vector<GfxCall> banners;
    };
    const Case cases[] = {
        {ZONE_PLAYING, {}},
        {ZONE_WON, Join({Banner(winnerBannerQuad, 25), Banner(loserBannerQuad, 525)})},
        {ZONE_LOST, Join({Banner(loserBannerQuad, 25), Banner(winnerBannerQuad, 525)})},
        {3, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        viewMatch.records[0].result = c.ownResult;
        viewMatch.records[1].result = ZONE_LOST; // not read: the own result decides
        RenderLaterFrame();
        ExpectCalls(DrawingCalls(), Join({WellBackground(0), WellBackground(490), c.banners}));
    }
}

// The first frame's interval reaches back to the moment the clock was handed over; the banner goes
// in the first frame whose clock update brings the sum to 4.0 seconds, and never comes back.
TEST_F(RenderFrameTest, StartBannerShowsUntilFourSecondsSinceTheStart) {
    struct Frame {
        std::int64_t ticksSincePrevious;
        bool banner;
    };
    const Frame frames[] = {{1000, true}, {1000, true}, {1000, true},
                            {750, true},  {250, false}, {15, false}};
    std::int64_t at = 0;
    for (const Frame& frame : frames) {
        AdvanceMs(frame.ticksSincePrevious);
        at += frame.ticksSincePrevious;
        FakeGfxClearCalls();
        RenderFrame(device, frameClock, viewMatch);
        EXPECT_EQ(CountDraws(STATE), frame.banner ? 1 : 0) << "at " << at << " ms";
    }
    EXPECT_FALSE(frameClock.startBannerShown);
    EXPECT_FLOAT_EQ(frameClock.elapsedSeconds, 4.015F);
}

TEST_F(RenderFrameTest, FirstFrameFourSecondsAfterTheHandOverShowsNoStartBanner) {
    AdvanceMs(4000);
    RenderFrame(device, frameClock, viewMatch);
    EXPECT_EQ(CountDraws(STATE), 0);
    EXPECT_FALSE(frameClock.startBannerShown);
}

// The client hands the clock over just before its first frame: the time before (the wait for the
// other player) does not count, and a banner that has gone stays gone.
TEST_F(RenderFrameTest, HandingTheClockOverStartsTheFourSecondsAgain) {
    struct Case {
        std::int64_t ticksBeforeHandOver;
        std::int64_t ticksAfterHandOver;
        bool banner;
    };
    const Case cases[] = {{3000, 3500, true}, {20000, 3900, true}, {20000, 4000, false}};
    for (const Case& c : cases) {
        frameClock.startBannerShown = true;
        AdvanceMs(c.ticksBeforeHandOver);
        SetFrameClock(frameClock, handClock);
        AdvanceMs(c.ticksAfterHandOver);
        FakeGfxClearCalls();
        RenderFrame(device, frameClock, viewMatch);
        EXPECT_EQ(CountDraws(STATE), c.banner ? 1 : 0)
            << c.ticksBeforeHandOver << " ticks before, " << c.ticksAfterHandOver << " after";
    }
    SetFrameClock(frameClock, handClock);
    AdvanceMs(15);
    FakeGfxClearCalls();
    RenderFrame(device, frameClock, viewMatch);
    EXPECT_EQ(CountDraws(STATE), 0) << "a banner that has gone comes back";
}

// Time between the clock update's two readings is not counted, as the second reading starts the
// next interval.
TEST_F(RenderFrameTest, ClockUpdateReadsTheCounterAgainAfterTheSum) {
    // A second passes with every reading.
    ManualClock stepping{ManualClock::Sleeps::KEEP_TIME};
    const Clock::TimePoint start = stepping.Now();
    stepping.StepEachReading(std::chrono::seconds(1));
    SetFrameClock(frameClock, stepping); // reads start
    frameClock.elapsedSeconds = 0.0F;
    RenderFrame(device, frameClock, viewMatch); // reads start + 1 s (adds 1 s), then start + 2 s
    RenderFrame(device, frameClock, viewMatch); // reads start + 3 s (adds 1 s), then start + 4 s
    EXPECT_EQ(frameClock.elapsedSeconds, 2.0F);
    EXPECT_EQ(frameClock.lastFrameTime, start + std::chrono::seconds(4));
    SetFrameClock(frameClock, handClock); // the stepping clock ends with this test
}

TEST_F(RenderFrameTest, StartBannerComesUnderTheResultBannerWhenDecidedEarly) {
    viewMatch.records[0].result = ZONE_WON;
    AdvanceMs(100);
    RenderFrame(device, frameClock, viewMatch);
    ExpectCalls(DrawingCalls(),
                Join({WellBackground(0), WellBackground(490), Banner(startBannerQuad, 25),
                      Banner(winnerBannerQuad, 25), Banner(loserBannerQuad, 525)}));
}

TEST_F(RenderFrameTest, NameWithoutTextureDrawsWithNoTextureBound) {
    device.textures["background"] = nullptr;
    RenderLaterFrame();
    std::vector<GfxCall> drawing = DrawingCalls();
    ASSERT_GE(drawing.size(), 2U);
    EXPECT_TRUE(SameCall(drawing[1], ExpectSetTexture(0))) << DescribeGfxCall(drawing[1]);
    EXPECT_EQ(FakeGfxCalls().back().kind, GfxCallKind::PRESENT);
}

// A quad as it lands in the 800 x 600 client area: its pixel rectangle (origin at the top-left
// corner, y downwards), whether its corners are that rectangle's four corners, the texture it
// shows, and the texture coordinates at its top-left and bottom-right pixel corners.
struct ScreenQuad {
    bool rectangle;
    float left;
    float top;
    float right;
    float bottom;
    int texture;
    float uTopLeft;
    float vTopLeft;
    float uBottomRight;
    float vBottomRight;
};

// The point (x, y, z, 1) times the matrix, as the device multiplies a row vector.
std::array<float, 4> Times(const std::array<float, 4>& p, const Matrix& m) {
    return {p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + p[3] * m._41,
            p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + p[3] * m._42,
            p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + p[3] * m._43,
            p[0] * m._14 + p[1] * m._24 + p[2] * m._34 + p[3] * m._44};
}

// Every quad the recorded calls drew, put through the world, view and projection matrices that
// were set when it was drawn and the device's mapping of clip space onto the client area.
std::vector<ScreenQuad> QuadsOnTheScreen(const std::vector<GfxCall>& calls) {
    Matrix world = IdentityMatrix();
    Matrix view = IdentityMatrix();
    Matrix projection = IdentityMatrix();
    int texture = 0;
    std::vector<ScreenQuad> quads;
    for (const GfxCall& call : calls) {
        if (call.kind == GfxCallKind::SET_TRANSFORM) {
            Matrix& set = call.args[0] == 2 ? view : call.args[0] == 3 ? projection : world;
            set = call.matrix;
        }
        texture = call.kind == GfxCallKind::SET_TEXTURE ? call.texture : texture;
        if (call.kind != GfxCallKind::DRAW_PRIMITIVE_UP || call.vertices.size() != 20) {
            continue;
        }
        std::array<std::array<float, 4>, 4> corners{}; // x, y in pixels, u, v
        for (std::size_t vertex = 0; vertex < 4; ++vertex) {
            const float* v = &call.vertices[vertex * 5];
            const std::array<float, 4> clip =
                Times(Times(Times({v[0], v[1], v[2], 1}, world), view), projection);
            corners[vertex] = {(clip[0] / clip[3] + 1) * 400, (1 - clip[1] / clip[3]) * 300, v[3],
                               v[4]};
        }
        const auto byX = [](const auto& a, const auto& b) { return a[0] < b[0]; };
        const auto byY = [](const auto& a, const auto& b) { return a[1] < b[1]; };
        ScreenQuad quad{false,
                        (*std::min_element(corners.begin(), corners.end(), byX))[0],
                        (*std::min_element(corners.begin(), corners.end(), byY))[1],
                        (*std::max_element(corners.begin(), corners.end(), byX))[0],
                        (*std::max_element(corners.begin(), corners.end(), byY))[1],
                        texture,
                        0,
                        0,
                        0,
                        0};
        // The corner nearest each of the rectangle's corners gives its texture coordinates.
        const auto nearest = [&corners](float x, float y) {
            return *std::min_element(corners.begin(), corners.end(), [x, y](auto& a, auto& b) {
                return std::abs(a[0] - x) + std::abs(a[1] - y) <
                       std::abs(b[0] - x) + std::abs(b[1] - y);
            });
        };
        const std::array<float, 4> topLeft = nearest(quad.left, quad.top);
        const std::array<float, 4> bottomRight = nearest(quad.right, quad.bottom);
        quad.uTopLeft = topLeft[2];
        quad.vTopLeft = topLeft[3];
        quad.uBottomRight = bottomRight[2];
        quad.vBottomRight = bottomRight[3];
        const auto at = [](float a, float b) { return std::abs(a - b) < 0.01F; };
        int cornersMet = 0; // a bit for each corner of the rectangle that a vertex stands on
        for (const std::array<float, 4>& corner : corners) {
            const bool left = at(corner[0], quad.left);
            const bool top = at(corner[1], quad.top);
            const bool onCorner =
                (left || at(corner[0], quad.right)) && (top || at(corner[1], quad.bottom));
            cornersMet |= onCorner ? 1 << ((left ? 0 : 1) + (top ? 0 : 2)) : 0;
        }
        quad.rectangle = cornersMet == 0xF;
        quads.push_back(quad);
    }
    return quads;
}

// Where each quad of a frame lands, with the projection the scene gives the device: the own well
// at the left edge and the opponent's at the right, both the window's full height; a cell 5
// pixels in from its well's bottom-left corner, showing its column of "blocks"; the banners over
// the middle of each well, upright, each showing its band of "state" (start on top, winner in the
// middle, loser at the bottom).
TEST_F(RenderFrameTest, QuadsLandWhereTheLayoutPutsThemOnTheScreen) {
    viewMatch.records[0].result = ZONE_WON;
    viewMatch.records[0].cells[0] = 3;  // bottom row, left column
    viewMatch.records[1].cells[11] = 6; // second row from the bottom, second column
    ApplySceneStates(*device.d3dDevice);
    AdvanceMs(100);
    RenderFrame(device, frameClock, viewMatch);
    const ScreenQuad expected[] = {
        {true, 0, 0, 310, 600, BACKGROUND, 0, 0, 1, 1},
        {true, 5, 565, 35, 595, BLOCKS, 0.375F, 0, 0.5F, 1},
        {true, 490, 0, 800, 600, BACKGROUND, 0, 0, 1, 1},
        {true, 525, 535, 555, 565, BLOCKS, 0.75F, 0, 0.875F, 1},
        {true, 25, 172, 281, 300, STATE, 0, 0, 1, 0.33F},
        {true, 25, 172, 281, 300, STATE, 0, 0.33F, 1, 0.66F},
        {true, 525, 172, 781, 300, STATE, 0, 0.66F, 1, 1},
    };
    const std::vector<ScreenQuad> quads = QuadsOnTheScreen(FakeGfxCalls());
    ASSERT_EQ(quads.size(), std::size(expected));
    for (std::size_t i = 0; i < quads.size(); ++i) {
        SCOPED_TRACE("quad " + std::to_string(i));
        const ScreenQuad& got = quads[i];
        const ScreenQuad& want = expected[i];
        EXPECT_EQ(got.rectangle, want.rectangle);
        // A hundredth of a pixel: the device's arithmetic is in 32-bit floats.
        EXPECT_NEAR(got.left, want.left, 0.01F);
        EXPECT_NEAR(got.top, want.top, 0.01F);
        EXPECT_NEAR(got.right, want.right, 0.01F);
        EXPECT_NEAR(got.bottom, want.bottom, 0.01F);
        EXPECT_EQ(got.texture, want.texture);
        EXPECT_FLOAT_EQ(got.uTopLeft, want.uTopLeft);
        EXPECT_FLOAT_EQ(got.vTopLeft, want.vTopLeft);
        EXPECT_FLOAT_EQ(got.uBottomRight, want.uBottomRight);
        EXPECT_FLOAT_EQ(got.vBottomRight, want.vBottomRight);
    }
}

} // namespace
