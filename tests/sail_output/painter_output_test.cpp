// The QPainter back-end of the sail drawings, on a QImage: pens, labels,
// rotation, line breaks, smoothing, and points that do not project.

#include "sails/sail_output.h"

#include "gui_support.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace sails;

namespace {

// Project sends world (0,0) to pixel (220,220), so world x and z from 0 to 22 span the whole
// canvas.
constexpr int kSize = 240;

// Bow to the right, z up: like a sail's Project at 10 pixels per unit.
QPointF Project(const TWorldPoint &p) { return {220 - 10 * p.x, 220 - 10 * p.z}; }

struct TCanvas {
    QImage image{kSize, kSize, QImage::Format_ARGB32};
    // Text drawing needs a GUI application, so it is created before any painting.
    TCanvas() {
        sailtest::EnsureGuiApplication();
        image.fill(Qt::white);
    }
    template <class Draw>
    void Paint(Draw &&draw, bool antiAlias = false, TProjector project = Project) {
        QPainter painter(&image);
        TPainterSailOutput out(painter, project, antiAlias);
        draw(out);
    }
    // Dropping the alpha byte lets pixels be compared with 0xRRGGBB constants.
    QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
    // Bounds of the pixels that are not white.
    QRect Ink() const {
        // Uniting a null QRect with another rectangle gives that rectangle, so r grows from null
        // into the bounding box and stays null when nothing is inked.
        QRect r;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (At(x, y) != 0xFFFFFF)
                    r |= QRect(x, y, 1, 1);
        return r;
    }
    int Count(QRgb colour) const {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                n += At(x, y) == colour;
        return n;
    }
};

// World (0,15) projects to (220,70), so the sail pen's line covers column 220 from row 70 to row
// 220. The 20 rows sampled across the sprit line must contain exactly 3 black pixels.
TEST(PainterOutput, PensDrawTheirColoursAndWidths) {
    TCanvas c;
    c.Paint([](TSailOutput &o) {
        o.SetPen(TSailPen::spSail);
        o.Line({0, 0}, {0, 15});              // x = 220, y 70..220
        o.SetPen(TSailPen::spRig);
        o.Line({1, 2}, {19, 2});              // y = 200, x 30..210, dashed
        o.SetPen(TSailPen::spSprit);
        o.Line({1, 10}, {19, 10});            // y = 120, 3 pixels wide
        o.SetPen(TSailPen::spSilver);
        o.Line({5, 4}, {5, 14}, "silver");    // x = 170
    });
    EXPECT_EQ(c.At(220, 140), 0x0000FFu);
    EXPECT_EQ(c.At(170, 100), 0xC0C0C0u);
    int grey = 0, gaps = 0;
    for (int x = 40; x < 200; ++x)
        (c.At(x, 200) == 0x808080u ? grey : gaps) += 1;
    EXPECT_GT(grey, 40);
    EXPECT_GT(gaps, 20);   // dashed
    int black = 0;
    for (int y = 110; y < 130; ++y)
        black += c.At(100, y) == 0x000000u;
    EXPECT_EQ(black, 3);
}

// The triangle's corners project to (220,220), (220,40) and (100,220). At row 190 its inside spans
// columns 120 to 220, so (200,190) lies within the fill.
TEST(PainterOutput, CurvesPolylinesAndTheLightlyFilledOutline) {
    TCanvas c;
    c.Paint([](TSailOutput &o) {
        TSailPath outline;
        outline.MoveTo({0, 0});
        outline.LineTo({0, 18});
        outline.LineTo({12, 0});
        outline.Close();
        o.Path(outline, kOutlineClass);
        o.PolyBezier({{14, 0}, {14, 6}, {20, 6}, {20, 0}});
        o.PolyLine({{2, 19}, {8, 19}, {8, 20}});
    });
    const QRgb inside = c.At(200, 190);   // inside the triangle
    EXPECT_NE(inside, 0xFFFFFFu);
    EXPECT_EQ(qBlue(inside), 255);
    EXPECT_GT(qRed(inside), 200);          // only lightly filled
    EXPECT_EQ(c.At(220, 100), 0x0000FFu);  // its luff, stroked
    // the Bézier's top is 4.5 units up: pixel row 175
    bool curve = false;
    // The cubic's control points rise to 6, so its peak is three quarters of that, reached at x =
    // 17, which is pixel column 50.
    for (int y = 172; y <= 178; ++y)
        curve = curve || c.At(50, y) == 0x0000FFu;
    EXPECT_TRUE(curve);
    // The polyline's first run lies on row 30 between columns 200 and 140.
    EXPECT_EQ(c.At(150, 30), 0x0000FFu);   // the polyline
}

// World (20,20) projects to pixel (20,20) and (20,10) projects to (20,120), so row 100 separates
// the black label from the red one.
TEST(PainterOutput, LabelsPaintInBlackAndErrorsInRed) {
    TCanvas c;
    c.Paint([](TSailOutput &o) {
        o.SetLabelFont();
        o.TextOut({20, 20}, QStringLiteral("HLP 12.34"));
        o.SetFont(TSailFont::sfError);
        o.TextOut({20, 10}, QStringLiteral("E r r o r"));
    });
    const QRect ink = c.Ink();
    ASSERT_FALSE(ink.isNull()) << "no text painted";
    EXPECT_GE(ink.top(), 20);               // the point is the label's top left
    EXPECT_GE(ink.left(), 20);
    int dark = 0, red = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const QRgb p = c.At(x, y);
            dark += y < 100 && qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100;
            red += y >= 100 && qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100;
        }
    EXPECT_GT(dark, 10);
    EXPECT_GT(red, 10);
}

