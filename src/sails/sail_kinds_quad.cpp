// The quadrilateral sail figure: the luff P straight up from the tack, the clew
// from the head-clew diagonal QCD and the foot QFL, the peak from the head QHL and
// the leech QLE, and the girth point QLM from the head on the perpendicular through
// the middle of the leech.

#include "sails/sail_geometry.h"

#include <cmath>

namespace sailgeom {

TSailPoint ThirdPoint(const TSailPoint &A, const TSailPoint &B, double a, double b) {
    const double dx = B.x - A.x, dz = B.z - A.z;
    const double c = std::sqrt(dx * dx + dz * dz);
    const double cosT = (a * a + c * c - b * b) / (2 * a * c);
    const double sinT = std::sqrt(1 - cosT * cosT);   // not a number when the circles do not meet
    const double uz = dz / c;
    const double ux = std::sqrt(1 - uz * uz);
    return MakeSailPoint(A.x + a * cosT * ux - a * sinT * uz, A.z + a * cosT * uz + a * sinT * ux);
}

namespace {

// The girth point relative to the head h: where the perpendicular through the
// middle M of the leech from clew to peak meets the circle of radius r around h,
// the crossing nearer to M (the second when both are as near). Not finite when
// the perpendicular misses the circle.
TSailPoint GirthPoint(const TSailPoint &h, const TSailPoint &clew, const TSailPoint &peak, double r) {
    const double mx = (peak.x + clew.x) / 2 - h.x, mz = (peak.z + clew.z) / 2 - h.z;
    const double lx = peak.x - clew.x, lz = peak.z - clew.z;
    double x1, z1, x2, z2;
    if (lx == 0) {
        // A vertical leech: the perpendicular is the horizontal z = M.z.
        const double d = std::sqrt(r * r - mz * mz);
        x1 = d, z1 = mz, x2 = -d, z2 = mz;
    } else if (lz == 0) {
        // A horizontal leech: the perpendicular is the vertical x = M.x.
        const double d = std::sqrt(r * r - mx * mx);
        x1 = mx, z1 = d, x2 = mx, z2 = -d;
    } else {
        // z = k·x + b with k = −1/m, m the leech's slope; with x² + z² = r².
        const double k = -lx / lz;
        const double b = mz - k * mx;
        const double qa = 1 + k * k, qb = 2 * k * b, qc = b * b - r * r;
        const double d = std::sqrt(qb * qb - 4 * qa * qc);
        x1 = (-qb + d) / (2 * qa);
        x2 = (-qb - d) / (2 * qa);
        z1 = k * x1 + b;
        z2 = k * x2 + b;
    }
    const double d1 = std::hypot(x1 - mx, z1 - mz), d2 = std::hypot(x2 - mx, z2 - mz);
    return d1 < d2 ? MakeSailPoint(h.x + x1, h.z + z1) : MakeSailPoint(h.x + x2, h.z + z2);
}

} // namespace

std::array<TSailPoint, 5> QuadPoints(const TQuadRec &q) {
    const TSailPoint tack = MakeSailPoint(q.TackOffset.x(), q.TackOffset.y());
    const TSailPoint head = MakeSailPoint(tack.x, tack.z + q.P);
    const TSailPoint clew = ThirdPoint(head, tack, q.QCD, q.QFL);
    const TSailPoint peak = ThirdPoint(head, clew, q.QHL, q.QLE);
    return {tack, head, peak, clew, GirthPoint(head, clew, peak, q.QLM)};
}

} // namespace sailgeom

TQuadSail::TQuadSail(const TSailBoat &boat, const TQuadRec &rec, bool active)
    : TCustomSail(boat, active), QuadSail(rec) {}

TSailPoint TQuadSail::GetVector(int index) const {
    if (index < 0 || index >= kPointCount)
        return Sentinel();
    return sailgeom::QuadPoints(QuadSail)[static_cast<size_t>(index)];
}

QString TQuadSail::PointName(int index) const {
    static const char *const kNames[kPointCount] = {"tack", "head", "peak", "clew", "girth"};
    return index >= 0 && index < kPointCount ? QString::fromLatin1(kNames[index]) : QString();
}

QPointF TQuadSail::Project(const TSailPoint &v) const {
    CheckProjection();
    const double s = Scale();
    return {Pixel((MaxX() - v.x) * s + DrawRect.left()), Pixel((MaxY() - v.z) * s + DrawRect.top())};
}

std::vector<std::pair<QString, double>> TQuadSail::Dimensions() const {
    const TQuadRec &q = QuadSail;
    return {{q.MastId == 1 ? "PY" : "P", q.P}, {"QLE", q.QLE}, {"QHL", q.QHL}, {"QFL", q.QFL},
            {"QCD", q.QCD}, {"QLM", q.QLM}};
}

std::vector<TSailPoint> TQuadSail::OutlineVertices() const {
    const std::array<TSailPoint, 5> q = sailgeom::QuadPoints(QuadSail);
    return {q[iTack], q[iClew], q[iGirth], q[iPeak], q[iHead]};
}
