// The boat diagram's layout, its painting onto any QPainter and the bitmap,
// SVG and PDF exports.

#include "diagram/boat_renderer.h"

#include "core/errors.h"
#include "diagram/diagram_document.h"
#include "diagram/render_geometry.h"
#include "record/dat_record.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace diagram {

namespace {

constexpr double kMetresPerFoot = 0.3048;
// Pixel coordinates are kept within this range: a damaged value far outside
// the drawing must not overflow a coordinate.
constexpr double kPixelLimit = 1e7;

// NaN and infinities become 0, and finite values are cut to ±1e7. For example 3e9 gives 1e7 and
// -inf gives 0, so a pixel always fits the painter's coordinates.
double ClampPixel(double v) { return std::isfinite(v) ? std::clamp(v, -kPixelLimit, kPixelLimit) : 0.0; }

// The canvas of every diagram that names none: the last positive width and
// height a rendered diagram named, 1536 by 1536 until one does.
std::mutex gCanvasLock;
// Only read or written while gCanvasLock is held, so a reader gets a width and a height from the
// same write.
QSize gCanvas(kDefaultCanvasSide, kDefaultCanvasSide);

} // namespace

// Returns a copy taken under the lock, so the caller's size cannot change after the call even if
// another rendering writes gCanvas.
QSize CurrentCanvasSize() {
    const std::lock_guard<std::mutex> lock(gCanvasLock);
    return gCanvas;
}

const char *LayerName(TDiagramLayer layer) {
    switch (layer) {
    case TDiagramLayer::dlBackground: return "background";
    case TDiagramLayer::dlWaterline: return "waterline";
    case TDiagramLayer::dlHull: return "hull";
    case TDiagramLayer::dlBowsprit: return "bowsprit";
    case TDiagramLayer::dlSails: return "sails";
    case TDiagramLayer::dlSpars: return "spars";
    case TDiagramLayer::dlStaysAndSails: return "stays and sails";
    case TDiagramLayer::dlTitle: return "title";
    case TDiagramLayer::dlRigDimensions: return "rig dimensions";
    case TDiagramLayer::dlSpinnakerLabels: return "spinnaker labels";
    case TDiagramLayer::dlFlyingLabels: return "flying headsail labels";
    case TDiagramLayer::dlLegend: return "legend";
    case TDiagramLayer::dlLoa: return "LOA";
    }
    // Every enumerator has its own case above; this return only answers a value outside the
    // enumeration.
    return "";
}

QPointF TDiagramLayout::ToPixel(QPointF world) const {
    // x grows aft and z grows up, so both are subtracted from the origin: the bow lands to the
    // right and the rig upward. Rounding happens before the subtraction, and clamping after.
    // Example: scale 10, left 700, x = -2 gives 700 + 20 = 720.
    return {ClampPixel(left - std::round(world.x() * scale)), ClampPixel(top - std::round(world.y() * scale))};
}

QJsonObject TDiagramLayout::ToJson() const {
    return QJsonObject{{"width", width},
                       {"height", height},
                       {"scale", scale},
                       {"font_scale", font_scale},
                       {"left", left},
                       {"top", top},
                       {"u", u},
                       {"boat_front", boat_front},
                       {"boat_back", boat_back},
                       {"boat_top", boat_top},
                       {"stem", stem},
                       {"sheer_angle", sheer_angle},
                       {"transm_x", transm_x}};
}

// ------------------------------------------------------------------ renderer

TDiagramSails SailsOf(const TBoatDiagram &diagram) {
    TDiagramSails s;
    // With a record, a sail counts only when the record has at least one sail of that kind.
    if (const TZanDatRecord *record = diagram.dat()) {
        s.Mainsail = record->Sail_Count(TSailKind::skMain) > 0;
        s.Headsail = record->Sail_Count(TSailKind::skJib) > 0;
        s.Mizzen = record->Sail_Count(TSailKind::skMizzen) > 0;
    } else {
        // Without a record, the diagram's own dimensions decide. A positive main area or P gives a
        // mainsail, a positive LPG gives a headsail, and a mizzen area or a non-empty mizm gives a
        // mizzen.
        s.Mainsail = diagram.area_main > 0 || diagram.p > 0;
        s.Headsail = diagram.lpg > 0;
        s.Mizzen = diagram.area_mizzen > 0 || !diagram.mizm.Empty();
    }
    return s;
}

