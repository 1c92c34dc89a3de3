// The spinnakers' drawings: curved edges through the corners and girth ends,
// the mid girth, and the labels. No rig is drawn.

#include "sails/sail_draw_support.h"

#include <cmath>

using namespace sails;
using namespace sails::draw;

// ------------------------------------------------------------------ symmetric
//
// Each leech is two Bézier segments meeting upright at the mid girth, the
// widest place of the sail: from the clew to the mid girth, whose control point
// is the girth end moved down by SL/4, and from there to the head, leaving the
// girth end upwards (its control point moved up by SL/4) and reaching the head
// at 45 degrees, so that the head is rounded and the shoulders full. The
// foot's control points lie at its middle lowered by SF/10.

namespace {

// The Bézier run of one leech, clew to mid girth to head.
std::vector<TWorldPoint> SymLeech(const TWorldPoint &clew, const TWorldPoint &mid, const TWorldPoint &head, double sl) {
    const double d = sl / 4;
    const double half = (mid.x - head.x) / 2;   // signed: towards the girth end
    const TWorldPoint toHead{head.x + half, head.z - std::fabs(half)};
    return {clew, clew, Plus(mid, 0, -d), mid, Plus(mid, 0, d), toHead, head};
}

} // namespace

void TSymSpin::DrawSail(TSailOutput &out) const {
    const TWorldPoint head = W(Head()), clewL = W(ClewL()), clewR = W(ClewR()), midL = W(MidGL()), midR = W(MidGR());
    const double sl = FDefault.SL(), sf = FDefault.SF;
    const std::vector<TWorldPoint> left = SymLeech(clewL, midL, head, sl);
    const std::vector<TWorldPoint> right = SymLeech(clewR, midR, head, sl);
    const TWorldPoint footControl = Plus(Mid(clewL, clewR), 0, -sf / 10);
    const std::vector<TWorldPoint> foot{clewR, footControl, footControl, clewL};

    out.SetGroup(TSailGroup::sgSail);
    out.SetPen(TSailPen::spSail);
    TSailPath outline;
    outline.MoveTo(head);
    AppendRun(outline, left, true);    // head, MidGL, ClewL
    AppendRun(outline, foot, true);    // ClewL to ClewR
    AppendRun(outline, right, false);  // ClewR, MidGR, head
    outline.Close();
    out.Path(outline, kOutlineClass);

    out.Line(midL, midR);
    out.PolyBezier(foot);
    out.PolyBezier(std::span(left.data(), 4));
    out.PolyBezier(std::span(left.data() + 3, 4));
    out.PolyBezier(std::span(right.data(), 4));
    out.PolyBezier(std::span(right.data() + 3, 4));

    const double gap = LabelGap();
    out.SetGroup(TSailGroup::sgDimensions);
    out.SetLabelFont();
    const TWorldPoint centre = Mid(midL, midR);
    if (Spin.SL() > 0)   // beside the lower leech, outside
        AlongLine(out, clewL, midL, QStringLiteral("SL %1 ").arg(Value(Spin.SL())), -1.5 * gap, centre);
    QString block;
    if (Spin.SMG > 0)
        block = QStringLiteral("SHW ") + Value(FDefault.SMG);
    block += QStringLiteral("\r\rArea ") + Value(Area());
    out.TextAlong(midR, midL, block);
    const double below = 0.75 * sf / 10 + 1.5 * gap;
    out.TextAlong(Plus(clewR, 0, -below), Plus(clewL, 0, -below), QStringLiteral("SFL %1 ").arg(Value(sf)));
}

// ------------------------------------------------------------------ asymmetric
//
// Luff and leech are smooth curves through their girth ends; the foot bulges
// down by a tenth of its length.

void TAsymSpin::DrawSail(TSailOutput &out) const {
    const TWorldPoint head = W(Head()), clew = W(Clew()), tack = W(Tack()), mgu = W(MGU()), mge = W(MGE());
    const double asf = FDefault.ASF;
    const std::vector<TWorldPoint> luff = SmoothThrough({tack, mgu, head});
    const std::vector<TWorldPoint> leech = SmoothThrough({clew, mge, head});
    const TWorldPoint footControl = Plus(Mid(tack, clew), 0, -asf / 10);
    const std::vector<TWorldPoint> foot{tack, footControl, footControl, clew};

    out.SetGroup(TSailGroup::sgSail);
    out.SetPen(TSailPen::spSail);
    TSailPath outline;
    outline.MoveTo(tack);
    AppendRun(outline, luff, false);   // Tack, MGU, Head
    AppendRun(outline, leech, true);   // Head, MGE, Clew
    AppendRun(outline, foot, true);    // Clew to Tack
    outline.Close();
    out.Path(outline, kOutlineClass);

    out.Line(mgu, mge);
    out.PolyBezier(luff);
    out.PolyBezier(leech);
    out.PolyBezier(foot);

    const double gap = LabelGap();
    out.SetGroup(TSailGroup::sgDimensions);
    out.SetLabelFont();
    // luff and leech beside their lower halves, outside
    const TWorldPoint centre = Mid(mgu, mge);
    AlongLine(out, tack, mgu, QStringLiteral("SLU %1 ").arg(Value(FDefault.SLU)), -1.5 * gap, centre);
    AlongLine(out, clew, mge, QStringLiteral("SLE %1 ").arg(Value(FDefault.SLE)), -1.5 * gap, centre);
    out.TextAlong(Plus(mgu, 0, 1.5 * gap), Plus(mge, 0, 1.5 * gap), QStringLiteral("SHW %1 ").arg(Value(FDefault.AMG)));
    const double below = 0.75 * asf / 10 + 1.5 * gap;
    out.TextAlong(Plus(tack, 0, -below), Plus(clew, 0, -below), QStringLiteral("SFL %1 ").arg(Value(asf)));

    // the kind as measured, and the area below it
    QString kind;
    bool error = false;
    switch (Spin.Kind()) {
    case TAsymKind::askAsym:
        kind = QStringLiteral("Asymmetric");
        break;
    case TAsymKind::askAsy85:
        kind = QStringLiteral("Asymmetric ") + Value(Spin.Ratio() * 100, "#0%");
        break;
    default:
        kind = QStringLiteral("E r r o r");
        error = true;
        break;
    }
    // top left a fifth of the girth in from the leech, a sixth of the height below it
    const TWorldPoint at = Plus({mge.x + (mgu.x - mge.x) / 5, mge.z}, 0, -(head.z - tack.z) / 6);
    if (error)
        out.SetFont(TSailFont::sfError);
    out.TextOut(at, kind);
    out.SetLabelFont();
    out.TextOut(at, QStringLiteral("\rArea ") + Value(Area()));
}
