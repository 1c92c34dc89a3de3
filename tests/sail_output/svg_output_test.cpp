// The SVG back-end of the sail drawings: coordinates, path texts, labels,
// groups, bounds, and points that have no coordinates.

#include "sails/sail_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace sails;

namespace {

// NaN and infinity stand for points without coordinates; no primitive writes such a point.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// doc is declared before out, so it already exists when out is built on its root. Every drawn
// element then lands in a g under that root.
struct TSvgFixture {
    xml::Document doc = xml::Document::create(QStringLiteral("svg"));
    TSvgSailOutput out{doc.root()};

    // Returns the g elements directly under the root, one per run of drawing in a group.
    std::vector<xml::Node> Groups() const { return doc.root().childElements("g"); }
    // Every drawn element, in order, over all groups.
    std::vector<xml::Node> Elements() const {
        std::vector<xml::Node> all;
        for (const xml::Node &g : Groups())
            for (const xml::Node &e : g.childElements())
                all.push_back(e);
        return all;
    }
    // Returns an attribute as std::string so that EXPECT_EQ prints readable values.
    std::string Attr(const xml::Node &n, const char *name) const { return n.attribute(name).toStdString(); }
};

TEST(SvgCoordinates, HundredthsMirroredAroundFiveThousand) {
    struct TCase {
        TWorldPoint p;
        int x, y;
    };
    // x and z are turned into hundredths, rounded, and subtracted from 5000, so a larger x goes
    // left and a larger z goes up. For example, (12.346, 20.0051) gives 1235 and 2001 hundredths,
    // hence 3765 and 2999. The value 0.004 rounds to 0 and stays at 5000.
    const TCase cases[] = {
        {{0, 0}, 5000, 5000},
        {{0.1, 1.0}, 4990, 4900},
        {{1.0, 10.0}, 4900, 4000},
        {{-2.5, 0.004}, 5250, 5000},
        {{12.346, 20.0051}, 3765, 2999},
        {{0.125, -0.115}, 4988, 5012},   // 12.5 halves to even: 12; -11.5 to -12
    };
    for (const TCase &c : cases) {
        int x = 0, y = 0;
        ASSERT_TRUE(TSvgSailOutput::ToSvg(c.p, x, y)) << c.p.x << "," << c.p.z;
        EXPECT_EQ(x, c.x) << c.p.x;
        EXPECT_EQ(y, c.y) << c.p.z;
    }
    int x, y;
    // ToSvg reports false for NaN and infinity, and also for finite values outside the range it
    // accepts, here 1e300 and -1e7.
    EXPECT_FALSE(TSvgSailOutput::ToSvg({kNaN, 0}, x, y));
    EXPECT_FALSE(TSvgSailOutput::ToSvg({0, kInf}, x, y));
    EXPECT_FALSE(TSvgSailOutput::ToSvg({1e300, 0}, x, y));
    EXPECT_FALSE(TSvgSailOutput::ToSvg({0, -1e7}, x, y));
}

TEST(SvgPrimitives, PathTexts) {
    TSvgFixture f;
    // With no SetGroup call, the elements still land in a g under the root, which is where
    // Elements looks for them.
    f.out.Line({0.1, 1.0}, {1.0, 10.0});
    // The third argument names the element's class; without it there is no class attribute at all.
    f.out.Line({0, 0}, {1, 0}, "silver");
    // These seven points are a start point followed by two cubic segments of three points each.
    f.out.PolyBezier({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 2}, {0, 2}});
    f.out.PolyLine({{0, 0}, {0.5, 0.25}, {1, 1}});
    TSailPath outline;
    outline.MoveTo({0, 0});
    outline.LineTo({0, 10});
    outline.LineTo({0, 10});   // a repeated vertex is dropped
    outline.CubicTo({1, 9}, {2, 5}, {3, 0});
    outline.Close();
    f.out.Path(outline, kOutlineClass);

    const auto e = f.Elements();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].name(), "path");
    // Each coordinate pair is followed by a space, the last one included.
    EXPECT_EQ(f.Attr(e[0], "d"), "M4990,4900 L4900,4000 ");
    EXPECT_FALSE(e[0].hasAttribute("class"));
    EXPECT_EQ(f.Attr(e[1], "d"), "M5000,5000 L4900,5000 ");
    EXPECT_EQ(f.Attr(e[1], "class"), "silver");
    // Both segments share one C command. For example, (1,0) becomes 4900,5000 and (-1,2) becomes
    // 5100,4800.
    EXPECT_EQ(f.Attr(e[2], "d"), "M5000,5000 C4900,5000 4900,4900 5000,4900 5100,4900 5100,4800 5000,4800 ");
    EXPECT_EQ(e[3].name(), "polyline");
    // (0.5, 0.25) gives 5000 − 50 and 5000 − 25.
    EXPECT_EQ(f.Attr(e[3], "points"), "5000,5000 4950,4975 4900,4900 ");
    // The repeated (0,10) is gone. CubicTo gives C with its two control points and its end, and
    // Close gives Z.
    EXPECT_EQ(f.Attr(e[4], "d"), "M5000,5000 L5000,4000 C4900,4100 4800,4500 4700,5000 Z ");
    EXPECT_EQ(f.Attr(e[4], "class"), "outline");
}

