// Drawing of offset files: the views painted into pictures, checked by the
// colours of pixels at the positions the file's own view mapping gives, and
// the section curves and their outline.

#include "geometry/pantograph.h"
#include "offset/offset_file.h"
#include "offset/offset_picture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Builds small offset files in code, each a run of stations carrying one section (optionally
// scaled per station), and checks how their views are drawn. Picture points the file's Canvas at a
// white QImage, sets the draw rect to the image size, runs the drawing, then detaches the painter.
// The model-to-pixel mappings (SectC, ProfC, PlanC, CurveC) are read after painting, so they rely
// on that draw rect staying set. Boundary tests compare the ToCCArray curves with expected points,
// and the picture tests go through offsetdraw::Render and RenderImage to compare PNG with SVG
// output and to check size limits.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kNavy(0, 0, 128);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kEmphasis(242, 242, 0);
const QColor kSkyBlue(166, 202, 240);
const QColor kMagenta(255, 0, 255);

// One section point: Y is the half-breadth and Z the height. Code defaults to 0; the other codes
// used below are the ones the test comments name (1 sheer, 2 poke, 3 propeller, 16 clip, 18
// separation).
struct TP {
    double Y, Z;
    int Code = 0;
};

// A metric file of stations at the given X, all with the same points
// (half-breadths times the station's factor).
std::unique_ptr<TOffsetFile> Hull(const std::vector<double> &xs, const std::vector<TP> &pts, int sid = 1,
                                  const std::vector<double> &factors = {}) {
    auto f = std::make_unique<TOffsetFile>();
    f->LMachine = 3;
    for (size_t i = 0; i < xs.size(); ++i) {
        TStation *s = f->CreateStation(xs[i], sid);
        const double k = i < factors.size() ? factors[i] : 1.0;
        for (const TP &p : pts) {
            // Only positive half-breadths are scaled and rounded, so centre-line points and pokes
            // keep their place. With factor 0.3, 600 becomes 180, 900 becomes 270 and 0 stays 0.
            TStationPoint *q = s->CreatePoint(p.Y > 0 ? std::round(p.Y * k) : p.Y, p.Z);
            q->SetCode(p.Code);
        }
    }
    // Sorted once every station exists, before any test reaches them through Station(i).
    f->Sort();
    return f;
}

// A plain section: bottom to sheer (code 1).
const std::vector<TP> kSection{{100, -800}, {600, -500}, {900, 0}, {1000, 500, 1}};

// Three stations at X 1000, 2000 and 3000 of kSection, each scaled by its own factor when factors
// are given.
std::unique_ptr<TOffsetFile> SmallHull(int sid = 1, const std::vector<double> &factors = {}) {
    return Hull({1000, 2000, 3000}, kSection, sid, factors);
}

// Paints with the file's canvas set to a white picture of size w x h.
template <class F> QImage Picture(TOffsetFile &f, F &&draw, int w = 400, int h = 300) {
    QImage image(w, h, QImage::Format_RGB32);
    // A fixed resolution, so the picture does not take the default of the platform.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter p(&image);
    // The file keeps this pointer only while draw runs. It is reset below before the painter goes
    // out of scope, so the file never holds a painter that no longer exists.
    f.Canvas = &p;
    // This also fixes the view mappings that tests read after Picture returns, so those lookups
    // match this image size.
    f.SetDrawRect(QRect(0, 0, w, h));
    draw();
    f.Canvas = nullptr;
    // Painting must be finished before the image is returned and its pixels are read.
    p.end();
    return image;
}

// Exact colour match, so only unblended pixels are counted.
int CountColor(const QImage &image, const QColor &c) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == c)
                ++n;
    return n;
}

// Whether a pixel of colour c lies within `radius` pixels of p.
bool Near(const QImage &image, const QPoint &p, const QColor &c, int radius = 1) {
    // Searches the (2·radius+1)² square around p, skipping pixels off the image. With radius 0
    // only p itself is checked.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (image.rect().contains(q) && image.pixelColor(q) == c)
                return true;
        }
    return false;
}

// Integer halving truncates: (3,5) and (4,6) give (3,5).
QPoint Mid(const QPoint &a, const QPoint &b) { return (a + b) / 2; }

// ---------------------------------------------------------------- station section

