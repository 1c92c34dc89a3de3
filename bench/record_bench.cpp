// Cost of one yacht: building a record, loading the example data file,
// saving it and writing its print document.
//
// Loading and saving are also measured against their floors in the same run:
// the load against a bare parse of the same bytes, the save against a bare
// write of the same document, both straight through libxml2 (counter "ratio";
// bars: 1.5 each).

#include "record/dat_record.h"

#include "bench_support.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <benchmark/benchmark.h>

namespace {

// The options the record's parse uses; the floor parses the same way.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_BIG_LINES | XML_PARSE_COMPACT |
                              XML_PARSE_NOBLANKS;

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

// Loading the example into a record (built once; every load starts by
// emptying it) against xmlReadMemory + xmlFreeDoc of the same bytes.
void BM_LoadAgainstBareParse(benchmark::State &state) {
    const QByteArray text = ExampleBytes("Aurora.dxt");
    TZanDatRecord r;
    MeasureAgainstFloor(
        state, "load",
        [&] {
            r.LoadDatFromBytes(text, QStringLiteral("Aurora.dxt"));
            benchmark::DoNotOptimize(r.Version);
        },
        "parse",
        [&] {
            xmlDocPtr doc = xmlReadMemory(text.constData(), static_cast<int>(text.size()), nullptr, nullptr,
                                          kParseOptions);
            benchmark::DoNotOptimize(doc);
            xmlFreeDoc(doc);
        });
    state.counters["bytes"] = text.size();
}
BENCHMARK(BM_LoadAgainstBareParse)->Unit(benchmark::kMicrosecond);

void BM_SaveExample(benchmark::State &state) {
    TZanDatRecord r;
    r.LoadDatFromBytes(ExampleBytes("Aurora.dxt"), QStringLiteral("Aurora.dxt"));
    for (auto _ : state) {
        r.SaveToXML();
        benchmark::DoNotOptimize(r.xmlDat.toBytes().size());
    }
}
BENCHMARK(BM_SaveExample)->Unit(benchmark::kMicrosecond);

// Saving the loaded example (the record written into its document, and the
// document written out) against xmlDocDumpFormatMemoryEnc of the example as
// parsed.
void BM_SaveAgainstBareSave(benchmark::State &state) {
    const QByteArray text = ExampleBytes("Aurora.dxt");
    TZanDatRecord r;
    r.LoadDatFromBytes(text, QStringLiteral("Aurora.dxt"));
    xmlDocPtr parsed = xmlReadMemory(text.constData(), static_cast<int>(text.size()), nullptr, nullptr,
                                     kParseOptions);
    qsizetype savedBytes = 0;
    int bareBytes = 0;
    MeasureAgainstFloor(
        state, "save",
        [&] {
            r.SaveToXML();
            savedBytes = r.xmlDat.toBytes().size();
            benchmark::DoNotOptimize(savedBytes);
        },
        "dump",
        [&] {
            xmlChar *buf = nullptr;
            xmlDocDumpFormatMemoryEnc(parsed, &buf, &bareBytes, "UTF-8", 1);
            benchmark::DoNotOptimize(buf);
            xmlFree(buf);
        });
    xmlFreeDoc(parsed);
    state.counters["bytes"] = static_cast<double>(savedBytes);
    state.counters["bare_bytes"] = bareBytes;
}
BENCHMARK(BM_SaveAgainstBareSave)->Unit(benchmark::kMicrosecond);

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
