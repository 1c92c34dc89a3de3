// Cost of the sail figures, each against its floor in the same run (counter
// "ratio"):
// - BM_SvgAgainstQSvgGenerator: every sail of the example yacht drawing itself
//   into an `svg` element, serialised, against a bare QSvgGenerator + QPainter
//   drawing of the same paths, polylines and texts (bar 1.5);
// - BM_ImageAgainstBarePainter: every sail drawing itself on a QImage through
//   the QPainter back-end, against bare QPainter calls of the same primitives,
//   mapped beforehand, on an image of that size (bar 1.3).
//
// The floors replay what the sails drew, recorded once before the timing.

#include "record/dat_record.h"
#include "sails/sail_geometry.h"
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
#include <memory>
#include <variant>
#include <vector>

using namespace sails;

namespace {

// ------------------------------------------------------------------ the example yacht

constexpr int kImageSize = 800;

// Builds the example yacht: the record is loaded from the source tree's examples folder, and one
// sail is made for each row of each listed sail table where CreateSail returns one, kept in that
// order.
struct TYacht {
    TZanDatRecord record;
    std::vector<std::unique_ptr<TCustomSail>> sails;
    TYacht() {
        record.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt"));
        for (TSailKind kind : {TSailKind::skJib, TSailKind::skSym, TSailKind::skAsym, TSailKind::skMain,
                               TSailKind::skMizzen, TSailKind::skMizss, TSailKind::skQuad}) {
            // A kind without a table gives a null pointer; the `table &&` in the loop condition
            // then skips that kind.
            const TSailRecord *table = record.Sails().Sail(kind);
            for (int row = 0; table && row < table->DataSet.ViewCount(); ++row)
                if (auto sail = CreateSail(*table, row)) {
                    // A 760-pixel square at offset 20 leaves a 20-pixel margin on each side of the
                    // 800-pixel image that BM_ImageAgainstBarePainter draws on.
                    sail->DrawRect = QRect(20, 20, kImageSize - 40, kImageSize - 40);
                    sail->AntiAlias = true;
                    sails.push_back(std::move(sail));
                }
        }
    }
};

// Function-local static, so the yacht is loaded once, on first use, and the same sails serve both
// benchmarks, RecordFigures and DrawFiguresSvg.
TYacht &Yacht() {
    static TYacht yacht;
    return yacht;
}

// ------------------------------------------------------------------ what a sail draws, recorded

struct TGroupOp { TSailGroup group; };
// Each op holds the arguments of one TSailOutput call, so a figure can be replayed later without
// the sail.
struct TPenOp { TSailPen pen; };
struct TFontOp { TSailFont font; };
struct TLineOp { TWorldPoint a, b; const char *cls; };
struct TBezierOp { std::vector<TWorldPoint> points; };
struct TPolyOp { std::vector<TWorldPoint> points; };
struct TPathOp { TSailPath path; };
struct TTextOp { TWorldPoint at; QString text; };
struct TTextAOp { double angle; TWorldPoint at; QString text; };
// Used by both the two-point TextOutA and TextAlong, so the floors treat the two calls alike.
struct TTextAlongOp { TWorldPoint a, b; QString text; };
using TOp = std::variant<TGroupOp, TPenOp, TFontOp, TLineOp, TBezierOp, TPolyOp, TPathOp, TTextOp, TTextAOp,
                         TTextAlongOp>;

// Ops in the order the sail made its calls; BareFigure depends on that order for the pen in force.
struct TFigure {
    std::vector<TOp> ops;
};

// An output that draws nothing: each call appends one op to `figure`, which RecordFigures then
// moves out.
class TRecorder : public TSailOutput {
public:
    TFigure figure;
    void SetGroup(TSailGroup g) override { figure.ops.push_back(TGroupOp{g}); }
    void SetPen(TSailPen p) override { figure.ops.push_back(TPenOp{p}); }
    void SetFont(TSailFont f) override { figure.ops.push_back(TFontOp{f}); }
    void Line(const TWorldPoint &a, const TWorldPoint &b, const char *cls) override {
        figure.ops.push_back(TLineOp{a, b, cls});
    }
    // The span does not own the points, so they are copied into the op's vector.
    void PolyBezier(std::span<const TWorldPoint> p) override { figure.ops.push_back(TBezierOp{{p.begin(), p.end()}}); }
    void PolyLine(std::span<const TWorldPoint> p) override { figure.ops.push_back(TPolyOp{{p.begin(), p.end()}}); }
    // The class argument is dropped; the floors draw every path the same way.
    void Path(const TSailPath &path, const char *) override { figure.ops.push_back(TPathOp{path}); }
    void TextOut(const TWorldPoint &at, const QString &t) override { figure.ops.push_back(TTextOp{at, t}); }
    void TextOutA(double angle, const TWorldPoint &at, const QString &t) override {
        figure.ops.push_back(TTextAOp{angle, at, t});
    }
    void TextOutA(const TWorldPoint &a, const TWorldPoint &b, const QString &t) override {
        figure.ops.push_back(TTextAlongOp{a, b, t});
    }
    void TextAlong(const TWorldPoint &a, const TWorldPoint &b, const QString &t) override {
        figure.ops.push_back(TTextAlongOp{a, b, t});
    }
};

// What every sail draws: without a canvas (the print figure) or on one.
std::vector<TFigure> RecordFigures(bool onCanvas) {
    std::vector<TFigure> figures;
    for (const auto &sail : Yacht().sails) {
        TRecorder recorder;
        // A sail that throws still yields the ops recorded before the throw, so its floor replays
        // the same partial drawing.
        try {
            sail->Draw(recorder, onCanvas);
        } catch (...) {
            // a figure that fails keeps what it drew
        }
        // Exactly one figure per sail, in Yacht().sails order, even when empty;
        // BM_ImageAgainstBarePainter pairs figures[i] with sails[i] by this.
        figures.push_back(std::move(recorder.figure));
    }
    return figures;
}

// The sails of the example yacht drawing themselves: into `svg` elements, or on `painter`.
size_t DrawFiguresSvg() {
    size_t bytes = 0;
    for (const auto &sail : Yacht().sails) {
        // A fresh document per sail, its root handed to the sail as the element it draws into.
        xml::Document doc = xml::Document::create(QStringLiteral("svg"));
        sail->SVG = doc.root();
        try {
            sail->Draw();
        } catch (...) {
        }
        // Cleared before `doc` goes out of scope, so the sail keeps no node of a freed document.
        sail->SVG = xml::Node();
        xmlBufferPtr buf = xmlBufferCreate();
        // Level 0 and format 0: the element is serialised without indentation; the lengths summed
        // here become the "svg_bytes" counter.
        xmlNodeDump(buf, doc.raw(), doc.root().raw(), 0, 0);
        bytes += static_cast<size_t>(xmlBufferLength(buf));
        xmlBufferFree(buf);
    }
    return bytes;
}

// ------------------------------------------------------------------ the floors

// The same primitives as bare painter calls on points mapped beforehand.
struct TBareFigure {
    // `kind` decides which fields DrawBare reads: Path and Outline use `path`, Polyline uses
    // `polyline`, Text uses `at`, `degrees` and `text`.
    struct TItem {
        enum Kind { Path, Outline, Polyline, Text } kind;
        QPen pen;
        QPainterPath path;
        QPolygonF polyline;
        QPointF at;
        // Zero means upright text; DrawBare then draws with no rotation.
        int degrees = 0;
        QString text;
    };
    std::vector<TItem> items;
};

// Pen kinds not named here, including spSail, fall to a blue pen of width 1; the cosmetic rig pen
// stays one pixel wide whatever the transform.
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
    // Pen ops change this for the items after them and add no item of their own.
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
            // After the start point, points are taken three at a time as two controls and an end;
            // with 7 points, i = 1 and i = 4 make two curves and i = 7 stops, and one or two
            // points left over are ignored.
            item.path.moveTo(map(b->points[0]));
            for (size_t i = 1; i + 2 < b->points.size(); i += 3)
                item.path.cubicTo(map(b->points[i]), map(b->points[i + 1]), map(b->points[i + 2]));
        } else if (auto *pl = std::get_if<TPolyOp>(&op)) {
            item.kind = TBareFigure::TItem::Polyline;
            for (const TWorldPoint &w : pl->points)
                item.polyline << map(w);
        } else if (auto *pa = std::get_if<TPathOp>(&op)) {
            // Outlines are filled as well as stroked by DrawBare.
            item.kind = TBareFigure::TItem::Outline;
            for (const auto &e : pa->path.Elements()) {
                if (e.op == TSailPath::TOp::MoveTo)
                    item.path.moveTo(map(e.p[0]));
                else if (e.op == TSailPath::TOp::LineTo)
                    item.path.lineTo(map(e.p[0]));
                else if (e.op == TSailPath::TOp::CubicTo)
                    item.path.cubicTo(map(e.p[0]), map(e.p[1]), map(e.p[2]));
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
            // Text along a segment is placed at its midpoint, e.g. a = (0, 0), b = (10, 20) gives
            // (5, 10), turned by the segment's angle negated.
            const QPointF a = map(tl->a), b = map(tl->b);
            item.at = (a + b) / 2;
            item.degrees = WholeDegrees(-std::atan2(b.y() - a.y(), b.x() - a.x()));
            item.text = tl->text;
        } else {
            // Group and font ops make no item.
            continue;
        }
        item.pen = pen;
        bare.items.push_back(std::move(item));
    }
    return bare;
}

