// The boat diagram's water line, hull side, stern and bowsprit.

#include "diagram/render_geometry.h"

#include <cmath>

namespace diagram::render {

// The water line runs one u beyond the stem and beyond loa, at z 0, in a half-transparent colour.
void WaterlineLayer(TShapes &out) {
    const TGeometry &g = out.g;
    out.Line(QStringLiteral("waterline"), {QPointF(-g.u, 0), QPointF(g.d->loa + g.u, 0)}, 0.06, QColor::fromRgba(0x7F0000FFu));
}

void HullLayer(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    const double pen = 0.02, H = g.H;   // the sheer at the mast (jz on a multihull)
    // The straight sheer aft of the mast, and forward of it a curve to the stem head.
    out.Line(QStringLiteral("sheer"), {QPointF(d.safp, d.fa), QPointF(g.Mx, H)}, pen);
    const double Mx = g.Mx;
    // The second control point is raised by `rise`. When safp is within 1e-12 of 2Mx/3 the divisor
    // would vanish, so rise becomes 0.
    const double rise = std::abs(d.safp - 2 * Mx / 3) > 1e-12 ? (H - d.fa) * (Mx / 3) / (d.safp - 2 * Mx / 3) : 0;
    out.Bezier(QStringLiteral("sheer forward"),
               {QPointF(Mx, H), QPointF(2 * Mx / 3, H + rise), QPointF(Mx / 3, d.ff), QPointF(0, g.stem)}, false,
               pen);
    // The stem runs from the stem head down to oh_fwd on the water line.
    out.Line(QStringLiteral("stem"), {QPointF(0, g.stem), QPointF(d.oh_fwd, 0)}, pen);
    SternShapes(out);
}

// Paired kinds (2/6, 3/7, 4/8) draw the same stern, and the higher one also draws a rudder. Kind 5
// always draws one. Every coordinate is L plus or minus a multiple of fa, so the stern scales with
// the freeboard aft.
void SternShapes(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    const double L = d.loa, f = d.fa, pen = 0.02;
    const QString stern = QStringLiteral("stern");
    const QString rudder = QStringLiteral("rudder");
    const auto P = [](double x, double z) { return QPointF(x, z); };
    switch (d.trnsm) {
    case 0:
    case 1: {
        // q is the same point TransomX returns for kinds 0 and 1, so the deck line ends where the
        // geometry expects the stern.
        const QPointF tip(L, d.loay), q(d.safp + (L - d.safp) / 4, f);
        out.Line(stern, {tip, P(d.safp, f)}, pen);
        out.Line(stern, {tip, q}, pen);
        out.Line(QStringLiteral("deck"), {P(d.safp, f), q}, pen);
        out.Line(stern, {tip, P(d.oh_aft, 0)}, pen);
        break;
    }
    case 2:
    case 6: {
        const QPointF knuckle(L - 0.6014 * f, 0.3238 * f);
        out.Line(stern, {P(L, f), knuckle}, pen);
        out.Line(stern, {P(L - 0.1056 * f, f), knuckle}, pen);
        out.Line(stern, {knuckle, P(L - 1.8319 * f, 0)}, pen);
        out.Line(QStringLiteral("deck"), {P(L, f), P(d.safp, f)}, pen);
        if (d.trnsm == 6)
            out.Line(rudder,
                     {P(L - 0.0926 * f, 0), P(L - 0.1111 * f, 0.5 * f), P(L - 0.25 * f, 0.6667 * f),
                      P(L - 0.6019 * f, 0.287 * f), P(L - 0.7037 * f, 0.25 * f), P(L - 0.6945 * f, 0)},
                     pen);
        break;
    }
    case 3:
    case 7: {
        const double t = 0.1456 * f;
        out.Line(stern, {P(L, f), P(L, t)}, pen);
        out.Bezier(stern, {P(L - t, f), P(L - t, t / 2), P(L - t / 2, t), P(L, t)}, false, pen);
        out.Line(stern, {P(L, t), P(L - 0.8362 * f, 0)}, pen);
        out.Line(QStringLiteral("deck"), {P(L, f), P(d.safp, f)}, pen);
        if (d.trnsm == 7)
            out.Line(rudder,
                     {P(L + 0.4726 * f, 0), P(L + 0.2917 * f, 0.9904 * f), P(L + 0.032 * f, 0.9904 * f),
                      P(L + 0.032 * f, 0.1346 * f), P(L - 0.0641 * f, 0.1154 * f), P(L - 0.0352 * f, 0)},
                     pen);
        break;
    }
    case 4:
    case 8: {
        const double a = 0.7714 * f, b = 0.2095 * f;
        out.Bezier(stern, {P(L, f), P(L - a / 2, 2 * b), P(L - a, b), P(L - a, b)}, false, pen);
        out.Line(stern, {P(L - a, b), P(L - 1.5275 * f, 0)}, pen);
        out.Line(QStringLiteral("deck"), {P(L, f), P(d.safp, f)}, pen);
        if (d.trnsm == 8) {
            out.Line(rudder, {P(L, f), P(L + 0.1538 * f, 0.9182 * f)}, pen);
            out.Bezier(rudder,
                       {P(L + 0.1538 * f, 0.9182 * f), P(L + 0.1538 * f, 0.9182 * f / 2), P(L + 0.0047 * f, 0),
                        P(L - 0.1444 * f, 0)},
                       false, pen);
        }
        break;
    }
    case 5: {
        const QPointF top(L, 0.6117 * f);
        out.Line(stern, {top, P(L - 0.3303 * f, f)}, pen);
        out.Line(stern, {top, P(L - 0.4368 * f, f)}, pen);
        out.Line(stern, {top, P(L, 0.2914 * f)}, pen);
        out.Line(stern, {P(L, 0.2914 * f), P(L - 0.8925 * f, 0)}, pen);
        // The deck starts at L − 0.3303 fa, the x TransomX returns for kind 5.
        out.Line(QStringLiteral("deck"), {P(L - 0.3303 * f, f), P(d.safp, f)}, pen);
        out.Line(rudder,
                 {P(L - 0.0194 * f, 0), P(L - 0.0776 * f, 0.2234 * f), P(L + 0.0486 * f, 0.2525 * f),
                  P(L + 0.0486 * f, 0.6214 * f), P(L + 0.2913 * f, 0.6214 * f), P(L + 0.4175 * f, 0)},
                 pen);
        break;
    }
    default:
        break;   // an unknown kind draws no stern
    }
}

void BowspritLayer(TShapes &out) {
    const TGeometry &g = out.g;
    if (!g.sprit)
        return;
    // The bar is t thick: 0.06 m turned into length units by k.
    const double t = 0.06 * g.k, S = g.spritTip, tipX = g.M - g.d->tps;
    const double c = std::cos(g.beta), s = std::sin(g.beta);
    // Four corners: stem head, sprit tip, then both again shifted t along (cos beta, −sin beta).
    out.Line(QStringLiteral("bowsprit"),
             {QPointF(0, g.stem), QPointF(tipX, S), QPointF(tipX + t * c, S - t * s), QPointF(t * c, g.stem - t * s)},
             0.02);
}

} // namespace diagram::render
