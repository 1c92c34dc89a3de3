#pragma once
// The base of the measurement record: the record fields in definition order,
// keyed by name, with the printing state and the private-data switch that the
// fields consult.

#include "fields/field_definitions.h"

#include <cstdint>
#include <memory>
#include <vector>

class TZanDatField;

class TCustomZanRecord {
public:
    explicit TCustomZanRecord(std::shared_ptr<const TFieldDefinitions> definitions = TFieldDefinitions::Current());
    virtual ~TCustomZanRecord();
    TCustomZanRecord(const TCustomZanRecord &) = delete;
    TCustomZanRecord &operator=(const TCustomZanRecord &) = delete;

    const TFieldDefinitions &Definitions() const { return *FDefinitions; }
    const std::shared_ptr<const TFieldDefinitions> &DefinitionsPtr() const { return FDefinitions; }

    // Printing: while the counter is above 0, fields report print texts.
    void BeginPrint() { ++FPrinting; }
    void EndPrint() {
        if (FPrinting > 0)
            --FPrinting;
    }
    bool Printing() const { return FPrinting > 0; }

    // When false the private fields give empty texts in XML, display and print output.
    bool PublishPrivateData = true;

    // True unless the field `Metric` holds 0 (null counts as metric).
    virtual bool Metric() const;
    // The offset file name has the extension ".OD" (any case).
    virtual bool IsOneDesign() const;

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TZanDatField *DatFields(int index) const { return FFields[static_cast<size_t>(index)].get(); }
    // Case-insensitive lookup; nullptr when unknown.
    TZanDatField *FindDatField(const QString &name) const;
    TZanDatField *FindDatField(const char *name) const; // a name written in the code
    // Raises "Datfield \"%s\" is unknown." for an unknown name.
    TZanDatField *GetDatField(const QString &name) const;
    TZanDatField *GetDatField(const char *name) const;

    // Counts the changes of field values: equal counts mean the fields hold
    // what they held (a value set again counts as a change).
    std::uint64_t FieldGeneration() const { return FFieldGeneration; }
    void FieldChanged() { ++FFieldGeneration; }

protected:
    std::shared_ptr<const TFieldDefinitions> FDefinitions;
    std::vector<std::unique_ptr<TZanDatField>> FFields;
    int FPrinting = 0;
    std::uint64_t FFieldGeneration = 0;
    int FMetricIndex = -1;
    int FFileOffIndex = -1;
};
