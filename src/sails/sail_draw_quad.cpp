// The quadrilateral sail's drawing: its four sides, the construction lines of
// the diagonal and the girth, and a label along each measured length.

#include "sails/sail_draw_support.h"

using namespace sails;
using namespace sails::draw;

void TQuadSail::DrawSail(TSailOutput &out) const {
    const TWorldPoint tack = W(GetVector(iTack)), head = W(GetVector(iHead)), peak = W(GetVector(iPeak)),
                      clew = W(GetVector(iClew)), girth = W(GetVector(iGirth));
    // the construction lines of the quadrilateral
    RigThenSail(out, HideRig, {{girth, head}, {clew, head}, {girth, peak}, {clew, peak}});
    // The girth point lies between clew and peak on the leech side of the outline.
    TSailPath outline;
    outline.MoveTo(tack);
    for (const TWorldPoint &p : {clew, girth, peak, head})
        outline.LineTo(p);
    outline.Close();
    out.Path(outline, kOutlineClass);
    // Tack is repeated at the end, so the stroked polyline closes itself.
    out.PolyLine({tack, clew, girth, peak, head, tack});

    const TQuadRec &q = QuadSail;
    const double gap = LabelGap();
    // Only the four corners are averaged, leaving out the girth point. This interior reference
    // puts the side labels outside the sail.
    const TWorldPoint inside{(tack.x + clew.x + peak.x + head.x) / 4, (tack.z + clew.z + peak.z + head.z) / 4};
    out.SetGroup(TSailGroup::sgDimensions);
    out.SetLabelFont();
    AlongLine(out, peak, head, QStringLiteral("QHL %1").arg(Value(q.QHL)), -1.5 * gap, inside);
    AlongLine(out, clew, tack, QStringLiteral("QFL %1").arg(Value(q.QFL)), -1.5 * gap, inside);
    // The diagonal QCD is offset towards the tack and QLM towards the peak, which keeps them off
    // the interior lines.
    AlongLine(out, clew, head, QStringLiteral("QCD %1").arg(Value(q.QCD)), 1.5 * gap, tack);
    AlongLine(out, girth, head, QStringLiteral("QLM %1").arg(Value(q.QLM)), 1.5 * gap, peak);
    AlongLine(out, clew, peak, QStringLiteral("QLE %1").arg(Value(q.QLE)), -1.5 * gap, inside);
    AlongLine(out, tack, head, QStringLiteral("P %1").arg(Value(q.P)), -1.5 * gap, inside);
    // The area label is anchored at the tack.
    out.TextOut(tack, QStringLiteral("Area ") + Value(Area()));
}
