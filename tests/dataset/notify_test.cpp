/*
 * Observer tests. TObserved attaches a TRecorder to a two-row ballast table after it has been
 * filled and placed on the first row, so only the calls each test makes are recorded. The tests
 * check which row events go with append, post, delete, and insert then cancel. They also check
 * that index, filter and whole-table changes send a reset, that nested DisableControls calls are
 * counted and replayed as a single reset, and that a removed observer hears nothing.
 */
#include "dataset_support.h"

using namespace dstest;

namespace {

struct TObserved {
    std::unique_ptr<TDataSet> ds = MakeBallast();
    TRecorder recorder;
    TObserved() {
        AddBallast(*ds, "A", 0, 1);
        AddBallast(*ds, "B", 0, 2);
        ds->First();
        // The observer is added last, so the rows appended above and the First call are not
        // recorded.
        ds->AddObserver(&recorder);
    }
};

TEST(DataSetNotify, RowOperationsAnnounceTheirRows) {
    TObserved t;
    t.ds->Append();
    // Two rows exist, so the appended row is view row 2. It is announced before the state change
    // and before the cursor moves onto it.
    EXPECT_EQ(t.recorder.Events, (QStringList{"inserting 2-2", "inserted 2-2", "state Insert", "current 2"}));
    t.recorder.Events.clear();
    t.ds->FieldByName("InvItemId").SetAsString("C");
    t.ds->Post();
    // The write of the id announces row 2, and Post announces it again before going back to
    // Browse.
    EXPECT_EQ(t.recorder.Events, (QStringList{"changed 2", "changed 2", "state Browse"}));

    t.recorder.Events.clear();
    t.ds->First();
    t.ds->Delete();
    // After A is deleted, B moves up into row 0, which stays the current row.
    EXPECT_EQ(t.recorder.Events, (QStringList{"current 0", "removing 0-0", "removed 0-0", "current 0"}));

    t.recorder.Events.clear();
    t.ds->Insert();
    t.ds->Cancel();
    EXPECT_EQ(t.recorder.Events, (QStringList{"inserting 0-0", "inserted 0-0", "state Insert", "current 0",
                                              "removing 0-0", "removed 0-0", "current 0", "state Browse"}));
}

TEST(DataSetNotify, APostThatMovesTheRowResetsTheView) {
    TObserved t;
    // Ordered by weight, A (1) comes before B (2). Posting weight 10 moves A after B, so the view
    // is reset and the current row becomes 1.
    t.ds->SetIndexFieldNames("Weight");
    t.ds->First(); // A (1)
    t.recorder.Events.clear();
    t.ds->Edit();
    t.ds->FieldByName("Weight").SetAsFloat(10);
    t.ds->Post();
    EXPECT_EQ(t.recorder.Events, (QStringList{"state Edit", "changed 0", "reset", "current 1", "state Browse"}));
}

TEST(DataSetNotify, DisabledControlsHearNothingAndOneResetAfterwards) {
    TObserved t;
    t.ds->DisableControls();
    t.ds->DisableControls();
    EXPECT_TRUE(t.ds->ControlsDisabled());
    AddBallast(*t.ds, "C", 0, 3);
    t.ds->First();
    t.ds->Delete();
    t.ds->Edit();
    t.ds->FieldByName("Weight").SetAsFloat(9);
    t.ds->Post();
    t.ds->EnableControls();
    // Two disables need two enables, so the first enable leaves the notifications off.
    EXPECT_TRUE(t.ds->ControlsDisabled()) << "counted";
    EXPECT_TRUE(t.recorder.Events.isEmpty()) << t.recorder.Events.join(", ").toStdString();
    t.ds->EnableControls();
    EXPECT_FALSE(t.ds->ControlsDisabled());
    // The changes made while disabled are replaced by a single reset.
    EXPECT_EQ(t.recorder.Events.count("reset"), 1);
    EXPECT_EQ(t.recorder.Events.first(), "reset");
    t.ds->EnableControls(); // one too many: harmless
    EXPECT_FALSE(t.ds->ControlsDisabled());
}

TEST(DataSetNotify, ReadingRowsWithDisabledControlsSendsNoReset) {
    TObserved t;
    t.ds->Last();
    t.recorder.Events.clear();
    double total = 0;
    // The walk sums 1 + 2 = 3 and returns to the last row without a current-row event.
    t.ds->ForEachRow([&] { total += t.ds->FieldByName("Weight").AsFloat(); });
    EXPECT_DOUBLE_EQ(total, 3);
    EXPECT_TRUE(t.recorder.Events.isEmpty()) << t.recorder.Events.join(", ").toStdString();

    // a move that is not undone is reported once
    t.ds->DisableControls();
    // Starting from the last row (1), First, Next and Prior end on row 0. Only that net move is
    // reported.
    t.ds->First();
    t.ds->Next();
    t.ds->Prior();
    t.ds->EnableControls();
    EXPECT_EQ(t.recorder.Events, (QStringList{"current 0"}));
}

TEST(DataSetNotify, WholeTableChangesReset) {
    TObserved t;
    const std::vector<std::function<void(TDataSet &)>> changes = {
        [](TDataSet &d) { d.SetIndexFieldNames("InvItemId"); },
        [](TDataSet &d) {
            // Both rows have kind 0, so the filter keeps the same rows but still resets.
            d.SetFilter(TDataSet::ColumnValueIn("Kind", {I(0)}));
            d.SetFiltered(true);
        },
        [](TDataSet &d) { d.CancelUpdates(); },
        [](TDataSet &d) { d.EmptyDataSet(); },
    };
    for (const auto &change : changes) {
        t.recorder.Events.clear();
        change(*t.ds);
        EXPECT_TRUE(t.recorder.Events.contains("reset")) << t.recorder.Events.join(", ").toStdString();
    }
}

TEST(DataSetNotify, RemovedObserversHearNothing) {
    TObserved t;
    t.ds->RemoveObserver(&t.recorder);
    t.ds->Last();
    // The delete happens after the observer was removed, so none of its events are recorded.
    t.ds->Delete();
    EXPECT_TRUE(t.recorder.Events.isEmpty());
}

} // namespace
