/*
 * Computes the outlines of the area that several closed curves cover together. UnionOutline cleans
 * each input curve with Cleaned, derives a distance tolerance from the largest coordinate, and
 * then repeatedly asks one TTracer to walk an outline over the curves still active. The tracer and
 * UnionOutline share the `used` counters. The tracer marks the curve each walk starts on and every
 * curve it switches to. UnionOutline also retires untouched curves that have a vertex inside an
 * outline already found. Each outline goes back to single precision and loses repeated points
 * before it is appended.
 */
#include "geometry/curve_union.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <tuple>

namespace geometry {

namespace {

using TCurve = std::vector<TPlanePoint>;

// Merged repeats, finite points, counter-clockwise; empty when degenerate.
TCurve Cleaned(const TPointFArray &input)
{
    TCurve c;
    for (const TPointF &p : input) {
        // A single NaN or infinite coordinate rejects the whole curve, not just that point.
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return {};
        if (c.empty() || !(c.back() == TPlanePoint(p)))
            c.emplace_back(p);
    }
    // A closing point equal to the first is dropped, so [A, B, C, A] becomes [A, B, C]; repeats
    // inside the curve were already merged above.
    while (c.size() > 1 && c.front() == c.back())
        c.pop_back();
    if (c.size() < 3)
        return {};
    TPointFArray asFloat;
    asFloat.reserve(c.size());
    for (const TPlanePoint &p : c)
        asFloat.push_back({float(p.X), float(p.Y)});
    // A negative area is taken as clockwise and reversed, so every kept curve has its covered area
    // to the left of the walk; a zero area drops the curve.
    const double area = SignedArea2(asFloat);
    if (area == 0)
        return {};
    if (area < 0)
        std::reverse(c.begin(), c.end());
    return c;
}

TPointFArray ToFloat(const TCurve &c)
{
    TPointFArray r;
    r.reserve(c.size());
    for (const TPlanePoint &p : c)
        r.push_back({float(p.X), float(p.Y)});
    return r;
}

// atan2 gives a direction in (-180, 180] degrees, and negative values are shifted up by a full
// turn, e.g. (0, -1) gives -90 and is returned as 270.
double AngleDegrees(double dx, double dy)
{
    double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    return a < 0 ? a + 360.0 : a;
}

// How sharply a way out turns to the right of the direction u, for comparing the
// ways out of one point: 0 turns straight back on the right, 180 goes straight
// on, towards 360 turns back on the left. The smallest is the outer boundary.
double RightTurnRank(double ux, double uy, double wx, double wy)
{
    // With u = (1, 0): a right turn w = (0, -1) gives 270 - 0 = 270, then (270 + 180) mod 360 =
    // 90; straight on (1, 0) gives 180; a left turn (0, 1) gives 270.
    double turn = AngleDegrees(wx, wy) - AngleDegrees(ux, uy);
    if (turn < 0)
        turn += 360.0;
    return std::fmod(turn + 180.0, 360.0);
}

// One candidate continuation of the walk from its current point: where it goes next, how far that
// is, the turn rank of the edge it then follows, and the curve it continues on.
struct TChoice {
    TPlanePoint point;
    double distance = 0;
    double rank = 0;
    size_t curve = 0;
    size_t next = 0; // index of the vertex the walk heads for after `point`
};

class TTracer {
public:
    // Curves and counters are held by reference, so both must outlive the tracer, and the counters
    // it increments are the caller's own.
    TTracer(const std::vector<TCurve> &curves, std::vector<int> &used, double eps)
        : FCurves(curves), FUsed(used), FEps(eps)
    {
    }

    // One outline over the curves listed in `active`.
    TCurve Trace(const std::vector<size_t> &active)
    {
        // The start is the lowest vertex over all active curves, with ties going to the smaller X;
        // c and k end as its curve and index.
        size_t c = active.front(), k = 0;
        for (size_t ci : active)
            for (size_t i = 0; i < FCurves[ci].size(); ++i) {
                const TPlanePoint &p = FCurves[ci][i], &s = FCurves[c][k];
                if (p.Y < s.Y || (p.Y == s.Y && p.X < s.X)) {
                    c = ci;
                    k = i;
                }
            }
        const TPlanePoint start = FCurves[c][k];
        // The start curve counts as used at once, so every round consumes at least that curve.
        ++FUsed[c];
        TCurve outline{start};
        TPlanePoint a = start;
        k = Next(c, k);

        size_t edges = 0;
        for (size_t ci : active)
            edges += FCurves[ci].size();
        // The step budget grows with the square of the total edge count of the active curves, so a
        // walk that never comes back to its start still ends.
        const size_t maxSteps = 2 * (edges + edges * edges) + 8;
        std::set<std::tuple<size_t, size_t, double, double>> seen;

        for (size_t step = 0; step < maxSteps; ++step) {
            // After a switch at an intersection that lands exactly on the target vertex, the
            // target equals the current point; moving on keeps the direction b - a in Choose from
            // being zero.
            if (FCurves[c][k] == a)
                k = Next(c, k);
            const TChoice choice = Choose(active, a, c, k);
            if (choice.curve != c)
                ++FUsed[choice.curve];
            c = choice.curve;
            k = choice.next;
            a = choice.point;
            // The start point is already the outline's first entry, so arriving within eps of it
            // closes the outline without appending it again.
            if (Distance(a, start) <= FEps)
                break;
            // The same point heading for the same vertex again would repeat the walk.
            if (!seen.emplace(c, k, a.X, a.Y).second)
                break;
            // An intersection that falls exactly on a vertex would otherwise be stored twice in a
            // row.
            if (!(outline.back() == a))
                outline.push_back(a);
        }
        return outline;
    }

private:
    size_t Next(size_t c, size_t k) const { return (k + 1) % FCurves[c].size(); }

