/*
 * Presents a TDataSet to Qt views as a read-only table of its visible columns. The model observes
 * the dataset from construction to destruction and turns each observer callback into the matching
 * Qt model notification, so attached views follow inserts, removals, row edits and resets.
 * FColumns holds pointers to the dataset's own columns and is rebuilt on every reset. Cells are
 * rendered through the dataset's CellText, and a calculation error becomes the cell's tooltip
 * instead of a value.
 */
#include "editor/dataset_model.h"

#include "core/errors.h"

namespace editor {

TDataSetModel::TDataSetModel(TDataSet &dataSet, QObject *parent) : QAbstractTableModel(parent), FDataSet(dataSet) {
    CollectColumns();
    // Registered after the columns are collected; the destructor unregisters, so the dataset never
    // calls back into a destroyed model.
    FDataSet.AddObserver(this);
}

TDataSetModel::~TDataSetModel() { FDataSet.RemoveObserver(this); }

// Model column numbers skip hidden fields, so they can differ from dataset indexes: with fields A
// (hidden) and B, model column 0 is B, whose Index() is 1, which is why data() passes
// column->Index() to the dataset.
void TDataSetModel::CollectColumns() {
    FColumns.clear();
    for (int i = 0; i < FDataSet.FieldCount(); ++i) {
        TDataColumn &column = FDataSet.Fields(i);
        if (column.Visible())
            FColumns.push_back(&column);
    }
}

// Wrapped in a reset so views drop indexes that point at columns about to be replaced.
void TDataSetModel::RefreshColumns() {
    beginResetModel();
    CollectColumns();
    endResetModel();
}

TDataColumn *TDataSetModel::ColumnAt(int column) const {
    if (column < 0 || column >= static_cast<int>(FColumns.size()))
        return nullptr;
    return FColumns[static_cast<size_t>(column)];
}

// Case-insensitive; a hidden field gives -1 just like an unknown name.
int TDataSetModel::ColumnOf(const QString &fieldName) const {
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

int TDataSetModel::rowCount(const QModelIndex &parent) const {
    // An inactive dataset shows as empty.
    if (parent.isValid() || !FDataSet.Active())
        return 0;
    return FDataSet.ViewCount();
}

int TDataSetModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

namespace {

Qt::Alignment AlignmentOf(const TDataColumn &column) {
    switch (column.Alignment()) {
    case TColumnAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TColumnAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TColumnAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

QVariant TDataSetModel::data(const QModelIndex &index, int role) const {
    const TDataColumn *column = ColumnAt(index.column());
    if (!column || index.row() < 0 || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        try {
            // The edit role asks CellText with false, display and tooltip with true.
            return FDataSet.CellText(index.row(), column->Index(), role != Qt::EditRole);
        } catch (const ERavError &e) {
            // A calculation that fails for this row: the grid shows why instead of a value.
            return role == Qt::ToolTipRole ? QVariant(e.Message()) : QVariant();
        }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(*column));
    default:
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const TDataColumn *column = ColumnAt(section);
    return column ? QVariant(column->DisplayLabel()) : QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without ItemIsEditable, views cannot change cells through this model.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ------------------------------------------------------------------ observer

void TDataSetModel::RowsAboutToBeInserted(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
// Each end call closes the begin call opened by the dataset's matching AboutToBe callback, so the
// dataset must always send both.
void TDataSetModel::RowsInserted(int, int) { endInsertRows(); }
void TDataSetModel::RowsAboutToBeRemoved(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
void TDataSetModel::RowsRemoved(int, int) { endRemoveRows(); }

void TDataSetModel::RowChanged(int row) {
    if (FColumns.empty())
        return;
    // The guard avoids a last column of -1 when no column is visible.
    emit dataChanged(index(row, 0), index(row, static_cast<int>(FColumns.size()) - 1));
}

void TDataSetModel::DataSetReset() {
    // The dataset has changed already: the views read everything again, with
    // the columns as they are now.
    beginResetModel();
    CollectColumns();
    endResetModel();
}

void TDataSetModel::CurrentRowChanged(int row) { emit CurrentRowMoved(row); }
void TDataSetModel::StateChanged(TDataSetState state) { emit DataSetStateChanged(state); }

} // namespace editor
