#pragma once
// TDataSet: the in-memory table behind the record's sail and inventory tables
// and the editor's one-row mirror of the record. It behaves like a client
// dataset: typed columns, a current row with edit/insert/post/cancel, a change
// log, calculated and aggregate columns, a filter, an ordering view, unique
// indexes, bookmarks and observers for grids.
//
// Rows keep their insertion order (Append adds at the end, Insert before the
// current row). The filter and the ordering (IndexFieldNames) are a view over
// that order: RecNo, First/Next and the observers' row numbers follow the view.
//
// Columns are added while the dataset is closed; CreateDataSet()/Open() then
// starts it empty. Values are TFieldValue cells, one vector per row.
//
// Reading never moves. The cursor (the current row, with edit/insert/post) is
// for changing rows; everything that only looks at rows reads them in place:
// CellValue/CellText for a grid, ReadRows for a walk, TRowRead for one row
// read through the columns (and through whatever is built on them: table
// fields, dimension records). Such a read sees what a grid shows:
//   - every row of the view, in view order (ViewCount rows);
//   - the row in edit with its pending, unposted values;
//   - a row being inserted with what it holds so far (its initial values and
//     the user's entries), although RecordCount does not count it yet;
//   - calculated columns computed for the row being read, from that row;
//     internal calculated columns as stored (only the calculation of an edit
//     of the row itself stores them).
// Aggregates are the exception: they sum posted values only (the row in edit
// as it was before the edit, a new row not at all), like a grid's footer.
// A read leaves the cursor, Bof/Eof, the state, the pending values and
// Modified() as they were and sends no notification. While a row is being read
// (inside ReadRows, a TRowRead or the calculation handler) the dataset refuses
// to move or to change: "Dataset %s cannot move or change while a row is being read".

#include "core/name_map.h"
#include "dataset/aggregate.h"
#include "dataset/data_column.h"
#include "dataset/dataset_types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TDataSet;

// Notifications for views of a dataset (a grid model). Row numbers are 0-based
// positions in the view. None arrive while controls are disabled; enabling them
// again sends one DataSetReset when the rows changed meanwhile (otherwise just
// CurrentRowChanged/StateChanged when those changed).
class TDataSetObserver {
public:
    virtual ~TDataSetObserver() = default;
    virtual void RowsAboutToBeInserted(int /*first*/, int /*last*/) {}
    virtual void RowsInserted(int /*first*/, int /*last*/) {}
    virtual void RowsAboutToBeRemoved(int /*first*/, int /*last*/) {}
    virtual void RowsRemoved(int /*first*/, int /*last*/) {}
    // A value of the row changed (an edit, a post that left the row in place).
    virtual void RowChanged(int /*row*/) {}
    // Rows, their order or the columns changed as a whole: read everything again.
    virtual void DataSetReset() {}
    // The current row is another one (-1: none).
    virtual void CurrentRowChanged(int /*row*/) {}
    virtual void StateChanged(TDataSetState /*state*/) {}
};

class TDataSet {
public:
    using TNotifyEvent = std::function<void(TDataSet &dataSet)>;
    // The calculation handler reads the row through the columns and writes the
    // calculated and internal columns; it cannot move or change the dataset.
    using TCalcEvent = std::function<void(const TDataSet &dataSet)>;
    // Called with the candidate row readable through the columns.
    using TFilterPredicate = std::function<bool(const TDataSet &dataSet)>;

    explicit TDataSet(const QString &name = QString());
    ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    const QString &Name() const { return FName; }
    void SetName(const QString &name) { FName = name; }

    // Columns ---------------------------------------------------------------------------
    // Adding to an open dataset, a duplicate name or an aggregate kind raises.
    TDataColumn &AddColumn(const QString &name, TColumnType type, int size = 0,
                           TColumnKind kind = TColumnKind::Data);
    TCeilingField &AddCeilingColumn(const QString &name, TColumnKind kind = TColumnKind::Data);
    TDataColumn &AddColumn(std::unique_ptr<TDataColumn> column);
    // Parses the expression now (see dataset/aggregate.h); allowed while open.
    TAggregateColumn &AddAggregate(const QString &name, const QString &expression);

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TDataColumn &Fields(int index) const { return *FFields.at(static_cast<size_t>(index)); }
    int AggregateCount() const { return static_cast<int>(FAggregates.size()); }
    TAggregateColumn &Aggregates(int index) const { return *FAggregates.at(static_cast<size_t>(index)); }
    // Columns, then aggregates; case-insensitive; nullptr when none.
    TDataColumn *FindField(const QString &name) const;
    TDataColumn *FindField(const char *name) const; // a name written in the code
    // Raises "Field '%s' not found".
    TDataColumn &FieldByName(const QString &name) const;

