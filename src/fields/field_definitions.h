#pragma once
// The parsed field-definition document: every record field, sail table,
// inventory table, option group, editor group and standard strut drive it
// declares. Parsed once per process into immutable objects; building a record's
// fields from them is a matter of microseconds.

#include "core/enum_set.h"
#include "core/field_value.h"
#include "core/name_map.h"
#include "fields/units.h"
#include "xml/xml_document.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

enum class TZanFieldType : std::uint8_t {
    ftUnknown,
    ftString,
    ftMemo,
    ftGraphic,
    ftR8,
    ftI4,
    ftUI2,
    ftUI,
    ftBoolean,
    ftDate,
    ftDateTime,
};

enum class TModernFieldKind : std::uint8_t { fkData, fkCalculated, fkInternalCalc, fkAggregate };

enum class TFieldAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

enum class TDisplayOption : std::uint8_t {
    doptShowButton,
    doptHidden,
    doptLabelAsButton,
};
using enum TDisplayOption;
using TDisplayOptions = TEnumSet<TDisplayOption>;
template <>
inline constexpr bool kEnumSetFlags<TDisplayOption> = true;

using TValidChars = std::bitset<256>;

struct TFlagItem {
    QString Value;
    QString Description;
};

// One `FIELD` element.
struct TFieldDef {
    int Index = -1;                 // position among the record fields (record fields only)
    bool IsRecordField = false;
    QString TableName;              // sail or inventory code for table fields

    QString FieldName;
    QByteArray FieldNameUtf8;       // the same in UTF-8, as data files write it
    QString XMLFieldType;           // the type word as written
    TZanFieldType FieldType = TZanFieldType::ftUnknown;
    QString EntityText;             // the entity word as written
    TSaveEntityType Entity = TSaveEntityType::sentNone;
    std::uint16_t Width = 0, Size = 0, Scale = 0;
    QString DisplayFormat;          // as defined; empty when none
    QString Label, Name, SYFieldName;
    int DisplayWidth = 0;           // as defined; 0 when none
    bool Required = false, IgnoreInVPP = false, Visible = true, Derived = false, Obsolete = false;
    TModernFieldKind FieldKind = TModernFieldKind::fkData;
    QString Expression;
    TFieldValue DefaultValue, InitialValue;
    bool DefaultIsToday = false, InitialIsToday = false;
    QString FontStr;
    QStringList MenuValues;
    TDisplayOptions DisplayOptions;
    bool HasFlags = false;
    std::vector<TFlagItem> Flags;
    bool HasAlignment = false;
    TFieldAlignment Alignment = TFieldAlignment::taLeftJustify;
    bool HasValidChars = false;
    TValidChars ValidChars;

    // Record fields only.
    bool NoOD = false, Report = false, Comparable = false, Localize = false, Modern = false;
    QString Hint, Rule;
    std::uint16_t Row = 0, Column = 0;
    QString DataFormat;             // legacy date layout
    QString Group, SubGroup;        // lower case
    bool IsPrivate = false;         // in the private-field list

    bool IsFlag() const { return Entity == TSaveEntityType::sentFlag; }
};

struct TAggregateDef {
    QString Name;
    QString Expression;
};

// Positions of a table's fields by name: exact spelling first, then ignoring case.
struct TFieldIndex {
    names::TExactMap<int> Exact;
    names::TFoldedMap<int> Folded;
    void Build(const std::vector<const TFieldDef *> &fields);
    // Adds one name; false when it is there already in any spelling.
    bool Add(const QString &name, int index);
    int IndexOf(const QString &name) const;
    int IndexOf(QLatin1String name) const;
    // A name straight from a document (UTF-8, zero-terminated); -1 for nullptr.
    int IndexOfUtf8(const char *name) const;
};

struct TSailTableDef {
    QString SailCode;
    QString SailName;
    QStringList FieldOrder;
    int LimitVPP = 9999;
    std::vector<const TFieldDef *> Fields;   // table order: shared first ones, own, shared rest
    TFieldIndex Index;
};

struct TInvTableDef {
    QString InvCode;
    QString InvName;
    int Limit = 5;
    QStringList FieldOrder;
    std::vector<const TFieldDef *> Fields;
    std::vector<TAggregateDef> Aggregates;
    TFieldIndex Index;
};

