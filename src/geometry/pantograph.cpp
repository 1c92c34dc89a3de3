/*
 * Maps world coordinates to integer pixels on a drawing surface and keeps the state of that
 * mapping. A TPantoGraph takes its pixel bounds from the surface's clip rectangle. The world
 * window (WorldCoordinatesRange) and the viewport fractions (ViewPort) both recompute the scale
 * through UpdateScale, which then calls MoveToIJ at the viewport's south-west pixel. A point
 * passes through InputPipeline (relative offset, coordinate conversion, current transform),
 * projection for 3-D, then WorldToPixel with j growing upwards; WorldToRealPixel flips j for the
 * surface. TPainterSurface adapts a QPainter to the surface.
 */
#include "geometry/pantograph.h"

#include "core/numeric.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace geometry {

namespace {

QString Value(double v) { return QString::number(v, 'f', 2); }

// The text of a bad window or viewport, as the user sees it.
QString RangeError(const QString &heading, double xMin, double xMax, double yMin, double yMax)
{
    // Lines are separated by carriage returns and values have two decimals, so xMin = 0 shows as
    // "xMin =0.00".
    return heading + QLatin1Char('\r') + QStringLiteral("xMin =") + Value(xMin) + QStringLiteral("  xMax =")
           + Value(xMax) + QStringLiteral("  ") + QLatin1Char('\r') + QStringLiteral("yMin =") + Value(yMin)
           + QStringLiteral("  yMax =") + Value(yMax);
}

// A real pixel value to an integer, halves to even, clamped first.
int ToPixel(double p)
{
    // NaN becomes 0 because clamp cannot order it; infinities are clamped to ±kMaxPixel before the
    // integer cast.
    if (std::isnan(p))
        p = 0;
    p = std::clamp(p, -TPantoGraph::kMaxPixel, TPantoGraph::kMaxPixel);
    return static_cast<int>(numeric::RoundHalfToEven(p, 0));
}

} // namespace

QRect TPainterSurface::ClipRect() const
{
    // With clipping on, the clip bounds rounded outward to whole pixels; otherwise the whole
    // device; with no device, an empty rectangle.
    if (FPainter.hasClipping())
        return FPainter.clipBoundingRect().toAlignedRect();
    if (const QPaintDevice *device = FPainter.device())
        return QRect(0, 0, device->width(), device->height());
    return QRect();
}

void TPainterSurface::SetPenColor(const QColor &color)
{
    // Only the pen's colour changes; its width and style are kept.
    QPen pen = FPainter.pen();
    pen.setColor(color);
    FPainter.setPen(pen);
}

TPantoGraph::TPantoGraph(TPantoSurface &surface) : FSurface(surface)
{
    const QRect clip = surface.ClipRect();
    // QRect's right and bottom are the last pixel, so a 640 x 480 device gives iMax 639 and jMax
    // 479.
    iMax = clip.right();
    jMax = clip.bottom();
    // Size 1 marks no transform, so VectorTransform passes points through until SetTransform
    // stores one.
    xform2D.size = 1;
    xform3D.size = 1;
    uSaveW = MakeVector3D(0, 0, 0);
    uSaveX = MakeVector2D(0, 0);
    ViewPort(0, 1, 0, 1);
}

void TPantoGraph::UpdateScale()
{
    // Pixels per world unit: a viewport 0..639 over a window 0..10 gives xPixel 63.9.
    xPixel = (iEast - iWest) / (xEast - xWest);
    yPixel = (jNorth - jSouth) / (yNorth - ySouth);
    uSaveX = MakeVector2D(xWest, ySouth);
    MoveToIJ(iWest, jSouth);
}

void TPantoGraph::WorldCoordinatesRange(double xMin, double xMax, double yMin, double yMax)
{
    // Written so that NaN fails too.
    if (!(xMin < xMax) || !(yMin < yMax) || !std::isfinite(xMax - xMin) || !std::isfinite(yMax - yMin))
        throw EGraphicsError(RangeError(QStringLiteral("Window parameter error(s):"), xMin, xMax, yMin, yMax));
    xWest = xMin;
    xEast = xMax;
    ySouth = yMin;
    yNorth = yMax;
    // Centre and half-extent of the window, which Project uses to place perspective results inside
    // it.
    vcx = (xEast + xWest) / 2;
    vcy = (yNorth + ySouth) / 2;
    vsx = (xEast - xWest) / 2;
    vsy = (yNorth - ySouth) / 2;
    UpdateScale();
}

