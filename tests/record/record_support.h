#pragma once
// Helpers the record tests share for building small fixtures in code.

#include "record/dat_record.h"

#include <QString>
#include <initializer_list>

namespace recordtest {

// One cell of a new row: a column name and its value; a plain number stands for
// a real value.
struct TCell {
    TCell(const char *field, TFieldValue value) : Field(field), Value(std::move(value)) {}
    TCell(const char *field, double value) : Field(field), Value(TFieldValue::Real(value)) {}
    const char *Field;
    TFieldValue Value;
};

// Appends a row to the sail table of `kind` and posts it: `SailId` "S" and the
// row's number, `Active` true, then `cells` in order (which may set either of
// them otherwise). Returns the table.
inline TSailRecord &AddSail(TZanDatRecord &record, TSailKind kind, std::initializer_list<TCell> cells) {
    TSailRecord &table = *record.Sails().Sail(kind);
    table.DataSet.Append();
    table.SailField(QStringLiteral("SailId")).SetAsString(QStringLiteral("S%1").arg(table.RowCount() + 1));
    table.SailField(QStringLiteral("Active")).SetAsBoolean(true);
    for (const TCell &cell : cells)
        table.SailField(QString::fromLatin1(cell.Field)).SetValue(cell.Value);
    table.DataSet.Post();
    return table;
}

} // namespace recordtest
