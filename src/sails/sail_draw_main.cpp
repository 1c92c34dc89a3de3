// The mainsail's and mizzen's drawing (mast, boom, girths, the curved leech)
// and the mizzen staysail's.

#include "sails/leech_spline.h"
#include "sails/sail_draw_support.h"

#include <cmath>
#include <numbers>

using namespace sails;
using namespace sails::draw;

// ------------------------------------------------------------------ mainsail and mizzen
//
// The leech is a spline of the width against the height through the clew, the
// four girth ends (defaults applied) and the head plus its width as measured,
// drawn as samples: every 20 pixels of height on a canvas, at most P/50 apart in
// a printed figure. The outline takes the same samples.

void TMainsailFigure::DrawSail(TSailOutput &out) const {
    // These go through virtuals, so the same code draws a mainsail (P, E, BAS) and a mizzen (PY,
    // EY, BASY).
    const double p = SailP(), e = SailE(), bas = SailBAS();
    // With no luff or foot, nothing is drawn, not even the rig.
    if (p == 0 || e == 0)
        return;
    const bool mizzen = SailKind() == TSailKind::skMizzen;
    // For a mizzen every label name gains a "Y" suffix: "PY", "EY", "MHWY".
    const QString y = mizzen ? QStringLiteral("Y") : QString();
    const TWorldPoint mastBase = W(MastBase()), clew = W(Clew()), head = W(Head()), tack = W(Tack());
    const sailcalc::TMainsailGirths &measured = Girths();
    // HB as measured moves the top aft of the head. When HB is not measured it is 0, so top equals
    // head.
    const TWorldPoint top = Plus(head, measured.HB, 0);
    const double gap = LabelGap();

    // The rig lines are the mast (head to mast base) and the boom (clew to tack).
    RigThenSail(out, HideRig, {{head, mastBase}, {clew, tack}});

    TGirthHeights h;
    // When the girth heights cannot be placed, the corner quadrilateral is still drawn. The
    // exception is then rethrown, so the caller gets the message and the partial picture stays.
    try {
        h = GirthHeights();
    } catch (...) {
        // the corners at least, then the message goes on
        TSailPath corners;
        corners.MoveTo(tack);
        corners.LineTo(head);
        corners.LineTo(top);
        corners.LineTo(clew);
        corners.Close();
        out.Path(corners, kOutlineClass);
        throw;
    }
    const sailcalc::TMainsailGirths g = GirthsWithDefaults();
    // This turns a height fraction into a height above the base: bas = 1.5, p = 10 and fraction
    // 0.5 give 6.5.
    const auto at = [&](double fraction) { return bas + p * fraction; };
    // Girth ends take their widths with defaults applied, so every girth has an end even when it
    // was not measured.
    const TWorldPoint mgt{g.MGT, at(h.MGTh)}, mgu{g.MGU, at(h.MGUh)}, mgm{g.MGM, at(h.MGMh)}, mgl{g.MGL, at(h.MGLh)};

    // The knots run from the clew up to the top. Each gives height first, then width; samples come
    // back as width and height and are mapped to (x, z).
    const TLeechPoint knots[] = {{clew.z, clew.x}, {mgl.z, mgl.x}, {mgm.z, mgm.x},
                                 {mgu.z, mgu.x},   {mgt.z, mgt.x}, {top.z, top.x}};
    const TLeechSpline spline(knots);
    std::vector<TWorldPoint> leech;
    // CurveStep yields 20 pixels on a canvas, or at most P/50 apart when printing.
    for (const TLeechPoint &s : spline.Sample(CurveStep(PrintLeechStep(p))))
        leech.push_back({s.width, s.height});

    TSailPath outline;
    outline.MoveTo(tack);
    outline.LineTo(head);
    outline.LineTo(top);
    // The outline comes down from the top, so the samples, ordered clew upward, are walked in
    // reverse.
    for (auto it = leech.rbegin(); it != leech.rend(); ++it)
        outline.LineTo(*it);
    outline.LineTo(clew);
    outline.Close();
    out.Path(outline, kOutlineClass);

    struct TGirth {
        double measured;
        TWorldPoint end;
    };
    // A girth line is drawn only for a measured girth, but it ends at the defaulted end point.
    const TGirth girths[] = {{measured.MGT, mgt}, {measured.MGU, mgu}, {measured.MGM, mgm}, {measured.MGL, mgl}};
    if (measured.HB != 0)
        out.Line(head, top);
    for (const TGirth &girth : girths)
        if (girth.measured != 0)
            out.Line({0, girth.end.z}, girth.end);
    out.PolyLine(leech);

    // labels
    out.SetGroup(TSailGroup::sgDimensions);
    out.SetLabelFont();
    // The text runs along a horizontal from the end point back to the luff, raised by `raise`.
    const auto above = [&](const TWorldPoint &end, double raise, const QString &text) {
        out.TextAlong(TWorldPoint{end.x, end.z + raise}, TWorldPoint{0, end.z + raise}, text);
    };
    if (measured.HB != 0)
        above(top, 2 * gap, QStringLiteral(" MHB%1 %2 ").arg(y, Value(measured.HB)));
    if (measured.MGT != 0)
        above(mgt, 0, QStringLiteral("MUW%1\r%2").arg(y, Value(measured.MGT)));
    if (measured.MGU != 0)
        above(mgu, 0, QStringLiteral("MTW%1\r%2").arg(y, Value(measured.MGU)));
    if (measured.MGM != 0)
        above(mgm, 1.5 * gap, QStringLiteral("MHW%1 %2 ").arg(y, Value(measured.MGM)));
    if (measured.MGL != 0)
        above(mgl, 1.5 * gap, QStringLiteral("MQW%1 %2 ").arg(y, Value(measured.MGL)));
    // E, P and BAS use three decimals instead of the default two.
    above(clew, -1.5 * gap, QStringLiteral("E%1 %2 ").arg(y, Value(e, "#0.000")));
    // The P label is turned a quarter turn and sits gap left of the luff, 40% of the way up it.
    out.TextOutA(std::numbers::pi / 2, {-gap, bas + 0.4 * p}, QStringLiteral("P%1 %2").arg(y, Value(p, "#0.000")));
    out.TextOutA(std::numbers::pi / 2, {-gap, mastBase.z}, QStringLiteral("BAS%1 %2").arg(y, Value(bas, "#0.000")));
    above(clew, 4 * gap, QStringLiteral("Area ") + Value(Area()));
}

