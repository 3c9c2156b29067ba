#include "client/rules/DrawPieceType.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {
constexpr std::time_t SOME_TIME = 1700000000;
}

TEST(DrawPieceType, SeedIsTimePlusCounterWhichWrapsAboveHundred) {
    struct Case {
        int counterBefore;
        unsigned seedOffset;
        int counterAfter;
    };
    const Case cases[] = {{0, 0, 1}, {1, 1, 2}, {57, 57, 58}, {100, 100, 101}, {101, 0, 1}};
    for (const Case& c : cases) {
        drawCounter = c.counterBefore;
        EXPECT_EQ(NextDrawSeed(SOME_TIME), static_cast<unsigned>(SOME_TIME) + c.seedOffset)
            << "counter " << c.counterBefore;
        EXPECT_EQ(drawCounter, c.counterAfter);
    }
}

TEST(DrawPieceType, HundredAndSecondDrawSeedsWithTheTimeAlone) {
    drawCounter = 0;
    for (unsigned draw = 0; draw < 101; ++draw) {
        ASSERT_EQ(NextDrawSeed(SOME_TIME), static_cast<unsigned>(SOME_TIME) + draw);
    }
    ASSERT_EQ(drawCounter, 101);
    EXPECT_EQ(NextDrawSeed(SOME_TIME), static_cast<unsigned>(SOME_TIME));
    EXPECT_EQ(drawCounter, 1);
}

TEST(DrawPieceType, SeedKeepsTheLowThirtyTwoBitsOfTheTime) {
    drawCounter = 3;
    const std::time_t farFuture = (std::time_t{1} << 32) + 5;
    EXPECT_EQ(NextDrawSeed(farFuture), 8u);
}

TEST(DrawPieceType, ReseedsTheGeneratorBeforeEveryDraw) {
    drawCounter = 101;
    const std::int32_t first = DrawPieceTypeAt(SOME_TIME);
    const int followingValue = std::rand();
    const std::int32_t second = DrawPieceTypeAt(SOME_TIME);

    std::srand(static_cast<unsigned>(SOME_TIME));
    EXPECT_EQ(first, std::rand() % 7);
    EXPECT_EQ(followingValue, std::rand());
    std::srand(static_cast<unsigned>(SOME_TIME) + 1);
    EXPECT_EQ(second, std::rand() % 7);
    EXPECT_EQ(drawCounter, 2);
}

TEST(DrawPieceType, ReturnsAPieceType) {
    drawCounter = 0;
    for (std::time_t now = SOME_TIME; now < SOME_TIME + 300; ++now) {
        const std::int32_t type = DrawPieceTypeAt(now);
        ASSERT_GE(type, 0);
        ASSERT_LE(type, 6);
    }
    const std::int32_t type = DrawPieceType();
    EXPECT_GE(type, 0);
    EXPECT_LE(type, 6);
}
