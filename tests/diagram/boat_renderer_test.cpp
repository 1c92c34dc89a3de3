// The boat diagram's drawing: the layout's mapping, each layer's geometry as
// shapes in world coordinates, a few pixels of the bitmap, the watermark, the
// failures, and the PNG, SVG and PDF exports being the same drawing.

#include "../qt_printers.h"

#include "core/errors.h"
#include "diagram/boat_diagram.h"
#include "diagram/boat_renderer.h"
#include "record/dat_record.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace diagram;
using TKind = TDiagramShape::TKind;

namespace {

// Checks the boat-diagram renderer from a record's numbers to finished files. TBoatRenderer's
// Layout maps world coordinates to pixels, in metres up from the waterline with x growing aft from
// the stem. Shapes returns one layer's shapes, and the render functions paint the layers into an
// image, PNG, SVG or PDF. Most tests build the fixture with Yacht(), change a few fields, take one
// layer through Layer and find shapes by Name, so each expectation rests on those names and on
// emission order. A renderer reads its diagram at each call, so tests change fields between calls
// on one renderer; kFoot converts the imperial copy of the yacht.
constexpr double kFoot = 0.3048;

// A small metric yacht: hull placeholders of a 10 m boat, a fractional rig, a
// mainsail and a headsail, no spinnaker.
std::unique_ptr<TBoatDiagram> Yacht() {
    // Each call returns a fresh heap object, so a test can hold several yachts at once and no
    // change made in one test reaches another.
    auto d = std::make_unique<TBoatDiagram>();
    d->SetCertType(TCertType::crtIntl);
    // Both sides are set, so this diagram names its own canvas, and CanvasSize reports 1654 by
    // 1654.
    d->width = d->height = 1654;
    d->yachtName = QStringLiteral("Tern");
    d->sailNumber = QStringLiteral("gbr 7");
    // Hull: 10 long, waterline from sffp 0.5 to safp 9, freeboard 1.0 forward and 0.84 aft; the
    // sheer line through those points gives the stem height and sheer angle tested below.
    d->loa = 10;
    d->sffp = 0.5;
    d->safp = 9;
    d->oh_fwd = 0.15;
    d->oh_aft = 9;
    d->loay = 0.06;
    // Deck height at the mast; rig heights are measured from it, e.g. the boom at 0.92 + bas 1.5 =
    // 2.42 and the main's head at 2.42 + p 12 = 14.42.
    d->hbi = 0.92;
    d->ff = 1.0;
    d->fa = 0.84;
    // Transom kind 2 puts the transom at x = loa = 10 and draws no rudder.
    d->trnsm = 2;
    // sfj + j = 3.6 is the mast's front face; adding mdl1 0.2 gives 3.8, the aft face where the
    // mainsail luff, the runners and the checkstays meet the mast.
    d->sfj = 0.1;
    d->j = 3.5;
    // The mizzen test shows the DiaL label showing the Print value, so setting both keeps the
    // main's label at 0.20.
    d->mdl1 = d->mdl1Print = 0.2;
    d->mdt1 = 0.12;
    d->mdl2 = 0.12;
    // Taper length 1.5 with mdl2 0.12: the front face leans 0.2 - 0.12 = 0.08 aft over the top 1.5
    // of the mast.
    d->tl = 1.5;
    d->bas = 1.5;
    // Rig height bas + p = 13.5; with the 0.18 masthead allowance and hbi this puts the boat's top
    // at -(13.5 + 0.18 + 0.92).
    d->p = 12;
    d->e = 4;
    d->bdm = 0.2;
    d->ig = 11;
    d->iib = 11;
    d->spr = 2;
    // fsta 2 draws neither adjustment mark, per the AdjustmentMarks rows.
    d->fsta = 2;
    // Carbon mast: spars are drawn with the silver brush (0xC0, 0xC0, 0xC0) that the spar and
    // pixel tests check.
    d->cmast = 1;
    // inf 2: no inner forestay.
    d->inf = 2;
    // spn 3: no spinnaker and no pole until a test picks another code.
    d->spn = 3;
    // Headsail: lpg is the clew's perpendicular distance from the luff, jl the luff length shown
    // as HLU, jgm the half width shown as HHW.
    d->lpg = 5.2;
    d->jl = 11.5;
    d->jgm = 2.6;
    // Main girths: each leech point lies this far aft of the aft face at its height fraction of P
    // above the boom, e.g. the lower one 3.4 aft at 0.25 × 12 = 3 above it.
    d->mgl = 3.4;
    d->mgm = 2.5;
    d->mgu = 1.5;
    d->mgt = 0.8;
    d->hb = 0.15;
    d->mgl_height = 0.25;
    d->mgm_height = 0.5;
    d->mgu_height = 0.75;
    d->mgt_height = 0.875;
    // Only the main and jib have areas, so the legend has two lines until a test sets more.
    d->area_main = 30;
    d->area_jib = 20;
    // All six units are set, so legend lines end in m² and the imperial test can swap every one to
    // ft².
    for (QString *unit : {&d->area_main_unit, &d->area_jib_unit, &d->area_sym_unit, &d->area_asym_unit,
                          &d->area_mizzen_unit, &d->area_code0_unit})
        *unit = QStringLiteral("m²");
    // Code zero colour; the colour test's rows show red and blue swapping places, so this string
    // draws a blue pen.
    d->area_code0_color = QStringLiteral("$FF0000");
    return d;
}

// Default sail selection for most tests; the mizzen tests pass all three flags true, and with the
// third false no mizzen is drawn.
const TDiagramSails kMainAndHeadsail{true, true, false};

// A fresh renderer per call, so each call sees the diagram's fields as they are now; keep the
// returned vector in a named local while pointers from Named or First are in use.
std::vector<TDiagramShape> Layer(const TBoatDiagram &d, TDiagramLayer layer, TDiagramSails sails = kMainAndHeadsail) {
    return TBoatRenderer(d, sails).Shapes(layer);
}

// Concatenated in kDiagramLayers order, so a shape's place in the result follows its layer and
// then its place within that layer.
std::vector<TDiagramShape> AllShapes(const TBoatDiagram &d, TDiagramSails sails = kMainAndHeadsail) {
    std::vector<TDiagramShape> all;
    for (TDiagramLayer layer : kDiagramLayers) {
        std::vector<TDiagramShape> s = Layer(d, layer, sails);
        all.insert(all.end(), s.begin(), s.end());
    }
    return all;
}

// Pointers into shapes, in emission order; they are only valid while that vector lives.
std::vector<const TDiagramShape *> Named(const std::vector<TDiagramShape> &shapes, const QString &name) {
    std::vector<const TDiagramShape *> out;
    for (const TDiagramShape &s : shapes)
        if (s.Name == name)
            out.push_back(&s);
    return out;
}

// Null when the name is absent; tests use that both to show a part is missing and, after
// ASSERT_NE, before reading the part.
const TDiagramShape *First(const std::vector<TDiagramShape> &shapes, const QString &name) {
    const auto n = Named(shapes, name);
    return n.empty() ? nullptr : n.front();
}

// Only skText shapes, in emission order; a text may hold \n line breaks, which the SVG test splits
// into separate elements.
QStringList Texts(const std::vector<TDiagramShape> &shapes) {
    QStringList t;
    for (const TDiagramShape &s : shapes)
        if (s.Kind == TKind::skText)
            t << s.Text;
    return t;
}

// Counts by the " arrow" name suffix, e.g. "P arrow" or "SFJ arrow"; each bool adds 0 or 1.
int Arrows(const std::vector<TDiagramShape> &shapes) {
    int n = 0;
    for (const TDiagramShape &s : shapes)
        n += s.Name.endsWith(QLatin1String(" arrow"));
    return n;
}

// A tolerance of 1e-9 world units means the test's formulas must match the renderer's arithmetic,
// not just look close.
void ExpectPoint(QPointF actual, QPointF expected, const char *what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

// The darkest pixel around p (lines are a pixel or two wide, smoothed).
int DarkestAround(const QImage &image, QPointF p, int radius = 2) {
    // Sum of the three channels, so white is 765; starting there means a window lying wholly
    // outside the image reports white.
    int darkest = 255 * 3;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            // p is truncated to whole pixels and a square of side 2·radius + 1 is scanned, 5 by 5
            // by default, skipping pixels off the image.
            const QPoint q(int(p.x()) + dx, int(p.y()) + dy);
            if (!image.rect().contains(q))
                continue;
            const QColor c = image.pixelColor(q);
            darkest = std::min(darkest, c.red() + c.green() + c.blue());
        }
    return darkest;
}

} // namespace

// ------------------------------------------------------------------ layout

TEST(DiagramLayout, TheMappingOfAHandCalculatedYacht) {
    // A bare record holding only the numbers the mapping needs.
    TBoatDiagram d;
    d.width = d.height = 1000;
    d.loa = 10;
    d.j = 3;
    d.mdl1 = 0.2;
    d.p = 12;
    d.bas = 1.5;
    d.hbi = 1;
    // The mapping is taken with no sails selected.
    const TDiagramLayout L = TBoatRenderer(d, {}).Layout();
    // rig 13.5 + masthead allowance max(0.18, 0.15); 10 u of margin across, 4.5 u below
    EXPECT_DOUBLE_EQ(L.boat_top, -14.68);
    // boat_back is -loa, while shapes put the stern at x = 10; ToPixel below moves left as world x
    // grows, so the stern lands left of the bow.
    EXPECT_DOUBLE_EQ(L.boat_back, -10);
    EXPECT_DOUBLE_EQ(L.boat_front, 0);
    // u is the boat's length over 80: (0 - (-10)) / 80 = 0.125.
    EXPECT_DOUBLE_EQ(L.u, 0.125);
    // The height 14.68 + 4.5u = 15.2425 exceeds the width 10 + 10u = 11.25, so 950 pixels span the
    // height: about 62.33 pixels per metre.
    EXPECT_NEAR(L.scale, 950 / 15.2425, 1e-9);
    // Pixel position of world (0, 0), the stem at the waterline.
    EXPECT_EQ(L.left, 784);
    EXPECT_EQ(L.top, 952);
    EXPECT_NEAR(L.font_scale, 14.5631, 1e-4);
    EXPECT_EQ(L.ToPixel(QPointF(0, 0)), QPointF(784, 952));
    // 10 × 62.33 ≈ 623 and 14.68 × 62.33 ≈ 915, both rounded to whole pixels.
    EXPECT_EQ(L.ToPixel(QPointF(10, 14.68)), QPointF(784 - 623, 952 - 915));   // stern, and the rig's top
}

