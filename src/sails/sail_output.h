#pragma once
// The output a sail figure is drawn into. A figure is made of a few primitives
// (lines, Bézier runs, polylines, closed paths and labels) in world
// coordinates (x along the boat, z up, in the record's length unit), written
// in groups ("rig", "sail", "dimensions") with one of a few pens.
//
// Two back-ends take the same calls:
// - TPainterSailOutput draws on any QPaintDevice (a QImage, later the window)
//   through a world-to-pixel mapping handed in by the sail (its `Project`);
// - TSvgSailOutput fills an `svg` element: X = 5000 - round(100 x),
//   Y = 5000 - round(100 z), integer point lists "X,Y ", one `g` per run of
//   the same group, and the `sail` and `viewBox` attributes at the end.
// TSailOutputs hands every call to several outputs, so one drawing fills a
// canvas and an SVG element at once.
//
// A point that is not finite (or too far out to be a coordinate) is never
// rounded to an integer: the segments through it are left out.

#include "xml/xml_document.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

class QPainter;

namespace sails {

// A point of a sail figure: x along the boat, z up (y of the figure plane is always 0).
struct TWorldPoint {
    double x = 0;
    double z = 0;
    bool operator==(const TWorldPoint &) const = default;
};

// World point to pixel (y downwards): the sail's `Project`. A coordinate may
// come back not finite; the painter leaves such points out.
using TProjector = std::function<QPointF(const TWorldPoint &)>;

enum class TSailGroup : std::uint8_t { sgRig, sgSail, sgDimensions };
// "rig", "sail", "dimensions"
const char *GroupName(TSailGroup group);

// Pens of the figures: the sail blue solid 1 pixel, the rig grey dashed 1
// pixel, the sprit black solid 3 pixels, the straight reference leech silver.
enum class TSailPen : std::uint8_t { spSail, spRig, spSprit, spSilver };

// Label fonts: black labels, and red for a figure that tells of an error.
enum class TSailFont : std::uint8_t { sfLabel, sfError };

// The class a closed outline path carries; the painter fills it lightly.
inline constexpr const char *kOutlineClass = "outline";

// The label font: "Tahoma" at round(8 * fontHeightMult) points, black; where
// Tahoma is missing the nearest sans-serif face stands in.
QFont LabelFont(double fontHeightMult);

// Angle in radians brought into [0, 2π); not finite gives 0.
double NormalizeAngle(double angle);
// The angle in whole degrees (rounded) of an angle in radians brought into [0, 2π).
int WholeDegrees(double angle);

// A closed or open path of straight and cubic segments, in world points.
// A vertex equal to the current point is dropped.
class TSailPath {
public:
    enum class TOp : std::uint8_t { MoveTo, LineTo, CubicTo, Close };
    struct TElement {
        TOp op;
        TWorldPoint p[3];   // MoveTo/LineTo: p[0]; CubicTo: controls p[0], p[1], end p[2]
    };

    void MoveTo(const TWorldPoint &p);
    void LineTo(const TWorldPoint &p);
    void CubicTo(const TWorldPoint &c1, const TWorldPoint &c2, const TWorldPoint &p);
    void Close();

    const std::vector<TElement> &Elements() const { return FElements; }
    bool IsEmpty() const { return FElements.empty(); }

private:
    std::vector<TElement> FElements;
    TWorldPoint FCurrent;
    bool FHasCurrent = false;
};

// What a sail's drawing writes to. Counts follow the drawing code: a Bézier
// run is its start point followed by three points per segment; a polyline is
// all its points.
class TSailOutput {
public:
    virtual ~TSailOutput() = default;

    // Starts writing into `group`; back-ends with groups open a new one when it
    // differs from the current one (and only once something is written).
    virtual void SetGroup(TSailGroup group) = 0;
    virtual void SetPen(TSailPen pen) = 0;
    virtual void SetFont(TSailFont font) = 0;
    // The label font ("Tahoma", black); the sail's `SetLabelFont`.
    void SetLabelFont() { SetFont(TSailFont::sfLabel); }

