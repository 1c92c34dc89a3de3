// Loading the three kinds of data files in one run: the current `.dxt`, an
// older `.dxt` that passes through both migrations, and a legacy `.dat`.
// The import must cost no more than a load of the example `.dxt`, and the
// migrated load at most twice the load of the same content saved in the
// current version (BM_MigratedAgainstCurrentLoad, counter "ratio").

#include "record/dat_record.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

namespace {

// The 2019 example saved by this program: a current file of the same content.
QByteArray ResavedOldDxt() {
    TZanDatRecord first;
    first.LoadDatFromBytes(ExampleBytes("Osprey_2019.dxt"), QStringLiteral("Osprey_2019.dxt"));
    first.SaveToXML();
    return first.xmlDat.toBytes();
}

void BM_LoadCurrentDxt(benchmark::State &state) {
    const QByteArray text = ExampleBytes("Aurora.dxt");
    const auto defs = TFieldDefinitions::Current();
    for (auto _ : state) {
        TZanDatRecord r(defs);
        r.LoadDatFromBytes(text, QStringLiteral("Aurora.dxt"));
        benchmark::DoNotOptimize(r.Version);
    }
    state.counters["bytes"] = text.size();
}
BENCHMARK(BM_LoadCurrentDxt)->Unit(benchmark::kMicrosecond);

void BM_LoadResavedOldDxt(benchmark::State &state) {
    const QByteArray text = ResavedOldDxt();
    const auto defs = TFieldDefinitions::Current();
    for (auto _ : state) {
        TZanDatRecord r(defs);
        r.LoadDatFromBytes(text, QStringLiteral("Osprey.dxt"));
        benchmark::DoNotOptimize(r.Version);
    }
    state.counters["bytes"] = text.size();
}
BENCHMARK(BM_LoadResavedOldDxt)->Unit(benchmark::kMicrosecond);

void BM_LoadMigratedDxt(benchmark::State &state) {
    const QByteArray text = ExampleBytes("Osprey_2019.dxt");
    const auto defs = TFieldDefinitions::Current();
    for (auto _ : state) {
        TZanDatRecord r(defs);
        r.LoadDatFromBytes(text, QStringLiteral("Osprey_2019.dxt"));
        benchmark::DoNotOptimize(r.Version);
    }
    state.counters["bytes"] = text.size();
}
BENCHMARK(BM_LoadMigratedDxt)->Unit(benchmark::kMicrosecond);

// The 2019 example against its current-version form, loaded in turns in one
// run; "ratio" is the migrated load over the current load (bar: 2.0). Each
// load builds its record, as opening a file does.
void BM_MigratedAgainstCurrentLoad(benchmark::State &state) {
    const QByteArray old = ExampleBytes("Osprey_2019.dxt");
    const QByteArray current = ResavedOldDxt();
    const auto defs = TFieldDefinitions::Current();
    MeasureAgainstFloor(
        state, "migrated",
        [&] {
            TZanDatRecord r(defs);
            r.LoadDatFromBytes(old, QStringLiteral("Osprey_2019.dxt"));
            benchmark::DoNotOptimize(r.Version);
        },
        "current",
        [&] {
            TZanDatRecord r(defs);
            r.LoadDatFromBytes(current, QStringLiteral("Osprey.dxt"));
            benchmark::DoNotOptimize(r.Version);
        });
}
BENCHMARK(BM_MigratedAgainstCurrentLoad)->Unit(benchmark::kMicrosecond);

void BM_ImportDat(benchmark::State &state) {
    const QByteArray text = ExampleBytes("Petrel.dat");
    const auto defs = TFieldDefinitions::Current();
    for (auto _ : state) {
        TZanDatRecord r(defs);
        r.LoadDat_Legacy(text, QStringLiteral("Petrel.dat"));
        benchmark::DoNotOptimize(r.Version);
    }
    state.counters["bytes"] = text.size();
}
BENCHMARK(BM_ImportDat)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
