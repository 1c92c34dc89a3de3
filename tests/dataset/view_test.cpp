// Filter, ordering, unique indexes, Locate and bookmarks.

#include "dataset_support.h"

using namespace dstest;

namespace {

QStringList Ids(const TDataSet &ds) { return ColumnTexts(ds, "InvItemId"); }

QString CurrentId(TDataSet &ds) { return ds.FieldByName("InvItemId").AsString(); }

// id, kind, weight, LCG
std::unique_ptr<TDataSet> Sample() {
    // Four rows with Kinds 0, 1, 2, 0, distinct weights, and Water and Trim sharing LCG 1.25 for
    // the tie and Locate checks. MergeChangeLog runs before returning, and the bookmark test later
    // relies on CancelUpdates bringing a deleted Keel back.
    auto ds = MakeBallast();
    AddBallast(*ds, "Keel", 0, 1000, 3.5);
    AddBallast(*ds, "Water", 1, 200, 1.25);
    AddBallast(*ds, "Lead", 2, 30, 5.0);
    AddBallast(*ds, "Trim", 0, 50, 1.25);
    ds->MergeChangeLog();
    return ds;
}

TEST(DataSetFilter, AColumnValueListShowsTheMatchingRowsOnly) {
    auto ds = Sample();
    // The column name is matched regardless of case and the real 2.0 matches the integer Kind 2,
    // so Water (1) and Lead (2) pass once filtering is on.
    ds->SetFilter(TDataSet::ColumnValueIn("kind", {I(1), R(2.0)}));
    EXPECT_EQ(Ids(*ds), (QStringList{"Keel", "Water", "Lead", "Trim"})) << "not filtered until switched on";
    ds->SetFiltered(true);
    EXPECT_EQ(Ids(*ds), (QStringList{"Water", "Lead"}));
    EXPECT_EQ(ds->RecordCount(), 2);
    // Switching the filter on moves the cursor to the first visible row.
    EXPECT_EQ(CurrentId(*ds), "Water");
    // Replacing the filter while filtering is on applies it at once.
    ds->SetFilter(TDataSet::ColumnValueIn("Kind", {I(0)}));
    EXPECT_EQ(Ids(*ds), (QStringList{"Keel", "Trim"}));
    ds->SetFiltered(false);
    EXPECT_EQ(ds->RecordCount(), 4);
}

TEST(DataSetFilter, ThePredicateReadsTheCandidateRow) {
    auto ds = Sample();
    // The cursor is parked on the last row, yet the predicate is asked once for every row in
    // stored order and reads the candidate through the dataset it receives; Keel (1000) and Water
    // (200) reach 100.
    ds->Last();
    QStringList asked;
    ds->SetFilter([&asked](const TDataSet &d) {
        asked << d.FieldByName("InvItemId").AsString();
        return d.FieldByName("Weight").AsFloat() >= 100;
    });
    ds->SetFiltered(true);
    EXPECT_EQ(asked, (QStringList{"Keel", "Water", "Lead", "Trim"}));
    EXPECT_EQ(Ids(*ds), (QStringList{"Keel", "Water"}));
}

TEST(DataSetFilter, APostedRowThatNoLongerMatchesLeavesTheView) {
    auto ds = Sample();
    ds->SetFilter(TDataSet::ColumnValueIn("Kind", {I(0)}));
    ds->SetFiltered(true);
    ds->First(); // Keel
    ds->Edit();
    ds->FieldByName("Kind").SetAsInteger(1);
    EXPECT_EQ(ds->ViewCount(), 2) << "the row stays in view while edited";
    // Post applies the filter: Keel, now Kind 1, leaves the view and the cursor lands on Trim.
    ds->Post();
    EXPECT_EQ(Ids(*ds), (QStringList{"Trim"}));
    EXPECT_EQ(CurrentId(*ds), "Trim");

    // a new row that does not match goes once posted
    AddBallast(*ds, "Spare", 2, 1);
    // Spare was stored although hidden, as switching the filter off shows it at the end.
    EXPECT_EQ(Ids(*ds), (QStringList{"Trim"}));
    ds->SetFiltered(false);
    EXPECT_EQ(Ids(*ds), (QStringList{"Keel", "Water", "Lead", "Trim", "Spare"}));
}

TEST(DataSetIndex, OrderingIsAViewOverTheStoredOrder) {
    auto ds = Sample();
    AddBallast(*ds, "Unknown", 0, 1, 0);
    // AddBallast left Unknown current, so this edit clears its LCG to null.
    ds->Edit();
    ds->FieldByName("LCG").Clear();
    ds->Post();

    ds->SetIndexFieldNames("LCG");
    // nulls first, ties (Water and Trim at 1.25) in stored order
    EXPECT_EQ(Ids(*ds), (QStringList{"Unknown", "Water", "Trim", "Keel", "Lead"}));
    // By Kind then Weight: Unknown (0, 1), Trim (0, 50), Keel (0, 1000), then Water (1) and Lead
    // (2).
    ds->SetIndexFieldNames("Kind;Weight");
    EXPECT_EQ(Ids(*ds), (QStringList{"Unknown", "Trim", "Keel", "Water", "Lead"}));
    // An empty field list returns to the stored order.
    ds->SetIndexFieldNames("");
    EXPECT_EQ(Ids(*ds), (QStringList{"Keel", "Water", "Lead", "Trim", "Unknown"}));

    ds->SetIndexFieldNames("InvItemId");
    // The stored order is rewritten to the current index order, so clearing the index afterwards
    // still shows the ids sorted.
    ds->ApplyIndexToStorage();
    ds->SetIndexFieldNames("");
    EXPECT_EQ(Ids(*ds), (QStringList{"Keel", "Lead", "Trim", "Unknown", "Water"}));
    // An unknown field in the list throws, and IndexFieldNames then reads empty.
    EXPECT_EQ(ErrorOf([&] { ds->SetIndexFieldNames("Kind;Nope"); }), "Field 'Nope' not found");
    EXPECT_EQ(ds->IndexFieldNames(), "");
}

TEST(DataSetIndex, TiesKeepTheStoredOrderInALongTable) {
    TDataSet ds;
    TDataColumn &key = ds.AddColumn("Key", TColumnType::Integer);
    TDataColumn &seq = ds.AddColumn("Seq", TColumnType::Integer);
    ds.CreateDataSet();
    for (int i = 0; i < 60; ++i) {
        ds.Append();
        // (i * 7) % 3 cycles 0, 1, 2, so each key holds 20 rows, key 0 with Seq 0, 3, 6 and so on;
        // the walk checks keys never drop and Seq rises within a key, so the sort keeps stored
        // order across many ties.
        key.SetAsInteger((i * 7) % 3);
        seq.SetAsInteger(i);
        ds.Post();
    }
    ds.SetIndexFieldNames("Key");
    int lastKey = -1, lastSeq = -1;
    for (int r = 0; r < ds.ViewCount(); ++r) {
        // CellValue reads by view row and column index, so the walk follows the indexed order.
        const int k = static_cast<int>(ds.CellValue(r, key.Index()).integer());
        const int s = static_cast<int>(ds.CellValue(r, seq.Index()).integer());
        ASSERT_GE(k, lastKey);
        if (k == lastKey) {
            ASSERT_GT(s, lastSeq) << "row " << r;
        }
        lastKey = k;
        lastSeq = s;
    }
}

TEST(DataSetIndex, APostedRowMovesToItsPlaceAndStaysCurrent) {
    auto ds = Sample();
    ds->SetIndexFieldNames("Weight");
    // Weights 30, 50, 200 and 1000 give Lead, Trim, Water, Keel.
    EXPECT_EQ(Ids(*ds), (QStringList{"Lead", "Trim", "Water", "Keel"}));
    ASSERT_TRUE(ds->Locate("InvItemId", {T("Lead")}));
    ds->Edit();
    ds->FieldByName("Weight").SetAsFloat(500);
    // At 500 Lead sorts between Water (200) and Keel (1000), and the cursor follows it to RecNo 3.
    ds->Post();
    EXPECT_EQ(Ids(*ds), (QStringList{"Trim", "Water", "Lead", "Keel"}));
    EXPECT_EQ(CurrentId(*ds), "Lead");
    EXPECT_EQ(ds->RecNo(), 3);

    ds->Append(); // shown at the end until posted
    ds->FieldByName("InvItemId").SetAsString("Small");
    ds->FieldByName("Weight").SetAsFloat(1);
    // The unposted row sits last at RecNo 5; Post moves it by its weight of 1 to RecNo 1 and keeps
    // it current.
    EXPECT_EQ(ds->RecNo(), 5);
    ds->Post();
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(CurrentId(*ds), "Small");
}

TEST(DataSetIndex, BookmarksSurviveReorderingAndOtherRowsChanges) {
    auto ds = Sample();
    ASSERT_TRUE(ds->Locate("InvItemId", {T("Lead")}));
    // Both bookmarks are taken in stored order and then survive a reindex, an insert and the
    // deletion of another row.
    const TBookmark lead = ds->GetBookmark();
    ds->First();
    const TBookmark keel = ds->GetBookmark();
    EXPECT_NE(lead, keel);

    ds->SetIndexFieldNames("Weight");
    ds->Insert();
    ds->FieldByName("InvItemId").SetAsString("New");
    ds->Post();
    ASSERT_TRUE(ds->Locate("InvItemId", {T("Water")}));
    ds->Delete();
    ds->Last();
    ds->GotoBookmark(lead);
    EXPECT_EQ(CurrentId(*ds), "Lead");
    EXPECT_TRUE(ds->BookmarkValid(keel));

    ds->GotoBookmark(keel);
    // Deleting Keel invalidates its bookmark and GotoBookmark throws; CancelUpdates restores the
    // row and its old bookmark becomes valid again.
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(keel));
    EXPECT_EQ(ErrorOf([&] { ds->GotoBookmark(keel); }), "Record not found");
    ds->CancelUpdates();
    EXPECT_TRUE(ds->BookmarkValid(keel)) << "a deleted row comes back with its identity";

