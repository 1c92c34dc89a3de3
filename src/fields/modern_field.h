#pragma once
// Field objects: one defined quantity with typed access to its value, its texts
// (file text, legacy text, display text, print text) and unit conversion.
//
//   TCustomModernField          definition, typed access, texts, formats
//     TModernField              Value / IsNull
//       TZanDatField            record field, value held in the object
//       (table fields)          sail and inventory columns, views on a table row

#include "fields/field_definitions.h"
#include "core/field_value.h"

#include <QStringList>
#include <functional>

class TCustomZanRecord;
class TDataSet;
class TDataColumn;

class TCustomModernField {
public:
    using TValidateEvent = std::function<void(TCustomModernField &field, TFieldValue &value)>;
    using TPrintTextEvent = std::function<void(TCustomModernField &field, QString &text)>;

    TCustomModernField(TCustomZanRecord *record, const TFieldDef *def);
    virtual ~TCustomModernField() = default;
    TCustomModernField(const TCustomModernField &) = delete;
    TCustomModernField &operator=(const TCustomModernField &) = delete;

    // Definition ------------------------------------------------------------------
    const TFieldDef &Def() const { return *FDef; }
    const QString &FieldName() const { return FDef->FieldName; }
    std::uint16_t Width() const { return FDef->Width; }
    std::uint16_t Size() const { return FDef->Size; }
    std::uint16_t Scale() const { return FDef->Scale; }
    const QString &FontStr() const { return FDef->FontStr; }
    const QString &XMLFieldType() const { return FDef->XMLFieldType; }
    TZanFieldType FieldType() const { return FDef->FieldType; }
    // The unit kind; a misspelt entity raises "Unknown Entity for Field <name>".
    TSaveEntityType EntityType() const;
    // The flag list (value, description), or nullptr for a field that is no flag.
    const std::vector<TFlagItem> *Flags() const { return FDef->HasFlags ? &FDef->Flags : nullptr; }
    // The flag list; raises "Field \"%s\" is not a flag" for other fields.
    const std::vector<TFlagItem> &FlagList() const;
    const QStringList &MenuValues() const { return FDef->MenuValues; }
    bool Required() const { return FDef->Required; }
    TDisplayOptions DisplayOptions() const { return FDef->DisplayOptions; }
    bool Derived() const { return FDef->Derived; }
    bool Obsolete() const { return FDef->Obsolete; }
    const QString &SYFieldName() const { return FDef->SYFieldName; }
    bool IgnoreInVPP() const { return FDef->IgnoreInVPP; }
    const QString &Expression() const { return FDef->Expression; }
    TModernFieldKind FieldKind() const { return FDef->FieldKind; }
    bool IsCalculated() const { return FDef->FieldKind != TModernFieldKind::fkData; }
    TCustomZanRecord *ZanRecord() const { return FRecord; }

