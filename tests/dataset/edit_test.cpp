/*
 * Tests of the editing cycle. They check that Post refuses missing required values, that Cancel
 * restores or removes rows, and the order in which the handlers run. They also check read-only
 * refusal, Delete during an edit and the no-op cases. TSailTable adds a calculated column and an
 * internally calculated column, and those tests show when OnCalcFields runs and which values it
 * stores.
 */
#include "dataset_support.h"

using namespace dstest;

namespace {

TEST(DataSetEdit, PostRefusesANullRequiredColumnAndStaysInInsert) {
    auto ds = MakeBallast();
    ds->Append();
    ds->FieldByName("Weight").SetAsFloat(5);
    // The failed post keeps the row in Insert with its changes, so the caller can supply the id
    // and post again, as the next lines do.
    EXPECT_EQ(ErrorOf([&] { ds->Post(); }), "Field 'Id' must have a value");
    EXPECT_EQ(ds->State(), TDataSetState::Insert);
    EXPECT_TRUE(ds->Modified());
    ds->FieldByName("InvItemId").SetAsString("Keel");
    ds->Post();
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_FALSE(ds->Modified());
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST(DataSetEdit, CancelRestoresAnEditedRowAndRemovesANewOne) {
    auto ds = MakeBallast();
    AddBallast(*ds, "A", 0, 10);
    AddBallast(*ds, "B", 1, 20);
    ds->First();
    ds->Edit();
    ds->FieldByName("Weight").SetAsFloat(99);
    ds->FieldByName("InvItemId").SetAsString("Z");
    // Cancel drops both pending writes, so the row reads its posted values A and 10 again.
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("InvItemId").AsString(), "A");
    EXPECT_DOUBLE_EQ(ds->FieldByName("Weight").AsFloat(), 10);

    // The new row goes in before the current row A. Cancelling removes it and puts the cursor back
    // on A.
    ds->Insert(); // before A
    ds->FieldByName("InvItemId").SetAsString("New");
    ds->Cancel();
    EXPECT_EQ(ColumnTexts(*ds, "InvItemId"), (QStringList{"A", "B"}));
    EXPECT_EQ(ds->FieldByName("InvItemId").AsString(), "A") << "back on the row current before the insert";
    EXPECT_EQ(ds->State(), TDataSetState::Browse);

    ds->Append();
    ds->FieldByName("InvItemId").SetAsString("New");
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("InvItemId").AsString(), "A") << "an append cancelled returns there too";
}

TEST(DataSetEdit, HandlersRunAroundTheOperationsAndBeforePostCanRefuse) {
    auto ds = MakeBallast();
    QStringList calls;
    // OnNewRecord runs inside Append, before the new row shows as modified.
    ds->OnNewRecord = [&](TDataSet &d) {
        calls << "new";
        d.FieldByName("InvItemId").SetAsString("#");
        d.FieldByName("Kind").SetAsInteger(1);
    };
    ds->BeforePost = [&](TDataSet &d) {
        calls << "beforePost";
        if (d.FieldByName("Weight").IsNull())
            throw EDataSetError("weight missing");
    };
    ds->AfterPost = [&](TDataSet &) { calls << "afterPost"; };
    ds->BeforeDelete = [&](TDataSet &) { calls << "beforeDelete"; };
    ds->AfterScroll = [&](TDataSet &) { calls << "scroll"; };

    ds->Append();
    EXPECT_FALSE(ds->Modified()) << "initial values are not the user's changes";
    EXPECT_EQ(ds->FieldByName("Kind").AsInteger(), 1);
    EXPECT_EQ(ErrorOf([&] { ds->Post(); }), "weight missing");
    EXPECT_EQ(ds->State(), TDataSetState::Insert);
    ds->FieldByName("Weight").SetAsFloat(1);
    ds->Post();
    ds->Delete();
    // Traced: Append gives "new" and then "scroll" for the move onto the new row. The refused post
    // gives only "beforePost". The good post gives "beforePost" and "afterPost", with no scroll
    // because posting does not move. Delete gives "beforeDelete" and then "scroll".
    EXPECT_EQ(calls, (QStringList{"new", "scroll", "beforePost", "beforePost", "afterPost", "beforeDelete", "scroll"}));
}

