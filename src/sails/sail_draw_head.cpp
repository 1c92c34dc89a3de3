// The headsail's drawing: the foretriangle, the sail with its girths and
// straight reference leech, and the labels.

#include "sails/sail_draw_support.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace sails;
using namespace sails::draw;

void TJib::DrawSail(TSailOutput &out) const {
    // Each point is read once through GetVector and flattened to its (x, z) pair; y is dropped.
    const TWorldPoint tack = W(Tack()), start = W(LuffStart()), head = W(Head()), base = W(Base()), clew = W(Clew());
    const TWorldPoint luffJH = W(LuffJH()), luffJGT = W(LuffJGT()), luffJGU = W(LuffJGU()), luffJGM = W(LuffJGM()),
                      luffJGL = W(LuffJGL());
    const TWorldPoint leechJH = W(LeechJH()), leechJGT = W(LeechJGT()), leechJGU = W(LeechJGU()),
                      leechJGM = W(LeechJGM()), leechJGL = W(LeechJGL());

    // the foretriangle, on a boat that has one
    if (!HideRig && FJ != 0 && FIM != 0) {
        const double j = J();
        // The mast foot sits j aft of the tack at the tack's height.
        const TWorldPoint mastFoot = Plus(tack, j, 0);
        out.SetGroup(TSailGroup::sgRig);
        out.SetPen(TSailPen::spRig);
        out.Line(tack, mastFoot);
        // The mast reaches the higher of ISP and IM, so both the forestay and a sprit halyard end
        // on it.
        out.Line(mastFoot, Plus(tack, j, std::max(ISP(), IM())));
        out.Line(tack, Plus(tack, j, IM()));
        if (Flying()) {
            // A flying headsail adds the line from the sprit end to ISP on the mast, then the
            // sprit itself in its own pen.
            out.Line(W(Sprit()), Plus(tack, j, ISP()));
            out.SetPen(TSailPen::spSprit);
            out.Line(tack, W(Sprit()));
        }
    }

    // the foot bulges down to the tack's height at its middle
    const TWorldPoint footControl{(start.x + clew.x) / 2, tack.z};

    out.SetGroup(TSailGroup::sgSail);
    out.SetPen(TSailPen::spSail);
    TSailPath outline;
    // The outline runs up the luff, down the leech points to the clew, and back along the curved
    // foot; both cubic controls share footControl.
    outline.MoveTo(start);
    for (const TWorldPoint &p : {head, leechJH, leechJGT, leechJGU, leechJGM, leechJGL, clew})
        outline.LineTo(p);
    outline.CubicTo(footControl, footControl, start);
    outline.Close();
    out.Path(outline, kOutlineClass);

    out.SetPen(TSailPen::spSilver);
    // The silver reference leech gets its own pen, so spSail has to be set again before the luff
    // and girth lines.
    out.Line(leechJH, clew, "silver");
    out.SetPen(TSailPen::spSail);
    out.Line(start, head);
    out.Line(base, clew);
    // Each girth joins its luff point to its leech point.
    out.Line(leechJH, luffJH);
    out.Line(leechJGT, luffJGT);
    out.Line(leechJGU, luffJGU);
    out.Line(leechJGM, luffJGM);
    out.Line(leechJGL, luffJGL);
    // The leech and foot are stroked again after the filled outline, which only carries
    // kOutlineClass.
    out.PolyLine({leechJH, leechJGT, leechJGU, leechJGM, leechJGL, clew});
    out.PolyBezier({start, footControl, footControl, clew});

    // labels
    const sailcalc::THeadsail &d = JibRec.Data;
    const double angle = ForeStayAngle();
    out.SetGroup(TSailGroup::sgDimensions);
    out.SetLabelFont();
    // HLP is always labelled; each girth label appears only when that girth was measured (greater
    // than zero).
    out.TextOutA(std::numbers::pi / 2 - angle, base, QStringLiteral("HLP %1 ").arg(Value(d.LPG)));
    if (d.JGL > 0)
        out.TextOutA(std::numbers::pi / 2 - angle, luffJGL, QStringLiteral("HQW %1 ").arg(Value(d.JGL)));
    if (d.JGM > 0)
        out.TextOutA(std::numbers::pi / 2 - angle, luffJGM, QStringLiteral("HHW %1 ").arg(Value(d.JGM)));
    // The raise scales with IM, so with IM = 16 and FontHeightMult = 1 the labels sit 0.2 units
    // above the leech ends.
    const double raise = IM() * FontHeightMult / 80;
    if (d.JGU > 0)
        out.TextOut(Plus(leechJGU, 0, raise), QStringLiteral(" HTW %1 ").arg(Value(d.JGU)));
    if (d.JGT > 0)
        out.TextOut(Plus(leechJGT, 0, raise), QStringLiteral(" HUW %1 ").arg(Value(d.JGT)));
    if (d.JH > 0)
        out.TextOut(Plus(leechJH, 0, raise), QStringLiteral(" HHB %1 ").arg(Value(d.JH)));
    if (d.JIBLUFF > 0) {   // a little inside the luff, clear of its line
        const double in = 2.5 * LabelGap();
        // The label moves by `in` along (sin, -cos), square to the forestay direction (cos, sin).
        // With angle = π/2 it moves straight aft by `in`.
        const TWorldPoint at = Plus(Mid(luffJGL, luffJGM), in * std::sin(angle), -in * std::cos(angle));
        out.TextOutA(-angle, at, QStringLiteral("HLU %1 ").arg(Value(d.JIBLUFF)));
    }
    out.TextOut(start, QStringLiteral("Area %1").arg(Value(Area())));
}
