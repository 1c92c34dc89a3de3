/*
 * Tests of TDataSet aggregate columns. A sum() expression is parsed when AddAggregate is called,
 * the column names in it are resolved when the value is first read, and the value then follows
 * only posted rows that the current filter shows. Two fixtures supply the data: the ballast table
 * from the shared support header and the tank table built here, whose weighted means divide one
 * sum by another. Parameterised suites check the expression arithmetic and the parse error
 * messages case by case. Every test adds its aggregates before CreateDataSet and reads them only
 * after rows are posted.
 */
#include "dataset_support.h"

using namespace dstest;

namespace {

// The tank inventory with its weighted means.
std::unique_ptr<TDataSet> MakeTanks() {
    // Both aggregates must be added before CreateDataSet, while the dataset is still closed; after
    // that no column can be defined.
    auto ds = std::make_unique<TDataSet>(QStringLiteral("Cldtank"));
    ds->AddColumn("InvItemId", TColumnType::WideString, 30);
    ds->AddCeilingColumn("SG").SetScale(4);
    ds->AddCeilingColumn("ConditionM").SetScale(0);
    ds->AddCeilingColumn("LCG").SetScale(2);
    // The trailing "+0" keeps an empty table at zero instead of null, the same form the ballast
    // totals use.
    ds->AddAggregate("WeightM", "sum(ConditionM*SG)+0");
    // The denominator repeats WeightM's expression instead of naming WeightM, because a sum()
    // argument may only refer to stored, calculated or internal columns.
    ds->AddAggregate("tLCGm", "sum(ConditionM*SG*LCG)/(sum(ConditionM*SG)+0)");
    ds->CreateDataSet();
    return ds;
}

// Appends and posts one tank row, so any aggregate read afterwards already counts it.
void AddTank(TDataSet &ds, const QString &id, double sg, double content, double lcg) {
    ds.Append();
    ds.FieldByName("InvItemId").SetAsString(id);
    ds.FieldByName("SG").SetAsFloat(sg);
    ds.FieldByName("ConditionM").SetAsFloat(content);
    ds.FieldByName("LCG").SetAsFloat(lcg);
    ds.Post();
}

// TotalF weighs each row by 1/2*Kind*Kind - 3/2*Kind + 1, which is 1 for Kind 0 and 0 for Kinds 1
// and 2. So Keel and Trim give 1000 + 50 = 1050, and Water and Lead count only in TotalM and
// TotalN.
TEST(DataSetAggregates, BallastTotalsSplitTheWeightsByKind) {
    auto ds = MakeBallast();
    AddBallast(*ds, "Keel", 0, 1000);
    AddBallast(*ds, "Trim", 0, 50);
    AddBallast(*ds, "Water", 1, 200);
    AddBallast(*ds, "Lead", 2, 30);
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalF"), 1050);
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalM"), 200);
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalN"), 30);
}

TEST(DataSetAggregates, AnEmptyTableGivesZeroEvenForWeightedMeans) {
    auto ballast = MakeBallast();
    auto tanks = MakeTanks();
    EXPECT_EQ(ballast->FieldByName("TotalF").Value(), R(0));
    EXPECT_EQ(tanks->FieldByName("tLCGm").Value(), R(0));
    // rows without weight divide by zero as well
    AddTank(*tanks, "Fuel", 0.84, 0, 3.5);
    // The numerator and the denominator are both 0 * 0.84 = 0, and a division by zero yields 0
    // rather than an error or NaN.
    EXPECT_EQ(tanks->FieldByName("tLCGm").Value(), R(0));
}

TEST(DataSetAggregates, WeightedMeansWeighEachRow) {
    auto ds = MakeTanks();
    AddTank(*ds, "Water", 1.0, 100, 2.0);
    AddTank(*ds, "Fuel", 0.84, 50, 5.0);
    // w = 100 + 42 = 142. The moment sum is 200 + 210 = 410, so tLCGm is 410 / 142, about 2.887.
    const double w = 100 * 1.0 + 50 * 0.84;
    EXPECT_DOUBLE_EQ(Agg(*ds, "WeightM"), w);
    EXPECT_DOUBLE_EQ(Agg(*ds, "tLCGm"), (100 * 1.0 * 2.0 + 50 * 0.84 * 5.0) / w);
}

TEST(DataSetAggregates, OnlyRowsTheFilterShowsCount) {
    auto ds = MakeBallast();
    AddBallast(*ds, "Keel", 0, 1000);
    AddBallast(*ds, "Water", 1, 200);
    AddBallast(*ds, "Lead", 2, 30);
    // Only Kinds 1 and 2 stay visible, so the Kind 0 keel row drops out of TotalF until the filter
    // is switched off again.
    ds->SetFilter(TDataSet::ColumnValueIn("Kind", {I(1), I(2)}));
    ds->SetFiltered(true);
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalF"), 0);
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalM"), 200);
    ds->SetFiltered(false);
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalF"), 1000);
}

TEST(DataSetAggregates, ValuesFollowPostedDataOnly) {
    auto ds = MakeBallast();
    AddBallast(*ds, "Keel", 0, 1000);

    ds->Edit(); // first evaluated during the edit
    ds->FieldByName("Weight").SetAsFloat(900);
    // The summary still reads the stored 1000, because the unposted 900 lives only in the edit
    // buffer.
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalF"), 1000) << "the edit counts once posted";
    ds->Post();
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalF"), 900);

    // Append leaves the new row in insert state; its weight of 5 counts only once Post stores it.
    ds->Append();
    ds->FieldByName("Weight").SetAsFloat(5);
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalF"), 900) << "a row being inserted does not count";
    ds->FieldByName("InvItemId").SetAsString("Trim");
    ds->Post();
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalF"), 905);

    // Delete removes the current row, which is the Trim row just posted, so the total falls back
    // to 900.
    ds->Delete();
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalF"), 900);
    // The shared ballast fixture evidently logs every row, so cancelling the updates drops even
    // the keel row and leaves nothing to sum.
    ds->CancelUpdates();
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalF"), 0);
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalF"), 0);
    AddBallast(*ds, "Keel", 0, 10);
    // EmptyDataSet removes the freshly added row, and the total returns to 0.
    ds->EmptyDataSet();
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalF"), 0);
}

// One arithmetic case: an aggregate expression and its expected value over the three fixed rows
// below.
struct TExprCase {
    const char *expression;
    double expected;
};

// Prints only the expression, so a failing case is named by its formula in the test output.
void PrintTo(const TExprCase &c, std::ostream *os) { *os << c.expression; }

class DataSetAggregatesArithmetic : public ::testing::TestWithParam<TExprCase> {};

// Rows A/B: (2, 10), (null, 20), (4, null); Flag true, false, true.
TEST_P(DataSetAggregatesArithmetic, EvaluatesWithTheUsualRules) {
    TDataSet ds;
    ds.AddColumn("A", TColumnType::Float);
    ds.AddColumn("B", TColumnType::Integer);
    ds.AddColumn("Flag", TColumnType::Boolean);
    TAggregateColumn &agg = ds.AddAggregate("X", GetParam().expression);
    ds.CreateDataSet();
    // TFieldValue() is a null cell, so each of A and B holds one null. Flag is boolean and sums as
    // 1 or 0.
    const TFieldValue rows[3][3] = {{R(2), I(10), TFieldValue::Boolean(true)},
                                    {TFieldValue(), I(20), TFieldValue::Boolean(false)},
                                    {R(4), TFieldValue(), TFieldValue::Boolean(true)}};
    for (const auto &row : rows) {
        ds.Append();
        for (int c = 0; c < 3; ++c)
            ds.Fields(c).SetValue(row[c]);
        ds.Post();
    }
    EXPECT_DOUBLE_EQ(agg.AsFloat(), GetParam().expected) << GetParam().expression;
}

// Sample traces: sum(a*b) = 2*10 + 0 + 0 = 20, because a product with a null adds nothing and
// names match regardless of case. sum(.5) adds 0.5 once per row, giving 1.5, and 1e1 brings it to
// 11.5. sum(B/A) = 10/2 = 5. "8/4/2" and "2-3-4" show left associativity, and "--sum(A)" shows
// nested unary minus.
INSTANTIATE_TEST_SUITE_P(Cases, DataSetAggregatesArithmetic,
                         ::testing::Values(TExprCase{"sum(A)", 6}, TExprCase{"sum(B)", 30},
                                           TExprCase{"sum(a*b)", 20}, TExprCase{"SUM(A)+sum(B)*2", 66},
                                           TExprCase{"sum(A) - 2*3 + -sum(B)/2", -15},
                                           TExprCase{"(sum(A) - 2)*3", 12}, TExprCase{"sum(Flag)", 2},
                                           TExprCase{"sum(Flag*B)", 10}, TExprCase{"sum(.5)+1e1", 11.5},
                                           TExprCase{"sum(B/A)", 5}, TExprCase{"sum(A)/0", 0},
                                           TExprCase{"8/4/2", 1}, TExprCase{"2-3-4", -5},
                                           TExprCase{"--sum(A)", 6}));

// A malformed expression together with the text expected between "Aggregate 'Total': " and the
// quoted expression in the error.
struct TErrorCase {
    const char *expression;
    const char *message;
};

void PrintTo(const TErrorCase &c, std::ostream *os) { *os << "'" << c.expression << "'"; }

class DataSetAggregatesErrors : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(DataSetAggregatesErrors, AMalformedExpressionIsRefusedWhenAdded) {
    TDataSet ds;
    ds.AddColumn("Weight", TColumnType::Float);
    // ErrorOf runs the lambda and returns the message it raised, or an empty string when it raised
    // none.
    const QString error = ErrorOf([&] { ds.AddAggregate("Total", GetParam().expression); });
    EXPECT_EQ(error, QStringLiteral("Aggregate 'Total': %1 in \"%2\"")
                         .arg(QLatin1String(GetParam().message), QLatin1String(GetParam().expression)));
    // A refused expression adds no column, so the name stays free.
    EXPECT_EQ(ds.FindField("Total"), nullptr);
}

// Positions count from 1. "sum(Weight" has 10 characters, so the missing ')' is reported at 11,
// one past the end, and an empty expression reports its end at position 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetAggregatesErrors,
    ::testing::Values(TErrorCase{"sum(Weight", "')' expected at position 11"},
                      TErrorCase{"Weight + 1", "column 'Weight' outside sum() at position 1"},
                      TErrorCase{"sum(sum(Weight))", "sum() inside sum() at position 5"},
                      TErrorCase{"avg(Weight)", "unknown function 'avg' at position 1"},
                      TErrorCase{"sum(Weight) 3", "unexpected '3' at position 13"},
                      TErrorCase{"sum(Weight * )", "unexpected ')' at position 14"},
                      TErrorCase{"sum(Weight) +", "unexpected end of expression at position 14"},
                      TErrorCase{"sum(Weight # 2)", "')' expected at position 12"},
                      TErrorCase{"sum(W) # 2", "unexpected '#' at position 8"},
                      TErrorCase{"", "unexpected end of expression at position 1"}));

