#pragma once
// Plane-geometry primitives: orientation, collinearity, segment intersection,
// distance. Points are single-precision pairs as the drawings keep them; every
// computation runs in double precision.

#include <optional>
#include <vector>

namespace geometry {

struct TPointF {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TPointF &, const TPointF &) = default;
};

// A closed curve: the last point connects back to the first.
using TPointFArray = std::vector<TPointF>;
using TCCArray = std::vector<TPointFArray>;

// A point in double precision, used inside the computations.
struct TPlanePoint {
    double X = 0;
    double Y = 0;
    TPlanePoint() = default;
    TPlanePoint(double x, double y) : X(x), Y(y) {}
    TPlanePoint(const TPointF &p) : X(p.X), Y(p.Y) {}
    friend bool operator==(const TPlanePoint &, const TPlanePoint &) = default;
};

// Sign of (b - a) x (p - a): +1 when p lies left of the directed line a -> b,
// -1 right of it, 0 on it.
int Orientation(const TPlanePoint &a, const TPlanePoint &b, const TPlanePoint &p);
bool Collinear(const TPlanePoint &a, const TPlanePoint &b, const TPlanePoint &c);
double Distance(const TPlanePoint &a, const TPlanePoint &b);
// The point where segments a1-a2 and b1-b2 meet (end points included); none when
// they do not meet or are parallel (collinear overlaps give none as well).
std::optional<TPlanePoint> SegmentIntersection(const TPlanePoint &a1, const TPlanePoint &a2,
                                               const TPlanePoint &b1, const TPlanePoint &b2);
// Twice the signed area: positive for a counter-clockwise curve.
double SignedArea2(const TPointFArray &curve);
// Even-odd rule: a ray from p towards +X crosses the curve's edges an odd number
// of times.
bool PointInCurve(const TPlanePoint &p, const TPointFArray &curve);

} // namespace geometry