TEST(DiagramLayout, ExtentOfTheBoat) {
    // Rows give the expected front, back and top. The front moves forward by the longer of sprit
    // tps and pole spl beyond 3.6, e.g. 5 - 3.6 = 1.4. The back moves past the stern when 3.8 + eb
    // + ey passes 10. The top takes isp or basy + py when they reach past the rig plus its
    // allowance.
    struct {
        const char *what;
        std::function<void(TBoatDiagram &)> change;
        double front, back, top;
    } cases[] = {
        {"no sprit, no pole", [](TBoatDiagram &) {}, 0, -10, -(13.5 + 0.18 + 0.92)},
        {"sprit forward of the stem", [](TBoatDiagram &d) { d.tps = 5; d.spl = 4; }, 5 - 3.6, -10, -(13.5 + 0.18 + 0.92)},
        {"pole longer than the sprit", [](TBoatDiagram &d) { d.tps = 3.7; d.spl = 4.5; }, 4.5 - 3.6, -10,
         -(13.5 + 0.18 + 0.92)},
        {"pole within the foretriangle", [](TBoatDiagram &d) { d.spl = 3.6; d.tps = 2; }, 0, -10, -(13.5 + 0.18 + 0.92)},
        {"mizzen boom beyond the stern", [](TBoatDiagram &d) { d.eb = 2; d.ey = 6; }, 0, -(3.6 + 0.2 + 2 + 6),
         -(13.5 + 0.18 + 0.92)},
        {"spinnaker hoist above the mast", [](TBoatDiagram &d) { d.isp = 14; }, 0, -10, -(14 + 0.92)},
        {"taller mizzen", [](TBoatDiagram &d) { d.basy = 2; d.py = 13; }, 0, -10, -(15 + 0.92)},
        {"thin mast: the allowance is 0.15", [](TBoatDiagram &d) { d.mdl1 = 0.1; }, 0, -10, -(13.5 + 0.15 + 0.92)},
        {"multihull: the sheer at the mast is jz", [](TBoatDiagram &d) { d.SetCertType(TCertType::crtMuIntl); d.jz = 0.7; },
         0, -10, -(13.5 + 0.18 + 0.7)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Yacht();
        c.change(*d);
        const TDiagramLayout L = TBoatRenderer(*d, kMainAndHeadsail).Layout();
        EXPECT_NEAR(L.boat_front, c.front, 1e-9);
        EXPECT_NEAR(L.boat_back, c.back, 1e-9);
        EXPECT_NEAR(L.boat_top, c.top, 1e-9);
        // u follows the extent, so a sprit or a mizzen boom also changes every offset measured in
        // u.
        EXPECT_NEAR(L.u, (c.front - c.back) / 80, 1e-12);
    }
}

TEST(DiagramLayout, CanvasAndFontScale) {
    auto d = Yacht();
    // Layout without a size uses the canvas, 1654 here.
    const TBoatRenderer r(*d, kMainAndHeadsail);
    EXPECT_EQ(r.CanvasSize(), QSize(1654, 1654));
    EXPECT_NEAR(r.Layout().font_scale, 24.09, 0.01);   // about 24.1 pixels per font unit at 1654
    // A size passed to Layout replaces the canvas for that call only.
    EXPECT_EQ(r.Layout(QSize(800, 800)).width, 800);
    // r refers to d, so changing d after constructing r changes what CanvasSize reports.
    d->width = 800;
    d->height = 800;
    EXPECT_EQ(r.CanvasSize(), QSize(800, 800));
}

TEST(DiagramLayout, ADiagramWithoutASizeKeepsTheLastCanvasRendered) {
    auto sized = Yacht();
    auto unsized = Yacht();
    unsized->width = 0;
    unsized->height = 300;   // both must be positive to name a size
    for (int side : {320, 410}) {
        SCOPED_TRACE(side);
        sized->width = sized->height = side;
        // printMe of a sized diagram renders at its own size and leaves that size as the current
        // canvas.
        EXPECT_EQ(printMe(*sized).size(), QSize(side, side));
        EXPECT_EQ(CurrentCanvasSize(), QSize(side, side));
        // The unsized renderer takes whatever canvas the last sized rendering left.
        EXPECT_EQ(TBoatRenderer(*unsized, kMainAndHeadsail).CanvasSize(), QSize(side, side));
        EXPECT_EQ(printMe(*unsized).size(), QSize(side, side)) << "the canvas of the diagram before";
        EXPECT_EQ(CurrentCanvasSize(), QSize(side, side)) << "a diagram without a size leaves the canvas as it was";
    }
    // asking for a size does not change the canvas; only the diagram's own size does
    EXPECT_EQ(RenderImage(TBoatRenderer(*unsized, kMainAndHeadsail), QSize(200, 200)).size(), QSize(200, 200));
    // 410 is the loop's last side; the 200 by 200 render above did not replace it.
    EXPECT_EQ(CurrentCanvasSize(), QSize(410, 410));
}

TEST(DiagramLayout, SheerStemAndTransom) {
    auto d = Yacht();
    const TDiagramLayout L = TBoatRenderer(*d, kMainAndHeadsail).Layout();
    // the sheer from (9, 0.84) through (0.5, 1.0) continued to x = 0
    EXPECT_NEAR(L.sheer_angle, std::atan2(1.0 - 0.84, 0.5 - 9), 1e-12);
    // The slope is 0.16 / 8.5 per metre forward, carried 0.5 beyond sffp to x = 0: about 1.0094.
    EXPECT_NEAR(L.stem, 1.0 + 0.5 * 0.16 / 8.5, 1e-12);
    // trnsm 2 puts the transom at loa.
    EXPECT_DOUBLE_EQ(L.transm_x, 10);
}

TEST(DiagramLayout, ARecordWithoutExtentIsNothingToDraw) {
    TBoatDiagram empty;
    // A record with no lengths set gives an empty extent.
    const TBoatRenderer r(empty, {});
    // Layout and each export must throw ERavError; reaching ADD_FAILURE means the call returned
    // normally.
    for (const auto &run : std::vector<std::function<void()>>{
             [&] { r.Layout(); },
             [&] { RenderPng(r); },
             [&] { RenderSvg(r); },
             [&] { RenderPdf(r); },
         }) {
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const ERavError &e) {
            // Only the prefix is checked, so the rest of the message may change.
            EXPECT_TRUE(e.Message().startsWith("Nothing to draw")) << e.Message().toStdString();
        }
    }
}

// ------------------------------------------------------------------ hull

TEST(DiagramHull, TheSternOfEveryTransomKind) {
    // loa, aft freeboard and safp of the fixture; each row's transom x uses them, e.g. kinds 0 and
    // 1 at 9 + (10 - 9) / 4 = 9.25.
    const double L = 10, f = 0.84, safp = 9;
    struct {
        int kind;
        double transmX;
        bool rudder;
    } cases[] = {
        {0, safp + (L - safp) / 4, false}, {1, safp + (L - safp) / 4, false}, {2, L, false},
        {3, L, false},                     {4, L, false},                     {5, L - 0.3303 * f, true},
        {6, L, true},                      {7, L, true},                      {8, L, true},
        {9, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        auto d = Yacht();
        d->trnsm = c.kind;
        const TBoatRenderer r(*d, kMainAndHeadsail);
        EXPECT_NEAR(r.Layout().transm_x, c.transmX, 1e-12);
        const auto hull = r.Shapes(TDiagramLayer::dlHull);
        // Only kinds 5 to 8 draw a rudder.
        EXPECT_EQ(!Named(hull, "rudder").empty(), c.rudder);
        // Kinds above 8 draw no stern; kind 9 also puts the transom x at 0.
        EXPECT_EQ(Named(hull, "stern").empty(), c.kind > 8);
        // the backstay ends on the deck where the stern puts it
        const auto stays = r.Shapes(TDiagramLayer::dlStaysAndSails);
        const TDiagramShape *backstay = First(stays, "backstay");
        ASSERT_NE(backstay, nullptr);
        // The backstay's last point lies at the transom x on the aft freeboard 0.84, so it follows
        // every kind, e.g. 9.25 for kinds 0 and 1.
        ExpectPoint(backstay->Points.back(), QPointF(c.transmX, f), "backstay's deck end");
    }
}

TEST(DiagramHull, SternShapesOfTheKinds) {
    auto d = Yacht();
    const double L = 10, f = 0.84;
    // kinds 0 and 1 run from the stern tip down to the waterline's aft end
    d->trnsm = 1;
    auto shapes = Layer(*d, TDiagramLayer::dlHull);
    auto stern = Named(shapes, "stern");
    // Three pieces for kind 1; a change in how the outline is split fails here before the point
    // checks.
    ASSERT_EQ(stern.size(), 3u);
    ExpectPoint(stern[0]->Points[0], QPointF(L, 0.06), "stern tip");
    ExpectPoint(stern[2]->Points[1], QPointF(9, 0), "waterline's aft end");
    // kind 7: the rudder chain stands aft of the transom
    d->trnsm = 7;
    const auto hull = Layer(*d, TDiagramLayer::dlHull);
    const TDiagramShape *rudder = First(hull, "rudder");
    ASSERT_NE(rudder, nullptr);
    // Six points, starting and ending on the waterline at offsets in proportion to the aft
    // freeboard fa.
    ASSERT_EQ(rudder->Points.size(), 6u);
    ExpectPoint(rudder->Points[0], QPointF(L + 0.4726 * f, 0), "rudder's first point");
    ExpectPoint(rudder->Points[5], QPointF(L - 0.0352 * f, 0), "rudder's last point");
    // kind 4: one Bézier segment and a line to the waterline
    d->trnsm = 4;
    shapes = Layer(*d, TDiagramLayer::dlHull);
    stern = Named(shapes, "stern");
    // Kind 4 gives two pieces: the curve, then a straight line whose second point is on the
    // waterline.
    ASSERT_EQ(stern.size(), 2u);
    EXPECT_EQ(stern[0]->Kind, TKind::skBezier);
    ExpectPoint(stern[1]->Points[1], QPointF(L - 1.5275 * f, 0), "kind 4 at the waterline");
}

TEST(DiagramHull, SheerAndStem) {
    auto d = Yacht();
    const auto hull = Layer(*d, TDiagramLayer::dlHull);
    // Mx = j + sfj + mdl1 = 3.8, the mast's aft face, where the sheer turns from straight to
    // curved.
    const double Mx = 3.5 + 0.1 + 0.2;
    // "sheer" is the straight part from the aft freeboard point to the mast.
    const TDiagramShape *sheer = First(hull, "sheer");
    ASSERT_NE(sheer, nullptr);
    ExpectPoint(sheer->Points[0], QPointF(9, 0.84), "aft freeboard point");
    ExpectPoint(sheer->Points[1], QPointF(Mx, 0.92), "sheer at the mast");
    // "sheer forward" is a four-point cubic Bézier from the mast toward the stem, with control
    // points at 2/3 and 1/3 of Mx.
    const TDiagramShape *curve = First(hull, "sheer forward");
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->Points.size(), 4u);
    // With Mx 3.8 the first control lies at x ≈ 2.533, y = 0.92 + 0.08 × 1.267 / 6.467 ≈ 0.9357.
    ExpectPoint(curve->Points[1], QPointF(2 * Mx / 3, 0.92 + (0.92 - 0.84) * (Mx / 3) / (9 - 2 * Mx / 3)), "control");
    // The second control, at x ≈ 1.267, takes the forward freeboard ff.
    ExpectPoint(curve->Points[2], QPointF(Mx / 3, 1.0), "control at ff");
    const TDiagramShape *stem = First(hull, "stem");
    ASSERT_NE(stem, nullptr);
    // The stem's lower point is oh_fwd aft of x = 0, on the waterline.
    ExpectPoint(stem->Points[1], QPointF(0.15, 0), "forward overhang");
    // a multihull's sheer at the mast is jz
    d->SetCertType(TCertType::crtMuIntl);
    d->jz = 1.2;
    const auto multihull = Layer(*d, TDiagramLayer::dlHull);
    ExpectPoint(First(multihull, "sheer")->Points[1], QPointF(Mx, 1.2), "multihull sheer at the mast");
}