// The parser accepts the misspelled name because column names are looked up only when the value is
// first read.
TEST(DataSetAggregates, AnUnknownColumnIsReportedWhenFirstEvaluated) {
    TDataSet ds;
    ds.AddColumn("Weight", TColumnType::Float);
    TAggregateColumn &agg = ds.AddAggregate("Total", "sum(Weight) + sum(Wieght)");
    ds.CreateDataSet();
    // Position 19 is where "Wieght" starts: "sum(Weight)" takes 11 characters, then " + " and
    // "sum(" follow.
    EXPECT_EQ(ErrorOf([&] { agg.Value(); }),
              "Aggregate 'Total': unknown column 'Wieght' at position 19 in \"sum(Weight) + sum(Wieght)\"");
}

// Calculated and internal columns are filled by OnCalcFields for each row before the sum reads
// them.
TEST(DataSetAggregates, CalculatedAndInternalColumnsCountPerRow) {
    TDataSet ds;
    ds.AddColumn("Kind", TColumnType::Word);
    ds.AddColumn("WeightM", TColumnType::Float);
    ds.AddColumn("Deductible", TColumnType::Byte, 0, TColumnKind::InternalCalc);
    ds.AddColumn("Half", TColumnType::Float, 0, TColumnKind::Calculated);
    ds.OnCalcFields = [](const TDataSet &d) {
        d.FieldByName("Deductible").SetAsInteger(d.FieldByName("Kind").AsInteger() == 8 ? 1 : 0);
        d.FieldByName("Half").SetAsFloat(d.FieldByName("WeightM").AsFloat() / 2);
    };
    TAggregateColumn &deductible = ds.AddAggregate("TotalM", "sum(WeightM*Deductible)+0");
    TAggregateColumn &half = ds.AddAggregate("Halves", "sum(Half)");
    ds.CreateDataSet();
    for (auto [kind, weight] : {std::pair{8, 10.0}, std::pair{1, 20.0}, std::pair{8, 30.0}}) {
        ds.Append();
        ds.FieldByName("Kind").SetAsInteger(kind);
        ds.FieldByName("WeightM").SetAsFloat(weight);
        ds.Post();
    }
    // Deductible is 1 only for Kind 8, so TotalM = 10 + 30 = 40. Half gives 5 + 10 + 15 = 30.
    EXPECT_DOUBLE_EQ(deductible.AsFloat(), 40);
    EXPECT_DOUBLE_EQ(half.AsFloat(), 30);
}

