#include "client/rules/DrawPieceType.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {
constexpr std::time_t SOME_TIME = 1700000000;
}

TEST(DrawPieceType, SeedIsTimePlusCounterWhichWrapsAboveHundred) {
    PieceDraw draw;
    struct Case {
        int counterBefore;
        unsigned seedOffset;
        int counterAfter;
    };
    const Case cases[] = {{0, 0, 1}, {1, 1, 2}, {57, 57, 58}, {100, 100, 101}, {101, 0, 1}};
    for (const Case& c : cases) {
        draw.drawCounter = c.counterBefore;
        EXPECT_EQ(NextDrawSeed(draw, SOME_TIME), static_cast<unsigned>(SOME_TIME) + c.seedOffset)
            << "counter " << c.counterBefore;
        EXPECT_EQ(draw.drawCounter, c.counterAfter);
    }
}

TEST(DrawPieceType, HundredAndSecondDrawSeedsWithTheTimeAlone) {
    PieceDraw draw;
    draw.drawCounter = 0;
    for (unsigned offset = 0; offset < 101; ++offset) {
        ASSERT_EQ(NextDrawSeed(draw, SOME_TIME), static_cast<unsigned>(SOME_TIME) + offset);
    }
    ASSERT_EQ(draw.drawCounter, 101);
    EXPECT_EQ(NextDrawSeed(draw, SOME_TIME), static_cast<unsigned>(SOME_TIME));
    EXPECT_EQ(draw.drawCounter, 1);
}

TEST(DrawPieceType, SeedKeepsTheLowThirtyTwoBitsOfTheTime) {
    PieceDraw draw;
    draw.drawCounter = 3;
    const std::time_t farFuture = (std::time_t{1} << 32) + 5;
    EXPECT_EQ(NextDrawSeed(draw, farFuture), 8u);
}

namespace {

// What the C library's generator gives for the seeds 1700000000 to 1700000007: the type of a draw
// (the first number modulo 7) and, for the first seed, the second number. Which generator stands
// behind rand is the library's choice; the programs are built against two, glibc's and
// Microsoft's, told apart by the first number after srand(1).
struct GeneratorFigures {
    int firstAfterSeedOne;
    std::int32_t types[8];
    int secondOfFirstSeed;
};
constexpr GeneratorFigures GLIBC_FIGURES = {1804289383, {1, 3, 0, 6, 4, 0, 1, 2}, 626398474};
constexpr GeneratorFigures MICROSOFT_FIGURES = {41, {0, 4, 0, 3, 6, 3, 6, 2}, 1027};

const GeneratorFigures& ThisLibrarysFigures() {
    std::srand(1);
    return std::rand() == MICROSOFT_FIGURES.firstAfterSeedOne ? MICROSOFT_FIGURES : GLIBC_FIGURES;
}

} // namespace

TEST(DrawPieceType, ReseedsTheGeneratorBeforeEveryDraw) {
    PieceDraw draw;
    const GeneratorFigures& figures = ThisLibrarysFigures();
    std::srand(1);
    ASSERT_EQ(std::rand(), figures.firstAfterSeedOne) << "a generator of neither library";
    // Two draws in one second: seeds 1700000000 and 1700000001; each draw takes one number.
    draw.drawCounter = 101;
    const std::int32_t first = DrawPieceTypeAt(draw, SOME_TIME);
    const int followingValue = std::rand();
    const std::int32_t second = DrawPieceTypeAt(draw, SOME_TIME);
    EXPECT_EQ(first, figures.types[0]);
    EXPECT_EQ(followingValue, figures.secondOfFirstSeed);
    EXPECT_EQ(second, figures.types[1]);
    EXPECT_EQ(draw.drawCounter, 2);
    // A draw in each of eight seconds, with the generator run on by other calls in between: each
    // draw gives the type of its own seed.
    for (int offset = 0; offset < 8; ++offset) {
        for (int other = 0; other < 3 * offset; ++other) {
            std::rand();
        }
        draw.drawCounter = 0;
        EXPECT_EQ(DrawPieceTypeAt(draw, SOME_TIME + offset), figures.types[offset])
            << "at " << SOME_TIME + offset;
    }
}

TEST(DrawPieceType, ReturnsAPieceType) {
    PieceDraw draw;
    draw.drawCounter = 0;
    for (std::time_t now = SOME_TIME; now < SOME_TIME + 300; ++now) {
        const std::int32_t type = DrawPieceTypeAt(draw, now);
        ASSERT_GE(type, 0);
        ASSERT_LE(type, 6);
    }
    const std::int32_t type = DrawPieceType(draw);
    EXPECT_GE(type, 0);
    EXPECT_LE(type, 6);
}
