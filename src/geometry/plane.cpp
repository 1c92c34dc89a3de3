/*
 * Plane-geometry primitives in double precision, built on a single cross product. Orientation and
 * Collinear read only its sign, so they are exact only as far as the doubles are.
 * SegmentIntersection solves both segments' parameters with the same cross products. SignedArea2
 * and PointInCurve treat a point list as closed, joining the last point back to the first.
 */
#include "geometry/plane.h"

#include <cmath>

namespace geometry {

namespace {
// The z component of (b - a) x (p - a). With a = (0,0), b = (1,0) and p = (0,1) it gives 1*1 - 0*0
// = 1, so p lies to the left.
double Cross(const TPlanePoint &a, const TPlanePoint &b, const TPlanePoint &p)
{
    return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
}
} // namespace

int Orientation(const TPlanePoint &a, const TPlanePoint &b, const TPlanePoint &p)
{
    const double c = Cross(a, b, p);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

bool Collinear(const TPlanePoint &a, const TPlanePoint &b, const TPlanePoint &c)
{
    return Orientation(a, b, c) == 0;
}

double Distance(const TPlanePoint &a, const TPlanePoint &b)
{
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

std::optional<TPlanePoint> SegmentIntersection(const TPlanePoint &a1, const TPlanePoint &a2,
                                               const TPlanePoint &b1, const TPlanePoint &b2)
{
    const double rx = a2.X - a1.X, ry = a2.Y - a1.Y;
    const double sx = b2.X - b1.X, sy = b2.Y - b1.Y;
    // Zero when the two directions are parallel, collinear ones included; dividing by it would
    // give infinities.
    const double denom = rx * sy - ry * sx;
    if (denom == 0)
        return std::nullopt;
    const double qx = b1.X - a1.X, qy = b1.Y - a1.Y;
    // t runs along a1-a2 and u along b1-b2. With a = (0,0)-(2,0) and b = (1,-1)-(1,1): denom = 4,
    // q = (1,-1), t = 2/4 and u = 2/4, which gives (1,0).
    const double t = (qx * sy - qy * sx) / denom;
    const double u = (qx * ry - qy * rx) / denom;
    if (t < 0 || t > 1 || u < 0 || u > 1)
        return std::nullopt;
    // End points are returned exactly, so a vertex met by another curve stays that vertex.
    if (u == 0)
        return b1;
    if (u == 1)
        return b2;
    if (t == 0)
        return a1;
    if (t == 1)
        return a2;
    return TPlanePoint(a1.X + t * rx, a1.Y + t * ry);
}

double SignedArea2(const TPointFArray &curve)
{
    double sum = 0;
    const size_t n = curve.size();
    // An empty curve gives 0, because the loop never runs and the modulo is never taken.
    for (size_t i = 0; i < n; ++i) {
        const TPointF &p = curve[i];
        const TPointF &q = curve[(i + 1) % n];
        sum += double(p.X) * double(q.Y) - double(q.X) * double(p.Y);
    }
    return sum;
}

bool PointInCurve(const TPlanePoint &p, const TPointFArray &curve)
{
    bool inside = false;
    const size_t n = curve.size();
    // j trails i by one and starts at the last point, so the closing edge is tested too. With n =
    // 0 the loop never runs and the result is false.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const TPlanePoint a = curve[i], b = curve[j];
        // The test is half-open, so a vertex lying on p's horizontal line is counted once. It also
        // ensures b.Y != a.Y before the division.
        if ((a.Y > p.Y) != (b.Y > p.Y)) {
            const double x = a.X + (p.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
            if (p.X < x)
                inside = !inside;
        }
    }
    return inside;
}

} // namespace geometry