// ------------------------------------------------------------------ mizzen staysail

void TMizzenStaysail::DrawSail(TSailOutput &out) const {
    // Without IY, YSD or YSF the staysail gets no figure and no rig.
    if (IY == 0 || Staysail.YSD == 0 || Staysail.YSF == 0)
        return;
    const TWorldPoint mastBase = W(MastBase()), head = W(Head()), clew = W(Clew()), tack = W(Tack()),
                      mgLuff = W(MGLuff()), mgLeech = W(MGLeech());
    // The rig lines are the mast and the line from the mast base forward to the tack.
    RigThenSail(out, HideRig, {{head, mastBase}, {mastBase, tack}});
    TSailPath outline;
    outline.MoveTo(tack);
    outline.LineTo(head);
    outline.LineTo(mgLeech);
    outline.LineTo(clew);
    outline.Close();
    out.Path(outline, kOutlineClass);
    out.Line(tack, head);
    out.PolyLine({head, mgLeech, clew});
    out.Line(clew, tack);
    out.Line(mgLuff, mgLeech);

    const double gap = LabelGap();
    // The triangle's centroid serves as the reference side: tack (0,0), head (0,9) and clew (6,0)
    // give (2,3).
    const TWorldPoint inside{(tack.x + head.x + clew.x) / 3, (tack.z + head.z + clew.z) / 3};
    out.SetGroup(TSailGroup::sgDimensions);
    out.SetLabelFont();
    // Negative offsets push the foot and luff labels away from the centroid, outside the sail. The
    // girth label's positive offset moves it towards the head.
    AlongLine(out, clew, tack, QStringLiteral("YSFL %1 ").arg(Value(Staysail.YSF)), -1.5 * gap, inside);
    AlongLine(out, mgLuff, mgLeech, QStringLiteral("YSHW %1 ").arg(Value(Staysail.YSMG)), 1.5 * gap, head);
    AlongLine(out, tack, head, QStringLiteral("YSHF %1 ").arg(Value(Staysail.YSD)), -1.5 * gap, inside);
    // Area is centred on the centroid, along a 2-unit horizontal segment.
    out.TextAlong(Plus(inside, -1, 0), Plus(inside, 1, 0), QStringLiteral("Area ") + Value(Area()));
}
