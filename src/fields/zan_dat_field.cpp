/*
 * A record field that keeps its own value. Every assignment goes through SetValue: the optional
 * OnValidate hook may alter a copy of the value, the owning record is notified, and the stored
 * form is kept. Metric and imperial reads convert float values by the field's entity type,
 * depending on whether the record is metric. Loading from XML reads the new-marker and then passes
 * the element to SetFileTextOf.
 */
#include "fields/zan_dat_field.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "fields/custom_zan_record.h"

#include <cmath>

// Going through SetValue makes a non-null initial value pass validation and notify the record,
// like any later edit.
TZanDatField::TZanDatField(TCustomZanRecord *record, const TFieldDef *def) : TModernField(record, def) {
    const TFieldValue initial = InitialValue();
    if (!initial.isNull())
        SetValue(initial);
}

void TZanDatField::SetValue(const TFieldValue &value) {
    TFieldValue v = value;
    if (OnValidate)
        OnValidate(*this, v);
    // The record is told before FValue changes, so during FieldChanged the field still holds its
    // old value.
    if (FRecord)
        FRecord->FieldChanged();
    FValue = StoredForm(v);
}

// Fields of a one-design record are read-only unless their definition sets NoOD; a field without a
// record is never read-only.
bool TZanDatField::ReadOnly() const { return !FDef->NoOD && FRecord && FRecord->IsOneDesign(); }

QString TZanDatField::Hint() const {
    QString hint = FDef->Hint.isEmpty() ? FieldName() : FDef->Hint;
    if (!FDef->Rule.isEmpty())
        hint += QStringLiteral(" (Rule %1)").arg(FDef->Rule);
    return hint.trimmed();
}

double TZanDatField::GetAsMetric() const {
    if (FieldType() != TZanFieldType::ftR8)
        throw EFieldError(QStringLiteral("Cannot convert a non float field to metric"));
    const double v = AsFloat();
    // A metric record already holds metric values; otherwise ToMetric converts them, and it throws
    // for the undefined and folder kinds.
    return RecordIsMetric() ? v : units::ToMetric(EntityType(), v);
}

double TZanDatField::GetAsImperial() const {
    if (FieldType() != TZanFieldType::ftR8)
        throw EFieldError(QStringLiteral("Cannot convert a non float field to imperial"));
    const double v = AsFloat();
    return RecordIsMetric() ? units::ToImperial(EntityType(), v) : v;
}

void TZanDatField::LoadFromXML(const xml::Node &element) {
    const char *isNew = element.attributeUtf8("_new_");
    // Only an attribute that reads "1" after trimming marks the field as new; a missing attribute
    // gives false.
    _isnew_ = isNew && QByteArray(isNew).trimmed() == "1";
    SetFileTextOf(element);
}

QString TZanDatField::BasePrintText() const {
    if (FDef->HasFlags)
        return FlagDescription(FValue);
    return DisplayText();
}
