#pragma once
// The drawing of a loaded boat diagram: a side view of the yacht with the water
// line, the hull from its freeboards, overhangs and transom kind, the spars and
// stays, the largest sail of every kind, dimension lines with their values, an
// area legend and an optional diagonal watermark.
//
// World coordinates: x is measured aft from the stem (forward of the stem
// negative), z up from the water line, both in the record's length unit. A
// rendering maps them to pixels with
//     pixel x = left - round(x * scale),   pixel y = top - round(z * scale),
// so the bow points to the right.
//
// The drawing is built in two steps that can be looked at on their own:
// Shapes() gives each layer as a list of world-coordinate shapes (lines,
// polygons, Bézier outlines, ellipses, texts), and Paint() maps them onto any
// QPainter. The bitmap, the SVG and the PDF all come from Paint(), so the three
// are the same drawing.
//
// Failures: a diagram without extent (no length, no rig) is refused with
// "Nothing to draw: ..." before anything is drawn. An error raised while a
// layer is built (the girth-height messages of a mizzen whose girths cannot be
// placed) ends the painting and reaches the caller; the exports then write
// nothing. A value that is missing (0) suppresses the part it draws.

#include "diagram/boat_diagram.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <vector>

class QPainter;
class QJsonObject;

namespace diagram {

// The canvas used when neither the caller nor any diagram rendered so far
// named a size.
inline constexpr int kDefaultCanvasSide = 1536;
// The range of a square canvas a user may ask for.
inline constexpr int kMinCanvasSide = 50;
inline constexpr int kMaxCanvasSide = 6000;
// The resolution of the PDF page: 1654 pixels are 210 mm, the width of A4.
inline constexpr int kPdfResolution = 200;

// What a rendering computes before it draws.
struct TDiagramLayout {
    int width = 0, height = 0;   // canvas in pixels
    double scale = 0;            // pixels per length unit (FScale)
    double font_scale = 0;       // pixels per font unit (FFontScale): height / 1030 * 15
    int left = 0, top = 0;       // pixel origin (FLeft, FTop)
    double u = 0;                // length unit of spacing and arrows: (boat_front - boat_back) / 80
    double boat_front = 0;       // part of sprit or pole forward of the stem, else 0
    double boat_back = 0;        // minus the aft extent (hull or booms)
    double boat_top = 0;         // minus the rig's top above the water line
    double boat_bottom = 0;
    double stem = 0;             // height of the stem head (the sheer continued to x = 0)
    double sheer_angle = 0;      // radians, atan2(ff - fa, sffp - safp)
    double transm_x = 0;         // where the backstay meets the deck

    // The pixel of a world point (whole pixels, as the drawing uses them).
    QPointF ToPixel(QPointF world) const;
    // A length in length units as pixels.
    double Pixels(double length) const { return length * scale; }
    QJsonObject ToJson() const;
};

// One element of the drawing, in world coordinates.
struct TDiagramShape {
    enum class TKind : std::uint8_t {
        skPolyline,   // open line through Points
        skPolygon,    // closed, filled with Brush (when valid), then stroked
        skBezier,     // Points[0], then three points per cubic segment; closed ones are filled
        skEllipse,    // centred at Points[0], Size wide and high (length units)
        skText,       // Text anchored at Points[0]
    };
    enum class TFrame : std::uint8_t {
        frNone,
        frBox,   // white box at alpha C0 behind the text
        frTag,   // white five-cornered tag with a black outline (pen 0.01)
    };

    TKind Kind = TKind::skPolyline;
    QString Name;                   // what it shows: "mast", "backstay", "label" ...
    std::vector<QPointF> Points;    // (x aft of the stem, z up)
    bool Closed = false;            // skBezier: closed outline
    double Pen = 0;                 // line width in length units; 0 = one pixel
    bool Stroke = true;
    QColor PenColor = QColor::fromRgba(0xFF000000u);
    QColor Brush;                   // invalid: not filled
    QSizeF Size;                    // skEllipse

