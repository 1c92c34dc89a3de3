// The leech curve of mainsails and mizzens: knots, merging, the parabolic ends
// and the sampling on a canvas and in print.

#include "sails/leech_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace sails;

namespace {

// Girth ends of a mainsail with P = 18: clew, MGL, MGM, MGU, MGT, head.
const std::vector<TLeechPoint> kMain = {
    {0.0, 6.0}, {4.4, 5.3}, {8.9, 4.1}, {13.5, 2.6}, {15.8, 1.6}, {18.0, 0.3},
};

TEST(LeechSpline, PassesThroughEveryKnot) {
    const TLeechSpline s(kMain);
    ASSERT_EQ(s.Knots().size(), kMain.size());
    for (const TLeechPoint &k : kMain)
        EXPECT_NEAR(s.WidthAt(k.height), k.width, 1e-9) << k.height;
}

// Parabolic termination (boundary types 0/0) reproduces a quadratic exactly;
// a natural or clamped end would not.
TEST(LeechSpline, EndsAreParabolicallyTerminated) {
    const auto q = [](double h) { return 5.0 + 0.1 * h - 0.02 * h * h; };
    std::vector<TLeechPoint> knots;
    for (double h : {0.0, 3.0, 7.5, 9.0, 14.0, 18.0})
        knots.push_back({h, q(h)});
    const TLeechSpline s(knots);
    for (double h = 0; h <= 18.0; h += 0.37)
        EXPECT_NEAR(s.WidthAt(h), q(h), 1e-9) << h;
}

TEST(LeechSpline, CloseKnotsAreMergedAndOrderDoesNotMatter) {
    std::vector<TLeechPoint> knots = {{18.0, 0.3}, {8.9, 4.1}, {0.0, 6.0}, {8.905, 9.9}, {0.0099, 7.0},
                                      {std::numeric_limits<double>::quiet_NaN(), 1.0}, {4.4, 5.3},
                                      {9.0, std::numeric_limits<double>::infinity()}};
    const TLeechSpline s(knots);
    ASSERT_EQ(s.Knots().size(), 4u);
    const double heights[] = {0.0, 4.4, 8.9, 18.0};
    const double widths[] = {6.0, 5.3, 4.1, 0.3};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.Knots()[i].height, heights[i]);
        EXPECT_EQ(s.Knots()[i].width, widths[i]);
    }
    // exactly 0.01 apart is not closer than 0.01
    const TLeechSpline apart(std::vector<TLeechPoint>{{0.0, 1.0}, {0.01, 1.0}, {1.0, 0.5}});
    EXPECT_EQ(apart.Knots().size(), 3u);
}

// In print there is no canvas: samples at most P/50 apart, every girth end
// among them, and the curve is no straight line between the knots.
TEST(LeechSpline, PrintSamplesAtMostAFiftiethOfPApartThroughEveryGirthEnd) {
    const double p = 18.0;
    const TLeechSpline s(kMain);
    const double step = PrintLeechStep(p);
    EXPECT_DOUBLE_EQ(step, 0.36);
    const std::vector<TLeechPoint> samples = s.Sample(step);
    ASSERT_GE(samples.size(), 51u);
    EXPECT_EQ(samples.front().height, 0.0);
    EXPECT_EQ(samples.back().height, p);
    for (size_t i = 1; i < samples.size(); ++i) {
        EXPECT_GT(samples[i].height, samples[i - 1].height);
        EXPECT_LE(samples[i].height - samples[i - 1].height, step + 1e-12);
    }
    for (const TLeechPoint &k : kMain) {
        bool found = false;
        for (const TLeechPoint &x : samples)
            found = found || (x.height == k.height && x.width == k.width);
        EXPECT_TRUE(found) << "girth end at " << k.height;
    }
    // between MGM and MGU the curve bulges out of the chord
    double worst = 0;
    for (const TLeechPoint &x : samples)
        if (x.height > 8.9 && x.height < 13.5) {
            const double chord = 4.1 + (x.height - 8.9) / (13.5 - 8.9) * (2.6 - 4.1);
            worst = std::max(worst, std::fabs(x.width - chord));
        }
    EXPECT_GT(worst, 0.01);
}

TEST(LeechSpline, CanvasSamplesEveryTwentyPixels) {
    EXPECT_DOUBLE_EQ(CanvasLeechStep(40), 0.5);
    EXPECT_EQ(CanvasLeechStep(0), 0.0);
    const TLeechSpline s(kMain);
    const auto samples = s.Sample(CanvasLeechStep(40));
    // 18 units at 0.5: 36 steps, plus the extra knots that split steps
    EXPECT_GE(samples.size(), 37u);
    EXPECT_LE(samples.size(), 37u + kMain.size());
    for (size_t i = 1; i < samples.size(); ++i)
        EXPECT_LE(samples[i].height - samples[i - 1].height, 0.5 + 1e-12);
}

TEST(LeechSpline, DegenerateInputsGiveFewSamplesAndNeverHang) {
    EXPECT_TRUE(TLeechSpline(std::vector<TLeechPoint>{}).Sample(0.1).empty());
    const TLeechSpline one(std::vector<TLeechPoint>{{3.0, 1.0}, {3.001, 2.0}});
    ASSERT_EQ(one.Sample(0.1).size(), 1u);
    EXPECT_EQ(one.WidthAt(10), 1.0);
    // a step of nothing, or not finite, or an absurd height: bounded
    const TLeechSpline s(kMain);
    for (double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e-300})
        EXPECT_LE(s.Sample(step).size(), static_cast<size_t>(TLeechSpline::kMaxSamples) + kMain.size());
    const TLeechSpline huge(std::vector<TLeechPoint>{{0, 1}, {1e300, 0}});
    EXPECT_LE(huge.Sample(PrintLeechStep(1e300)).size(), 52u);
    EXPECT_LE(huge.Sample(1e-3).size(), static_cast<size_t>(TLeechSpline::kMaxSamples) + 2);
}

} // namespace
