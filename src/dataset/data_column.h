#pragma once
// A column of a TDataSet: its definition (name, type, kind, display settings)
// and typed access to its value on the dataset's current row (or on the row
// being read while a filter, a grid or the calculation handler looks at it).
//
//   TDataColumn        typed column; Convert/FormatText/ParseText are the hooks
//     TCeilingField    real column rounded up to Scale decimals when stored
//     TAggregateColumn summary over the rows (dataset/aggregate.h)

#include "core/field_value.h"
#include "dataset/dataset_types.h"

#include <QString>
#include <functional>

class TDataSet;

class TDataColumn {
public:
    // text: on entry the formatted text shown (displayText) or edited; the handler
    // may change or replace it.
    using TGetTextEvent = std::function<void(TDataColumn &column, QString &text, bool displayText)>;
    // Replaces the parsing of SetText; the handler assigns the value itself.
    using TSetTextEvent = std::function<void(TDataColumn &column, const QString &text)>;
    // Sees (and may change, or refuse by raising) a converted value before it is stored.
    using TValidateEvent = std::function<void(TDataColumn &column, TFieldValue &value)>;
    // After a user write was stored.
    using TChangeEvent = std::function<void(TDataColumn &column)>;

    TDataColumn(const QString &fieldName, TColumnType type, int size = 0, TColumnKind kind = TColumnKind::Data);
    virtual ~TDataColumn() = default;
    TDataColumn(const TDataColumn &) = delete;
    TDataColumn &operator=(const TDataColumn &) = delete;

    // Definition --------------------------------------------------------------------
    const QString &FieldName() const { return FFieldName; }
    TColumnType DataType() const { return FDataType; }
    TColumnKind FieldKind() const { return FFieldKind; }
    // Calculated or internal calculated.
    bool IsCalculated() const { return FFieldKind == TColumnKind::Calculated || FFieldKind == TColumnKind::InternalCalc; }
    int Size() const { return FSize; }
    void SetSize(int size) { FSize = size < 0 ? 0 : size; }
    TDataSet *DataSet() const { return FDataSet; }
    // Position among the dataset's columns (-1 when not in a dataset).
    int Index() const { return FIndex; }
    // Moves the column among the dataset's columns (the grid order); values stay.
    void SetIndex(int index);

    const QString &DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString &label) { FDisplayLabel = label; }
    bool Required() const { return FRequired; }
    void SetRequired(bool required) { FRequired = required; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible) { FVisible = visible; }
    // Internal calculated columns start read-only; SetReadOnly(false) lets the
    // user path write them (while the dataset is in edit or insert mode).
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    TColumnAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TColumnAlignment alignment) { FAlignment = alignment; }
    // The set width, or the type's default.
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { FDisplayWidth = width; }
    const QString &DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &picture) { FDisplayFormat = picture; }
    const QString &EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString &picture) { FEditFormat = picture; }
    const QString &EditMask() const { return FEditMask; }
    void SetEditMask(const QString &mask) { FEditMask = mask; }
    const TColumnValidChars &ValidChars() const { return FValidChars; }
    void SetValidChars(const TColumnValidChars &chars) { FValidChars = chars; }
    void SetValidChars(const QString &chars);
    bool IsValidChar(QChar c) const;

    // Value ---------------------------------------------------------------------------
    virtual TFieldValue Value() const;
    // Converts to the column type and stores it. Raises "Field '%s' cannot be
    // modified" for read-only and calculated columns and "Dataset not in edit or
    // insert mode" outside editing (the calculation handler may write calculated
    // and internal columns).
    void SetValue(const TFieldValue &value);
    bool IsNull() const { return Value().isNull(); }
    void Clear() { SetValue(TFieldValue()); }

    // Typed reads; null gives "", 0, false.
    QString AsString() const;
    double AsFloat() const;
    std::int64_t AsInteger() const;
    bool AsBoolean() const;
    double AsDateTime() const;
    // Typed writes (a text is read as an invariant value, like SetValue).
    void SetAsString(const QString &text) { SetValue(TFieldValue::Text(text)); }
    void SetAsFloat(double v) { SetValue(TFieldValue::Real(v)); }
    void SetAsInteger(std::int64_t v) { SetValue(TFieldValue::Integer(v)); }
    void SetAsBoolean(bool v) { SetValue(TFieldValue::Boolean(v)); }
    void SetAsDateTime(double dayNumber) { SetValue(TFieldValue::DateTime(dayNumber)); }

    // Texts ---------------------------------------------------------------------------
    // OnGetText(displayText = true), else the value formatted with DisplayFormat.
    QString DisplayText() const;
    // OnGetText(displayText = false), else the value formatted with EditFormat.
    QString Text() const;
    // OnSetText, else the text read in the user's locale (a date text without
    // digits, like an empty text, clears the value).
    void SetText(const QString &text);

    // The value converted to this column's type; raises a message naming the
    // column when it does not convert.
    virtual TFieldValue Convert(const TFieldValue &value) const;

    TGetTextEvent OnGetText;
    TSetTextEvent OnSetText;
    TValidateEvent OnValidate;
    TChangeEvent OnChange;

protected:
    virtual QString FormatText(const TFieldValue &value, bool displayText) const;
    virtual TFieldValue ParseText(const QString &text) const;
    [[noreturn]] void RaiseInvalid(const QString &text, const char *what) const;

private:
    friend class TDataSet;

    QString FFieldName, FDisplayLabel, FDisplayFormat, FEditFormat, FEditMask;
    TColumnValidChars FValidChars;
    TDataSet *FDataSet = nullptr;
    int FSlot = -1;  // position of the value in a row's cells
    int FIndex = -1; // position among the dataset's columns
    int FSize = 0;
    int FDisplayWidth = 0;
    TColumnType FDataType;
    TColumnKind FFieldKind;
    TColumnAlignment FAlignment;
    bool FRequired = false, FVisible = true, FReadOnly = false;
};

// A real column whose stored values are rounded with numeric::DecimalCeiling at
// Scale decimals; NaN and infinities store null.
class TCeilingField : public TDataColumn {
public:
    static constexpr int kScaleNotSet = 99;

    explicit TCeilingField(const QString &fieldName, TColumnKind kind = TColumnKind::Data);

    // The rounding scale: 3 while not set.
    int Scale() const { return FScale == kScaleNotSet ? 3 : FScale; }
    // The raw setting: kScaleNotSet until SetScale.
    int RawScale() const { return FScale; }
    // 0..15, or kScaleNotSet to go back to the default.
    void SetScale(int scale);

    TFieldValue Convert(const TFieldValue &value) const override;

private:
    int FScale = kScaleNotSet;
};