TEST(DiagramHull, BowspritOnlyForASpritCarryingSail) {
    auto d = Yacht();
    d->tps = 5;
    // A sprit length alone draws nothing; the sprit appears only for a sail that uses it.
    EXPECT_TRUE(Layer(*d, TDiagramLayer::dlBowsprit).empty()) << "no asymmetric spinnaker, no code zero";
    // An asymmetric spinnaker length brings the sprit back, even with the fixture's spn 3.
    d->asl = 14;
    const auto sprit = Layer(*d, TDiagramLayer::dlBowsprit);
    ASSERT_EQ(sprit.size(), 1u);
    const TDiagramLayout L = TBoatRenderer(*d, kMainAndHeadsail).Layout();
    // continues the sheer line beyond the stem head
    const double S = L.stem - (5 - 3.6) * std::tan(L.sheer_angle);
    // Tip at x = 3.6 - 5 = -1.4, forward of the stem.
    ExpectPoint(sprit[0].Points[1], QPointF(3.6 - 5, S), "sprit tip");
    EXPECT_GT(S, L.stem);
    // tps 3 is shorter than 3.6, so the sprit would end inside the foretriangle, and none is
    // drawn.
    d->tps = 3;   // within the foretriangle
    EXPECT_TRUE(Layer(*d, TDiagramLayer::dlBowsprit).empty());
}

// ------------------------------------------------------------------ sails

TEST(DiagramSails, SpinnakerConfigurations) {
    // M is the mast's front face j + sfj and H the deck at the mast; the pole stop sps 2 sets the
    // pole's height.
    const double M = 3.6, H = 0.92, ISP = 13, SPL = 4, TPS = 5;
    struct {
        int spn;
        bool asym, sym, pole;
    } cases[] = {{0, false, true, true}, {1, true, false, false}, {2, true, false, true}, {3, false, false, false}};
    // spn codes: 0 symmetric with pole, 1 asymmetric on the sprit, 2 asymmetric tacked to the
    // pole, 3 none.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.spn);
        auto d = Yacht();
        d->spn = c.spn;
        d->isp = ISP;
        d->spl = SPL;
        d->tps = TPS;
        d->asl = 14;
        d->sps = 2;
        const auto sails = Layer(*d, TDiagramLayer::dlSails);
        const TDiagramShape *asym = First(sails, "asymmetric spinnaker");
        EXPECT_EQ(asym != nullptr, c.asym);
        EXPECT_EQ(First(sails, "symmetric spinnaker") != nullptr, c.sym);
        const TDiagramShape *pole = First(sails, "spinnaker pole");
        EXPECT_EQ(pole != nullptr, c.pole);
        if (pole) {
            // The pole runs from the mast to M - SPL = -0.4 at H + sps = 2.92.
            ExpectPoint(pole->Points[1], QPointF(M - SPL, H + 2), "pole end at the pole stop height");
            // Both pointers point into one vector, so the lower address was emitted first.
            EXPECT_LT(pole, First(sails, "headsail")) << "the headsail is drawn over the pole";
        }
        if (asym) {
            // Ten points, closed.
            ASSERT_EQ(asym->Points.size(), 10u);
            EXPECT_TRUE(asym->Closed);
            // Head on the front face, ISP above H: (3.6, 13.92).
            ExpectPoint(asym->Points[0], QPointF(M, H + ISP), "head");
            // The tack is the fourth point; its x is the pole end for spn 2 and the sprit tip 3.6
            // - 5 otherwise.
            if (c.spn == 2)
                ExpectPoint(asym->Points[3], QPointF(M - SPL, H + 2), "tack at the pole end");
            else
                EXPECT_DOUBLE_EQ(asym->Points[3].x(), M - TPS) << "tack at the sprit";
        }
    }
}

TEST(DiagramSails, SpinnakersPoleHeadsailAndFlyingHeadsailInOrderAllFilledWhite) {
    for (int spn : {0, 2}) {
        SCOPED_TRACE(spn);
        auto d = Yacht();
        d->spn = spn;
        // Every sail of this layer at once: spinnaker, pole, headsail, and the code zero brought
        // in by area_code0.
        d->isp = 13;
        d->spl = 4;
        d->tps = 5;
        d->asl = 14;
        d->area_code0 = 40;
        d->lpg0 = 6;
        d->j0 = 5;
        d->ig0 = 12;
        const auto sails = Layer(*d, TDiagramLayer::dlSails);
        QStringList order;
        for (const TDiagramShape &s : sails)
            order << s.Name;
        const QString spinnaker = spn == 0 ? "symmetric spinnaker" : "asymmetric spinnaker";
        // Emitted back to front, so the white headsail and flying headsail are painted over the
        // spinnaker and pole.
        EXPECT_EQ(order, (QStringList{spinnaker, "spinnaker pole", "headsail", "flying headsail"}));
        for (const TDiagramShape &s : sails) {
            SCOPED_TRACE(s.Name.toStdString());
            // A white brush on every sail means an overlapping sail hides what lies behind it.
            EXPECT_EQ(s.Brush, QColor(Qt::white)) << "filled with the white brush, then stroked";
            EXPECT_TRUE(s.Stroke);
            if (s.Kind == TKind::skBezier) {
                EXPECT_TRUE(s.Closed);
            }
        }
    }
}

TEST(DiagramPixels, TheFlyingHeadsailIsFilled) {
    // A spinnaker pole inside the code zero's outline is covered by its white fill.
    auto d = Yacht();
    d->lpg = 0;   // no headsail in front of the pole
    d->spn = 0;   // a pole, but no spinnaker (ISP 0)
    d->spl = 2;
    d->sps = 5;
    d->area_code0 = 40;
    d->lpg0 = 7;
    d->j0 = 3;
    d->ig0 = 12;
    d->jz0 = 1.2;
    const TBoatRenderer r(*d, {true, false, false});
    const QSize size(800, 800);
    // Layout and render use the same size, so ToPixel matches the image.
    const TDiagramLayout L = r.Layout(size);
    // the pole's upper edge half way along; the code zero runs from its tack (0.6, 1.2) to its
    // head (3.6, 12.92), its clew 7 aft of the luff
    const QPointF poleTop(3.6 - 1.0, 0.92 + 5);
    // A radius-1 window must be pure white (765): the code zero's fill covers the pole completely.
    EXPECT_EQ(DarkestAround(RenderImage(r, size), L.ToPixel(poleTop), 1), 3 * 255);
    d->area_code0 = 0;
    // Without area_code0 the pole shows dark within 2 pixels.
    EXPECT_LT(DarkestAround(RenderImage(r, size), L.ToPixel(poleTop), 2), 3 * 200) << "the pole without it";
}

TEST(DiagramSails, PoleHeightWithoutAPoleStop) {
    auto d = Yacht();
    d->spn = 0;
    d->isp = 13;
    d->spl = 4;
    const auto poleLayer = Layer(*d, TDiagramLayer::dlSails);
    const TDiagramShape *pole = First(poleLayer, "spinnaker pole");
    ASSERT_NE(pole, nullptr);
    // With no pole stop the pole stands 0.2 × isp above the deck: 0.92 + 2.6 = 3.52.
    EXPECT_DOUBLE_EQ(pole->Points[0].y(), 0.92 + 0.2 * 13);
}

