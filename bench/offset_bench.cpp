// Reading and digesting a large hull offset file: a generated hull of 200
// stations of 200 points each, in one run, each measured against its floor
// (the cheapest way to do the same work) in turns:
//   - the XML load against a bare xmlReadMemory + xmlFreeDoc of the same bytes (bar 3);
//   - the text load against splitting the same bytes into lines and fields
//     and reading every field with strtod (bar 3);
//   - the binary load against the text load of the same hull (bar 1: no slower);
//   - the file digest (SHA256) against QCryptographicHash over as many bytes
//     as the digest covers (bar 2).
// And on a generated hull of 200 stations of 100 points each, in the same run:
//   - the XML load with one hydrostatic condition (heeled and trimmed) after it,
//     against the load alone (bar 1.5);
//   - the XML load with the validation after it, against the load alone (bar 1.5);
//   - the body view (every station, 800 × 600, as `rav offset draw` paints it
//     before encoding the PNG) against a bare antialiased QPainter drawing of
//     the same polylines into an image of the same size and format (bar 3);
//   - the trimmed resampling of a Wigley hull (25 stations of 20 points, 1.5°),
//     reported without a bar.
// After the benchmarks the ratios are printed with their bars; the program
// exits with 1 when a bar does not hold.

#include "offset/hydrostatics.h"
#include "offset/offset_file.h"
#include "offset/offset_merge.h"
#include "offset/offset_picture.h"
#include "record/validation.h"

#include "../tests/offset/wigley_support.h"

#include "bench_support.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kStations = 200;
constexpr int kPoints = 200;
constexpr int kAnalysisPoints = 100; // the hull of the analysis benchmarks

// A smooth metric hull: 20 m long, 3 m beam, stations every 100 mm, points
// every 15 mm of height from 1 m below the waterline (every 30 mm with 100
// points), the top one the sheer. Every value fits each format (whole
// millimetres, half-breadths below 1775).
std::unique_ptr<TOffsetFile> GeneratedHull(int points = kPoints) {
    auto f = std::make_unique<TOffsetFile>();
    f->LTime = QStringLiteral("12:00");
    f->LDate = QStringLiteral("01.01.26");
    f->LMeasurer = QStringLiteral("BENCH");
    f->LMachine = 1;
    f->LFileName = QStringLiteral("BENCH");
    f->LYachtName = QStringLiteral("Generated hull");
    f->LOA = 20;
    for (int i = 0; i < kStations; ++i) {
        const double x = 100.0 * (i + 1);
        const double xi = 2 * x / (100.0 * (kStations + 1)) - 1;
        TStation *s = f->CreateStation(x, 0);
        const double dz = 15.0 * kPoints / points;
        for (int k = 0; k < points; ++k) {
            const double z = -1000.0 + dz * k;
            const double zeta = z < 0 ? z / 1000.0 : 0.0;
            const double y = 1500.0 * (1 - xi * xi) * (1 - zeta * zeta) + 0.1 * k;
            s->CreatePoint(std::round(y), z)->SetCode(k == points - 1 ? 1 : 0);
        }
    }
    f->Sort();
    return f;
}

struct THull {
    QByteArray xml, text, binary;
    qsizetype digestBytes = 0; // what SHA256 covers: header, appendages and stations
};

const THull &Hull() {
    static const THull hull = [] {
        THull h;
        auto f = GeneratedHull();
        h.xml = f->ToXMLBytes();
        h.text = f->ToText();
        h.binary = f->ToBinary();
        QByteArray header, appendages;
        f->AddHeaderToStream(header);
        f->Appendages().AddToStream(appendages);
        // per station X (8 bytes), SID and label (2 + 2); per point Z, Y (8 + 8) and code (2)
        h.digestBytes = header.size() + appendages.size() + kStations * (12 + kPoints * 18);
        return h;
    }();
    return hull;
}

void Load(const QByteArray &bytes, const char *name) {
    TOffsetFile f;
    f.LoadFromBytes(bytes, false, QString::fromLatin1(name));
    benchmark::DoNotOptimize(f.Count());
}

