#pragma once
// The tables of a record shown in the data editor as read-only grids, each a
// QTableView over a TDataSetModel in a titled box:
//   - the sail tables on the Sails page ("tsSailsInv"), sized for 5 rows; the
//     mizzen and mizzen staysail grids only while the mizzen rig is shown;
//   - the measurement inventory tables (solid items, ballast, tanks) inside
//     the "Inventory item details" box of the Flotation page ("tsIncTest");
//   - the super yacht tables on the super yacht page ("tsSYRA");
//   - the foretriangle table on the multihull page ("tsMultihull"), 400
//     pixels wide, and inside the "Flying headsail foretriangles" box of the
//     General page with its three columns FTId, J titled "TPS" and I titled
//     "ISP", without a title of its own.
// An inventory grid is sized for max(2, the table's row limit) rows. A grid
// box is named "GridBox_<code>_<page>", its view "Grid_<code>_<page>" (the
// table's code: "jib", "_solid", "mhft", ...).
//
// The grids follow their datasets as they change (the models observe them);
// `Refresh` applies what depends on the editor's row: the columns that follow
// the pages (the plan's grid columns: shown or hidden in the table's dataset,
// which every grid of the table follows), the mizzen grids, and one-design
// records, whose grids are disabled.

#include <QGroupBox>
#include <QString>

#include <vector>

class QTableView;
class TDataSet;
class TZanDatRecord;

namespace editor {

class TCustomDatEditor;
class TDataSetModel;

// A titled box holding one grid.
class TGridGroupBox : public QGroupBox {
    Q_OBJECT
public:
    // `rows`: the data rows the box is sized for; `titles` replace column
    // headers (field name -> title); `columns`, when not empty, are the only
    // columns shown.
    TGridGroupBox(const QString &title, const QString &name, TDataSet &dataSet, int rows, QWidget *parent = nullptr,
                  const QList<QPair<QString, QString>> &titles = {}, const QStringList &columns = {});

    QTableView *Grid() const { return FGrid; }
    TDataSetModel *Model() const { return FModel; }
    int GridRowCount() const { return FRowCount; }

private:
    void FitHeight();
    void FitColumns();

    QTableView *FGrid = nullptr;
    TDataSetModel *FModel = nullptr;
    int FRowCount = 0;
    QStringList FOnly;
};

class TEditorGrids {
public:
    // Creates the grids on the editor's pages; `record` is the editor's record.
    TEditorGrids(TCustomDatEditor &editor, TZanDatRecord &record);
    ~TEditorGrids();

    // Column visibility, the mizzen grids and the enabled state from the
    // editor's plan as last evaluated.
    void Refresh();

    const std::vector<TGridGroupBox *> &Boxes() const { return FBoxes; }
    // The box of a table on a page; nullptr when none.
    TGridGroupBox *Box(const QString &code, const QString &pageName) const;

private:
    struct TEntry {
        TGridGroupBox *Box;
        QString Code;
        bool Mizzen;   // shown only while the mizzen rig is
    };
    TGridGroupBox *Add(const QString &pageName, QWidget *container, const QString &code, const QString &title,
                       TDataSet &dataSet, int rows, bool mizzen = false);

    TCustomDatEditor &FEditor;
    TZanDatRecord &FRecord;
    std::vector<TGridGroupBox *> FBoxes;
    std::vector<TEntry> FEntries;
};

} // namespace editor
