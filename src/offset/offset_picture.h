#pragma once
// One view of an offset file as a picture: the views of the offset viewer
// painted into a PNG image or an SVG drawing of a given size, white, the view
// filling the picture. The SVG's user units are the PNG's pixels (both at 96
// dots per inch), so both hold the same drawing.

#include "geometry/matrix.h"
#include "offset/offset_file.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QStringList>

class QPainter;

namespace offsetdraw {

enum class TView { vBody, vProfile, vPlan, vAreas, v3D };
enum class TFormat { fPng, fSvg };

// The smallest and largest side of a picture, in pixels.
inline constexpr int kMinSide = 16;
inline constexpr int kMaxSide = 8000;

struct TDrawRequest {
    TView View = TView::vBody;
    TFormat Format = TFormat::fPng;
    QSize Size{800, 600};
    // 0-based. body: this station alone with its point marks (−1: every
    // station without marks); profile and plan: the station emphasised.
    int Station = -1;
    bool Silhouette = false; // body: the section curves and their union
    bool Stations = true;    // body, profile, 3d: draw the stations
    bool Waterlines = false, Buttocks = false; // 3d
    // The 3-D viewer's eye: degrees, distance in hundreds of file units,
    // perspective 1 to 150.
    double Azimuth = 45, Elevation = 15, Distance = 100, Perspective = 75;
};

struct TDrawResult {
    QByteArray Bytes;
    QStringList Warnings; // what could not be drawn
};

// The 3-D viewer's transform for an eye at azimuth and elevation (degrees),
// distance and perspective as the viewer's settings give them.
geometry::TMatrix ViewTransform(double Azimuth, double Elevation, double Distance, double Perspective);

// Paints the view on p, whose device is ASize pixels: white first, then the
// view in the whole rectangle. The file's canvas and drawing rectangle are set
// for the drawing (the canvas is cleared afterwards). Returns the warnings.
QStringList Paint(TOffsetFile &f, const TDrawRequest &r, QPainter &p);
// The picture at 96 dots per inch.
QImage RenderImage(TOffsetFile &f, const TDrawRequest &r, QStringList *Warnings = nullptr);
// The PNG or SVG file's bytes. A view that cannot be drawn raises ERavError.
TDrawResult Render(TOffsetFile &f, const TDrawRequest &r);

} // namespace offsetdraw
