// The grid model over a dataset: columns and headers, display texts, and the
// dataset's changes arriving as the model's signals with consistent row counts.

#include "editor/dataset_model.h"
#include "record/dat_record.h"
#include "record/sail_inventory.h"

#include "../dataset/dataset_support.h"

#include <QTableView>

using namespace dstest;
using editor::TDataSetModel;

namespace {

// Records the model's signals, each with the row count the model reports at
// that moment (a view reads it there, so it must be the count before an
// "about to" signal and after the change otherwise).
struct TModelRecorder {
    // One text per signal, giving its rows and, in parentheses, the row count read when the signal
    // arrived; the change cases compare these texts in order.
    QStringList Events;
    explicit TModelRecorder(TDataSetModel &model) {
        // Captures the model by reference, so the recorder has to go before the model does; the
        // fixture declares it last and the destruction test resets it first.
        auto rows = [&model] { return model.rowCount(); };
        // Read before the rows exist, so appending to two rows records "inserting 2-2 (2)".
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, [this, rows](const QModelIndex &, int f, int l) {
            Events << QStringLiteral("inserting %1-%2 (%3)").arg(f).arg(l).arg(rows());
        });
        // Read after the insertion, so the same append records "inserted 2-2 (3)".
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this, rows](const QModelIndex &, int f, int l) {
            Events << QStringLiteral("inserted %1-%2 (%3)").arg(f).arg(l).arg(rows());
        });
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [this, rows](const QModelIndex &, int f, int l) {
            Events << QStringLiteral("removing %1-%2 (%3)").arg(f).arg(l).arg(rows());
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this, rows](const QModelIndex &, int f, int l) {
            Events << QStringLiteral("removed %1-%2 (%3)").arg(f).arg(l).arg(rows());
        });
        // Only the corners of the range are kept, without roles; a whole row over the four columns
        // reads "changed 2,0-2,3".
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex &a, const QModelIndex &b) {
            Events << QStringLiteral("changed %1,%2-%3,%4").arg(a.row()).arg(a.column()).arg(b.row()).arg(b.column());
        });
        // The count after the reset, so closing the dataset records "reset (0)".
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this, rows] {
            Events << QStringLiteral("reset (%1)").arg(rows());
        });
    }
};

// Reads each row's display text through data(), the way a view asks for it, so the lists compare
// what a grid would show.
QStringList Column(const TDataSetModel &model, int column) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.data(model.index(r, column)).toString();
    return out;
}

// Two rows, A and B, with the dataset on the first. The model and recorder are made after the rows
// are added, so the recorder holds only the test's own changes; members are destroyed in reverse
// order, recorder first and dataset last.
struct TFixture {
    // The expected number texts, such as "1.50", are written for the C locale.
    TLocaleGuard locale{QLocale::c()};
    std::unique_ptr<TDataSet> ds = MakeBallast();
    std::unique_ptr<TDataSetModel> model;
    std::unique_ptr<TModelRecorder> recorder;
    TFixture() {
        // Going by the columns checked below, row A has Kind 0, Weight 100 and LCG 1.5, and row B
        // has Kind 1, Weight 200 and LCG -2.
        AddBallast(*ds, "A", 0, 100, 1.5);
        AddBallast(*ds, "B", 1, 200, -2);
        ds->First();
        model = std::make_unique<TDataSetModel>(*ds);
        recorder = std::make_unique<TModelRecorder>(*model);
    }
};

TEST(DataSetModel, ShowsTheVisibleColumnsWithTheirLabels) {
    TFixture t;
    auto headers = [&] {
        QStringList out;
        for (int c = 0; c < t.model->columnCount(); ++c)
            out << t.model->headerData(c, Qt::Horizontal).toString();
        return out;
    };
    // Four model columns for the dataset's visible fields.
    EXPECT_EQ(headers(), (QStringList{"Id", "Kind", "Weight", "LCG"})) << "aggregates are no columns";
    // Vertical headers count from 1: section 1 is the second row and shows 2.
    EXPECT_EQ(t.model->headerData(1, Qt::Vertical).toInt(), 2);
    EXPECT_EQ(t.model->rowCount(), 2);

    t.ds->FieldByName("Kind").SetVisible(false);
    // Hiding a field changes nothing by itself; RefreshColumns rebuilds the columns as one reset
    // with the row count unchanged, which the last check reads as "reset (2)".
    t.model->RefreshColumns();
    EXPECT_EQ(headers(), (QStringList{"Id", "Weight", "LCG"}));
    // Looks up by name without case and counts only visible columns: with Kind hidden, Weight
    // moves from 2 to 1.
    EXPECT_EQ(t.model->ColumnOf("weight"), 1);
    EXPECT_EQ(t.model->ColumnOf("Kind"), -1);
    EXPECT_EQ(t.model->ColumnAt(2)->FieldName(), "LCG");
    // One past the last column gives nullptr instead of failing.
    EXPECT_EQ(t.model->ColumnAt(3), nullptr);
    EXPECT_EQ(t.recorder->Events, (QStringList{"reset (2)"}));
}

