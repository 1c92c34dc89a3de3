#pragma once
// The measurement inventory: ballast, tanks, other solid items and the
// foretriangle and sail lists of super yachts and multihulls, one table each.

#include "core/enum_set.h"
#include "dataset/dataset.h"
#include "fields/field_definitions.h"
#include "fields/table_fields.h"
#include "record/table_list.h"
#include "record/validation.h"
#include "xml/xml_document.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TZanDatRecord;
class TInventory;

enum class TInventoryKind : std::uint8_t { miSYInf, miSYUSails, miMhFt, mi_Solid, mi_Ballast, mi_Tank, miWTF };
using TInventoryKinds = TEnumSet<TInventoryKind>;

namespace inventorykinds {
// The kind of an InvCode; miWTF for any other code.
TInventoryKind FromCode(const QString &code);
QString Code(TInventoryKind kind);
} // namespace inventorykinds

// The kinds of solid items (the `Kind` flags of the `_solid` table).
struct TSolidItem {
    int Code;
    const char *Name;
    bool Deductible;
};
namespace soliditems {
const std::vector<TSolidItem> &All();
// By code; an unknown code gives the first entry ("Miscellaneous").
const TSolidItem &ByCode(int code);
// By name, ignoring case; an unknown name gives the first entry.
const TSolidItem &ByName(const QString &name);
} // namespace soliditems

// Sums for a weight-weighted centre of gravity.
struct TCenterOfGravity {
    double sumW = 0, sumL = 0, sumV = 0, sumT = 0;
    double prodL = 0, prodV = 0, prodT = 0;
    int countL = 0, countV = 0, countT = 0;

    void Add(double w, double l, double v, double t);
    // prod/sumW when sumW ≠ 0, else the mean of the non-zero arms, else 0.
    double LCG() const;
    double VCG() const;
    double TCG() const;
};

class TInvRecord {
public:
    TInvRecord(TInventory *owner, const TInvTableDef &def);
    ~TInvRecord();

    TInventory *Owner;
    QStringList FieldOrder;
    QString InvCode;
    QString InvName;
    TDataSet DataSet;
    int Limit;
    std::function<void(TInvRecord &)> OnNewRecord;

    TInventoryKind Kind() const { return FKind; }
    // `_solid`: the Deductible column of the row being read (else the current
    // row); `_tank`: true; else false.
    bool Deductible() const;
    // The `LCG` field for solid items, ballast and tanks; none otherwise.
    TInvField *Distance() const;
    TZanDatRecord *DatRecord() const;

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TInvField *InvFields(int index) const { return FFields[static_cast<size_t>(index)].get(); }
    TInvField *FieldAt(int index) const { return InvFields(index); }
    // None when unknown.
    TInvField *FindInvField(const QString &name) const;
    TInvField *InvField(const QString &name) const { return FindInvField(name); }

    int RowCount() const { return DataSet.RecordCount(); }
    // Moves the cursor to each row in turn (a pending edit is posted first); for
    // operations that change rows.
    void ForEachRow(const std::function<void()> &callback) { DataSet.ForEachRow(callback); }
    // Reads each row of the view in place (TDataSet::ReadRows): the fields read
    // that row, the cursor and a pending edit stay.
    void ReadRows(const std::function<void(int row)> &read) const { DataSet.ReadRows(read); }
    // Aggregate name and value, in definition order.
    std::vector<std::pair<QString, double>> AggregateValues() const;

    // The canonical texts of both tables (numeric data columns, rows sorted) agree.
    bool Equals(const TInvRecord &other) const;
    QString CanonicalText() const;

    // One legacy inventory line: values after the table code, in FieldOrder.
    void ReadFromStrings(const QStringList &values);
    void SaveToXML(xml::Node item) const;
    void LoadFromXML(const xml::Node &item);
    void Empty();

    // Adds the rows of this table to `cg` by the kind's rule.
    void AddToCG(TCenterOfGravity &cg) const;
    // Adds every row (of those `filter` accepts, called with the row readable
    // through the columns) with the given weight and arm fields.
    void AddToCG(const QString &weight, const QString &lcg, const QString &vcg, const QString &tcg,
                 TCenterOfGravity &cg, const TDataSet::TFilterPredicate &filter = {}) const;

    void SetDisplayOnly(bool displayOnly);

private:
    void CalcRow();
    void NewRow();

    TInventoryKind FKind;
    const TInvTableDef *FDef;
    std::vector<std::unique_ptr<TInvField>> FFields;
    TDataColumn *FInvCodeColumn = nullptr;
    TDataColumn *FDeductibleColumn = nullptr;
    TDataColumn *FKindColumn = nullptr;
};

class TInventory : public TTableList<TInvRecord> {
public:
    explicit TInventory(TZanDatRecord *owner) : Owner(owner) {}
    TZanDatRecord *Owner;

    TInvRecord &AddTable(const TInvTableDef &def);
    TInvRecord &Invs(int index) const { return *FTables[static_cast<size_t>(index)]; }
    // By code, exact; none when unknown.
    TInvRecord *Inv(const QString &code) const;
    // The last table of the kind, none when there is none.
    TInvRecord *InvByKind(TInventoryKind kind) const;
    // The tables of the kinds hold at least one row.
    bool Has(TInventoryKinds kinds) const;
    // Deletes every row of the tables of `kinds` (empty: all tables).
    void Empty(TInventoryKinds kinds);
    // Writes every table, then makes the tables of a one-design record read-only.
    void SaveToXML(xml::Node inventory);
    void LoadFromXML(const xml::Node &inventory);
    // The legacy block: one line per row, the table code first.
    void LoadFromStrings(const QStringList &lines);
    void AddToCG(TInventoryKind kind, TCenterOfGravity &cg) const;
    // Weight of the movable ballast (Kind 1 or 2).
    double MovableBallastWeight() const;
    // The inventory rules with the length overall in metres.
    bool Validate(TZANValidation &list, double loa) const;
    void SetDisplayOnly(bool displayOnly);
};

// Splits a legacy value line: commas separate, a value may be single-quoted
// (a doubled quote inside stands for one), unquoted values end at a comma or blank.
QStringList SplitLegacyValues(const QString &line);