TEST(OffsetDrawSection, JoinsPointsInTheStationColourButNotAcrossAPoke) {
    // Point 2 is the poke: its negative Y sits between the hull points at indices 1 and 3.
    auto f = Hull({1000, 2000}, {{100, -800}, {150, -700}, {-100, -650, 2}, {600, -500}, {900, 0}, {1000, 500, 1}});
    TStation *s = f->Station(0);
    const QImage image = Picture(*f, [&] { s->DrawSection(true, false, false); });
    // Maps point i of the first station to its pixel in the section view.
    const auto at = [&](int i) { return f->SectC(s->Point(i)->Y(), s->Point(i)->Z()); };
    EXPECT_TRUE(Near(image, Mid(at(0), at(1)), kRed));
    EXPECT_TRUE(Near(image, Mid(at(3), at(4)), kRed));
    EXPECT_TRUE(Near(image, Mid(at(4), at(5)), kRed));
    // Nothing runs to or from the poke, nor across it.
    EXPECT_FALSE(Near(image, Mid(at(1), at(2)), kRed, 0));
    EXPECT_FALSE(Near(image, Mid(at(2), at(3)), kRed, 0));
    EXPECT_FALSE(Near(image, Mid(at(1), at(3)), kRed, 0));
    // Only the station colour and the grey axes: no point marks without ShowPoints.
    EXPECT_EQ(CountColor(image, kBlack), 0);
}

TEST(OffsetDrawSection, SeparationPointJoinsTheLastPoint) {
    // Point 3 carries the separation code. Points 3 to 5 form the floater part, which the hull at
    // points 0 to 2 must not reach.
    auto f = Hull({1000, 2000}, {{100, -800}, {600, -500}, {900, 0}, {1500, -300, 18}, {1800, 0}, {1500, 200}});
    TStation *s = f->Station(0);
    // The lines are checked with and without point marks, so drawing the marks must not change how
    // points are joined.
    for (bool marks : {false, true}) {
        SCOPED_TRACE(marks);
        const QImage image = Picture(*f, [&] { s->DrawSection(true, false, marks); });
        const auto at = [&](int i) { return f->SectC(s->Point(i)->Y(), s->Point(i)->Z()); };
        EXPECT_TRUE(Near(image, Mid(at(5), at(3)), kRed));   // last point to the separation point
        EXPECT_TRUE(Near(image, Mid(at(3), at(4)), kRed));   // on from the separation point
        // Radius 1 keeps the nearby joint from point 5 to point 3 from making this check pass.
        EXPECT_FALSE(Near(image, Mid(at(2), at(3)), kRed, 1)); // not from the hull to the floater
    }
}

TEST(OffsetDrawSection, PointMarks) {
    // Point 1 forces the clip point (solid); the last is the sheer.
    struct TCase {
        const char *name;
        int label;      // of the station
        int point;      // index
        QColor centre;  // at the point itself
        QColor ring;    // 4 pixels to its right
    } cases[] = {
        {"hollow circle", 0, 0, kWhite, kRed},
        {"clip point solid", 0, 1, kRed, kRed},
        {"sheer point of a freeboard station: solid navy, radius 5", 1, 3, kNavy, kNavy},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Code 16 on point 1 makes it the clip point, which the ASSERT below confirms before any
        // pixels are checked.
        auto f = Hull({1000, 2000}, {{100, -800}, {600, -500, 16}, {900, 0}, {1000, 500, 1}});
        TStation *s = f->Station(0);
        // A nonzero label makes this a freeboard station, so its sheer ring is drawn at radius 5
        // instead of 4.
        s->SetSLabel(c.label);
        ASSERT_EQ(s->ClipPoint(), s->Point(1));
        const QImage image = Picture(*f, [&] { s->DrawSection(true, false, true); });
        const QPoint p = f->SectC(s->Point(c.point)->Y(), s->Point(c.point)->Z());
        // Inside the circle, off the lines through the point.
        EXPECT_EQ(image.pixelColor(p + QPoint(2, 2)), c.centre);
        // The ring pixel may land on the centre row or the row below it, so both are accepted.
        EXPECT_TRUE(Near(image, p + QPoint(c.label ? 5 : 4, 0), c.ring, 0) ||
                    Near(image, p + QPoint(c.label ? 5 : 4, 1), c.ring, 0));
        // Eight pixels out lies past either ring radius and must stay background.
        EXPECT_EQ(image.pixelColor(p + QPoint(8, 0)), kWhite);
        EXPECT_TRUE(s->Point(c.point)->SPRect.contains(p));
    }
}