struct TOptionGroupDef {
    QString Name;                   // element name as written
    QString Activation;
    QString FieldOrderText;         // as written
    QStringList FieldOrder;         // trimmed names
};

struct TGroupDef {
    QString Name;
    QString Label;
};

struct TStrutDef {
    QString Name;
    std::array<double, 4> Values{};
};

class TFieldDefinitions {
public:
    // Parses a definitions document; raises the definition messages on bad content.
    static std::shared_ptr<const TFieldDefinitions> Parse(const xml::Document &doc);

    // The process-wide definitions from the embedded-document catalogue, parsed
    // again only when the catalogue hands out a different document.
    static std::shared_ptr<const TFieldDefinitions> Current();

    QString VersionText;            // the root's `version` as written
    double Version = 0;

    const std::vector<std::unique_ptr<TFieldDef>> &Fields() const { return FFields; }
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    // Case-insensitive lookup of a record field; -1 when unknown.
    int IndexOf(const QString &fieldName) const;
    int IndexOf(QLatin1String fieldName) const;
    // The same for a name straight from a document (UTF-8), without building a string.
    int IndexOfUtf8(const char *fieldName) const;
    const TFieldDef *Find(const QString &fieldName) const;

    const std::vector<TSailTableDef> &Sails() const { return FSails; }
    // The FIELD elements directly under SAILS, shared by every sail table.
    const std::vector<const TFieldDef *> &SharedSailFields() const { return FSharedSailFields; }
    const std::vector<TInvTableDef> &Inventory() const { return FInventory; }
    const std::vector<TOptionGroupDef> &Moderns() const { return FModerns; }
    const std::vector<TGroupDef> &Groups() const { return FGroups; }
    const std::vector<TStrutDef> &Struts() const { return FStruts; }

    // Hints and rules by field name, and "%s.%s" (table, field) for table fields.
    QString HintOf(const QString &key) const { return FHints.value(key); }
    QString RuleOf(const QString &key) const { return FRules.value(key); }

private:
    std::vector<std::unique_ptr<TFieldDef>> FFields;
    std::vector<std::unique_ptr<TFieldDef>> FTableFields;   // owners of sail/inventory field defs
    std::vector<const TFieldDef *> FSharedSailFields;
    TFieldIndex FIndex;                                    // record fields by name
    std::vector<TSailTableDef> FSails;
    std::vector<TInvTableDef> FInventory;
    std::vector<TOptionGroupDef> FModerns;
    std::vector<TGroupDef> FGroups;
    std::vector<TStrutDef> FStruts;
    QHash<QString, QString> FHints, FRules;
};

namespace fielddefs {

TZanFieldType FieldTypeFromText(const QString &word);
QString FieldTypeName(TZanFieldType t);
// The dataset column type name of a field type ("String", "Float", "Word", ...),
// as the print document names it.
QString DataSetTypeName(TZanFieldType t);

// The names of the record fields whose texts are withheld unless private data is published.
const QStringList &PrivateFieldNames();

// Reads one FIELD element. `recordField` adds the record-only attributes.
// Raises the definition messages ("Field \"%s\", attribute \"%s\": Invalid value ...").
std::unique_ptr<TFieldDef> ReadFieldDef(const xml::Node &element, bool recordField);

// A definition attribute text converted with the field's type; null when empty.
// `isToday` is set for the word `today` on a date field.
TFieldValue ConvertDefinitionValue(const TFieldDef &def, const char *attribute, const QString &text,
                                   bool &isToday);

// The flag lists the program builds itself.
std::vector<TFlagItem> CertificateTypeFlags();
std::vector<TFlagItem> FlyingFlags();
// The solid-item kinds of the inventory's `_solid` table, as its `Kind` flags.
std::vector<TFlagItem> SolidItemFlags();

} // namespace fielddefs

namespace fieldtext {
// The conversion messages shared by the readers.
QString InvalidInteger(const QString &text);
QString InvalidFloat(const QString &text);
QString InvalidDate(const QString &text);
// "\065BC" -> "ABC": a backslash and three decimal digits stand for that character.
QString DecodeLegacyEscapes(const QString &text);
} // namespace fieldtext
