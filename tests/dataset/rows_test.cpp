/*
 * Exercises the row-level behaviour of TDataSet: where Append and Insert place rows, cursor
 * movement with Eof, Bof and MoveBy, deleting while iterating, the implicit post or drop when the
 * cursor leaves a pending row, the refusals of a closed dataset, and ForEachRow and TRowKeeper.
 * Each test starts from MakeBallast and adds rows through AddBallast, whose second and third
 * arguments land in the Kind and Weight columns as the tests read them back. The visible order is
 * checked through Ids and the row under the cursor through CurrentId.
 */
#include "dataset_support.h"

using namespace dstest;

namespace {

// Gives the InvItemId texts in the order ColumnTexts returns them, which is what the tests compare
// against the expected row order.
QStringList Ids(const TDataSet &ds) { return ColumnTexts(ds, "InvItemId"); }

QString CurrentId(TDataSet &ds) { return ds.FieldByName("InvItemId").AsString(); }

TEST(DataSetRows, AppendAddsAtTheEndAndInsertBeforeTheCurrentRow) {
    auto ds = MakeBallast();
    AddBallast(*ds, "A", 0, 1);
    AddBallast(*ds, "C", 0, 1);
    ds->First();
    ds->Next(); // on C
    // With the cursor on C at RecNo 2, the inserted row takes RecNo 2 itself and C moves down to
    // 3, as the final order A, B, C, D shows.
    ds->Insert();
    EXPECT_EQ(ds->RecNo(), 2);
    ds->FieldByName("InvItemId").SetAsString("B");
    ds->Post();
    AddBallast(*ds, "D", 0, 1);
    EXPECT_EQ(Ids(*ds), (QStringList{"A", "B", "C", "D"}));
    // AddBallast leaves the row it added current, so D is under the cursor at RecNo 4.
    EXPECT_EQ(CurrentId(*ds), "D");
    EXPECT_EQ(ds->RecNo(), 4);
    ds->First();
    // With the cursor on the first row, the inserted row goes ahead of every existing one.
    ds->Insert(); // before the first row
    ds->FieldByName("InvItemId").SetAsString("0");
    ds->Post();
    EXPECT_EQ(Ids(*ds), (QStringList{"0", "A", "B", "C", "D"}));
}

TEST(DataSetRows, NavigationVisitsEveryRowAndSetsEofAndBof) {
    auto ds = MakeBallast();
    // A fresh dataset has RecNo 0 and reports both Eof and Bof, so a loop guarded by either ends
    // at once.
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_EQ(ds->RecNo(), 0);
    EXPECT_TRUE(ds->Eof() && ds->Bof());
    for (const char *id : {"A", "B", "C"})
        AddBallast(*ds, id, 0, 1);

    QStringList seen;
    // Eof turns true only once Next is called on the last row, so the body still runs for C.
    for (ds->First(); !ds->Eof(); ds->Next())
        seen << CurrentId(*ds);
    EXPECT_EQ(seen, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(CurrentId(*ds), "C") << "Next on the last row stays there";

    seen.clear();
    // Prior mirrors Next: Bof turns true only once Prior is called on the first row, so A is still
    // collected.
    for (ds->Last(); !ds->Bof(); ds->Prior())
        seen << CurrentId(*ds);
    EXPECT_EQ(seen, (QStringList{"C", "B", "A"}));

    ds->First();
    // MoveBy returns the distance actually moved: from row 1 of 3, asking for 5 moves 2 and sets
    // Eof.
    EXPECT_EQ(ds->MoveBy(5), 2);
    EXPECT_TRUE(ds->Eof());
    // Stepping back from the Eof position lands on B and clears both flags; RecNo is 1-based, as
    // SetRecNo(1) reaching A shows.
    EXPECT_EQ(ds->MoveBy(-1), -1);
    EXPECT_FALSE(ds->Eof() || ds->Bof());
    ds->SetRecNo(1);
    EXPECT_EQ(CurrentId(*ds), "A");
    EXPECT_EQ(ds->RecordCount(), 3);
}

TEST(DataSetRows, DeleteMovesToTheNextRowOrThePreviousAtTheEnd) {
    auto ds = MakeBallast();
    for (const char *id : {"A", "B", "C"})
        AddBallast(*ds, id, 0, 1);
    ds->SetRecNo(2);
    // Deleting B at RecNo 2 leaves the cursor on the next row, C; deleting C, now last, falls back
    // to the previous row, A.
    ds->Delete();
    EXPECT_EQ(CurrentId(*ds), "C");
    ds->Delete();
    EXPECT_EQ(CurrentId(*ds), "A");
    ds->Delete();
    // Removing the last row gives the empty state with both Eof and Bof set, and a further Delete
    // throws.
    EXPECT_TRUE(ds->IsEmpty() && ds->Eof() && ds->Bof());
    EXPECT_EQ(ErrorOf([&] { ds->Delete(); }), "Cannot perform this operation on an empty dataset");
}

TEST(DataSetRows, DeletingWhileIteratingVisitsEveryRowOnce) {
    auto ds = MakeBallast();
    // Kinds cycle 0, 1, 2, 0, 1, 2, so rows 1 and 4 have Kind 1 and are removed.
    for (int i = 0; i < 6; ++i)
        AddBallast(*ds, QString::number(i), i % 3, 1);
    ds->First();
    // Next is called only when nothing was deleted, because Delete already moves to the following
    // row; calling both would skip rows 2 and 5.
    while (!ds->Eof()) {
        if (ds->FieldByName("Kind").AsInteger() == 1)
            ds->Delete();
        else
            ds->Next();
    }
    EXPECT_EQ(Ids(*ds), (QStringList{"0", "2", "3", "5"}));
}

TEST(DataSetRows, RecordCountLeavesOutTheRowBeingInserted) {
    auto ds = MakeBallast();
    AddBallast(*ds, "A", 0, 1);
    int countInHandler = -1;
    // OnNewRecord runs inside Append; the new row is not yet counted by RecordCount, which gives
    // 1, while ViewCount already includes it and gives 2.
    ds->OnNewRecord = [&](TDataSet &d) { countInHandler = d.RecordCount(); };
    ds->Append();
    EXPECT_EQ(countInHandler, 1);
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->ViewCount(), 2);
}

TEST(DataSetRows, MovingAwayPostsAnEditedRowAndDropsAnUntouchedNewOne) {
    auto ds = MakeBallast();
    AddBallast(*ds, "A", 0, 1);
    AddBallast(*ds, "B", 0, 1);
    ds->First();
    // The edit is never posted explicitly; moving with Next posts it and returns the dataset to
    // Browse, so the weight of 50 is still there after First.
    ds->Edit();
    ds->FieldByName("Weight").SetAsFloat(50);
    ds->Next();
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    ds->First();
    EXPECT_DOUBLE_EQ(ds->FieldByName("Weight").AsFloat(), 50);

    // The handler fills InvItemId with # on every Append that follows.
    ds->OnNewRecord = [](TDataSet &d) { d.FieldByName("InvItemId").SetAsString("#"); };
    ds->Append();
    ds->First();
    EXPECT_EQ(Ids(*ds), (QStringList{"A", "B"})) << "initial values alone do not keep a new row";

    // Setting Weight after Append counts as a change, so First posts this row with the handler's
    // id.
    ds->Append();
    ds->FieldByName("Weight").SetAsFloat(3);
    ds->First();
    EXPECT_EQ(Ids(*ds), (QStringList{"A", "B", "#"}));
}

TEST(DataSetRows, AClosedDatasetRefusesRowOperations) {
    // A TDataSet built directly starts closed; row operations throw, while reading a field still
    // answers with a null value.
    TDataSet ds;
    ds.AddColumn("A", TColumnType::Integer);
    const QString closed = "Cannot perform this operation on a closed dataset";
    EXPECT_EQ(ErrorOf([&] { ds.Append(); }), closed);
    EXPECT_EQ(ErrorOf([&] { ds.First(); }), closed);
    EXPECT_EQ(ErrorOf([&] { ds.Edit(); }), closed);
    EXPECT_TRUE(ds.FieldByName("A").IsNull());
    ds.Open();
    ds.Append();
    ds.FieldByName("A").SetAsInteger(1);
    ds.Post();
    ds.Close();
    EXPECT_EQ(ds.State(), TDataSetState::Inactive);
    ds.Open();
    EXPECT_TRUE(ds.IsEmpty()) << "closing discards the rows";
}

TEST(DataSetRows, ForEachRowVisitsEveryRowAndKeepsTheCurrentOne) {
    auto ds = MakeBallast();
    for (const char *id : {"A", "B", "C"})
        AddBallast(*ds, id, 0, 10);
    // Starting on B shows that ForEachRow puts the cursor back on that row when it finishes,
    // whatever the callback did.
    ds->SetRecNo(2);
    QStringList seen;
    ds->ForEachRow([&] {
        seen << CurrentId(*ds);
        // Controls stay disabled for the whole walk and are enabled again afterwards.
        EXPECT_TRUE(ds->ControlsDisabled());
        ds->Edit();
        // Each Weight of 10 doubles to 20 though the callback never calls Post; the edits on A and
        // B are posted as the walk moves on.
        ds->FieldByName("Weight").SetAsFloat(ds->FieldByName("Weight").AsFloat() * 2);
    });
    EXPECT_EQ(seen, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(CurrentId(*ds), "B");
    EXPECT_EQ(ds->State(), TDataSetState::Browse) << "the last edit is posted";
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(ColumnTexts(*ds, "Weight"), (QStringList{"20", "20", "20"}));
}

TEST(DataSetRows, ForEachRowSkipsRowsTheCallbackDeletes) {
    auto ds = MakeBallast();
    for (const char *id : {"A", "B", "C", "D"})
        AddBallast(*ds, id, 0, 1);
    QStringList seen;
    ds->ForEachRow([&] {
        seen << CurrentId(*ds);
        // On A the callback steps to B and deletes it, leaving C current; the expected list shows
        // B never visited and C visited once, so the walk does not simply step on from wherever
        // the callback left the cursor.
        if (CurrentId(*ds) == "A") {
            ds->Next();
            ds->Delete(); // B
        }
    });
    EXPECT_EQ(seen, (QStringList{"A", "C", "D"}));
}

TEST(DataSetRows, RowKeeperRestoresTheCurrentRowUnlessItIsGone) {
    auto ds = MakeBallast();
    for (const char *id : {"A", "B", "C"})
        AddBallast(*ds, id, 0, 1);
    ds->SetRecNo(2);
    {
        // While the keeper lives, controls are disabled; when it leaves scope the cursor returns
        // to B, the row current when it was built.
        TRowKeeper keep(*ds);
        ds->Last();
        EXPECT_TRUE(ds->ControlsDisabled());
    }
    EXPECT_EQ(CurrentId(*ds), "B");
    EXPECT_FALSE(ds->ControlsDisabled());
    {
        // This keeper is built with false; its row B is deleted inside the block, so the cursor
        // stays on A where First put it.
        TRowKeeper keep(*ds, false);
        ds->Delete(); // B goes; C is current
        ds->First();
    }
    EXPECT_EQ(CurrentId(*ds), "A");
}

} // namespace
