// Cost of the in-memory tables: defining a table of ~20 columns, loading a few
// dozen rows into it, and reading its summaries.

#include "dataset/dataset.h"

#include <benchmark/benchmark.h>

namespace {

// Columns of Define's table: 0 to 2 named, 3 to 18 the ceiling columns R3 to R18, 19 Description.
constexpr int kColumns = 20;

// Builds the benchmark table, with every column and both aggregates added before CreateDataSet;
// the aggregates read R3, R4 and the calculated Deductible.
std::unique_ptr<TDataSet> Define() {
    auto ds = std::make_unique<TDataSet>(QStringLiteral("Cldsolid"));
    ds->AddColumn(QStringLiteral("InvItemId"), TColumnType::WideString, 30).SetRequired(true);
    ds->AddColumn(QStringLiteral("Kind"), TColumnType::Word);
    ds->AddColumn(QStringLiteral("Deductible"), TColumnType::Byte, 0, TColumnKind::InternalCalc);
    for (int i = 3; i < kColumns - 1; ++i)
        ds->AddCeilingColumn(QStringLiteral("R%1").arg(i)).SetScale(2);
    ds->AddColumn(QStringLiteral("Description"), TColumnType::WideString, 200);
    ds->AddAggregate(QStringLiteral("TotalM"), QStringLiteral("sum(R3*Deductible)+0"));
    ds->AddAggregate(QStringLiteral("tLCGm"), QStringLiteral("sum(R3*Deductible*R4)/(sum(R3*Deductible)+0)"));
    // Deductible is 1 only where Kind is 8; with Load's Kind of r % 10, rows 8, 18, 28 and 38 of
    // 40 count in the sums.
    ds->OnCalcFields = [](const TDataSet &d) {
        d.Fields(2).SetAsInteger(d.Fields(1).AsInteger() == 8 ? 1 : 0);
    };
    ds->CreateDataSet();
    return ds;
}

// Appends rows with change logging, automatic calculated fields and controls switched off, and
// restores all three afterwards in reverse order.
void Load(TDataSet &ds, int rows) {
    ds.SetLogChanges(false);
    ds.SetAutoCalcFields(false);
    ds.DisableControls();
    for (int r = 0; r < rows; ++r) {
        ds.Append();
        ds.Fields(0).SetAsString(QStringLiteral("Item"));
        ds.Fields(1).SetAsInteger(r % 10);
        // Each ceiling column gets r * 1.234 + c, so row 2, column 5 holds 7.468; Deductible and
        // Description are not written here.
        for (int c = 3; c < kColumns - 1; ++c)
            ds.Fields(c).SetAsFloat(r * 1.234 + c);
        ds.Post();
    }
    ds.EnableControls();
    ds.SetAutoCalcFields(true);
    ds.SetLogChanges(true);
}

void BM_DefineTable(benchmark::State &state) {
    for (auto _ : state) {
        auto ds = Define();
        benchmark::DoNotOptimize(ds.get());
    }
}
BENCHMARK(BM_DefineTable)->Unit(benchmark::kMicrosecond);

// The editor's one-row mirror of the record: one column per record field.
void BM_DefineRecordMirror(benchmark::State &state) {
    // Names are built outside the timed loop, so only defining the 323 columns and appending one
    // row is measured.
    QStringList names;
    for (int i = 0; i < 323; ++i)
        names << QStringLiteral("Field%1").arg(i);
    for (auto _ : state) {
        TDataSet ds(QStringLiteral("Cldmain"));
        for (const QString &name : names)
            ds.AddCeilingColumn(name);
        ds.CreateDataSet();
        ds.Append();
        benchmark::DoNotOptimize(ds.FieldByName(QStringLiteral("field200")).IsNull());
    }
}
BENCHMARK(BM_DefineRecordMirror)->Unit(benchmark::kMicrosecond);

void BM_DefineAndLoad(benchmark::State &state) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto ds = Define();
        Load(*ds, rows);
        benchmark::DoNotOptimize(ds->RecordCount());
    }
}
BENCHMARK(BM_DefineAndLoad)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_Aggregates(benchmark::State &state) {
    auto ds = Define();
    // The table is built and loaded once; each iteration times only the recalculation and the two
    // aggregate reads.
    Load(*ds, 40);
    TDataColumn &total = ds->FieldByName(QStringLiteral("TotalM"));
    TDataColumn &mean = ds->FieldByName(QStringLiteral("tLCGm"));
    for (auto _ : state) {
        ds->RefreshCalcFields(); // forces a new evaluation
        benchmark::DoNotOptimize(total.AsFloat() + mean.AsFloat());
    }
}
BENCHMARK(BM_Aggregates)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
