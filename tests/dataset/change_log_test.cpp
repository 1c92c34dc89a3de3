/*
 * Tests of the TDataSet change log: each posted edit, insert and delete is recorded per row while
 * logging is on. CancelUpdates rolls every row back to the unchanged state, MergeChangeLog makes
 * the current rows that state, and EmptyDataSet discards the log together with the rows. The
 * Loaded fixture turns logging off while it fills four rows, so those rows form the baseline. Goto
 * and SetWeight move to a row by its id, and SetWeight also posts a new weight.
 */
#include "dataset_support.h"

using namespace dstest;

namespace {

QStringList Ids(const TDataSet &ds) { return ColumnTexts(ds, "InvItemId"); }

// A, B, C, D loaded without logging: the unchanged state.
std::unique_ptr<TDataSet> Loaded() {
    auto ds = MakeBallast();
    ds->SetLogChanges(false);
    AddBallast(*ds, "A", 0, 10);
    AddBallast(*ds, "B", 1, 20);
    AddBallast(*ds, "C", 2, 30);
    AddBallast(*ds, "D", 0, 40);
    ds->SetLogChanges(true);
    return ds;
}

// ASSERT_TRUE in a helper returns only from the helper, so a failed lookup still lets the calling
// test go on.
void Goto(TDataSet &ds, const QString &id) { ASSERT_TRUE(ds.Locate("InvItemId", {T(id)})); }

void SetWeight(TDataSet &ds, const QString &id, double weight) {
    Goto(ds, id);
    ds.Edit();
    ds.FieldByName("Weight").SetAsFloat(weight);
    ds.Post();
}

TEST(DataSetChangeLog, LoadingWithoutLoggingLeavesNothingToUndo) {
    auto ds = Loaded();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(ds->UpdateStatus(), TUpdateStatus::Unmodified);
    ds->CancelUpdates();
    EXPECT_EQ(Ids(*ds), (QStringList{"A", "B", "C", "D"}));
}

TEST(DataSetChangeLog, EachChangedRowCarriesItsStatus) {
    auto ds = Loaded();
    SetWeight(*ds, "B", 21);
    SetWeight(*ds, "B", 22); // still one modified row
    Goto(*ds, "C");
    ds->Delete();
    AddBallast(*ds, "E", 0, 50);
    EXPECT_EQ(ds->UpdateStatus(), TUpdateStatus::Inserted);
    SetWeight(*ds, "E", 51);
    EXPECT_EQ(ds->UpdateStatus(), TUpdateStatus::Inserted) << "an inserted row stays inserted";
    Goto(*ds, "B");
    EXPECT_EQ(ds->UpdateStatus(), TUpdateStatus::Modified);
    Goto(*ds, "A");
    EXPECT_EQ(ds->UpdateStatus(), TUpdateStatus::Unmodified);
    // The three logged rows are B (modified), C (deleted) and E (inserted). B's second edit reuses
    // its entry, and E's edit does not turn it into a modified row.
    EXPECT_EQ(ds->ChangeCount(), 3);
    // Row 1 is B because row 0 is A, and the deleted C no longer appears in the view.
    EXPECT_EQ(ds->RowUpdateStatus(1), TUpdateStatus::Modified);

    // an edit that changes nothing is no change
    Goto(*ds, "D");
    ds->Edit();
    ds->FieldByName("Weight").SetAsFloat(40);
    ds->Post();
    EXPECT_EQ(ds->UpdateStatus(), TUpdateStatus::Unmodified);
    EXPECT_EQ(ds->ChangeCount(), 3);

    ds->Append();
    EXPECT_EQ(ds->UpdateStatus(), TUpdateStatus::Inserted);
    // The new row already reports Inserted through UpdateStatus, but the log gains its entry only
    // on Post.
    EXPECT_EQ(ds->ChangeCount(), 3) << "an unposted row is not logged yet";
}

TEST(DataSetChangeLog, CancelUpdatesRestoresRowsPlacesAndValues) {
    auto ds = Loaded();
    SetWeight(*ds, "B", 21);
    SetWeight(*ds, "B", 22);
    Goto(*ds, "A");
    ds->Delete();
    SetWeight(*ds, "D", 44);
    Goto(*ds, "D");
    ds->Delete(); // a modified row deleted
    Goto(*ds, "C");
    // Insert puts the new row before the current row C, which is why the view reads B, New, C.
    ds->Insert();
    ds->FieldByName("InvItemId").SetAsString("New");
    ds->Post();
    EXPECT_EQ(Ids(*ds), (QStringList{"B", "New", "C"}));

    ds->CancelUpdates();
    // Cancelling brings back every deleted row at its old place. D returns with its logged
    // original weight of 40, not the 44 it had before it was deleted.
    EXPECT_EQ(Ids(*ds), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(ColumnTexts(*ds, "Weight"), (QStringList{"10", "20", "30", "40"}));
    EXPECT_EQ(ds->ChangeCount(), 0);
    for (int r = 0; r < ds->ViewCount(); ++r)
        EXPECT_EQ(ds->RowUpdateStatus(r), TUpdateStatus::Unmodified);
}

TEST(DataSetChangeLog, CancelUpdatesAlsoDropsThePendingEdit) {
    auto ds = Loaded();
    Goto(*ds, "C");
    ds->Edit();
    ds->FieldByName("Weight").SetAsFloat(1);
    ds->CancelUpdates();
    // The edit is dropped and the dataset leaves edit state, but the cursor does not move.
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(ColumnTexts(*ds, "Weight"), (QStringList{"10", "20", "30", "40"}));
    EXPECT_EQ(ds->FieldByName("InvItemId").AsString(), "C") << "the current row stays";
}

TEST(DataSetChangeLog, MergeChangeLogMakesTheCurrentStateTheUnchangedOne) {
    auto ds = Loaded();
    SetWeight(*ds, "A", 11);
    Goto(*ds, "B");
    ds->Delete();
    AddBallast(*ds, "E", 0, 50);
    ds->MergeChangeLog();
    EXPECT_EQ(ds->ChangeCount(), 0);
    // After the merge nothing is logged, so this cancel changes nothing and the merged values
    // remain.
    ds->CancelUpdates();
    EXPECT_EQ(Ids(*ds), (QStringList{"A", "C", "D", "E"}));
    EXPECT_EQ(ColumnTexts(*ds, "Weight"), (QStringList{"11", "30", "40", "50"}));
}

TEST(DataSetChangeLog, WithoutLoggingChangesAreFinal) {
    auto ds = Loaded();
    ds->SetLogChanges(false);
    SetWeight(*ds, "A", 11);
    Goto(*ds, "B");
    ds->Delete();
    AddBallast(*ds, "E", 0, 50);
    EXPECT_EQ(ds->ChangeCount(), 0);
    ds->CancelUpdates();
    // Changes made while logging is off never enter the log, so the later cancel cannot undo them.
    EXPECT_EQ(Ids(*ds), (QStringList{"A", "C", "D", "E"}));
}

TEST(DataSetChangeLog, EmptyDataSetForgetsTheLog) {
    auto ds = Loaded();
    SetWeight(*ds, "A", 11);
    ds->EmptyDataSet();
    EXPECT_EQ(ds->ChangeCount(), 0);
    ds->CancelUpdates();
    EXPECT_TRUE(ds->IsEmpty());
}

TEST(DataSetChangeLog, ModifiedTracksUnpostedChangesOfTheCurrentRow) {
    auto ds = Loaded();
    EXPECT_FALSE(ds->Modified());
    ds->Edit();
    // Entering edit state alone does not mark the row as modified; only assigning a field does.
    EXPECT_FALSE(ds->Modified());
    ds->FieldByName("Weight").SetAsFloat(1);
    EXPECT_TRUE(ds->Modified());
    ds->Post();
    EXPECT_FALSE(ds->Modified());
}

} // namespace
