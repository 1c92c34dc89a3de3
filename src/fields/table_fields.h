#pragma once
// Fields of the sail and inventory tables: views on a column of the table's
// current row. Each creates its dataset column when it is made.

#include "dataset/dataset.h"
#include "fields/modern_field.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

class TTableField : public TModernField {
public:
    // Creates the column in `dataSet` (which must still be closed).
    TTableField(TCustomZanRecord *record, const TFieldDef *def, TDataSet &dataSet);

    TDataColumn &Field() const { return *FColumn; }
    TDataSet &DataSet() const { return *FDataSet; }

    bool IsNull() const override;
    TFieldValue Value() const override;
    TCustomZanRecord *OwnerRecord() const override { return FRecord; }
    double GetAsMetric() const override;

protected:
    // flag fields: the description, and when that is empty the display text
    QString BasePrintText() const override;
    TDataSet *FDataSet;
    TDataColumn *FColumn;
};

class TSailField : public TTableField {
public:
    using TTableField::TTableField;
    // Outside editing, calculated columns ignore the write and the others put
    // the table into edit mode; valid characters filter string values, and an
    // emptied required string becomes "0".
    void SetValue(const TFieldValue &value) override;
};

class TInvField : public TTableField {
public:
    using TTableField::TTableField;
    // Puts the table into edit mode unless it is editing or the column is calculated.
    void SetValue(const TFieldValue &value) override;
    // The hint stored under "table.field", empty when none.
    QString Hint() const override;
};

// The zero value of a type (empty text, 0, false), given to required columns
// that a file leaves empty.
TFieldValue ZeroValueOf(TZanFieldType type);

// A new row: every plain column with an initial value gets it.
template <class TField>
void SetInitialValues(const std::vector<std::unique_ptr<TField>> &fields) {
    for (const auto &f : fields) {
        if (f->IsCalculated())
            continue;
        const TFieldValue initial = f->InitialValue();
        if (!initial.isNull())
            f->Field().SetValue(initial);
    }
}

// Required plain columns that are still null get their type's zero value.
template <class TField>
void FillRequiredWithZero(const std::vector<std::unique_ptr<TField>> &fields) {
    for (const auto &f : fields)
        if (f->Required() && !f->IsCalculated() && f->IsNull())
            f->Field().SetValue(ZeroValueOf(f->FieldType()));
}

// Sets a column from its file text; a text that does not read raises a file
// error naming the table, the field and the line of `place`.
void SetFileTextAt(TTableField &field, const QString &text, const QString &tableCode, const xml::Node &place);
// The same with the `value` attribute of the FIELD element `place`, read from
// its UTF-8 text (TCustomModernField::SetFileTextOf).
void SetFileTextAt(TTableField &field, const QString &tableCode, const xml::Node &place);

// Reads the RECORD children of a table element: one appended row each,
// `readField` for every FIELD child, then required plain columns still empty
// get their zero value. A row that fails is cancelled and the error passed on.
template <class TField>
void ReadTableRows(TDataSet &dataSet, const xml::Node &table, const std::vector<std::unique_ptr<TField>> &fields,
                   const std::function<void(const xml::Node &)> &readField);

// The position among a table's `fields` of the field named `name` (UTF-8, as
// in a document; nullptr: none), -1 when there is none. Files list a row's
// fields in table order: the field at `expected` is tried first, and
// `expected` moves on behind the field found.
template <class TField>
int FieldPositionUtf8(const std::vector<std::unique_ptr<TField>> &fields, const TFieldIndex &index, const char *name,
                      int &expected) {
    if (!name)
        return -1;
    int i = -1;
    if (expected >= 0 && expected < static_cast<int>(fields.size()) &&
        std::strcmp(fields[static_cast<size_t>(expected)]->Def().FieldNameUtf8.constData(), name) == 0)
        i = expected;
    else
        i = index.IndexOfUtf8(name);
    if (i >= 0)
        expected = i + 1;
    return i;
}

// In display-only mode flag and boolean columns show the flag description and
// "Yes"/"No" instead of the stored value.
void SetDisplayOnlyText(TTableField &field, bool displayOnly);

// ------------------------------------------------------------------ template bodies

template <class TField>
void ReadTableRows(TDataSet &dataSet, const xml::Node &table, const std::vector<std::unique_ptr<TField>> &fields,
                   const std::function<void(const xml::Node &)> &readField) {
    for (xml::Node rec : xml::Children(table)) {
        if (!rec.nameIs("RECORD", true))
            continue;
        dataSet.Append();
        try {
            for (xml::Node fe : xml::Children(rec))
                if (fe.nameIs("FIELD", true))
                    readField(fe);
            FillRequiredWithZero(fields);
            dataSet.Post();
        } catch (...) {
            dataSet.Cancel();
            throw;
        }
    }
}
