#pragma once
// Inside the boat renderer: the quantities every layer shares, computed once
// from the diagram, and the helpers that build the layers' shapes.

#include "diagram/boat_renderer.h"

#include <QLineF>
#include <array>
#include <optional>

namespace diagram::render {

// Shared quantities (world coordinates, length units of the record).
struct TGeometry {
    const TBoatDiagram *d = nullptr;
    TDiagramSails sails;
    double k = 1;                 // metres to length units
    bool showMeasurements = true;
    bool multihull = false;

    double H = 0;                 // sheer height at the mast (hbi; jz on a multihull)
    double M = 0;                 // mast front at deck: J + SFJ
    double Mx = 0;                // mast aft face: M + mdl1
    double T0 = 0;                // mast top: H + BAS + P
    double A = 0;                 // masthead allowance: max(0.9 mdl1, 0.15 m)
    double crane = 0;             // crane width w: max(1.2 mdl1, 0.2 m)
    double G = 0;                 // rig above the mast top: max(0, max(IG, ig0, ISP) - (P + BAS))
    bool taper = false;           // the mast front tapers (tl > 0 and mdl2 > 0)
    double mdl2 = 0;              // top width of the mast: mdl2 with a taper, else mdl1
    double tl = 0;

    double phi = 0;               // sheer angle
    double stem = 0;              // stem head height
    double beta = 0;              // stem line angle: atan2(stem, oh_fwd)
    double transm_x = 0;
    double poleHeight = 0;        // a: SPS, or 0.2 ISP
    double tack = 0;              // T: forestay base height
    double spritTip = 0;          // S
    bool sprit = false;           // the bowsprit of the bowsprit layer is drawn
    double jz0 = 0;               // code-zero tack height (S when the document has none)

    // Extent.
    double mizzenExtent = 0;
    double boatFront = 0, boatBack = 0, boatTop = 0;
    double u = 0.2;

    // Mizzen mast: front face, aft face, deck height, top, top width, taper length.
    bool mizzen = false;          // PY > 0
    double Mfy = 0, Mxy = 0, Hy = 0, T0y = 0, mdl2y = 0, tly = 0;
    bool tapery = false;

    // The straight line from the stem head (0, stem) to (Mx, H), at x.
    double s(double x) const;
    // The main mast's front face at height z (tapering over tl below the top).
    double X(double z) const;
    // The same with the taper continued above the top (the jumpers).
    double XJumper(double z) const;
    // The mizzen mast's front face at height z.
    double XMizzen(double z) const;
    // The deck (sheer) height aft of the main mast: the straight sheer from
    // (Mx, H) to (safp, fa), fa beyond safp.
    double DeckAt(double x) const;
    // Adjustment-mark length.
    double AdjustLength() const;
};

TGeometry MakeGeometry(const TBoatDiagram &d, const TDiagramSails &sails, double metreFactor);

// transm_x of a transom kind.
double TransomX(int trnsm, double loa, double safp, double fa);

// A list of shapes under construction.
class TShapes {
public:
    explicit TShapes(const TGeometry &g) : g(g) {}
    const TGeometry &g;
    std::vector<TDiagramShape> list;

    // pen: width in metres (converted to length units); 0 = one pixel.
    TDiagramShape &Line(const QString &name, std::vector<QPointF> points, double pen, QColor color = Black());
    TDiagramShape &Polygon(const QString &name, std::vector<QPointF> points, double pen, QColor brush,
                           QColor color = Black());
    TDiagramShape &Bezier(const QString &name, std::vector<QPointF> points, bool closed, double pen,
                          QColor brush = QColor(), QColor color = Black());
    TDiagramShape &Ellipse(const QString &name, QPointF centre, QSizeF size, double pen, QColor brush);
    TDiagramShape &Text(const QString &name, QPointF at, const QString &text, Qt::Alignment align,
                        double size = 1.0, double angle = 0);
    // A dimension line: one silver pixel from a to b, and (when measurements
    // are shown) black arrowheads 0.9 u long and 0.3 u half wide at the ends
    // asked for: inside pointing out when the line is longer than two
    // arrowheads, else outside pointing in.
    void Dimension(const QString &name, QPointF a, QPointF b, bool arrowA = true, bool arrowB = true);
    // A plain extension line (one silver pixel).
    void Extension(const QString &name, QPointF a, QPointF b);
    // An adjustment mark: a dimension line with both arrowheads along the
    // stay from `from` towards `to`, AdjustLength() long, drawn 0.4 u beside
    // it on the side of `side` (positive: aft); returns its middle.
    QPointF AdjustmentMark(const QString &name, QPointF from, QPointF to, double side);

    static QColor Black() { return QColor::fromRgba(0xFF000000u); }
    static QColor White() { return QColor::fromRgba(0xFFFFFFFFu); }
    static QColor Silver() { return QColor::fromRgba(0xFFC0C0C0u); }
};

// Two-decimal and three-decimal value texts ("." separator).
QString Fmt2(double v);
QString Fmt3(double v);

// The points of the headsail outline, when the diagram has one.
struct THeadsailShape {
    QPointF tack, head, top, clew;   // top: the leech's upper end on the mast
    double theta = 0;
};
std::optional<THeadsailShape> HeadsailShape(const TGeometry &g);

// The control points of the flying headsail (head, ..., head: ten points).
std::optional<std::array<QPointF, 10>> FlyingHeadsailPoints(const TGeometry &g);

// The placed points of a quadrilateral sail (tack, head, peak, clew, girth) on
// mast 0 or 1, when it has an area and its points can be built.
std::optional<std::array<QPointF, 5>> QuadShape(const TGeometry &g, int mast);

// The layers.
void WaterlineLayer(TShapes &out);
void HullLayer(TShapes &out);
void BowspritLayer(TShapes &out);
void SailsLayer(TShapes &out);
void SparsLayer(TShapes &out);
void StaysAndSailsLayer(TShapes &out);
void TitleLayer(TShapes &out);
void RigDimensionsLayer(TShapes &out);
void SpinnakerLabelsLayer(TShapes &out);
void FlyingLabelsLayer(TShapes &out);
void LegendLayer(TShapes &out);
void LoaLayer(TShapes &out);

// The stays (first part of the stays-and-sails layer).
void Stays(TShapes &out);
// The flying headsail's outline colour: the document's $BBGGRR.
QColor FlyingHeadsailColour(const TBoatDiagram &d);

// The stern of a transom kind (part of the hull layer).
void SternShapes(TShapes &out);

// The legend's text (lines joined by "\n"); empty when no area is positive.
QString LegendText(const TGeometry &g);

} // namespace diagram::render
