#include "core/numeric.h"

#include "../qt_printers.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

struct RoundCase {
    int scale;
    double x;
    double expected;
};

void PrintTo(const RoundCase &c, std::ostream *os) { *os << "scale " << c.scale << ", " << NumberText(c.x); }

class DecimalCeilingTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(DecimalCeilingTest, RoundsAwayFromZeroUnlessWithinTolerance) {
    const RoundCase c = GetParam();
    EXPECT_DOUBLE_EQ(numeric::DecimalCeiling(c.scale, c.x), c.expected) << "scale " << c.scale << " x " << c.x;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalCeilingTest,
    ::testing::Values(
        // a remainder above 0.009 of a unit moves one unit away from zero
        RoundCase{3, 2.0004, 2.001}, RoundCase{2, 1.2305, 1.24}, RoundCase{2, -1.2311, -1.24},
        // within 0.009 of a unit the value is cut
        RoundCase{3, 2.000005, 2.0}, RoundCase{2, 1.23004, 1.23}, RoundCase{2, -1.23009, -1.23},
        // values already on the scale stay, although their binary form is a hair off
        RoundCase{3, 2.001, 2.001}, RoundCase{2, 0.29, 0.29}, RoundCase{2, 1.13, 1.13}, RoundCase{3, 12.345, 12.345},
        RoundCase{0, 7.0, 7.0}, RoundCase{0, 7.2, 8.0}, RoundCase{0, -7.2, -8.0}, RoundCase{0, 0.005, 0.0},
        RoundCase{1, 9.99, 10.0}, RoundCase{4, 1.02530, 1.0253}, RoundCase{2, 0.0, 0.0}));

TEST(DecimalCeiling, NeverGivesNegativeZeroAndPassesNonFiniteThrough) {
    EXPECT_FALSE(std::signbit(numeric::DecimalCeiling(2, -0.00001)));
    EXPECT_TRUE(std::isnan(numeric::DecimalCeiling(2, std::nan(""))));
    EXPECT_TRUE(std::isinf(numeric::DecimalCeiling(2, INFINITY)));
}

TEST(Rounding, HalfAwayFromZeroTreatsDecimalTiesAsTies) {
    // 1.005 and 2.675 are a little below the tie in binary; the decimal tie counts
    EXPECT_DOUBLE_EQ(numeric::RoundHalfAwayFromZero(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(numeric::RoundHalfAwayFromZero(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(numeric::RoundHalfAwayFromZero(-2.5, 0), -3.0);
    EXPECT_DOUBLE_EQ(numeric::RoundHalfAwayFromZero(12.3456, 3), 12.346);
    EXPECT_DOUBLE_EQ(numeric::RoundHalfAwayFromZero(12.3454, 3), 12.345);
    // SPL x 1.02 as the older-rules conversion computes it
    EXPECT_DOUBLE_EQ(numeric::RoundHalfAwayFromZero(5.125 * 1.02, 3), 5.228);
}

TEST(Rounding, HalfToEvenPicksTheEvenNeighbour) {
    EXPECT_DOUBLE_EQ(numeric::RoundHalfToEven(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(numeric::RoundHalfToEven(0.135, 2), 0.14);
    EXPECT_DOUBLE_EQ(numeric::RoundHalfToEven(2.5, 0), 2.0);
    EXPECT_DOUBLE_EQ(numeric::RoundHalfToEven(3.5, 0), 4.0);
    EXPECT_DOUBLE_EQ(numeric::RoundHalfToEven(-2.5, 0), -2.0);
    EXPECT_DOUBLE_EQ(numeric::RoundHalfToEven(109.5, 0), 110.0);
    EXPECT_DOUBLE_EQ(numeric::RoundHalfToEven(1.2349, 2), 1.23);
}

} // namespace