TEST(DiagramSails, HeadsailClewIsLpSquareFromTheLuff) {
    for (double ig : {11.0, 14.0, 12.8}) {   // below the taper, above the mast top, within the taper
        SCOPED_TRACE(ig);
        auto d = Yacht();
        d->ig = ig;
        const auto jibLayer = Layer(*d, TDiagramLayer::dlSails);
        const TDiagramShape *jib = First(jibLayer, "headsail");
        ASSERT_NE(jib, nullptr);
        const QPointF tack = jib->Points.front();
        const QPointF head = jib->Points[3];
        // the clew comes before the foot's two control points and the tack
        const QPointF clew = jib->Points[jib->Points.size() - 4];
        const QPointF luff = head - tack;
        // The clew's perpendicular distance from the tack–head line is |cross product| / luff
        // length, and it must equal lpg 5.2.
        const double distance =
            std::abs(luff.x() * (clew.y() - tack.y()) - luff.y() * (clew.x() - tack.x())) / std::hypot(luff.x(), luff.y());
        EXPECT_NEAR(distance, 5.2, 1e-9);
        // The clew sits 0.4 × bas = 0.6 above the tack.
        EXPECT_NEAR(clew.y() - tack.y(), 0.4 * 1.5, 1e-12);
        // the head on the mast's front face, which tapers over the top 1.5
        const double T0 = 0.92 + 13.5;
        // ig 14 (≥ 13.5): the front face at its top, 3.6 + 0.2 - 0.12 = 3.68; ig 12.8: 3.6 + (1 -
        // 0.7 / 1.5) × 0.08 ≈ 3.6427; ig 11 is below the taper: 3.6.
        const double expected = ig >= 13.5 ? 3.6 + 0.2 - 0.12 : ig > 12 ? 3.6 + (1 - (T0 - 0.92 - ig) / 1.5) * 0.08 : 3.6;
        EXPECT_NEAR(head.x(), expected, 1e-12);
    }
}

TEST(DiagramSails, FlyingHeadsailInTheDocumentsColour) {
    struct {
        const char *colour;
        QColor expected;
    } cases[] = {{"$FF0000", QColor(0, 0, 255)}, {"$0000FF", QColor(255, 0, 0)}, {"$00FF00", QColor(0, 255, 0)},
                 {"", QColor(0, 0, 0)}};
    // In the rows the pen keeps green and swaps the first and last hex pairs.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colour);
        auto d = Yacht();
        d->area_code0 = 40;
        d->lpg0 = 6;
        d->j0 = 5;
        d->ig0 = 12;
        d->jl0 = 13;
        d->area_code0_color = QString::fromLatin1(c.colour);
        const auto code0Layer = Layer(*d, TDiagramLayer::dlSails);
        const TDiagramShape *code0 = First(code0Layer, "flying headsail");
        ASSERT_NE(code0, nullptr);
        EXPECT_EQ(code0->PenColor, c.expected);
        ASSERT_EQ(code0->Points.size(), 10u);
        // Head at ig0 above the deck, on the front face.
        ExpectPoint(code0->Points[0], QPointF(3.6, 0.92 + 12), "head");
        // without jz0 the tack sits at the sprit tip height
        EXPECT_DOUBLE_EQ(code0->Points[3].x(), 3.6 - 5);
        const auto labels = Layer(*d, TDiagramLayer::dlFlyingLabels);
        // The code zero's labels are on their own layer: HLU from jl0 and HLP from lpg0, to two
        // decimals.
        EXPECT_EQ(Texts(labels), (QStringList{"HLU 13.00", "HLP 6.00"}));
    }
}

// ------------------------------------------------------------------ spars

TEST(DiagramSpars, MastTaper) {
    // Rows: only tl 1.5 with mdl2 0.12 tapers; tl of zero or below, or mdl2 zero, gives a straight
    // mast.
    struct {
        double tl, mdl2;
        bool taper;
    } cases[] = {{1.5, 0.12, true}, {0, 0.12, false}, {-2, 0.12, false}, {-3, 0.12, false}, {1.5, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "tl " << c.tl << " mdl2 " << c.mdl2);
        auto d = Yacht();
        d->tl = c.tl;
        d->mdl2 = c.mdl2;
        // jmp 1 asks for jumpers, checked on every row.
        d->jmp = 1;
        const auto spars = Layer(*d, TDiagramLayer::dlSpars);
        const TDiagramShape *mast = First(spars, "mast");
        ASSERT_NE(mast, nullptr);
        const double T0 = 0.92 + 13.5, M = 3.6;
        // The front face is every point with x at most M; its highest point is where the taper
        // begins.
        double top = 0;   // the highest point of the front face
        for (const QPointF &p : mast->Points)
            if (p.x() < M + 1e-9)
                top = std::max(top, p.y());
        if (c.taper) {
            EXPECT_DOUBLE_EQ(top, T0 - c.tl) << "the front tapers over tl below the top";
            ExpectPoint(mast->Points[2], QPointF(M + 0.2 - c.mdl2, T0), "top of the front face");
        } else {
            EXPECT_DOUBLE_EQ(top, T0) << "a straight mast, never a front above the masthead";
            ExpectPoint(mast->Points[2], QPointF(M, T0), "top of the front face");
        }
        // jumpers for any family when jmp = 1, from the front face
        const TDiagramShape *strut = First(spars, "jumper strut");
        ASSERT_NE(strut, nullptr);
        // z1 = 14.42 + 0.18 - 1.2 = 13.40, inside the taper that starts at 14.42 - 1.5 = 12.92.
        const double A = 0.18, z1 = T0 + A - 1.2;
        // Front face at z1 when tapered: 3.6 + (1 - 1.02 / 1.5) × 0.08 ≈ 3.6256.
        const double front = c.taper ? M + (1 - (T0 - z1) / c.tl) * (0.2 - c.mdl2) : M;
        ExpectPoint(strut->Points[0], QPointF(front, z1), "strut on the front face");
        // The strut reaches 0.05 × J = 0.175 forward of the face.
        ExpectPoint(strut->Points[1], QPointF(front - 0.05 * 3.5, z1), "strut tip");
        // The tip must be a finite number on every row, including tl 0 and negative tl.
        EXPECT_TRUE(std::isfinite(strut->Points[1].x()));
    }
    auto d = Yacht();
    EXPECT_EQ(First(Layer(*d, TDiagramLayer::dlSpars), "jumper strut"), nullptr) << "jmp 0: no jumpers";
}

TEST(DiagramSpars, SpreadersBoomAndMizzen) {
    auto d = Yacht();
    // Three spreaders; the first stands p / 4 above the boom height: 0.92 + 1.5 + 3 = 5.42.
    d->spr = 3;
    d->bdm = 0;
    d->eb = 1;
    d->py = 6;
    d->basy = 1.2;
    d->ey = 2;
    d->mdl1y = 0.1;
    const auto spars = Layer(*d, TDiagramLayer::dlSpars);
    const auto spreaders = Named(spars, "spreader");
    ASSERT_EQ(spreaders.size(), 3u);
    // x on the mast's centre line: 3.6 + mdl1 / 2 = 3.7.
    ExpectPoint(spreaders[0]->Points[0], QPointF(3.6 + 0.1, 0.92 + 1.5 + 12.0 / 4), "first spreader");
    EXPECT_EQ(spreaders[0]->Brush, QColor(0xC0, 0xC0, 0xC0)) << "carbon";
    const TDiagramShape *boom = First(spars, "boom");
    ASSERT_NE(boom, nullptr);
    // Boom end: aft face plus e plus a fixed 0.152, at the boom height 2.42.
    ExpectPoint(boom->Points[1], QPointF(3.8 + 4 + 0.152, 2.42), "boom end");
    // With bdm 0 the boom's depth falls back to 0.035 × e = 0.14.
    EXPECT_NEAR(boom->Points[2].y(), 2.42 - 0.035 * 4, 1e-12) << "depth without bdm";
    const TDiagramShape *mizzen = First(spars, "mizzen mast");
    ASSERT_NE(mizzen, nullptr);
    // Front face at 3.8 + eb = 4.8; the aft face adds mdl1y 0.1.
    EXPECT_DOUBLE_EQ(mizzen->Points.back().x(), 3.8 + 1) << "front face eb aft of the main mast";
    // standing at the main mast's deck height, not on the sheer aft of it
    ExpectPoint(mizzen->Points.front(), QPointF(3.8 + 1 + 0.1, 0.92), "aft face at deck");
    ExpectPoint(mizzen->Points[1], QPointF(3.8 + 1 + 0.1, 0.92 + 1.2 + 6), "aft face at the top");
    const TDiagramShape *mizzenBoom = First(spars, "mizzen boom");
    ASSERT_NE(mizzenBoom, nullptr);
    // Mizzen boom at basy above the main mast's deck height: 2.12.
    EXPECT_DOUBLE_EQ(mizzenBoom->Points.front().y(), 0.92 + 1.2);
}

// ------------------------------------------------------------------ stays

TEST(DiagramStays, RunningBackstaysAndCheckstays) {
    // Rows pair the runner count ib and checkstay count ic with whether nobs removes the backstay.
    struct {
        int ib, ic;
        int runners, checkstays;
        bool nobs;
    } cases[] = {{1, 2, 1, 2, false}, {0, 2, 0, 2, false}, {1, 0, 1, 0, true}, {0, 0, 0, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "ib " << c.ib << " ic " << c.ic << " nobs " << c.nobs);
        auto d = Yacht();
        d->ib = c.ib;
        d->ic = c.ic;
        d->nobs = c.nobs ? 1 : 0;
        const auto stays = Layer(*d, TDiagramLayer::dlStaysAndSails);
        EXPECT_EQ(Named(stays, "running backstay").size(), size_t(c.runners));
        const auto checks = Named(stays, "checkstay");
        ASSERT_EQ(checks.size(), size_t(c.checkstays));
        EXPECT_EQ(Named(stays, "backstay").empty(), c.nobs);
        // With runners the mast end is at ig 11; without them the checkstays use 5/6 of ig ≈
        // 9.167.
        const double dd = c.ib > 0 ? 11 : 11 * 5.0 / 6.0;
        if (c.runners)
            ExpectPoint(Named(stays, "running backstay")[0]->Points[1], QPointF(3.8, 0.92 + dd), "runner on the mast");
        if (c.checkstays) {
            const TDiagramShape *first = checks[0];
            // Without runners the first checkstay starts on deck at the transom, (10, 0.84).
            if (c.ib <= 0)
                ExpectPoint(first->Points[0], QPointF(10, 0.84), "first checkstay from the deck");
            else
                EXPECT_LT(first->Points[0].x(), 10.0) << "from 0.2 r up the runner";
            // The last checkstay meets the mast ic × ig / 6 below dd: with ib 1 and ic 2, 11 -
            // 3.667 = 7.333 above 0.92.
            ExpectPoint(checks.back()->Points[1], QPointF(3.8, 0.92 + dd - c.ic * 11 / 6.0), "last checkstay on the mast");
        }
    }
}

