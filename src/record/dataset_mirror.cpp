// The record's mirror in a one-row dataset, as the data editor edits it.

#include "record/dataset_mirror.h"

#include "core/errors.h"
#include "dataset/dataset.h"
#include "record/dat_record.h"

// Names the column by the feature's name and makes it ShortInt. SetFeature then applies the
// caption, a display width of 10 and centred alignment, so every feature column looks the same.
TPFShortintField::TPFShortintField(TPerformanceFeature feature)
    : TDataColumn(perffeatures::FeatureName(feature), TColumnType::ShortInt), FFeature(feature) {
    SetFeature(feature);
}

// Re-targets the column. Because FormatText reads FFeature, the shown text and the label both
// follow the new feature, while the column keeps the name it was built with.
void TPFShortintField::SetFeature(TPerformanceFeature feature) {
    FFeature = feature;
    SetDisplayLabel(perffeatures::FeatureCaption(feature));
    SetDisplayWidth(10);
    SetAlignment(TColumnAlignment::Center);
}

// Display and edit text both come from perffeatures::ColumnText for the stored feature, so the raw
// small integer is never shown as a number.
QString TPFShortintField::FormatText(const TFieldValue &value, bool displayText) const {
    return perffeatures::ColumnText(FFeature, value, displayText);
}

// Builds the columns in three groups: one per record field, each marked not required; then one
// TPFShortintField per performance feature; then the Description, BIN and dxtID columns.
void TZanDatRecord::MakeClientDataSet(TDataSet &dataSet) const {
    for (int i = 0; i < FieldCount(); ++i)
        DatFields(i)->CreateDataSetField(dataSet).SetRequired(false);
    for (TPerformanceFeature f : perffeatures::AllFeatures())
        dataSet.AddColumn(std::make_unique<TPFShortintField>(f));
    dataSet.AddColumn(QStringLiteral("Description"), TColumnType::WideString, 200);
    dataSet.AddColumn(QStringLiteral("BIN"), TColumnType::WideString, 50);
    dataSet.AddColumn(QStringLiteral("dxtID"), TColumnType::Integer);
}

// Copies each field's size or formats onto the column of the same name. Columns with no match are
// skipped, so a dataset holding only some fields still works.
void TZanDatRecord::PrepareDataSet(TDataSet &dataSet) const {
    for (int i = 0; i < FieldCount(); ++i) {
        const TZanDatField *f = DatFields(i);
        TDataColumn *c = dataSet.FindField(f->FieldName());
        if (!c)
            continue;
        switch (f->FieldType()) {
        // Strings take only a size, the integer kinds take display and edit formats, dates take
        // only a display format, and other types are left untouched.
        case TZanFieldType::ftString: c->SetSize(f->Size()); break;
        case TZanFieldType::ftI4:
        case TZanFieldType::ftUI2:
        case TZanFieldType::ftUI:
            c->SetDisplayFormat(f->DisplayFormat());
            c->SetEditFormat(f->EditFormat());
            break;
        case TZanFieldType::ftDate: c->SetDisplayFormat(f->DisplayFormat()); break;
        default: break;
        }
    }
}

// The Enable guard's destructor re-enables inventory controls even if a step below throws.
// RecalculateDerived runs first so that the derived fields written out are current.
void TZanDatRecord::SaveToDataSet(TDataSet &dataSet) {
    DisableInventoryControls();
    struct Enable {
        TZanDatRecord *r;
        ~Enable() { r->EnableInventoryControls(); }
    } enable{this};
    RecalculateDerived();
    for (int i = 0; i < FieldCount(); ++i) {
        const TZanDatField *f = DatFields(i);
        TDataColumn *c = dataSet.FindField(f->FieldName());
        if (!c)
            continue;
        // Graphic fields hold Base64 text, which is decoded to bytes here. Empty text leaves the
        // cleared column empty.
        if (c->DataType() == TColumnType::Graphic) {
            c->Clear();
            const QString text = f->AsString();
            if (!text.isEmpty())
                c->SetValue(TFieldValue::Bytes(QByteArray::fromBase64(text.toLatin1())));
        } else {
            c->SetValue(f->Value());
        }
    }
    for (TPerformanceFeature feature : perffeatures::AllFeatures()) {
        TDataColumn *c = dataSet.FindField(perffeatures::FeatureName(feature));
        if (!c)
            continue;
        // The flag tells ColumnValue whether the column is Boolean, so a feature can be mirrored
        // as either a flag or an option index.
        c->SetValue(PerformanceFeatures.ColumnValue(feature, c->DataType() == TColumnType::Boolean));
    }
}

void TZanDatRecord::LoadFromDataSet(const TDataSet &dataSet) {
    DisableInventoryControls();
    struct Enable {
        TZanDatRecord *r;
        ~Enable() { r->EnableInventoryControls(); }
    } enable{this};
    // Fields without a column are cleared below, so loading replaces the whole record rather than
    // merging into it.
    OffsetFile.reset();
    for (int i = 0; i < FieldCount(); ++i) {
        TZanDatField *f = DatFields(i);
        const TDataColumn *c = dataSet.FindField(f->FieldName());
        if (!c) {
            f->Clear();
        } else if (c->DataType() == TColumnType::Graphic) {
            const TFieldValue v = c->Value();
            f->SetValue(TFieldValue::Text(v.isNull() ? QString() : QString::fromLatin1(v.bytes().toBase64())));
        } else {
            f->SetValue(c->Value());
        }
    }
    for (TPerformanceFeature feature : perffeatures::AllFeatures())
        if (const TDataColumn *c = dataSet.FindField(perffeatures::FeatureName(feature)))
            PerformanceFeatures.SetFromColumnValue(feature, c->Value());
    if (const TDataColumn *bin = dataSet.FindField(QStringLiteral("BIN")))
        SetBIN(bin->AsString());
    // A null parse result is accepted only when the trimmed text equals the string form of a
    // default QUuid. Any other text that does not parse throws ERavError, after the fields above
    // were already loaded.
    if (const TDataColumn *control = dataSet.FindField(QStringLiteral("ControlID"))) {
        const QUuid id = QUuid::fromString(control->AsString().trimmed());
        if (id.isNull() && control->AsString().trimmed() != QUuid().toString())
            throw ERavError(QStringLiteral("'%1' is not a valid GUID").arg(control->AsString()));
        ControlID = id;
    }
    // Runs last so that the derived fields reflect the values just loaded.
    RecalculateDerived();
}
