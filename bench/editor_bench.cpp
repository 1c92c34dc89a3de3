// Opening a data file into the data editor window against the least a window
// of the same number of fields costs, in one run:
// - BM_EditorOpen: examples/Aurora.dxt opened into a document window
//   (TDatEditor): the file loaded, every page, box and field control built,
//   the field states applied, the window shown and painted once (grab());
// - BM_BarePairs: as many QLabel + QLineEdit pairs as the editor made field
//   controls, in one widget with a grid layout, shown and painted once;
// - BM_EditorOpenAgainstBarePairs: both in turns, the medians as counters
//   ("EditorOpen_us", "BarePairs_us") and their ratio ("ratio"). Bar: 10.
// Closing the windows is not timed. Runs on the offscreen platform unless
// another one is chosen.

#include "editor/dat_document.h"
#include "editor/dat_editor.h"

#include "bench_support.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kExample = QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt");
constexpr double kBar = 10.0;

double ThreadMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The document window of the example, shown and painted once.
std::unique_ptr<QWidget> OpenEditor() {
    auto window = std::make_unique<editor::TDatEditor>(kExample);
    window->show();
    QCoreApplication::processEvents();
    const QPixmap first = window->grab();
    benchmark::DoNotOptimize(first.cacheKey());
    return window;
}

// The field controls the editor makes for the example.
int EditorFieldControls() {
    editor::TDatEditor window(kExample);
    return static_cast<int>(
        window.findChildren<QWidget *>(QRegularExpression(QStringLiteral("^Control\\d*_"))).size());
}

// `pairs` label + line edit pairs in a grid of 20 rows per column, shown and painted once.
std::unique_ptr<QWidget> OpenBarePairs(int pairs) {
    auto window = std::make_unique<QWidget>();
    auto *grid = new QGridLayout(window.get());
    for (int i = 0; i < pairs; ++i) {
        auto *label = new QLabel(QStringLiteral("Field %1").arg(i), window.get());
        auto *edit = new QLineEdit(QStringLiteral("%1.000").arg(i), window.get());
        grid->addWidget(label, i % 20, (i / 20) * 2);
        grid->addWidget(edit, i % 20, (i / 20) * 2 + 1);
    }
    window->show();
    QCoreApplication::processEvents();
    const QPixmap first = window->grab();
    benchmark::DoNotOptimize(first.cacheKey());
    return window;
}

int gPairs = 0;

void BM_EditorOpen(benchmark::State &state) {
    for (auto _ : state) {
        std::unique_ptr<QWidget> window = OpenEditor();
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["controls"] = gPairs;
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BarePairs(benchmark::State &state) {
    for (auto _ : state) {
        std::unique_ptr<QWidget> window = OpenBarePairs(gPairs);
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["pairs"] = gPairs;
}
BENCHMARK(BM_BarePairs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both in turns (each goes first every other time), processor time of this
// thread, medians; the closing of each window is left out.
void BM_EditorOpenAgainstBarePairs(benchmark::State &state) {
    std::vector<double> editorTimes, pairTimes;
    bool editorFirst = true;
    const auto timed = [](auto &&open, std::vector<double> &times) {
        const double t0 = ThreadMicroseconds();
        std::unique_ptr<QWidget> window = open();
        times.push_back(ThreadMicroseconds() - t0);
        window.reset();
        QCoreApplication::processEvents();
    };
    for (auto _ : state) {
        if (editorFirst) {
            timed(OpenEditor, editorTimes);
            timed([] { return OpenBarePairs(gPairs); }, pairTimes);
        } else {
            timed([] { return OpenBarePairs(gPairs); }, pairTimes);
            timed(OpenEditor, editorTimes);
        }
        editorFirst = !editorFirst;
    }
    const double e = Median(editorTimes);
    const double p = Median(pairTimes);
    state.counters["EditorOpen_us"] = e;
    state.counters["BarePairs_us"] = p;
    state.counters["ratio"] = p > 0 ? e / p : 0;
    state.counters["bar"] = kBar;
}
BENCHMARK(BM_EditorOpenAgainstBarePairs)->Unit(benchmark::kMillisecond)->MinTime(4.0);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    gPairs = EditorFieldControls();
    return RunBenchmarks(argc, argv);
}