TEST(DiagramStays, AdjustmentMarks) {
    struct {
        int fsta;
        bool backstay, forestay;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}, {3, true, true}};
    // fsta codes: 0 backstay mark, 1 forestay mark, 2 neither, 3 both.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fsta);
        auto d = Yacht();
        d->fsta = c.fsta;
        const auto stays = Layer(*d, TDiagramLayer::dlStaysAndSails);
        EXPECT_EQ(!Named(stays, "backstay adjustment").empty(), c.backstay);
        EXPECT_EQ(!Named(stays, "forestay adjustment").empty(), c.forestay);
        // "Adjustable" only on the backstay
        EXPECT_EQ(Texts(stays).count("Adjustable"), c.backstay ? 1 : 0);
        if (c.forestay) {
            const TDiagramShape *mark = First(stays, "forestay adjustment");
            const QPointF a = mark->Points[0], b = mark->Points[1];
            // The mark's length is the rig's full height over 13: (0.92 + 13.5 + 0.18) / 13 ≈
            // 1.123.
            EXPECT_NEAR(std::hypot(b.x() - a.x(), b.y() - a.y()), (0.92 + 13.5 + 0.18) / 13, 1e-9);
            // The forestay mark carries two arrows.
            EXPECT_EQ(Named(stays, "forestay adjustment arrow").size(), 2u);
        }
    }
}

TEST(DiagramStays, InnerForestay) {
    struct {
        int inf;
        bool stay, mark;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, false}};
    // inf codes: 0 stay with adjustment mark and label, 1 plain stay, 2 none.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inf);
        auto d = Yacht();
        d->inf = c.inf;
        const auto stays = Layer(*d, TDiagramLayer::dlStaysAndSails);
        const TDiagramShape *stay = First(stays, "inner forestay");
        EXPECT_EQ(stay != nullptr, c.stay);
        EXPECT_EQ(!Named(stays, "inner forestay adjustment").empty(), c.mark);
        EXPECT_EQ(First(stays, "inner forestay adjustable") != nullptr, c.mark);
        if (stay) {
            // Deck end at 0.8 × J + sfj = 2.9.
            EXPECT_DOUBLE_EQ(stay->Points[0].x(), 0.8 * 3.5 + 0.1);
            // Mast end on the front face, half way up IG: 0.92 + 5.5 = 6.42.
            ExpectPoint(stay->Points[1], QPointF(3.6, 0.92 + 5.5), "half way up IG");
        }
    }
}

TEST(DiagramStays, ForestayFurlerAndHeadfoil) {
    auto d = Yacht();
    auto stays = Layer(*d, TDiagramLayer::dlStaysAndSails);
    ASSERT_NE(First(stays, "forestay"), nullptr);
    // The default pen is 0.01; headfoil widens it to 0.04, and a furler makes it 0.2 in light
    // grey.
    EXPECT_DOUBLE_EQ(First(stays, "forestay")->Pen, 0.01);
    d->headfoil = 1;
    EXPECT_DOUBLE_EQ(First(Layer(*d, TDiagramLayer::dlStaysAndSails), "forestay")->Pen, 0.04);
    d->furl = 1;
    stays = Layer(*d, TDiagramLayer::dlStaysAndSails);
    const TDiagramShape *forestay = First(stays, "forestay");
    EXPECT_DOUBLE_EQ(forestay->Pen, 0.2);
    EXPECT_EQ(forestay->PenColor, QColor(0xC8, 0xC8, 0xC8));
    const TDiagramShape *furler = First(stays, "furler");
    ASSERT_NE(furler, nullptr);
    const QPointF base = forestay->Points[0], delta = forestay->Points[1] - base;
    // The furler starts 2.5 along the 11.5 forestay (jl), about 0.217 of the way from its deck
    // end.
    ExpectPoint(furler->Points[0], base + delta * (2.5 / 11.5), "Q 2.5");
    // Its corner takes x from 3 / 11.5 along the stay and y from 1.5 / 11.5 along it.
    ExpectPoint(furler->Points[2], QPointF((base + delta * (3 / 11.5)).x(), (base + delta * (1.5 / 11.5)).y()), "corner");
    const TDiagramShape *line = First(stays, "furling line");
    ASSERT_NE(line, nullptr);
    // The furling line starts at the mast foot on deck, (3.6, 0.92).
    ExpectPoint(line->Points[0], QPointF(3.6, 0.92), "from the mast foot");
}

TEST(DiagramStays, ForetrianglesOfMultihullsWithTheirTags) {
    auto d = Yacht();
    // Each entry holds tag, height above the deck at the mast, base forward of the front face,
    // deck height, furler and a hidden flag; F2 is hidden.
    d->foretriangles = {{"F1", 10, 3, 0.5, TFTfurlervalue::ftfYes, false},
                        {"F2", 8, 2, 0.6, TFTfurlervalue::ftfNo, true},
                        {"F3", 6, 1.5, 0.7, TFTfurlervalue::ftfNo, false}};
    // A monohull draws no foretriangle stays, even with entries.
    EXPECT_TRUE(Named(Layer(*d, TDiagramLayer::dlStaysAndSails), "foretriangle stay").empty()) << "a monohull";
    for (TCertType type : {TCertType::crtMuIntl, TCertType::crtSYIntl}) {
        SCOPED_TRACE(int(type));
        d->SetCertType(type);
        const auto stays = Layer(*d, TDiagramLayer::dlStaysAndSails);
        const auto ft = Named(stays, "foretriangle stay");
        ASSERT_EQ(ft.size(), 2u) << "the hidden one left out";
        // The mast end counts from jz on a multihull certificate and from hbi otherwise.
        const double H = type == TCertType::crtMuIntl ? d->jz : d->hbi;
        ExpectPoint(ft[0]->Points[0], QPointF(3.6 - 3, 0.5), "deck point");
        ExpectPoint(ft[0]->Points[1], QPointF(3.6, H + 10), "mast point");
        // Each foretriangle stay has pen 0.05.
        EXPECT_DOUBLE_EQ(ft[0]->Pen, 0.05);
        const auto tags = Named(stays, "ftid");
        ASSERT_EQ(tags.size(), 2u);
        EXPECT_EQ(tags[0]->Text, "F1");
        EXPECT_EQ(tags[1]->Text, "F3");
        // Tags are drawn in a tag frame.
        EXPECT_EQ(tags[0]->Frame, TDiagramShape::TFrame::frTag);
    }
    d->SetCertType(TCertType::crtLight);
    // crtLight drops the tags.
    EXPECT_TRUE(Named(Layer(*d, TDiagramLayer::dlStaysAndSails), "ftid").empty()) << "no tags on a light certificate";
}

// ------------------------------------------------------------------ main, mizzen, quadrilaterals, labels

TEST(DiagramSailsAndLabels, MainsailLuffOnTheMastsAftFace) {
    auto d = Yacht();
    const auto shapes = Layer(*d, TDiagramLayer::dlStaysAndSails);
    const TDiagramShape *main = First(shapes, "mainsail");
    ASSERT_NE(main, nullptr);
    // Aft face 3.8, boom at 0.92 + 1.5, head P = 12 above it.
    const double Mx = 3.8, boom = 0.92 + 1.5, top = boom + 12;
    ExpectPoint(main->Points.front(), QPointF(Mx, boom), "tack");
    ExpectPoint(main->Points[1], QPointF(Mx + 4, boom), "clew");
    // Girth points run up the leech, each mg* aft of the luff at its fraction of P: the lower one
    // 3.4 aft at 3, the upper one 0.8 aft at 10.5.
    ExpectPoint(main->Points[2], QPointF(Mx + 3.4, boom + 3), "quarter girth");
    ExpectPoint(main->Points[5], QPointF(Mx + 0.8, boom + 10.5), "upper girth");
    ExpectPoint(main->Points.back(), QPointF(Mx, top), "head");
    const QStringList texts = Texts(shapes);
    // Labels take two decimals; some begin with a space and some break the line after the tag, and
    // each must match exactly.
    for (const char *t : {"MQW 3.40", "MHW 2.50", "MTW\n1.50", "MUW\n0.80", "MHB 0.15", " HLP 5.20", " HHW 2.60",
                          "HLU 11.50", " DiaL 0.20", " DiaT 0.12"})
        EXPECT_TRUE(texts.contains(t)) << t << "\n" << texts.join('|').toStdString();
}

TEST(DiagramSailsAndLabels, MastSectionBesideTheMastNotOverIt) {
    auto d = Yacht();
    const auto sectionLayer = Layer(*d, TDiagramLayer::dlStaysAndSails);
    const TDiagramShape *section = First(sectionLayer, "mast section");
    ASSERT_NE(section, nullptr);
    // These checks treat Points[0] as the section's centre and Size as its full width and height.
    EXPECT_GT(section->Points[0].x() - section->Size.width() / 2, 3.8) << "aft of the aft face";
    EXPECT_GT(section->Points[0].y() - section->Size.height() / 2, 0.92) << "above the deck";
    EXPECT_LT(section->Points[0].y() + section->Size.height() / 2, 0.92 + 1.5 - 0.2) << "below the boom";
    // Height over width equals mdt1 / mdl1 = 0.6.
    EXPECT_NEAR(section->Size.height() / section->Size.width(), 0.12 / 0.2, 1e-9) << "the section's proportions";
}