TEST(OffsetDrawSection, SheerPenIsTwoPixelsWide) {
    auto f = SmallHull();
    TStation *s = f->Station(0);
    // The canvas pen is set to black first, so any red comes from the pen Draw picks itself. The
    // lambda counts red pixels on the centre row over the 8 columns right of the sheer point.
    const auto ringWidth = [&](TStPntDrOptions options) {
        const QImage image = Picture(*f, [&] {
            f->Canvas->setPen(Qt::black);
            s->Point(3)->Draw(TVisualKind::fvkStation, options);
        });
        const QPoint p = f->SectC(s->Point(3)->Y(), s->Point(3)->Z());
        int n = 0;
        for (int x = p.x(); x < p.x() + 8; ++x)
            n += image.pixelColor(x, p.y() - 6 < 0 ? p.y() : p.y()) == kRed;
        return n;
    };
    EXPECT_EQ(ringWidth(pdoCircle), 2);
    EXPECT_EQ(ringWidth(pdoCircle | pdoIgnoreSheer), 1);
}

TEST(OffsetDrawPoint, DotIsASmallCrossBlackForAPoke) {
    auto f = Hull({1000, 2000}, {{100, -800}, {-200, -700, 2}, {600, -500}, {1000, 500, 1}});
    TStation *s = f->Station(0);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const QImage image = Picture(*f, [&] { s->Point(i)->Draw(TVisualKind::fvkStation, pdoDot); });
        // Only the poke (point 1) is drawn black; the other point takes the station colour.
        const QColor c = i == 1 ? kBlack : kRed;
        const QPoint p = f->SectC(s->Point(i)->Y(), s->Point(i)->Z());
        // The cross arms reach 2 pixels left and up but only 1 right and down. The second loop
        // checks the pixel just past each arm and a diagonal.
        for (const QPoint d : {QPoint(-2, 0), QPoint(1, 0), QPoint(0, -2), QPoint(0, 1), QPoint(0, 0)})
            EXPECT_EQ(image.pixelColor(p + d), c) << d.x() << "," << d.y();
        for (const QPoint d : {QPoint(2, 0), QPoint(-3, 0), QPoint(0, 2), QPoint(0, -3), QPoint(1, 1)})
            EXPECT_EQ(image.pixelColor(p + d), kWhite) << d.x() << "," << d.y();
    }
}

TEST(OffsetDrawSection, BackgroundPicturePlacement) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("bkg.png");
    // A solid 20 x 10 magenta picture, so every pixel it covers can be found by colour.
    QImage bkg(20, 10, QImage::Format_RGB32);
    bkg.fill(kMagenta);
    ASSERT_TRUE(bkg.save(path));

    struct TCase {
        double XO, YO;
        double Y, Z; // where the top-left corner belongs
    } cases[] = {
        {0, 0, 100, 500},     // the station's MinY and MaxZ
        {300, 200, 300, 200}, // the origin as given
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.XO);
        auto f = SmallHull();
        TStation *s = f->Station(1);
        s->Loadbackground(path);
        ASSERT_NE(s->Background(), nullptr);
        s->Background()->XO = c.XO;
        s->Background()->YO = c.YO;
        s->Background()->Scale = 10; // file units per picture pixel
        const QImage image = Picture(*f, [&] { s->DrawSection(true, false, false); });
        const QPoint tl = f->SectC(c.Y, c.Z);
        // Picture pixels times Scale gives file units, and times SectionScale gives screen pixels.
        // With a section scale of 0.5, for example, the 20 pixel width would cover 100 screen
        // pixels.
        const int w = static_cast<int>(std::lround(20 * 10 * f->SectionScale()));
        const int h = static_cast<int>(std::lround(10 * 10 * f->SectionScale()));
        // Both corners inside the picture are magenta, while pixels just above or left of it, and
        // just past its far corner, are not.
        EXPECT_EQ(image.pixelColor(tl), kMagenta);
        EXPECT_EQ(image.pixelColor(tl + QPoint(w - 1, h - 1)), kMagenta);
        EXPECT_NE(image.pixelColor(tl + QPoint(-1, 0)), kMagenta);
        EXPECT_NE(image.pixelColor(tl + QPoint(0, -1)), kMagenta);
        EXPECT_NE(image.pixelColor(tl + QPoint(w, h)), kMagenta);
    }
}

// ---------------------------------------------------------------- profile

TEST(OffsetDrawProfile, StationIndexChoosesWhatIsDrawn) {
    struct TCase {
        int index;
        bool segments;  // station-coloured lines and dots
        bool emphasis;  // the station at index, 3 wide
    } cases[] = {{-2, false, false}, {-1, true, false}, {1, true, true}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.index);
        auto f = SmallHull();
        const QImage image = Picture(*f, [&] { f->DrawProfile(c.index); });
        EXPECT_EQ(CountColor(image, kRed) > 0, c.segments);
        const TStation *s = f->Station(1);
        // Midway up station 1's line, between its points at Z -500 and 0, where the emphasis is
        // checked.
        const QPoint mid = Mid(f->ProfC(s->X(), s->Point(1)->Z()), f->ProfC(s->X(), s->Point(2)->Z()));
        EXPECT_EQ(Near(image, mid, kEmphasis, 0), c.emphasis);
        if (c.emphasis) { // 3 pixels wide
            EXPECT_EQ(image.pixelColor(mid + QPoint(-1, 0)), kEmphasis);
        }
        // The station's hit rectangle spans its points.
        EXPECT_TRUE(s->ProfRect.contains(f->ProfC(s->X(), s->Point(0)->Z())));
        EXPECT_TRUE(s->ProfRect.contains(f->ProfC(s->X(), s->Last()->Z())));
    }
}

