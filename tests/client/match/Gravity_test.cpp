#include "client/match/Gravity.h"

#include <gtest/gtest.h>

namespace {

struct IntervalCase {
    std::int32_t speed;
    double interval;
};

class GravityIntervalOf : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(GravityIntervalOf, UsesTheTruncatedIntegerQuotient) {
    EXPECT_EQ(GravityInterval(GetParam().speed), GetParam().interval);
}

INSTANTIATE_TEST_SUITE_P(SignedByteSpeeds, GravityIntervalOf,
                         ::testing::Values(IntervalCase{-1, 0.5}, IntervalCase{0, 0.5},
                                           IntervalCase{1, 0.5}, IntervalCase{2, -0.5},
                                           IntervalCase{3, -0.5}, IntervalCase{4, -1.5},
                                           IntervalCase{127, -62.5}, IntervalCase{-2, 1.5},
                                           IntervalCase{-3, 1.5}, IntervalCase{-4, 2.5},
                                           IntervalCase{-5, 2.5}, IntervalCase{-128, 64.5}));

} // namespace