TEST(DiagramSailsAndLabels, WhichSailsAreDrawn) {
    auto d = Yacht();
    // Quadrilateral dimensions, copied into a fresh yacht only for rows that expect one.
    d->quad0.QFL = 4;
    d->quad0.QCD = 12.5;
    d->quad0.QHL = 2;
    d->quad0.QLE = 11.5;
    d->quad0.QLM = 7;
    d->quad0.P = 12;
    struct {
        TDiagramSails sails;
        bool quad;
        bool main, headsailLabels;
    } cases[] = {
        {{true, true, false}, false, true, true},
        {{false, false, false}, false, true, false},   // neither mainsail nor quadrilateral: the mainsail
        {{false, true, false}, true, false, true},     // a quadrilateral mainsail only
        {{true, false, false}, true, true, false},
    };
    // Per row: whether a mainsail, a quadrilateral and the headsail's HLP label appear, given the
    // sail flags and whether quad0 is filled.
    for (const auto &c : cases) {
        auto yacht = Yacht();
        if (c.quad)
            yacht->quad0 = d->quad0;
        const auto shapes = Layer(*yacht, TDiagramLayer::dlStaysAndSails, c.sails);
        EXPECT_EQ(First(shapes, "mainsail") != nullptr, c.main);
        EXPECT_EQ(First(shapes, "quadrilateral") != nullptr, c.quad);
        EXPECT_EQ(Texts(shapes).contains(" HLP 5.20"), c.headsailLabels);
    }
    const auto shapes = Layer(*d, TDiagramLayer::dlStaysAndSails);
    const TDiagramShape *quad = First(shapes, "quadrilateral");
    ASSERT_NE(quad, nullptr);
    // Tack on the aft face at the boom height; head quad0.P = 12 above it.
    ExpectPoint(quad->Points[0], QPointF(3.8, 2.42), "tack on the aft face at the boom");
    ExpectPoint(quad->Points[4], QPointF(3.8, 14.42), "head P above the tack");
    for (const char *t : {"QFL 4.00", "QLE 11.50", "QCD 12.50", "QLM 7.00", "QHL 2.00"})
        EXPECT_TRUE(Texts(shapes).contains(t)) << t;
}

TEST(DiagramSailsAndLabels, MizzenWithItsRig) {
    auto d = Yacht();
    d->eb = 1.5;
    d->basy = 1;
    d->py = 7;
    d->ey = 2.5;
    d->mdl1y = 0.12;
    // The Print value differs from mdl1y: the label shows 0.13 while the luff uses 0.12.
    d->mdl1yPrint = 0.13;
    d->mdt1y = 0.08;
    d->mizm.Rig.P = 7;
    d->mizm.Rig.E = 2.5;
    d->mizm.Data = {1.0, 1.6, 0.5, 2.1, 0.1};   // MGU, MGM, MGT, MGL, HB
    const auto shapes = Layer(*d, TDiagramLayer::dlStaysAndSails, {true, true, true});
    const TDiagramShape *mizzen = First(shapes, "mizzen");
    ASSERT_NE(mizzen, nullptr);
    // Luff x = 3.8 + eb 1.5 + mdl1y 0.12 = 5.42.
    EXPECT_DOUBLE_EQ(mizzen->Points.front().x(), 3.8 + 1.5 + 0.12) << "luff on the mizzen's aft face";
    const QStringList texts = Texts(shapes);
    for (const char *t : {"MQWY 2.10", "MHWY 1.60", "MTWY\n1.00", "MUWY\n0.50", "MHBY 0.10", "EB 1.50", "BASY\n1.00",
                          "PY 7.00", "EY 2.50", " DiaL 0.13", " DiaT 0.08"})
        EXPECT_TRUE(texts.contains(t)) << t << "\n" << texts.join('|').toStdString();
    // each sail with its own labels, in order: the mainsail's labels before the mizzen
    const auto index = [&](const QString &name) {
        for (size_t k = 0; k < shapes.size(); ++k)
            if (shapes[k].Name == name)
                return k;
        return shapes.size();
    };
    // Emission order: main section, mainsail, its labels, mizzen, its labels, mizzen section.
    EXPECT_LT(index("mast section"), index("mainsail"));
    EXPECT_LT(index("mainsail"), index("mainsail label"));
    EXPECT_LT(index("mainsail label"), index("mizzen"));
    EXPECT_LT(index("mizzen"), index("mizzen label"));
    EXPECT_LT(index("mizzen label"), index("mizzen section"));
    // BASY is measured from hbi: 0.92 + 1 = 1.92.
    EXPECT_EQ(mizzen->Points.front().y(), 0.92 + 1) << "the mizzen's tack at the boom, BASY above the deck at the mast";
    // without an active mizzen or quadrilateral on mast 1: none of it
    EXPECT_EQ(First(Layer(*d, TDiagramLayer::dlStaysAndSails), "mizzen"), nullptr);
}