TEST(DataSetAggregates, TheCalculationHandlerReadsPostedSummaries) {
    TDataSet ds;
    TDataColumn &weight = ds.AddColumn("Weight", TColumnType::Float);
    TDataColumn &share = ds.AddColumn("Share", TColumnType::Float, 0, TColumnKind::Calculated);
    TAggregateColumn &total = ds.AddAggregate("Total", "sum(Weight)");
    // The handler divides by the aggregate, so the aggregate must already be readable while
    // OnCalcFields runs during an edit.
    ds.OnCalcFields = [&](const TDataSet &) { share.SetAsFloat(weight.AsFloat() / total.AsFloat()); };
    ds.CreateDataSet();
    for (double w : {100.0, 300.0}) {
        ds.Append();
        weight.SetAsFloat(w);
        ds.Post();
    }
    ds.Last();
    ds.Edit();
    weight.SetAsFloat(500); // the summary is first evaluated within this calculation
    // Only 100 + 300 = 400 is posted, so the edited row's share is 500 / 400 = 1.25.
    EXPECT_DOUBLE_EQ(share.AsFloat(), 500.0 / 400.0);
    ds.Post();
    // After the post the total is 100 + 500 = 600, and every row's calculated share is computed
    // again.
    EXPECT_DOUBLE_EQ(share.AsFloat(), 500.0 / 600.0);
    EXPECT_DOUBLE_EQ(ds.CellValue(0, share.Index()).real(), 100.0 / 600.0) << "other rows follow the post";
}

TEST(DataSetAggregates, InactiveAggregatesAreNullAndActiveOnesFormatTheirText) {
    auto ds = MakeBallast();
    AddBallast(*ds, "Keel", 0, 1234);
    auto &agg = static_cast<TAggregateColumn &>(ds->FieldByName("TotalF"));
    // "###,##0" groups thousands with the locale's separator, and the text after the digits is
    // copied as it stands.
    agg.SetDisplayFormat("###,##0 kg");
    TLocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(agg.DisplayText(), "1,234 kg");
    EXPECT_EQ(agg.Expression(), "sum(Weight * (1/2*Kind*Kind -3/2*Kind + 1))+0");
    // An aggregate column refuses writes with the same message as a read-only column.
    EXPECT_EQ(ErrorOf([&] { agg.SetAsFloat(1); }), "Field 'TotalF' cannot be modified");
    // A deactivated aggregate reads as null rather than as its last value.
    agg.SetActive(false);
    EXPECT_TRUE(agg.IsNull());
    // Once the dataset is closed, even an active aggregate reads as null.
    ds->Close();
    agg.SetActive(true);
    EXPECT_TRUE(agg.IsNull()) << "a closed dataset has no summary";
}

} // namespace
