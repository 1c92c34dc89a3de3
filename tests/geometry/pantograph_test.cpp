// The pantograph: window and viewport, pixel mapping with centring on a
// non-square surface, projections, the pen under clipping, and the error texts.

#include "geometry/pantograph.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

using namespace geometry;

namespace {

class FakeSurface : public TPantoSurface {
public:
    FakeSurface(int width, int height) : rect(0, 0, width, height) {}
    QRect ClipRect() const override { return rect; }
    void SetPenColor(const QColor &color) override { pen = color; }
    QRect rect;
    QColor pen;
};

struct Pixel {
    int i = 0, j = 0;
    friend bool operator==(const Pixel &, const Pixel &) = default;
};

std::ostream &operator<<(std::ostream &os, const Pixel &p) { return os << "(" << p.i << ", " << p.j << ")"; }

Pixel ToPixel(const TPantoGraph &p, const TVector &v)
{
    Pixel r;
    p.WorldToPixel(v, r.i, r.j);
    return r;
}

QString ErrorText(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EGraphicsError &e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST(PantoGraph, CreationTakesTheSurfaceSizeAndDefaults)
{
    FakeSurface surface(400, 300);
    TPantoGraph p(surface);
    EXPECT_EQ(p.IMax(), 399);
    EXPECT_EQ(p.JMax(), 299);
    EXPECT_EQ(std::make_tuple(p.IWest(), p.IEast(), p.JSouth(), p.JNorth()), std::make_tuple(0, 399, 0, 299));
    EXPECT_TRUE(p.Clipping());
    EXPECT_EQ(p.Projection(), TProjection::pPerspective);
    EXPECT_EQ(p.Positioning(), TPositioning::positionAbsolute);
    EXPECT_EQ(p.Coordinate(), TCoordinate::coordCartesian);
    EXPECT_EQ(std::make_tuple(p.XWest(), p.XEast(), p.YSouth(), p.YNorth()), std::make_tuple(0.0, 1.0, 0.0, 1.0));
}

TEST(PantoGraph, WorldToPixelCentresTheDrawingOnTheLongSide)
{
    struct Case {
        const char *name;
        int width, height;
        double x, y;
        Pixel pantograph; // j upwards
        Pixel surface;    // row downwards
    };
    const Case cases[] = {
        {"top right, wide", 400, 300, 10, 10, {449, 299}, {449, 0}},
        {"bottom left, wide", 400, 300, 0, 0, {50, 0}, {50, 299}},
        {"centre, wide", 400, 300, 5, 5, {250, 150}, {250, 149}}, // 199.5 and 149.5 round to even
        {"top right, tall", 300, 400, 10, 10, {299, 449}, {299, -50}},
        {"square", 101, 101, 2.5, 7.5, {25, 75}, {25, 25}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSurface surface(c.width, c.height);
        TPantoGraph p(surface);
        p.WorldCoordinatesRange(0, 10, 0, 10);
        EXPECT_EQ(ToPixel(p, MakeVector2D(c.x, c.y)), c.pantograph);
        Pixel real;
        p.WorldToRealPixel(MakeVector2D(c.x, c.y), real.i, real.j);
        EXPECT_EQ(real, c.surface);
    }
}

TEST(PantoGraph, ViewPortRoundsHalvesToEven)
{
    FakeSurface surface(6, 6); // iMax = jMax = 5
    TPantoGraph p(surface);
    p.ViewPort(0.5, 1, 0.3, 0.9); // 2.5 -> 2, 1.5 -> 2, 4.5 -> 4
    EXPECT_EQ(std::make_tuple(p.IWest(), p.IEast(), p.JSouth(), p.JNorth()), std::make_tuple(2, 5, 2, 4));
    // The pen starts at the viewport's lower left corner.
    EXPECT_EQ(std::make_tuple(p.PenI(), p.PenJ()), std::make_tuple(2, 2));
}

TEST(PantoGraph, BadWindowOrViewportRaisesTheFullTextAndKeepsTheOldOne)
{
    FakeSurface surface(400, 300);
    TPantoGraph p(surface);
    p.WorldCoordinatesRange(0, 10, 0, 10);
    p.ViewPort(0.1, 0.9, 0.1, 0.9);
    const Pixel before = ToPixel(p, MakeVector2D(3, 4));

    struct Case {
        const char *name;
        std::function<void()> call;
        const char *text;
    };
    const Case cases[] = {
        {"empty viewport", [&] { p.ViewPort(0.5, 0.5, 0, 1); },
         "View parameter error(s):\rxMin =0.50  xMax =0.50  \ryMin =0.00  yMax =1.00"},
        {"viewport beyond the surface", [&] { p.ViewPort(0, 1, 0, 1.25); },
         "View parameter error(s):\rxMin =0.00  xMax =1.00  \ryMin =0.00  yMax =1.25"},
        {"negative viewport", [&] { p.ViewPort(-0.1, 1, 0, 1); },
         "View parameter error(s):\rxMin =-0.10  xMax =1.00  \ryMin =0.00  yMax =1.00"},
        {"reversed window", [&] { p.WorldCoordinatesRange(5, 1, 0, 2); },
         "Window parameter error(s):\rxMin =5.00  xMax =1.00  \ryMin =0.00  yMax =2.00"},
        {"flat window", [&] { p.WorldCoordinatesRange(0, 1, 3, 3); },
         "Window parameter error(s):\rxMin =0.00  xMax =1.00  \ryMin =3.00  yMax =3.00"},
        {"window not a number", [&] { p.WorldCoordinatesRange(0, std::nan(""), 0, 1); },
         "Window parameter error(s):\rxMin =0.00  xMax =nan  \ryMin =0.00  yMax =1.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorText(c.call), QString::fromLatin1(c.text));
        EXPECT_EQ(ToPixel(p, MakeVector2D(3, 4)), before);
        EXPECT_EQ(std::make_tuple(p.IWest(), p.IEast(), p.XWest(), p.XEast()), std::make_tuple(40, 359, 0.0, 10.0));
    }
}

TEST(PantoGraph, ProjectionsOfThreeDimensionalPoints)
{
    FakeSurface surface(100, 100);
    TPantoGraph p(surface);
    p.WorldCoordinatesRange(-4, 6, 10, 30); // centre (1, 20), half extents (5, 10)
    struct Case {
        TProjection projection;
        TVector in;
        double x, y;
    };
    const Case cases[] = {
        {TProjection::pOrthoXY, MakeVector3D(1, 2, 3), 1, 2},
        {TProjection::pOrthoXZ, MakeVector3D(1, 2, 3), 1, 3},
        {TProjection::pOrthoYZ, MakeVector3D(1, 2, 3), 2, 3},
        {TProjection::pPerspective, MakeVector3D(4, 6, 2), 5 * 4 / 2.0 + 1, 10 * 6 / 2.0 + 20},
        {TProjection::pPerspective, MakeVector3D(4, 6, 0), 1, 20},    // z = 0: the window centre
        {TProjection::pPerspective, MakeVector3D(4, 6, 5e-7), 1, 20}, // z fuzzed to 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.projection));
        p.SetProjection(c.projection);
        const TVector v = p.Project(c.in);
        EXPECT_EQ(v.size, 3);
        EXPECT_DOUBLE_EQ(v.x, c.x);
        EXPECT_DOUBLE_EQ(v.y, c.y);
        EXPECT_EQ(v.z, 1);
        // WorldToPixel projects a 3-D point the same way.
        EXPECT_EQ(ToPixel(p, c.in), ToPixel(p, v));
    }
    EXPECT_EQ(p.Project(MakeVector2D(1, 2)).size, 1);
}

TEST(PantoGraph, PenMovesOnlyInsideTheViewportWhileClipping)
{
    FakeSurface surface(101, 101);
    TPantoGraph p(surface);
    p.WorldCoordinatesRange(0, 10, 0, 10);
    p.ViewPort(0.2, 0.8, 0.2, 0.8); // pixels 20..80

    p.MoveTo(MakeVector2D(5, 5));
    EXPECT_EQ(std::make_tuple(p.PenI(), p.PenJ()), std::make_tuple(50, 50));
    p.MoveTo(MakeVector2D(11, 5)); // pixel 86: outside
    EXPECT_EQ(std::make_tuple(p.PenI(), p.PenJ()), std::make_tuple(50, 50));
    EXPECT_EQ(p.LastPoint().x, 11); // the logical position follows anyway

    p.SetClipping(false);
    p.MoveTo(MakeVector2D(11, 5));
    EXPECT_EQ(std::make_tuple(p.PenI(), p.PenJ()), std::make_tuple(86, 50));
}

TEST(PantoGraph, TransformsApplyToTheInputPipelineOnly)
{
    FakeSurface surface(101, 101);
    TPantoGraph p(surface);
    p.WorldCoordinatesRange(0, 10, 0, 10);
    p.SetTransform(TranslationMatrix(MakeVector2D(2, 3)));
    p.SetTransform(IdentityMatrix(1)); // ignored: neither 2-D nor 3-D

    EXPECT_EQ(ToPixel(p, MakeVector2D(1, 1)), (Pixel{10, 10}));
    Pixel real;
    p.WorldToRealPixel(MakeVector2D(1, 1), real.i, real.j);
    EXPECT_EQ(real, (Pixel{30, 100 - 40}));
    EXPECT_EQ(p.LastPoint().x, 3);

    // A 3-D point is not moved by the 2-D transform.
    p.SetProjection(TProjection::pOrthoXY);
    p.WorldToRealPixel(MakeVector3D(1, 1, 0), real.i, real.j);
    EXPECT_EQ(real, (Pixel{10, 90}));

    p.ClearTransform(TDimension::dimen2D);
    p.WorldToRealPixel(MakeVector2D(1, 1), real.i, real.j);
    EXPECT_EQ(real, (Pixel{10, 90}));

    // Polar input: radius 5 at 90 degrees is (0, 5).
    p.SetCoordinateType(TCoordinate::coordCylindrical);
    p.WorldToRealPixel(MakeVector2D(5, std::acos(-1.0) / 2), real.i, real.j);
    EXPECT_EQ(real, (Pixel{0, 50}));
}

TEST(PantoGraph, RelativePositioningAddsUp)
{
    FakeSurface surface(101, 101);
    TPantoGraph p(surface);
    p.WorldCoordinatesRange(0, 10, 0, 10);
    p.SetProjection(TProjection::pOrthoXY);
    p.SetPositioning(TPositioning::positionRelative);
    p.MoveTo(MakeVector3D(1, 2, 0));
    p.MoveTo(MakeVector3D(3, 4, 0));
    EXPECT_EQ(std::make_tuple(p.PenI(), p.PenJ()), std::make_tuple(40, 60));
    EXPECT_THROW(p.MoveTo(MakeVector2D(1, 1)), EVectorError); // a 2-D step onto a 3-D base
}

TEST(PantoGraph, FarAndNonFinitePointsAreClamped)
{
    FakeSurface surface(101, 101);
    TPantoGraph p(surface);
    p.WorldCoordinatesRange(0, 10, 0, 10);
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y;
        Pixel expected;
    };
    const int far = int(TPantoGraph::kMaxPixel);
    const Case cases[] = {
        {1e300, -1e300, {far, -far}},
        {inf, -inf, {far, -far}},
        {std::nan(""), 10, {0, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(ToPixel(p, MakeVector2D(c.x, c.y)), c.expected);
    }
}

TEST(PainterSurface, ReportsTheDeviceOrClipAndSetsThePen)
{
    QImage image(400, 300, QImage::Format_ARGB32);
    QPainter painter(&image);
    TPainterSurface surface(painter);
    EXPECT_EQ(surface.ClipRect(), QRect(0, 0, 400, 300));
    TPantoGraph p(surface);
    EXPECT_EQ(std::make_tuple(p.IMax(), p.JMax()), std::make_tuple(399, 299));

    p.SetColor(QColor(255, 0, 0));
    EXPECT_EQ(painter.pen().color(), QColor(255, 0, 0));

    painter.setClipRect(QRect(10, 20, 100, 50));
    EXPECT_EQ(surface.ClipRect(), QRect(10, 20, 100, 50));
    TPantoGraph clipped(surface);
    EXPECT_EQ(std::make_tuple(clipped.IMax(), clipped.JMax()), std::make_tuple(109, 69));
    painter.end();
}
