// The boat diagram's sail outlines, spars and stays.

#include "diagram/render_geometry.h"

#include <algorithm>
#include <cmath>

namespace diagram::render {

namespace {

// A colour written as $BBGGRR (or a decimal number of that order); black when
// the text is none of these.
QColor ColourOf(const QString &text) {
    // Accepts three spellings, a $ prefix or a 0x prefix (any case) for hex and otherwise plain
    // decimal; surrounding whitespace is trimmed first.
    QString t = text.trimmed();
    bool ok = false;
    uint v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toUInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toUInt(&ok, 16);
    else
        v = t.toUInt(&ok, 10);
    // A failed parse, including empty text, falls back to black rather than to a zero value.
    if (!ok)
        return TShapes::Black();
    // The lowest byte is red, the next green, the third blue, so "$0000FF" gives pure red and
    // "$FF0000" pure blue; bits above the third byte are ignored.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Spreaders beyond this count are not drawn (a damaged value would draw thousands).
constexpr int kMaxSpreaders = 50;

} // namespace

// The flying headsail's outline colour comes from area_code0_color, decoded by ColourOf.
QColor FlyingHeadsailColour(const TBoatDiagram &d) { return ColourOf(d.area_code0_color); }

// ------------------------------------------------------------------ sails

void SailsLayer(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    const double H = g.H, M = g.M, ISP = d.isp, SPL = d.spl, TPS = d.tps, a = g.poleHeight;
    const QColor white = TShapes::White();

    // spn 1 sets the asymmetric sail's foot out by TPS at the sprit tip height; spn 2 sets it out
    // by SPL at the pole height H + a.
    if ((d.spn == 1 || d.spn == 2) && ISP > 0) {
        const double dist = d.spn == 1 ? TPS : SPL;
        const double t = d.spn == 1 ? g.spritTip : H + a;
        // The ten points are a start point plus three cubic segments of three points each, closed
        // back to the masthead point; a zero spread draws nothing.
        if (dist > 0)
            out.Bezier(QStringLiteral("asymmetric spinnaker"),
                       {QPointF(M, H + ISP), QPointF(M - dist / 2, H + ISP - dist / 2), QPointF(M - dist, H + ISP / 2),
                        QPointF(M - dist, t), QPointF(M - dist + TPS / 3, t), QPointF(M - dist + 2 * TPS / 3, t),
                        QPointF(M + TPS / 3, t + TPS / 3), QPointF(M + TPS / 3, H + ISP / 3),
                        QPointF(M + TPS / 3, H + 2 * ISP / 3), QPointF(M, H + ISP)},
                       true, 0.01, white);
    }
    if (d.spn == 0 && ISP > 0 && SPL > 0) {
        // The foot sits a little below the pole, by 5% of ISP less the pole height: with a = 2 and
        // ISP = 12 it lies at H + 1.5.
        const double f = H + a - 0.05 * (ISP - a);
        out.Bezier(QStringLiteral("symmetric spinnaker"),
                   {QPointF(M, H + ISP), QPointF(M - 1.1 * SPL, H + ISP), QPointF(M - 1.1 * SPL, H + ISP / 3),
                    QPointF(M - SPL, H + a - 0.03 * SPL), QPointF(M - 3 * SPL / 4, f), QPointF(M - SPL / 2, f),
                    QPointF(M, f)},
                   true, 0.01, white);
    }
    // The pole, before the headsails: a filled headsail covers what lies behind it.
    if ((d.spn == 0 || d.spn == 2) && SPL > 0)
        out.Polygon(QStringLiteral("spinnaker pole"),
                    {QPointF(M, H + a), QPointF(M - SPL, H + a), QPointF(M - SPL, H + a - 0.03 * SPL),
                     QPointF(M, H + a - 0.03 * SPL)},
                    0.015, white);
    // The headsail is drawn after the pole so that its white fill hides the pole where they
    // overlap.
    if (const auto h = HeadsailShape(g)) {
        // Luff, head, leech as straight segments, then the foot as one cubic
        // segment from the clew back to the tack.
        std::vector<QPointF> path = {h->tack};
        // Each straight edge becomes a cubic segment with control points at its thirds, so the
        // outline stays one uniform cubic path: from (0,0) to (3,6) it appends (1,2), (2,4),
        // (3,6).
        const auto lineTo = [&path](QPointF q) {
            const QPointF p = path.back();
            path.insert(path.end(), {p + (q - p) / 3, p + 2 * (q - p) / 3, q});
        };
        lineTo(h->head);
        // A separate top point is added only when it differs from the head, which avoids a
        // zero-length segment.
        if (h->top != h->head)
            lineTo(h->top);
        lineTo(h->clew);
        // The single control point for the foot sits at tack height, half way between the forestay
        // base x and the clew x, and is used twice so the foot bows toward it.
        const QPointF mid((d.sfj + h->clew.x()) / 2, g.tack);
        path.insert(path.end(), {mid, mid, h->tack});
        out.Bezier(QStringLiteral("headsail"), std::move(path), true, 0.01, white);
    }
    if (const auto p = FlyingHeadsailPoints(g)) {
        // Filled white like the other sails, outlined in its own colour.
        TDiagramShape &s = out.Bezier(QStringLiteral("flying headsail"), std::vector<QPointF>(p->begin(), p->end()),
                                      true, 0.01, white);
        // Bezier returns the stored shape, so the pen colour can be changed after it is created.
        s.PenColor = FlyingHeadsailColour(d);
    }
}

// ------------------------------------------------------------------ spars

namespace {

// Traced from the aft foot up the aft edge, across the top by topWidth, then down the front; a
// positive taper adds a corner that far below the top, and otherwise the front edge runs straight
// from the top corner to the deck.
void Mast(TShapes &out, const QString &name, double front, double width, double top, double deck, double topWidth,
          double taper, QColor fill) {
    const double aft = front + width;
    std::vector<QPointF> pts = {QPointF(aft, deck), QPointF(aft, top), QPointF(aft - topWidth, top)};
    if (taper > 0)
        pts.push_back(QPointF(front, top - taper));
    pts.push_back(QPointF(front, deck));
    out.Polygon(name, std::move(pts), 0.015, fill);
}

void Boom(TShapes &out, const QString &name, double aft, double foot, double height, double depth,
          double maskFront) {
    const TGeometry &g = out.g;
    // The drawn boom runs 0.152 * g.k past the foot's end, where the band marks the end of E.
    const double end = aft + foot + 0.152 * g.k;
    // A zero depth defaults to 3.5% of the foot: a 4 m foot gives 0.14.
    const double dep = depth != 0 ? depth : 0.035 * foot;
    out.Polygon(name, {QPointF(aft, height), QPointF(end, height), QPointF(end, height - dep), QPointF(aft, height - dep)},
                0.015, TShapes::White());
    out.Line(name + QStringLiteral(" band"), {QPointF(aft + foot, height), QPointF(aft + foot, height - dep)}, 0.1);
    // The mast band joins the mast's front line at boom height, maskFront, to the boom's aft end.
    out.Line(name + QStringLiteral(" mast band"), {QPointF(maskFront, height), QPointF(aft, height)}, 0.1);
}

} // namespace

void SparsLayer(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    const double H = g.H, M = g.M, Mx = g.Mx, T0 = g.T0, A = g.A, G = g.G, w = g.crane;
    const QColor fill = d.cmast == 1 ? TShapes::Silver() : TShapes::White();
    // The mast and its fittings are drawn only when P or the boom height is positive; cmast 1
    // fills mast and spreaders silver.
    if (d.p > 0 || d.bas > 0) {
        Mast(out, QStringLiteral("mast"), M, d.mdl1, T0, H, g.mdl2, g.tl, fill);
        out.Polygon(QStringLiteral("masthead"),
                    {QPointF(Mx, T0), QPointF(Mx, T0 + G + A / 2), QPointF(Mx + w / 2, T0 + G + 2 * A / 3),
                     QPointF(Mx + w / 2, T0 + G + A), QPointF(Mx - g.mdl2, T0 + G + A), QPointF(Mx - g.mdl2, T0),
                     QPointF(Mx, T0)},
                    0.015, TShapes::White());
        out.Line(QStringLiteral("masthead band"), {QPointF(Mx, T0), QPointF(Mx - g.mdl2, T0)}, 0.1);
        // Capped at kMaxSpreaders; a zero or negative count draws no spreaders.
        const int spreaders = std::min(d.spr, kMaxSpreaders);
        if (d.mdl1 > 0)
            for (int k = 1; k <= spreaders; ++k)
                out.Ellipse(QStringLiteral("spreader"), QPointF(M + d.mdl1 / 2, H + d.bas + k * d.p / (spreaders + 1)),
                            QSizeF(2 * d.mdl1 / 3, d.mdl1 / 3), 0.015, fill);
        if (d.jmp == 1 && d.p > 0) {
            // The jumper strut sits 10% of P below the top of the mast, the lower jumper end 20%
            // below.
            const double z1 = T0 + A - 0.1 * d.p, z2 = T0 + A - 0.2 * d.p;
            // The strut's tip stands forward of the mast by 5% of J.
            const QPointF tip(g.XJumper(z1) - 0.05 * d.j, z1);
            out.Line(QStringLiteral("jumper strut"), {QPointF(g.XJumper(z1), z1), tip}, 0.015);
            out.Line(QStringLiteral("jumper"), {QPointF(Mx - g.mdl2, T0 + A), tip}, 0.015);
            out.Line(QStringLiteral("jumper"), {QPointF(g.XJumper(z2), z2), tip}, 0.015);
        }
    }
    if (d.e > 0)
        Boom(out, QStringLiteral("boom"), Mx, d.e, H + d.bas, d.bdm, g.X(H + d.bas));
    // The mizzen reuses Mast and Boom with its own y-suffixed measures and its own mast line
    // XMizzen.
    if (g.mizzen) {
        Mast(out, QStringLiteral("mizzen mast"), g.Mfy, d.mdl1y, g.T0y, g.Hy, g.mdl2y, g.tly, fill);
        out.Line(QStringLiteral("mizzen masthead band"), {QPointF(g.Mxy, g.T0y), QPointF(g.Mxy - g.mdl2y, g.T0y)}, 0.1);
        if (d.ey > 0)
            Boom(out, QStringLiteral("mizzen boom"), g.Mxy, d.ey, g.Hy + d.basy, d.bdmy, g.XMizzen(g.Hy + d.basy));
    }
}

// ------------------------------------------------------------------ stays

namespace {

QPointF Toward(QPointF from, QPointF to, double distance) {
    const QPointF v = to - from;
    const double len = std::hypot(v.x(), v.y());
    // A zero-length direction returns the start point instead of dividing by zero.
    return len > 0 ? from + v / len * distance : from;
}

void Runners(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    // Written as a negated test so that a NaN IIB also draws nothing.
    if (!(d.iib > 0))
        return;
    // Without a running backstay the checkstays hang from 5/6 of IIB: IIB = 6 gives a top 5 above
    // H.
    const double dd = d.ib > 0 ? d.iib : 5.0 / 6.0 * d.iib;
    const double r = std::hypot(g.H + dd - d.fa, d.oh_aft - g.Mx);
    const QPointF deck(g.transm_x, d.fa), top(g.Mx, g.H + dd);
    if (d.ib > 0)
        out.Line(QStringLiteral("running backstay"), {deck, top}, 0.01);
    // Checkstays other than a substitute first one start 20% of r along the line from the deck
    // point toward the top.
    const QPointF start = Toward(deck, top, 0.2 * r);
    // At most 20 checkstays are drawn.
    const int checkstays = std::min(d.ic, 20);
    for (int i = 1; i <= checkstays; ++i) {
        // With no running backstay the first checkstay takes its full deck-to-top line.
        if (d.ib <= 0 && i == 1)
            out.Line(QStringLiteral("checkstay"), {deck, top}, 0.01);
        else
            out.Line(QStringLiteral("checkstay"), {start, QPointF(g.Mx, g.H + dd - i * d.iib / 6)}, 0.01);
    }
}

// The ftid tag's anchor: half way between the entry's deck point and its mast point.
QPointF TagAnchor(const TGeometry &g, const TMuForetriangle &f) {
    // The low point uses the deck height g.s at M - j, not the entry's own jz.
    const QPointF low(g.M - f.j, g.s(g.M - f.j)), high(g.M, g.H + f.i);
    return (low + high) / 2;
}

} // namespace

void Stays(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    const double H = g.H;
    // Runners are drawn first, so the main stays are emitted after them.
    Runners(out);

    // Backstay from the crane's end to the deck.
    const QPointF deck(g.transm_x, d.fa);
    // nobs 1 suppresses the backstay, and it needs a mast to hang from.
    if (d.nobs != 1 && (d.p > 0 || d.bas > 0)) {
        // The backstay leaves the aft end of the crane, half its width aft of the mast line, at
        // the masthead's full height.
        const QPointF crane(g.Mx + g.crane / 2, g.T0 + g.A + g.G);
        out.Line(QStringLiteral("backstay"), {crane, deck}, 0.01);
        // fsta 0 marks the backstay adjustable, 1 the forestay, 3 both.
        if (d.fsta == 0 || d.fsta == 3) {
            // AdjustmentMark returns the point where the text is placed, 0.7 u to its right and
            // right-aligned.
            const QPointF mid = out.AdjustmentMark(QStringLiteral("backstay adjustment"), deck, crane, 1);
            out.Text(QStringLiteral("backstay adjustable"), mid + QPointF(0.7 * g.u, 0), QStringLiteral("Adjustable"),
                     Qt::AlignRight | Qt::AlignVCenter);
        }
    }

    // Forestay.
    if (d.ig > 0) {
        // The forestay runs from the stem fitting at tack height to the mast line at height IG.
        const QPointF base(d.sfj, g.tack), top(g.X(H + d.ig), H + d.ig);
        const QPointF delta = top - base;
        // Q(k) steps k parts of 11.5 along the stay: Q(3) is about 26% of the way up.
        const auto Q = [&](double k) { return base + delta * (k / 11.5); };
        const QColor grey = QColor::fromRgba(0xFFC8C8C8u);
        if (d.furl == 1) {
            out.Line(QStringLiteral("forestay"), {base, top}, 0.2, grey);
            const QPointF q3 = Q(3), q15 = Q(1.5);
            // The furler is a triangle between 1.5 and 3 steps up, drawn in white with a grey
            // outline.
            out.Polygon(QStringLiteral("furler"), {Q(2.5), q15, QPointF(q3.x(), q15.y())}, 0.2, TShapes::White(), grey);
            // The furling line is one cubic segment from the mast foot to the furler's lower
            // corner, left open.
            out.Bezier(QStringLiteral("furling line"),
                       {QPointF(g.M, H), QPointF(q3.x() + (g.M - q3.x()) / 2, H),
                        QPointF(q3.x() + delta.x() / 11.5, q15.y() - delta.y() / 11.5), QPointF(q3.x(), q15.y())},
                       false, 0.01, QColor(), grey);
        } else {
            // headfoil 1 draws the stay thicker.
            out.Line(QStringLiteral("forestay"), {base, top}, d.headfoil == 1 ? 0.04 : 0.01);
        }
        if (d.fsta == 1 || d.fsta == 3)
            out.AdjustmentMark(QStringLiteral("forestay adjustment"), base, top, -1);
    }

    // Inner forestay.
    if (d.inf != 2 && d.ig > 0 && d.j > 0) {
        // The inner stay meets the deck 80% of J aft of the stem fitting, at the deck height
        // there, and reaches half of IG.
        const double x = 0.8 * d.j + d.sfj;
        const QPointF base(x, g.s(x)), top(g.X(H + d.ig / 2), H + d.ig / 2);
        // inf 0 is adjustable, inf 2 draws no inner stay.
        if (d.inf == 0) {
            const QPointF mid = out.AdjustmentMark(QStringLiteral("inner forestay adjustment"), base, top, -1);
            out.Text(QStringLiteral("inner forestay adjustable"), mid - QPointF(0.7 * g.u, 0),
                     QStringLiteral("Adjustable"), Qt::AlignLeft | Qt::AlignVCenter);
        }
        out.Line(QStringLiteral("inner forestay"), {base, top}, 0.01);
    }

    // The foretriangles of a multihull or superyacht.
    if (g.multihull || d.superyacht()) {
        for (const TMuForetriangle &f : d.foretriangles) {
            // Hidden entries draw neither stay nor tag.
            if (f.Hide)
                continue;
            out.Line(QStringLiteral("foretriangle stay"), {QPointF(g.M - f.j, f.jz), QPointF(g.M, H + f.i)}, 0.05);
            // Tags appear only when measurements are shown and the entry has an ftid.
            if (g.showMeasurements && !f.ftid.isEmpty()) {
                TDiagramShape &t = out.Text(QStringLiteral("ftid"), TagAnchor(g, f), f.ftid, Qt::AlignCenter);
                t.Frame = TDiagramShape::TFrame::frTag;
                // The tag frame's pen scales with g.k.
                t.Pen = 0.01 * g.k;
            }
        }
    }
}

} // namespace diagram::render
