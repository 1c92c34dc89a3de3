/*
 * Paints one view of an offset file with a QPainter and returns it as PNG or SVG bytes. Paint
 * points the file's canvas and drawing rectangle at the painter for one drawing through
 * TCanvasScope, chooses the drawing by the requested view, and collects warnings for the parts it
 * leaves out. RenderImage wraps Paint for a white raster image at 96 dots per inch. Render either
 * encodes that image as PNG or replays Paint onto an SVG generator of the same size, so both
 * formats go through one drawing path. The picture size is checked against kMinSide and kMaxSide
 * before any image or SVG is made.
 */
#include "offset/offset_picture.h"

#include "core/errors.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>

#include <numbers>

namespace offsetdraw {

namespace {

constexpr double Deg = std::numbers::pi / 180.0;
// 96 dots per inch in dots per metre.
constexpr int kDotsPerMeter = 3780;

// Sets the file's canvas and drawing rectangle for one drawing.
class TCanvasScope {
public:
    // Saves the file's current canvas and drawing rectangle before replacing them, and the
    // destructor puts both back. Because the restore runs during stack unwinding, a drawing call
    // that throws still leaves the file as it was before Paint.
    TCanvasScope(TOffsetFile &f, QPainter &p, const QRect &rect) : FFile(f), FCanvas(f.Canvas), FRect(f.DrawRect()) {
        f.Canvas = &p;
        f.SetDrawRect(rect);
    }
    ~TCanvasScope() {
        FFile.Canvas = FCanvas;
        FFile.SetDrawRect(FRect);
    }
    // Copying is refused because two scopes would each restore the same saved canvas and
    // rectangle.
    TCanvasScope(const TCanvasScope &) = delete;
    TCanvasScope &operator=(const TCanvasScope &) = delete;

private:
    TOffsetFile &FFile;
    QPainter *FCanvas;
    QRect FRect;
};

// Gives the lower-case view name used in the SVG description and in the PNG encoding error; an
// enum value outside the switch yields an empty string.
QString ViewName(TView v) {
    switch (v) {
    case TView::vBody: return QStringLiteral("body");
    case TView::vProfile: return QStringLiteral("profile");
    case TView::vPlan: return QStringLiteral("plan");
    case TView::vAreas: return QStringLiteral("areas");
    case TView::v3D: return QStringLiteral("3d");
    }
    return {};
}

// Each side is checked on its own, so 8001 x 600 and 800 x 10 are both refused even though the
// other side is within range.
void CheckSize(const QSize &size) {
    if (size.width() < kMinSide || size.height() < kMinSide || size.width() > kMaxSide || size.height() > kMaxSide)
        throw ERavError(QStringLiteral("A picture of %1 x %2 pixels cannot be drawn: each side must lie between %3 and %4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(kMinSide)
                            .arg(kMaxSide));
}

} // namespace

// The azimuth is turned by 180° and the elevation negated before conversion to radians, then the
// distance is multiplied by 100. For example azimuth 45 and elevation 15 become 225° and −15°,
// about 3.927 and −0.262 rad. A perspective of 1 or less is replaced by 0.01.
geometry::TMatrix ViewTransform(double Azimuth, double Elevation, double Distance, double Perspective) {
    // The viewer's perspective track bar reads 0.01 at its minimum.
    const double screen = Perspective <= 1 ? 0.01 : Perspective;
    return geometry::ViewingMatrix(geometry::TCoordinate::coordSpherical, (Azimuth + 180) * Deg, -Elevation * Deg,
                                   Distance * 100, screen, screen, 100);
}

QStringList Paint(TOffsetFile &f, const TDrawRequest &r, QPainter &p) {
    QStringList warnings;
    const QRect rect(QPoint(0, 0), r.Size);
    // The rectangle is cleared to white before the scope is opened, so the background is there
    // even if the view draws nothing.
    p.fillRect(rect, Qt::white);
    const TCanvasScope scope(f, p, rect);
    switch (r.View) {
    case TView::vBody:
        // A station index inside 0..Count()−1 draws only that station, and only when stations are
        // on. Any other index, such as the default −1, draws every station, passing true for the
        // first one only.
        if (r.Station >= 0 && r.Station < f.Count()) {
            if (r.Stations)
                f.Station(r.Station)->DrawSection(true, false, true);
        } else if (r.Stations) {
            for (int i = 0; i < f.Count(); ++i)
                f.Station(i)->DrawSection(i == 0, false, false);
        }
        // The section axis is drawn when there are no stations to frame the view or when stations
        // are switched off.
        if (f.Count() == 0 || !r.Stations)
            f.Axis(TVisualKind::fvkStation);
        // A failed outline trace is reported as a warning rather than an exception, so the rest of
        // the body view is still returned.
        if (r.Silhouette && !f.DrawSectionBoundary())
            warnings << QStringLiteral("the outline of the sections could not be traced; it is left out");
        break;
    case TView::vProfile:
        f.DrawProfile(r.Stations ? r.Station : -2);
        break;
    case TView::vPlan:
        f.DrawPlanOutline(r.Station);
        break;
    case TView::vAreas:
        f.DrawCurveOfAreas();
        break;
    case TView::v3D: {
        T3DOptions options;
        if (r.Stations)
            options |= d3Stations;
        if (r.Waterlines)
            options |= d3Waterlines;
        if (r.Buttocks)
            options |= d3VSections;
        // The 3-D view is always centred on the centre of the file's bounding box, whatever the
        // eye settings.
        f.Draw3D(ViewTransform(r.Azimuth, r.Elevation, r.Distance, r.Perspective), f.Box().Center(), options);
        break;
    }
    }
    return warnings;
}

QImage RenderImage(TOffsetFile &f, const TDrawRequest &r, QStringList *Warnings) {
    CheckSize(r.Size);
    // QImage gives a null image when it cannot allocate the pixels, which is turned into an error
    // instead of painting on nothing.
    QImage image(r.Size, QImage::Format_RGB32);
    if (image.isNull())
        throw ERavError(QStringLiteral("No memory for a picture of %1 x %2 pixels").arg(r.Size.width()).arg(r.Size.height()));
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    image.fill(Qt::white);
    QPainter p(&image);
    const QStringList w = Paint(f, r, p);
    // The painter is ended before the image is returned so that all painting is finished on the
    // image.
    p.end();
    if (Warnings)
        *Warnings = w;
    return image;
}

TDrawResult Render(TOffsetFile &f, const TDrawRequest &r) {
    TDrawResult result;
    // The buffer writes straight into result.Bytes, so both branches fill the returned bytes
    // without a further copy.
    QBuffer buffer(&result.Bytes);
    buffer.open(QIODevice::WriteOnly);
    if (r.Format == TFormat::fPng) {
        const QImage image = RenderImage(f, r, &result.Warnings);
        if (!image.save(&buffer, "PNG"))
            throw ERavError(QStringLiteral("Cannot encode the %1 view as PNG").arg(ViewName(r.View)));
        return result;
    }
    // The PNG branch checks the size inside RenderImage; the SVG branch must check it here itself.
    CheckSize(r.Size);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(r.Size);
    svg.setViewBox(QRect(QPoint(0, 0), r.Size));
    // 96 dots per inch matches the PNG's resolution, so one SVG user unit equals one PNG pixel.
    svg.setResolution(96);
    svg.setTitle(f.LYachtName.isEmpty() ? QStringLiteral("Offset file") : f.LYachtName);
    svg.setDescription(QStringLiteral("Offset file, %1 view").arg(ViewName(r.View)));
    QPainter p;
    if (!p.begin(&svg))
        throw ERavError(QStringLiteral("Cannot start the SVG drawing"));
    result.Warnings = Paint(f, r, p);
    // Ending the painter completes the SVG document in the buffer before the result is returned.
    p.end();
    return result;
}

} // namespace offsetdraw
