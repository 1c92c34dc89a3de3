#pragma once
// Two small lists the measurement record builds from the field definitions:
//
//   TModerns              the record's option groups (canard, keel bulb, DSS...):
//                         sets of fields that only count while their activation
//                         field is switched on.
//   TStandardStrutDrive   the standard propeller strut drives offered by the
//                         editor's strut-drive menu, kept once per process.

#include "fields/field_definitions.h"
#include "xml/xml_document.h"

#include <QString>
#include <QStringList>
#include <vector>

class TCustomZanRecord;
class TZanDatField;

// The option groups of a record, a string list in name=value form:
// "lowercasedname=fieldorder text", each entry carrying its activation field.
class TModerns {
public:
    // Appends an entry and returns its index. `text` is kept as given.
    int AddModern(const QString &text, TZanDatField *activation);
    int Count() const { return static_cast<int>(FItems.size()); }
    void Clear() { FItems.clear(); }

    // The entry text as added ("canard=Cnr_Active, Cnr_Span").
    const QString &Text(int index) const;
    // The part before the first "=" (the lower-cased group name).
    QString Name(int index) const;
    // The part after the first "=" (the field order as written).
    QString FieldOrderText(int index) const;
    // The field order split at commas, each name trimmed; empty names dropped.
    QStringList FieldNames(int index) const;
    TZanDatField *Activation(int index) const;
    // Case-insensitive lookup by group name; -1 when there is no such group.
    int IndexOfName(const QString &name) const;

    // Appends one group per MODERN child of the definitions, in document order,
    // with the record's field named by `activation`. A missing activation field
    // raises "Datfield "%s" is unknown." and adds nothing.
    void BuildFromDefinitions(const TFieldDefinitions &definitions, TCustomZanRecord &record);

private:
    struct TEntry {
        QString Text;
        TZanDatField *Activation = nullptr;
    };
    const TEntry &Item(int index) const;
    std::vector<TEntry> FItems;
};

// One standard strut drive; the four dimensions are in metres.
struct TStandardStrutDrive {
    QString Name;
    double ST1 = 0, ST2 = 0, ST3 = 0, ST4 = 0;

    // Reads a STRUT element: `name`, and `values` as a comma list whose first four
    // entries are trimmed invariant decimals (further entries are ignored).
    // Fewer than four entries or an entry that is no number raise EFieldError
    // naming the strut.
    static TStandardStrutDrive Create(const xml::Node &element);
    static TStandardStrutDrive FromDefinition(const TStrutDef &def);

    bool operator==(const TStandardStrutDrive &) const = default;
};

// A strut-drive list that is filled once: the first definitions that bring any
// struts fill it, later calls keep that list.
class TStandardStrutDrives {
public:
    // Fills the list from the definitions' struts when it is still empty;
    // true when this call filled it.
    bool EnsureFrom(const TFieldDefinitions &definitions);
    const std::vector<TStandardStrutDrive> &Items() const { return FItems; }

private:
    std::vector<TStandardStrutDrive> FItems;
};

// The process-wide strut drives, in document order of the first record's definitions.
const std::vector<TStandardStrutDrive> &StandardStrutDrives();
// Called while a record is built: fills the process-wide list on first use.
void EnsureStrutDrives(const TFieldDefinitions &definitions);