    // By default the walk follows its own edge to b, ranked by the turn onto the next edge at b; a
    // point on another active curve replaces that when it is nearer to a.
    TChoice Choose(const std::vector<size_t> &active, const TPlanePoint &a, size_t c, size_t k) const
    {
        const TCurve &cur = FCurves[c];
        const TPlanePoint b = cur[k];
        const double ux = b.X - a.X, uy = b.Y - a.Y;
        const TPlanePoint after = cur[Next(c, k)];

        TChoice best;
        best.point = b;
        best.distance = Distance(a, b);
        best.rank = RightTurnRank(ux, uy, after.X - b.X, after.Y - b.Y);
        best.curve = c;
        best.next = Next(c, k);

        // A candidate wins if it is nearer by more than eps, or equally near within eps with a
        // smaller rank, i.e. a sharper right turn: at one point, rank 90 beats rank 270.
        auto consider = [&](const TChoice &cand) {
            if (cand.distance < best.distance - FEps ||
                (std::fabs(cand.distance - best.distance) <= FEps && cand.rank < best.rank))
                best = cand;
        };

        // Squared length of a→b; projections of the other edge's ends onto u are compared with it,
        // so pf <= along means `from` lies no further along than b.
        const double along = ux * ux + uy * uy;
        for (size_t o : active) {
            if (o == c)
                continue;
            const TCurve &other = FCurves[o];
            for (size_t j = 0; j < other.size(); ++j) {
                const TPlanePoint &from = other[(j + other.size() - 1) % other.size()];
                const TPlanePoint &to = other[j];
                if (Collinear(a, b, from) && Collinear(a, b, to)) {
                    // An edge lying on the current one that carries on past b in the
                    // same direction: at b the walk may go straight on along it.
                    const double pf = (from.X - a.X) * ux + (from.Y - a.Y) * uy;
                    const double pt = (to.X - a.X) * ux + (to.Y - a.Y) * uy;
                    // Example: a = (0, 0), b = (2, 0) and an edge (1, 0)→(3, 0) give along = 4, pf
                    // = 2, pt = 6, so the walk may continue at b towards (3, 0).
                    if (pf <= along && pt > along && pf < pt)
                        consider({b, Distance(a, b), 180.0, o, j});
                    continue;
                }
                // Only edges whose end `to` has Orientation -1 against a→b are kept: the side on
                // which an edge leaves the counter-clockwise current curve to its right.
                if (Orientation(a, b, to) != -1)
                    continue;
                const auto hit = SegmentIntersection(a, b, from, to);
                if (!hit)
                    continue;
                const double d = Distance(a, *hit);
                if (d <= FEps)
                    continue; // where the walk came from
                // The candidate then heads for `to` (index j) on curve o, ranked by the turn from
                // u onto that edge's direction.
                consider({*hit, d, RightTurnRank(ux, uy, to.X - from.X, to.Y - from.Y), o, j});
            }
        }
        return best;
    }

    const std::vector<TCurve> &FCurves;
    std::vector<int> &FUsed;
    double FEps;
};

} // namespace

void UnionOutline(const TCCArray &curves, TCCArray &result)
{
    std::vector<TCurve> clean;
    // extent is the largest absolute coordinate of any kept curve, which makes eps relative: a
    // curve reaching 1000 gives eps 1e-6, while curves within 1 keep 1e-9.
    double extent = 0;
    for (const TPointFArray &input : curves) {
        TCurve c = Cleaned(input);
        if (c.empty())
            continue;
        for (const TPlanePoint &p : c)
            extent = std::max({extent, std::fabs(p.X), std::fabs(p.Y)});
        clean.push_back(std::move(c));
    }
    if (clean.empty())
        return;
    // Intersections are computed in double precision from single-precision input:
    // anything closer than this is the same point.
    const double eps = 1e-9 * std::max(extent, 1.0);

    std::vector<int> used(clean.size(), 0);
    TTracer tracer(clean, used, eps);
    std::vector<size_t> active(clean.size());
    for (size_t i = 0; i < active.size(); ++i)
        active[i] = i;

    std::vector<TPointFArray> found;
    // Each round traces one outline, then keeps only curves the walks never touched and with no
    // vertex inside any outline found so far; Trace always marks its start curve, so active
    // shrinks and the loop ends.
    while (!active.empty()) {
        found.push_back(ToFloat(tracer.Trace(active)));
        std::vector<size_t> rest;
        for (size_t ci : active) {
            if (used[ci] != 0)
                continue;
            const bool covered = std::any_of(clean[ci].begin(), clean[ci].end(), [&](const TPlanePoint &p) {
                return std::any_of(found.begin(), found.end(),
                                   [&](const TPointFArray &outline) { return PointInCurve(p, outline); });
            });
            if (covered)
                ++used[ci];
            else
                rest.push_back(ci);
        }
        active = std::move(rest);
    }
    // Conversion to float can make distinct double points equal, so repeats are merged again,
    // including a last point equal to the first.
    for (TPointFArray &outline : found) {
        // Points that meet in single precision are merged.
        TPointFArray merged;
        for (const TPointF &p : outline)
            if (merged.empty() || !(merged.back() == p))
                merged.push_back(p);
        while (merged.size() > 1 && merged.front() == merged.back())
            merged.pop_back();
        result.push_back(std::move(merged));
    }
}

TCCArray UnionOutline(const TCCArray &curves)
{
    TCCArray result;
    UnionOutline(curves, result);
    return result;
}

} // namespace geometry
