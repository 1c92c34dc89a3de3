#pragma once
// The editor plan's rules read the data editor's one-row dataset through
// TDataSetRow: the same values and texts a TRecordRow gives for a record that
// holds the same values (the row's column values are typed, cut and rounded as
// storing them in the record's fields would do). What the row does not hold
// (the sail and measurement inventories) is read from the record.
//
// A row can also be read from a copy of its values (TRowValues), the state the
// editor compares with for its change marks.

#include "form/editor_plan.h"

#include <vector>

class TDataSet;
class TZanDatRecord;

namespace form {

// The values of a dataset's current row, one per column in column order.
using TRowValues = std::vector<TFieldValue>;

// Copies the current row of `dataSet` (an empty list for a closed or empty dataset).
TRowValues CopyRow(const TDataSet &dataSet);
// Writes `values` (from CopyRow of a dataset with the same columns) into the
// current row of `dataSet`, which is put into editing and posted; calculated
// columns are left alone. True when a value changed.
bool WriteRow(TDataSet &dataSet, const TRowValues &values);

class TDataSetRow : public TPlanRow {
public:
    // Reads the current row of `dataSet`.
    TDataSetRow(const TZanDatRecord &record, const TDataSet &dataSet);
    // Reads `values`, a copy of a row of `dataSet`.
    TDataSetRow(const TZanDatRecord &record, const TDataSet &dataSet, const TRowValues &values);

    TFieldValue Value(const QString &field) const override;
    QString DisplayText(const QString &field) const override;
    bool IsOneDesign() const override;
    bool HasMizzen() const override;
    bool HasStandardInventoryItems() const override;
    double DefaultSailArea(const QString &field) const override;

    // The column's value as the row holds it (null for an unknown column).
    TFieldValue ColumnValue(const QString &column) const;

private:
    const TZanDatRecord &FRecord;
    const TDataSet &FDataSet;
    const TRowValues *FValues = nullptr;
};

} // namespace form