void TPantoGraph::ViewPort(double xFractionMin, double xFractionMax, double yFractionMin, double yFractionMax)
{
    if (!(0 <= xFractionMin && xFractionMin < xFractionMax && xFractionMax <= 1) ||
        !(0 <= yFractionMin && yFractionMin < yFractionMax && yFractionMax <= 1))
        throw EGraphicsError(RangeError(QStringLiteral("View parameter error(s):"), xFractionMin, xFractionMax,
                                        yFractionMin, yFractionMax));
    // Fractions of the whole surface, rounded half to even: 0.5 × 639 = 319.5 becomes 320.
    iWest = ToPixel(xFractionMin * iMax);
    iEast = ToPixel(xFractionMax * iMax);
    jSouth = ToPixel(yFractionMin * jMax);
    jNorth = ToPixel(yFractionMax * jMax);
    UpdateScale();
}

// Setting size 1 is enough, as VectorTransform applies a matrix only when its size matches the
// vector's.
void TPantoGraph::ClearTransform(TDimension d)
{
    (d == TDimension::dimen2D ? xform2D : xform3D).size = 1;
}

void TPantoGraph::SetTransform(const TMatrix &a)
{
    // A matrix of any other size is ignored.
    if (a.size == 3)
        xform2D = a;
    else if (a.size == 4)
        xform3D = a;
}

TVector TPantoGraph::VectorTransform(const TVector &u) const
{
    if (u.size == 3 && xform2D.size == 3)
        return TransformVector(u, xform2D);
    if (u.size == 4 && xform3D.size == 4)
        return TransformVector(u, xform3D);
    return u;
}

TVector TPantoGraph::Project(const TVector &u) const
{
    // Anything but a 3-D homogeneous vector comes back with size 1.
    if (u.size != 4) {
        TVector invalid = u;
        invalid.size = 1;
        return invalid;
    }
    switch (projection) {
    case TProjection::pOrthoXY: return MakeVector2D(u.x, u.y);
    case TProjection::pOrthoXZ: return MakeVector2D(u.x, u.z);
    case TProjection::pOrthoYZ: return MakeVector2D(u.y, u.z);
    case TProjection::pPerspective: break;
    }
    // A point with z fuzzed to 0 goes to the window centre; otherwise x/z and y/z are scaled by
    // the half-extents about the centre, e.g. window 0..10 and (2, 0, 4) give x = 5·2/4 + 5 = 7.5.
    if (ApplyFuzz(u.z) == 0)
        return MakeVector2D(vcx, vcy);
    return MakeVector2D(vsx * u.x / u.z + vcx, vsy * u.y / u.z + vcy);
}

void TPantoGraph::WorldToPixel(const TVector &v, int &i, int &j) const
{
    const TVector p = v.size == 4 ? Project(v) : v;
    // Offsets from the window's west and south edges become pixels past the viewport's west and
    // south pixels; for 639 x 479, the centring below adds 80 to i.
    i = ToPixel((p.x - xWest) * xPixel) + iWest;
    j = ToPixel((p.y - ySouth) * yPixel) + jSouth;
    // A surface that is not square keeps the drawing centred along its long side.
    if (iMax > jMax)
        i += (iMax - jMax) / 2;
    else if (jMax > iMax)
        j += (jMax - iMax) / 2;
}

TVector TPantoGraph::InputPipeline(const TVector &v)
{
    TVector point = v;
    // In relative mode v is an offset from the previous input point, kept in uSaveW before
    // conversion and transform.
    if (positioning == TPositioning::positionRelative) {
        point = VectorSum(uSaveW, v);
        uSaveW = point;
    }
    return VectorTransform(ToCartesian(coordinate, point));
}

void TPantoGraph::WorldToRealPixel(const TVector &v, int &i, int &j)
{
    uSaveX = InputPipeline(v);
    WorldToPixel(uSaveX, i, j);
    // Surface rows count down from the top, so j is flipped against jMax.
    j = jMax - j;
}

void TPantoGraph::MoveTo(const TVector &v)
{
    uSaveX = InputPipeline(v);
    int i = 0, j = 0;
    WorldToPixel(uSaveX, i, j);
    // With ClipFlag set, a point outside the viewport is skipped rather than clamped, while uSaveX
    // still takes its value.
    if (!ClipFlag || (iWest <= i && i <= iEast && jSouth <= j && j <= jNorth))
        MoveToIJ(i, j);
}

} // namespace geometry
