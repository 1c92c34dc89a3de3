// Cost of the field definitions: parsing the embedded document once per
// process, and building the field objects of one record from the parsed form.

#include "fields/custom_zan_record.h"
#include "fields/field_definitions.h"
#include "resources/resource_catalogue.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// Reads the embedded definitions document; TResourceDM::Instance() runs first so the resource path
// can be opened.
QByteArray EmbeddedDefinitionsText() {
    TResourceDM::Instance();  // registers the embedded resources
    QFile f(QStringLiteral(":/documents/DATFIELDS"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void BM_ParseDefinitionsDocument(benchmark::State &state) {
    // Bytes are read once outside the loop, so each iteration times only parsing text into an XML
    // document.
    const QByteArray text = EmbeddedDefinitionsText();
    for (auto _ : state) {
        xml::Document doc = xml::Document::parseText(text, "DatFields.xml");
        benchmark::DoNotOptimize(doc.root().raw());
    }
}
BENCHMARK(BM_ParseDefinitionsDocument)->Unit(benchmark::kMillisecond);

void BM_ParseDefinitions(benchmark::State &state) {
    // The document is parsed once; the loop times only turning the parsed form into field
    // definitions.
    const xml::Document doc = xml::Document::parseText(EmbeddedDefinitionsText(), "DatFields.xml");
    for (auto _ : state) {
        auto defs = TFieldDefinitions::Parse(doc);
        benchmark::DoNotOptimize(defs.get());
    }
}
BENCHMARK(BM_ParseDefinitions)->Unit(benchmark::kMillisecond);

void BM_BuildRecordFields(benchmark::State &state) {
    // The shared definitions are fetched once; each iteration times building and destroying one
    // record's field objects from them.
    const auto defs = TFieldDefinitions::Current();
    for (auto _ : state) {
        TCustomZanRecord record(defs);
        benchmark::DoNotOptimize(record.FieldCount());
    }
    state.counters["fields"] = defs->FieldCount();
}
BENCHMARK(BM_BuildRecordFields)->Unit(benchmark::kMicrosecond);

void BM_CurrentDefinitions(benchmark::State &state) {
    // A first call before the loop keeps any one-time work of Current out of the timed repeat
    // calls.
    TFieldDefinitions::Current();
    for (auto _ : state)
        benchmark::DoNotOptimize(TFieldDefinitions::Current().get());
}
BENCHMARK(BM_CurrentDefinitions)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