// Every line split at its commas, every field read with strtod.
double StrtodLines(const QByteArray &bytes) {
    double sum = 0;
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    while (p < end) {
        const char *eol = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!eol)
            eol = end;
        while (p < eol) {
            char *next = nullptr;
            sum += std::strtod(p, &next);
            const char *comma = static_cast<const char *>(std::memchr(p, ',', static_cast<size_t>(eol - p)));
            p = comma ? comma + 1 : eol;
        }
        p = eol + 1;
    }
    return sum;
}

constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_BIG_LINES | XML_PARSE_COMPACT |
                              XML_PARSE_NOBLANKS;

struct TBar {
    const char *what;
    double bar;
    double ratio = -1;
};
std::map<std::string, TBar> &Bars() {
    static std::map<std::string, TBar> bars{
        {"BM_XmlLoadAgainstBareParse", {"XML load / xmlReadMemory + xmlFreeDoc", 3.0}},
        {"BM_TextLoadAgainstStrtod", {"text load / line-split strtod loop", 3.0}},
        {"BM_BinaryAgainstTextLoad", {"binary load / text load", 1.0}},
        {"BM_DigestAgainstQCryptographicHash", {"SHA256 / QCryptographicHash (same bytes)", 2.0}},
        {"BM_HydrostaticsAgainstLoad", {"load + hydrostatics / load (100 points)", 1.5}},
        {"BM_ValidateAgainstLoad", {"load + Validate / load (100 points)", 1.5}},
        {"BM_BodyViewAgainstBarePainter", {"body view / bare antialiased QPainter", 3.0}},
    };
    return bars;
}

void Keep(const benchmark::State &state, const char *name) {
    const auto it = state.counters.find("ratio");
    if (it != state.counters.end())
        Bars().at(name).ratio = it->second;
}

void BM_XmlLoadAgainstBareParse(benchmark::State &state) {
    const QByteArray &bytes = Hull().xml;
    MeasureAgainstFloor(
        state, "load", [&] { Load(bytes, "bench.off"); }, "xmlReadMemory",
        [&] {
            xmlDocPtr doc = xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                          kParseOptions);
            benchmark::DoNotOptimize(doc);
            xmlFreeDoc(doc);
        });
    state.counters["bytes"] = static_cast<double>(bytes.size());
    Keep(state, "BM_XmlLoadAgainstBareParse");
}
BENCHMARK(BM_XmlLoadAgainstBareParse)->Unit(benchmark::kMillisecond);

void BM_TextLoadAgainstStrtod(benchmark::State &state) {
    const QByteArray &bytes = Hull().text;
    MeasureAgainstFloor(
        state, "load", [&] { Load(bytes, "bench.off"); }, "strtod",
        [&] { benchmark::DoNotOptimize(StrtodLines(bytes)); });
    state.counters["bytes"] = static_cast<double>(bytes.size());
    Keep(state, "BM_TextLoadAgainstStrtod");
}
BENCHMARK(BM_TextLoadAgainstStrtod)->Unit(benchmark::kMillisecond);

void BM_BinaryAgainstTextLoad(benchmark::State &state) {
    const THull &h = Hull();
    MeasureAgainstFloor(
        state, "binary", [&] { Load(h.binary, "bench.bof"); }, "text", [&] { Load(h.text, "bench.off"); });
    state.counters["bytes"] = static_cast<double>(h.binary.size());
    Keep(state, "BM_BinaryAgainstTextLoad");
}
BENCHMARK(BM_BinaryAgainstTextLoad)->Unit(benchmark::kMillisecond);