TEST(OffsetDrawProfile, WaterlineOnlyWithFreeboardStations) {
    for (bool freeboard : {false, true}) {
        SCOPED_TRACE(freeboard);
        auto f = SmallHull(0); // grey stations: blue can only be the waterline
        // Each end gets a freeboard value of 0.3, which the check below expects to put the
        // waterline at Z 200.
        f->SetFBData(TOffsetFile::fbDatFFM, 0.3);
        f->SetFBData(TOffsetFile::fbDatFAM, 0.3);
        if (freeboard) {
            f->Station(0)->SetSLabel(1);
            f->Station(2)->SetSLabel(2);
        }
        double xf = 0, zf = 0, xa = 0, za = 0;
        // CalcProfWaterline succeeds only when labelled freeboard stations exist, and the drawing
        // shows blue only in that case.
        ASSERT_EQ(f->CalcProfWaterline(xf, zf, xa, za), freeboard);
        const QImage image = Picture(*f, [&] { f->DrawProfile(-1); });
        EXPECT_EQ(CountColor(image, kBlue) > 0, freeboard);
        if (freeboard) {
            // Dashed along Z = 500 − 300 = 200, from X = 0 to MaxX.
            EXPECT_DOUBLE_EQ(zf, 200);
            const int row = f->ProfC(0, 200).y();
            int blue = 0, off = 0;
            // The loop runs from the pixel of MaxX up to the pixel of X = 0. If X grew to the
            // right the loop would be empty and the blue check would fail.
            for (int x = f->ProfC(f->MaxX(), 200).x(); x <= f->ProfC(0, 200).x(); ++x)
                (image.pixelColor(x, row) == kBlue ? blue : off) += 1;
            EXPECT_GT(blue, 0);
            EXPECT_GT(off, 0); // dashes, not a solid line
            // Every blue pixel in the image lies on the waterline row.
            EXPECT_EQ(CountColor(image, kBlue), blue);
            // The freeboard stations' sheer points: navy.
            EXPECT_EQ(image.pixelColor(f->ProfC(1000, 500) + QPoint(2, 3)), kNavy);
        }
    }
}

// ---------------------------------------------------------------- plan

TEST(OffsetDrawPlan, StationLinesAcrossTheBreadthAndEmphasis) {
    auto f = SmallHull(1);
    // Station index 2 is the one emphasised.
    const QImage image = Picture(*f, [&] { f->DrawPlanOutline(2); });
    const TStation *s = f->Station(0);
    // From the smallest to the largest half-breadth (100 to 1000).
    EXPECT_TRUE(Near(image, f->PlanC(s->X(), 550), kRed, 0));
    // Y = 50 lies below the smallest half-breadth, so the station line must not reach it.
    EXPECT_FALSE(Near(image, f->PlanC(s->X(), 50), kRed, 1));
    EXPECT_TRUE(s->PlanRect.contains(f->PlanC(s->X(), 100)));
    EXPECT_TRUE(s->PlanRect.contains(f->PlanC(s->X(), 1000)));
    const QPoint p = f->PlanC(f->Station(2)->X(), 550);
    // Station 2's line is emphasised three pixels wide: its pixel and both horizontal neighbours.
    EXPECT_EQ(image.pixelColor(p), kEmphasis);
    EXPECT_EQ(image.pixelColor(p + QPoint(1, 0)), kEmphasis);
    EXPECT_EQ(image.pixelColor(p + QPoint(-1, 0)), kEmphasis);
}

TEST(OffsetDrawPlan, FloaterFileShowsTheStarboardSideAtNegativeY) {
    for (bool floater : {false, true}) {
        SCOPED_TRACE(floater);
        // Built by hand with unscaled points, so stations of SID 1 and SID 2 at the same X have
        // identical sections.
        auto f = std::make_unique<TOffsetFile>();
        for (double x : {1000.0, 2000.0})
            for (int sid : {1, 2}) {
                TStation *s = f->CreateStation(x, sid);
                for (const TP &p : kSection)
                    s->CreatePoint(p.Y, p.Z)->SetCode(p.Code);
            }
        f->Sort();
        f->SetIsFloater(floater);
        const QImage image = Picture(*f, [&] { f->DrawPlanOutline(-1); });
        const QColor green(0, 255, 0);
        // Green is the SID 2 colour, and it shows at negative Y only for a floater file.
        EXPECT_EQ(Near(image, f->PlanC(1000, -550), green, 0), floater);
        // The port station at positive Y; without the floater the starboard
        // station is drawn over it there.
        EXPECT_EQ(image.pixelColor(f->PlanC(1000, 550)), floater ? kRed : green);
    }
}

