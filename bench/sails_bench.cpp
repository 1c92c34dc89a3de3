// Cost of the sail figures, each against its floor in the same run (counter
// "ratio"):
// - BM_SvgAgainstQSvgGenerator: the figures written through the SVG back-end
//   into an `svg` element and serialised, against a bare QSvgGenerator +
//   QPainter drawing of the same number of paths, polylines and texts
//   (bar 1.5);
// - BM_ImageAgainstBarePainter: the same figures through the QPainter
//   back-end on a QImage, against bare QPainter calls on an image of that
//   size (bar 1.3).
//
// The figures are a recorded sequence of what a mainsail, a headsail and a
// spinnaker draw: about 40 lines, 5 Bézier runs, an outline per sail, a leech
// polyline of 60 points and 15 labels. Once the sail classes draw themselves,
// DrawFigures is the place to call each sail's drawing instead.

#include "sails/leech_spline.h"
#include "sails/sail_output.h"

#include "bench_support.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <libxml/tree.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <variant>
#include <vector>

using namespace sails;

namespace {

// ------------------------------------------------------------------ the recorded figures

struct TGroupOp { TSailGroup group; };
struct TPenOp { TSailPen pen; };
struct TFontOp { TSailFont font; };
struct TLineOp { TWorldPoint a, b; const char *cls; };
struct TBezierOp { std::vector<TWorldPoint> points; };
struct TPolyOp { std::vector<TWorldPoint> points; };
struct TPathOp { TSailPath path; };
struct TTextOp { TWorldPoint at; QString text; };
struct TTextAOp { double angle; TWorldPoint at; QString text; };
struct TTextAlongOp { TWorldPoint a, b; QString text; };
using TOp = std::variant<TGroupOp, TPenOp, TFontOp, TLineOp, TBezierOp, TPolyOp, TPathOp, TTextOp, TTextAOp,
                         TTextAlongOp>;

struct TFigure {
    const char *sail;
    std::vector<TOp> ops;
};

TSailPath Outline(std::initializer_list<TWorldPoint> points) {
    TSailPath p;
    for (const TWorldPoint &w : points)
        p.LineTo(w);
    p.Close();
    return p;
}

std::vector<TFigure> RecordFigures() {
    const double pi = std::numbers::pi;
    std::vector<TFigure> figures;

    // mainsail: P 18, E 6, BAS 1.5
    {
        TFigure f{"mainsail", {}};
        auto &o = f.ops;
        o.push_back(TGroupOp{TSailGroup::sgRig});
        o.push_back(TPenOp{TSailPen::spRig});
        o.push_back(TLineOp{{0, 19.5}, {0, 0}, nullptr});
        o.push_back(TLineOp{{6, 1.5}, {0, 1.5}, nullptr});
        o.push_back(TGroupOp{TSailGroup::sgSail});
        o.push_back(TPenOp{TSailPen::spSail});
        const std::vector<TLeechPoint> knots = {{0, 6}, {4.4, 5.3}, {8.9, 4.1}, {13.5, 2.6}, {15.8, 1.6}, {18, 0.3}};
        o.push_back(TPathOp{Outline({{0, 1.5}, {0, 19.5}, {0.3, 19.5}, {1.6, 17.3}, {2.6, 15}, {4.1, 10.4},
                                     {5.3, 5.9}, {6, 1.5}})});
        const double heights[] = {18, 15.8, 13.5, 8.9, 4.4};
        const double widths[] = {0.3, 1.6, 2.6, 4.1, 5.3};
        for (int i = 0; i < 5; ++i)
            o.push_back(TLineOp{{0, 1.5 + heights[i]}, {widths[i], 1.5 + heights[i]}, nullptr});
        const TLeechSpline leech(knots);
        std::vector<TWorldPoint> samples;
        for (const TLeechPoint &s : leech.Sample(18.0 / 59))
            samples.push_back({s.width, 1.5 + s.height});
        o.push_back(TPolyOp{samples});
        o.push_back(TGroupOp{TSailGroup::sgDimensions});
        o.push_back(TFontOp{TSailFont::sfLabel});
        o.push_back(TTextOp{{0.3, 19.6}, QStringLiteral(" MHB 0.30 ")});
        o.push_back(TTextOp{{1.3, 17.3}, QStringLiteral("MUW\r1.60")});
        o.push_back(TTextOp{{2.1, 15}, QStringLiteral("MTW\r2.60")});
        o.push_back(TTextOp{{2, 10.4}, QStringLiteral("MHW 4.10 ")});
        o.push_back(TTextOp{{2.6, 5.9}, QStringLiteral("MQW 5.30 ")});
        o.push_back(TTextOp{{3, 1.4}, QStringLiteral("E 6.000 ")});
        o.push_back(TTextAOp{pi / 2, {0, 10}, QStringLiteral("P 18.000")});
        o.push_back(TTextAOp{pi / 2, {0, 0}, QStringLiteral("BAS 1.500")});
        o.push_back(TTextAlongOp{{6, 1.5}, {0, 1.5}, QStringLiteral("Area 62.53")});
        figures.push_back(std::move(f));
    }
    // headsail: J 5.8, IM 17.5
    {
        TFigure f{"jib", {}};
        auto &o = f.ops;
        const double t = std::atan2(17.5, 5.8);
        const TWorldPoint u{std::cos(t), std::sin(t)}, n{std::sin(t), -std::cos(t)};
        const double jl = std::hypot(17.5, 5.8);
        const auto luff = [&](double frac) {
            const double d = jl * (0.15 + 0.85 * frac);
            return TWorldPoint{u.x * d, 0.725 + u.z * d};
        };
        const auto leech = [&](double frac, double w) {
            const TWorldPoint l = luff(frac);
            return TWorldPoint{l.x + w * n.x, l.z + w * n.z};
        };
        o.push_back(TGroupOp{TSailGroup::sgRig});
        o.push_back(TPenOp{TSailPen::spRig});
        o.push_back(TLineOp{{0, 0.725}, {5.8, 0.725}, nullptr});
        o.push_back(TLineOp{{5.8, 0.725}, {5.8, 17.5}, nullptr});
        o.push_back(TLineOp{{0, 0.725}, {5.8, 18.225}, nullptr});
        o.push_back(TGroupOp{TSailGroup::sgSail});
        o.push_back(TPenOp{TSailPen::spSail});
        const double fr[] = {1, 0.875, 0.75, 0.5, 0.25};
        const double w[] = {0.1, 1.0, 1.9, 3.6, 5.3};
        o.push_back(TPathOp{Outline({{0, 0.725}, luff(1), leech(1, 0.1), leech(0.875, 1.0), leech(0.75, 1.9),
                                     leech(0.5, 3.6), leech(0.25, 5.3), leech(0, 7)})});
        o.push_back(TPenOp{TSailPen::spSilver});
        o.push_back(TLineOp{leech(1, 0.1), leech(0, 7), "silver"});
        o.push_back(TPenOp{TSailPen::spSail});
        o.push_back(TLineOp{{0, 0.725}, luff(1), nullptr});
        o.push_back(TLineOp{luff(0), leech(0, 7), nullptr});
        for (int i = 0; i < 5; ++i)
            o.push_back(TLineOp{leech(fr[i], w[i]), luff(fr[i]), nullptr});
        for (int i = 0; i < 4; ++i)
            o.push_back(TLineOp{leech(fr[i], w[i]), leech(fr[i + 1], w[i + 1]), nullptr});
        o.push_back(TLineOp{leech(0.25, 5.3), leech(0, 7), nullptr});
        const TWorldPoint clew = leech(0, 7);
        const TWorldPoint mid{clew.x / 2, 0.5};
        o.push_back(TBezierOp{{{0, 0.725}, mid, mid, clew}});
        o.push_back(TGroupOp{TSailGroup::sgDimensions});
        o.push_back(TTextAOp{pi / 2 - t, luff(0), QStringLiteral("HLP 7.00 ")});
        o.push_back(TTextAOp{pi / 2 - t, luff(0.25), QStringLiteral("HQW 5.30 ")});
        o.push_back(TTextAOp{pi / 2 - t, luff(0.5), QStringLiteral("HHW 3.60 ")});
        o.push_back(TTextOp{leech(0.75, 1.9), QStringLiteral(" HTW 1.90 ")});
        o.push_back(TTextOp{{0, 0.725}, QStringLiteral("Area 58.10")});
        figures.push_back(std::move(f));
    }
    // symmetric spinnaker: SL 16, SF 9.5, SMG 9.8
    {
        TFigure f{"symspin", {}};
        auto &o = f.ops;
        const double h = std::sqrt(16 * 16 - 4.75 * 4.75), c = 4.9;
        const TWorldPoint head{c, h}, cl{c + 4.75, 0}, cr{c - 4.75, 0}, ml{c + 4.9, h / 2}, mr{c - 4.9, h / 2};
        o.push_back(TGroupOp{TSailGroup::sgSail});
        o.push_back(TPenOp{TSailPen::spSail});
        o.push_back(TPathOp{Outline({head, ml, cl, cr, mr})});
        o.push_back(TLineOp{ml, mr, nullptr});
        o.push_back(TBezierOp{{cr, {c, -0.95}, {c, -0.95}, cl}});
        o.push_back(TBezierOp{{cl, {cl.x, -4}, {ml.x, ml.z - 4}, ml}});
        o.push_back(TBezierOp{{ml, {ml.x, ml.z - 4}, {head.x, head.z - 4}, head}});
        o.push_back(TBezierOp{{cr, {cr.x, -4}, {mr.x, mr.z - 4}, mr}});
        o.push_back(TGroupOp{TSailGroup::sgDimensions});
        o.push_back(TTextAlongOp{cl, head, QStringLiteral("SL 16.00 ")});
        o.push_back(TTextOp{{c, h / 2}, QStringLiteral("SHW 9.80\r\rArea 141.73")});
        o.push_back(TTextOp{{c, -0.5}, QStringLiteral("SFL 9.50 ")});
        figures.push_back(std::move(f));
    }
    return figures;
}

void Replay(const TFigure &figure, TSailOutput &out) {
    for (const TOp &op : figure.ops) {
        std::visit(
            [&](const auto &o) {
                using T = std::decay_t<decltype(o)>;
                if constexpr (std::is_same_v<T, TGroupOp>)
                    out.SetGroup(o.group);
                else if constexpr (std::is_same_v<T, TPenOp>)
                    out.SetPen(o.pen);
                else if constexpr (std::is_same_v<T, TFontOp>)
                    out.SetFont(o.font);
                else if constexpr (std::is_same_v<T, TLineOp>)
                    out.Line(o.a, o.b, o.cls);
                else if constexpr (std::is_same_v<T, TBezierOp>)
                    out.PolyBezier(o.points);
                else if constexpr (std::is_same_v<T, TPolyOp>)
                    out.PolyLine(o.points);
                else if constexpr (std::is_same_v<T, TPathOp>)
                    out.Path(o.path, kOutlineClass);
                else if constexpr (std::is_same_v<T, TTextOp>)
                    out.TextOut(o.at, o.text);
                else if constexpr (std::is_same_v<T, TTextAOp>)
                    out.TextOutA(o.angle, o.at, o.text);
                else
                    out.TextOutA(o.a, o.b, o.text);
            },
            op);
    }
}

// What the sails draw into `out`; with the sail classes this becomes each
// sail's own drawing.
void DrawFigure(const TFigure &figure, TSailOutput &out) { Replay(figure, out); }

// ------------------------------------------------------------------ the floors

// The same primitives as bare painter calls on points mapped beforehand.
struct TBareFigure {
    struct TItem {
        enum Kind { Path, Outline, Polyline, Text } kind;
        QPen pen;
        QPainterPath path;
        QPolygonF polyline;
        QPointF at;
        int degrees = 0;
        QString text;
    };
    std::vector<TItem> items;
};

QPen BarePen(TSailPen pen) {
    switch (pen) {
    case TSailPen::spRig: {
        QPen p(QColor(128, 128, 128), 1, Qt::DashLine);
        p.setCosmetic(true);
        return p;
    }
    case TSailPen::spSprit:
        return QPen(Qt::black, 3);
    case TSailPen::spSilver:
        return QPen(QColor(192, 192, 192), 1);
    default:
        return QPen(QColor(0, 0, 255), 1);
    }
}

template <class Map>
TBareFigure BareFigure(const TFigure &figure, Map map) {
    TBareFigure bare;
    QPen pen = BarePen(TSailPen::spSail);
    for (const TOp &op : figure.ops) {
        TBareFigure::TItem item{TBareFigure::TItem::Path, pen, {}, {}, {}, 0, {}};
        if (auto *p = std::get_if<TPenOp>(&op)) {
            pen = BarePen(p->pen);
            continue;
        } else if (auto *l = std::get_if<TLineOp>(&op)) {
            item.path.moveTo(map(l->a));
            item.path.lineTo(map(l->b));
        } else if (auto *b = std::get_if<TBezierOp>(&op)) {
            item.path.moveTo(map(b->points[0]));
            for (size_t i = 1; i + 2 < b->points.size(); i += 3)
                item.path.cubicTo(map(b->points[i]), map(b->points[i + 1]), map(b->points[i + 2]));
        } else if (auto *pl = std::get_if<TPolyOp>(&op)) {
            item.kind = TBareFigure::TItem::Polyline;
            for (const TWorldPoint &w : pl->points)
                item.polyline << map(w);
        } else if (auto *pa = std::get_if<TPathOp>(&op)) {
            item.kind = TBareFigure::TItem::Outline;
            for (const auto &e : pa->path.Elements()) {
                if (e.op == TSailPath::TOp::MoveTo)
                    item.path.moveTo(map(e.p[0]));
                else if (e.op == TSailPath::TOp::LineTo)
                    item.path.lineTo(map(e.p[0]));
                else if (e.op == TSailPath::TOp::Close)
                    item.path.closeSubpath();
            }
        } else if (auto *t = std::get_if<TTextOp>(&op)) {
            item.kind = TBareFigure::TItem::Text;
            item.at = map(t->at);
            item.text = t->text;
        } else if (auto *ta = std::get_if<TTextAOp>(&op)) {
            item.kind = TBareFigure::TItem::Text;
            item.at = map(ta->at);
            item.degrees = WholeDegrees(ta->angle);
            item.text = ta->text;
        } else if (auto *tl = std::get_if<TTextAlongOp>(&op)) {
            item.kind = TBareFigure::TItem::Text;
            const QPointF a = map(tl->a), b = map(tl->b);
            item.at = (a + b) / 2;
            item.degrees = WholeDegrees(-std::atan2(b.y() - a.y(), b.x() - a.x()));
            item.text = tl->text;
        } else {
            continue;
        }
        item.pen = pen;
        bare.items.push_back(std::move(item));
    }
    return bare;
}

void DrawBare(QPainter &painter, const TBareFigure &bare) {
    for (const auto &item : bare.items) {
        painter.setPen(item.kind == TBareFigure::TItem::Text ? QPen(Qt::black) : item.pen);
        switch (item.kind) {
        case TBareFigure::TItem::Path:
            painter.drawPath(item.path);
            break;
        case TBareFigure::TItem::Outline:   // lightly filled, as the window shows it
            painter.fillPath(item.path, QColor(0, 0, 255, 20));
            painter.drawPath(item.path);
            break;
        case TBareFigure::TItem::Polyline:
            painter.drawPolyline(item.polyline);
            break;
        case TBareFigure::TItem::Text:
            if (item.degrees) {
                painter.save();
                painter.translate(item.at);
                painter.rotate(-item.degrees);
                painter.drawText(QPointF(0, 0), item.text);
                painter.restore();
            } else {
                painter.drawText(item.at, item.text);
            }
            break;
        }
    }
}

constexpr int kImageSize = 800;

// Like the sails' Project: the figure's bounds fitted into the image, bow right.
QPointF ProjectInto(const TWorldPoint &p) {
    const double s = (kImageSize - 40) / 21.0;
    return {(12 - p.x) * s + 20, (20 - p.z) * s + 20};
}

QPointF SvgPoint(const TWorldPoint &p) {
    int x = 0, y = 0;
    TSvgSailOutput::ToSvg(p, x, y);
    return QPointF(x, y);
}

// ------------------------------------------------------------------ benchmarks

void BM_SvgAgainstQSvgGenerator(benchmark::State &state) {
    const std::vector<TFigure> figures = RecordFigures();
    std::vector<TBareFigure> bare;
    for (const TFigure &f : figures)
        bare.push_back(BareFigure(f, SvgPoint));
    const QFont font = LabelFont(1.0);
    size_t bytes = 0, bareBytes = 0;
    MeasureAgainstFloor(
        state, "svg",
        [&] {
            bytes = 0;
            for (const TFigure &f : figures) {
                xml::Document doc = xml::Document::create(QStringLiteral("svg"));
                TSvgSailOutput out(doc.root());
                DrawFigure(f, out);
                out.Finish(f.sail);
                xmlBufferPtr buf = xmlBufferCreate();
                xmlNodeDump(buf, doc.raw(), doc.root().raw(), 0, 0);
                bytes += static_cast<size_t>(xmlBufferLength(buf));
                xmlBufferFree(buf);
            }
        },
        "qsvggenerator",
        [&] {
            bareBytes = 0;
            for (const TBareFigure &b : bare) {
                QBuffer buffer;
                QSvgGenerator generator;
                generator.setOutputDevice(&buffer);
                generator.setViewBox(QRect(0, 0, 10000, 10000));
                QPainter painter(&generator);
                painter.setFont(font);
                DrawBare(painter, b);
                painter.end();
                bareBytes += static_cast<size_t>(buffer.size());
            }
        });
    state.counters["svg_bytes"] = static_cast<double>(bytes);
    state.counters["qsvg_bytes"] = static_cast<double>(bareBytes);
}
BENCHMARK(BM_SvgAgainstQSvgGenerator)->Unit(benchmark::kMicrosecond);

void BM_ImageAgainstBarePainter(benchmark::State &state) {
    const std::vector<TFigure> figures = RecordFigures();
    std::vector<TBareFigure> bare;
    for (const TFigure &f : figures)
        bare.push_back(BareFigure(f, ProjectInto));
    const QFont font = LabelFont(1.0);
    QImage image(kImageSize, kImageSize, QImage::Format_ARGB32_Premultiplied);
    MeasureAgainstFloor(
        state, "image",
        [&] {
            for (const TFigure &f : figures) {
                image.fill(Qt::white);
                QPainter painter(&image);
                TPainterSailOutput out(painter, ProjectInto, true);
                DrawFigure(f, out);
            }
            benchmark::DoNotOptimize(image.constBits());
        },
        "painter",
        [&] {
            for (const TBareFigure &b : bare) {
                image.fill(Qt::white);
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.setFont(font);
                DrawBare(painter, b);
            }
            benchmark::DoNotOptimize(image.constBits());
        });
}
BENCHMARK(BM_ImageAgainstBarePainter)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