void DrawBare(QPainter &painter, const TBareFigure &bare) {
    for (const auto &item : bare.items) {
        // Text is always drawn in black, whatever pen the figure had set.
        painter.setPen(item.kind == TBareFigure::TItem::Text ? QPen(Qt::black) : item.pen);
        switch (item.kind) {
        case TBareFigure::TItem::Path:
            painter.drawPath(item.path);
            break;
        case TBareFigure::TItem::Outline:   // lightly filled, as the window shows it
            // Blue at alpha 20 of 255, a light fill under the stroked outline.
            painter.fillPath(item.path, QColor(0, 0, 255, 20));
            painter.drawPath(item.path);
            break;
        case TBareFigure::TItem::Polyline:
            painter.drawPolyline(item.polyline);
            break;
        case TBareFigure::TItem::Text:
            // Upright text skips the save, translate, rotate and restore.
            if (item.degrees) {
                painter.save();
                painter.translate(item.at);
                // Qt turns clockwise for positive angles, so the angle is negated here.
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

// Maps through the same ToSvg the SVG output uses, so the floor draws at the same whole-number
// coordinates.
QPointF SvgPoint(const TWorldPoint &p) {
    int x = 0, y = 0;
    TSvgSailOutput::ToSvg(p, x, y);
    return QPointF(x, y);
}

// ------------------------------------------------------------------ benchmarks

void BM_SvgAgainstQSvgGenerator(benchmark::State &state) {
    // Recorded without a canvas, as DrawFiguresSvg has the sails draw, then mapped once before
    // timing.
    const std::vector<TFigure> figures = RecordFigures(false);
    std::vector<TBareFigure> bare;
    for (const TFigure &f : figures)
        bare.push_back(BareFigure(f, SvgPoint));
    const QFont font = LabelFont(1.0);
    size_t bytes = 0, bareBytes = 0;
    MeasureAgainstFloor(
        state, "svg", [&] { bytes = DrawFiguresSvg(); }, "qsvggenerator",
        [&] {
            // Reset on each run of the floor, since the lambda runs many times.
            bareBytes = 0;
            for (const TBareFigure &b : bare) {
                // One buffer and generator per sail, matching the one document per sail of
                // DrawFiguresSvg.
                QBuffer buffer;
                QSvgGenerator generator;
                generator.setOutputDevice(&buffer);
                // Every floor document gets the same fixed 10000 by 10000 view box.
                generator.setViewBox(QRect(0, 0, 10000, 10000));
                QPainter painter(&generator);
                painter.setFont(font);
                DrawBare(painter, b);
                // Ending the painter flushes the generator into the buffer before its size is
                // read.
                painter.end();
                bareBytes += static_cast<size_t>(buffer.size());
            }
        });
    state.counters["sails"] = static_cast<double>(figures.size());
    state.counters["svg_bytes"] = static_cast<double>(bytes);
    state.counters["qsvg_bytes"] = static_cast<double>(bareBytes);
}
BENCHMARK(BM_SvgAgainstQSvgGenerator)->Unit(benchmark::kMicrosecond);

void BM_ImageAgainstBarePainter(benchmark::State &state) {
    // Recorded on a canvas, the way the sails draw on a painter below.
    const std::vector<TFigure> figures = RecordFigures(true);
    std::vector<TBareFigure> bare;
    const auto &sails = Yacht().sails;
    // figures[i] belongs to sails[i], as RecordFigures records one figure per sail in the same
    // order.
    for (size_t i = 0; i < figures.size(); ++i) {
        const TCustomSail &sail = *sails[i];
        // Each point goes through its own sail's projection, from x and z only, so the floor draws
        // where the sail would.
        bare.push_back(BareFigure(figures[i], [&](const TWorldPoint &w) { return sail.Project(MakeSailPoint(w.x, w.z)); }));
    }
    const QFont font = LabelFont(1.0);
    // One image is shared by both sides and by every sail.
    QImage image(kImageSize, kImageSize, QImage::Format_ARGB32_Premultiplied);
    MeasureAgainstFloor(
        state, "image",
        [&] {
            for (const auto &sail : sails) {
                // Cleared before each sail, so each sail draws on the same blank image the floor
                // uses.
                image.fill(Qt::white);
                QPainter painter(&image);
                try {
                    sail->Draw(&painter);
                } catch (...) {
                }
            }
            benchmark::DoNotOptimize(image.constBits());
        },
        "painter",
        [&] {
            for (const TBareFigure &b : bare) {
                image.fill(Qt::white);
                QPainter painter(&image);
                // Set here to match the sails, which TYacht sets to draw anti-aliased.
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.setFont(font);
                DrawBare(painter, b);
            }
            benchmark::DoNotOptimize(image.constBits());
        });
    state.counters["sails"] = static_cast<double>(figures.size());
}
BENCHMARK(BM_ImageAgainstBarePainter)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    // Falls back to offscreen only when no platform is set, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QGuiApplication has to exist before fonts, images and painters are used.
    QGuiApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
