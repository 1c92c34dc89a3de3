// The plane primitives the outline tracer stands on.

#include "geometry/plane.h"

#include <gtest/gtest.h>

using namespace geometry;

TEST(Plane, OrientationAndCollinearity)
{
    const TPlanePoint a(0, 0), b(2, 0);
    EXPECT_EQ(Orientation(a, b, {1, 1}), 1);
    EXPECT_EQ(Orientation(a, b, {1, -1}), -1);
    EXPECT_EQ(Orientation(a, b, {5, 0}), 0);
    EXPECT_EQ(Orientation(b, a, {1, 1}), -1);
    EXPECT_TRUE(Collinear(a, b, {-3, 0}));
    EXPECT_FALSE(Collinear(a, b, {1, 1e-9}));
    EXPECT_DOUBLE_EQ(Distance({1, 1}, {4, 5}), 5);
}

TEST(Plane, SegmentIntersection)
{
    struct Case {
        const char *name;
        TPlanePoint a1, a2, b1, b2;
        bool meet;
        TPlanePoint at;
    };
    const Case cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {"touching at an end", {0, 0}, {2, 0}, {2, 0}, {2, 5}, true, {2, 0}},
        {"end on the other's middle", {0, 0}, {4, 0}, {1, 3}, {1, 0}, true, {1, 0}},
        {"apart", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, {}},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {}},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {}},
        {"lines meet beyond the segments", {0, 0}, {1, 1}, {3, 0}, {2, 1}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = SegmentIntersection(c.a1, c.a2, c.b1, c.b2);
        ASSERT_EQ(hit.has_value(), c.meet);
        if (hit) {
            EXPECT_DOUBLE_EQ(hit->X, c.at.X);
            EXPECT_DOUBLE_EQ(hit->Y, c.at.Y);
        }
    }
}

TEST(Plane, AreaAndPointInCurve)
{
    const TPointFArray square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_EQ(SignedArea2(square), 8);
    EXPECT_EQ(SignedArea2({{0, 0}, {0, 2}, {2, 2}, {2, 0}}), -8);

    // A U shape: the notch between its arms is outside.
    const TPointFArray u{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    struct Case {
        TPlanePoint p;
        bool inside;
    };
    const Case cases[] = {{{0.5, 2}, true}, {{1.5, 2}, false}, {{2.5, 2}, true}, {{1.5, 0.5}, true},
                          {{-1, 0.5}, false}, {{4, 0.5}, false}, {{1.5, 4}, false}};
    for (const Case &c : cases)
        EXPECT_EQ(PointInCurve(c.p, u), c.inside) << c.p.X << "," << c.p.Y;
}