    // The defined picture, or the type's default ("#0", "#####0.000", short date).
    QString DisplayFormat() const;
    QString EditFormat() const;
    int DisplayWidth() const;
    QString DisplayLabel() const;
    QString DisplayName() const;
    TFieldAlignment Alignment() const;
    TValidChars ValidChars() const;
    TFieldValue DefaultValue() const;
    TFieldValue InitialValue() const;
    bool CanConvert() const;
    // Flag descriptions in flag order (empty for other fields).
    QStringList PickList() const;
    // The description of a value among the flags; empty when none matches.
    QString FlagDescription(const TFieldValue &value) const;

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool visible) { FVisible = visible; }

    // Value slots -------------------------------------------------------------------
    virtual bool IsNull() const = 0;
    virtual TFieldValue Value() const = 0;
    virtual void SetValue(const TFieldValue &value) = 0;
    virtual TCustomZanRecord *OwnerRecord() const = 0;
    virtual bool ReadOnly() const { return false; }
    virtual QString Hint() const { return FieldName(); }
    virtual bool IsPrivateData() const { return false; }
    virtual double GetAsMetric() const = 0;
    TFieldAlignment PrintAlignment() const;

    // Typed access ----------------------------------------------------------------
    QString AsString() const;
    QString AsOEMString() const { return AsString(); }
    double AsFloat() const;
    std::int64_t AsInteger() const;
    bool AsBoolean() const;
    double AsDateTime() const;
    void SetAsString(const QString &text) { SetValue(TFieldValue::Text(text)); }
    void SetAsFloat(double v) { SetValue(TFieldValue::Real(v)); }
    void SetAsInteger(std::int64_t v) { SetValue(TFieldValue::Integer(v)); }
    void SetAsBoolean(bool v) { SetValue(TFieldValue::Boolean(v)); }
    void SetAsDateTime(double dayNumber) { SetValue(TFieldValue::DateTime(dayNumber)); }
    void Clear() { SetValue(TFieldValue()); }

    // Texts -------------------------------------------------------------------------
    // For grids, editors and messages, in the user's locale: reals by DisplayFormat
    // (so a length of scale 3 shows "0.600"), booleans "Yes"/"No", dates by their picture.
    QString DisplayText() const;
    QString PrintText() const;
    // The file text of the data file (empty for null and for withheld private data).
    QString ToString() const;
    // The value texts of the legacy data file.
    void SetAsSaveString(const QString &text);
    // Reads a data-file text ("NAN", ISO dates, "1"/"true"); cut to Size.
    void SetFileText(const QString &text);

    // Writes `fieldname` and, when the file text is not empty, `value`.
    virtual void SaveToXML(xml::Node element) const;
    // The same through a writer that may reuse the element (see xml::ElementWriter);
    // the element is not finished.
    void WriteXML(xml::ElementWriter &element) const;

    // The file text (ToString) as UTF-8, zero-terminated: numbers, booleans and
    // dates are written into `buffer` without building a string; texts are
    // converted into `bytes`. The result points into one of them or is a constant.
    struct TUtf8Buffer {
        char chars[48];
        QByteArray bytes;
    };
    const char *FileTextUtf8(TUtf8Buffer &buffer) const;
    // SetFileText on the UTF-8 text of a document (nullptr: no text); numbers,
    // booleans and dates in their usual forms are read without building a string.
    void SetFileTextUtf8(const char *text);
    // SetFileText with the `value` attribute of a data-file element (none: null).
    void SetFileTextOf(const xml::Node &element);

    // Converts the stored value to the other unit system (real fields only).
    void ConvertUnits(bool toMetric);

    // Adds this field's column to a dataset (which must still be closed): the
    // column kind by type, formats, labels, alignment, width and valid characters.
    // Raises "Unhandled Fieldtype!" for a type without column kind.
    TDataColumn &CreateDataSetField(TDataSet &dataSet) const;

    TValidateEvent OnValidate;
    TPrintTextEvent OnGetPrintText;
    TFieldValue BackupValue;
    bool _isnew_ = false;

protected:
    // The value where the field keeps it itself, for reading without a copy;
    // nullptr for fields whose value lives elsewhere.
    virtual const TFieldValue *HeldValue() const { return nullptr; }
    // The value converted to the field's type; raises the conversion messages.
    TFieldValue Coerce(const TFieldValue &value) const;
    // The value as the field stores it: converted to its type, a text cut to
    // the field's size, a number rounded up to its scale (a calculated field
    // keeps every decimal), a non-finite number emptied.
    TFieldValue StoredForm(const TFieldValue &value) const;
    virtual QString BasePrintText() const { return AsString(); }
    bool PrivateWithheld() const;
    bool RecordIsMetric() const;

    const TFieldDef *FDef;
    TCustomZanRecord *FRecord;
    bool FVisible;
};

class TModernField : public TCustomModernField {
public:
    using TCustomModernField::TCustomModernField;
};
