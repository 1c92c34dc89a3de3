// Reading the data editor's row for the editor plan.

#include "form/dataset_row.h"

#include "core/numeric.h"
#include "dataset/dataset.h"
#include "record/dat_record.h"
#include "record/performance_features.h"

#include <cmath>

namespace form {

namespace {

// A field of the record's kind holding a given value: its texts are the
// record field's texts for that value.
class TValueField : public TModernField {
public:
    // Takes the record field's owner and definition, so texts, flags and rounding come from the
    // same definition as the record field, while the value is held here.
    TValueField(const TZanDatField &field, const TFieldValue &columnValue)
        : TModernField(field.Owner(), &field.Def()) {
        FValue = Typed(columnValue);
    }
    bool IsNull() const override { return FValue.isNull(); }
    TFieldValue Value() const override { return FValue; }
    void SetValue(const TFieldValue &value) override { FValue = Typed(value); }
    TCustomZanRecord *OwnerRecord() const override { return FRecord; }
    bool IsPrivateData() const override { return FDef->IsPrivate; }
    double GetAsMetric() const override { return AsFloat(); }

private:
    // The value as storing it in the record's field makes it.
    TFieldValue Typed(const TFieldValue &value) const {
        // A null value stays null and skips StoredForm.
        if (value.isNull())
            return value;
        TFieldValue v = value;
        // The bytes become Base64 Latin-1 text before StoredForm, so a picture is typed like the
        // text the record field stores.
        if (v.kind() == TFieldValue::Kind::Bytes)   // a picture column holds the decoded bytes
            v = TFieldValue::Text(QString::fromLatin1(v.bytes().toBase64()));
        return StoredForm(v);
    }

    TFieldValue FValue;
};

} // namespace

TRowValues CopyRow(const TDataSet &dataSet) {
    TRowValues values;
    if (!dataSet.Active() || dataSet.IsEmpty())
        return values;
    values.reserve(static_cast<size_t>(dataSet.FieldCount()));
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        values.push_back(dataSet.Fields(i).Value());
    return values;
}

bool WriteRow(TDataSet &dataSet, const TRowValues &values) {
    // Only the first min(column count, value count) columns are compared and written, so a shorter
    // or longer value list is not read past its end.
    const int count = std::min<int>(dataSet.FieldCount(), static_cast<int>(values.size()));
    bool changed = false;
    // The loop stops at the first non-calculated column that differs; when there is none, the
    // dataset is never put into editing and false is returned.
    for (int i = 0; i < count && !changed; ++i)
        changed = !dataSet.Fields(i).IsCalculated() && dataSet.Fields(i).Value() != values[static_cast<size_t>(i)];
    if (!changed)
        return false;
    dataSet.Edit();
    try {
        for (int i = 0; i < count; ++i) {
            TDataColumn &c = dataSet.Fields(i);
            // Read-only columns are skipped here as well as calculated ones, and values that are
            // already equal are not set again.
            if (!c.IsCalculated() && !c.ReadOnly() && c.Value() != values[static_cast<size_t>(i)])
                c.SetValue(values[static_cast<size_t>(i)]);
        }
        dataSet.Post();
    } catch (...) {
        // On any exception the edit is cancelled, so the dataset leaves editing mode, and the
        // exception is passed on.
        dataSet.Cancel();
        throw;
    }
    return true;
}

TDataSetRow::TDataSetRow(const TZanDatRecord &record, const TDataSet &dataSet)
    : FRecord(record), FDataSet(dataSet) {}

TDataSetRow::TDataSetRow(const TZanDatRecord &record, const TDataSet &dataSet, const TRowValues &values)
    : FRecord(record), FDataSet(dataSet), FValues(&values) {}

// With a copied row, the column's index picks the value from the copy, and an index past its end
// gives null; without one, the live current row is read, which is null when the dataset is closed
// or empty.
TFieldValue TDataSetRow::ColumnValue(const QString &column) const {
    const TDataColumn *c = FDataSet.FindField(column);
    if (!c || c->Index() < 0)
        return {};
    if (FValues) {
        const auto i = static_cast<size_t>(c->Index());
        return i < FValues->size() ? (*FValues)[i] : TFieldValue();
    }
    if (!FDataSet.Active() || FDataSet.IsEmpty())
        return {};
    return c->Value();
}

TFieldValue TDataSetRow::Value(const QString &field) const {
    TPerformanceFeature f;
    // Performance features are not record fields: their column holds a selection, which is turned
    // into an option index. An index outside the feature's options gives null. Features with at
    // most two options read as a boolean (index 1 gives true, 0 gives false), the others as the
    // index, matching what TRecordRow::Value gets from the record.
    if (perffeatures::FeatureFromName(field, f)) {
        // the selection, as the record gives it for the feature
        const TFieldValue v = ColumnValue(field);
        const int index = v.isNull() ? -1 : TPerformanceFeatures::SelectionForColumn(v);
        if (index < 0 || index >= static_cast<int>(perffeatures::Options(f).size()))
            return TFieldValue::Null();
        return perffeatures::Options(f).size() <= 2 ? TFieldValue::Boolean(index > 0) : TFieldValue::Integer(index);
    }
    const TZanDatField *d = FRecord.FindDatField(field);
    if (!d)
        return {};
    // The column value is typed through a field with the record's definition, so it equals what
    // the record field would hold.
    return TValueField(*d, ColumnValue(d->FieldName())).Value();
}

QString TDataSetRow::DisplayText(const QString &field) const {
    const TZanDatField *d = FRecord.FindDatField(field);
    if (!d)
        return QString();
    const TValueField v(*d, ColumnValue(d->FieldName()));
    if (v.IsNull())
        return QString();
    // Flag and boolean fields use ToString rather than DisplayText, as TRecordRow::DisplayText
    // does.
    if (d->Def().IsFlag() || d->FieldType() == TZanFieldType::ftBoolean)
        return v.ToString();
    return v.DisplayText();
}

bool TDataSetRow::IsOneDesign() const {
    // the offset file of a one-design record has the extension ".OD"
    const QString name = DisplayText(QStringLiteral("FileOff"));
    // Both separators are checked. A dot at or before the last separator belongs to a folder, so
    // "dir.x/file" has no extension, and an empty name gives -1 for both and so false.
    // "C:\boats\A12.od" gives ".od", which matches case-insensitively.
    const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return false;
    return name.mid(dot).compare(QLatin1String(".OD"), Qt::CaseInsensitive) == 0;
}

bool TDataSetRow::HasMizzen() const {
    // A positive PY in the row counts, and so does a mizzen sail in the record's sail inventory,
    // which the row does not hold.
    const TFieldValue py = Value(QStringLiteral("PY"));
    return (!py.isNull() && py.toNumber() > 0) || FRecord.Sails().HasMizzenSail();
}

// The inventories are not in the row, so the record's own check is reused.
bool TDataSetRow::HasStandardInventoryItems() const { return TRecordRow(FRecord).HasStandardInventoryItems(); }

double TDataSetRow::DefaultSailArea(const QString &field) const { return FRecord.DefaultSY_SailArea(field); }

} // namespace form
