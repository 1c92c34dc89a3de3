#pragma once
// TPantoGraph maps world coordinates onto the pixels of a drawing surface: a
// world window, a viewport (a fractional part of the surface), optional 2-D and
// 3-D transforms, a projection of 3-D points onto a plane and line clipping.
//
// Pixel coordinates inside the pantograph count j upwards from the bottom of the
// surface; only WorldToRealPixel and the calls into the surface turn j into a
// surface row (row = jMax - j). Pixel values are clamped to ±kMaxPixel before
// they become integers, so points far outside the window (or not finite) never
// overflow.

#include "geometry/matrix.h"

#include <QColor>
#include <QRect>

class QPainter;

namespace geometry {

enum class TProjection { pOrthoXY, pOrthoXZ, pOrthoYZ, pPerspective };
enum class TPositioning { positionAbsolute, positionRelative };

// A bad window or viewport. The message is the whole text shown to the user:
// "Window parameter error(s):" or "View parameter error(s):", then the four
// values.
class EGraphicsError : public ERavError {
public:
    using ERavError::ERavError;
};

// What the pantograph needs of a drawing surface.
class TPantoSurface {
public:
    virtual ~TPantoSurface() = default;
    // The drawable area in surface pixels (Qt's inclusive rectangle: a 400 x 300
    // surface gives right() 399, bottom() 299).
    virtual QRect ClipRect() const = 0;
    virtual void SetPenColor(const QColor &color) = 0;
};

// A QPainter as surface: its clip region's bounds when clipping is set, else the
// whole paint device.
class TPainterSurface : public TPantoSurface {
public:
    explicit TPainterSurface(QPainter &painter) : FPainter(painter) {}
    QRect ClipRect() const override;
    void SetPenColor(const QColor &color) override;
    QPainter &Painter() const { return FPainter; }

private:
    QPainter &FPainter;
};

class TPantoGraph {
public:
    static constexpr double kMaxPixel = 1e9;

    // The surface is not owned and must outlive the pantograph. iMax and jMax come
    // from its clip rectangle now; clipping on, absolute positioning, no
    // transforms, perspective projection, Cartesian input, window [0,1] x [0,1],
    // full viewport.
    explicit TPantoGraph(TPantoSurface &surface);

    // Requires xMin < xMax and yMin < yMax, else EGraphicsError and nothing changes.
    void WorldCoordinatesRange(double xMin, double xMax, double yMin, double yMax);
    // Requires 0 <= min < max <= 1 in both directions, else EGraphicsError and
    // nothing changes.
    void ViewPort(double xFractionMin, double xFractionMax, double yFractionMin, double yFractionMax);

    void SetClipping(bool flag) { ClipFlag = flag; }
    void SetPositioning(TPositioning p) { positioning = p; }
    void SetProjection(TProjection p) { projection = p; }
    void SetCoordinateType(TCoordinate c) { coordinate = c; }
    void ClearTransform(TDimension d);
    // A 3 x 3 matrix becomes the 2-D transform, a 4 x 4 one the 3-D transform;
    // any other size is ignored.
    void SetTransform(const TMatrix &a);

    // u through the transform of its dimension, when one is set.
    TVector VectorTransform(const TVector &u) const;
    // A 3-D point onto the projection plane (a 2-D vector); anything else gives
    // size 1 (invalid).
    TVector Project(const TVector &u) const;

    // Pantograph pixel of a world point (j upwards); a 3-D point is projected
    // first. No transform or positioning is applied.
    void WorldToPixel(const TVector &v, int &i, int &j) const;
    // The full input pipeline (positioning, coordinates, transform) without
    // drawing; the transformed point becomes the logical pen position. j is a
    // surface row.
    void WorldToRealPixel(const TVector &v, int &i, int &j);

    // The pen moves to v's pixel only when clipping is off or the pixel lies in
    // the viewport; the logical position always follows.
    void MoveTo(const TVector &v);
    void MoveToIJ(int i, int j) { iSave = i; jSave = j; }
    void SetColor(const QColor &color) { FSurface.SetPenColor(color); }

    TPantoSurface &Canvas() const { return FSurface; }

    // Read-only state.
    int PenI() const { return iSave; }
    int PenJ() const { return jSave; }
    const TVector &LastPoint() const { return uSaveX; }
    int IMax() const { return iMax; }
    int JMax() const { return jMax; }
    int IEast() const { return iEast; }
    int IWest() const { return iWest; }
    int JSouth() const { return jSouth; }
    int JNorth() const { return jNorth; }
    double XEast() const { return xEast; }
    double XWest() const { return xWest; }
    double YNorth() const { return yNorth; }
    double YSouth() const { return ySouth; }
    double XPixel() const { return xPixel; }
    double YPixel() const { return yPixel; }
    bool Clipping() const { return ClipFlag; }
    TProjection Projection() const { return projection; }
    TPositioning Positioning() const { return positioning; }
    TCoordinate Coordinate() const { return coordinate; }

private:
    TVector InputPipeline(const TVector &v);
    void UpdateScale();

    int iSave = 0, jSave = 0;
    double vcx = 0.5, vcy = 0.5, vsx = 0.5, vsy = 0.5;
    TMatrix xform2D, xform3D;
    TVector uSaveW, uSaveX;
    TProjection projection = TProjection::pPerspective;
    bool ClipFlag = true;
    TPositioning positioning = TPositioning::positionAbsolute;
    TCoordinate coordinate = TCoordinate::coordCartesian;
    int iMax = 0, jMax = 0;
    int iEast = 0, iWest = 0, jSouth = 0, jNorth = 0;
    double xEast = 1, xWest = 0, yNorth = 1, ySouth = 0;
    double xPixel = 0, yPixel = 0;
    TPantoSurface &FSurface;
};

} // namespace geometry