TEST(DataSetEdit, OnNewRecordFailureTakesTheNewRowAway) {
    auto ds = MakeBallast();
    AddBallast(*ds, "A", 0, 1);
    ds->OnNewRecord = [](TDataSet &) { throw EDataSetError("no more items"); };
    // The row that Append created is removed again when OnNewRecord throws, so only A is left and
    // the state is back to Browse.
    EXPECT_EQ(ErrorOf([&] { ds->Append(); }), "no more items");
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(ds->ViewCount(), 1);
}

TEST(DataSetEdit, AReadOnlyDatasetRefusesEveryChange) {
    auto ds = MakeBallast();
    AddBallast(*ds, "A", 0, 1);
    ds->SetReadOnly(true);
    // All five operations must fail with the same message, and none of them may change the record
    // count.
    const std::vector<std::function<void()>> changes = {
        [&] { ds->Edit(); }, [&] { ds->Append(); }, [&] { ds->Insert(); },
        [&] { ds->Delete(); }, [&] { ds->EmptyDataSet(); }};
    for (const auto &change : changes)
        EXPECT_EQ(ErrorOf(change), "Cannot modify a read-only dataset");
    EXPECT_EQ(ds->RecordCount(), 1);
    ds->SetReadOnly(false);
    ds->EmptyDataSet();
    EXPECT_TRUE(ds->IsEmpty());
}

TEST(DataSetEdit, DeleteDuringAnEditDropsTheEdit) {
    auto ds = MakeBallast();
    AddBallast(*ds, "A", 0, 1);
    AddBallast(*ds, "B", 0, 1);
    // Merging makes A and B posted rows with nothing pending, so CancelUpdates after the delete
    // has an original A to bring back.
    ds->MergeChangeLog();
    ds->First();
    ds->Edit();
    ds->FieldByName("Weight").SetAsFloat(500);
    ds->Delete();
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    // After deleting the first row, the cursor lands on the next row, B.
    EXPECT_EQ(ds->FieldByName("InvItemId").AsString(), "B");
    // The unposted weight 500 was dropped by Delete, so the restored row reads its merged weight
    // of 1.
    ds->CancelUpdates();
    ds->First();
    EXPECT_DOUBLE_EQ(ds->FieldByName("Weight").AsFloat(), 1) << "the deleted row returns without the dropped edit";
}

TEST(DataSetEdit, EditOnAnEmptyDatasetAppends) {
    auto ds = MakeBallast();
    // With no row to edit, Edit creates one and goes into Insert.
    ds->Edit();
    EXPECT_EQ(ds->State(), TDataSetState::Insert);
    EXPECT_EQ(ds->ViewCount(), 1);
}

TEST(DataSetEdit, PostAndCancelOutsideEditingDoNothing) {
    auto ds = MakeBallast();
    AddBallast(*ds, "A", 0, 1);
    int posts = 0;
    ds->AfterPost = [&](TDataSet &) { ++posts; };
    // In Browse, Post must not call AfterPost and Cancel must not change anything.
    ds->Post();
    ds->Cancel();
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
}