// ---------------------------------------------------------------- curve of areas

TEST(OffsetDrawAreas, CurvesFillsAndStationLines) {
    // No clip points: the clipped curve lies on the unclipped one and is drawn last.
    auto f = SmallHull(2, {0.2, 1.0, 0.2});
    std::vector<double> areas;
    for (int i = 0; i < 3; ++i)
        areas.push_back(f->Station(i)->GetArea(false));
    // The middle station needs the largest area so that the points checked below fall inside the
    // curve.
    ASSERT_GT(areas[1], areas[0]);
    const QImage image = Picture(*f, [&] { f->DrawCurveOfAreas(); });
    const TStation *s = f->Station(1);
    const QColor green(0, 255, 0), clippedCurve(192, 151, 255), clippedFill(240, 231, 255);
    // The middle station's line from area 0 to its area.
    EXPECT_TRUE(Near(image, f->CurveC(s->X(), areas[1] / 2), green, 0));
    EXPECT_TRUE(Near(image, f->CurveC(s->X(), areas[1]), clippedCurve, 1));
    // Inside the polygon, between two stations.
    const QPoint inside = Mid(f->CurveC(1500, areas[0]), f->CurveC(1500, (areas[0] + areas[1]) / 2));
    EXPECT_EQ(image.pixelColor(inside), clippedFill);
}

// ---------------------------------------------------------------- section curves and outline