TEST(SvgPrimitives, SpritAndSilverPensNameTheirPaths) {
    TSvgFixture f;
    f.out.SetGroup(TSailGroup::sgRig);
    // Of these pens, only the sprit pen gives its paths a class; the rig pen gives none.
    f.out.SetPen(TSailPen::spSprit);
    f.out.Line({0, 0}, {-1, 0});
    f.out.SetPen(TSailPen::spRig);
    f.out.Line({0, 0}, {0, 10});
    f.out.SetPen(TSailPen::spSilver);
    f.out.Line({0, 0}, {0, 1}, "leech");   // a named class wins over the pen's
    const auto e = f.Elements();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(f.Attr(e[0], "class"), "sprit");
    EXPECT_FALSE(e[1].hasAttribute("class"));
    EXPECT_EQ(f.Attr(e[2], "class"), "leech");
}

TEST(SvgLabels, RotationIsMinusTheAngleInWholeDegreesAboutThePoint) {
    struct TCase {
        double angle;
        const char *transform;
    };
    const double pi = std::numbers::pi;
    // The angle is brought into one turn, rounded to whole degrees and negated, since SVG turns
    // clockwise with y pointing down. For example, -pi/2 becomes 270 and so -270, and 2pi + 0.1
    // leaves 0.1 rad ≈ 5.7°, so -6. Likewise, 2pi − 1e-6 comes out as 0, and so does NaN.
    const TCase cases[] = {
        {pi / 2, "rotate(-90 5000 4000)"},
        {-pi / 2, "rotate(-270 5000 4000)"},
        {2 * pi + 0.1, "rotate(-6 5000 4000)"},
        {0.0, "rotate(0 5000 4000)"},
        {pi / 4 + 0.004, "rotate(-45 5000 4000)"},
        {2 * pi - 1e-6, "rotate(0 5000 4000)"},
        {kNaN, "rotate(0 5000 4000)"},
    };
    for (const TCase &c : cases) {
        TSvgFixture f;
        f.out.SetGroup(TSailGroup::sgDimensions);
        f.out.TextOutA(c.angle, {0, 10}, QStringLiteral("P 18.000"));
        const auto e = f.Elements();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].name(), "text");
        // The text sits at the point itself, (0,10) → (5000,4000), and the turn is about that same
        // point.
        EXPECT_EQ(f.Attr(e[0], "x"), "5000");
        EXPECT_EQ(f.Attr(e[0], "y"), "4000");
        EXPECT_EQ(f.Attr(e[0], "transform"), c.transform) << c.angle;
        EXPECT_EQ(e[0].text(), "P 18.000");
    }
}

TEST(SvgLabels, PlainAndMultiLineTextKeepTheWholeText) {
    TSvgFixture f;
    // The \r stays in the element's text; only SvgDocument splits lines into spans.
    f.out.TextOut({1, 2}, QStringLiteral("Asymmetric 80%\rArea 123.45"));
    f.out.SetFont(TSailFont::sfError);
    // After SetFont(sfError), the next label gets class error, and its text, including <, & and >,
    // is kept as given.
    f.out.TextOut({1, 3}, QStringLiteral("E r r o r <&>"));
    const auto e = f.Elements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_FALSE(e[0].hasAttribute("transform"));
    EXPECT_EQ(f.Attr(e[0], "x"), "4900");
    EXPECT_EQ(f.Attr(e[0], "y"), "4800");
    EXPECT_EQ(e[0].text(), "Asymmetric 80%\rArea 123.45");
    EXPECT_FALSE(e[0].hasAttribute("class"));
    EXPECT_EQ(e[1].text(), "E r r o r <&>");
    EXPECT_EQ(f.Attr(e[1], "class"), "error");
}