bool IsImperial(const TBoatDiagram &diagram) {
    // The record's unit system wins. Otherwise the first non-empty unit, in the order main, jib,
    // sym, asym, mizzen, code 0, decides alone. For example an empty main unit and a jib unit
    // "ft²" mean imperial, whatever the mizzen unit says. With all units empty the diagram is
    // metric.
    if (const TZanDatRecord *record = diagram.dat())
        return !record->Metric();
    for (const QString *unit : {&diagram.area_main_unit, &diagram.area_jib_unit, &diagram.area_sym_unit,
                                &diagram.area_asym_unit, &diagram.area_mizzen_unit, &diagram.area_code0_unit})
        if (!unit->isEmpty())
            return unit->startsWith(QLatin1String("ft"));
    return false;
}

TBoatRenderer::TBoatRenderer(const TBoatDiagram &diagram) : TBoatRenderer(diagram, SailsOf(diagram)) {}

TBoatRenderer::TBoatRenderer(const TBoatDiagram &diagram, const TDiagramSails &sails)
    : FDiagram(diagram), FSails(sails), FMetre(IsImperial(diagram) ? 1 / kMetresPerFoot : 1) {}

QSize TBoatRenderer::CanvasSize() const {
    // Both sides must be positive. A diagram of 800 by 0 falls back to the process canvas.
    if (FDiagram.width > 0 && FDiagram.height > 0)
        return {FDiagram.width, FDiagram.height};
    return CurrentCanvasSize();
}

TDiagramLayout TBoatRenderer::Layout(QSize canvas) const {
    // QSize::isEmpty is true when either side is 0 or less, so a half-given size is replaced
    // whole.
    if (canvas.isEmpty())
        canvas = CanvasSize();
    const render::TGeometry g = render::MakeGeometry(FDiagram, FSails, FMetre);
    TDiagramLayout L;
    L.width = canvas.width();
    L.height = canvas.height();
    L.boat_front = g.boatFront;
    L.boat_back = g.boatBack;
    L.boat_top = g.boatTop;
    L.boat_bottom = 0;
    L.u = g.u;
    L.stem = g.stem;
    L.sheer_angle = g.phi;
    L.transm_x = g.transm_x;
    // boat_top is the negated rig top, so boat_bottom - boat_top is the rig height. W and H add
    // margins of 10 u and 4.5 u to the boat's extent.
    const double W = (L.boat_front - L.boat_back) + 10 * L.u;
    const double H = (L.boat_bottom - L.boat_top) + 4.5 * L.u;
    // The margin m is 5% of the smaller side. For 1536 by 1536 that is 76.8, rounded to 77.
    const int m = static_cast<int>(std::lround(0.05 * std::min(L.width, L.height)));
    // The smaller ratio lets the boat fit both ways. Example: canvas 1536, W 24, H 20 gives
    // min(1459/20 = 72.95, 1459/24 = 60.79), so the scale is 60.79.
    L.scale = std::min((L.height - m) / H, (L.width - m) / W);
    // The checks are written as !(x > 0) so that NaN fails them too. The two extent products also
    // catch a scale that would overflow a pixel.
    if (!(L.u > 0) || !std::isfinite(L.u) || !(H > 0) || !std::isfinite(L.scale) || !(L.scale > 0) ||
        !std::isfinite(W * L.scale) || !std::isfinite(-L.boat_top * L.scale))
        throw ERavError(QStringLiteral("Nothing to draw: the diagram has no length and no rig "
                                       "(LOA, J, E, P and the sail dimensions are all 0)"));
    // With this origin the world x -boat_back lands at pixel (width - round(W·scale))/2 + m/4,
    // which centres the box and shifts it by m/4. In the example this is (1536 - 1459)/2 + 19 =
    // 57, using integer division.
    L.left = static_cast<int>(std::lround(-L.scale * L.boat_back)) + (L.width - static_cast<int>(std::lround(W * L.scale))) / 2 +
             m / 4;
    // In the same way z = -boat_top lands at (height - round(H·scale))/2 + m/4. With H 20 that is
    // (1536 - 1216)/2 + 19 = 179.
    L.top = static_cast<int>(std::lround(-L.boat_top * L.scale)) + (L.height - static_cast<int>(std::lround(H * L.scale))) / 2 +
            m / 4;
    // A canvas 1030 pixels high gets 15 pixels per font unit. A canvas 1536 pixels high gets about
    // 22.37.
    L.font_scale = L.height / 1030.0 * 15;
    return L;
}