TEST(OffsetDrawBoundary, StationCurves) {
    struct TCase {
        const char *name;
        std::vector<TP> points;
        int sid = 1;
        std::vector<std::vector<geometry::TPointF>> curves;
    };
    // Each case gives one station's points and the curves ToCCArray must return. A closing point
    // at Y 0 and the last Z is added unless the curve already ends on the centre line or has only
    // two points.
    const std::vector<TCase> cases = {
        {"closed to the centre line", {{100, -800}, {600, -500}, {900, 0}}, 1,
         {{{100, -800}, {600, -500}, {900, 0}, {0, 0}}}},
        {"a poke ends a curve", {{20, -1500}, {20, -1000}, {30, -900}, {-200, -850, 2}, {100, -800}, {600, -500}, {900, 0}},
         1,
         {{{20, -1500}, {20, -1000}, {30, -900}}, {{100, -800}, {600, -500}, {900, 0}, {0, 0}}}},
        {"a propeller point is skipped", {{100, -800}, {300, -700, 3}, {600, -500}, {900, 0}}, 1,
         {{{100, -800}, {600, -500}, {900, 0}, {0, 0}}}},
        {"two points make no curve", {{100, -800}, {-200, -750, 2}, {600, -500}, {900, 0}}, 1, {}},
        {"ending on the centre line: not closed", {{900, -800}, {600, -500}, {0, 0}}, 1,
         {{{900, -800}, {600, -500}, {0, 0}}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Hull({1000, 2000}, c.points, c.sid);
        geometry::TCCArray r;
        f->Station(0)->ToCCArray(r);
        // The count is asserted before indexing, so a short result cannot read past the end.
        ASSERT_EQ(r.size(), c.curves.size());
        for (size_t i = 0; i < r.size(); ++i)
            EXPECT_EQ(r[i], c.curves[i]) << i;
    }
}

TEST(OffsetDrawBoundary, FloaterCurvesStayOpenAtTheSeparation) {
    auto f = Hull({1000, 2000}, {{100, -800}, {600, -500}, {900, 0}, {1500, -300, 18}, {1800, 0}, {1500, 200}});
    ASSERT_TRUE(f->HasFloater());
    geometry::TCCArray r;
    f->Station(0)->ToCCArray(r);
    ASSERT_EQ(r.size(), 2U);
    // Three hull points and no closing point: the hull curve is left open where the floater
    // separates.
    EXPECT_EQ(r[0].size(), 3U);
    EXPECT_EQ(r[1], (geometry::TPointFArray{{1500, -300}, {1800, 0}, {1500, 200}}));
}

TEST(OffsetDrawBoundary, FileCurvesSkipCloseStationsAndLeaveTheFileAsItWas) {
    // Collinear points the thinning takes out of the copy, never out of the file.
    auto f = Hull({0, 10, 30, 35, 60}, {{100, -800}, {350, -650}, {600, -500}, {900, 0}});
    // Clears the modified flag, so the check below shows that ToCCArray did not set it.
    f->Unmodify();
    geometry::TCCArray r;
    f->ToCCArray(r);
    ASSERT_EQ(r.size(), 3U); // X = 0, 30, 60
    EXPECT_EQ(r[0].size(), 4U); // the middle point thinned out, the centre-line point added
    EXPECT_FALSE(f->Modified());
    EXPECT_EQ(f->Station(0)->Count(), 4);
}

TEST(OffsetDrawBoundary, CurvesInSkyBlueOutlineInRed) {
    // Factors 0.5, 1.0 and 0.7 make station 1 the widest, so curves[1] is the one the outline
    // follows.
    auto f = SmallHull(3, {0.5, 1.0, 0.7});
    bool traced = false;
    const QImage image = Picture(*f, [&] { traced = f->DrawSectionBoundary(); });
    EXPECT_TRUE(traced);
    geometry::TCCArray curves;
    f->ToCCArray(curves);
    ASSERT_EQ(curves.size(), 3U);
    // The inner curves' middle points show sky blue; the widest one lies under the red outline.
    const geometry::TPointF inner = curves[0][1];
    EXPECT_TRUE(Near(image, f->SectC(inner.X, inner.Y), kSkyBlue));
    const geometry::TPointF outer = curves[1][2];
    EXPECT_TRUE(Near(image, f->SectC(outer.X, outer.Y), kRed));
    EXPECT_GT(CountColor(image, kRed), 0);
}

TEST(OffsetDrawBoundary, SectionsMeetingAtTheKeelGiveTheOuterOutline) {
    // Every section starts on the centre line at the keel; the narrowest comes first.
    auto f = Hull({1000, 2000, 3000}, {{0, -800}, {600, -500}, {900, 0}, {1000, 500}}, 3, {0.3, 1.0, 0.6});
    const QImage image = Picture(*f, [&] { EXPECT_TRUE(f->DrawSectionBoundary()); });
    EXPECT_TRUE(Near(image, Mid(f->SectC(600, -500), f->SectC(900, 0)), kRed));
    // The narrow section's segment has no red within 2 pixels but shows sky blue within 1, so the
    // outline took the widest section there.
    EXPECT_FALSE(Near(image, Mid(f->SectC(180, -500), f->SectC(270, 0)), kRed, 2));
    EXPECT_TRUE(Near(image, Mid(f->SectC(180, -500), f->SectC(270, 0)), kSkyBlue));
}

// ---------------------------------------------------------------- appendages

// A two-strip appendage hanging from the hull point (x, 0, z): chord 300
// along X, span 400 down.
TAppendage *AddAppendage(TOffsetFile &f, int type, double x, double z) {
    // Strip k starts at Z -400·k below the anchor, so the two strips span 400 in Z, each with a
    // 300 chord along X.
    auto a = std::make_unique<TAppendage>();
    a->AppType = static_cast<std::int16_t>(type);
    a->ParentAnchor = geometry::MakeVector3D(x, 0, z);
    for (int k = 0; k < 2; ++k) {
        auto s = std::make_unique<TAppendageStrip>();
        s->Lead = geometry::MakeVector3D(0, 0, -400.0 * k);
        s->Chord = geometry::MakeVector3D(300, 0, 0);
        s->Thickness = 40;
        a->Add(std::move(s));
    }
    // The file's appendage list takes ownership, and the pointer returned stays valid while the
    // file lives.
    return f.Appendages().Add(std::move(a));
}

TEST(OffsetDrawAppendage, NavyOutlineSilverFillAboveTheWaterline) {
    const QColor silver(192, 192, 192);
    for (int type : {2, 9}) {
        SCOPED_TRACE(type);
        auto f = SmallHull(1);
        AddAppendage(*f, type, 1500, -800);
        const QImage image = Picture(*f, [&] { f->DrawProfile(-1); });
        // Inside the side faces (X 1500..1800, Z −800..−1200 in the profile).
        EXPECT_EQ(image.pixelColor(f->ProfC(1650, -1000)), type == 9 ? silver : kWhite);
        EXPECT_TRUE(Near(image, f->ProfC(1650, -1200), kNavy));
        EXPECT_TRUE(Near(image, f->ProfC(1500, -1000), kNavy));
    }
}

TEST(OffsetDrawAppendage, SectionViewShowsTheAppendagesOfItsStation) {
    auto f = SmallHull(1);
    const TAppendage *a = AddAppendage(*f, 2, 2500, -800); // between stations 2 and 3: station index 1
    ASSERT_EQ(a->StationIndex(), 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QImage image = Picture(*f, [&] { f->Station(i)->DrawSection(true, false, false); });
        // Only the station whose index matches the appendage's StationIndex shows navy.
        EXPECT_EQ(CountColor(image, kNavy) > 0, i == 1);
    }
}

// ---------------------------------------------------------------- 3-D

TEST(OffsetDraw3D, StationsOnlyWhenAsked) {
    auto f = SmallHull(1);
    const geometry::TMatrix t = offsetdraw::ViewTransform(45, 15, 100, 75);
    for (bool stations : {false, true}) {
        SCOPED_TRACE(stations);
        const QImage image = Picture(*f, [&] {
            // Without d3Stations the station lines are not drawn, so no red appears.
            f->Draw3D(t, f->Box().Center(), stations ? T3DOptions(d3Stations) : T3DOptions());
        });
        EXPECT_EQ(CountColor(image, kRed) > 0, stations);
    }
}

TEST(OffsetDraw3D, BoxCentreLiesAtThePictureCentre) {
    // A short station line through the centre of the box (0..100 each way).
    auto f = Hull({50}, {{50, 40}, {50, 60}}, 1);
    const geometry::TVector c = f->Box().Center();
    ASSERT_DOUBLE_EQ(c.x, 50);
    ASSERT_DOUBLE_EQ(c.y, 50);
    ASSERT_DOUBLE_EQ(c.z, 50);
    // Wide, tall and square pictures at two azimuths: the box centre must map to the middle pixel
    // in each case.
    for (const QSize size : {QSize(800, 600), QSize(300, 600), QSize(400, 400)}) {
        SCOPED_TRACE(size.width());
        for (double azimuth : {45.0, 200.0}) {
            const QImage image = Picture(
                *f, [&] { f->Draw3D(offsetdraw::ViewTransform(azimuth, 15, 10, 75), c, d3Stations); }, size.width(),
                size.height());
            // The station's outline (top to deep point) lies over the station line.
            EXPECT_TRUE(Near(image, QPoint(size.width() / 2, size.height() / 2), kBlack, 2));
        }
    }
}

TEST(OffsetDraw3D, AppendageAloneDrawsAsInTheFileView) {
    auto f = std::make_unique<TOffsetFile>();
    auto a = std::make_unique<TAppendage>();
    a->AppType = 2;
    a->ParentAnchor = geometry::MakeVector3D(500, 0, -200);
    for (int k = 0; k < 2; ++k) {
        auto s = std::make_unique<TAppendageStrip>();
        s->Lead = geometry::MakeVector3D(0, 0, -400.0 * k);
        s->Chord = geometry::MakeVector3D(300, 0, 0);
        s->Thickness = 40;
        a->Add(std::move(s));
    }
    TAppendage *app = f->Appendages().Add(std::move(a));
    const geometry::TMatrix t = offsetdraw::ViewTransform(30, 20, 20, 75);
    const geometry::TVector cor = f->Box().Center();
    const QImage file = Picture(*f, [&] { f->Draw3D(t, cor, {}); });
    const QImage alone = Picture(*f, [&] { app->Draw3D(t, cor); });
    // The drawing must draw something, since a count of zero would let the equality checks below
    // pass trivially.
    const int navy = CountColor(alone, kNavy);
    EXPECT_GT(navy, 20);
    // Equal counts plus the loop below, which shows every navy pixel of the appendage alone is
    // navy in the file view, make the two navy sets identical.
    EXPECT_EQ(CountColor(file, kNavy), navy);
    for (int y = 0; y < file.height(); ++y)
        for (int x = 0; x < file.width(); ++x)
            if (alone.pixelColor(x, y) == kNavy) {
                ASSERT_EQ(file.pixelColor(x, y), kNavy) << x << "," << y;
            }
}

// ---------------------------------------------------------------- pictures

// Without an application object the SVG renderer warns of every font it
// reads; the drawings hold no text.
QtMessageHandler gPrevious = nullptr;
// Forwards every message except those starting with QFont:: to the handler that was installed
// before.
void QuietFonts(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (!message.startsWith(QLatin1String("QFont::")))
        gPrevious(type, context, message);
}

TEST(OffsetPicture, SvgHoldsTheSameDrawingAsThePng) {
    gPrevious = qInstallMessageHandler(QuietFonts);
    struct TRestore {
        // The destructor puts the previous handler back, even when an ASSERT ends the test early.
        ~TRestore() { qInstallMessageHandler(gPrevious); }
    } restore;
    auto f = SmallHull(1, {0.5, 1.0, 0.7});
    f->Station(0)->SetSLabel(1);
    f->Station(2)->SetSLabel(2);
    for (offsetdraw::TView view : {offsetdraw::TView::vBody, offsetdraw::TView::vProfile, offsetdraw::TView::vPlan,
                                   offsetdraw::TView::vAreas, offsetdraw::TView::v3D}) {
        SCOPED_TRACE(static_cast<int>(view));
        offsetdraw::TDrawRequest r;
        r.View = view;
        r.Size = QSize(320, 200);
        // Only the body view asks for the silhouette.
        r.Silhouette = view == offsetdraw::TView::vBody;
        const offsetdraw::TDrawResult png = offsetdraw::Render(*f, r);
        r.Format = offsetdraw::TFormat::fSvg;
        const offsetdraw::TDrawResult svg = offsetdraw::Render(*f, r);
        // The SVG must keep the requested size as its coordinate system. The first 600 bytes are
        // printed if it does not.
        EXPECT_TRUE(svg.Bytes.contains("viewBox=\"0 0 320 200\"")) << svg.Bytes.left(600).toStdString();

        QImage a;
        ASSERT_TRUE(a.loadFromData(png.Bytes, "PNG"));
        EXPECT_EQ(a.size(), QSize(320, 200));
        QSvgRenderer renderer(svg.Bytes);
        ASSERT_TRUE(renderer.isValid());
        QImage b(a.size(), QImage::Format_RGB32);
        b.fill(Qt::white);
        QPainter p(&b);
        renderer.render(&p, QRectF(0, 0, 320, 200));
        p.end();
        // Every drawn pixel of one picture has a drawn pixel of the other
        // next to it (the SVG renderer smooths its edges).
        const auto drawn = [](const QImage &i, int x, int y) { return qGray(i.pixel(x, y)) < 250; };
        int inked = 0, missing = 0;
        for (int y = 1; y < a.height() - 1; ++y)
            for (int x = 1; x < a.width() - 1; ++x)
                for (int k = 0; k < 2; ++k) {
                    // Each drawn pixel of either picture is looked for in the 3 x 3 square of the
                    // other, so inked counts the pixels of both pictures.
                    const QImage &one = k ? b : a, &other = k ? a : b;
                    if (!drawn(one, x, y))
                        continue;
                    ++inked;
                    bool found = false;
                    for (int dy = -1; dy <= 1 && !found; ++dy)
                        for (int dx = -1; dx <= 1 && !found; ++dx)
                            found = drawn(other, x + dx, y + dy);
                    missing += !found;
                }
        EXPECT_GT(inked, 100);
        // Fewer than 2% may go unmatched: with 5000 inked pixels, at most 99 missing.
        EXPECT_LT(missing, inked / 50) << missing << " of " << inked;
    }
}

TEST(OffsetPicture, BodyOfOneStationShowsItsPointsOnly) {
    auto f = SmallHull(1, {0.5, 1.0, 0.7});
    // SID 2 draws in green, so green in a picture shows that station 0 was drawn.
    f->Station(0)->SetSID(2); // green
    f->Sort();
    offsetdraw::TDrawRequest r;
    // Only the station at index 1 is drawn.
    r.Station = 1;
    const QImage all = offsetdraw::RenderImage(*f, offsetdraw::TDrawRequest{});
    const QImage one = offsetdraw::RenderImage(*f, r);
    const QColor green(0, 255, 0);
    EXPECT_GT(CountColor(all, green), 0);
    EXPECT_EQ(CountColor(one, green), 0);
    // The circle of the chosen station's second point.
    f->SetDrawRect(QRect(0, 0, 800, 600));
    const TStationPoint *pt = f->Station(1)->Point(1);
    const QPoint p = f->SectC(pt->Y(), pt->Z());
    EXPECT_EQ(one.pixelColor(p + QPoint(2, 2)), kWhite);
    // The hollow circle: white inside at (2,2) and the station colour on the ring 4 pixels right.
    EXPECT_TRUE(Near(one, p + QPoint(4, 0), f->Station(1)->Color(), 0));
}

TEST(OffsetPicture, RefusesAPictureTooSmallOrTooLarge) {
    auto f = SmallHull();
    // A zero width, a height of 15 and a width of 8001 must each be refused with an ERavError.
    for (const QSize size : {QSize(0, 600), QSize(800, 15), QSize(8001, 600)}) {
        offsetdraw::TDrawRequest r;
        r.Size = size;
        EXPECT_THROW(offsetdraw::Render(*f, r), ERavError) << size.width() << "x" << size.height();
    }
}

} // namespace