    // A straight line; `cls` names it for the SVG (for example "silver").
    virtual void Line(const TWorldPoint &a, const TWorldPoint &b, const char *cls = nullptr) = 0;
    virtual void PolyBezier(std::span<const TWorldPoint> points) = 0;
    virtual void PolyLine(std::span<const TWorldPoint> points) = 0;
    // A path of straight and cubic segments; class "outline" is filled lightly.
    virtual void Path(const TSailPath &path, const char *cls = nullptr) = 0;
    // Text with its top left at `at`; line breaks ("\r", "\n", "\r\n") start
    // further lines, each below the one before.
    virtual void TextOut(const TWorldPoint &at, const QString &text) = 0;
    // Text turned counter-clockwise by `angle` (radians, brought into 0..2π and
    // rounded to whole degrees) about `at`.
    virtual void TextOutA(double angle, const TWorldPoint &at, const QString &text) = 0;
    // Text centred on the midpoint of `a` and `b`, turned to run along them.
    virtual void TextOutA(const TWorldPoint &a, const TWorldPoint &b, const QString &text) = 0;
    // The same, but never upside down: the two points are taken in the order
    // that makes the text read from left to right (upwards on a vertical line)
    // in this output. The SVG back-end marks such a label with class "along"
    // (centred on its point).
    virtual void TextAlong(const TWorldPoint &a, const TWorldPoint &b, const QString &text) = 0;

    void PolyBezier(std::initializer_list<TWorldPoint> points) { PolyBezier(std::span(points.begin(), points.size())); }
    void PolyLine(std::initializer_list<TWorldPoint> points) { PolyLine(std::span(points.begin(), points.size())); }
};

// Drawing on a QPainter (any paint device). Pen mode copy, no brush, text
// with transparent background. With `antiAlias` lines and curves are smoothed.
class TPainterSailOutput : public TSailOutput {
public:
    TPainterSailOutput(QPainter &painter, TProjector project, bool antiAlias, double fontHeightMult = 1.0);
    ~TPainterSailOutput() override;
    TPainterSailOutput(const TPainterSailOutput &) = delete;
    TPainterSailOutput &operator=(const TPainterSailOutput &) = delete;

    void SetGroup(TSailGroup) override {}
    void SetPen(TSailPen pen) override;
    void SetFont(TSailFont font) override;
    void Line(const TWorldPoint &a, const TWorldPoint &b, const char *cls = nullptr) override;
    void PolyBezier(std::span<const TWorldPoint> points) override;
    void PolyLine(std::span<const TWorldPoint> points) override;
    void Path(const TSailPath &path, const char *cls = nullptr) override;
    void TextOut(const TWorldPoint &at, const QString &text) override;
    void TextOutA(double angle, const TWorldPoint &at, const QString &text) override;
    void TextOutA(const TWorldPoint &a, const TWorldPoint &b, const QString &text) override;
    void TextAlong(const TWorldPoint &a, const TWorldPoint &b, const QString &text) override;
    using TSailOutput::PolyBezier;
    using TSailOutput::PolyLine;

private:
    bool Pixel(const TWorldPoint &p, QPointF &out) const;
    void UseLinePen();
    void UseTextPen();
    void DrawLines(const QString &text, double x, double top);

    QPainter &FPainter;
    TProjector FProject;
    QPen FLinePen;
    QPen FTextPen;
    bool FLinePenActive = false;
    bool FTextPenActive = false;
    double FFontHeightMult;
    QFont FFont;
    QFontMetricsF FMetrics;
};

// The running bounds of the SVG coordinates written; starts inverted (Left
// and Top 5000, Right and Bottom 0) so that the first point replaces it.
struct TSvgRect {
    int Left = 5000;
    int Top = 5000;
    int Right = 0;
    int Bottom = 0;
    bool IsEmpty() const { return Right < Left || Bottom < Top; }
    void Include(int x, int y);
};

// Writing into an `svg` element. Nodes are made straight through libxml2 and
// every attribute text is built in one reused buffer.
class TSvgSailOutput : public TSailOutput {
public:
    explicit TSvgSailOutput(xml::Node svg);