TEST(SvgLabels, AlongTwoPointsSitsAtTheMidpointTurnedWithTheFigure) {
    struct TCase {
        TWorldPoint a, b;
        const char *x, *y, *transform;
    };
    // The label sits at the midpoint of a and b in SVG units and turns with the direction from a
    // to b as drawn. For example, (0,0) to (-3,3) runs to (5300,4700), right and up at 45°, with
    // its midpoint at (5150,4850).
    const TCase cases[] = {
        // x mirrored: a run towards smaller x goes right on the figure
        {{4, 0}, {0, 0}, "4800", "5000", "rotate(0 4800 5000)"},
        {{0, 0}, {4, 0}, "4800", "5000", "rotate(-180 4800 5000)"},
        {{0, 0}, {0, 10}, "5000", "4500", "rotate(-90 5000 4500)"},
        {{0, 0}, {-3, 3}, "5150", "4850", "rotate(-45 5150 4850)"},
    };
    for (const TCase &c : cases) {
        TSvgFixture f;
        f.out.TextOutA(c.a, c.b, QStringLiteral("QHL 2.00"));
        const auto e = f.Elements();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(f.Attr(e[0], "x"), c.x);
        EXPECT_EQ(f.Attr(e[0], "y"), c.y);
        EXPECT_EQ(f.Attr(e[0], "transform"), c.transform);
    }
}

TEST(SvgGroups, ANewGroupForEachRunAndNoneForNothingDrawn) {
    TSvgFixture f;
    // A group element is created only when the first element is written into it.
    f.out.SetGroup(TSailGroup::sgRig);   // nothing drawn in it: no group
    f.out.SetGroup(TSailGroup::sgSail);
    f.out.Line({0, 0}, {1, 1});
    // Setting the group that is already open continues it, so the two sail lines share one g.
    f.out.SetGroup(TSailGroup::sgSail);
    f.out.Line({0, 0}, {1, 2});
    f.out.SetGroup(TSailGroup::sgDimensions);
    f.out.TextOut({0, 0}, QStringLiteral("E 5.000"));
    // Returning to sail after dimensions opens a second sail group rather than reusing the first
    // one.
    f.out.SetGroup(TSailGroup::sgSail);
    f.out.PolyLine({{0, 0}, {1, 1}});
    f.out.SetGroup(TSailGroup::sgRig);
    f.out.Line({kNaN, 0}, {1, 1});   // left out: still no group
    f.out.SetGroup(TSailGroup::sgRig);
    f.out.Line({0, 0}, {0, 3});

    std::vector<std::string> classes;
    std::vector<size_t> sizes;
    for (const xml::Node &g : f.Groups()) {
        classes.push_back(f.Attr(g, "class"));
        sizes.push_back(g.childElements().size());
    }
    EXPECT_EQ(classes, (std::vector<std::string>{"sail", "dimensions", "sail", "rig"}));
    EXPECT_EQ(sizes, (std::vector<size_t>{2, 1, 1, 1}));
    // CURG returns the group that was written into last.
    EXPECT_EQ(f.out.CURG(), f.Groups().back());
}

TEST(SvgBounds, EveryCoordinateWrittenWidensTheViewBox) {
    TSvgFixture f;
    // Before anything is written, the rectangle is empty.
    EXPECT_TRUE(f.out.SVGRect().IsEmpty());
    // (0,0) and (2,10) give (5000,5000) and (4800,4000), and the label at (-1.5,11) gives
    // (5150,3900).
    f.out.Line({0, 0}, {2, 10});
    f.out.TextOut({-1.5, 11}, QStringLiteral("HHB"));   // a label point counts too
    f.out.PolyLine({{0.5, -0.25}, {kNaN, 3}, {0.2, 0.1}});   // a lone point is no line and writes nothing
    f.out.Finish("mainsail");
    const TSvgRect r = f.out.SVGRect();
    EXPECT_EQ(r.Left, 4800);
    EXPECT_EQ(r.Top, 3900);
    EXPECT_EQ(r.Right, 5150);
    // (0.5,-0.25) would give y = 5025, but it forms a run of one point and is not written, so
    // Bottom stays at 5000.
    EXPECT_EQ(r.Bottom, 5000);
    EXPECT_EQ(f.doc.root().attribute("sail"), "mainsail");
    // viewBox lists left, top, width and height: 5150 − 4800 = 350 and 5000 − 3900 = 1100.
    EXPECT_EQ(f.doc.root().attribute("viewBox"), "4800 3900 350 1100");
}

TEST(SvgBounds, NothingWrittenGivesAnEmptyViewBoxAtTheOrigin) {
    TSvgFixture f;
    f.out.Line({kNaN, 0}, {1, 1});
    f.out.Finish("jib");
    EXPECT_TRUE(f.Groups().empty());
    // When nothing was written, the box is reported at 5000,5000 with zero size, and the sail name
    // is still set.
    EXPECT_EQ(f.doc.root().attribute("viewBox"), "5000 5000 0 0");
    EXPECT_EQ(f.doc.root().attribute("sail"), "jib");
}