// Both break forms start a new line from the same top. The extra break pushes the last line down
// by more than half a line height.
TEST(PainterOutput, LineBreaksStartLinesBelow) {
    TCanvas one, two, three;
    one.Paint([](TSailOutput &o) { o.TextOut({20, 20}, QStringLiteral("MUW")); });
    two.Paint([](TSailOutput &o) { o.TextOut({20, 20}, QStringLiteral("MUW\r1.23")); });
    three.Paint([](TSailOutput &o) { o.TextOut({20, 20}, QStringLiteral("MUW\r\n\n1.23")); });
    const QRect a = one.Ink(), b = two.Ink(), c = three.Ink();
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(b.top(), a.top());
    EXPECT_GT(b.height(), 1.8 * a.height());
    EXPECT_GT(c.bottom() - b.bottom(), a.height() / 2);   // the empty line takes its place
}

// The anchor (12,12) projects to (100,100), and an angle of pi/2 stands the text up and to its
// right from there. The two-point form takes its direction from (12,2) to (12,20), which project
// to (100,200) and (100,20).
TEST(PainterOutput, RotatedLabelsTurnCounterClockwise) {
    TCanvas flat, up, along;
    const QString text = QStringLiteral("P 18.000 P 18.000");
    flat.Paint([&](TSailOutput &o) { o.TextOutA(0.0, {12, 12}, text); });
    up.Paint([&](TSailOutput &o) { o.TextOutA(std::numbers::pi / 2, {12, 12}, text); });
    along.Paint([&](TSailOutput &o) { o.TextOutA({12, 2}, {12, 20}, text); });
    const QRect f = flat.Ink(), u = up.Ink(), a = along.Ink();
    ASSERT_FALSE(f.isNull());
    EXPECT_GT(f.width(), 2 * f.height());
    EXPECT_GT(u.height(), 2 * u.width());
    EXPECT_LE(u.bottom(), 100 + 1);        // turned up from the point (100, 100)
    EXPECT_GE(u.left(), 100 - 1);
    EXPECT_GT(a.height(), 2 * a.width());
    // centred on the midpoint of (100, 200) and (100, 20)
    EXPECT_NEAR(a.center().y(), 110, 4);
    EXPECT_NEAR(a.center().x(), 100, 8);
}

// Without smoothing, every inked pixel is exactly the pen's blue. With smoothing, edges blend
// toward white.
TEST(PainterOutput, SmoothingGivesBlendedPixels) {
    TCanvas plain, smooth;
    const auto draw = [](TSailOutput &o) { o.Line({0, 0}, {20, 7}); };
    plain.Paint(draw, false);
    smooth.Paint(draw, true);
    const auto blended = [](const TCanvas &c) {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const QRgb p = c.At(x, y);
                n += p != 0xFFFFFFu && p != 0x0000FFu;
            }
        return n;
    };
    EXPECT_EQ(blended(plain), 0);
    EXPECT_GT(blended(smooth), 20);
}

// The partial projector gives infinity for world x above 10. A line or label with any point that
// does not project is dropped. A polyline splits at failing points into runs drawn separately, and
// a Bézier segment that reaches x = 13 is left out.
TEST(PainterOutput, PointsThatDoNotProjectAreLeftOut) {
    TCanvas c;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // a projection that fails right of x = 10
    const TProjector partial = [](const TWorldPoint &p) {
        return p.x > 10 ? QPointF(std::numeric_limits<double>::infinity(), 0) : Project(p);
    };
    c.Paint(
        [&](TSailOutput &o) {
            o.Line({0, 0}, {nan, 1});
            o.Line({0, 0}, {15, 15});
            o.TextOut({0, nan}, QStringLiteral("lost"));
            o.TextOutA({0, 0}, {12, 0}, QStringLiteral("lost"));
            o.PolyBezier({{0, 0}, {1, 1}, {2, 1}, {3, 0}, {11, 1}, {12, 1}, {13, 0}});
            o.PolyLine({{0, 5}, {5, 5}, {12, 5}, {nan, 5}, {0, 8}, {4, 8}});
        },
        false, partial);
    // Pixel (200,200) is world (2,2), which lies on the line to (15,15), whose end does not
    // project.
    EXPECT_EQ(c.At(200, 200), 0xFFFFFFu);   // the line to a point that did not project
    EXPECT_EQ(c.At(200, 170), 0x0000FFu);   // first polyline run
    EXPECT_EQ(c.At(200, 140), 0x0000FFu);   // second polyline run
    // Pixel (100,170) is world (12,5), where the failing point would have joined the first run.
    EXPECT_EQ(c.At(100, 170), 0xFFFFFFu);   // not joined past the gap
    // Any ink left of column 170 would have to come from the dropped Bézier segment or the
    // two-point label centred at pixel (160,220).
    EXPECT_LE(c.Ink().left(), 220);
    EXPECT_GE(c.Ink().left(), 170);
}

TEST(PainterOutput, LabelFontIsTahomaAtEightPointsScaled) {
    sailtest::EnsureGuiApplication();
    // The label font scales 8 points by the factor and clamps the size between 1 and 1000: 1.5
    // gives 12, 0.01 gives 1, and 1e300 gives 1000. A NaN factor keeps 8.
    const QFont f = LabelFont(1.0);
    EXPECT_EQ(f.families().value(0), "Tahoma");
    EXPECT_EQ(f.pointSize(), 8);
    EXPECT_EQ(LabelFont(1.5).pointSize(), 12);
    EXPECT_EQ(LabelFont(0.01).pointSize(), 1);
    EXPECT_EQ(LabelFont(std::numeric_limits<double>::quiet_NaN()).pointSize(), 8);
    EXPECT_EQ(LabelFont(1e300).pointSize(), 1000);
}

} // namespace