void BM_DigestAgainstQCryptographicHash(benchmark::State &state) {
    auto f = GeneratedHull();
    const QByteArray same(Hull().digestBytes, 'x');
    MeasureAgainstFloor(
        state, "SHA256", [&] { benchmark::DoNotOptimize(f->SHA256()); }, "QCryptographicHash",
        [&] { benchmark::DoNotOptimize(QCryptographicHash::hash(same, QCryptographicHash::Sha256)); });
    state.counters["bytes"] = static_cast<double>(same.size());
    Keep(state, "BM_DigestAgainstQCryptographicHash");
}
BENCHMARK(BM_DigestAgainstQCryptographicHash)->Unit(benchmark::kMillisecond);

// The XML bytes of the 200 × 100 hull of the analysis benchmarks.
const QByteArray &AnalysisXml() {
    static const QByteArray bytes = GeneratedHull(kAnalysisPoints)->ToXMLBytes();
    return bytes;
}

void BM_HydrostaticsAgainstLoad(benchmark::State &state) {
    const QByteArray &bytes = AnalysisXml();
    THydroCondition condition;
    condition.Heel = 20;
    condition.Trim = 1;
    MeasureAgainstFloor(
        state, "load_hydro",
        [&] {
            TOffsetFile f;
            f.LoadFromBytes(bytes, false, QStringLiteral("bench.off"));
            benchmark::DoNotOptimize(ComputeHydrostatics(f, condition).Volume);
        },
        "load", [&] { Load(bytes, "bench.off"); });
    Keep(state, "BM_HydrostaticsAgainstLoad");
}
BENCHMARK(BM_HydrostaticsAgainstLoad)->Unit(benchmark::kMillisecond);

void BM_ValidateAgainstLoad(benchmark::State &state) {
    const QByteArray &bytes = AnalysisXml();
    MeasureAgainstFloor(
        state, "load_validate",
        [&] {
            TOffsetFile f;
            f.LoadFromBytes(bytes, false, QStringLiteral("bench.off"));
            TZANValidation list;
            benchmark::DoNotOptimize(f.Validate(list, TZANValidationErrorSeverity::sevValid));
        },
        "load", [&] { Load(bytes, "bench.off"); });
    Keep(state, "BM_ValidateAgainstLoad");
}
BENCHMARK(BM_ValidateAgainstLoad)->Unit(benchmark::kMillisecond);

// The body view of every station against drawing the same polylines (each
// station's points in the section mapping, broken at pokes) with a bare
// antialiased QPainter, one pixel wide, into a white image of the same size
// and format.
void BM_BodyViewAgainstBarePainter(benchmark::State &state) {
    TOffsetFile f;
    f.LoadFromBytes(AnalysisXml(), false, QStringLiteral("bench.off"));
    offsetdraw::TDrawRequest request;
    request.View = offsetdraw::TView::vBody;
    request.Size = QSize(800, 600);
    const QRect rect(QPoint(0, 0), request.Size);
    f.SetDrawRect(rect);
    std::vector<QPolygon> lines;
    for (int i = 0; i < f.Count(); ++i) {
        const TStation &s = *f.Station(i);
        QPolygon line;
        for (int j = 0; j < s.Count(); ++j) {
            const TStationPoint &p = *s.Point(j);
            if (p.IsPoke()) {
                if (line.size() > 1)
                    lines.push_back(line);
                line.clear();
                continue;
            }
            line << f.SectC(p.Y(), p.Z());
        }
        if (line.size() > 1)
            lines.push_back(line);
    }
    qsizetype segments = 0;
    for (const QPolygon &l : lines)
        segments += l.size() - 1;
    MeasureAgainstFloor(
        state, "body_view",
        [&] {
            const QImage image = offsetdraw::RenderImage(f, request);
            benchmark::DoNotOptimize(image.constBits());
        },
        "bare_qpainter",
        [&] {
            QImage image(request.Size, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(Qt::black, 1));
            for (const QPolygon &l : lines)
                p.drawPolyline(l);
            p.end();
            benchmark::DoNotOptimize(image.constBits());
        });
    state.counters["segments"] = static_cast<double>(segments);
    Keep(state, "BM_BodyViewAgainstBarePainter");
}
BENCHMARK(BM_BodyViewAgainstBarePainter)->Unit(benchmark::kMillisecond);