// Sails: Area is calculated (never stored), SL internal (stored, written by the handler).
struct TSailTable {
    TDataSet ds{"Cldsails"};
    // Counts the handler's calls, so a test can tell whether reading or writing ran the
    // calculation.
    int calcRuns = 0;
    TSailTable() {
        ds.AddColumn("Code", TColumnType::WideString, 10);
        ds.AddCeilingColumn("Luff").SetScale(2);
        ds.AddCeilingColumn("Leech").SetScale(2);
        ds.AddCeilingColumn("Foot").SetScale(2);
        // Stored with the row, but only the handler writes it. The column starts read-only; a
        // later test makes it writable.
        ds.AddCeilingColumn("SL", TColumnKind::InternalCalc).SetScale(2);
        ds.AddColumn("Area", TColumnType::Float, 0, TColumnKind::Calculated);
        // The handler sets SL to the mean of Luff and Leech and Area to SL times Foot over 2. J1
        // (10, 12, 4) gives SL 11 and Area 22. J2 (8, 8, 2) gives SL 8 and Area 8.
        ds.OnCalcFields = [this](const TDataSet &d) {
            ++calcRuns;
            EXPECT_EQ(d.State(), TDataSetState::CalcFields);
            const double luff = d.FieldByName("Luff").AsFloat(), leech = d.FieldByName("Leech").AsFloat();
            d.FieldByName("SL").SetAsFloat((luff + leech) / 2);
            d.FieldByName("Area").SetAsFloat(d.FieldByName("SL").AsFloat() * d.FieldByName("Foot").AsFloat() / 2);
        };
        ds.CreateDataSet();
    }
    void Add(const QString &code, double luff, double leech, double foot) {
        ds.Append();
        ds.FieldByName("Code").SetAsString(code);
        ds.FieldByName("Luff").SetAsFloat(luff);
        ds.FieldByName("Leech").SetAsFloat(leech);
        ds.FieldByName("Foot").SetAsFloat(foot);
        ds.Post();
    }
};

TEST(DataSetEdit, CalculatedColumnsAreComputedForTheRowBeingRead) {
    TSailTable t;
    t.Add("J1", 10, 12, 4);
    t.Add("J2", 8, 8, 2);
    const int area = t.ds.FieldByName("Area").Index();
    EXPECT_EQ(t.ds.CellValue(0, area), R(22.0));
    EXPECT_EQ(t.ds.CellValue(1, area), R(8.0));
    // With scale 2, the stored 11.0 prints as "11".
    EXPECT_EQ(t.ds.CellText(0, t.ds.FieldByName("SL").Index()), "11");
    t.ds.First();
    EXPECT_DOUBLE_EQ(t.ds.FieldByName("Area").AsFloat(), 22.0);
    EXPECT_EQ(t.ds.State(), TDataSetState::Browse);
}

TEST(DataSetEdit, EveryDataChangeRecalculatesTheRowBeingEdited) {
    TSailTable t;
    t.Add("J1", 10, 12, 4);
    t.ds.Edit();
    // With automatic calculation on, every write runs the handler. Leech 14 gives SL (10 + 14) / 2
    // = 12 and Area 12 × 4 / 2 = 24. Cancel brings back the stored 11 and 22.
    t.ds.FieldByName("Leech").SetAsFloat(14);
    EXPECT_DOUBLE_EQ(t.ds.FieldByName("SL").AsFloat(), 12.0);
    EXPECT_DOUBLE_EQ(t.ds.FieldByName("Area").AsFloat(), 24.0);
    t.ds.Cancel();
    EXPECT_DOUBLE_EQ(t.ds.FieldByName("SL").AsFloat(), 11.0);
    EXPECT_DOUBLE_EQ(t.ds.FieldByName("Area").AsFloat(), 22.0);

    // without automatic calculation the post brings the stored values up to date
    t.ds.SetAutoCalcFields(false);
    t.ds.Edit();
    const int before = t.calcRuns;
    t.ds.FieldByName("Luff").SetAsFloat(12);
    t.ds.FieldByName("Leech").SetAsFloat(12);
    // No handler call happens while writing with automatic calculation off.
    EXPECT_EQ(t.calcRuns, before);
    t.ds.Post();
    // Post runs the calculation and stores SL = (12 + 12) / 2 = 12.
    EXPECT_DOUBLE_EQ(t.ds.FieldByName("SL").AsFloat(), 12.0);
}

TEST(DataSetEdit, ACalculatedValueIsNotStoredButRecomputedWhenItsRowChanges) {
    TSailTable t;
    t.Add("J1", 10, 12, 4);
    t.ds.First();
    const int area = t.ds.FieldByName("Area").Index();
    const double first = t.ds.CellValue(0, area).real();
    const int runs = t.calcRuns;
    t.ds.CellValue(0, area);
    EXPECT_EQ(t.calcRuns, runs) << "reading again uses the row's calculation";
    t.ds.Edit();
    t.ds.FieldByName("Foot").SetAsFloat(8);
    t.ds.Post();
    // Foot goes from 4 to 8, so the area doubles from 22 to 44 after the post.
    EXPECT_DOUBLE_EQ(t.ds.CellValue(0, area).real(), 2 * first);
}