TEST(SvgNonFinite, SegmentsThroughPointsWithoutCoordinatesAreLeftOut) {
    TSvgFixture f;
    // A line with an end that is non-finite or outside ToSvg's range is dropped whole, and so is a
    // label whose point, or either of whose two points, is.
    f.out.Line({0, 0}, {kNaN, 1});
    f.out.Line({kInf, 0}, {0, 1});
    f.out.Line({1e300, 0}, {0, 1});
    f.out.TextOut({kNaN, 0}, QStringLiteral("lost"));
    f.out.TextOutA(1.0, {0, kInf}, QStringLiteral("lost"));
    f.out.TextOutA({0, 0}, {kNaN, 1}, QStringLiteral("lost"));
    EXPECT_TRUE(f.Elements().empty());

    // the second of three Bézier segments runs through a point without coordinates
    f.out.PolyBezier({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {kNaN, 1}, {-1, 2}, {0, 2}, {1, 2}, {1, 3}, {0, 3}});
    // a polyline breaks into the runs on either side
    f.out.PolyLine({{0, 0}, {0, 1}, {kNaN, 0}, {1, 1}, {1, 2}, {1, 3}});
    // a closed path with a gap is not closed over it
    TSailPath p;
    p.MoveTo({0, 0});
    p.LineTo({0, 1});
    p.LineTo({kNaN, 1});
    p.LineTo({1, 1});
    p.LineTo({1, 0});
    p.Close();
    // The closing side from (1,0) back to (0,0) is not drawn either, so the path ends without Z.
    f.out.Path(p, kOutlineClass);

    const auto e = f.Elements();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(f.Attr(e[0], "d"), "M5000,5000 C4900,5000 4900,4900 5000,4900 M5000,4800 C4900,4800 4900,4700 5000,4700 ");
    EXPECT_EQ(f.Attr(e[1], "points"), "5000,5000 5000,4900 ");
    EXPECT_EQ(f.Attr(e[2], "points"), "4900,4900 4900,4800 4900,4700 ");
    EXPECT_EQ(f.Attr(e[3], "d"), "M5000,5000 L5000,4900 M4900,4900 L4900,5000 ");
    // The top of 4700 comes from the end of the third Bézier segment and from the polyline's
    // (1,3).
    EXPECT_EQ(f.out.SVGRect().Top, 4700);
}

TEST(SvgOutputs, SeveralOutputsGetEveryCall) {
    TSvgFixture a, b;
    // TSailOutputs forwards each call to every output added, and the null entry is passed over.
    TSailOutputs both;
    both.Add(&a.out);
    both.Add(nullptr);
    both.Add(&b.out);
    both.SetGroup(TSailGroup::sgRig);
    both.SetPen(TSailPen::spSprit);
    both.Line({0, 0}, {1, 1});
    both.SetGroup(TSailGroup::sgDimensions);
    both.SetFont(TSailFont::sfError);
    both.TextOutA(std::numbers::pi / 2, {0, 0}, QStringLiteral("x"));
    both.TextOutA({0, 0}, {1, 0}, QStringLiteral("y"));
    // Each output gets all three elements in two groups, rig and dimensions, with the pen and font
    // settings applied to both outputs.
    for (TSvgFixture *f : {&a, &b}) {
        const auto e = f->Elements();
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(f->Attr(e[0], "class"), "sprit");
        EXPECT_EQ(f->Attr(e[1], "transform"), "rotate(-90 5000 5000)");
        EXPECT_EQ(f->Attr(e[1], "class"), "error");
        EXPECT_EQ(f->Groups().size(), 2u);
    }
}

TEST(SvgOutputs, AngleHelpers) {
    // WholeDegrees brings the angle into one turn first: -pi/2 gives 270, and 7pi, three and a
    // half turns, gives 180.
    EXPECT_EQ(WholeDegrees(std::numbers::pi / 2), 90);
    EXPECT_EQ(WholeDegrees(-std::numbers::pi / 2), 270);
    EXPECT_EQ(WholeDegrees(7 * std::numbers::pi), 180);
    EXPECT_DOUBLE_EQ(NormalizeAngle(-0.5), 2 * std::numbers::pi - 0.5);
    // NormalizeAngle takes a non-finite angle to 0.
    EXPECT_EQ(NormalizeAngle(kInf), 0);
    EXPECT_STREQ(GroupName(TSailGroup::sgRig), "rig");
    EXPECT_STREQ(GroupName(TSailGroup::sgSail), "sail");
    EXPECT_STREQ(GroupName(TSailGroup::sgDimensions), "dimensions");
}

} // namespace
