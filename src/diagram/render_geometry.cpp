// The quantities the layers of the boat diagram share, and the shape helpers.

#include "diagram/render_geometry.h"

#include "sails/sail_geometry.h"

#include <algorithm>
#include <cmath>

namespace diagram::render {

namespace {

// A NaN or infinite value becomes 0, so that a stem height built from tan(phi) cannot carry a
// non-finite number into every shape that reads it.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

} // namespace

// Gives the x where the stern's deck line ends, matching the points SternShapes draws. Kinds 0 and
// 1 give a quarter of the way from safp to loa: for safp 8 and loa 12 that is 8 + 4/4 = 9. Kind 5
// steps forward of loa by a multiple of fa. Unknown kinds return 0.
double TransomX(int trnsm, double loa, double safp, double fa) {
    switch (trnsm) {
    case 0:
    case 1:
        return safp + (loa - safp) / 4;
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
        return loa;
    case 5:
        return loa - 0.3303 * fa;
    default:
        return 0;   // no stern drawn
    }
}

// Linear through (Mx, H) and (0, stem). For Mx 4, H 1, stem 1.4 and x 2: 1 + (2 − 4)·0.4/(−4) =
// 1.2. When Mx is 0 both points share one x, so stem is returned instead of dividing by zero.
double TGeometry::s(double x) const {
    if (Mx == 0)
        return stem;
    return H + (x - Mx) * (stem - H) / (0 - Mx);
}

// With a taper the front face stays at M up to T0 − tl, then moves aft linearly to M + mdl1 − mdl2
// at T0, and stays there above T0. For M 5, mdl1 0.2, mdl2 0.1, T0 20, tl 4 and z 18 the factor is
// 1 − 2/4 = 0.5, giving 5.05.
double TGeometry::X(double z) const {
    if (!taper)
        return M;
    if (z <= T0 - tl)
        return M;
    if (z >= T0)
        return M + d->mdl1 - mdl2;
    return M + (1 - (T0 - z) / tl) * (d->mdl1 - mdl2);
}

// Same ramp as X() without the clamp at T0, so heights above the top keep moving aft along the
// same slope.
double TGeometry::XJumper(double z) const {
    if (!taper)
        return M;
    if (z <= T0 - tl)
        return M;
    return M + (1 - (T0 - z) / tl) * (d->mdl1 - mdl2);
}

// The `!tapery` test comes first, so tly is never used as a divisor when it is 0.
double TGeometry::XMizzen(double z) const {
    if (!tapery || z <= T0y - tly)
        return Mfy;
    if (z >= T0y)
        return Mfy + d->mdl1y - mdl2y;
    return Mfy + (1 - (T0y - z) / tly) * (d->mdl1y - mdl2y);
}

// Forward of Mx the result is H. When safp is not aft of Mx there is no slope to take, so
// everything aft gives fa; this also keeps safp − Mx from being a zero divisor.
double TGeometry::DeckAt(double x) const {
    if (x <= Mx || d->safp <= Mx)
        return x <= Mx ? H : d->fa;
    if (x >= d->safp)
        return d->fa;
    return H + (x - Mx) * (d->fa - H) / (d->safp - Mx);
}

// The rig height is IG when IG reaches BAS + P, else BAS + P + A. For H 1, IG 14, BAS 1.5, P 12
// the rig is 14, so the length is (1 + 14)/13 ≈ 1.15.
double TGeometry::AdjustLength() const {
    const TBoatDiagram &b = *d;
    const double rig = b.ig >= b.bas + b.p ? b.ig : b.bas + b.p + A;
    return (H + rig) / 13;
}

// Fields are set in dependency order: H, M and Mx come before s(), tack and spritTip, which read
// them.
TGeometry MakeGeometry(const TBoatDiagram &d, const TDiagramSails &sails, double metreFactor) {
    TGeometry g;
    g.d = &d;
    g.sails = sails;
    g.k = metreFactor;
    g.showMeasurements = d.ShowMeasurements();
    g.multihull = d.multihull();

    g.H = g.multihull ? d.jz : d.hbi;
    g.M = d.j + d.sfj;
    g.Mx = g.M + d.mdl1;
    g.T0 = g.H + d.bas + d.p;
    // The metre minimums are scaled by k. With mdl1 0.1 and k 1, A = max(0.09, 0.15) = 0.15 and
    // crane = max(0.12, 0.2) = 0.2.
    g.A = std::max(0.9 * d.mdl1, 0.15 * g.k);
    g.crane = std::max(1.2 * d.mdl1, 0.2 * g.k);
    // How far the highest hoist reaches above BAS + P; 0 when every hoist stays below it.
    g.G = std::max(0.0, std::max({d.ig, d.ig0, d.isp}) - (d.p + d.bas));
    // A taper length of 0 or less (club values) or no top width: a straight mast.
    g.taper = d.tl > 0 && d.mdl2 > 0;
    g.tl = g.taper ? d.tl : 0;
    g.mdl2 = g.taper ? d.mdl2 : d.mdl1;

    // phi is the angle of the straight sheer from (safp, fa) towards (sffp, ff); stem extends that
    // line to x = 0. For ff 1.2, fa 1.0, sffp 1 and safp 11, tan(phi) = −0.02, so stem = 1.2 +
    // 0.02 = 1.22.
    g.phi = std::atan2(d.ff - d.fa, d.sffp - d.safp);
    g.stem = Finite(d.ff - d.sffp * std::tan(g.phi));
    // beta is used by the bowsprit to offset its underside along the stem's direction.
    g.beta = std::atan2(g.stem, d.oh_fwd);
    g.transm_x = TransomX(d.trnsm, d.loa, d.safp, d.fa);

    // An SPS of 0 falls back to a fifth of ISP: ISP 15 gives a pole height of 3.
    g.poleHeight = d.sps != 0 ? d.sps : 0.2 * d.isp;
    // On a monohull the forestay base is never lower than the stem head, even when s() at SFJ
    // gives less.
    g.tack = g.multihull ? d.jz : std::max(g.s(d.sfj), g.stem);
    // M − tps is the sprit tip's x, so the sprit is drawn only when that tip lies forward of the
    // stem (x < 0) and an asymmetric luff or flying headsail LP needs it.
    g.sprit = d.tps > d.j + d.sfj && (d.asl > 0 || d.lpg0 > 0);
    // A drawn sprit follows the sheer's slope forward of the stem by tps − M. Without one, the tip
    // lies on s() at the tip's x.
    if (g.multihull)
        g.spritTip = d.jz;
    else if (g.sprit)
        g.spritTip = g.stem - (d.tps - g.M) * std::tan(g.phi);
    else
        g.spritTip = g.s(g.M - d.tps);
    g.jz0 = d.jz0 != 0 ? d.jz0 : g.spritTip;

    // Extent.
    g.mizzenExtent = d.ey;
    // Only the x span of the mizzen quadrilateral is used. That span does not depend on its base,
    // so it can be measured here before Mxy and Hy are set.
    if (const auto q = QuadShape(g, 1))
        g.mizzenExtent = std::max(g.mizzenExtent, std::abs((*q)[3].x() - (*q)[0].x()));
    // The aft reach is the larger of loa and the rig's reach aft (mast, EB, mizzen), never below
    // 0, stored negated like boatTop.
    g.boatBack = -std::max({d.loa, d.j + d.sfj + d.mdl1 + d.eb + g.mizzenExtent, 0.0});
    // How far the sprit or pole reaches forward of the stem; 0 when neither does.
    const double front = std::max(d.tps - d.sfj - d.j, d.spl - d.sfj - d.j);
    g.boatFront = front > 0 ? front : 0;
    const double hoist = std::max({d.isp, d.ig, d.ig0});
    // With no hoist above BAS + P the masthead allowance A is added. The mizzen's BASY + PY can
    // raise the result further.
    double rig = hoist < d.bas + d.p ? d.bas + d.p + g.A : hoist;
    rig = std::max(rig, d.basy + d.py);
    g.boatTop = -(rig + g.H);
    // u is one eightieth of the horizontal extent: a front of 2 and a back of −14 give 16/80 =
    // 0.2.
    g.u = (g.boatFront - g.boatBack) / 80;

    // Mizzen mast: drawn like the main mast, its front face eb aft of the main
    // mast's aft face, standing at the main mast's deck height (the rig's top
    // above the water line counts BASY + PY from there too).
    g.mizzen = d.py > 0;
    // The mizzen's front face stands eb aft of the main mast's aft face, and its aft face a
    // further mdl1y.
    g.Mfy = g.Mx + d.eb;
    g.Mxy = g.Mfy + d.mdl1y;
    g.Hy = g.H;
    g.T0y = g.Hy + d.basy + d.py;
    g.tapery = d.tly > 0 && d.mdl2y > 0;
    g.tly = g.tapery ? d.tly : 0;
    g.mdl2y = g.tapery ? d.mdl2y : d.mdl1y;
    return g;
}

// The `!(area > 0)` test also rejects NaN. The sail's points are translated so that point 0 (the
// tack) lands on `base`. For p[0] (0.2, 0.1), p[1] (0.2, 5.1) and base (4, 2.5), the head comes
// out at (4, 7.5). One non-finite point rejects the whole sail.
std::optional<std::array<QPointF, 5>> QuadShape(const TGeometry &g, int mast) {
    const TBoatDiagram &d = *g.d;
    const TQuadRec &q = mast == 0 ? d.quad0 : d.quad1;
    const double area = q.Area();
    if (!(area > 0) || !std::isfinite(area))
        return std::nullopt;
    const std::array<TSailPoint, 5> p = sailgeom::QuadPoints(q);
    // The tack sits on the mast's aft face at the boom.
    const QPointF base = mast == 0 ? QPointF(g.Mx, g.H + d.bas) : QPointF(g.Mxy, g.Hy + d.basy);
    std::array<QPointF, 5> out;
    for (size_t i = 0; i < p.size(); ++i) {
        if (!p[i].IsFinite())
            return std::nullopt;
        out[i] = base + QPointF(p[i].x - p[0].x, p[i].z - p[0].z);
    }
    return out;
}

// theta is the luff's angle from tack to head. A luff within 1e-9 of horizontal is rejected
// because the clew divides by sin(theta).
std::optional<THeadsailShape> HeadsailShape(const TGeometry &g) {
    const TBoatDiagram &d = *g.d;
    if (!(d.lpg > 0))
        return std::nullopt;
    THeadsailShape h;
    h.tack = QPointF(d.sfj, g.tack);
    h.head = QPointF(g.X(g.H + d.ig), g.H + d.ig);
    h.top = QPointF(g.M + d.mdl1 - g.mdl2, g.H + d.ig);
    h.theta = std::atan2(h.head.y() - h.tack.y(), h.head.x() - h.tack.x());
    const double sinT = std::sin(h.theta);
    if (std::abs(sinT) < 1e-9)
        return std::nullopt;
    const double c = g.tack + 0.4 * d.bas;
    // The clew sits at height c = tack + 0.4 BAS. Its x is the point on the luff at that height
    // plus LPG/sin(theta); a horizontal shift of LPG/sin(theta) moves a point LPG square off the
    // luff. With a vertical luff the clew is at sfj + LPG.
    h.clew = QPointF(d.sfj + (c - g.tack) * std::cos(h.theta) / sinT + d.lpg / sinT, c);
    return h;
}

// The ten points form three cubic segments that share their ends: 0–3 run from head to tack, 3–6
// from tack to clew, and 6–9 from clew back to head. FlyingLabelsLayer reads the first two
// segments.
std::optional<std::array<QPointF, 10>> FlyingHeadsailPoints(const TGeometry &g) {
    const TBoatDiagram &d = *g.d;
    if (!(d.area_code0 > 0))
        return std::nullopt;
    const QPointF head(g.M, g.H + d.ig0);
    const QPointF tack(g.M - d.j0, g.jz0);
    const double theta = std::atan2(head.y() - tack.y(), head.x() - tack.x());
    const double sinT = std::sin(theta);
    if (std::abs(sinT) < 1e-9)
        return std::nullopt;
    const double c0 = g.H + (d.bas - d.bdm) / 2;
    const QPointF clew(tack.x() + d.lpg0 / sinT, c0);
    const double tx = tack.x(), hz = head.y();
    std::array<QPointF, 10> p;
    p[0] = head;
    p[1] = QPointF(g.M + (tx - g.M) / 3 - d.lpg0 / 8, hz + (g.jz0 - hz) / 3);
    p[2] = QPointF(tx - (tx - g.M) / 3 - d.lpg0 / 8, g.jz0 - (g.jz0 - hz) / 3);
    p[3] = tack;
    p[4] = p[5] = QPointF(tx + d.lpg0 / 4, g.jz0);
    p[6] = p[7] = clew;
    p[8] = QPointF(clew.x(), c0 + (hz - c0) / 4);
    p[9] = head;
    return p;
}

// ------------------------------------------------------------------ shapes

TDiagramShape &TShapes::Line(const QString &name, std::vector<QPointF> points, double pen, QColor color) {
    // Pen widths in metres are scaled by k. The returned reference points into `list` and holds
    // only until the next shape is added. The other builders adjust it straight after calling
    // Line, and callers must do the same.
    TDiagramShape s;
    s.Kind = TDiagramShape::TKind::skPolyline;
    s.Name = name;
    s.Points = std::move(points);
    s.Pen = pen * g.k;
    s.PenColor = color;
    list.push_back(std::move(s));
    return list.back();
}

TDiagramShape &TShapes::Polygon(const QString &name, std::vector<QPointF> points, double pen, QColor brush,
                                QColor color) {
    // Built on Line for the pen scaling, then given a new kind and a fill.
    TDiagramShape &s = Line(name, std::move(points), pen, color);
    s.Kind = TDiagramShape::TKind::skPolygon;
    s.Brush = brush;
    return s;
}

TDiagramShape &TShapes::Bezier(const QString &name, std::vector<QPointF> points, bool closed, double pen,
                               QColor brush, QColor color) {
    TDiagramShape &s = Line(name, std::move(points), pen, color);
    s.Kind = TDiagramShape::TKind::skBezier;
    s.Closed = closed;
    s.Brush = brush;
    return s;
}

TDiagramShape &TShapes::Ellipse(const QString &name, QPointF centre, QSizeF size, double pen, QColor brush) {
    // The centre is stored as the shape's only point.
    TDiagramShape &s = Line(name, {centre}, pen);
    s.Kind = TDiagramShape::TKind::skEllipse;
    s.Size = size;
    s.Brush = brush;
    return s;
}

// Does not go through Line, so nothing is scaled by k. FontSize is passed through as given.
TDiagramShape &TShapes::Text(const QString &name, QPointF at, const QString &text, Qt::Alignment align,
                             double size, double angle) {
    TDiagramShape s;
    s.Kind = TDiagramShape::TKind::skText;
    s.Name = name;
    s.Points = {at};
    s.Text = text;
    s.Align = align;
    s.FontSize = size;
    s.Angle = angle;
    list.push_back(std::move(s));
    return list.back();
}

void TShapes::Extension(const QString &name, QPointF a, QPointF b) {
    // Kept at pen 0 explicitly, whatever Line computed.
    TDiagramShape &s = Line(name, {a, b}, 0, Silver());
    s.Pen = 0;
}

// The silver line is added even when measurements are hidden; only the arrowheads depend on it.
// With u 0.2 an arrowhead is 0.18 long. A 0.5 line (> 0.36) gets its arrowheads inside with tips
// at the ends; a 0.3 line gets them outside, pointing in.
void TShapes::Dimension(const QString &name, QPointF a, QPointF b, bool arrowA, bool arrowB) {
    Extension(name, a, b);
    if (!g.showMeasurements)
        return;
    const QPointF ab = b - a;
    const double len = std::hypot(ab.x(), ab.y());
    if (!(len > 0) || !(g.u > 0))
        return;
    const QPointF dir = ab / len;
    const QPointF normal(-dir.y(), dir.x());
    const double length = 0.9 * g.u, half = 0.3 * g.u;
    const bool inside = len > 2 * length;
    const auto arrow = [&](QPointF tip, QPointF back) {
        TDiagramShape &s = Polygon(name + QStringLiteral(" arrow"),
                                   {tip, tip + back * length + normal * half, tip + back * length - normal * half}, 0,
                                   Black());
        // Stroke is set on the reference at once, before another arrowhead is added to the list.
        s.Stroke = false;
    };
    // `back` points from the tip to the arrowhead's base.
    if (arrowA)
        arrow(a, inside ? dir : -dir);
    if (arrowB)
        arrow(b, inside ? -dir : dir);
}

// A zero-length stay draws nothing and returns `from`. The normal is turned so that its x has the
// sign of `side`; when its x is 0 it is left as computed.
QPointF TShapes::AdjustmentMark(const QString &name, QPointF from, QPointF to, double side) {
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    if (!(len > 0))
        return from;
    const QPointF dir = d / len;
    // Beside the stay (0.4 u off it), so that the stay stays visible under the mark.
    QPointF normal(-dir.y(), dir.x());
    if (normal.x() * side < 0)
        normal = -normal;
    const QPointF shift = normal * (0.4 * g.u);
    const QPointF start = from + shift, end = from + dir * g.AdjustLength() + shift;
    Dimension(name, start, end);
    return (start + end) / 2;
}

// QString::number ignores the locale, so the separator is always ".".
QString Fmt2(double v) { return QString::number(v, 'f', 2); }
QString Fmt3(double v) { return QString::number(v, 'f', 3); }

} // namespace diagram::render