// The body view as PNG bytes (drawing and encoding), reported.
void BM_BodyViewPng(benchmark::State &state) {
    TOffsetFile f;
    f.LoadFromBytes(AnalysisXml(), false, QStringLiteral("bench.off"));
    offsetdraw::TDrawRequest request;
    request.View = offsetdraw::TView::vBody;
    for (auto _ : state)
        benchmark::DoNotOptimize(offsetdraw::Render(f, request).Bytes.size());
}
BENCHMARK(BM_BodyViewPng)->Unit(benchmark::kMillisecond);

// The trimmed resampling of a Wigley hull, reported: milliseconds per run and
// the stations it gives.
double gResampleMs = -1;
int gResampleStations = 0;

void BM_TrimmedResamplingWigley(benchmark::State &state) {
    TWigley w;
    w.Stations = 25;
    w.PointsBelowWaterline = 18;
    const auto source = MakeWigleyHull(w);
    std::vector<double> times;
    for (auto _ : state) {
        timespec t0{}, t1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
        TOffsetFile result;
        offsetmerge::TrimmedResampling(*source, result, 1.5, 0, 0);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
        gResampleStations = result.Count();
        times.push_back(static_cast<double>(t1.tv_sec - t0.tv_sec) * 1e3 +
                        static_cast<double>(t1.tv_nsec - t0.tv_nsec) / 1e6);
    }
    gResampleMs = Median(times);
    state.counters["stations"] = gResampleStations;
}
BENCHMARK(BM_TrimmedResamplingWigley)->Unit(benchmark::kMillisecond);

// Where a load's time goes (no bars): the text reader alone, into a fresh
// file, without the sort, clip points and digest that a load adds; and the
// digest alone.
void BM_TextReaderOnly(benchmark::State &state) {
    const QByteArray &bytes = Hull().text;
    for (auto _ : state) {
        TOffsetFile f;
        f.ReadText(bytes, QStringLiteral("bench.off"));
        benchmark::DoNotOptimize(f.Count());
    }
}
BENCHMARK(BM_TextReaderOnly)->Unit(benchmark::kMillisecond);

void BM_TextLoad(benchmark::State &state) {
    const QByteArray &bytes = Hull().text;
    for (auto _ : state)
        Load(bytes, "bench.off");
}
BENCHMARK(BM_TextLoad)->Unit(benchmark::kMillisecond);

void BM_Digest(benchmark::State &state) {
    auto f = GeneratedHull();
    for (auto _ : state)
        benchmark::DoNotOptimize(f->SHA256());
}
BENCHMARK(BM_Digest)->Unit(benchmark::kMillisecond);

void BM_FindClipPoints(benchmark::State &state) {
    auto f = GeneratedHull();
    for (auto _ : state)
        f->FindClipPoints();
}
BENCHMARK(BM_FindClipPoints)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // the drawings need a GUI application; no window is ever shown
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int code = RunBenchmarks(argc, argv);
    if (code != 0)
        return code;
    const THull &h = Hull();
    std::printf("\n%d stations x %d points: XML %lld bytes, text %lld bytes, binary %lld bytes\n", kStations, kPoints,
                static_cast<long long>(h.xml.size()), static_cast<long long>(h.text.size()),
                static_cast<long long>(h.binary.size()));
    if (gResampleMs >= 0)
        std::printf("trimmed resampling of a Wigley hull (25 x 20 points, 1.5 deg): %.2f ms, %d stations\n",
                    gResampleMs, gResampleStations);
    bool holds = true;
    for (const auto &[name, b] : Bars()) {
        if (b.ratio < 0) {
            std::printf("%-45s not measured\n", b.what);
            continue;
        }
        const bool ok = b.ratio <= b.bar;
        holds = holds && ok;
        std::printf("%-45s ratio %5.2f  (bar %g)  %s\n", b.what, b.ratio, b.bar,
                    ok ? "within the bar" : "OVER THE BAR");
    }
    return holds ? 0 : 1;
}
