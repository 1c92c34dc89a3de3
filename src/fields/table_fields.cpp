/*
 * Table fields keep no value of their own: each creates its dataset column when constructed and
 * reads IsNull and Value straight from that column. Sail and inventory fields add their own write
 * rules, deciding from the dataset state whether to call Edit before writing. The free functions
 * wrap file-text reading so that a conversion error becomes a file error naming the table, the
 * field and the line. They also switch flag and boolean columns to descriptive display text.
 */
#include "fields/table_fields.h"

#include "core/errors.h"
#include "dataset/dataset.h"
#include "fields/custom_zan_record.h"

TTableField::TTableField(TCustomZanRecord *record, const TFieldDef *def, TDataSet &dataSet)
    : TModernField(record, def), FDataSet(&dataSet), FColumn(&CreateDataSetField(dataSet)) {}

bool TTableField::IsNull() const { return FColumn->IsNull(); }

TFieldValue TTableField::Value() const { return FColumn->Value(); }

double TTableField::GetAsMetric() const {
    if (FieldType() != TZanFieldType::ftR8)
        throw EFieldError(QStringLiteral("Cannot convert a non float field to metric"));
    const double v = AsFloat();
    // A record already in metric returns the stored value unchanged; otherwise it is converted by
    // the field's unit kind.
    return RecordIsMetric() ? v : units::ToMetric(EntityType(), v);
}

QString TTableField::BasePrintText() const {
    if (FDef->HasFlags) {
        // A flag value with no matching description falls back to the display text.
        const QString d = FlagDescription(Value());
        if (!d.isEmpty())
            return d;
    }
    return DisplayText();
}

void TSailField::SetValue(const TFieldValue &value) {
    TFieldValue v = value;
    if (OnValidate)
        OnValidate(*this, v);
    const TDataSetState state = FDataSet->State();
    const bool editing = state == TDataSetState::Edit || state == TDataSetState::Insert;
    // The CalcFields state lets the dataset's calculation step write any column without entering
    // edit mode.
    const bool calculating = state == TDataSetState::CalcFields;
    const bool internal = FColumn->FieldKind() == TColumnKind::InternalCalc;
    if (!editing && !calculating) {
        // Outside editing and calculation, a write to a calculated column is dropped without
        // raising.
        if (FColumn->IsCalculated())
            return;
        FDataSet->Edit();
    }
    if (!v.isNull() && v.kind() == TFieldValue::Kind::Text &&
        (FieldType() == TZanFieldType::ftString || FieldType() == TZanFieldType::ftMemo)) {
        const TValidChars chars = ValidChars();
        // Characters with codes of 256 or more are always dropped, since the valid set is tested
        // by byte code. With only digits valid, " ab 12 " becomes "12". A required value emptied
        // this way becomes "0".
        if (chars.any()) {
            QString kept;
            for (QChar c : v.text())
                if (c.unicode() < 256 && chars.test(c.unicode()))
                    kept += c;
            kept = kept.trimmed();
            if (kept.isEmpty() && Required())
                kept = QStringLiteral("0");
            v = TFieldValue::Text(kept);
        }
    }
    if (internal && !calculating) {
        // Internal calculated columns are read-only outside calculation, so the flag is lifted for
        // the write and restored even when the write throws.
        const bool wasReadOnly = FColumn->ReadOnly();
        FColumn->SetReadOnly(false);
        try {
            FColumn->SetValue(v);
        } catch (...) {
            FColumn->SetReadOnly(wasReadOnly);
            throw;
        }
        FColumn->SetReadOnly(wasReadOnly);
        return;
    }
    FColumn->SetValue(v);
}

void TInvField::SetValue(const TFieldValue &value) {
    TFieldValue v = value;
    if (OnValidate)
        OnValidate(*this, v);
    const TDataSetState state = FDataSet->State();
    // Unlike sail fields, a calculated inventory column is still written, just without calling
    // Edit.
    if (state != TDataSetState::Edit && state != TDataSetState::Insert && state != TDataSetState::CalcFields &&
        !FColumn->IsCalculated())
        FDataSet->Edit();
    FColumn->SetValue(v);
}

QString TInvField::Hint() const {
    const TCustomZanRecord *r = OwnerRecord();
    if (!r)
        return QString();
    // The hint key joins the table name and field name with a dot.
    return r->Definitions().HintOf(FDef->TableName + '.' + FieldName());
}

TFieldValue ZeroValueOf(TZanFieldType type) {
    switch (type) {
    case TZanFieldType::ftString:
    case TZanFieldType::ftMemo:
    // Empty but non-null text, so a required column filled with it no longer counts as null.
    case TZanFieldType::ftGraphic: return TFieldValue::Text(QString(""));
    case TZanFieldType::ftBoolean: return TFieldValue::Boolean(false);
    case TZanFieldType::ftR8: return TFieldValue::Real(0);
    case TZanFieldType::ftDate:
    case TZanFieldType::ftDateTime: return TFieldValue::DateTime(0);
    default: return TFieldValue::Integer(0);
    }
}

namespace {

// A value of a table row that does not read: the error names the table, the
// field and the line of the row's element.
[[noreturn]] void RaiseAt(const TTableField &field, const QString &tableCode, const xml::Node &place,
                          const ERavError &e) {
    const int line = place.line();
    // A line of zero or less is treated as unknown, and the message leaves out the line part.
    throw EFileError(line > 0 ? QStringLiteral("%1, field \"%2\", line %3: %4")
                                    .arg(tableCode, field.FieldName())
                                    .arg(line)
                                    .arg(e.Message())
                              : QStringLiteral("%1, field \"%2\": %3").arg(tableCode, field.FieldName(), e.Message()));
}

} // namespace

void SetFileTextAt(TTableField &field, const QString &text, const QString &tableCode, const xml::Node &place) {
    try {
        field.SetFileText(text);
    } catch (const ERavError &e) {
        RaiseAt(field, tableCode, place, e);
    }
}

void SetFileTextAt(TTableField &field, const QString &tableCode, const xml::Node &place) {
    try {
        field.SetFileTextOf(place);
    } catch (const ERavError &e) {
        RaiseAt(field, tableCode, place, e);
    }
}

void SetDisplayOnlyText(TTableField &field, bool displayOnly) {
    const bool flag = field.Flags() != nullptr;
    const bool boolean = field.FieldType() == TZanFieldType::ftBoolean;
    // Only flag and boolean fields change; any other field keeps its current OnGetText handler.
    if (!flag && !boolean)
        return;
    if (!displayOnly) {
        field.Field().OnGetText = nullptr;
        return;
    }
    TTableField *f = &field;
    // The handler holds a raw pointer to the field, so the field must outlive the column's use of
    // it. Null values and flags without a description keep the default text.
    field.Field().OnGetText = [f, flag](TDataColumn &column, QString &text, bool) {
        if (column.IsNull())
            return;
        if (flag) {
            const QString d = f->FlagDescription(column.Value());
            if (!d.isEmpty())
                text = d;
        } else {
            text = column.AsBoolean() ? QStringLiteral("Yes") : QStringLiteral("No");
        }
    };
}
