// Cost of the measurement sheet of the example yacht, against its floor in the
// same run: a bare libxslt apply (xsltApplyStylesheet + xsltSaveResultToString)
// of the same compiled stylesheet to the same print document.
//
// Bars (counter "ratio"): the transform through the project's wrapper at most
// 1.2 times the bare apply; the whole sheet from a loaded record (print
// document, transform, text) at most 2.5 times.

#include "record/dat_record.h"
#include "reports/report_builder.h"

#include "bench_support.h"

#include <libxml/tree.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <benchmark/benchmark.h>

namespace {

// The bare processor: apply and serialise, nothing else.
int BareApply(xsltStylesheetPtr style, xmlDocPtr input) {
    xmlDocPtr result = xsltApplyStylesheet(style, input, nullptr);
    xmlChar *buf = nullptr;
    int len = 0;
    xsltSaveResultToString(&buf, &len, result, style);
    benchmark::DoNotOptimize(buf);
    xmlFree(buf);
    xmlFreeDoc(result);
    return len;
}

struct Sheet {
    TZanDatRecord record;
    xml::Document input;
    std::shared_ptr<const xml::Stylesheet> stylesheet;
    Sheet() {
        record.LoadDatFromBytes(ExampleBytes("Aurora.dxt"), QStringLiteral("Aurora.dxt"));
        input = reports::MeasurementSheetDocument(record, reports::TReportSeparators{});
        stylesheet = reports::ReportStylesheet(TZANXMLResourceEnum::xsl_PrintDxt);
    }
};

void BM_TransformAgainstBareApply(benchmark::State &state) {
    Sheet s;
    qsizetype bytes = 0;
    int bareBytes = 0;
    MeasureAgainstFloor(
        state, "wrapper",
        [&] {
            bytes = reports::TransformReport(TZANXMLResourceEnum::xsl_PrintDxt, s.input).size();
            benchmark::DoNotOptimize(bytes);
        },
        "bare", [&] { bareBytes = BareApply(s.stylesheet->raw(), s.input.raw()); });
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["bare_bytes"] = bareBytes;
}
BENCHMARK(BM_TransformAgainstBareApply)->Unit(benchmark::kMicrosecond);

void BM_WholeSheetAgainstBareApply(benchmark::State &state) {
    Sheet s;
    const QLocale locale = QLocale::c();
    qsizetype chars = 0;
    MeasureAgainstFloor(
        state, "sheet",
        [&] {
            chars = reports::MeasurementSheetHTML(s.record, locale).size();
            benchmark::DoNotOptimize(chars);
        },
        "bare", [&] { BareApply(s.stylesheet->raw(), s.input.raw()); });
    state.counters["chars"] = static_cast<double>(chars);
}
BENCHMARK(BM_WholeSheetAgainstBareApply)->Unit(benchmark::kMicrosecond);

void BM_SailList(benchmark::State &state) {
    TZanDatRecord r;
    r.LoadDatFromBytes(ExampleBytes("Aurora.dxt"), QStringLiteral("Aurora.dxt"));
    const QLocale locale = QLocale::c();
    for (auto _ : state)
        benchmark::DoNotOptimize(reports::SailListHTML(r, locale).size());
}
BENCHMARK(BM_SailList)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
