// The boat diagram's mainsail, quadrilateral sails and mizzen with their
// labels, the mast sections, the title, the dimension lines and the legend.

#include "diagram/render_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diagram::render {

namespace {

// Used for labels centred on their point in both directions.
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

// A sail label on a white box.
TDiagramShape &Label(TShapes &out, const QString &name, QPointF at, const QString &text,
                     Qt::Alignment align = kCentre) {
    // The reference returned is valid only until the next shape is added to `out`.
    TDiagramShape &t = out.Text(name, at, text, align);
    t.Frame = TDiagramShape::TFrame::frBox;
    return t;
}

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The angle of a text written along the line from a to b, in the drawing's
// screen degrees (clockwise), turned so that it never reads upside down.
double AlongAngle(QPointF a, QPointF b) {
    // Screen x runs against world x, screen y against world z.
    double angle = Degrees(std::atan2(-(b.y() - a.y()), -(b.x() - a.x())));
    // Folding into [−90, 90] keeps text upright. For a (0, 0) and b (1, 0), atan2(−0, −1) gives
    // −180, which becomes 0.
    if (angle > 90)
        angle -= 180;
    else if (angle < -90)
        angle += 180;
    return angle;
}

// ------------------------------------------------------------------ mast sections

// A plan view of a mast's section (fore-and-aft length by transverse width) in
// the clear space aft of the mast below its boom, with the two values beside it.
void MastSection(TShapes &out, const QString &name, double aftFace, double deck, double clear, double length,
                 double width, double printedLength) {
    // The section is drawn 3 u long, shortened so that its height fills at most 60 % of the clear
    // space. For u 0.2, clear 1.0 and width/length 0.5, drawn = min(0.6, 1.2) = 0.6, 0.3 high,
    // centred 0.5 above the deck. The length label prints printedLength, not the length used for
    // the shape.
    const TGeometry &g = out.g;
    if (!(length > 0) || !(width > 0))
        return;
    // The clamp keeps an extreme width/length ratio from drawing a sliver or a tower.
    const double ratio = std::clamp(width / length, 0.2, 2.0);
    double drawn = 3 * g.u;
    if (clear > 0)
        drawn = std::min(drawn, 0.6 * clear / ratio);
    const QPointF centre(aftFace + 1.0 * g.u + drawn / 2, deck + std::max(clear, drawn * ratio) / 2);
    TDiagramShape &e = out.Ellipse(name, centre, QSizeF(drawn, drawn * ratio), 0, QColor::fromRgba(0xFFC8C8C8u));
    e.PenColor = QColor::fromRgba(0xFFC8C8C8u);
    out.Extension(name + QStringLiteral(" axis"), centre - QPointF(drawn / 2, 0), centre + QPointF(drawn / 2, 0));
    out.Extension(name + QStringLiteral(" axis"), centre - QPointF(0, drawn * ratio / 2),
                  centre + QPointF(0, drawn * ratio / 2));
    const QPointF labels = centre + QPointF(drawn / 2 + 0.3 * g.u, 0);
    out.Text(name + QStringLiteral(" DiaL"), labels, QStringLiteral(" DiaL ") + Fmt2(printedLength),
             Qt::AlignRight | Qt::AlignBottom);
    out.Text(name + QStringLiteral(" DiaT"), labels, QStringLiteral(" DiaT ") + Fmt2(width),
             Qt::AlignRight | Qt::AlignTop);
}

// ------------------------------------------------------------------ main and mizzen

struct TGirth {
    // A girth counts only with width > 0 and height strictly between 0 and 1.
    double width, height;   // height as a fraction of the luff
    QString label;          // label text before the value
};

// A mainsail or mizzen: luff on the mast's aft face from `base` to `base + P`,
// foot E, the girths' leech points and the head. Girths without a width or a
// height are left out.
void MainsailFigure(TShapes &out, const QString &name, double aftFace, double base, double P, double E, double hb,
                    std::vector<TGirth> girths, const QString &headLabel) {
    // The stable sort makes the outline climb the leech in height order; equal heights keep the
    // given order. `drawn` points into `girths`, which is not changed after the sort. The outline
    // goes tack, clew at E, girth ends, head at HB, then the luff top.
    const TGeometry &g = out.g;
    std::stable_sort(girths.begin(), girths.end(), [](const TGirth &a, const TGirth &b) { return a.height < b.height; });
    const double top = base + P;
    std::vector<QPointF> pts = {QPointF(aftFace, base)};
    if (E > 0)
        pts.push_back(QPointF(aftFace + E, base));
    std::vector<const TGirth *> drawn;
    for (const TGirth &gi : girths)
        if (gi.width > 0 && gi.height > 0 && gi.height < 1) {
            pts.push_back(QPointF(aftFace + gi.width, base + gi.height * P));
            drawn.push_back(&gi);
        }
    if (hb > 0)
        pts.push_back(QPointF(aftFace + hb, top));
    pts.push_back(QPointF(aftFace, top));
    out.Polygon(name, std::move(pts), 0.01, TShapes::White());
    for (const TGirth *gi : drawn) {
        const double z = base + gi->height * P;
        out.Extension(name + QStringLiteral(" girth"), QPointF(aftFace, z), QPointF(aftFace + gi->width, z));
        Label(out, name + QStringLiteral(" label"), QPointF(aftFace + gi->width / 2, z), gi->label + Fmt2(gi->width));
    }
    if (hb > 0)
        Label(out, name + QStringLiteral(" label"), QPointF(aftFace + hb + 0.5 * g.u, top), headLabel + Fmt2(hb),
              Qt::AlignRight | Qt::AlignVCenter);
}

// Skipped without a positive P, and when the mainsail is not among the drawn sails but a main
// quadrilateral exists. Without a quadrilateral it is drawn either way.
void Mainsail(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    if (!(d.p > 0))
        return;
    if (!g.sails.Mainsail && QuadShape(g, 0))
        return;
    MainsailFigure(out, QStringLiteral("mainsail"), g.Mx, g.H + d.bas, d.p, d.e, d.hb,
                   {{d.mgl, d.mgl_height, QStringLiteral("MQW ")},
                    {d.mgm, d.mgm_height, QStringLiteral("MHW ")},
                    {d.mgu, d.mgu_height, QStringLiteral("MTW\n")},
                    {d.mgt, d.mgt_height, QStringLiteral("MUW\n")}},
                   QStringLiteral("MHB "));
}

void Mizzen(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    // The mast section and the EB, BASY, PY and EY lines are drawn whenever this test passes, even
    // when only the mizzen quadrilateral does.
    const bool quad1 = QuadShape(g, 1).has_value();
    if (!g.sails.Mizzen && !quad1)
        return;
    const double base = g.Hy + d.basy;
    if (g.sails.Mizzen && d.py > 0) {
        const sailcalc::TMainsailGirths w = d.mizm.WithDefaults();
        TGirthHeights h{d.mguy_height, d.mgmy_height, d.mgty_height, d.mgly_height};
        // Only when every stored mizzen girth height is 0 are the heights taken from mizm.
        if (!(h.MGUh > 0 || h.MGMh > 0 || h.MGTh > 0 || h.MGLh > 0))
            h = d.mizm.GirthHeights();   // raises the girth-height messages when they cannot be placed
        MainsailFigure(out, QStringLiteral("mizzen"), g.Mxy, base, d.py, d.ey, w.HB,
                       {{w.MGL, h.MGLh, QStringLiteral("MQWY ")},
                        {w.MGM, h.MGMh, QStringLiteral("MHWY ")},
                        {w.MGU, h.MGUh, QStringLiteral("MTWY\n")},
                        {w.MGT, h.MGTh, QStringLiteral("MUWY\n")}},
                       QStringLiteral("MHBY "));
    }
    // The clear space below the mizzen boom is BASY less bdmy, or less 3.5 % of EY when bdmy is 0.
    MastSection(out, QStringLiteral("mizzen section"), g.Mxy, g.Hy, d.basy - (d.bdmy != 0 ? d.bdmy : 0.035 * d.ey),
                d.mdl1y, d.mdt1y, d.mdl1yPrint);
    // The mizzen rig: EB at the deck, BASY and PY forward of the mizzen mast, EY above its boom.
    const double u = g.u;
    if (d.eb > 0) {
        // EB spans from the main mast's aft face to the mizzen's front face, 1 u above the deck.
        const double z = g.Hy + 1.0 * u;
        out.Dimension(QStringLiteral("EB"), QPointF(g.Mx, z), QPointF(g.Mfy, z));
        Label(out, QStringLiteral("EB label"), QPointF((g.Mx + g.Mfy) / 2, z + 0.3 * u), QStringLiteral("EB ") + Fmt2(d.eb),
              Qt::AlignHCenter | Qt::AlignBottom);
    }
    // BASY and PY are stacked on one line, 1 u forward of the mizzen's front face.
    const double x = g.Mfy - 1.0 * u;
    if (d.basy > 0) {
        out.Dimension(QStringLiteral("BASY"), QPointF(x, g.Hy), QPointF(x, base));
        Label(out, QStringLiteral("BASY label"), QPointF(x - 0.3 * u, g.Hy + d.basy / 2),
              QStringLiteral("BASY\n") + Fmt2(d.basy), Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (d.py > 0) {
        out.Dimension(QStringLiteral("PY"), QPointF(x, base), QPointF(x, g.T0y));
        TDiagramShape &t = Label(out, QStringLiteral("PY label"), QPointF(x - 0.3 * u, base + d.py / 2),
                                 QStringLiteral("PY ") + Fmt2(d.py), Qt::AlignHCenter | Qt::AlignTop);
        t.Angle = -90;
    }
    if (d.ey > 0) {
        const double z = base + 1.5 * u;
        out.Dimension(QStringLiteral("EY"), QPointF(g.Mxy, z), QPointF(g.Mxy + d.ey, z));
        Label(out, QStringLiteral("EY label"), QPointF(g.Mxy + 2 * d.ey / 3, z + 0.3 * u),
              QStringLiteral("EY ") + Fmt2(d.ey), Qt::AlignHCenter | Qt::AlignBottom);
    }
}

// ------------------------------------------------------------------ quadrilaterals

void QuadSail(TShapes &out, int mast) {
    // The outline runs tack, clew, girth, peak, head. Each value is labelled at the midpoint of
    // its edge or diagonal, and only when it is positive.
    const auto q = QuadShape(out.g, mast);
    if (!q)
        return;
    const TQuadRec &rec = mast == 0 ? out.g.d->quad0 : out.g.d->quad1;
    const QPointF tack = (*q)[0], head = (*q)[1], peak = (*q)[2], clew = (*q)[3], girth = (*q)[4];
    const QString name = mast == 0 ? QStringLiteral("quadrilateral") : QStringLiteral("mizzen quadrilateral");
    out.Polygon(name, {tack, clew, girth, peak, head}, 0.01, TShapes::White());
    out.Extension(name + QStringLiteral(" diagonal"), head, clew);
    out.Extension(name + QStringLiteral(" girth"), head, girth);
    const auto label = [&](QPointF a, QPointF b, const QString &text, double value) {
        if (value > 0)
            Label(out, name + QStringLiteral(" label"), (a + b) / 2, text + Fmt2(value));
    };
    label(tack, clew, QStringLiteral("QFL "), rec.QFL);
    label(clew, peak, QStringLiteral("QLE "), rec.QLE);
    label(head, clew, QStringLiteral("QCD "), rec.QCD);
    label(head, girth, QStringLiteral("QLM "), rec.QLM);
    label(head, peak, QStringLiteral("QHL "), rec.QHL);
}

// ------------------------------------------------------------------ headsail labels

void HeadsailLabels(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    // HeadsailShape can reject the sail, so all labels are skipped then too.
    if (!g.sails.Headsail)
        return;
    const auto h = HeadsailShape(g);
    if (!h)
        return;
    // LP: square from the luff to the clew.
    const QPointF luff = h->head - h->tack;
    const double len = std::hypot(luff.x(), luff.y());
    if (!(len > 0))
        return;
    const QPointF dir = luff / len;
    // Projects a point square onto the luff line. For tack (0, 0), head (0, 10) and clew (3, 2),
    // the foot is (0, 2), and the HLP line runs 3 across.
    const auto onLuff = [&](QPointF p) { return h->tack + dir * QPointF::dotProduct(p - h->tack, dir); };
    const QPointF foot = onLuff(h->clew);
    out.Dimension(QStringLiteral("HLP"), foot, h->clew);
    Label(out, QStringLiteral("HLP label"), (foot + h->clew) / 2, QStringLiteral(" HLP ") + Fmt2(d.lpg));
    if (d.jgm > 0) {
        // HHW is measured square from the luff to the leech's midpoint between the top and the
        // clew.
        const QPointF leechMid = (h->top + h->clew) / 2;
        const QPointF luffMid = onLuff(leechMid);
        out.Dimension(QStringLiteral("HHW"), luffMid, leechMid);
        Label(out, QStringLiteral("HHW label"), (luffMid + leechMid) / 2, QStringLiteral(" HHW ") + Fmt2(d.jgm));
    }
    if (d.jl > 0) {
        // HLU sits 62 % of the way up the luff, turned to read along it.
        TDiagramShape &t = Label(out, QStringLiteral("HLU label"), h->tack + luff * 0.62, QStringLiteral("HLU ") + Fmt2(d.jl),
                                 Qt::AlignHCenter | Qt::AlignBottom);
        t.Angle = AlongAngle(h->tack, h->head);
    }
}

} // namespace

void StaysAndSailsLayer(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    Stays(out);
    // Clear space below the boom is BAS less bdm, or less 3.5 % of E when bdm is 0.
    if (d.p > 0 || d.bas > 0)
        MastSection(out, QStringLiteral("mast section"), g.Mx, g.H, d.bas - (d.bdm != 0 ? d.bdm : 0.035 * d.e), d.mdl1,
                    d.mdt1, d.mdl1Print);
    // Each sail with its labels, in this order: a later sail may cover an
    // earlier one's labels where they meet.
    Mainsail(out);
    QuadSail(out, 0);
    QuadSail(out, 1);
    HeadsailLabels(out);
    Mizzen(out);
}

// ------------------------------------------------------------------ title

void TitleLayer(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    QString number = d.sailNumber;
    // Each CRLF becomes one LF first, then a lone CR becomes LF, so every break counts once.
    number.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    number = number.toUpper();
    if (!number.trimmed().isEmpty()) {
        double gap = 0;
        // The sail number moves aft of the mast by half of a width between MGM and MGU. For MGM 3
        // and MGU 2: (3 − 0.5)/2 = 1.25. Without MGM it moves by a quarter of the main
        // quadrilateral's width.
        if (d.mgm > 0)
            gap = (d.mgm - (d.mgm - d.mgu) / 2) / 2;
        else if (const auto q = QuadShape(g, 0))
            gap = std::abs((*q)[3].x() - (*q)[0].x()) / 4;
        TDiagramShape &t = out.Text(QStringLiteral("sail number"), QPointF(g.M + d.mdl1 + gap, g.H + d.bas + 5.0 / 8.0 * d.p),
                                    number, kCentre, 1.8);
        t.Bold = true;
    }
    QString name = d.yachtName;
    name.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    name = name.toUpper();
    if (!name.trimmed().isEmpty()) {
        const double x = (d.safp + g.M + d.mdl1) / 2;
        // Centred between safp and the mast's aft face. On a monohull it hangs 0.1 m below the
        // deck there; on a multihull it sits 0.1 m above the water line.
        const double z = g.multihull ? 0.1 * g.k : g.DeckAt(x) - 0.1 * g.k;
        TDiagramShape &t = out.Text(QStringLiteral("yacht name"), QPointF(x, z), name,
                                    g.multihull ? Qt::AlignHCenter | Qt::AlignBottom : Qt::AlignHCenter | Qt::AlignTop, 1.5);
        t.Bold = true;
    }
}

// ------------------------------------------------------------------ rig dimension lines

void RigDimensionsLayer(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    if (!g.showMeasurements)
        return;
    // Vertical dimensions stand in columns forward of the boat front: BAS and P at 1.5 u, IG at
    // 5.5 u, ISP at 8.5 u.
    const double u = g.u, F = g.boatFront, H = g.H;
    const auto vertical = [&](const QString &name, double at, double from, double to, const QString &text,
                              bool rotated) {
        out.Dimension(name, QPointF(at, from), QPointF(at, to));
        // The label sits 0.5 u forward of the line and 0.5 u above its middle.
        const QPointF anchor(at - 0.5 * u, (from + to) / 2 + 0.5 * u);
        TDiagramShape &t = out.Text(name + QStringLiteral(" label"), anchor, text,
                                    rotated ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
        if (rotated)
            t.Angle = -90;
    };
    // Extension lines run out 0.3 u beyond their dimension line.
    if (d.bas > 0) {
        // The lower BAS extension runs out to the 8.8 u column because the IG and ISP lines also
        // start at H.
        out.Extension(QStringLiteral("BAS extension"), QPointF(g.Mx, H), QPointF(-(F + 8.8 * u), H));
        out.Extension(QStringLiteral("BAS extension"), QPointF(g.Mx, H + d.bas), QPointF(-(F + 1.8 * u), H + d.bas));
        vertical(QStringLiteral("BAS"), -(F + 1.5 * u), H, H + d.bas, QStringLiteral("BAS\n") + Fmt3(d.bas), false);
    }
    if (d.p > 0) {
        out.Extension(QStringLiteral("P extension"), QPointF(g.Mx, g.T0), QPointF(-(F + 1.8 * u), g.T0));
        vertical(QStringLiteral("P"), -(F + 1.5 * u), H + d.bas, g.T0, QStringLiteral("P ") + Fmt3(d.p), true);
    }
    if (d.ig > 0) {
        out.Extension(QStringLiteral("IG extension"), QPointF(g.X(H + d.ig), H + d.ig), QPointF(-(F + 5.8 * u), H + d.ig));
        vertical(QStringLiteral("IG"), -(F + 5.5 * u), H, H + d.ig, QStringLiteral("IG ") + Fmt3(d.ig), true);
    }
    if (d.isp > 0) {
        out.Extension(QStringLiteral("ISP extension"), QPointF(g.X(H + d.isp), H + d.isp),
                      QPointF(-(F + 8.8 * u), H + d.isp));
        vertical(QStringLiteral("ISP"), -(F + 8.5 * u), H, H + d.isp, QStringLiteral("ISP ") + Fmt3(d.isp), true);
    }
    const double zLine = g.stem + 1.5 * u;
    if (d.sfj > 0) {
        // With spn 2 the SFJ extension starts 3.3 u below the stem head instead of at the forestay
        // base.
        const double from = d.spn == 2 ? g.stem - 3.3 * u : g.tack;
        out.Extension(QStringLiteral("SFJ extension"), QPointF(d.sfj, from), QPointF(d.sfj, g.stem + 1.8 * u));
        out.Extension(QStringLiteral("SFJ extension"), QPointF(0, g.stem), QPointF(0, g.stem + 1.8 * u));
        out.Dimension(QStringLiteral("SFJ"), QPointF(0, zLine), QPointF(d.sfj, zLine));
        out.Text(QStringLiteral("SFJ label"), QPointF(d.sfj / 2, g.stem + 2 * u), QStringLiteral("SFJ\n") + Fmt3(d.sfj),
                 Qt::AlignHCenter | Qt::AlignBottom);
    }
    if (d.j > 0) {
        out.Extension(QStringLiteral("J extension"), QPointF(g.M, H), QPointF(g.M, g.stem + 1.8 * u));
        out.Dimension(QStringLiteral("J"), QPointF(d.sfj, zLine), QPointF(d.sfj + d.j, zLine));
        out.Text(QStringLiteral("J label"), QPointF(d.sfj + d.j / 2, g.stem + 2 * u), QStringLiteral("J ") + Fmt3(d.j),
                 Qt::AlignHCenter | Qt::AlignBottom);
    }
    if (d.e > 0) {
        const double z = H + d.bas + 1.5 * u;
        out.Extension(QStringLiteral("E extension"), QPointF(g.Mx + d.e, H + d.bas), QPointF(g.Mx + d.e, H + d.bas + 1.8 * u));
        out.Dimension(QStringLiteral("E"), QPointF(g.Mx, z), QPointF(g.Mx + d.e, z));
        out.Text(QStringLiteral("E label"), QPointF(g.M + d.mdl1 + 2 * d.e / 3, H + d.bas + 2 * u),
                 QStringLiteral("E ") + Fmt3(d.e), Qt::AlignHCenter | Qt::AlignBottom);
    }
}

// ------------------------------------------------------------------ spinnaker labels

namespace {

// A dimension parallel to the chord from a to b, `offset` u above it (below
// for a negative offset), with its text on a box in the middle.
void FootDimension(TShapes &out, QPointF a, QPointF b, double offset, const QString &text) {
    const QPointF v = b - a;
    const double len = std::hypot(v.x(), v.y());
    if (!(len > 0))
        return;
    // The normal is turned to point up, so a positive offset lies above the chord whichever end
    // comes first.
    QPointF n(-v.y() / len, v.x() / len);
    if (n.y() < 0)
        n = -n;
    const QPointF shift = n * (offset * out.g.u);
    out.Dimension(QStringLiteral("SFL"), a + shift, b + shift);
    Label(out, QStringLiteral("SFL label"), (a + b) / 2 + shift, text);
}

} // namespace

void SpinnakerLabelsLayer(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    const double u = g.u, H = g.H, M = g.M, a = g.poleHeight, ISP = d.isp;
    // With measurements hidden, spinnakers get only a name and no dimensions.
    const bool named = !g.showMeasurements;
    if ((d.spn == 1 || d.spn == 2) && ISP > 0) {
        // spn 1 measures from the sprit tip (TPS); spn 2 measures from the pole (SPL at pole
        // height).
        const double dist = d.spn == 1 ? d.tps : d.spl;
        const double t = d.spn == 1 ? g.spritTip : H + a;
        if (dist > 0) {
            if (named) {
                Label(out, QStringLiteral("asymmetric name"), QPointF(M - dist / 2, (t + H + ISP) / 2),
                      QStringLiteral("Spinnaker\nAsimmetrico"));
            } else {
                // Foot, half width and luff of the largest asymmetric spinnaker.
                if (d.asf > 0)
                    FootDimension(out, QPointF(M - dist, t), QPointF(M + d.tps / 3, t + d.tps / 3), 1.5,
                                  QStringLiteral("SFL ") + Fmt2(d.asf));
                const double zm = H + ISP / 2;
                if (d.amg > 0) {
                    out.Dimension(QStringLiteral("SHW"), QPointF(M - dist, zm), QPointF(M + d.tps / 3, zm));
                    Label(out, QStringLiteral("SHW label"), QPointF(M - dist / 2, zm), QStringLiteral("SHW ") + Fmt2(d.amg));
                }
                if (d.asl > 0)
                    Label(out, QStringLiteral("SL label"), QPointF(M - dist - 0.3 * u, (t + H + ISP) / 2 + 0.15 * ISP),
                          QStringLiteral("SL ") + Fmt2(d.asl), Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
    }
    if (d.spn == 0 && ISP > 0 && d.spl > 0) {
        const double SPL = d.spl;
        if (named) {
            Label(out, QStringLiteral("symmetric name"), QPointF(M - 0.6 * SPL, H + 0.6 * ISP),
                  QStringLiteral("Spinnaker\nSimmetrico"));
        } else {
            // The foot ends at the mast slightly below the pole height: 5 % of ISP − a below it.
            const double f = H + a - 0.05 * (ISP - a);
            if (d.sf > 0)
                FootDimension(out, QPointF(M - SPL, H + a - 0.03 * SPL), QPointF(M, f), 1.5,
                              QStringLiteral("SFL ") + Fmt2(d.sf));
            if (d.smw > 0) {
                const double zm = H + ISP / 2;
                out.Dimension(QStringLiteral("SHW"), QPointF(M - 1.1 * SPL * 0.85, zm), QPointF(M, zm));
                Label(out, QStringLiteral("SHW label"), QPointF(M - 0.5 * SPL, zm), QStringLiteral("SHW ") + Fmt2(d.smw));
            }
            if (d.sl > 0)
                Label(out, QStringLiteral("SL label"), QPointF(M - 1.1 * SPL - 0.3 * u, H + 0.75 * ISP),
                      QStringLiteral("SL ") + Fmt2(d.sl), Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (!named && (d.spn == 0 || d.spn == 2) && d.spl > 0) {
        // A dimension line under the pole, its value under the line.
        const double z = H + a - 0.03 * d.spl - 1.0 * u;
        out.Dimension(QStringLiteral("SPL"), QPointF(M - d.spl, z), QPointF(M, z));
        Label(out, QStringLiteral("SPL label"), QPointF(M - d.spl / 2, z - 0.2 * u), QStringLiteral("SPL ") + Fmt3(d.spl),
              Qt::AlignHCenter | Qt::AlignTop);
    }
    if (!named && d.tps > 0 && (g.sprit || d.spn == 1)) {
        // Placed 1.5 u below whichever is lower, the sprit tip or the stem head.
        const double z = std::min(g.spritTip, g.stem) - 1.5 * u;
        out.Dimension(QStringLiteral("TPS"), QPointF(M - d.tps, z), QPointF(M, z));
        Label(out, QStringLiteral("TPS label"), QPointF(M - d.tps / 2, z - 0.2 * u), QStringLiteral("TPS ") + Fmt3(d.tps),
              Qt::AlignHCenter | Qt::AlignTop);
    }
    if (d.artsprit == 1 && g.sprit) {
        // Centred on the bowsprit, from the stem head at x 0 to the tip.
        const QPointF mid((0 + g.M - d.tps) / 2, (g.stem + g.spritTip) / 2);
        out.Text(QStringLiteral("articulated"), mid + QPointF(0, 0.5 * u), QStringLiteral("Articulated"),
                 Qt::AlignHCenter | Qt::AlignBottom);
    }
}

// ------------------------------------------------------------------ flying headsail labels

namespace {

// Cubic Bernstein form: t 0 gives p[first] and t 1 gives p[first + 3].
QPointF CubicAt(const std::array<QPointF, 10> &p, int first, double t) {
    const double s = 1 - t;
    return s * s * s * p[first] + 3 * s * s * t * p[first + 1] + 3 * s * t * t * p[first + 2] + t * t * t * p[first + 3];
}

} // namespace

void FlyingLabelsLayer(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    const auto p = FlyingHeadsailPoints(g);
    if (!p)
        return;
    // Along the outline between the parameters 0.4 and 0.5: the luff (head to
    // tack) and the foot (tack to clew).
    const auto along = [&](int first, const QString &name, const QString &text, Qt::Alignment align) {
        // The text sits midway between the parameters 0.4 and 0.5 and is turned along that chord,
        // in the flying headsail's colour.
        const QPointF a = CubicAt(*p, first, 0.4), b = CubicAt(*p, first, 0.5);
        TDiagramShape &t = out.Text(name, (a + b) / 2, text, align);
        t.Angle = AlongAngle(a, b);
        t.PenColor = FlyingHeadsailColour(d);
    };
    if (d.jl0 > 0)
        along(0, QStringLiteral("HLU flying"), QStringLiteral("HLU ") + Fmt2(d.jl0), Qt::AlignHCenter | Qt::AlignBottom);
    if (d.lpg0 > 0)
        along(3, QStringLiteral("HLP flying"), QStringLiteral("HLP ") + Fmt2(d.lpg0), Qt::AlignHCenter | Qt::AlignTop);
}

// ------------------------------------------------------------------ legend

QString LegendText(const TGeometry &g) {
    const TBoatDiagram &d = *g.d;
    // The unit is the first non-empty one, starting with the mainsail's.
    QString unit = d.area_main_unit;
    for (const QString &u : {d.area_jib_unit, d.area_mizzen_unit, d.area_code0_unit, d.area_sym_unit, d.area_asym_unit})
        if (unit.isEmpty())
            unit = u;
    QStringList lines;
    const auto line = [&](const char *caption, double area) {
        // The trim drops the trailing space left by an empty unit.
        lines << QStringLiteral("%1 = %2 %3").arg(QLatin1String(caption), Fmt2(area), unit).trimmed();
    };
    const auto q0 = QuadShape(g, 0), q1 = QuadShape(g, 1);
    // A positive mainsail area wins over the main quadrilateral's. The mizzen quadrilateral is
    // listed independently of both.
    if (d.area_main > 0)
        line("Mainsail", d.area_main);
    else if (q0)
        line("Q Main", d.quad0.Area());
    if (q1)
        line("Q Mizzen", d.quad1.Area());
    if (d.area_jib > 0)
        line("Headsail", d.area_jib);
    if (d.area_mizzen > 0)
        line("Mizzen", d.area_mizzen);
    if (d.area_code0 > 0)
        line("Headsail flying", d.area_code0);
    if (d.area_sym > 0)
        line("Symmetric", d.area_sym);
    if (d.area_asym > 0)
        line("Asymmetric", d.area_asym);
    return lines.join(QLatin1Char('\n'));
}

void LegendLayer(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    if (!g.showMeasurements)
        return;
    const QString text = LegendText(g);
    if (text.isEmpty())
        return;
    // Anchored at the main's top girth, then moved aft and up to the quadrilateral's head and peak
    // when one is drawn.
    double x = g.M + d.mdl1 + d.mgu;
    double z = g.H + d.bas + d.mgu_height * d.p;
    if (const auto q = QuadShape(g, 0)) {
        x = std::max(x, (*q)[2].x());
        z = std::max({z, (*q)[1].y(), (*q)[2].y()});
    }
    // Centred on that point, its lines centred on each other.
    out.Text(QStringLiteral("legend"), QPointF(x, z), text, kCentre);
}

// ------------------------------------------------------------------ LOA

void LoaLayer(TShapes &out) {
    const TGeometry &g = out.g;
    const TBoatDiagram &d = *g.d;
    if (!(d.loa > 0))
        return;
    // The LOA line lies 1.5 u below the water line, with extensions reaching 0.3 u beyond it.
    const double u = g.u, z = -1.5 * u;
    out.Extension(QStringLiteral("LOA extension"), QPointF(0, g.stem), QPointF(0, z - 0.3 * u));
    // For kinds up to 1 the aft extension starts at the stern tip's height loay; otherwise it
    // starts at the deck height fa.
    out.Extension(QStringLiteral("LOA extension"), QPointF(d.loa, d.trnsm <= 1 ? d.loay : d.fa), QPointF(d.loa, z - 0.3 * u));
    out.Dimension(QStringLiteral("LOA"), QPointF(0, z), QPointF(d.loa, z));
    out.Text(QStringLiteral("LOA label"), QPointF(d.loa / 2, z - 0.3 * u), QStringLiteral("LOA ") + Fmt2(d.loa),
             Qt::AlignHCenter | Qt::AlignTop);
}

} // namespace diagram::render
