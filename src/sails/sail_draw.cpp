// Drawing a sail figure: the outputs a drawing goes to, and what every kind's
// DrawSail shares.

#include "sails/sail_draw.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "sails/leech_spline.h"
#include "sails/sail_draw_support.h"
#include "sails/sail_output.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

// ------------------------------------------------------------------ TCustomSail

void TCustomSail::Draw(QPainter *painter) {
    // Both outputs live in optionals on the stack, so that outputs can hold plain pointers to them
    // for the call; either one, both or neither may be present. The canvas one projects world x
    // and z through MakeSailPoint and Project.
    std::optional<sails::TPainterSailOutput> canvas;
    std::optional<sails::TSvgSailOutput> svg;
    sails::TSailOutputs outputs;
    if (painter) {
        canvas.emplace(
            *painter, [this](const sails::TWorldPoint &w) { return Project(MakeSailPoint(w.x, w.z)); }, AntiAlias,
            FontHeightMult);
        outputs.Add(&*canvas);
    }
    if (!SVG.isNull()) {
        svg.emplace(SVG);
        outputs.Add(&*svg);
    }
    // FOnSvg holds only for the drawing itself and is read by CurveStep; it is cleared before
    // Finish on both the normal and the throwing path.
    FOnSvg = svg.has_value();
    const QByteArray name = SvgName().toLatin1();
    try {
        Draw(outputs, painter != nullptr);
    } catch (...) {
        FOnSvg = false;
        if (svg)
            svg->Finish(name.constData());
        throw;
    }
    FOnSvg = false;
    if (svg)
        svg->Finish(name.constData());
}

void TCustomSail::Draw(sails::TSailOutput &out, bool onCanvas) {
    FOnCanvas = onCanvas;
    // FOnCanvas is set first; CheckDimensions may throw before anything is drawn.
    CheckDimensions();
    // the bounds and the scale, once for the whole drawing
    FDrawCache.reset();
    const TDrawCache cache{MaxVector(), MinVector(), Scale()};
    FDrawCache = cache;
    struct TForget {
        std::optional<TDrawCache> &cache;
        ~TForget() { cache.reset(); }
    } forget{FDrawCache};
    // Every drawing starts in the sail group with the sail pen and the label font, whatever an
    // earlier drawing left behind.
    out.SetGroup(sails::TSailGroup::sgSail);
    out.SetPen(sails::TSailPen::spSail);
    out.SetLabelFont();
    DrawSail(out);
}

double TCustomSail::CurveStep(double printStep) const {
    // Off the canvas, the print step is used as given. On the canvas alone, the step is 20/scale
    // when that is positive. With an SVG as well, the smaller positive step wins: at scale 4 the
    // canvas step is 5, so a print step of 2 gives 2, while a print step of 0 gives 5.
    const double print = std::fabs(printStep);
    if (!FOnCanvas)
        return print;
    const double canvas = sails::CanvasLeechStep(Scale());
    if (FOnSvg && print > 0 && (canvas <= 0 || print < canvas))
        return print;
    return canvas > 0 ? canvas : print;
}

double TCustomSail::LabelGap() const {
    const double span = std::max(MaxX() - MinX(), MaxY() - MinY());
    // One hundredth of the larger extent times FontHeightMult: extents of 800 by 600 with a
    // multiplier of 1.5 give 12. A non-finite or non-positive result gives 0.
    const double gap = span / 100 * FontHeightMult;
    return std::isfinite(gap) && gap > 0 ? gap : 0;
}

// ------------------------------------------------------------------ shared helpers