    // Open / close ------------------------------------------------------------------------
    void CreateDataSet();
    void Open();
    // Discards the rows and the change log; columns stay.
    void Close();
    bool Active() const { return FState != TDataSetState::Inactive; }
    // CalcFields while the calculation handler runs.
    TDataSetState State() const { return FCalcRow ? TDataSetState::CalcFields : FState; }

    // Navigation (each posts a pending edit first, see CheckBrowseMode) ------------------
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    // 1-based position of the current row in the view; 0 when empty.
    int RecNo() const { return FCur + 1; }
    void SetRecNo(int recNo);
    // Rows the view shows, without a row being inserted.
    int RecordCount() const;
    // Rows the view shows, with a row being inserted (the grid's row count).
    int ViewCount() const { return static_cast<int>(FView.size()); }
    // Changes with every change of the posted data (and of what the view
    // shows); equal values mean the rows hold what they held.
    std::uint64_t Generation() const { return FGeneration; }
    bool IsEmpty() const { return FView.empty(); }

    // Editing -------------------------------------------------------------------------------
    void Append();
    // Before the current row.
    void Insert();
    // On an empty dataset: Append.
    void Edit();
    // Checks Required columns ("Field '%s' must have a value") and unique indexes
    // ("Key violation ..."); on failure the row stays in edit mode. Nothing to do
    // outside edit or insert mode.
    void Post();
    void Cancel();
    void Delete();
    // Removes every row and forgets the change log.
    void EmptyDataSet();
    // Ends a pending edit: Post when Modified, else Cancel (an untouched new row goes away).
    void CheckBrowseMode();
    // The current row has unposted changes.
    bool Modified() const;
    bool IsEditing() const {
        const TDataSetState state = State();
        return state == TDataSetState::Edit || state == TDataSetState::Insert;
    }
    // Logged changes or a row being edited.
    bool HasPendingChanges() const { return ChangeCount() > 0 || IsEditing(); }
    // Cancels a pending edit and undoes every logged change.
    void CancelAll();
    // Removes every row, also from a read-only table (which stays read-only).
    void EmptyIgnoringReadOnly();
    // A read-only dataset refuses edits: "Cannot modify a read-only dataset".
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    // Recalculate after each write of a data column (else only at Post and on read).
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool on) { FAutoCalcFields = on; }
    // Calculated values are kept per row until a data column of the row changes,
    // any row is posted or deleted, or the row becomes current; call this when the
    // calculation depends on something else that changed.
    void RefreshCalcFields();

    // Change log -------------------------------------------------------------------------
    bool LogChanges() const { return FLogChanges; }
    void SetLogChanges(bool on) { FLogChanges = on; }
    // Rows inserted, modified or deleted since the last merge.
    int ChangeCount() const;
    // Of the current row (Inserted while it is being inserted).
    TUpdateStatus UpdateStatus() const;
    // Accepts every change as the unchanged state.
    void MergeChangeLog();
    // Undoes every logged change: inserted rows go, deleted rows come back in
    // their place, modified rows get their original values.
    void CancelUpdates();

    // Observers -------------------------------------------------------------------------
    void AddObserver(TDataSetObserver *observer);
    void RemoveObserver(TDataSetObserver *observer);
    // Counted.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Filter and order ------------------------------------------------------------------
    void SetFilter(TFilterPredicate predicate);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool on);
    // A predicate: the column's value equals one of the values (converted to the
    // column type first), e.g. ColumnValueIn("Kind", {Integer(1), Integer(2)}).
    static TFilterPredicate ColumnValueIn(const QString &column, const QList<TFieldValue> &values);
    // "LCG" or "A;B": the view's order (ascending, nulls first, ties in stored
    // order); empty for the stored order.
    const QString &IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString &names);
    // Rewrites the stored order as the current ordering shows it.
    void ApplyIndexToStorage();

    // Post refuses a row whose values in `columns` equal another row's.
    void AddUniqueIndex(const QString &name, const QStringList &columns);

    // Search and bookmarks --------------------------------------------------------------
    // The first row of the view whose columns (";"-separated) equal the values;
    // moves there and returns true, else stays and returns false.
    bool Locate(const QString &columnNames, const QList<TFieldValue> &values, bool caseInsensitive = false);
    TBookmark GetBookmark() const;
    // Raises "Record not found" when the row is gone or filtered out.
    void GotoBookmark(TBookmark bookmark);
    bool BookmarkValid(TBookmark bookmark) const;

    // Makes each row of the view current in turn (controls disabled, the current
    // row restored afterwards). Rows the callback deletes or filters out are skipped.
    void ForEachRow(const std::function<void()> &callback);

    // Reading rows without moving (see the top of this header) ---------------------------
    // Row numbers are 0-based positions in the view (0 .. ViewCount() - 1); a
    // number out of range raises "Row %d is out of range (%d rows)".
    TFieldValue CellValue(int row, int column) const;
    QString CellText(int row, int column, bool displayText = true) const;
    TBookmark RowBookmark(int row) const;
    TUpdateStatus RowUpdateStatus(int row) const;
    // Makes each row of the view in turn the row the columns read, and calls
    // `read` with its number. A closed dataset has no rows to read.
    void ReadRows(const std::function<void(int row)> &read) const;
    // The row the columns read: the row being read or calculated, else the
    // current row (-1 when none, or when the row read is not in the view).
    int ReadingRow() const;
    // A row is being read (ReadRows, TRowRead, the calculation handler).
    bool Reading() const { return FReadRow != nullptr; }

    // Handlers --------------------------------------------------------------------------
    TNotifyEvent OnNewRecord;  // initial values of a new row (before the user edits)
    TCalcEvent OnCalcFields; // writes the calculated and internal columns of the row
    TNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TNotifyEvent BeforeDelete, AfterDelete, AfterScroll;