    void SetGroup(TSailGroup group) override;
    void SetPen(TSailPen pen) override { FPen = pen; }
    void SetFont(TSailFont font) override { FFont = font; }
    void Line(const TWorldPoint &a, const TWorldPoint &b, const char *cls = nullptr) override;
    void PolyBezier(std::span<const TWorldPoint> points) override;
    void PolyLine(std::span<const TWorldPoint> points) override;
    void Path(const TSailPath &path, const char *cls = nullptr) override;
    void TextOut(const TWorldPoint &at, const QString &text) override;
    void TextOutA(double angle, const TWorldPoint &at, const QString &text) override;
    void TextOutA(const TWorldPoint &a, const TWorldPoint &b, const QString &text) override;
    void TextAlong(const TWorldPoint &a, const TWorldPoint &b, const QString &text) override;
    using TSailOutput::PolyBezier;
    using TSailOutput::PolyLine;

    // Writes the `sail` attribute (the class name without "T", lower case,
    // e.g. "mainsail") and `viewBox` ("Left Top width height" of SVGRect; an
    // output that wrote nothing gives "5000 5000 0 0").
    void Finish(const char *sailName);
    // Marks the figure as failed: attribute `error` on the `svg` element.
    void SetError(const QString &message);

    const TSvgRect &SVGRect() const { return FRect; }
    xml::Node SVG() const { return FSvg; }
    // The group element written into last (null before anything was written).
    xml::Node CURG() const { return xml::Node(FCurG); }

    // The SVG coordinates of a world point; false when it has none (not finite
    // or too far out).
    static bool ToSvg(const TWorldPoint &p, int &x, int &y);

private:
    _xmlNode *Group();
    _xmlNode *NewElement(const char *name);
    void SetAttr(_xmlNode *node, const char *name, const std::string &value);
    void AppendPoint(int x, int y);   // "X,Y " to FBuf, widening SVGRect
    const char *PathClass(const char *cls) const;
    void WriteText(int x, int y, const QString &text, const int *degrees, bool along = false);

    xml::Node FSvg;
    _xmlNode *FCurG = nullptr;
    TSailGroup FGroup = TSailGroup::sgSail;
    TSailGroup FCurGroup = TSailGroup::sgSail;
    TSailPen FPen = TSailPen::spSail;
    TSailFont FFont = TSailFont::sfLabel;
    TSvgRect FRect;
    std::string FBuf;
    std::vector<int> FRun;
};

// Every call goes to each output in turn (a canvas and an SVG element at once).
class TSailOutputs : public TSailOutput {
public:
    TSailOutputs() = default;
    explicit TSailOutputs(std::vector<TSailOutput *> outputs) : FOutputs(std::move(outputs)) {}
    void Add(TSailOutput *output) {
        if (output)
            FOutputs.push_back(output);
    }

    void SetGroup(TSailGroup group) override;
    void SetPen(TSailPen pen) override;
    void SetFont(TSailFont font) override;
    void Line(const TWorldPoint &a, const TWorldPoint &b, const char *cls = nullptr) override;
    void PolyBezier(std::span<const TWorldPoint> points) override;
    void PolyLine(std::span<const TWorldPoint> points) override;
    void Path(const TSailPath &path, const char *cls = nullptr) override;
    void TextOut(const TWorldPoint &at, const QString &text) override;
    void TextOutA(double angle, const TWorldPoint &at, const QString &text) override;
    void TextOutA(const TWorldPoint &a, const TWorldPoint &b, const QString &text) override;
    void TextAlong(const TWorldPoint &a, const TWorldPoint &b, const QString &text) override;
    using TSailOutput::PolyBezier;
    using TSailOutput::PolyLine;

private:
    std::vector<TSailOutput *> FOutputs;
};

} // namespace sails