    ds->SetFilter(TDataSet::ColumnValueIn("Kind", {I(1)}));
    ds->SetFiltered(true);
    // Lead has Kind 2, so a Kind 1 filter hides it; 0 is not accepted as a bookmark either.
    EXPECT_FALSE(ds->BookmarkValid(lead)) << "a filtered-out row cannot be reached";
    EXPECT_FALSE(ds->BookmarkValid(0));
}

TEST(DataSetIndex, AUniqueIndexRefusesASecondRowWithTheSameKey) {
    auto ds = Sample();
    ds->AddUniqueIndex("ixId", {"InvItemId"});
    ds->Append();
    ds->FieldByName("InvItemId").SetAsString("Lead");
    // The rejected Post leaves the dataset in Insert, so the key can be changed and posted again.
    EXPECT_EQ(ErrorOf([&] { ds->Post(); }), "Key violation: index 'ixId' already holds InvItemId = \"Lead\"");
    EXPECT_EQ(ds->State(), TDataSetState::Insert);
    ds->FieldByName("InvItemId").SetAsString("lead");
    ds->Post(); // keys compare case-sensitively

    // a row edited to its own key is no violation; a deleted row's key is free
    ds->Edit();
    ds->FieldByName("Weight").SetAsFloat(3);
    ds->Post();
    ASSERT_TRUE(ds->Locate("InvItemId", {T("Keel")}));
    ds->Delete();
    AddBallast(*ds, "Keel", 0, 900);
    // Four sample rows, plus lead, minus the deleted Keel, plus the new Keel, give 5.
    EXPECT_EQ(ds->RecordCount(), 5);
    // An index over an unknown field is refused when it is added.
    EXPECT_EQ(ErrorOf([&] { ds->AddUniqueIndex("ixBad", {"Nope"}); }), "Field 'Nope' not found");
}

