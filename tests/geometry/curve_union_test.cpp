// The outline of overlapping closed curves: the basic cases, curves given either
// way round, degenerate curves, shared edges and crossings, and a random batch
// that must end with sound outlines.

#include "geometry/curve_union.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace geometry;

namespace {

TPointFArray Rect(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TPointFArray Reversed(TPointFArray c)
{
    std::reverse(c.begin(), c.end());
    return c;
}

std::string Text(const TCCArray &outlines)
{
    std::string s;
    for (const TPointFArray &o : outlines) {
        s += "[";
        for (const TPointF &p : o)
            s += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
        s += "]";
    }
    return s;
}

} // namespace

TEST(UnionOutline, Cases)
{
    struct Case {
        const char *name;
        TCCArray curves;
        TCCArray expected;
    };
    const Case cases[] = {
        {"single square", {Rect(0, 0, 2, 2)}, {Rect(0, 0, 2, 2)}},
        {"single square given clockwise from another corner",
         {{{2, 2}, {2, 0}, {0, 0}, {0, 2}}},
         {Rect(0, 0, 2, 2)}},
        {"two overlapping squares",
         {Rect(0, 0, 2, 2), Rect(1, 1, 3, 3)},
         {{{0, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 2}, {0, 2}}}},
        {"two overlapping squares, the upper one first and clockwise",
         {Reversed(Rect(1, 1, 3, 3)), Rect(0, 0, 2, 2)},
         {{{0, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 2}, {0, 2}}}},
        {"square inside another", {Rect(1, 1, 2, 2), Rect(0, 0, 3, 3)}, {Rect(0, 0, 3, 3)}},
        {"two disjoint squares", {Rect(5, 0, 6, 1), Rect(0, 0, 1, 1)}, {Rect(0, 0, 1, 1), Rect(5, 0, 6, 1)}},
        {"cross of two bars",
         {Rect(0, 1, 3, 2), Rect(1, 0, 2, 3)},
         {{{1, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 1}, {1, 1}}}},
        {"squares sharing an edge",
         {Rect(0, 0, 1, 1), Rect(1, 0, 2, 1)},
         {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}}},
        {"degenerate curves are left out",
         {{{0, 0}, {5, 5}}, {{0, 0}, {1, 1}, {2, 2}}, {{-1, -1}, {-1, -1}, {-1, -1}}, Rect(0, 0, 1, 1), {}},
         {Rect(0, 0, 1, 1)}},
        {"repeated points are merged", {{{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}}}, {Rect(0, 0, 1, 1)}},
        {"only degenerate curves", {{{0, 0}, {1, 0}}, {{3, 3}, {4, 4}, {5, 5}}}, {}},
        {"not a number", {{{0, 0}, {std::nanf(""), 0}, {1, 1}}}, {}},
        {"triangle over a square's top edge",
         {Rect(0, 0, 4, 2), {{1, 1}, {3, 1}, {2, 4}}},
         {{{0, 0}, {4, 0}, {4, 2}, {2.6666667f, 2}, {2, 4}, {1.3333334f, 2}, {0, 2}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TCCArray result = UnionOutline(c.curves);
        ASSERT_EQ(result.size(), c.expected.size()) << Text(result);
        for (size_t i = 0; i < result.size(); ++i) {
            ASSERT_EQ(result[i].size(), c.expected[i].size()) << Text(result);
            for (size_t k = 0; k < result[i].size(); ++k) {
                EXPECT_FLOAT_EQ(result[i][k].X, c.expected[i][k].X) << Text(result);
                EXPECT_FLOAT_EQ(result[i][k].Y, c.expected[i][k].Y) << Text(result);
            }
        }
    }
}

TEST(UnionOutline, AppendsToWhatTheResultHolds)
{
    TCCArray result{Rect(9, 9, 10, 10)};
    UnionOutline({Rect(0, 0, 1, 1)}, result);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], Rect(9, 9, 10, 10));
    EXPECT_EQ(result[1], Rect(0, 0, 1, 1));
}

// Sections of a hull drawn over each other: random star-shaped curves around a
// few centres, either way round. However they overlap, tracing ends, and every
// outline is counter-clockwise, starts at its lowest (then leftmost) vertex,
// contains every point a curve covers, and has no more area than all of them.
TEST(UnionOutline, RandomOverlapsEndWithSoundOutlines)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        TCCArray curves;
        const int count = 1 + int(unit(random) * 6);
        double total = 0, largest = 0;
        for (int n = 0; n < count; ++n) {
            const float cx = unit(random) * 10, cy = unit(random) * 10;
            const int corners = 3 + int(unit(random) * 8);
            TPointFArray c;
            for (int k = 0; k < corners; ++k) {
                const double angle = 2 * 3.14159265358979 * (k + 0.8 * unit(random)) / corners;
                const float r = 1 + unit(random) * 4;
                c.push_back({cx + r * float(std::cos(angle)), cy + r * float(std::sin(angle))});
            }
            if (unit(random) < 0.5f)
                c = Reversed(c);
            const double area = std::fabs(SignedArea2(c)) / 2;
            total += area;
            largest = std::max(largest, area);
            curves.push_back(c);
        }
        const TCCArray result = UnionOutline(curves);
        ASSERT_FALSE(result.empty());
        double covered = 0;
        for (const TPointFArray &o : result) {
            ASSERT_GE(o.size(), 3u);
            EXPECT_GT(SignedArea2(o), 0) << Text({o});
            EXPECT_FALSE(o.front() == o.back());
            for (const TPointF &p : o)
                EXPECT_TRUE(p.Y > o.front().Y || (p.Y == o.front().Y && p.X >= o.front().X)) << Text({o});
            covered += SignedArea2(o) / 2;
        }
        EXPECT_GE(covered, largest * (1 - 1e-5));
        EXPECT_LE(covered, total * (1 + 1e-5));

        // Every point a curve covers lies inside an outline.
        int missed = 0;
        for (int gx = 0; gx < 60; ++gx)
            for (int gy = 0; gy < 60; ++gy) {
                const TPlanePoint p(-5 + gx * 0.3337, -5 + gy * 0.3337);
                const auto inside = [&](const TPointFArray &c) { return PointInCurve(p, c); };
                if (std::any_of(curves.begin(), curves.end(), inside) &&
                    std::none_of(result.begin(), result.end(), inside))
                    ++missed;
            }
        EXPECT_EQ(missed, 0) << Text(result);
    }
}
