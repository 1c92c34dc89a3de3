/*
 * Both drawing back-ends for sail figures live here, together with a fan-out that feeds several of
 * them. The painter back-end maps each world point through the sail's projector, drops any point
 * that does not map to a finite pixel within range, and only calls setPen when the pen the painter
 * holds must change. The SVG back-end turns each world point into integer coordinates and builds
 * every `d`, `points` and `transform` text in one reused buffer. It hangs each node under the `g`
 * of the current group and tracks the bounds that Finish writes as `viewBox`. In both back-ends an
 * unmappable point breaks a run or subpath into pieces instead of being drawn. TSailOutputs
 * repeats each call on its outputs in the order they were added.
 */
#include "sails/sail_output.h"

#include "core/numeric.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace sails {

namespace {

// Beyond this a coordinate is no drawing any more (an absurd dimension): it is
// left out like a point that is not finite, before it could overflow an int.
constexpr double kCoordinateLimit = 1e8;

// Reinterprets the bytes of a C string as libxml2's unsigned xmlChar without copying, so the
// string must stay alive for the duration of the libxml call.
const xmlChar *X(const char *s) { return reinterpret_cast<const xmlChar *>(s); }

// Line breaks of a label: "\r\n", "\r" and "\n" each end a line.
QStringList SplitLines(const QString &text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // A "\r" followed by "\n" ends only one line: "a\r\nb" gives "a" and "b", not an empty
            // line between them.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // The text after the last break is always appended: "a\n" gives "a" and an empty line, and
    // empty text gives one empty line.
    lines.append(text.mid(start));
    return lines;
}

bool HasLineBreak(const QString &text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

} // namespace

const char *GroupName(TSailGroup group) {
    switch (group) {
    case TSailGroup::sgRig:
        return "rig";
    case TSailGroup::sgSail:
        return "sail";
    case TSailGroup::sgDimensions:
        return "dimensions";
    }
    // Reached only for a value outside the three enumerators, such as a cast integer; it falls
    // back to "sail".
    return "sail";
}

QFont LabelFont(double fontHeightMult) {
    QFont font;
    // Tahoma where it is installed; otherwise the nearest sans-serif face.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    // Clamped to 1..1000 before the int cast so that NaN, infinity or an absurd factor can never
    // overflow it: a factor of 1.5 gives 12 points, NaN gives 8, and 0.05 gives 0.4, which becomes
    // 1.
    double points = 8.0 * fontHeightMult;
    if (!std::isfinite(points))
        points = 8.0;
    else if (points < 1)
        points = 1.0;
    else if (points > 1000)
        points = 1000;
    font.setPointSize(static_cast<int>(numeric::RoundHalfToEven(points, 0)));
    return font;
}

double NormalizeAngle(double angle) {
    if (!std::isfinite(angle))
        return 0;
    constexpr double twoPi = 2 * std::numbers::pi;
    // fmod keeps the sign of the angle, so -π/2 becomes -π/2 and is then shifted to 3π/2.
    double a = std::fmod(angle, twoPi);
    if (a < 0)
        a += twoPi;
    // A tiny negative remainder plus 2π can round to exactly 2π in floating point; mapping it to 0
    // keeps the range half-open.
    if (a >= twoPi)
        a = 0;
    return a;
}

int WholeDegrees(double angle) {
    const int d = static_cast<int>(numeric::RoundHalfToEven(NormalizeAngle(angle) * 180.0 / std::numbers::pi, 0));
    // An angle just below a full turn, such as 6.28 rad (about 359.8°), rounds to 360, which is
    // folded to 0 so results stay in 0..359.
    return d == 360 ? 0 : d;
}

// ------------------------------------------------------------------ TSailPath

void TSailPath::MoveTo(const TWorldPoint &p) {
    // Each MoveTo starts a new subpath, even directly after another MoveTo, and makes p the
    // current point for later LineTo and CubicTo.
    FElements.push_back({TOp::MoveTo, {p, {}, {}}});
    FCurrent = p;
    FHasCurrent = true;
}

void TSailPath::LineTo(const TWorldPoint &p) {
    // A repeated vertex is dropped here, and a LineTo with no current point becomes the MoveTo
    // that starts the path.
    if (FHasCurrent && p == FCurrent)
        return;
    if (!FHasCurrent) {
        MoveTo(p);
        return;
    }
    FElements.push_back({TOp::LineTo, {p, {}, {}}});
    FCurrent = p;
}

void TSailPath::CubicTo(const TWorldPoint &c1, const TWorldPoint &c2, const TWorldPoint &p) {
    // Without a current point the curve starts at its first control point.
    if (!FHasCurrent)
        MoveTo(c1);
    FElements.push_back({TOp::CubicTo, {c1, c2, p}});
    FCurrent = p;
}

void TSailPath::Close() {
    // Close leaves FCurrent at the last end point, not at the subpath start, so a LineTo after
    // Close continues from that end point.
    if (!FElements.empty())
        FElements.push_back({TOp::Close, {}});
}

// ------------------------------------------------------------------ painter

namespace {

QPen MakePen(TSailPen pen) {
    QPen p;
    // A cosmetic pen keeps its width in device pixels, so the 1 and 3 pixel widths do not change
    // under the painter's transforms.
    p.setCosmetic(true);
    p.setJoinStyle(Qt::RoundJoin);
    switch (pen) {
    case TSailPen::spSail:
        p.setColor(QColor(0, 0, 255));
        p.setWidth(1);
        break;
    case TSailPen::spRig:
        p.setColor(QColor(128, 128, 128));
        p.setWidth(1);
        p.setStyle(Qt::DashLine);
        break;
    case TSailPen::spSprit:
        p.setColor(QColor(0, 0, 0));
        p.setWidth(3);
        break;
    case TSailPen::spSilver:
        p.setColor(QColor(192, 192, 192));
        p.setWidth(1);
        break;
    }
    return p;
}

} // namespace

TPainterSailOutput::TPainterSailOutput(QPainter &painter, TProjector project, bool antiAlias, double fontHeightMult)
    : FPainter(painter), FProject(std::move(project)), FFontHeightMult(fontHeightMult),
      FFont(LabelFont(fontHeightMult)), FMetrics(FFont) {
    // The painter state is saved here and restored in the destructor, so the mode, hints, font and
    // pens set by this object stay out of the caller's state; the painter must outlive this
    // object.
    FPainter.save();
    FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter.setBrush(Qt::NoBrush);
    FPainter.setBackgroundMode(Qt::TransparentMode);
    FPainter.setRenderHint(QPainter::Antialiasing, antiAlias);
    FPainter.setFont(FFont);
    FLinePen = MakePen(TSailPen::spSail);
    FTextPen = QPen(QColor(0, 0, 0));
    UseLinePen();
}

TPainterSailOutput::~TPainterSailOutput() { FPainter.restore(); }

void TPainterSailOutput::SetPen(TSailPen pen) {
    // Only the pen is stored; both flags are cleared so the next UseLinePen applies it to the
    // painter.
    FLinePen = MakePen(pen);
    FLinePenActive = false;
    FTextPenActive = false;
}

void TPainterSailOutput::SetFont(TSailFont font) {
    FTextPen = QPen(font == TSailFont::sfError ? QColor(255, 0, 0) : QColor(0, 0, 0));
    FLinePenActive = false;
    FTextPenActive = false;
}

void TPainterSailOutput::UseLinePen() {
    // The two flags say which pen the painter holds; at most one is true, and setPen runs only
    // when switching between line and text drawing or after a pen or font change.
    if (!FLinePenActive) {
        FPainter.setPen(FLinePen);
        FLinePenActive = true;
        FTextPenActive = false;
    }
}

void TPainterSailOutput::UseTextPen() {
    if (!FTextPenActive) {
        FPainter.setPen(FTextPen);
        FTextPenActive = true;
        FLinePenActive = false;
    }
}

bool TPainterSailOutput::Pixel(const TWorldPoint &p, QPointF &out) const {
    // The world point is checked before projecting, so the projector never receives a NaN or
    // infinity.
    if (!std::isfinite(p.x) || !std::isfinite(p.z))
        return false;
    out = FProject(p);
    // The projected point must also be finite and within 1e8 pixels on each axis.
    return std::isfinite(out.x()) && std::isfinite(out.y()) && std::fabs(out.x()) < kCoordinateLimit &&
           std::fabs(out.y()) < kCoordinateLimit;
}

void TPainterSailOutput::Line(const TWorldPoint &a, const TWorldPoint &b, const char *) {
    QPointF pa, pb;
    // The whole line is skipped when either end cannot be mapped; `cls` is used only by the SVG
    // back-end.
    if (!Pixel(a, pa) || !Pixel(b, pb))
        return;
    UseLinePen();
    FPainter.drawLine(pa, pb);
}

void TPainterSailOutput::PolyBezier(std::span<const TWorldPoint> points) {
    QPainterPath path;
    bool open = false;   // the path's current point is the previous segment's end
    // Segments overlap by one point: segment i uses points i..i+3. Seven points give segments 0..3
    // and 3..6; six points give only the first, and the last two are unused.
    for (size_t i = 0; i + 3 < points.size(); i += 3) {
        QPointF p[4];
        bool ok = true;
        for (int k = 0; k < 4 && ok; ++k)
            ok = Pixel(points[i + static_cast<size_t>(k)], p[k]);
        // A segment with any unmappable point is dropped, and the next good segment begins with a
        // moveTo, leaving a gap in the curve.
        if (!ok) {
            open = false;
            continue;
        }
        if (!open)
            path.moveTo(p[0]);
        path.cubicTo(p[1], p[2], p[3]);
        open = true;
    }
    if (path.isEmpty())
        return;
    UseLinePen();
    FPainter.drawPath(path);
}

void TPainterSailOutput::PolyLine(std::span<const TWorldPoint> points) {
    std::vector<QPointF> run;
    run.reserve(points.size());
    UseLinePen();
    const auto flush = [&] {
        // A run of a single point draws nothing. For example p0 p1 NaN p3 p4 p5 draws p0–p1 and
        // p3–p4–p5.
        if (run.size() >= 2)
            FPainter.drawPolyline(run.data(), static_cast<int>(run.size()));
        run.clear();
    };
    for (const TWorldPoint &w : points) {
        QPointF p;
        if (Pixel(w, p))
            run.push_back(p);
        else
            flush();
    }
    flush();
}

void TPainterSailOutput::Path(const TSailPath &path, const char *cls) {
    QPainterPath qp;
    QPointF cur;
    bool curOk = false;
    bool needMove = true;   // the painter path is not at `cur`
    bool started = false;   // the current subpath has a segment
    bool broken = false;    // a segment of the current subpath was left out
    for (const TSailPath::TElement &e : path.Elements()) {
        switch (e.op) {
        case TSailPath::TOp::MoveTo:
            // A MoveTo that cannot be mapped marks the new subpath broken at once, so its Close is
            // ignored.
            curOk = Pixel(e.p[0], cur);
            needMove = true;
            started = false;
            broken = !curOk;
            break;
        case TSailPath::TOp::LineTo:
        case TSailPath::TOp::CubicTo: {
            const bool cubic = e.op == TSailPath::TOp::CubicTo;
            QPointF p[3];
            // every point is mapped, so that the end of a curve left out can start the next one
            bool ok = Pixel(e.p[0], p[0]);
            bool endOk = ok;
            if (cubic) {
                const bool c2 = Pixel(e.p[1], p[1]);
                endOk = Pixel(e.p[2], p[2]);
                ok = ok && c2 && endOk;
            }
            // A segment is drawn only when its start and all its own points map. The moveTo is
            // written lazily, so a subpath whose first segments were lost begins at its first
            // drawable segment.
            if (ok && curOk) {
                if (needMove) {
                    qp.moveTo(cur);
                    needMove = false;
                }
                if (cubic)
                    qp.cubicTo(p[0], p[1], p[2]);
                else
                    qp.lineTo(p[0]);
                started = true;
            } else {
                broken = true;
                needMove = true;
            }
            // The current point follows the segment's end even when the segment was dropped for a
            // bad control point, so the next segment can still start there.
            curOk = endOk;
            if (endOk)
                cur = cubic ? p[2] : p[0];
            break;
        }
        case TSailPath::TOp::Close:
            // closeSubpath joins back to the start of the last moveTo, which after a gap is not
            // the MoveTo point, so a subpath with a lost segment is left open.
            if (started && !broken)
                qp.closeSubpath();
            break;
        }
    }
    if (qp.isEmpty())
        return;
    UseLinePen();
    // An outline is filled with the line colour at alpha 20 of 255 before it is stroked, so the
    // stroke lies on top of the fill.
    if (cls && std::strcmp(cls, kOutlineClass) == 0) {
        QColor fill = FLinePen.color();
        fill.setAlpha(20);
        FPainter.fillPath(qp, fill);
    }
    FPainter.drawPath(qp);
}

void TPainterSailOutput::DrawLines(const QString &text, double x, double top) {
    // `top` is the top of the text; the ascent moves the first baseline down, and each further
    // line moves down by the font height. Empty lines are not drawn but still take their height.
    const double ascent = FMetrics.ascent();
    const double height = FMetrics.height();
    if (!HasLineBreak(text)) {
        FPainter.drawText(QPointF(x, top + ascent), text);
        return;
    }
    double y = top + ascent;
    for (const QString &line : SplitLines(text)) {
        if (!line.isEmpty())
            FPainter.drawText(QPointF(x, y), line);
        y += height;
    }
}

void TPainterSailOutput::TextOut(const TWorldPoint &at, const QString &text) {
    QPointF p;
    if (!Pixel(at, p))
        return;
    UseTextPen();
    DrawLines(text, p.x(), p.y());
}

void TPainterSailOutput::TextOutA(double angle, const TWorldPoint &at, const QString &text) {
    QPointF p;
    if (!Pixel(at, p))
        return;
    const int degrees = WholeDegrees(angle);
    UseTextPen();
    // Zero whole degrees, including angles that round up to a full turn, draws straight without
    // saving, translating or rotating the painter.
    if (degrees == 0) {
        DrawLines(text, p.x(), p.y());
        return;
    }
    FPainter.save();
    FPainter.translate(p);
    FPainter.rotate(-degrees);   // counter-clockwise on the screen
    DrawLines(text, 0, 0);
    FPainter.restore();
}

void TPainterSailOutput::TextOutA(const TWorldPoint &a, const TWorldPoint &b, const QString &text) {
    QPointF pa, pb;
    if (!Pixel(a, pa) || !Pixel(b, pb))
        return;
    // Pixel y runs downwards, so the angle is negated: from (0,0) to (10,-10), up and to the
    // right, atan2 gives -π/4, the result is π/4 or 45°, and rotate(-45) turns the text up.
    const double angle = NormalizeAngle(-std::atan2(pb.y() - pa.y(), pb.x() - pa.x()));
    const int degrees = WholeDegrees(angle);
    double width = 0;
    int lines = 0;
    for (const QString &line : SplitLines(text)) {
        width = std::max(width, FMetrics.horizontalAdvance(line));
        ++lines;
    }
    // The block is as wide as its widest line and as tall as its line count times the line height;
    // drawing from minus half of each in the rotated frame centres it on the midpoint.
    const double height = lines * FMetrics.height();
    UseTextPen();
    FPainter.save();
    FPainter.translate((pa + pb) / 2);
    FPainter.rotate(-degrees);
    DrawLines(text, -width / 2, -height / 2);
    FPainter.restore();
}

namespace {

// Whether text from a to b (pixels, y downwards) reads upside down, or reads
// downwards on a line within about ten degrees of the vertical.
bool ReadsBackwards(double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    // |dx|·6 < |dy| means steeper than about 80.5°, so within about 9.5° of vertical. For dx = 1
    // and dy = 10 that applies, and dy > 0 (pointing down the screen) reads backwards; otherwise a
    // segment pointing left (dx < 0) reads backwards.
    if (std::fabs(dx) * 6 < std::fabs(dy))
        return dy > 0;
    return dx < 0;
}

} // namespace

void TPainterSailOutput::TextAlong(const TWorldPoint &a, const TWorldPoint &b, const QString &text) {
    QPointF pa, pb;
    if (!Pixel(a, pa) || !Pixel(b, pb))
        return;
    // The test uses pixel positions, not world points, because a projector may mirror x, as
    // TAsymSpin's does, so the same world segment can point either way on screen.
    if (ReadsBackwards(pa.x(), pa.y(), pb.x(), pb.y()))
        TextOutA(b, a, text);
    else
        TextOutA(a, b, text);
}

// ------------------------------------------------------------------ SVG

void TSvgRect::Include(int x, int y) {
    // Widens each side to take in the point.
    Left = std::min(Left, x);
    Top = std::min(Top, y);
    Right = std::max(Right, x);
    Bottom = std::max(Bottom, y);
}

TSvgSailOutput::TSvgSailOutput(xml::Node svg) : FSvg(svg) { FBuf.reserve(1024); }

bool TSvgSailOutput::ToSvg(const TWorldPoint &p, int &x, int &y) {
    const double sx = 100.0 * p.x;
    const double sz = 100.0 * p.z;
    if (!std::isfinite(sx) || !std::isfinite(sz) || std::fabs(sx) > kCoordinateLimit ||
        std::fabs(sz) > kCoordinateLimit)
        return false;
    // Both axes are scaled by 100 and flipped about 5000: x = 1.234 gives 123.4, rounded to 123,
    // so X = 4877; z = 2 gives Y = 4800. The limit is tested on the scaled value before the cast,
    // so the int conversion cannot overflow.
    x = 5000 - static_cast<int>(numeric::RoundHalfToEven(sx, 0));
    y = 5000 - static_cast<int>(numeric::RoundHalfToEven(sz, 0));
    return true;
}

void TSvgSailOutput::SetGroup(TSailGroup group) { FGroup = group; }

_xmlNode *TSvgSailOutput::Group() {
    // A `g` is opened lazily by the first element written after the group changes; consecutive
    // elements share it, and going back to an earlier group opens another `g`. FCurG starts null,
    // so the first write always opens one.
    if (!FCurG || FCurGroup != FGroup) {
        FCurG = xmlNewChild(FSvg.raw(), nullptr, X("g"), nullptr);
        xmlNewProp(FCurG, X("class"), X(GroupName(FGroup)));
        FCurGroup = FGroup;
    }
    return FCurG;
}

_xmlNode *TSvgSailOutput::NewElement(const char *name) { return xmlNewChild(Group(), nullptr, X(name), nullptr); }

void TSvgSailOutput::SetAttr(_xmlNode *node, const char *name, const std::string &value) {
    xmlNewProp(node, X(name), X(value.c_str()));
}

void TSvgSailOutput::AppendPoint(int x, int y) {
    // 32 characters hold two ints of at most 11 characters each plus the comma and the trailing
    // space. Only points actually written widen the bounds used for viewBox.
    char tmp[32];
    char *end = std::to_chars(tmp, tmp + sizeof tmp, x).ptr;
    *end++ = ',';
    end = std::to_chars(end, tmp + sizeof tmp, y).ptr;
    *end++ = ' ';
    FBuf.append(tmp, static_cast<size_t>(end - tmp));
    FRect.Include(x, y);
}

const char *TSvgSailOutput::PathClass(const char *cls) const {
    // An explicit class wins; otherwise only the sprit and silver pens name a class, and the sail
    // and rig pens write none.
    if (cls)
        return cls;
    switch (FPen) {
    case TSailPen::spSprit:
        return "sprit";
    case TSailPen::spSilver:
        return "silver";
    default:
        return nullptr;
    }
}

void TSvgSailOutput::Line(const TWorldPoint &a, const TWorldPoint &b, const char *cls) {
    int ax, ay, bx, by;
    if (!ToSvg(a, ax, ay) || !ToSvg(b, bx, by))
        return;
    // assign resets the reused buffer; the result looks like "M4877,4800 L4700,4800 ".
    FBuf.assign(1, 'M');
    AppendPoint(ax, ay);
    FBuf += 'L';
    AppendPoint(bx, by);
    _xmlNode *path = NewElement("path");
    SetAttr(path, "d", FBuf);
    if (const char *c = PathClass(cls))
        xmlNewProp(path, X("class"), X(c));
}

void TSvgSailOutput::PolyBezier(std::span<const TWorldPoint> points) {
    FBuf.clear();
    bool open = false;
    for (size_t i = 0; i + 3 < points.size(); i += 3) {
        int x[4], y[4];
        bool ok = true;
        for (int k = 0; k < 4 && ok; ++k)
            ok = ToSvg(points[i + static_cast<size_t>(k)], x[k], y[k]);
        if (!ok) {
            open = false;
            continue;
        }
        // Only the first segment of each run writes "M x,y C"; later triples follow without a
        // letter, which SVG reads as repeated curveto commands. A gap starts a new "M … C".
        if (!open) {
            FBuf += 'M';
            AppendPoint(x[0], y[0]);
            FBuf += 'C';
        }
        for (int k = 1; k < 4; ++k)
            AppendPoint(x[k], y[k]);
        open = true;
    }
    if (FBuf.empty())
        return;
    _xmlNode *path = NewElement("path");
    SetAttr(path, "d", FBuf);
    if (const char *c = PathClass(nullptr))
        xmlNewProp(path, X("class"), X(c));
}

void TSvgSailOutput::PolyLine(std::span<const TWorldPoint> points) {
    // one polyline per run of points that have coordinates
    FRun.clear();
    const auto flush = [this] {
        // FRun holds x and y interleaved, so four ints are two points, the fewest a polyline is
        // written for; polylines carry no class.
        if (FRun.size() >= 4) {
            FBuf.clear();
            for (size_t k = 0; k < FRun.size(); k += 2)
                AppendPoint(FRun[k], FRun[k + 1]);
            SetAttr(NewElement("polyline"), "points", FBuf);
        }
        FRun.clear();
    };
    for (const TWorldPoint &p : points) {
        int x, y;
        if (ToSvg(p, x, y)) {
            FRun.push_back(x);
            FRun.push_back(y);
        } else {
            flush();
        }
    }
    flush();
}

void TSvgSailOutput::Path(const TSailPath &path, const char *cls) {
    FBuf.clear();
    int cx = 0, cy = 0, sx = 0, sy = 0;
    bool curOk = false;
    bool moved = false;    // "M" of the current subpath written
    bool broken = false;   // a segment of the current subpath was left out
    for (const TSailPath::TElement &e : path.Elements()) {
        switch (e.op) {
        case TSailPath::TOp::MoveTo:
            curOk = ToSvg(e.p[0], cx, cy);
            // sx, sy keep the subpath start, where SVG puts the current point after "Z".
            sx = cx;
            sy = cy;
            moved = false;
            broken = !curOk;
            break;
        case TSailPath::TOp::LineTo:
        case TSailPath::TOp::CubicTo: {
            const bool cubic = e.op == TSailPath::TOp::CubicTo;
            int x[3] = {}, y[3] = {};
            bool ok = ToSvg(e.p[0], x[0], y[0]);
            bool endOk = ok;
            if (cubic) {
                const bool c2 = ToSvg(e.p[1], x[1], y[1]);
                endOk = ToSvg(e.p[2], x[2], y[2]);
                ok = ok && c2 && endOk;
            }
            const int ex = cubic ? x[2] : x[0];
            const int ey = cubic ? y[2] : y[0];
            if (ok && curOk) {
                // Two world vertices within 0.005 units of each other round to the same integers;
                // the zero-length line between them is skipped once the subpath has started.
                if (!cubic && moved && ex == cx && ey == cy)
                    break;   // the same vertex once rounded
                if (!moved) {
                    FBuf += 'M';
                    AppendPoint(cx, cy);
                    moved = true;
                }
                FBuf += cubic ? 'C' : 'L';
                for (int k = 0; k < (cubic ? 3 : 1); ++k)
                    AppendPoint(x[k], y[k]);
            } else {
                broken = true;
                // Clearing `moved` makes the next drawable segment write a fresh "M" at its own
                // start.
                moved = false;
            }
            curOk = endOk;
            if (endOk) {
                cx = ex;
                cy = ey;
            }
            break;
        }
        case TSailPath::TOp::Close:
            // "Z" joins to the last "M", which after a gap is not the MoveTo point, so it is
            // written only for a subpath that was written whole.
            if (moved && !broken) {
                FBuf += "Z ";
                cx = sx;
                cy = sy;
            }
            break;
        }
    }
    if (FBuf.empty())
        return;
    _xmlNode *node = NewElement("path");
    SetAttr(node, "d", FBuf);
    if (const char *c = PathClass(cls))
        xmlNewProp(node, X("class"), X(c));
}

void TSvgSailOutput::WriteText(int x, int y, const QString &text, const int *degrees, bool along) {
    // Only the anchor widens the bounds; the text's extent is unknown here.
    FRect.Include(x, y);
    const QByteArray utf8 = text.toUtf8();
    _xmlNode *t = xmlNewTextChild(Group(), nullptr, X("text"), X(utf8.constData()));
    char tmp[64];
    *std::to_chars(tmp, tmp + sizeof tmp - 1, x).ptr = '\0';
    xmlNewProp(t, X("x"), X(tmp));
    *std::to_chars(tmp, tmp + sizeof tmp - 1, y).ptr = '\0';
    xmlNewProp(t, X("y"), X(tmp));
    if (degrees) {
        // A 45° label at (4877, 4800) gets "rotate(-45 4877 4800)": it turns about its anchor,
        // negated because SVG's positive rotation is clockwise with y downwards. A zero angle is
        // still written as rotate(0 …); only TextOut passes no angle.
        FBuf.assign("rotate(");
        char *end = std::to_chars(tmp, tmp + sizeof tmp, -*degrees).ptr;
        *end++ = ' ';
        end = std::to_chars(end, tmp + sizeof tmp, x).ptr;
        *end++ = ' ';
        end = std::to_chars(end, tmp + sizeof tmp, y).ptr;
        *end++ = ')';
        FBuf.append(tmp, static_cast<size_t>(end - tmp));
        SetAttr(t, "transform", FBuf);
    }
    // An error label gets class "error", and an along label gets "along" too, as two class names.
    if (FFont == TSailFont::sfError)
        xmlNewProp(t, X("class"), X(along ? "along error" : "error"));
    else if (along)
        xmlNewProp(t, X("class"), X("along"));
}

void TSvgSailOutput::TextOut(const TWorldPoint &at, const QString &text) {
    int x, y;
    if (ToSvg(at, x, y))
        WriteText(x, y, text, nullptr);
}

void TSvgSailOutput::TextOutA(double angle, const TWorldPoint &at, const QString &text) {
    int x, y;
    if (!ToSvg(at, x, y))
        return;
    const int degrees = WholeDegrees(angle);
    WriteText(x, y, text, &degrees);
}

void TSvgSailOutput::TextOutA(const TWorldPoint &a, const TWorldPoint &b, const QString &text) {
    int ax, ay, bx, by, mx, my;
    // The midpoint is mapped from the world midpoint, so its rounding is its own rather than the
    // average of the rounded ends.
    if (!ToSvg(a, ax, ay) || !ToSvg(b, bx, by) || !ToSvg({(a.x + b.x) / 2, (a.z + b.z) / 2}, mx, my))
        return;
    // the angle as the figure shows it in SVG coordinates (y downwards)
    const int degrees = WholeDegrees(-std::atan2(double(by - ay), double(bx - ax)));
    WriteText(mx, my, text, &degrees);
}

void TSvgSailOutput::TextAlong(const TWorldPoint &a, const TWorldPoint &b, const QString &text) {
    int ax, ay, bx, by, mx, my;
    if (!ToSvg(a, ax, ay) || !ToSvg(b, bx, by) || !ToSvg({(a.x + b.x) / 2, (a.z + b.z) / 2}, mx, my))
        return;
    // The swap works on SVG coordinates because ToSvg mirrors x. For the points above, dx = -100
    // reads backwards, so after the swap atan2(100,100) gives -45°, normalized to 315°, and
    // rotate(-315) turns the text down and to the right, reading left to right.
    if (ReadsBackwards(ax, ay, bx, by)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int degrees = WholeDegrees(-std::atan2(double(by - ay), double(bx - ax)));
    WriteText(mx, my, text, &degrees, true);
}

void TSvgSailOutput::Finish(const char *sailName) {
    FSvg.setAttribute("sail", QString::fromLatin1(sailName));
    char tmp[96];
    // An output that wrote nothing gets "5000 5000 0 0"; otherwise the width and height are Right
    // − Left and Bottom − Top. xmlSetProp replaces an existing viewBox.
    const TSvgRect r = FRect.IsEmpty() ? TSvgRect{5000, 5000, 5000, 5000} : FRect;
    std::snprintf(tmp, sizeof tmp, "%d %d %d %d", r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    xmlSetProp(FSvg.raw(), X("viewBox"), X(tmp));
}

void TSvgSailOutput::SetError(const QString &message) { FSvg.setAttribute("error", message); }

// ------------------------------------------------------------------ several at once

void TSailOutputs::SetGroup(TSailGroup group) {
    // The outputs are raw pointers that this class never deletes, so each must outlive it; calls
    // reach them in the order they were added.
    for (TSailOutput *o : FOutputs)
        o->SetGroup(group);
}
void TSailOutputs::SetPen(TSailPen pen) {
    for (TSailOutput *o : FOutputs)
        o->SetPen(pen);
}
void TSailOutputs::SetFont(TSailFont font) {
    for (TSailOutput *o : FOutputs)
        o->SetFont(font);
}
void TSailOutputs::Line(const TWorldPoint &a, const TWorldPoint &b, const char *cls) {
    for (TSailOutput *o : FOutputs)
        o->Line(a, b, cls);
}
void TSailOutputs::PolyBezier(std::span<const TWorldPoint> points) {
    for (TSailOutput *o : FOutputs)
        o->PolyBezier(points);
}
void TSailOutputs::PolyLine(std::span<const TWorldPoint> points) {
    for (TSailOutput *o : FOutputs)
        o->PolyLine(points);
}
void TSailOutputs::Path(const TSailPath &path, const char *cls) {
    for (TSailOutput *o : FOutputs)
        o->Path(path, cls);
}
void TSailOutputs::TextOut(const TWorldPoint &at, const QString &text) {
    for (TSailOutput *o : FOutputs)
        o->TextOut(at, text);
}
void TSailOutputs::TextOutA(double angle, const TWorldPoint &at, const QString &text) {
    for (TSailOutput *o : FOutputs)
        o->TextOutA(angle, at, text);
}
void TSailOutputs::TextOutA(const TWorldPoint &a, const TWorldPoint &b, const QString &text) {
    for (TSailOutput *o : FOutputs)
        o->TextOutA(a, b, text);
}
void TSailOutputs::TextAlong(const TWorldPoint &a, const TWorldPoint &b, const QString &text) {
    for (TSailOutput *o : FOutputs)
        o->TextAlong(a, b, text);
}

} // namespace sails
