// Cost of one yacht: building a record, loading the example data file,
// saving it and writing its print document.

#include "record/dat_record.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

namespace {

void BM_BuildRecord(benchmark::State &state) {
    const auto defs = TFieldDefinitions::Current();
    for (auto _ : state) {
        TZanDatRecord r(defs);
        benchmark::DoNotOptimize(r.FieldCount());
    }
}
BENCHMARK(BM_BuildRecord)->Unit(benchmark::kMicrosecond);

void BM_LoadExample(benchmark::State &state) {
    const QByteArray text = ExampleBytes("Aurora.dxt");
    const auto defs = TFieldDefinitions::Current();
    for (auto _ : state) {
        TZanDatRecord r(defs);
        r.LoadDatFromBytes(text, QStringLiteral("Aurora.dxt"));
        benchmark::DoNotOptimize(r.Version);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_LoadExample)->Unit(benchmark::kMicrosecond);

void BM_SaveExample(benchmark::State &state) {
    TZanDatRecord r;
    r.LoadDatFromBytes(ExampleBytes("Aurora.dxt"), QStringLiteral("Aurora.dxt"));
    for (auto _ : state) {
        r.SaveToXML();
        benchmark::DoNotOptimize(r.xmlDat.toBytes().size());
    }
}
BENCHMARK(BM_SaveExample)->Unit(benchmark::kMicrosecond);

void BM_PrintDocument(benchmark::State &state) {
    TZanDatRecord r;
    r.LoadDatFromBytes(ExampleBytes("Aurora.dxt"), QStringLiteral("Aurora.dxt"));
    for (auto _ : state) {
        xml::Document doc = xml::Document::create(QStringLiteral("ZAN"));
        r.SaveToPrintXML(doc.root().appendChild("INPUT"),
                         prxIncludePrivateData | prxIncludePerformanceFeatureOptions | prxExcludeNullFields);
        benchmark::DoNotOptimize(doc.raw());
    }
}
BENCHMARK(BM_PrintDocument)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
