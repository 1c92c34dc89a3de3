// Cost of the boat diagram on each example yacht at 1654 by 1654 pixels,
// against a floor in the same run: a bare QPainter that fills a fresh image
// of that size and draws the same paths, pens, brushes and texts (what the
// renderer drew, recorded once into a QPicture and replayed). Counters:
// - BM_PrintMe: rendering a loaded diagram into a new bitmap ("printMe_us")
//   against the floor ("floor_us"); bar: ratio 1.5;
// - BM_CreateDiagram: from a loaded record, the source document, the
//   stylesheet, the load and the rendering ("create_us") against the same
//   floor; bar: ratio 2;
// - BM_PngEncoding: encoding the finished bitmap as PNG, reported apart
//   ("png_us").

#include "diagram/boat_renderer.h"
#include "diagram/diagram_document.h"
#include "record/dat_record.h"

#include "bench_support.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kSide = 1654;

struct TExample {
    std::unique_ptr<TZanDatRecord> record;
    std::unique_ptr<TBoatDiagram> diagram;
    std::unique_ptr<diagram::TBoatRenderer> renderer;
    QPicture picture;   // what the renderer draws, for the floor
};

TExample &Example(const std::string &name) {
    static std::map<std::string, std::unique_ptr<TExample>> examples;
    auto &e = examples[name];
    if (!e) {
        e = std::make_unique<TExample>();
        e->record = std::make_unique<TZanDatRecord>();
        e->record->LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/") + QString::fromStdString(name));
        e->diagram = diagram::CreateDiagramData(*e->record);
        e->renderer = std::make_unique<diagram::TBoatRenderer>(*e->diagram);
        QPainter painter(&e->picture);
        e->renderer->Paint(painter, QSize(kSide, kSide));
    }
    return *e;
}

// A fresh bitmap, filled, with the recorded drawing replayed on it.
QImage Floor(const QPicture &picture) {
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.drawPicture(0, 0, picture);
    painter.end();
    return image;
}

void BM_PrintMe(benchmark::State &state, const char *file) {
    TExample &e = Example(file);
    MeasureAgainstFloor(
        state, "printMe",
        [&] { benchmark::DoNotOptimize(diagram::RenderImage(*e.renderer, QSize(kSide, kSide))); }, "floor",
        [&] { benchmark::DoNotOptimize(Floor(e.picture)); });
}

void BM_CreateDiagram(benchmark::State &state, const char *file) {
    TExample &e = Example(file);
    MeasureAgainstFloor(
        state, "create",
        [&] { benchmark::DoNotOptimize(diagram::CreateDiagram(*e.record)); },
        "floor", [&] { benchmark::DoNotOptimize(Floor(e.picture)); });
}

void BM_PngEncoding(benchmark::State &state, const char *file) {
    TExample &e = Example(file);
    const QImage image = diagram::RenderImage(*e.renderer, QSize(kSide, kSide));
    std::vector<double> times;
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        timespec t0{}, t1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
        image.save(&buffer, "PNG");
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
        times.push_back(double(t1.tv_sec - t0.tv_sec) * 1e6 + double(t1.tv_nsec - t0.tv_nsec) / 1e3);
        state.counters["png_bytes"] = static_cast<double>(bytes.size());
    }
    state.counters["png_us"] = Median(times);
}

#define RAV_DIAGRAM_BENCH(fn)                                                                                          \
    BENCHMARK_CAPTURE(fn, Aurora, "Aurora.dxt")->Unit(benchmark::kMillisecond);                                       \
    BENCHMARK_CAPTURE(fn, Albatross, "Albatross.dxt")->Unit(benchmark::kMillisecond);                                 \
    BENCHMARK_CAPTURE(fn, Kittiwake, "Kittiwake.dxt")->Unit(benchmark::kMillisecond);                                 \
    BENCHMARK_CAPTURE(fn, Osprey, "Osprey_2019.dxt")->Unit(benchmark::kMillisecond)

RAV_DIAGRAM_BENCH(BM_PrintMe);
RAV_DIAGRAM_BENCH(BM_CreateDiagram);
RAV_DIAGRAM_BENCH(BM_PngEncoding);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