TEST(DataSetEdit, ARowBecomingCurrentIsCalculatedAgain) {
    TDataSet ds;
    TDataColumn &foot = ds.AddColumn("Foot", TColumnType::Float);
    TDataColumn &scaled = ds.AddColumn("Scaled", TColumnType::Float, 0, TColumnKind::Calculated);
    double factor = 1; // something outside the row the calculation depends on
    // The handler reads factor, which is not in the row, so a cached result goes stale until the
    // row is calculated again.
    ds.OnCalcFields = [&](const TDataSet &) { scaled.SetAsFloat(foot.AsFloat() * factor); };
    ds.CreateDataSet();
    for (double f : {2.0, 3.0}) {
        ds.Append();
        foot.SetAsFloat(f);
        ds.Post();
    }
    ds.First();
    EXPECT_DOUBLE_EQ(scaled.AsFloat(), 2.0);
    factor = 10;
    EXPECT_DOUBLE_EQ(scaled.AsFloat(), 2.0) << "kept while nothing happens";
    ds.Next();
    ds.First();
    // Moving away and back recalculates row 0 with factor 10: 2 × 10 = 20. Row 1, read by
    // CellValue, gives 3 × 10 = 30.
    EXPECT_DOUBLE_EQ(scaled.AsFloat(), 20.0);
    EXPECT_DOUBLE_EQ(ds.CellValue(1, scaled.Index()).real(), 30.0);
}

TEST(DataSetEdit, AnInternalColumnMadeWritableKeepsTheValueAssigned) {
    TSailTable t;
    t.Add("J1", 10, 12, 4);
    TDataColumn &sl = t.ds.FieldByName("SL");
    // Writable only for this direct assignment. It is made read-only again once the value is
    // posted.
    sl.SetReadOnly(false);
    t.ds.Edit();
    sl.SetAsFloat(11.5);
    t.ds.Post();
    sl.SetReadOnly(true);
    EXPECT_DOUBLE_EQ(sl.AsFloat(), 11.5);
    EXPECT_EQ(t.ds.UpdateStatus(), TUpdateStatus::Inserted);
    // reading the row again (scrolling, a grid) calculates from the stored value
    t.Add("J2", 1, 1, 1);
    t.ds.First();
    // The read keeps SL at its stored 11.5, so Area = 11.5 × 4 / 2 = 23, not the 22 that the
    // handler's mean would give.
    EXPECT_DOUBLE_EQ(t.ds.CellValue(0, t.ds.FieldByName("Area").Index()).real(), 11.5 * 4 / 2);
    EXPECT_DOUBLE_EQ(sl.AsFloat(), 11.5);
    // a change of its data recalculates it
    t.ds.Edit();
    t.ds.FieldByName("Luff").SetAsFloat(12);
    // A data write in Edit runs the handler, which replaces 11.5 with (12 + 12) / 2 = 12.
    EXPECT_DOUBLE_EQ(sl.AsFloat(), 12.0);
}

TEST(DataSetEdit, TheCalculationHandlerCannotWriteDataColumns) {
    TDataSet ds;
    ds.AddColumn("A", TColumnType::Integer);
    ds.AddColumn("Twice", TColumnType::Integer, 0, TColumnKind::Calculated);
    // Writing A from inside the handler is refused. Because automatic calculation runs the handler
    // on each write, the outer SetAsInteger raises that refusal.
    ds.OnCalcFields = [](const TDataSet &d) { d.FieldByName("A").SetAsInteger(1); };
    ds.CreateDataSet();
    ds.Append();
    EXPECT_EQ(ErrorOf([&] { ds.FieldByName("A").SetAsInteger(2); }), "Field 'A' cannot be modified");
    EXPECT_EQ(ds.State(), TDataSetState::Insert) << "the calculation state ends with the error";
}

} // namespace