    // Texts: size in font units (pixels = size * font_scale), alignment of the
    // text's box on the anchor, rotation in degrees (clockwise on the screen).
    QString Text;                   // lines separated by "\n"
    QString Family = QStringLiteral("Arial");
    double FontSize = 1.0;
    bool Bold = false;
    Qt::Alignment Align = Qt::AlignHCenter | Qt::AlignVCenter;
    double Angle = 0;
    TFrame Frame = TFrame::frNone;
};

// The layers in drawing order.
enum class TDiagramLayer : std::uint8_t {
    dlBackground,
    dlWaterline,
    dlHull,
    dlBowsprit,
    dlSails,            // spinnakers, pole, headsail, flying headsail
    dlSpars,            // masts, masthead, spreaders, jumpers, booms
    dlStaysAndSails,    // stays, mast sections, mainsail, quadrilaterals, mizzen, their labels
    dlTitle,
    dlRigDimensions,
    dlSpinnakerLabels,
    dlFlyingLabels,
    dlLegend,
    dlLoa,
};
inline constexpr TDiagramLayer kDiagramLayers[] = {
    TDiagramLayer::dlBackground,      TDiagramLayer::dlWaterline,    TDiagramLayer::dlHull,
    TDiagramLayer::dlBowsprit,        TDiagramLayer::dlSails,        TDiagramLayer::dlSpars,
    TDiagramLayer::dlStaysAndSails,   TDiagramLayer::dlTitle,        TDiagramLayer::dlRigDimensions,
    TDiagramLayer::dlSpinnakerLabels, TDiagramLayer::dlFlyingLabels, TDiagramLayer::dlLegend,
    TDiagramLayer::dlLoa,
};
const char *LayerName(TDiagramLayer layer);

// Which sails of the record the drawing shows beside what the diagram holds.
struct TDiagramSails {
    bool Mainsail = false;   // an active mainsail
    bool Headsail = false;   // an active headsail
    bool Mizzen = false;     // an active mizzen
};

// The active mainsail, headsail and mizzen of the diagram's record; without a
// record every sail the diagram has dimensions for counts as present.
TDiagramSails SailsOf(const TBoatDiagram &diagram);
// Whether the diagram's lengths are feet: the record's unit system, else the
// area unit the document names ("ft²").
bool IsImperial(const TBoatDiagram &diagram);

class TBoatRenderer {
public:
    // The diagram is only read, and must outlive the renderer. The sails
    // present are read from the diagram's record when it has one (SailsOf).
    explicit TBoatRenderer(const TBoatDiagram &diagram);
    TBoatRenderer(const TBoatDiagram &diagram, const TDiagramSails &sails);

    // The canvas of a rendering that names no size: the diagram's width and
    // height when both are positive, else the canvas the process keeps
    // (CurrentCanvasSize()).
    QSize CanvasSize() const;
    // The mapping for a canvas (CanvasSize() when empty). Raises ERavError
    // "Nothing to draw: ..." for a diagram without extent.
    TDiagramLayout Layout(QSize canvas = {}) const;
    // One layer's shapes (world coordinates); may raise what the layer raises.
    std::vector<TDiagramShape> Shapes(TDiagramLayer layer) const;

    // Draws the whole diagram onto the painter's device, whose size is `canvas`
    // in device pixels: background, the layers in order, then the watermark.
    // A diagram with a positive width and height first makes them the
    // canvas the process keeps for diagrams without a size.
    void Paint(QPainter &painter, QSize canvas, const QString &watermark = {}) const;

    // The factor from metres to the record's length unit (1 for metric records,
    // 1 / 0.3048 for imperial ones): pen widths and the fixed lengths of the
    // drawing are metres, so an imperial yacht looks the same as a metric one.
    double MetreFactor() const { return FMetre; }
    const TBoatDiagram &Diagram() const { return FDiagram; }

private:
    const TBoatDiagram &FDiagram;
    TDiagramSails FSails;
    double FMetre = 1;
};

// The canvas the process keeps for diagrams that name no size: the last
// positive width and height of a rendered diagram, 1536 by 1536 before any.
QSize CurrentCanvasSize();

// The rendering into a new 32-bit bitmap (premultiplied ARGB) of the size
// (CanvasSize() when empty), opaque white where nothing is drawn.
QImage RenderImage(const TBoatRenderer &renderer, QSize size = {}, const QString &watermark = {});
// The same drawing as a PNG file's bytes (32 bits per pixel).
QByteArray RenderPng(const TBoatRenderer &renderer, QSize size = {}, const QString &watermark = {});
// The same drawing as SVG: viewBox "0 0 W H", texts as <text> elements.
QByteArray RenderSvg(const TBoatRenderer &renderer, QSize size = {}, const QString &watermark = {});
// The same drawing as a one-page PDF of W by H pixels at 200 dpi.
QByteArray RenderPdf(const TBoatRenderer &renderer, QSize size = {}, const QString &watermark = {});

// The diagram drawn into a new bitmap of its own size (CanvasSize), with the
// diagonal watermark when `awatermark` is not empty.
QImage printMe(const TBoatDiagram &diagram, const QString &awatermark = {});

// The boat diagram of a record as a new bitmap, without watermark: the
// diagram loaded from the record's diagram document (diagram_document.h)
// and drawn at `side` by `side` pixels when `side` > 0, else at the
// document's size. Raises what the document, the loader or the drawing raise.
QImage CreateDiagram(TZanDatRecord &record, int side = 0);

} // namespace diagram