namespace {

std::vector<TDiagramShape> BuildLayer(TDiagramLayer layer, const render::TGeometry &g) {
    // Each layer's builder appends to a TShapes that is seeded with the geometry. Background adds
    // nothing, since Paint fills the canvas itself. The list is moved out rather than copied.
    render::TShapes out(g);
    using namespace render;
    switch (layer) {
    case TDiagramLayer::dlBackground: break;   // the canvas filled white, by Paint
    case TDiagramLayer::dlWaterline: WaterlineLayer(out); break;
    case TDiagramLayer::dlHull: HullLayer(out); break;
    case TDiagramLayer::dlBowsprit: BowspritLayer(out); break;
    case TDiagramLayer::dlSails: SailsLayer(out); break;
    case TDiagramLayer::dlSpars: SparsLayer(out); break;
    case TDiagramLayer::dlStaysAndSails: StaysAndSailsLayer(out); break;
    case TDiagramLayer::dlTitle: TitleLayer(out); break;
    case TDiagramLayer::dlRigDimensions: RigDimensionsLayer(out); break;
    case TDiagramLayer::dlSpinnakerLabels: SpinnakerLabelsLayer(out); break;
    case TDiagramLayer::dlFlyingLabels: FlyingLabelsLayer(out); break;
    case TDiagramLayer::dlLegend: LegendLayer(out); break;
    case TDiagramLayer::dlLoa: LoaLayer(out); break;
    }
    return std::move(out.list);
}

// A pen never thinner than one pixel: a line of a large yacht drawn small
// stays a solid line instead of fading.
QPen PenOf(const TDiagramShape &s, const TDiagramLayout &L) {
    // Pen 0 gives 1 pixel. Pen 0.02 at scale 60.79 gives 1.22 pixels.
    return QPen(s.PenColor, std::max(1.0, L.Pixels(s.Pen)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPolygonF Pixels(const TDiagramShape &s, const TDiagramLayout &L) {
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(s.Points.size()));
    // The points are mapped one by one through ToPixel, in their order, so a Bézier's control
    // points stay in their groups of three.
    for (const QPointF &p : s.Points)
        poly << L.ToPixel(p);
    return poly;
}

void DrawText(QPainter &p, const TDiagramShape &s, const TDiagramLayout &L) {
    QFont font(s.Family);
    // Example: FontSize 1 at font_scale 22.37 gives 22 pixels. The result is never below 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(s.FontSize * L.font_scale))));
    font.setBold(s.Bold);
    p.setFont(font);
    // The metrics come from the painter's device, so the measurement matches the resolution of the
    // bitmap, SVG or PDF being drawn.
    const QFontMetricsF fm(font, p.device());
    // Only the horizontal flags reach Qt. The vertical placement is done by the y offset below,
    // against the measured height.
    Qt::Alignment lines = s.Align & Qt::AlignHorizontal_Mask;
    // The measuring rectangle is huge so that nothing wraps or clips. Lines split at "\n" are all
    // counted in the height.
    const QRectF bounds = fm.boundingRect(QRectF(0, 0, kPixelLimit, kPixelLimit), int(lines | Qt::AlignTop), s.Text);
    const double w = bounds.width(), h = bounds.height();
    double x = 0, y = 0;
    // The box is shifted relative to the anchor. For example w = 100 with AlignRight gives x =
    // -100, so the box ends at the anchor. Without a flag it starts there.
    if (s.Align & Qt::AlignHCenter)
        x = -w / 2;
    else if (s.Align & Qt::AlignRight)
        x = -w;
    if (s.Align & Qt::AlignVCenter)
        y = -h / 2;
    else if (s.Align & Qt::AlignBottom)
        y = -h;
    // The text stands where its anchor puts it, whatever else is there.
    const QRectF rect(x, y, w, h);
    const QPointF anchor = L.ToPixel(s.Points.front());
    QTransform placing;
    // Translating first and then rotating turns the text about its anchor. With y pointing down, a
    // positive Angle turns clockwise on the screen.
    placing.translate(anchor.x(), anchor.y());
    if (s.Angle != 0)
        placing.rotate(s.Angle);

    // The font is set before save() and so outlives restore(). The transform, pen and brush set
    // below do not.
    p.save();
    // Combining with the painter's current transform keeps any transform already applied instead
    // of discarding it.
    p.setTransform(placing, true);
    // Example: a 22-pixel font gets a pad of 3.3 pixels.
    const double pad = 0.15 * font.pixelSize();
    switch (s.Frame) {
    case TDiagramShape::TFrame::frNone: break;
    case TDiagramShape::TFrame::frBox:
        // frBox pads only sideways. Its white has alpha 0xC0, which is 192 of 255.
        p.fillRect(rect.adjusted(-pad, 0, pad, 0), QColor(255, 255, 255, 0xC0));
        break;
    case TDiagramShape::TFrame::frTag: {
        const QRectF r = rect.adjusted(-pad, -pad / 2, pad, pad / 2);
        // The tag's fifth corner points left, half the padded height beyond the left edge, at the
        // vertical centre.
        const QPolygonF tag{QPointF(r.left() - r.height() / 2, r.center().y()), r.topLeft(), r.topRight(),
                            r.bottomRight(), r.bottomLeft()};
        p.setPen(QPen(QColor::fromRgba(0xFF000000u), std::max(1.0, L.Pixels(s.Pen))));
        p.setBrush(Qt::white);
        p.drawPolygon(tag);
        break;
    }
    }
    // The pen is set again because frTag left a black outline pen on the painter.
    p.setPen(QPen(s.PenColor));
    // The flags and rectangle are the same as in the measurement, so the drawn lines match the
    // measured box.
    p.drawText(rect, int(lines | Qt::AlignTop), s.Text);
    p.restore();
}

void DrawShape(QPainter &p, const TDiagramShape &s, const TDiagramLayout &L) {
    // This return also keeps the front() calls below from running on an empty list.
    if (s.Points.empty())
        return;
    using K = TDiagramShape::TKind;
    // Without Stroke nothing is outlined, and an invalid Brush leaves the shape unfilled.
    p.setPen(s.Stroke ? PenOf(s, L) : QPen(Qt::NoPen));
    p.setBrush(s.Brush.isValid() ? QBrush(s.Brush) : QBrush(Qt::NoBrush));
    switch (s.Kind) {
    case K::skPolyline:
        p.drawPolyline(Pixels(s, L));
        break;
    case K::skPolygon:
        p.drawPolygon(Pixels(s, L));
        break;
    case K::skBezier: {
        const QPolygonF q = Pixels(s, L);
        QPainterPath path(q.front());
        // Each pass takes one group of three points, and a remainder of 1 or 2 points is not
        // drawn. Seven points make two segments. Six points make one, leaving the last two.
        for (qsizetype i = 1; i + 2 < q.size(); i += 3)
            path.cubicTo(q[i], q[i + 1], q[i + 2]);
        // A closed outline (a sail) is filled with its brush and stroked. An
        // open curve (the sheer, a stern, a furling line) is only stroked:
        // filled, it would paint the space between the curve and its chord
        // over whatever was drawn there before.
        if (s.Closed)
            path.closeSubpath();
        else
            p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        break;
    }
    case K::skEllipse: {
        const QPointF c = L.ToPixel(s.Points.front());
        // Size holds diameters in length units, which are halved into pixel radii.
        p.drawEllipse(c, L.Pixels(s.Size.width()) / 2, L.Pixels(s.Size.height()) / 2);
        break;
    }
    case K::skText:
        DrawText(p, s, L);
        break;
    }
}

void DrawWatermark(QPainter &p, const QString &text, QSize canvas) {
    if (text.isEmpty())
        return;
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    font.setPixelSize(100);
    // The text is measured once at 100 pixels, and the size then scales linearly.
    const double measured = QFontMetricsF(font, p.device()).horizontalAdvance(text);
    // A zero or NaN advance would break the division below.
    if (!(measured > 0))
        return;
    // This gives an advance of 90% of the smaller side. Example: side 1536 and measured 500 give
    // 276 pixels, a width of about 1382.
    const double size = std::min(canvas.width(), canvas.height()) / measured * 90;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    p.save();
    p.setFont(font);
    p.setPen(QColor(0xFF, 0xAA, 0xAA, 0x7F));
    p.translate(canvas.width() / 2.0, canvas.height() / 2.0);
    // The text is centred on the canvas and turned 45° counter-clockwise on the screen, so it
    // rises from left to right.
    p.rotate(-45);
    // The layout rectangle is four times the larger side, so the centred, rotated text is never
    // clipped by its own box.
    const double big = 4.0 * std::max(canvas.width(), canvas.height());
    p.drawText(QRectF(-big / 2, -big / 2, big, big), Qt::AlignCenter, text);
    p.restore();
}

// Restores the painter however the painting ends.
class TPainterState {
public:
    // save() here and restore() in the destructor pair up even when a layer raises during Paint.
    // Copying is deleted so each save has exactly one restore.
    explicit TPainterState(QPainter &p) : FPainter(p) { p.save(); }
    ~TPainterState() { FPainter.restore(); }
    TPainterState(const TPainterState &) = delete;
    TPainterState &operator=(const TPainterState &) = delete;

private:
    QPainter &FPainter;
};

} // namespace

std::vector<TDiagramShape> TBoatRenderer::Shapes(TDiagramLayer layer) const {
    // The geometry is built again on every call, from the diagram as it is now.
    const render::TGeometry g = render::MakeGeometry(FDiagram, FSails, FMetre);
    return BuildLayer(layer, g);
}

void TBoatRenderer::Paint(QPainter &painter, QSize canvas, const QString &watermark) const {
    // A diagram that names its size makes it the canvas of later diagrams
    // that name none.
    if (FDiagram.width > 0 && FDiagram.height > 0) {
        // The write happens before Layout, so a diagram refused with "Nothing to draw" still
        // changes the kept canvas.
        const std::lock_guard<std::mutex> lock(gCanvasLock);
        gCanvas = QSize(FDiagram.width, FDiagram.height);
    }
    if (canvas.isEmpty())
        canvas = CanvasSize();
    // Layout may raise before the painter is touched, so a refused diagram leaves the device
    // unpainted.
    const TDiagramLayout L = Layout(canvas);
    const render::TGeometry g = render::MakeGeometry(FDiagram, FSails, FMetre);
    // The painter state is saved only once the layout has succeeded. The hints, pen, brush and
    // font changes below are undone when Paint returns or raises.
    TPainterState state(painter);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(QRect(QPoint(0, 0), canvas), Qt::white);
    // Layers follow kDiagramLayers, so a later layer paints over an earlier one.
    for (TDiagramLayer layer : kDiagramLayers)
        for (const TDiagramShape &s : BuildLayer(layer, g))
            DrawShape(painter, s, L);
    // The watermark comes last, above every layer.
    DrawWatermark(painter, watermark, canvas);
}

// ------------------------------------------------------------------ exports

QImage RenderImage(const TBoatRenderer &renderer, QSize size, const QString &watermark) {
    if (size.isEmpty())
        size = renderer.CanvasSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A size too large to allocate gives a null image and is reported here instead of being
    // painted.
    if (image.isNull())
        throw ERavError(QStringLiteral("Cannot create a bitmap of %1 by %2 pixels").arg(size.width()).arg(size.height()));
    // The transparent fill is then covered by Paint's white fill, so the result is opaque white
    // wherever nothing is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.Paint(painter, size, watermark);
    // The painter must end before the image is returned, or the image would still be in use by an
    // active painter.
    painter.end();
    return image;
}

QByteArray RenderPng(const TBoatRenderer &renderer, QSize size, const QString &watermark) {
    const QImage image = RenderImage(renderer, size, watermark);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An encoding failure raises, so the caller never gets partial PNG bytes.
    if (!image.save(&buffer, "PNG"))
        throw ERavError(QStringLiteral("Cannot encode the diagram as PNG"));
    return bytes;
}

QByteArray RenderSvg(const TBoatRenderer &renderer, QSize size, const QString &watermark) {
    if (size.isEmpty())
        size = renderer.CanvasSize();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    // Setting the size and the viewBox to the same W by H makes one SVG user unit one canvas
    // pixel.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // At 200 dpi, 1654 pixels come out as 210 mm.
    svg.setResolution(kPdfResolution);   // the same paper size as the PDF
    svg.setTitle(renderer.Diagram().yachtName);
    svg.setDescription(QStringLiteral("Boat diagram"));
    QPainter painter;
    if (!painter.begin(&svg))
        throw ERavError(QStringLiteral("Cannot start the SVG drawing"));
    renderer.Paint(painter, size, watermark);
    // end() completes the SVG document in the buffer, so the bytes returned are whole.
    painter.end();
    return bytes;
}

QByteArray RenderPdf(const TBoatRenderer &renderer, QSize size, const QString &watermark) {
    if (size.isEmpty())
        size = renderer.CanvasSize();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(kPdfResolution);
    // W by H pixels at 200 dpi, in points (1/72 inch).
    const QSizeF points(size.width() * 72.0 / kPdfResolution, size.height() * 72.0 / kPdfResolution);
    // ExactMatch keeps the custom size instead of letting Qt snap it to a nearby standard page.
    pdf.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    // With zero margins the painter's device covers the whole page.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(renderer.Diagram().yachtName);
    pdf.setCreator(QStringLiteral("RAV Editor"));
    QPainter painter;
    if (!painter.begin(&pdf))
        throw ERavError(QStringLiteral("Cannot start the PDF drawing"));
    // The page's device pixels may differ from W by H by rounding: map exactly.
    painter.setWindow(QRect(QPoint(0, 0), size));
    // The window is the logical canvas and the viewport is the page's real device pixels, so Paint
    // draws in canvas coordinates and Qt scales them onto the page.
    painter.setViewport(QRect(0, 0, pdf.width(), pdf.height()));
    renderer.Paint(painter, size, watermark);
    painter.end();
    return bytes;
}

QImage printMe(const TBoatDiagram &diagram, const QString &awatermark) {
    // The renderer only holds a reference, and the diagram outlives it for the whole call.
    const TBoatRenderer renderer(diagram);
    // The size passed is the renderer's own CanvasSize: the diagram's size, or the process canvas.
    return RenderImage(renderer, renderer.CanvasSize(), awatermark);
}

QImage CreateDiagram(TZanDatRecord &record, int side) {
    // The unique_ptr keeps the loaded diagram alive until printMe has returned its bitmap. No
    // watermark is passed.
    const std::unique_ptr<TBoatDiagram> d = CreateDiagramData(record, side);
    return printMe(*d);
}

} // namespace diagram