private:
    friend class TDataColumn;
    friend class TAggregateColumn;
    friend class TRowRead;

    struct TRow {
        // Stored values, and the calculated ones of the row's last calculation
        // (which a read may bring up to date: hence mutable).
        mutable std::vector<TFieldValue> Cells;
        std::vector<TFieldValue> Original; // values before the first logged change
        TBookmark Id = 0;
        TUpdateStatus Status = TUpdateStatus::Unmodified;
        mutable std::uint64_t CalcGeneration = 0; // calculated values hold while it equals FGeneration
    };
    struct TReadScope;
    struct TCalcScope;
    struct TUniqueIndex {
        QString Name;
        std::vector<TDataColumn *> Columns;
    };

    void CheckActive() const;
    void CheckNotReading() const;
    void CheckCanModify() const;
    void CheckNotEmpty() const;
    TDataColumn &Own(std::unique_ptr<TDataColumn> column);
    std::vector<TDataColumn *> ColumnList(const QString &names) const;

    TRow &CurrentRow() { return FRows[static_cast<size_t>(FView[static_cast<size_t>(FCur)])]; }
    const TRow *ReadRow() const;
    const TRow &ViewRow(int row) const;
    int PositionOf(TBookmark id) const;
    TBookmark CurrentId() const;
    TRow NewRow();
    void EraseStored(int index);

    TFieldValue ReadValue(const TDataColumn &column) const;
    const TFieldValue &CellOf(const TRow &row, const TDataColumn &column) const;
    void WriteValue(TDataColumn &column, const TFieldValue &value);
    // `store`: the calculation of an edit of the current row, which also stores
    // the internal calculated columns; a read only refreshes the calculated ones.
    void RunCalc(const TRow &row, bool store) const;
    double EvaluateAggregate(const TAggregateColumn &aggregate);
    bool SameStoredValues(const std::vector<TFieldValue> &a, const std::vector<TFieldValue> &b) const;

    void BeginNew(bool append);
    void MoveTo(int position, bool bof, bool eof);
    void RebuildView();
    void RebuildKeeping(TBookmark id, int fallback);
    void ApplyFilterChange();
    int CompareRows(const TRow &a, const TRow &b) const;
    void CheckRequired(const TRow &row) const;
    void CheckUniqueIndexes(const TRow &row) const;
    void SetState(TDataSetState state);
    // The state, also while the calculation handler runs.
    TDataSetState EditState() const { return FState; }
    void DataChanged() { ++FGeneration; }
    void MoveField(TDataColumn &column, int index);

    template <class F> void Notify(F &&f, bool rowsChanged);
    void NotifyCurrent();
    void NotifyReset();
    void NotifyState();

    QString FName;
    std::vector<std::unique_ptr<TDataColumn>> FOwned;   // in slot order
    std::vector<TDataColumn *> FFields;                 // in Index order
    std::vector<std::unique_ptr<TAggregateColumn>> FAggregates;
    names::TFoldedMap<TDataColumn *> FByName; // columns and aggregates
    std::vector<TUniqueIndex> FUniqueIndexes;
    std::vector<TDataColumn *> FIndexColumns;
    QString FIndexFieldNames;
    TFilterPredicate FFilter;

    std::vector<TRow> FRows;  // stored order, deleted rows kept (hidden) until merged
    std::vector<int> FView;   // indexes into FRows, in view order
    TRow FBackup;             // the current row before Edit
    int FCur = -1;
    TBookmark FNextId = 0;
    TBookmark FReturnTo = 0;  // current row before Append/Insert, for Cancel
    // Reading state: which row the columns read and which one the calculation
    // handler writes; a const read sets them for its duration.
    mutable const TRow *FReadRow = nullptr; // the row being read (filter, grid, walk, calculation)
    mutable const TRow *FCalcRow = nullptr; // the row the calculation handler writes
    mutable bool FCalcStores = false;       // that calculation stores internal columns
    std::uint64_t FGeneration = 1; // posted data: aggregate and calculation caches hold while it stays
    std::uint64_t FLayout = 1;     // column layout, for resolved aggregate names

    std::vector<TDataSetObserver *> FObservers;
    int FDisableCount = 0;
    bool FSuppressedRows = false;
    TBookmark FNotifiedCurrent = 0;
    int FNotifiedPosition = -1;
    TDataSetState FNotifiedState = TDataSetState::Inactive;

    TDataSetState FState = TDataSetState::Inactive;
    bool FBof = true, FEof = true;
    bool FModified = false;
    bool FCalcPending = false; // the row in edit needs its calculation before the post
    bool FReadOnly = false;
    bool FLogChanges = true;
    bool FAutoCalcFields = true;
    bool FFiltered = false;
    bool FHasCalc = false;
};

// Makes one row of the view the row the columns of the dataset read, until it
// goes out of scope (see "Reading never moves" above). Scopes nest: the
// innermost wins, and the previous row is read again afterwards.
//
//     TRowRead read(table.DataSet, row);
//     TJibRec jib; jib.Load(table);   // reads `row`, the cursor stays where it is
class TRowRead {
public:
    // Raises "Row %d is out of range (%d rows)".
    TRowRead(const TDataSet &dataSet, int row);
    ~TRowRead();
    TRowRead(const TRowRead &) = delete;
    TRowRead &operator=(const TRowRead &) = delete;

private:
    const TDataSet &FDataSet;
    const TDataSet::TRow *FSaved;
};

// Restores the current row (by bookmark) when it goes out of scope, and keeps
// controls disabled meanwhile. A row that no longer exists is not restored, and
// a pending edit is left as it is.
class TRowKeeper {
public:
    explicit TRowKeeper(TDataSet &dataSet, bool disableControls = true);
    ~TRowKeeper();
    TRowKeeper(const TRowKeeper &) = delete;
    TRowKeeper &operator=(const TRowKeeper &) = delete;

private:
    TDataSet &FDataSet;
    TBookmark FBookmark;
    bool FDisabled;
};
