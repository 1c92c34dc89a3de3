// Reading rows in place: ReadRows, TRowRead and the grid cells see what a grid
// shows and leave the cursor, the state and a pending edit as they were.
#include "dataset_support.h"

#include <functional>

using namespace dstest;

namespace {

// What a reader could disturb: cursor, state, edit buffer and change log.
struct TSnapshot {
    TDataSetState State;
    int RecNo;
    bool Bof, Eof, Modified;
    int RecordCount, ViewCount, ChangeCount;
    QStringList Ids, Weights;

    static TSnapshot Of(const TDataSet &ds) {
        return {ds.State(),        ds.RecNo(),       ds.Bof(),         ds.Eof(),
                ds.Modified(),     ds.RecordCount(), ds.ViewCount(),   ds.ChangeCount(),
                ColumnTexts(ds, "InvItemId"),        ColumnTexts(ds, "Weight")};
    }
    // The defaulted comparison checks every field, including both column lists, so any cursor,
    // state, edit or change-log difference makes the test fail.
    bool operator==(const TSnapshot &) const = default;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a snapshot when an
// equality check fails.
void PrintTo(const TSnapshot &s, std::ostream *os) {
    *os << "state " << static_cast<int>(s.State) << " recno " << s.RecNo << " bof " << s.Bof << " eof " << s.Eof
        << " modified " << s.Modified << " records " << s.RecordCount << "/" << s.ViewCount << " changes "
        << s.ChangeCount << " ids " << s.Ids.join(',').toStdString() << " weights "
        << s.Weights.join(',').toStdString();
}

// Three posted rows A, B, C and one pending change of the kind the case names.
enum class TPending { None, EditOfB, InsertBeforeB, AppendUntouched };

std::unique_ptr<TDataSet> BallastWith(TPending pending) {
    auto ds = MakeBallast();
    AddBallast(*ds, "A", 0, 10, 1);
    AddBallast(*ds, "B", 1, 20, 2);
    AddBallast(*ds, "C", 2, 30, 3);
    // RecNo counts from 1, so the cursor is on B, view row 1.
    ds->SetRecNo(2);
    switch (pending) {
    case TPending::None: break;
    case TPending::EditOfB:
        ds->Edit();
        ds->FieldByName("Weight").SetAsFloat(25);
        break;
    case TPending::InsertBeforeB:
        ds->Insert();
        // Insert places the new row before B, so the new row is view row 1 and B moves to row 2.
        ds->FieldByName("Weight").SetAsFloat(5); // no id yet: a post would fail
        break;
    // The appended row becomes view row 3 with every column null, which is why that case expects
    // empty id and weight texts.
    case TPending::AppendUntouched: ds->Append(); break;
    }
    return ds;
}

struct TReadCase {
    const char *Name;
    TPending Pending;
    QStringList Ids;     // what a walk reads, in view order
    QStringList Weights;
    int Position;        // 0-based view row of the cursor
    // Aggregates sum posted values only: TotalF counts fixed ballast (a new row
    // without kind would count), TotalM the movable B (its pending weight would count).
    double TotalF, TotalM;
};

class DataSetReads : public ::testing::TestWithParam<TReadCase> {};

TEST_P(DataSetReads, AWalkSeesWhatAGridShowsAndDisturbsNothing) {
    const TReadCase &c = GetParam();
    auto ds = BallastWith(c.Pending);
    TRecorder recorder;
    ds->AddObserver(&recorder);
    const TSnapshot before = TSnapshot::Of(*ds);

    // The walk goes through a const reference to show that reading needs no mutable access.
    const TDataSet &reader = *ds;
    QStringList ids, weights;
    std::vector<int> rows;
    reader.ReadRows([&](int row) {
        rows.push_back(row);
        EXPECT_TRUE(reader.Reading());
        // During the walk, columns read the visited row, not the cursor row.
        EXPECT_EQ(reader.ReadingRow(), row);
        ids << reader.FieldByName("InvItemId").AsString();
        const TFieldValue w = reader.FieldByName("Weight").Value();
        // A null weight is recorded as an empty string, so the untouched append compares equal to
        // "".
        weights << (w.isNull() ? QString() : w.debugText());
    });
    EXPECT_EQ(ids, c.Ids);
    EXPECT_EQ(weights, c.Weights);
    // The callback runs once per view row, including a pending new row.
    EXPECT_EQ(static_cast<int>(rows.size()), ds->ViewCount());
    EXPECT_FALSE(reader.Reading());
    EXPECT_EQ(reader.ReadingRow(), c.Position) << "outside a read the columns read the current row";
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalF"), c.TotalF);
    EXPECT_DOUBLE_EQ(Agg(*ds, "TotalM"), c.TotalM);

    // Both the state and the observer log must be unchanged: the walk neither moves the cursor nor
    // posts the pending change.
    EXPECT_EQ(TSnapshot::Of(*ds), before);
    EXPECT_TRUE(recorder.Events.isEmpty()) << recorder.Events.join(", ").toStdString();

    // and the pending change still ends the way it would have
    if (c.Pending == TPending::EditOfB) {
        ds->Post();
        EXPECT_EQ(ColumnTexts(*ds, "Weight"), (QStringList{"10", "25", "30"}));
    }
    if (c.Pending == TPending::InsertBeforeB) {
        // The insert was only read, never given an id, so its post still fails.
        EXPECT_EQ(ErrorOf([&] { ds->Post(); }), "Field 'Id' must have a value");
    }
    ds->RemoveObserver(&recorder);
}

INSTANTIATE_TEST_SUITE_P(
    Pending, DataSetReads,
    ::testing::Values(
        TReadCase{"browsing", TPending::None, {"A", "B", "C"}, {"10", "20", "30"}, 1, 10, 20},
        TReadCase{"edit", TPending::EditOfB, {"A", "B", "C"}, {"10", "25", "30"}, 1, 10, 20},
        TReadCase{"insert", TPending::InsertBeforeB, {"A", "", "B", "C"}, {"10", "5", "20", "30"}, 1, 10, 20},
        TReadCase{"untouched append", TPending::AppendUntouched, {"A", "B", "C", ""}, {"10", "20", "30", ""}, 3,
                  10, 20}),
    [](const auto &info) {
        // Spaces become underscores because gtest parameter names may contain only letters, digits
        // and underscores.
        QString name = QString::fromLatin1(info.param.Name);
        name.replace(' ', '_');
        return name.toStdString();
    });

TEST(DataSetReadsRows, AWalkFollowsTheViewOrderAndFilter) {
    auto ds = BallastWith(TPending::None);
    // Ordered by weight, the rows are A 10, D 15, B 20 and C 30. The kind filter {0, 2} then drops
    // B, leaving A, D, C.
    ds->SetIndexFieldNames("Weight");
    AddBallast(*ds, "D", 0, 15);
    ds->SetFilter(TDataSet::ColumnValueIn("Kind", {I(0), I(2)}));
    ds->SetFiltered(true);
    QStringList ids;
    ds->ReadRows([&](int) { ids << ds->FieldByName("InvItemId").AsString(); });
    EXPECT_EQ(ids, (QStringList{"A", "D", "C"}));
}

TEST(DataSetReadsRows, ARowReadNestsAndNamesARowOutOfRange) {
    auto ds = BallastWith(TPending::EditOfB);
    TDataColumn &id = ds->FieldByName("InvItemId");
    {
        // A TRowRead holds its row only for its scope. When the inner read ends, the outer row 2
        // is read again; when both end, the columns read the current B.
        TRowRead outer(*ds, 2);
        EXPECT_EQ(id.AsString(), "C");
        {
            TRowRead inner(*ds, 0);
            EXPECT_EQ(id.AsString(), "A");
            EXPECT_EQ(ds->ReadingRow(), 0);
        }
        EXPECT_EQ(id.AsString(), "C") << "the outer row is read again";
    }
    EXPECT_EQ(id.AsString(), "B");
    EXPECT_EQ(ds->FieldByName("Weight").AsFloat(), 25) << "the current row still shows its pending value";
    // With three view rows, valid indices are 0 to 2, so both 3 and -1 are rejected with the row
    // count in the message.
    EXPECT_EQ(ErrorOf([&] { TRowRead read(*ds, 3); }), "Row 3 is out of range (3 rows)");
    EXPECT_EQ(ErrorOf([&] { TRowRead read(*ds, -1); }), "Row -1 is out of range (3 rows)");
    EXPECT_FALSE(ds->Reading()) << "a refused read leaves nothing behind";
}

// Everything that moves or changes the dataset is refused while a row is read,
// and the refusal leaves the pending edit as it was.
struct TRefusedCase {
    const char *Name;
    std::function<void(TDataSet &)> Act;
};

class DataSetReadsRefuse : public ::testing::TestWithParam<TRefusedCase> {};

TEST_P(DataSetReadsRefuse, MovingOrChangingWhileARowIsReadIsRefused) {
    auto ds = BallastWith(TPending::EditOfB);
    const TSnapshot before = TSnapshot::Of(*ds);
    const QString expected = "Dataset Cldballast cannot move or change while a row is being read";
    QString inWalk, inRowRead;
    // Each operation is tried twice: inside a walk at row 0 and inside a TRowRead of row 2. Both
    // attempts must give the same refusal.
    ds->ReadRows([&](int row) {
        if (row == 0)
            inWalk = ErrorOf([&] { GetParam().Act(*ds); });
    });
    {
        TRowRead read(*ds, 2);
        inRowRead = ErrorOf([&] { GetParam().Act(*ds); });
    }
    EXPECT_EQ(inWalk, expected);
    EXPECT_EQ(inRowRead, expected);
    // The pending edit of B to 25 must survive every refused operation.
    EXPECT_EQ(TSnapshot::Of(*ds), before);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, DataSetReadsRefuse,
    ::testing::Values(TRefusedCase{"First", [](TDataSet &d) { d.First(); }},
                      TRefusedCase{"Next", [](TDataSet &d) { d.Next(); }},
                      TRefusedCase{"SetRecNo", [](TDataSet &d) { d.SetRecNo(3); }},
                      TRefusedCase{"Post", [](TDataSet &d) { d.Post(); }},
                      TRefusedCase{"Cancel", [](TDataSet &d) { d.Cancel(); }},
                      TRefusedCase{"Append", [](TDataSet &d) { d.Append(); }},
                      TRefusedCase{"Delete", [](TDataSet &d) { d.Delete(); }},
                      TRefusedCase{"Write", [](TDataSet &d) { d.FieldByName("Weight").SetAsFloat(1); }},
                      TRefusedCase{"Locate", [](TDataSet &d) { d.Locate("InvItemId", {T("C")}); }},
                      TRefusedCase{"CancelUpdates", [](TDataSet &d) { d.CancelUpdates(); }},
                      TRefusedCase{"EmptyDataSet", [](TDataSet &d) { d.EmptyDataSet(); }},
                      TRefusedCase{"Close", [](TDataSet &d) { d.Close(); }}),
    [](const auto &info) { return std::string(info.param.Name); });

// A sail table: a calculated area from the row's own values and an internal
// calculated mean luff.
struct TCalcTable {
    TDataSet ds{QStringLiteral("Cldjib")};
    int runs = 0;
    TCalcTable() {
        ds.AddColumn("Code", TColumnType::WideString, 10);
        ds.AddCeilingColumn("Luff").SetScale(2);
        ds.AddCeilingColumn("Foot").SetScale(2);
        ds.AddCeilingColumn("Half", TColumnKind::InternalCalc).SetScale(2);
        ds.AddColumn("Area", TColumnType::Float, 0, TColumnKind::Calculated);
        ds.OnCalcFields = [this](const TDataSet &d) {
            ++runs;
            EXPECT_EQ(d.State(), TDataSetState::CalcFields);
            d.FieldByName("Half").SetAsFloat(d.FieldByName("Luff").AsFloat() / 2);
            d.FieldByName("Area").SetAsFloat(d.FieldByName("Luff").AsFloat() * d.FieldByName("Foot").AsFloat() / 2);
        };
        ds.CreateDataSet();
        for (double luff : {10.0, 20.0}) {
            ds.Append();
            ds.FieldByName("Code").SetAsString(QStringLiteral("J%1").arg(luff));
            ds.FieldByName("Luff").SetAsFloat(luff);
            ds.FieldByName("Foot").SetAsFloat(4);
            ds.Post();
        }
    }
};

TEST(DataSetReadsCalc, ARowReadIsCalculatedFromItsOwnValuesWithoutStoringAnything) {
    TCalcTable t;
    t.ds.SetAutoCalcFields(false); // the row in edit is calculated only by its post
    t.ds.First();
    t.ds.Edit();
    t.ds.FieldByName("Luff").SetAsFloat(12);
    // Row 0 is in Edit with Luff 12, and automatic calculation is off, so nothing has stored a new
    // Half yet.
    const int area = t.ds.FieldByName("Area").Index(), half = t.ds.FieldByName("Half").Index();

    std::vector<double> areas, halves;
    t.ds.ReadRows([&](int row) {
        areas.push_back(t.ds.FieldByName("Area").AsFloat());
        halves.push_back(t.ds.CellValue(row, half).real());
    });
    // Row 0 is calculated from its pending Luff: 12 × 4 / 2 = 24. Row 1 gives 20 × 4 / 2 = 40.
    EXPECT_EQ(areas, (std::vector<double>{24, 40})) << "the row in edit is calculated from its pending values";
    // Half keeps the stored 10 / 2 = 5 and 20 / 2 = 10, even though the pending Luff 12 would give
    // 6.
    EXPECT_EQ(halves, (std::vector<double>{5, 10})) << "a read stores no internal calculated value";
    EXPECT_EQ(t.ds.State(), TDataSetState::Edit);
    EXPECT_TRUE(t.ds.Modified());
    EXPECT_EQ(t.ds.CellValue(0, area).real(), 24);

    t.ds.Post();
    // Only the post stores Half = 12 / 2 = 6.
    EXPECT_EQ(t.ds.CellValue(0, half).real(), 6) << "the post stores it";
}

TEST(DataSetReadsCalc, TheCalculationHandlerCannotMoveTheDataSet) {
    TDataSet ds(QStringLiteral("Cldmain"));
    ds.AddColumn("A", TColumnType::Integer);
    ds.AddColumn("Twice", TColumnType::Integer, 0, TColumnKind::Calculated);
    bool moving = false;
    QString refused;
    // The handler runs for a row read by CellValue and tries to move the dataset during that read.
    ds.OnCalcFields = [&](const TDataSet &d) {
        if (moving)
            refused = ErrorOf([&] { ds.Last(); });
        d.FieldByName("Twice").SetAsInteger(2 * d.FieldByName("A").AsInteger());
    };
    ds.CreateDataSet();
    for (int a : {1, 2}) {
        ds.Append();
        ds.FieldByName("A").SetAsInteger(a);
        ds.Post();
    }
    ds.First();
    moving = true;
    // Reading row 1 runs the handler with A = 2, which gives Twice = 4. The refused Last leaves
    // the cursor on row 1 and the state in Browse.
    EXPECT_EQ(ds.CellValue(1, 1).integer(), 4);
    EXPECT_EQ(refused, "Dataset Cldmain cannot move or change while a row is being read");
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
}

} // namespace
