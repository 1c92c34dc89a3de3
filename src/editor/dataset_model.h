#pragma once
// TDataSetModel: a read-only table model over a TDataSet, for the grids of the
// data editor. Its columns are the dataset's visible columns in column order,
// headed by their display labels; its cells are the display texts the dataset
// formats (the row in edit with its pending values, a row being inserted with
// what it holds so far). The dataset's observer notifications become the
// model's signals, so a view follows inserts, edits, deletes and cancels as
// they happen.
//
// Reading a cell never moves the dataset's cursor, never posts a pending edit
// and sends no notification (see TDataSet: "Reading never moves").
//
// The model must not outlive the dataset; it unregisters itself when destroyed.

#include "dataset/dataset.h"

#include <QAbstractTableModel>
#include <vector>

namespace editor {

class TDataSetModel : public QAbstractTableModel, private TDataSetObserver {
    Q_OBJECT
public:
    explicit TDataSetModel(TDataSet &dataSet, QObject *parent = nullptr);
    ~TDataSetModel() override;

    TDataSet &DataSet() const { return FDataSet; }
    // The dataset column shown in a model column (nullptr when out of range).
    TDataColumn *ColumnAt(int column) const;
    // The model column showing a dataset column, by name (-1 when hidden or unknown).
    int ColumnOf(const QString &fieldName) const;
    // Reads the visible columns again after a column was shown or hidden.
    void RefreshColumns();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // DisplayRole: the display text; EditRole: the edit text; TextAlignmentRole:
    // the column's alignment, vertically centred.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Horizontal: the display label; vertical: the 1-based row number.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The dataset's current row is another one (-1: none).
    void CurrentRowMoved(int row);
    void DataSetStateChanged(TDataSetState state);

private:
    void RowsAboutToBeInserted(int first, int last) override;
    void RowsInserted(int first, int last) override;
    void RowsAboutToBeRemoved(int first, int last) override;
    void RowsRemoved(int first, int last) override;
    void RowChanged(int row) override;
    void DataSetReset() override;
    void CurrentRowChanged(int row) override;
    void StateChanged(TDataSetState state) override;
    void CollectColumns();

    TDataSet &FDataSet;
    std::vector<TDataColumn *> FColumns;
};

} // namespace editor
