#pragma once
// A scalar field of the measurement record; its value lives in the object.

#include "fields/modern_field.h"

class QObject;

class TZanDatField : public TModernField {
public:
    TZanDatField(TCustomZanRecord *record, const TFieldDef *def);

    // Record-only definition values.
    const QString &DataFormat() const { return FDef->DataFormat; }
    std::uint16_t Row() const { return FDef->Row; }
    std::uint16_t Column() const { return FDef->Column; }
    const QString &Group() const { return FDef->Group; }
    const QString &SubGroup() const { return FDef->SubGroup; }
    bool Modern() const { return FDef->Modern; }
    bool NoOD() const { return FDef->NoOD; }
    bool Report() const { return FDef->Report; }
    bool Comparable() const { return FDef->Comparable; }
    bool Localize() const { return FDef->Localize; }
    TCustomZanRecord *Owner() const { return FRecord; }

    // The editor control bound to the field (set by the editor window).
    QObject *Control = nullptr;
    // Alternative text positions, kept for other tools.
    int MappedRow = 0, MappedCol = 0, MappedWidth = 0;

    bool IsNull() const override { return FValue.isNull(); }
    TFieldValue Value() const override { return FValue; }
    const TFieldValue &StoredValue() const { return FValue; }
    void SetValue(const TFieldValue &value) override;
    TCustomZanRecord *OwnerRecord() const override { return FRecord; }
    bool ReadOnly() const override;
    QString Hint() const override;
    bool IsPrivateData() const override { return FDef->IsPrivate; }
    double GetAsMetric() const override;
    double GetAsImperial() const;

    // Reads the field's element of the data file (`value`, `_new_`).
    void LoadFromXML(const xml::Node &element);
    void ReadValue(const QStringList &lines);  // its columns of the legacy fixed lines

protected:
    QString BasePrintText() const override;
    const TFieldValue *HeldValue() const override { return &FValue; }

private:
    TFieldValue FValue;
};