namespace sails::draw {

void RigThenSail(TSailOutput &out, bool hideRig,
                 std::initializer_list<std::pair<TWorldPoint, TWorldPoint>> rigLines) {
    // The rig lines go to the rig group only when shown; the sail group and pen are set either
    // way, so what follows is drawn as sail.
    if (!hideRig) {
        out.SetGroup(TSailGroup::sgRig);
        out.SetPen(TSailPen::spRig);
        for (const auto &[a, b] : rigLines)
            out.Line(a, b);
    }
    out.SetGroup(TSailGroup::sgSail);
    out.SetPen(TSailPen::spSail);
}

QString Value(double v, const char *picture) {
    if (!std::isfinite(v))
        return QStringLiteral("-");
    // The C locale always writes "." as the decimal sign, whatever the system locale; a non-finite
    // value prints "-".
    return textformat::FormatFloat(QString::fromLatin1(picture), v, QLocale::c());
}

// Catmull-Rom through the points, converted to Bézier form. The run is the first point followed by
// one (control, control, end) triple per segment, so n points give 1 + 3(n−1) entries. Points
// (0,0) and (3,0) mirror to (−3,0) and (6,0), which gives controls (1,0) and (2,0), a straight
// line in thirds.
std::vector<TWorldPoint> SmoothThrough(const std::vector<TWorldPoint> &points) {
    std::vector<TWorldPoint> run;
    if (points.size() < 2)
        return run;
    const auto at = [&](size_t i, int d) -> TWorldPoint {
        // the points beyond the ends mirror the neighbour: the curve leaves along the chord
        const long k = static_cast<long>(i) + d;
        if (k < 0)
            return {2 * points[0].x - points[1].x, 2 * points[0].z - points[1].z};
        if (k >= static_cast<long>(points.size())) {
            const TWorldPoint &a = points.back(), &b = points[points.size() - 2];
            return {2 * a.x - b.x, 2 * a.z - b.z};
        }
        return points[static_cast<size_t>(k)];
    };
    run.push_back(points[0]);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const TWorldPoint p0 = at(i, -1), p1 = points[i], p2 = points[i + 1], p3 = at(i, 2);
        run.push_back({p1.x + (p2.x - p0.x) / 6, p1.z + (p2.z - p0.z) / 6});
        run.push_back({p2.x - (p3.x - p1.x) / 6, p2.z - (p3.z - p1.z) / 6});
        run.push_back(p2);
    }
    return run;
}

void AppendRun(TSailPath &path, const std::vector<TWorldPoint> &run, bool backwards) {
    // At least the start point and one triple are needed. Forward, the triples start at index 1;
    // backwards, the same curve is traced from the last point to run[0]: with 7 entries,
    // CubicTo(5,4,3) and then CubicTo(2,1,0).
    if (run.size() < 4)
        return;
    if (!backwards) {
        for (size_t i = 1; i + 2 < run.size(); i += 3)
            path.CubicTo(run[i], run[i + 1], run[i + 2]);
        return;
    }
    for (size_t i = run.size() - 1; i >= 3; i -= 3)
        path.CubicTo(run[i - 1], run[i - 2], run[i - 3]);
}

void AlongLine(TSailOutput &out, const TWorldPoint &a, const TWorldPoint &b, const QString &text, double offset,
               const TWorldPoint &side) {
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double length = std::hypot(dx, dz);
    TWorldPoint n{0, 0};
    if (length > 0 && std::isfinite(length) && offset != 0) {
        // The left normal of a→b is flipped so that a positive offset moves the text towards
        // `side` and a negative one away from it. A zero-length line or a zero offset leaves the
        // text on the line.
        n = {-dz / length, dx / length};
        const TWorldPoint m = Mid(a, b);
        const double towards = (side.x - m.x) * n.x + (side.z - m.z) * n.z;
        if ((towards < 0) == (offset > 0))
            n = {-n.x, -n.z};
    }
    const double d = std::fabs(offset);
    out.TextAlong(Plus(a, d * n.x, d * n.z), Plus(b, d * n.x, d * n.z), text);
}

} // namespace sails::draw

// ------------------------------------------------------------------ pictures

namespace sails {

int PictureMargin(double fontHeightMult) {
    const QFontMetricsF metrics(LabelFont(fontHeightMult));
    // Twice the label line height, rounded up: 13.4 pixels give 27.
    return static_cast<int>(std::ceil(2 * metrics.height()));
}

QImage SailImage(TCustomSail &sail, const QSize &size, QString *error) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const int margin = PictureMargin(sail.FontHeightMult);
    // The drawing is inset by the margin on every side, which leaves room for labels near the
    // edges.
    sail.DrawRect = QRect(QPoint(0, 0), size).adjusted(margin, margin, -margin, -margin);
    sail.AntiAlias = true;
    QPainter painter(&image);
    try {
        sail.Draw(&painter);
    } catch (const ERavError &e) {
        // With an error pointer, ERavError and std::exception are caught, their message is stored,
        // and the partly drawn image is still returned; without one they are rethrown. Any other
        // exception type always propagates.
        if (!error)
            throw;
        *error = e.Message();
    } catch (const std::exception &e) {
        if (!error)
            throw;
        *error = QString::fromUtf8(e.what());
    }
    return image;
}

} // namespace sails