TEST(DataSetModel, CellsAreTheDatasetsDisplayTexts) {
    TFixture t;
    // Format and alignment are set after the model exists; the checks show the cells follow them
    // without any refresh.
    t.ds->FieldByName("LCG").SetDisplayFormat("0.00");
    t.ds->FieldByName("Weight").SetAlignment(TColumnAlignment::Right);
    const int lcg = t.model->ColumnOf("LCG");
    EXPECT_EQ(Column(*t.model, 0), (QStringList{"A", "B"}));
    EXPECT_EQ(Column(*t.model, lcg), (QStringList{"1.50", "-2.00"}));
    // The edit role's text equals the dataset's CellText for row 0, field 3 (LCG, the fourth
    // field), with false as its third argument.
    EXPECT_EQ(t.model->data(t.model->index(0, lcg), Qt::EditRole).toString(), t.ds->CellText(0, 3, false));
    // Column 2 is Weight; its right alignment comes with vertical centring.
    EXPECT_EQ(t.model->data(t.model->index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    // Row 5 is past the two rows, so data() returns an invalid QVariant.
    EXPECT_FALSE(t.model->data(t.model->index(5, 0)).isValid()) << "out of range";
    // Cells cannot be edited through this model.
    EXPECT_FALSE(t.model->flags(t.model->index(0, 0)).testFlag(Qt::ItemIsEditable));
}

// Each change of the dataset, the model's signals it gives and the Id column afterwards.
struct TChangeCase {
    const char *Name;
    std::function<void(TDataSet &)> Change;
    // The recorder's texts in order, compared as they stand.
    QStringList Signals;
    // The display texts of column 0 afterwards.
    QStringList Ids;
};

TEST(DataSetModel, DatasetChangesArriveAsModelSignals) {
    const std::vector<TChangeCase> cases = {
        {"append and post",
         [](TDataSet &d) {
             d.Append();
             d.FieldByName("InvItemId").SetAsString("C");
             d.Post();
         },
         {"inserting 2-2 (2)", "inserted 2-2 (3)", "changed 2,0-2,3", "changed 2,0-2,3"},
         {"A", "B", "C"}},
        {"insert before the current row, cancelled",
         [](TDataSet &d) {
             // On row B (row 1), Insert opens the new row before it at 1; Cancel takes it out
             // again, so the count goes 2, 3, 2.
             d.Last();
             d.Insert();
             d.FieldByName("InvItemId").SetAsString("X");
             d.Cancel();
         },
         {"inserting 1-1 (2)", "inserted 1-1 (3)", "changed 1,0-1,3", "removing 1-1 (3)", "removed 1-1 (2)"},
         {"A", "B"}},
        {"edit shows the pending value",
         [](TDataSet &d) {
             // The fixture left the dataset on row 0; the unposted value already shows in the
             // grid.
             d.Edit();
             d.FieldByName("InvItemId").SetAsString("Z");
         },
         {"changed 0,0-0,3"},
         {"Z", "B"}},
        {"edit cancelled",
         [](TDataSet &d) {
             d.Edit();
             d.FieldByName("InvItemId").SetAsString("Z");
             // Cancel sends one more change for the row, which is back to A.
             d.Cancel();
         },
         {"changed 0,0-0,3", "changed 0,0-0,3"},
         {"A", "B"}},
        {"delete", [](TDataSet &d) { d.Delete(); }, {"removing 0-0 (2)", "removed 0-0 (1)"}, {"B"}},
        {"emptied", [](TDataSet &d) { d.EmptyDataSet(); }, {"reset (0)"}, {}},
        {"filtered",
         [](TDataSet &d) {
             // Keeps the rows whose Kind is 1: only B.
             d.SetFilter(TDataSet::ColumnValueIn("Kind", {I(1)}));
             d.SetFiltered(true);
         },
         {"reset (1)"},
         {"B"}},
        {"ordered", [](TDataSet &d) { d.SetIndexFieldNames("LCG"); }, {"reset (2)"}, {"B", "A"}},
        {"closed", [](TDataSet &d) { d.Close(); }, {"reset (0)"}, {}},
        {"changes while controls are disabled come as one reset",
         [](TDataSet &d) {
             // Between DisableControls and EnableControls the add and the delete give no row
             // signals; one reset follows with the final count. First goes back to A, so A is the
             // row deleted, leaving B and C.
             d.DisableControls();
             AddBallast(d, "C", 0, 1);
             d.First();
             d.Delete();
             d.EnableControls();
         },
         {"reset (2)"},
         {"B", "C"}},
    };
    for (const TChangeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new fixture for each case, so every case starts from the two rows and an empty
        // recorder.
        TFixture t;
        c.Change(*t.ds);
        // changes may repeat (one per written value); only their order and rows count
        EXPECT_EQ(t.recorder->Events, c.Signals) << t.recorder->Events.join(", ").toStdString();
        EXPECT_EQ(Column(*t.model, 0), c.Ids);
    }
}

TEST(DataSetModel, ReadingNeitherMovesNorPosts) {
    TFixture t;
    // Row B is left in Edit with 250 unposted, so painting would show any move or post.
    t.ds->Last();
    t.ds->Edit();
    t.ds->FieldByName("Weight").SetAsFloat(250);
    const int weight = t.model->ColumnOf("Weight");
    QTableView view;
    view.setModel(t.model.get());
    view.resize(400, 200);
    view.show();
    (void)view.grab(); // the view reads every cell it paints
    // The edited row shows its pending 250 while row A shows its stored 100.
    EXPECT_EQ(Column(*t.model, weight), (QStringList{"100", "250"}));
    EXPECT_EQ(t.ds->State(), TDataSetState::Edit);
    EXPECT_TRUE(t.ds->Modified());
    // RecNo counts from 1: still the second, edited row.
    EXPECT_EQ(t.ds->RecNo(), 2);
    t.ds->Cancel();
    // After Cancel the stored 200 comes back.
    EXPECT_EQ(Column(*t.model, weight), (QStringList{"100", "200"}));
}

TEST(DataSetModel, CurrentRowAndStateAreSignalled) {
    TFixture t;
    QList<int> rows;
    QList<TDataSetState> states;
    // The row is 0-based; the fixture's First ran before this connection, so it is not recorded.
    QObject::connect(t.model.get(), &TDataSetModel::CurrentRowMoved, [&](int row) { rows << row; });
    QObject::connect(t.model.get(), &TDataSetModel::DataSetStateChanged, [&](TDataSetState s) { states << s; });
    t.ds->Last();
    t.ds->Edit();
    t.ds->Cancel();
    // Only Last moves the row; Edit and Cancel change just the state.
    EXPECT_EQ(rows, (QList<int>{1}));
    // One signal per state change, Edit first and Browse after the Cancel.
    EXPECT_EQ(states, (QList<TDataSetState>{TDataSetState::Edit, TDataSetState::Browse}));
}

TEST(DataSetModel, AModelDestroyedFirstLeavesTheDatasetUsable) {
    TFixture t;
    // The recorder's lambdas call into the model, so it goes before the model.
    t.recorder.reset();
    t.model.reset();
    AddBallast(*t.ds, "C", 0, 1); // would reach a freed observer otherwise
    EXPECT_EQ(t.ds->RecordCount(), 3);
}

// The record's own tables: every sail table of an example shown in a grid,
// painted, with calculated columns, leaves the tables exactly as they were.
TEST(DataSetModel, GridsOverTheRecordsSailTablesOnlyRead) {
    TZanDatRecord record;
    // The example file from the source tree; the loop below fails if it gives no sail rows at all.
    record.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt"));
    TSailInventory &sails = record.Sails();
    int shownRows = 0;
    for (int i = 0; i < sails.Count(); ++i) {
        TDataSet &ds = sails.Sails(i).DataSet;
        SCOPED_TRACE(ds.Name().toStdString());
        // The baseline is taken at the position the model will find.
        ds.First();
        // Generation, record number and change count taken before the grid, to show afterwards
        // that showing and painting changed nothing.
        const auto generation = ds.Generation();
        const int recNo = ds.RecNo();
        const int changes = ds.ChangeCount();
        TDataSetModel model(ds);
        QTableView view;
        view.setModel(&model);
        view.resize(900, 300);
        view.show();
        (void)view.grab();
        // An assertion, because the cell loop below would compare the wrong rows if the counts
        // differed.
        ASSERT_EQ(model.rowCount(), ds.ViewCount());
        for (int c = 0; c < model.columnCount(); ++c) {
            // Model columns are the visible fields only.
            EXPECT_TRUE(model.ColumnAt(c)->Visible());
            for (int r = 0; r < model.rowCount(); ++r)
                EXPECT_EQ(model.data(model.index(r, c)).toString(), ds.CellText(r, model.ColumnAt(c)->Index()));
        }
        shownRows += model.rowCount();
        EXPECT_EQ(ds.Generation(), generation);
        EXPECT_EQ(ds.RecNo(), recNo);
        EXPECT_EQ(ds.ChangeCount(), changes);
        // Left in Browse: reading started no edit.
        EXPECT_EQ(ds.State(), TDataSetState::Browse);
    }
    // Keeps the test from passing with no rows compared.
    EXPECT_GT(shownRows, 0) << "the example has sails";
}

} // namespace