TEST(DataSetIndex, AUniqueIndexOverTwoColumnsComparesBoth) {
    auto ds = Sample();
    ds->AddUniqueIndex("ixKindWeight", {"Kind", "Weight"});
    // Keel2 shares Kind 0 with Keel but not Weight 1000, so it is accepted; Keel3 matches both and
    // is refused, the message naming every key column.
    AddBallast(*ds, "Keel2", 0, 999);
    ds->Append();
    ds->FieldByName("InvItemId").SetAsString("Keel3");
    ds->FieldByName("Kind").SetAsInteger(0);
    ds->FieldByName("Weight").SetAsFloat(1000);
    EXPECT_EQ(ErrorOf([&] { ds->Post(); }),
              "Key violation: index 'ixKindWeight' already holds Kind = 0, Weight = 1000");
}

TEST(DataSetIndex, LocateFindsTheFirstMatchInTheView) {
    auto ds = Sample();
    ds->Last();
    // Fields are separated by ';' and take values in the same order; the search starts at the top
    // of the view, not at the cursor, and Keel fails on LCG 3.5, so Trim is found.
    EXPECT_TRUE(ds->Locate("Kind;LCG", {I(0), R(1.25)}));
    EXPECT_EQ(CurrentId(*ds), "Trim");
    // Matching is case-sensitive by default, so WATER finds nothing.
    EXPECT_FALSE(ds->Locate("InvItemId", {T("WATER")}));
    EXPECT_EQ(CurrentId(*ds), "Trim") << "no match: no move";
    // With the third argument true the value matches regardless of case, and the lowercase field
    // name is accepted too.
    EXPECT_TRUE(ds->Locate("invitemid", {T("WATER")}, true));
    EXPECT_EQ(CurrentId(*ds), "Water");
    // Water precedes Trim in stored order, so it is the first LCG 1.25 match.
    EXPECT_TRUE(ds->Locate("LCG", {T("1.25")})) << "the value converts to the column type";
    EXPECT_EQ(CurrentId(*ds), "Water");
    ds->SetIndexFieldNames("InvItemId");
    // Under the InvItemId index Trim precedes Water, so it becomes the first match.
    EXPECT_TRUE(ds->Locate("LCG", {R(1.25)}));
    EXPECT_EQ(CurrentId(*ds), "Trim");
    // Fewer values than fields makes Locate throw.
    EXPECT_FALSE(ErrorOf([&] { ds->Locate("Kind;LCG", {I(0)}); }).isEmpty());
}

TEST(DataSetIndex, LocatePostsAPendingEditFirst) {
    auto ds = Sample();
    ds->First();
    ds->Edit();
    ds->FieldByName("InvItemId").SetAsString("Bulb");
    // Locate posts the pending edit before searching, so the new id is found at RecNo 1 and the
    // state is Browse.
    EXPECT_TRUE(ds->Locate("InvItemId", {T("Bulb")}));
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(ds->RecNo(), 1);
}

} // namespace
