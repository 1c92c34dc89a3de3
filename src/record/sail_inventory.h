#pragma once
// The sail inventory: one table per sail kind, rows are measured sails.

#include "dataset/dataset.h"
#include "fields/field_definitions.h"
#include "fields/table_fields.h"
#include "record/sail_formulas.h"
#include "record/sail_kinds.h"
#include "record/table_list.h"
#include "record/validation.h"
#include "xml/xml_document.h"

#include <functional>
#include <memory>
#include <vector>

class TZanDatRecord;
class TSailInventory;
class TSailRecord;

// Writes more of a sail row into the print document: called for each row of a
// sail table while the record prints, after the row's `RECORD` and its `FIELD`s
// are written, with the table (its fields read that row), the row's index and
// the `RECORD` element. The sail drawings add the row's `svg` figure this way,
// so that the record does not depend on them. An exception of the hook fails
// that row only: its `svg` (made when the hook made none) gets the attribute
// `error` with the message, and the document goes on.
using TPrintRowHook = std::function<void(const TSailRecord &table, int row, xml::Node record)>;

class TSailRecord {
public:
    // The hook of every print document of this process (empty: none); returns
    // the hook it replaces.
    static TPrintRowHook SetPrintRowHook(TPrintRowHook hook);

    TSailRecord(TSailInventory *owner, const TSailTableDef &def);
    ~TSailRecord();

    TSailInventory *Owner;
    QStringList FieldOrder;
    QString SailName;
    TDataSet DataSet;
    TSailKind SailKind;
    int LimitVPP;
    std::function<void(TSailRecord &)> OnNewRecord;

    QString SailCode() const { return sailkinds::Code(SailKind); }
    TZanDatRecord *DatRecord() const;

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TSailField *SailFields(int index) const { return FFields[static_cast<size_t>(index)].get(); }
    TSailField *FieldAt(int index) const { return SailFields(index); }
    TSailField *FindSailField(const QString &name) const;
    TSailField *FindSailField(const char *name) const; // a name written in the code
    // Raises "sail field \"%s\" is unknown".
    TSailField &SailField(const QString &name) const;

    int RowCount() const { return DataSet.RecordCount(); }
    // Moves the cursor to each row in turn (a pending edit is posted first); for
    // operations that change rows.
    void ForEachRow(const std::function<void()> &callback) { DataSet.ForEachRow(callback); }
    // Reads each row of the view in place (TDataSet::ReadRows): the fields and
    // the dimension records read that row, the cursor and a pending edit stay.
    void ReadRows(const std::function<void(int row)> &read) const { DataSet.ReadRows(read); }

    bool HasActiveSail() const;
    // Active rows while the table is browsing, else 0.
    int ActiveCount() const;
    // Asymmetric table only: an active row of one of the kinds.
    bool HasAsymKind(TAsymKinds kinds) const;
    // An empty table gets a row "ZAN"; a table without active rows activates its first.
    void AddAutoSail();
    void DeActivateAll();
    // `Active` of the row being read, else of the current row.
    bool Active() const;
    void SetActive(bool active);

    // The area of the sail in the row being read (else the current row); 0 when
    // it cannot be computed.
    double Area() const;
    // The rig of the owning record (see TRig in record/sail_dimensions.h).
    sailcalc::TRigValues RigValues() const;

    void ReadFromStrings(const QStringList &values);
    void SaveToXML(xml::Node sail) const;
    void LoadFromXML(const xml::Node &sail);
    void Empty();
    void SetDisplayOnly(bool displayOnly);

    // The fields named in `names` (nullptr for a name the table lacks), looked
    // up on the first call and kept: the dimension records read every row
    // through them. Every call passes the same list.
    const std::vector<TSailField *> &DimensionFields(const char *const *names, size_t count) const;

private:
    void CalcRow();
    void NewRow();
    double Value(const char *name) const;
    double AreaOrThrow() const;

    std::vector<std::unique_ptr<TSailField>> FFields;
    const TSailTableDef *FDef;
    mutable std::vector<TSailField *> FDimensionFields;
    mutable bool FDimensionFieldsFound = false;
};

class TSailInventory : public TTableList<TSailRecord> {
public:
    explicit TSailInventory(TZanDatRecord *owner) : Owner(owner) {}
    TZanDatRecord *Owner;

    TSailRecord &AddTable(const TSailTableDef &def);
    TSailRecord &Sails(int index) const { return *FTables[static_cast<size_t>(index)]; }
    TSailRecord *Sail(TSailKind kind) const;

    void Empty();
    bool DisplayOnly() const { return FDisplayOnly; }
    void SetDisplayOnly(bool displayOnly);
    // Writes every table, then makes the tables of a one-design record read-only.
    void SaveToXML(xml::Node sails);
    void LoadFromXML(const xml::Node &sails);
    // The legacy block: one line per sail, the sail code first.
    void LoadFromStrings(const QStringList &lines);
    // An active mizzen or mizzen staysail, or a quadrilateral with area on the mizzen mast.
    bool HasMizzenSail() const;
    // The sail rules; they read the rows in place, so the tables' cursors, states
    // and pending edits stay as they are. True when nothing of warning or above
    // was added.
    bool Validate(TZANValidation &list) const;

private:
    bool FDisplayOnly = false;
};