TEST(DiagramSailsAndLabels, TitleInUpperCase) {
    auto d = Yacht();
    // A carriage return inside the number.
    d->sailNumber = QStringLiteral("gbr\r7");
    const auto title = Layer(*d, TDiagramLayer::dlTitle);
    const TDiagramShape *number = First(title, "sail number");
    ASSERT_NE(number, nullptr);
    // Upper-cased, with the carriage return turned into a line break.
    EXPECT_EQ(number->Text, "GBR\n7");
    EXPECT_DOUBLE_EQ(number->FontSize, 1.8);
    // x = 3.8 + (mgm - (mgm - mgu) / 2) / 2 = 3.8 + 2.0 / 2 = 4.8; y is 5/8 of P above the boom:
    // 0.92 + 1.5 + 7.5 = 9.92.
    ExpectPoint(number->Points[0], QPointF(3.8 + (2.5 - (2.5 - 1.5) / 2) / 2, 0.92 + 1.5 + 7.5), "title position");
    const TDiagramShape *name = First(title, "yacht name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Text, "TERN");
    EXPECT_DOUBLE_EQ(name->FontSize, 1.5);
    // The name is centred between the aft face 3.8 and safp 9: 6.4.
    EXPECT_DOUBLE_EQ(name->Points[0].x(), (9 + 3.8) / 2);
}

TEST(DiagramSailsAndLabels, RigDimensionLines) {
    auto d = Yacht();
    d->isp = 13;
    const TBoatRenderer r(*d, kMainAndHeadsail);
    // u = 10 / 80 = 0.125 for the fixture.
    const double u = r.Layout().u;
    const auto dims = r.Shapes(TDiagramLayer::dlRigDimensions);
    // Rig dimensions use three decimals, unlike the two of the sail labels.
    for (const char *t : {"BAS\n1.500", "P 12.000", "IG 11.000", "ISP 13.000", "SFJ\n0.100", "J 3.500", "E 4.000"})
        EXPECT_TRUE(Texts(dims).contains(t)) << t << "\n" << Texts(dims).join('|').toStdString();
    const TDiagramShape *p = First(dims, "P");
    ASSERT_NE(p, nullptr);
    // P stands at -1.5u = -0.1875, forward of the bow, and starts at the boom height 2.42.
    ExpectPoint(p->Points[0], QPointF(-1.5 * u, 0.92 + 1.5), "P's line forward of the bow");
    EXPECT_EQ(p->PenColor, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_DOUBLE_EQ(First(dims, "P label")->Angle, -90);
    EXPECT_DOUBLE_EQ(First(dims, "BAS label")->Angle, 0);
    EXPECT_EQ(Named(dims, "P arrow").size(), 2u);
    // Each dimension stands further forward; ISP is at -8.5u = -1.0625.
    EXPECT_DOUBLE_EQ(First(dims, "ISP")->Points[0].x(), -8.5 * u);
    // a zero value draws no line
    d->ig = 0;
    EXPECT_EQ(First(r.Shapes(TDiagramLayer::dlRigDimensions), "IG"), nullptr);
}

TEST(DiagramSailsAndLabels, ArrowsPointOutwardOnlyOnLongLines) {
    auto d = Yacht();
    d->sfj = 0.1;   // shorter than two arrowheads
    const TBoatRenderer r(*d, kMainAndHeadsail);
    const double u = r.Layout().u;
    const auto dims = r.Shapes(TDiagramLayer::dlRigDimensions);
    const auto sfj = Named(dims, "SFJ arrow");
    ASSERT_EQ(sfj.size(), 2u);
    // short: the arrowheads stand outside, pointing in
    EXPECT_LT(sfj[0]->Points[1].x(), 0);
    // Tip at -0.9u = -0.1125, outside the SFJ span from 0 to 0.1.
    EXPECT_NEAR(sfj[0]->Points[1].x(), -0.9 * u, 1e-12);
    const auto j = Named(dims, "J arrow");
    ASSERT_EQ(j.size(), 2u);
    // J spans 0.1 to 3.6; its first tip is 0.9u inside, at 0.2125.
    EXPECT_NEAR(j[0]->Points[1].x(), 0.1 + 0.9 * u, 1e-12) << "long: inside, pointing out";
}

// Rows change areas or units. The text has a line for each non-zero area in the order main,
// headsail, mizzen, flying headsail, symmetric, asymmetric, each to two decimals with its sail's
// unit.
TEST(DiagramSailsAndLabels, LegendLines) {
    struct {
        const char *what;
        std::function<void(TBoatDiagram &)> change;
        const char *text;
    } cases[] = {
        {"only a mainsail", [](TBoatDiagram &d) { d.area_jib = 0; }, "Mainsail = 30.00 m²"},
        {"no mainsail: no empty first line", [](TBoatDiagram &d) { d.area_main = 0; }, "Headsail = 20.00 m²"},
        {"every sail in order",
         [](TBoatDiagram &d) {
             d.area_mizzen = 8;
             d.area_code0 = 40;
             d.area_sym = 70;
             d.area_asym = 65.5;
         },
         "Mainsail = 30.00 m²\nHeadsail = 20.00 m²\nMizzen = 8.00 m²\nHeadsail flying = 40.00 m²\n"
         "Symmetric = 70.00 m²\nAsymmetric = 65.50 m²"},
        {"imperial units", [](TBoatDiagram &d) { d.area_main_unit = "ft²"; d.area_jib = 0; }, "Mainsail = 30.00 ft²"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Yacht();
        c.change(*d);
        const auto legend = Layer(*d, TDiagramLayer::dlLegend);
        // All the lines go into a single text shape.
        ASSERT_EQ(legend.size(), 1u);
        EXPECT_EQ(legend[0].Text, QString::fromUtf8(c.text));
        // centred at the upper girth's leech point: mgu aft of the mast, mgu_height of P above the boom
        ExpectPoint(legend[0].Points[0], QPointF(3.6 + 0.2 + 1.5, 0.92 + 1.5 + 0.75 * 12), "legend");
        EXPECT_EQ(legend[0].Align, Qt::AlignHCenter | Qt::AlignVCenter);
        EXPECT_EQ(legend[0].Frame, TDiagramShape::TFrame::frNone);
    }
}

TEST(DiagramSailsAndLabels, LightCertificateNamesTheSpinnakersWithoutArrowsOrLegend) {
    auto d = Yacht();
    d->spn = 2;
    d->isp = 13;
    d->spl = 4;
    d->asf = 7;
    d->amg = 6;
    d->asl = 13.5;
    d->fsta = 3;
    // On a full certificate the adjustable stays, sprit and pole bring arrows, and the asymmetric
    // spinnaker's SFL label shows asf.
    std::vector<TDiagramShape> all = AllShapes(*d);
    EXPECT_GT(Arrows(all), 0);
    EXPECT_TRUE(Texts(all).contains("SFL 7.00"));
    // crtLight on the same diagram: no arrows anywhere, no legend, no rig dimensions.
    d->SetCertType(TCertType::crtLight);
    all = AllShapes(*d);
    EXPECT_EQ(Arrows(all), 0);
    EXPECT_TRUE(Layer(*d, TDiagramLayer::dlLegend).empty());
    EXPECT_TRUE(Layer(*d, TDiagramLayer::dlRigDimensions).empty());
    const QStringList texts = Texts(Layer(*d, TDiagramLayer::dlSpinnakerLabels));
    // Only the spinnaker's name is written, and its wording follows spn.
    EXPECT_EQ(texts, QStringList{"Spinnaker\nAsimmetrico"});
    d->spn = 0;
    EXPECT_EQ(Texts(Layer(*d, TDiagramLayer::dlSpinnakerLabels)), QStringList{"Spinnaker\nSimmetrico"});
}

TEST(DiagramSailsAndLabels, LoaDimensionUnderTheHull) {
    auto d = Yacht();
    const auto loa = Layer(*d, TDiagramLayer::dlLoa);
    EXPECT_TRUE(Texts(loa).contains("LOA 10.00"));
    const TDiagramShape *line = First(loa, "LOA");
    ASSERT_NE(line, nullptr);
    // The dimension line runs below the waterline and ends at loa.
    EXPECT_LT(line->Points[0].y(), 0);
    EXPECT_DOUBLE_EQ(line->Points[1].x(), 10);
}

// ------------------------------------------------------------------ units

// The same yacht in feet is the same drawing: every shape at the same pixels,
// every pen as wide (pens and fixed lengths are metres).
TEST(DiagramUnits, AnImperialYachtLooksTheSameAsAMetricOne) {
    // The metric yacht turns on most optional parts, so nearly every kind of shape is compared.
    auto metric = Yacht();
    metric->spn = 2;
    metric->isp = 13;
    metric->spl = 4;
    metric->tps = 5;
    metric->asl = 13.5;
    metric->fsta = 3;
    metric->furl = 1;
    metric->ib = 1;
    metric->ic = 1;
    metric->jmp = 1;
    metric->tl = 0;
    metric->mdl1 = 0.1;   // the fixed masthead allowance and crane width apply
    auto imperial = Yacht();
    // Both yachts take the same switches and lengths before the imperial one is converted; for the
    // metric one these assignments copy its own values.
    for (TBoatDiagram *d : {metric.get(), imperial.get()}) {
        d->spn = metric->spn;
        d->isp = metric->isp;
        d->spl = metric->spl;
        d->tps = metric->tps;
        d->asl = metric->asl;
        d->fsta = metric->fsta;
        d->furl = metric->furl;
        d->ib = metric->ib;
        d->ic = metric->ic;
        d->jmp = metric->jmp;
        d->tl = metric->tl;
        d->mdl1 = metric->mdl1;
    }
    // Only lengths are divided by kFoot; counts, codes and height fractions stay as they are.
    for (double *v : {&imperial->loa, &imperial->sffp, &imperial->safp, &imperial->oh_fwd, &imperial->oh_aft,
                      &imperial->loay, &imperial->hbi, &imperial->ff, &imperial->fa, &imperial->sfj, &imperial->j,
                      &imperial->mdl1, &imperial->mdt1, &imperial->mdl2, &imperial->tl, &imperial->bas, &imperial->p,
                      &imperial->e, &imperial->bdm, &imperial->ig, &imperial->iib, &imperial->lpg, &imperial->jl,
                      &imperial->jgm, &imperial->mgl, &imperial->mgm, &imperial->mgu, &imperial->mgt, &imperial->hb,
                      &imperial->isp, &imperial->spl, &imperial->tps, &imperial->asl})
        *v /= kFoot;
    for (QString *unit : {&imperial->area_main_unit, &imperial->area_jib_unit, &imperial->area_sym_unit,
                          &imperial->area_asym_unit, &imperial->area_mizzen_unit, &imperial->area_code0_unit})
        *unit = QStringLiteral("ft²");
    const TBoatRenderer m(*metric, kMainAndHeadsail), i(*imperial, kMainAndHeadsail);
    // MetreFactor is 1 for metres and 1 / kFoot ≈ 3.281, the feet in a metre, for the imperial
    // yacht.
    EXPECT_DOUBLE_EQ(m.MetreFactor(), 1);
    EXPECT_NEAR(i.MetreFactor(), 1 / kFoot, 1e-12);
    const TDiagramLayout lm = m.Layout(), li = i.Layout();
    // The imperial yacht measures 3.281 times more units, so its pixels per unit are that much
    // fewer.
    EXPECT_NEAR(li.scale * (1 / kFoot), lm.scale, 1e-9);
    for (TDiagramLayer layer : kDiagramLayers) {
        SCOPED_TRACE(LayerName(layer));
        const auto sm = m.Shapes(layer), si = i.Shapes(layer);
        ASSERT_EQ(sm.size(), si.size());
        for (size_t k = 0; k < sm.size(); ++k) {
            SCOPED_TRACE(sm[k].Name.toStdString());
            ASSERT_EQ(sm[k].Points.size(), si[k].Points.size());
            for (size_t n = 0; n < sm[k].Points.size(); ++n) {
                const QPointF a = lm.ToPixel(sm[k].Points[n]), b = li.ToPixel(si[k].Points[n]);
                // Each point must land within 2 pixels, counting the x and y differences together,
                // which leaves room for rounding in the mapping.
                EXPECT_LE(std::abs(a.x() - b.x()) + std::abs(a.y() - b.y()), 2.0);
            }
            EXPECT_NEAR(lm.Pixels(sm[k].Pen), li.Pixels(si[k].Pen), 1e-6);
            if (sm[k].Kind == TKind::skEllipse) {
                EXPECT_NEAR(lm.Pixels(sm[k].Size.width()), li.Pixels(si[k].Size.width()), 1e-6);
            }
        }
    }
}

// ------------------------------------------------------------------ pixels

TEST(DiagramPixels, HullWaterlineAndMastWhereTheMappingPutsThem) {
    auto d = Yacht();
    const TBoatRenderer r(*d, kMainAndHeadsail);
    const QSize size(1000, 1000);
    // Rendered at 1000 while the diagram's own size is 1654; Layout(size) below must be given the
    // same size.
    const QImage image = RenderImage(r, size);
    ASSERT_EQ(image.size(), size);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    const TDiagramLayout L = r.Layout(size);
    // the water line: blue at half alpha over white
    const QColor water = image.pixelColor(L.ToPixel(QPointF(5, 0)).toPoint());
    EXPECT_GT(water.blue(), 200);
    EXPECT_LT(water.red(), 160);
    // the sheer aft of the mast is a dark line
    EXPECT_LT(DarkestAround(image, L.ToPixel(QPointF(5, 0.92 + (5 - 3.8) * (0.84 - 0.92) / (9 - 3.8)))), 200);
    // a carbon mast is silver
    const QColor mast = image.pixelColor(L.ToPixel(QPointF(3.7, 0.92 + 1.5 + 2)).toPoint());
    EXPECT_NEAR(mast.red(), 0xC0, 8);
    EXPECT_NEAR(mast.blue(), 0xC0, 8);
    // sky and corners are opaque white
    for (QPoint p : {QPoint(2, 2), QPoint(997, 2), QPoint(2, 997), QPoint(997, 997)})
        EXPECT_EQ(image.pixel(p), qRgba(255, 255, 255, 255)) << p.x() << "," << p.y();
    // Every seventh pixel both ways is sampled; any sample that is not opaque fails.
    bool opaque = true;
    for (int y = 0; y < size.height(); y += 7)
        for (int x = 0; x < size.width(); x += 7)
            opaque = opaque && qAlpha(image.pixel(x, y)) == 255;
    EXPECT_TRUE(opaque);
}

TEST(DiagramPixels, TextsStandWhereTheyArePutEvenOverAnother) {
    // The sail number and the legend centred on the same point: the legend is
    // drawn over the sail number, not moved away from it. Every pixel the two
    // change together is one that one of them changes alone.
    auto d = Yacht();
    d->mgu = 1;   // the sail number 1 aft of the mast ((mgm - (mgm - mgu) / 2) / 2), as the legend (mgu)
    d->mgm = 3;
    d->mgu_height = 0.625;   // both at 5/8 of P above the boom
    d->area_jib = 0;
    // Each render switches the number and the legend's only line on or off by emptying the sail
    // number or zeroing the main area.
    const auto render = [&](bool number, bool legend) {
        d->sailNumber = number ? QStringLiteral("GBR 7") : QString();
        d->area_main = legend ? 30 : 0;
        return RenderImage(TBoatRenderer(*d, kMainAndHeadsail), QSize(600, 600));
    };
    const QImage none = render(false, false), numberOnly = render(true, false), legendOnly = render(false, true),
                 both = render(true, true);
    int changed = 0, elsewhere = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) {
            const QRgb base = none.pixel(x, y);
            // Only pixels that differ from the bare drawing count.
            if (both.pixel(x, y) == base)
                continue;
            ++changed;
            // A pixel changed in the combined image that neither text changes alone would show one
            // text moved away from the other.
            elsewhere += numberOnly.pixel(x, y) == base && legendOnly.pixel(x, y) == base;
        }
    // At least 100 changed pixels, so the texts really were drawn.
    EXPECT_GT(changed, 100);
    EXPECT_EQ(elsewhere, 0);
}

TEST(DiagramPixels, Watermark) {
    auto d = Yacht();
    const TBoatRenderer r(*d, kMainAndHeadsail);
    const QSize size(400, 400);
    const QImage plain = RenderImage(r, size);
    // An empty string renders the same as no watermark.
    EXPECT_EQ(RenderImage(r, size, QString()), plain) << "an empty watermark draws nothing";
    const QImage marked = RenderImage(r, size, QStringLiteral("CERTIFIED COPY"));
    EXPECT_NE(marked, plain);
    // diagonal: the band from the lower left to the upper right is tinted, the other diagonal's corners are not
    int tinted = 0;
    // 121 pixels on the anti-diagonal x + y = 400, from (140, 260) to (260, 140), counted when red
    // exceeds blue by more than 20.
    for (int k = -60; k <= 60; ++k) {
        const QColor c = marked.pixelColor(200 + k, 200 - k);
        tinted += c.red() > c.blue() + 20;
    }
    EXPECT_GT(tinted, 10);
    // The corners of the other diagonal stay as in the plain image.
    EXPECT_EQ(marked.pixel(395, 395), plain.pixel(395, 395));
    EXPECT_EQ(marked.pixel(4, 4), plain.pixel(4, 4));
}

// ------------------------------------------------------------------ failures

TEST(DiagramFailures, AnErrorInALayerEndsTheRenderingAndReachesTheCaller) {
    auto d = Yacht();
    d->basy = 1;
    d->py = 7;
    d->ey = 2.1;
    d->mizm.Rig.P = 7;
    d->mizm.Rig.E = 2.1;
    d->mizm.Data = {1.0, 2.1, 0.5, 2.5, 0.1};   // the half girth as long as the foot: cannot be placed
    const TBoatRenderer r(*d, {true, true, true});
    // The exact message each export must carry.
    const QString message = QStringLiteral("Error computing girth height, check mainsail girths (xa=xb)");
    for (const auto &run : std::vector<std::function<void()>>{
             [&] { RenderPng(r); },
             [&] { RenderSvg(r); },
             [&] { RenderPdf(r); },
         }) {
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const ERavError &e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    // painting stops in the failing layer: what came before it is on the canvas
    QImage image(500, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Paint throws from the failing layer.
    EXPECT_THROW(r.Paint(painter, image.size()), ERavError);
    EXPECT_TRUE(painter.isActive()) << "the painter is the caller's";
    painter.end();
    const TDiagramLayout L = r.Layout(image.size());
    const QColor water = image.pixelColor(L.ToPixel(QPointF(5, 0)).toPoint());
    EXPECT_GT(water.blue(), 200);
    const QColor mast = image.pixelColor(L.ToPixel(QPointF(3.7, 0.92 + 1.5 + 2)).toPoint());
    EXPECT_NEAR(mast.red(), 0xC0, 8) << "the spars come before the failing layer";
    // the failing layer's stays are not drawn: half way down the backstay is blank
    const QPointF crane(3.8 + 0.12, 0.92 + 13.5 + 0.18);
    EXPECT_EQ(DarkestAround(image, L.ToPixel((crane + QPointF(10, 0.84)) / 2)), 3 * 255);
}

TEST(DiagramFailures, MissingValuesSuppressTheirParts) {
    TBoatDiagram d;   // only a hull
    d.loa = 8;
    d.safp = 7;
    d.ff = 0.8;
    d.fa = 0.7;
    d.sffp = 0.4;
    d.hbi = 0.75;
    d.width = d.height = 300;
    // No sails are selected and only hull lengths are set.
    const TBoatRenderer r(d, {});
    EXPECT_FALSE(r.Shapes(TDiagramLayer::dlHull).empty());
    // Every layer that needs rig numbers comes back empty rather than throwing.
    for (TDiagramLayer layer : {TDiagramLayer::dlSails, TDiagramLayer::dlSpars, TDiagramLayer::dlBowsprit,
                                TDiagramLayer::dlRigDimensions, TDiagramLayer::dlSpinnakerLabels,
                                TDiagramLayer::dlFlyingLabels, TDiagramLayer::dlLegend})
        EXPECT_TRUE(r.Shapes(layer).empty()) << LayerName(layer);
    // PNG export still succeeds with just the hull.
    EXPECT_FALSE(RenderPng(r).isEmpty());
}

// ------------------------------------------------------------------ exports

TEST(DiagramExport, PngSvgAndPdfAreTheSameDrawing) {
    auto d = Yacht();
    // isp adds the ISP dimension, so there is one more text to find in the SVG.
    d->isp = 13;
    const TBoatRenderer r(*d, kMainAndHeadsail);
    const QSize size(500, 500);

    const QImage png = QImage::fromData(RenderPng(r, size), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), size);
    // 32 bits with alpha, and opaque white in the corner.
    EXPECT_EQ(png.depth(), 32);
    EXPECT_TRUE(png.hasAlphaChannel());
    EXPECT_EQ(png.pixel(1, 1), qRgba(255, 255, 255, 255));

    const QByteArray svg = RenderSvg(r, size);
    // The viewBox is in pixels of the requested size.
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 500 500\""));
    // every text stays text: one <text> element per line of every text shape
    int lines = 0;
    QStringList expected;
    // Counts the lines of the text shapes of all layers; each line must appear as its own <text>
    // element with HTML-escaped content.
    for (const TDiagramShape &s : AllShapes(*d))
        if (s.Kind == TKind::skText)
            for (const QString &line : s.Text.split('\n')) {
                ++lines;
                expected << line.toHtmlEscaped();
            }
    EXPECT_EQ(QString::fromUtf8(svg).count(QStringLiteral("<text")), lines);
    for (const QString &t : expected)
        EXPECT_TRUE(QString::fromUtf8(svg).contains(QStringLiteral(">") + t + QStringLiteral("</text>"))) << t.toStdString();
    // drawn back, the SVG gives the PNG's picture
    QSvgRenderer svgRenderer(svg);
    ASSERT_TRUE(svgRenderer.isValid());
    QImage fromSvg(size, QImage::Format_ARGB32_Premultiplied);
    fromSvg.fill(Qt::transparent);
    {
        QPainter p(&fromSvg);
        svgRenderer.render(&p);
    }
    int same = 0, total = 0;
    // Every third pixel both ways, 167 × 167 = 27,889 samples; a sample matches when its channel
    // differences sum to less than 90, and over 98% must match.
    for (int y = 0; y < size.height(); y += 3)
        for (int x = 0; x < size.width(); x += 3) {
            const QColor a = png.pixelColor(x, y), b = fromSvg.pixelColor(x, y);
            same += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 90;
            ++total;
        }
    EXPECT_GT(double(same) / total, 0.98);

    const QByteArray pdf = RenderPdf(r, size);
    // PDF header.
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // 500 pixels at 200 dpi are 180 points
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/MediaBox \\[0 0 180(\\.0+)? 180(\\.0+)?\\]"))
                    .match(QString::fromLatin1(pdf))
                    .hasMatch());
    // Exactly one page: "/Type /Page" followed by a line break, a space or a slash, which leaves
    // out "/Type /Pages".
    EXPECT_EQ(QString::fromLatin1(pdf).count(QStringLiteral("/Type /Page\n")) +
                  QString::fromLatin1(pdf).count(QStringLiteral("/Type /Page\r")) +
                  QString::fromLatin1(pdf).count(QStringLiteral("/Type /Page ")) +
                  QString::fromLatin1(pdf).count(QStringLiteral("/Type /Page/")),
              1);
}

TEST(DiagramExport, CreateDiagramOfARecord) {
    TZanDatRecord aurora;
    // RAV_SOURCE_DIR is a string macro, so the example record is read from the source tree.
    aurora.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt"));
    // An explicit side of 300 gives a 300 by 300 image.
    const QImage image = CreateDiagram(aurora, 300);
    EXPECT_EQ(image.size(), QSize(300, 300));
    EXPECT_EQ(image.pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(CreateDiagram(aurora).size(), QSize(1654, 1654)) << "the document's size";
    // printMe: the diagram's own size, with a watermark when one is given
    auto d = Yacht();
    d->width = d->height = 300;
    const QImage plain = printMe(*d);
    EXPECT_EQ(plain.size(), QSize(300, 300));
    // A watermark changes the pixels.
    EXPECT_NE(printMe(*d, QStringLiteral("COPY")), plain);
    TZanDatRecord empty;
    // ErrorOf runs the call and yields the message of the error it throws; an empty record has
    // nothing to draw.
    EXPECT_TRUE(ErrorOf([&] { CreateDiagram(empty); }).startsWith("Nothing to draw"));
}
