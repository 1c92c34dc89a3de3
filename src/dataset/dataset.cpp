/*
 * Implements an in-memory table whose rows live in FRows, while FView lists the stored indexes of
 * the visible rows in display order, after the filter and the index columns, and FCur is the
 * cursor's position in that view. Columns are owned by the dataset and address a row's Cells
 * through a fixed slot, while their grid order can change; a column reads FReadRow when a filter,
 * grid read or calculation has set it, else the current row. User writes go through WriteValue and
 * need Edit or Insert state, entered by Edit, Insert or Append and left by Post or Cancel, with
 * FBackup holding the row as it was before Edit. Calculated cells are recomputed on read when a
 * row's CalcGeneration no longer matches FGeneration, and with change logging on, posted rows
 * carry an update status that MergeChangeLog accepts and CancelUpdates reverses. Observers hear of
 * row, cursor and state changes through Notify, which DisableControls gathers into one reset.
 */
#include "dataset/dataset.h"

#include <algorithm>

namespace {

using K = TFieldValue::Kind;

// Booleans and date-times count as numbers, so they compare with integers and reals through
// toNumber.
bool IsNumeric(K k) { return k == K::Integer || k == K::Boolean || k == K::Real || k == K::DateTime; }

// Order of two values of one column: null first, numbers by value, texts as
// written (or ignoring case), bytes bytewise.
int CompareValues(const TFieldValue &a, const TFieldValue &b, bool caseInsensitive) {
    // Two nulls are equal and a null sorts before any value, e.g. null against Integer 5 gives -1.
    // A unique index therefore treats two null keys as the same key.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Mixed numeric kinds compare as doubles, so Integer 2 and Real 2.0 are equal.
    if (IsNumeric(a.kind()) && IsNumeric(b.kind())) {
        const double x = a.toNumber(), y = b.toNumber();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // QString::compare may return any negative or positive number, so the result is brought to -1,
    // 0 or 1 like the other branches.
    if (a.kind() == K::Text && b.kind() == K::Text) {
        const int c = a.text().compare(b.text(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Bytes are ordered with the bytes type's own operator<, checked both ways so that equal
    // arrays give 0.
    if (a.kind() == K::Bytes && b.kind() == K::Bytes)
        return a.bytes() < b.bytes() ? -1 : (b.bytes() < a.bytes() ? 1 : 0);
    // Values of different kind families (a text against a number, say) never compare equal; they
    // are ordered by the position of their kinds in the Kind enumeration.
    return a.kind() < b.kind() ? -1 : (a.kind() > b.kind() ? 1 : 0);
}

// Message shared by the user write path of WriteValue.
const char kNotEditing[] = "Dataset not in edit or insert mode";

} // namespace

// Makes a row readable through the columns for a while.
struct TDataSet::TReadScope {
    // The previous read row is saved and restored in the destructor, so scopes nest and a filter
    // or reader that raises still leaves FReadRow as it was.
    TReadScope(const TDataSet &ds, const TRow *row) : FDs(ds), FSaved(ds.FReadRow) { ds.FReadRow = row; }
    ~TReadScope() { FDs.FReadRow = FSaved; }
    TReadScope(const TReadScope &) = delete;
    TReadScope &operator=(const TReadScope &) = delete;
    const TDataSet &FDs;
    const TRow *FSaved;
};

// The calculation of one row: the handler reads and writes that row, and the
// dataset shows the state CalcFields meanwhile.
struct TDataSet::TCalcScope {
    // The row becomes both the calculation row and the read row, so column reads inside
    // OnCalcFields see it; store decides whether InternalCalc writes are kept (see WriteValue).
    // All three fields are restored on exit, also when the handler raises.
    TCalcScope(const TDataSet &ds, const TRow &row, bool store)
        : FDs(ds), FCalcRow(ds.FCalcRow), FReadRow(ds.FReadRow), FStores(ds.FCalcStores) {
        ds.FCalcRow = &row;
        ds.FReadRow = &row;
        ds.FCalcStores = store;
    }
    ~TCalcScope() {
        FDs.FCalcRow = FCalcRow;
        FDs.FReadRow = FReadRow;
        FDs.FCalcStores = FStores;
    }
    TCalcScope(const TCalcScope &) = delete;
    TCalcScope &operator=(const TCalcScope &) = delete;
    const TDataSet &FDs;
    const TRow *FCalcRow, *FReadRow;
    bool FStores;
};

TDataSet::TDataSet(const QString &name) : FName(name) {}

TDataSet::~TDataSet() = default;

// ------------------------------------------------------------------ checks

void TDataSet::CheckActive() const {
    if (FState == TDataSetState::Inactive)
        throw EDataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// A read scope points into FRows, so moving or changing the dataset during it could erase or shift
// the row being read; every such operation starts here and raises instead.
void TDataSet::CheckNotReading() const {
    if (FReadRow)
        throw EDataSetError(
            QStringLiteral("Dataset %1 cannot move or change while a row is being read").arg(FName));
}

// Checked in this order: open, no row being read, then the dataset's own read-only flag.
void TDataSet::CheckCanModify() const {
    CheckActive();
    CheckNotReading();
    if (FReadOnly)
        throw EDataSetError(QStringLiteral("Cannot modify a read-only dataset"));
}

// Tests the view, not storage: rows hidden by the filter or kept as Deleted in the change log do
// not count.
void TDataSet::CheckNotEmpty() const {
    if (FView.empty())
        throw EDataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
}

// ------------------------------------------------------------------ columns

TDataColumn &TDataSet::Own(std::unique_ptr<TDataColumn> column) {
    // Every check comes before the first change, and try_emplace is both the last check and that
    // first change, so a rejected column leaves the dataset untouched.
    if (!column)
        throw EDataSetError(QStringLiteral("No column to add"));
    if (Active())
        throw EDataSetError(
            QStringLiteral("Cannot add field '%1' to the open dataset %2").arg(column->FieldName(), FName));
    if (column->FDataSet)
        throw EDataSetError(QStringLiteral("Field '%1' already belongs to a dataset").arg(column->FieldName()));
    if (column->FieldKind() == TColumnKind::Aggregate)
        throw EDataSetError(QStringLiteral("Field '%1': add aggregates with AddAggregate").arg(column->FieldName()));
    if (column->FieldName().isEmpty())
        throw EDataSetError(QStringLiteral("A field needs a name"));
    // try_emplace inserts only when the name is new; on a duplicate the map keeps the existing
    // column and the call raises.
    if (!FByName.try_emplace(column->FieldName(), column.get()).second)
        throw EDataSetError(QStringLiteral("Duplicate field name '%1'").arg(column->FieldName()));
    column->FDataSet = this;
    // The slot is the column's index in every row's Cells and never changes after adding; FIndex
    // is its grid position and MoveField renumbers it. Columns can only be added while closed, and
    // Open empties the rows, so no row ever has fewer cells than slots.
    column->FSlot = static_cast<int>(FOwned.size());
    column->FIndex = static_cast<int>(FFields.size());
    FFields.push_back(column.get());
    FOwned.push_back(std::move(column));
    // Bumping the layout makes EvaluateAggregate resolve its column names again.
    ++FLayout;
    return *FOwned.back();
}

TDataColumn &TDataSet::AddColumn(const QString &name, TColumnType type, int size, TColumnKind kind) {
    // A plain typed column is built and handed to Own, which runs all the name and state checks.
    return Own(std::make_unique<TDataColumn>(name, type, size, kind));
}

TCeilingField &TDataSet::AddCeilingColumn(const QString &name, TColumnKind kind) {
    // Own returns the object it was handed, so the downcast refers to the TCeilingField just
    // created.
    return static_cast<TCeilingField &>(Own(std::make_unique<TCeilingField>(name, kind)));
}

TDataColumn &TDataSet::AddColumn(std::unique_ptr<TDataColumn> column) { return Own(std::move(column)); }

TAggregateColumn &TDataSet::AddAggregate(const QString &name, const QString &expression) {
    if (name.isEmpty())
        throw EDataSetError(QStringLiteral("An aggregate needs a name"));
    if (FindField(name))
        throw EDataSetError(QStringLiteral("Duplicate field name '%1'").arg(name));
    // Aggregates are entered in FByName, so FindField finds them and a later column cannot take
    // their name, but they get no slot and are not in FFields or FOwned, so rows, the grid order
    // and FLayout are not affected.
    auto aggregate = std::make_unique<TAggregateColumn>(name, expression);
    aggregate->FDataSet = this;
    FByName.emplace(aggregate->FieldName(), aggregate.get());
    FAggregates.push_back(std::move(aggregate));
    return *FAggregates.back();
}

TDataColumn *TDataSet::FindField(const QString &name) const {
    const auto it = FByName.find(name);
    return it == FByName.end() ? nullptr : it->second;
}

// The narrow name is read as Latin-1 for the lookup.
TDataColumn *TDataSet::FindField(const char *name) const {
    const auto it = FByName.find(QLatin1String(name));
    return it == FByName.end() ? nullptr : it->second;
}

// Unlike FindField, a missing name raises instead of giving null.
TDataColumn &TDataSet::FieldByName(const QString &name) const {
    if (TDataColumn *c = FindField(name))
        return *c;
    throw EDataSetError(QStringLiteral("Field '%1' not found").arg(name));
}

// Names are split on ';' and trimmed; "A; B;; " gives columns A and B, a part of spaces only is
// skipped after trimming, and an unknown name raises through FieldByName. Repeated names are kept.
std::vector<TDataColumn *> TDataSet::ColumnList(const QString &names) const {
    std::vector<TDataColumn *> list;
    for (const QString &part : names.split(';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            list.push_back(&FieldByName(name));
    }
    return list;
}

void TDataSet::MoveField(TDataColumn &column, int index) {
    const int count = FieldCount();
    // The target is clamped into the column list, e.g. index 9 with 4 columns moves the column to
    // position 3.
    index = std::clamp(index, 0, count - 1);
    const auto from = std::find(FFields.begin(), FFields.end(), &column);
    // A column of another dataset, or one already at the target, changes nothing.
    if (from == FFields.end() || from - FFields.begin() == index)
        return;
    FFields.erase(from);
    FFields.insert(FFields.begin() + index, &column);
    // Every FIndex is renumbered because the erase and insert shift all columns between the two
    // positions; slots stay, so row cells need no change.
    for (int i = 0; i < count; ++i)
        FFields[static_cast<size_t>(i)]->FIndex = i;
    if (Active())
        NotifyReset();
}

// ------------------------------------------------------------------ open / close

void TDataSet::CreateDataSet() {
    // Closing first discards the rows, so CreateDataSet always opens an empty dataset.
    if (Active())
        Close();
    Open();
}

void TDataSet::Open() {
    if (Active())
        return;
    // Whether any calculated column exists is decided once per Open; columns cannot be added while
    // open, so the answer holds until Close.
    FHasCalc = std::any_of(FFields.begin(), FFields.end(), [](const TDataColumn *c) { return c->IsCalculated(); });
    FRows.clear();
    FView.clear();
    FCur = -1;
    FBof = FEof = true;
    FModified = false;
    FState = TDataSetState::Browse;
    DataChanged();
    NotifyReset();
    NotifyState();
}

void TDataSet::Close() {
    if (!Active())
        return;
    // Close refuses while a row is being read, since it clears the rows the read points into.
    CheckNotReading();
    FRows.clear();
    FView.clear();
    FBackup = TRow();
    FCur = -1;
    FBof = FEof = true;
    FModified = false;
    // Both row pointers are cleared because they point into the rows just discarded.
    FReadRow = FCalcRow = nullptr;
    FState = TDataSetState::Inactive;
    DataChanged();
    NotifyReset();
    NotifyCurrent();
    NotifyState();
}

// ------------------------------------------------------------------ rows

const TDataSet::TRow &TDataSet::ViewRow(int row) const {
    // Maps a view position to its stored row through FView; e.g. with FView {2, 0}, row 1 gives
    // FRows[0].
    if (row < 0 || row >= ViewCount())
        throw EDataSetError(QStringLiteral("Row %1 is out of range (%2 rows)").arg(row).arg(ViewCount()));
    return FRows[static_cast<size_t>(FView[static_cast<size_t>(row)])];
}

// A row set by a read scope or calculation takes precedence over the cursor; with neither and no
// current row, the result is null.
const TDataSet::TRow *TDataSet::ReadRow() const {
    if (FReadRow)
        return FReadRow;
    if (FCur < 0)
        return nullptr;
    return &FRows[static_cast<size_t>(FView[static_cast<size_t>(FCur)])];
}

int TDataSet::PositionOf(TBookmark id) const {
    // 0 stands for no row (CurrentId gives 0 without a current row); rows filtered out or kept as
    // Deleted are not in the view and also give -1.
    if (id == 0)
        return -1;
    for (size_t i = 0; i < FView.size(); ++i)
        if (FRows[static_cast<size_t>(FView[i])].Id == id)
            return static_cast<int>(i);
    return -1;
}

TBookmark TDataSet::CurrentId() const {
    // The id, not the position, identifies a row across sorting, filtering and inserts, which is
    // why bookmarks are ids.
    return FCur >= 0 ? FRows[static_cast<size_t>(FView[static_cast<size_t>(FCur)])].Id : 0;
}

TDataSet::TRow TDataSet::NewRow() {
    TRow row;
    // One cell per slot, each starting as the default TFieldValue, the value Clear stores as null.
    row.Cells.resize(FOwned.size());
    // Ids come from a per-dataset counter that Open and Close do not reset.
    row.Id = ++FNextId;
    return row;
}

void TDataSet::EraseStored(int index) {
    // Stored indexes above the erased one shift down; e.g. FView {3, 1, 2} without stored row 1
    // becomes {2, 1}.
    FRows.erase(FRows.begin() + index);
    FView.erase(std::remove(FView.begin(), FView.end(), index), FView.end());
    for (int &v : FView)
        if (v > index)
            --v;
}

int TDataSet::RecordCount() const {
    // The row added by Insert or Append is in the view but not counted until posted.
    return ViewCount() - (EditState() == TDataSetState::Insert ? 1 : 0);
}

// ------------------------------------------------------------------ values

const TFieldValue &TDataSet::CellOf(const TRow &row, const TDataColumn &column) const {
    // Only Calculated cells are computed on read, and only when the row's stamp is stale;
    // InternalCalc cells hold what was stored and are returned as they are.
    if (column.FieldKind() == TColumnKind::Calculated && row.CalcGeneration != FGeneration)
        RunCalc(row, false);
    return row.Cells[static_cast<size_t>(column.FSlot)];
}

TFieldValue TDataSet::ReadValue(const TDataColumn &column) const {
    const TRow *row = ReadRow();
    // Without a read row or current row every column reads as null.
    return row ? CellOf(*row, column) : TFieldValue();
}

void TDataSet::RunCalc(const TRow &row, bool store) const {
    // The stamp is set before the handler runs, so a calculated column read inside OnCalcFields on
    // this row returns its cell rather than calculating again; it is set even without calculated
    // columns so later reads skip this call.
    row.CalcGeneration = FGeneration;
    if (!FHasCalc)
        return;
    // Calculated cells are cleared first, so a value the handler does not assign reads as null;
    // InternalCalc cells keep their stored value.
    for (const auto &c : FOwned)
        if (c->FieldKind() == TColumnKind::Calculated)
            row.Cells[static_cast<size_t>(c->FSlot)] = TFieldValue();
    if (!OnCalcFields)
        return;
    TCalcScope scope(*this, row, store);
    OnCalcFields(*this);
}

void TDataSet::WriteValue(TDataColumn &column, const TFieldValue &value) {
    CheckActive();
    const TColumnKind kind = column.FieldKind();
    // Inside a calculation only Calculated and InternalCalc columns can be written, with no state,
    // read-only or validation checks, no OnChange and no change to Modified.
    if (FCalcRow) {
        if (kind != TColumnKind::Calculated && kind != TColumnKind::InternalCalc)
            throw EDataSetError(QStringLiteral("Field '%1' cannot be modified").arg(column.DisplayLabel()));
        // The value is converted before the InternalCalc test below, so a value that does not
        // convert raises even when it would not be kept.
        TFieldValue v = column.Convert(value);
        if (kind == TColumnKind::InternalCalc) {
            // stored values change with the row being edited; a row that is only
            // read keeps what was stored (the calculation of its post, or a value
            // assigned on purpose), and so does the row in edit while it is read
            const bool editing = FState == TDataSetState::Edit || FState == TDataSetState::Insert;
            // An InternalCalc value is kept only when the calculation stores and runs on the
            // current row in edit or insert; e.g. a grid read of another row calculates it with
            // store false, and the assignment is dropped.
            if (!FCalcStores || !editing || FCur < 0 || FCalcRow != &CurrentRow())
                return;
        }
        FCalcRow->Cells[static_cast<size_t>(column.FSlot)] = std::move(v);
        return;
    }
    // The user path: nothing may be read meanwhile, calculated, aggregate and read-only columns
    // refuse, and the dataset must be editing.
    CheckNotReading();
    if (kind == TColumnKind::Calculated || kind == TColumnKind::Aggregate || column.ReadOnly())
        throw EDataSetError(QStringLiteral("Field '%1' cannot be modified").arg(column.DisplayLabel()));
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        throw EDataSetError(QString::fromLatin1(kNotEditing));
    // OnValidate sees the converted value and may change it or raise; on a raise nothing is stored
    // and Modified stays as it was.
    TFieldValue v = column.Convert(value);
    if (column.OnValidate)
        column.OnValidate(column, v);
    TRow &row = CurrentRow();
    row.Cells[static_cast<size_t>(column.FSlot)] = std::move(v);
    FModified = true;
    // Only a Data column changes the inputs of the calculation. With AutoCalcFields the row is
    // calculated now and its InternalCalc values kept; otherwise FCalcPending leaves that to Post.
    if (kind == TColumnKind::Data) {
        // Clearing the row's calculation stamp makes the next read of a calculated cell on this
        // row run the calculation again.
        row.CalcGeneration = 0;
        FCalcPending = true;
        if (FAutoCalcFields) {
            RunCalc(row, true);
            FCalcPending = false;
        }
    }
    // Observers hear of the changed row before the column's OnChange runs.
    const int position = FCur;
    Notify([position](TDataSetObserver *o) { o->RowChanged(position); }, true);
    if (column.OnChange)
        column.OnChange(column);
}

void TDataSet::RefreshCalcFields() {
    // Observers are reset only when some row is visible, since only then can shown values change.
    DataChanged(); // every row's calculation is out of date
    if (Active() && !FView.empty())
        NotifyReset();
}

bool TDataSet::SameStoredValues(const std::vector<TFieldValue> &a, const std::vector<TFieldValue> &b) const {
    // Every slot except Calculated ones is compared, InternalCalc included; both vectors must have
    // one cell per slot.
    for (const auto &c : FOwned)
        if (c->FieldKind() != TColumnKind::Calculated) {
            const auto slot = static_cast<size_t>(c->FSlot);
            if (a[slot] != b[slot])
                return false;
        }
    return true;
}

double TDataSet::EvaluateAggregate(const TAggregateColumn &aggregate) {
    const auto &refs = aggregate.FExpression.Columns();
    // Column names are resolved once per layout and cached on the aggregate until a column is
    // added.
    if (aggregate.FResolvedLayout != FLayout) {
        std::vector<TDataColumn *> resolved;
        for (const auto &ref : refs) {
            TDataColumn *c = FindField(ref.Name);
            // An aggregate is rejected as an input, the same as an unknown name, and the message
            // gives the name's position in the expression.
            if (c && c->FieldKind() == TColumnKind::Aggregate)
                c = nullptr;
            if (!c)
                throw EDataSetError(QStringLiteral("Aggregate '%1': unknown column '%2' at position %3 in \"%4\"")
                                        .arg(aggregate.FieldName(), ref.Name)
                                        .arg(ref.Position)
                                        .arg(aggregate.Expression()));
            resolved.push_back(c);
        }
        aggregate.FResolved = std::move(resolved);
        aggregate.FResolvedLayout = FLayout;
    }
    // posted values only: the row in edit counts as it was, a new row not at all
    const TDataSetState state = EditState();
    std::vector<const TRow *> rows;
    rows.reserve(FView.size());
    // E.g. a view of 3 rows with the cursor on position 1: in Insert the aggregate sees 2 rows; in
    // Edit it sees 3, with FBackup standing for position 1 so unposted changes do not count.
    for (size_t i = 0; i < FView.size(); ++i) {
        const TRow *r = &FRows[static_cast<size_t>(FView[i])];
        if (static_cast<int>(i) == FCur && state == TDataSetState::Insert)
            continue;
        if (static_cast<int>(i) == FCur && state == TDataSetState::Edit)
            r = &FBackup;
        rows.push_back(r);
    }
    const auto &columns = aggregate.FResolved;
    // Evaluate gets the row count and a reader that yields the number in a row and resolved
    // column, computing calculated cells as needed through CellOf.
    return aggregate.FExpression.Evaluate(static_cast<int>(rows.size()), [&](int row, int column) {
        return CellOf(*rows[static_cast<size_t>(row)], *columns[static_cast<size_t>(column)]).toNumber();
    });
}

// ------------------------------------------------------------------ navigation

void TDataSet::MoveTo(int position, bool bof, bool eof) {
    // The id before the move is kept so AfterScroll fires only when the current row itself
    // changes, not for a BOF or EOF change alone.
    const TBookmark before = CurrentId();
    FCur = position;
    FBof = bof;
    FEof = eof;
    if (FCur >= 0)
        CurrentRow().CalcGeneration = 0; // calculated values are fresh on the current row
    NotifyCurrent();
    if (CurrentId() != before && AfterScroll)
        AfterScroll(*this);
}

void TDataSet::First() {
    CheckActive();
    // CheckBrowseMode posts or cancels a pending edit first, so a failing Post stops the move.
    CheckBrowseMode();
    // An empty view leaves no current row, with both BOF and EOF set.
    MoveTo(FView.empty() ? -1 : 0, true, FView.empty());
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    // An empty view gives position -1 and both flags set.
    MoveTo(ViewCount() - 1, FView.empty(), true);
}

void TDataSet::Next() {
    CheckActive();
    CheckBrowseMode();
    // At the last row the cursor stays and only EOF is set; BOF keeps its value. With no rows FCur
    // is -1, 0 is not below 0, and EOF is set.
    if (FCur + 1 < ViewCount())
        MoveTo(FCur + 1, false, false);
    else
        FEof = true;
}

void TDataSet::Prior() {
    CheckActive();
    CheckBrowseMode();
    // At the first row, or with no current row, the cursor stays and only BOF is set.
    if (FCur > 0)
        MoveTo(FCur - 1, false, false);
    else
        FBof = true;
}

int TDataSet::MoveBy(int distance) {
    CheckActive();
    CheckBrowseMode();
    if (FView.empty() || distance == 0)
        return 0;
    // The target is clamped into the view; e.g. at position 1 of 5 rows, distance 10 goes to 4 and
    // returns 3, and EOF is set because the move fell short. Distance -1 at position 0 returns 0
    // and sets BOF.
    const int target = std::clamp(FCur + distance, 0, ViewCount() - 1);
    const int moved = target - FCur;
    MoveTo(target, distance < 0 && moved != distance, distance > 0 && moved != distance);
    return moved;
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    CheckBrowseMode();
    if (FView.empty())
        return;
    // RecNo is 1-based and clamped: 0 goes to the first row and a number past the end to the last.
    MoveTo(std::clamp(recNo, 1, ViewCount()) - 1, false, false);
}

// ------------------------------------------------------------------ editing

void TDataSet::SetState(TDataSetState state) {
    // NotifyState skips observers when the state was already reported.
    FState = state;
    NotifyState();
}

bool TDataSet::Modified() const {
    const TDataSetState state = EditState();
    // Modified outside Edit or Insert is always false, whatever FModified holds.
    return FModified && (state == TDataSetState::Edit || state == TDataSetState::Insert);
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    CheckNotReading();
    // Leaving an edit implicitly posts when something was written and cancels otherwise; a Post
    // that raises leaves the dataset in edit and stops the caller.
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert) {
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::BeginNew(bool append) {
    CheckCanModify();
    CheckBrowseMode();
    if (BeforeInsert)
        BeforeInsert(*this);
    // Cancel returns to this row when the new row is given up.
    FReturnTo = CurrentId();
    // Append, or any new row in an empty view, goes to the end of both the view and storage;
    // Insert puts it before the current row in the view and at that row's stored index.
    const bool atEnd = append || FView.empty();
    const int position = atEnd ? ViewCount() : FCur;
    const int stored = atEnd ? static_cast<int>(FRows.size()) : FView[static_cast<size_t>(FCur)];
    Notify([position](TDataSetObserver *o) { o->RowsAboutToBeInserted(position, position); }, true);
    FRows.insert(FRows.begin() + stored, NewRow());
    // Stored indexes at or above the insertion point shift up; e.g. FView {2, 0, 1} with Insert at
    // position 1 (stored 0) becomes {3, 1, 2}, then {3, 0, 1, 2} with the new row.
    for (int &v : FView)
        if (v >= stored)
            ++v;
    FView.insert(FView.begin() + position, stored);
    FCur = position;
    FBof = FEof = false;
    FModified = false;
    // A new row is calculated at Post even if nothing is written to it.
    FCalcPending = true;
    FState = TDataSetState::Insert;
    Notify([position](TDataSetObserver *o) { o->RowsInserted(position, position); }, true);
    NotifyState();
    NotifyCurrent();
    // OnNewRecord sets initial values; if it raises, the new row is removed again by Cancel and
    // the error passes on.
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        Cancel();
        throw;
    }
    FModified = false; // initial values are no change of the user's
    if (AfterInsert)
        AfterInsert(*this);
    // AfterScroll fires here even though MoveTo is not used, since the new row is always a
    // different row.
    if (AfterScroll)
        AfterScroll(*this);
}

void TDataSet::Append() { BeginNew(true); }

void TDataSet::Insert() { BeginNew(false); }

void TDataSet::Edit() {
    CheckCanModify();
    // Edit while already editing does nothing, and on an empty view it appends a new row instead.
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return;
    if (FView.empty()) {
        Append();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    const TRow &row = CurrentRow();
    // Only cells, id and calculation stamp are saved; the row's update status and Original stay on
    // the row itself.
    FBackup.Cells = row.Cells;
    FBackup.Id = row.Id;
    FBackup.CalcGeneration = row.CalcGeneration;
    FModified = false;
    FCalcPending = false;
    SetState(TDataSetState::Edit);
    if (AfterEdit)
        AfterEdit(*this);
}

void TDataSet::CheckRequired(const TRow &row) const {
    // Only Data columns are checked, in grid order, so the first empty one in that order is named;
    // required calculated columns are not checked.
    for (TDataColumn *c : FFields)
        if (c->Required() && c->FieldKind() == TColumnKind::Data && row.Cells[static_cast<size_t>(c->FSlot)].isNull())
            throw EDataSetError(QStringLiteral("Field '%1' must have a value").arg(c->DisplayLabel()));
}

void TDataSet::CheckUniqueIndexes(const TRow &row) const {
    for (const TUniqueIndex &index : FUniqueIndexes) {
        // Every stored row except the row itself and log-deleted rows is compared, including rows
        // the filter hides; texts compare case-sensitively and two nulls count as equal.
        for (const TRow &other : FRows) {
            if (&other == &row || other.Status == TUpdateStatus::Deleted)
                continue;
            bool same = true;
            for (TDataColumn *c : index.Columns)
                if (CompareValues(CellOf(row, *c), CellOf(other, *c), false) != 0) {
                    same = false;
                    break;
                }
            if (!same)
                continue;
            QStringList values;
            // The message lists the key values of the new row, which are the same as the other
            // row's.
            for (TDataColumn *c : index.Columns)
                values << QStringLiteral("%1 = %2").arg(c->FieldName(), CellOf(row, *c).debugText());
            throw EDataSetError(QStringLiteral("Key violation: index '%1' already holds %2")
                                    .arg(index.Name, values.join(QStringLiteral(", "))));
        }
    }
}

void TDataSet::Post() {
    CheckActive();
    // Post outside Edit or Insert does nothing.
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return;
    CheckNotReading();
    TRow &row = CurrentRow();
    // The calculation runs before BeforePost and the checks, so they see current calculated
    // values; a raise in any of them leaves the dataset in edit.
    if (FCalcPending) // data changed since the row was last calculated
        RunCalc(row, true);
    FCalcPending = false;
    if (BeforePost)
        BeforePost(*this);
    CheckRequired(row);
    CheckUniqueIndexes(row);

    if (FState == TDataSetState::Insert) {
        // With logging off a new row is posted as Unmodified, so the change log never holds it.
        row.Status = FLogChanges ? TUpdateStatus::Inserted : TUpdateStatus::Unmodified;
    } else if (FLogChanges && row.Status == TUpdateStatus::Unmodified &&
               !SameStoredValues(row.Cells, FBackup.Cells)) {
        row.Status = TUpdateStatus::Modified;
        row.Original = std::move(FBackup.Cells);
    }
    FBackup = TRow();
    FModified = false;
    FState = TDataSetState::Browse; // observers hear of it below
    DataChanged();

    const TBookmark id = row.Id;
    const int before = FCur;
    // A filter or index can move or hide the posted row; RebuildKeeping keeps the cursor on it, or
    // falls back to its old position clamped into the view.
    if (FFiltered || !FIndexColumns.empty())
        RebuildKeeping(id, before);
    FBof = FEof = false;
    // A row still in place needs only a row update; otherwise observers reset, e.g. when the index
    // is on Name and Name changes from "B" to "Z", moving the row to the end.
    if (FCur == before && CurrentId() == id) {
        Notify([before](TDataSetObserver *o) { o->RowChanged(before); }, true);
    } else {
        FBof = FEof = FView.empty();
        NotifyReset();
    }
    NotifyCurrent();
    NotifyState();
    if (AfterPost)
        AfterPost(*this);
}

void TDataSet::Cancel() {
    CheckActive();
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return;
    CheckNotReading();
    if (BeforeCancel)
        BeforeCancel(*this);
    // Giving up a new row removes it from storage and view; the cursor goes back to the row
    // current before the insert when visible, else stays at the same position clamped into the
    // view.
    if (FState == TDataSetState::Insert) {
        const int position = FCur;
        Notify([position](TDataSetObserver *o) { o->RowsAboutToBeRemoved(position, position); }, true);
        EraseStored(FView[static_cast<size_t>(position)]);
        FModified = false;
        FState = TDataSetState::Browse;
        const int back = PositionOf(FReturnTo);
        FCur = back >= 0 ? back : std::min(position, ViewCount() - 1);
        FBof = FEof = FView.empty();
        Notify([position](TDataSetObserver *o) { o->RowsRemoved(position, position); }, true);
        NotifyCurrent();
    } else {
        TRow &row = CurrentRow();
        // An edit is undone by putting the saved cells back; clearing the stamp makes calculated
        // cells follow them.
        row.Cells = std::move(FBackup.Cells);
        row.CalcGeneration = 0;
        FBackup = TRow();
        FModified = false;
        const int position = FCur;
        Notify([position](TDataSetObserver *o) { o->RowChanged(position); }, true);
    }
    FModified = false;
    SetState(TDataSetState::Browse);
    if (AfterCancel)
        AfterCancel(*this);
}

void TDataSet::Delete() {
    CheckCanModify();
    // Deleting a row that was never posted is the same as canceling it.
    if (FState == TDataSetState::Insert) {
        Cancel();
        return;
    }
    CheckNotEmpty();
    if (BeforeDelete)
        BeforeDelete(*this);
    if (FState == TDataSetState::Edit) { // the edit goes with the row
        CurrentRow().Cells = std::move(FBackup.Cells);
        FBackup = TRow();
    }
    const int position = FCur;
    const int stored = FView[static_cast<size_t>(position)];
    Notify([position](TDataSetObserver *o) { o->RowsAboutToBeRemoved(position, position); }, true);
    TRow &row = FRows[static_cast<size_t>(stored)];
    // With logging on, a row posted before is kept in storage as Deleted with its original values,
    // so CancelUpdates can bring it back; a row inserted since the log began, or any row with
    // logging off, is removed outright.
    if (FLogChanges && row.Status != TUpdateStatus::Inserted) {
        if (row.Status == TUpdateStatus::Modified) {
            row.Cells = std::move(row.Original);
            row.Original.clear();
        }
        row.Status = TUpdateStatus::Deleted;
        row.CalcGeneration = 0;
        FView.erase(FView.begin() + position);
    } else {
        EraseStored(stored);
    }
    FModified = false;
    FState = TDataSetState::Browse;
    DataChanged();
    // The cursor stays at the same position, now the following row, or moves to the last row; e.g.
    // deleting position 2 of 3 leaves the cursor at 1.
    FCur = std::min(position, ViewCount() - 1);
    FBof = FEof = FView.empty();
    if (FCur >= 0)
        CurrentRow().CalcGeneration = 0;
    Notify([position](TDataSetObserver *o) { o->RowsRemoved(position, position); }, true);
    NotifyCurrent();
    NotifyState();
    if (AfterDelete)
        AfterDelete(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

void TDataSet::EmptyDataSet() {
    CheckCanModify();
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        Cancel();
    // All stored rows go, log entries included, so no change log survives.
    FRows.clear();
    FView.clear();
    FCur = -1;
    FBof = FEof = true;
    DataChanged();
    NotifyReset();
    NotifyCurrent();
}

// ------------------------------------------------------------------ change log

int TDataSet::ChangeCount() const {
    int count = 0;
    // Stored rows with any status other than Unmodified are counted, Deleted rows included even
    // though they are not in the view.
    for (const TRow &r : FRows)
        if (r.Status != TUpdateStatus::Unmodified)
            ++count;
    if (EditState() == TDataSetState::Insert && FCur >= 0 &&
        FRows[static_cast<size_t>(FView[static_cast<size_t>(FCur)])].Status != TUpdateStatus::Unmodified)
        --count; // unposted (a row is marked only when posted)
    return count;
}

TUpdateStatus TDataSet::UpdateStatus() const {
    // With no current row there is nothing to report.
    if (FCur < 0)
        return TUpdateStatus::Unmodified;
    // An unposted new row reports Inserted even with logging off.
    if (EditState() == TDataSetState::Insert)
        return TUpdateStatus::Inserted;
    return FRows[static_cast<size_t>(FView[static_cast<size_t>(FCur)])].Status;
}

void TDataSet::MergeChangeLog() {
    CheckBrowseMode();
    const TBookmark current = CurrentId();
    bool changed = false;
    // Rows are walked from the end so an erase does not shift rows not yet visited. Deleted rows
    // are dropped for good; the others become Unmodified and lose their Original.
    for (size_t i = FRows.size(); i-- > 0;) {
        TRow &r = FRows[i];
        if (r.Status == TUpdateStatus::Deleted) {
            FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
            continue;
        }
        changed = changed || r.Status != TUpdateStatus::Unmodified;
        r.Status = TUpdateStatus::Unmodified;
        r.Original.clear();
    }
    // changed is false only when no row was erased, so the view's stored indexes are still valid
    // and no rebuild is needed.
    if (!changed)
        return;
    RebuildKeeping(current, FCur);
    NotifyReset();
}

void TDataSet::CancelUpdates() {
    CheckActive();
    CheckNotReading();
    // A pending edit is undone first, since the log is restored underneath it.
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        Cancel();
    const TBookmark current = CurrentId();
    for (size_t i = FRows.size(); i-- > 0;) {
        TRow &r = FRows[i];
        // Inserted rows are removed, Modified rows get their Original back, and Deleted rows fall
        // through to Unmodified, which brings them back into the view on the rebuild.
        switch (r.Status) {
        case TUpdateStatus::Inserted: FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(i)); continue;
        case TUpdateStatus::Modified:
            r.Cells = std::move(r.Original);
            r.Original.clear();
            break;
        default: break;
        }
        r.Status = TUpdateStatus::Unmodified;
        r.CalcGeneration = 0;
    }
    DataChanged();
    // The cursor stays on the same row if it survived, else goes to the first row.
    RebuildKeeping(current, 0);
    FBof = FEof = FView.empty();
    NotifyReset();
    NotifyCurrent();
}

// ------------------------------------------------------------------ view

int TDataSet::CompareRows(const TRow &a, const TRow &b) const {
    // Rows compare column by column in index order, case-sensitive, with calculated cells computed
    // as needed; 0 means equal keys, which the stable sort keeps in storage order.
    for (TDataColumn *c : FIndexColumns)
        if (const int r = CompareValues(CellOf(a, *c), CellOf(b, *c), false))
            return r;
    return 0;
}

void TDataSet::RebuildView() {
    FView.clear();
    for (size_t i = 0; i < FRows.size(); ++i) {
        const TRow &r = FRows[i];
        // Log-deleted rows are never shown.
        if (r.Status == TUpdateStatus::Deleted)
            continue;
        // The filter applies only when filtering is on and a predicate is set; the row is put in a
        // read scope so the predicate reads it through the columns, and a raise from it leaves
        // FReadRow restored.
        if (FFiltered && FFilter) {
            TReadScope scope(*this, &r);
            if (!FFilter(*this))
                continue;
        }
        FView.push_back(static_cast<int>(i));
    }
    if (!FIndexColumns.empty())
        std::stable_sort(FView.begin(), FView.end(), [this](int a, int b) {
            return CompareRows(FRows[static_cast<size_t>(a)], FRows[static_cast<size_t>(b)]) < 0;
        });
}

void TDataSet::RebuildKeeping(TBookmark id, int fallback) {
    RebuildView();
    const int position = PositionOf(id);
    // E.g. the id is gone, fallback 7 with 3 visible rows gives position 2; an empty view gives -1
    // since min(max(7, 0), -1) is -1.
    FCur = position >= 0 ? position : std::min(std::max(fallback, 0), ViewCount() - 1);
    // A row that became current without being found by id gets its calculation stamp cleared.
    if (FCur >= 0 && position < 0)
        CurrentRow().CalcGeneration = 0;
}

void TDataSet::SetFilter(TFilterPredicate predicate) {
    // A pending edit is posted or canceled before the predicate changes.
    if (Active())
        CheckBrowseMode();
    FFilter = std::move(predicate);
    // A new predicate changes nothing visible while filtering is off.
    if (Active() && FFiltered)
        ApplyFilterChange();
}

void TDataSet::SetFiltered(bool on) {
    // Setting the same value again does nothing, so no pending edit is posted.
    if (FFiltered == on)
        return;
    if (Active())
        CheckBrowseMode();
    FFiltered = on;
    if (Active())
        ApplyFilterChange();
}

// The visible rows changed with the filter: the view is rebuilt from the first row.
void TDataSet::ApplyFilterChange() {
    DataChanged();
    // Id 0 is never found, so the cursor falls back to the first visible row.
    RebuildKeeping(0, 0);
    FBof = true;
    FEof = FView.empty();
    NotifyReset();
    NotifyCurrent();
}

namespace {

struct TColumnValueIn {
    QString Column;
    QList<TFieldValue> Values;
    // The call operator is const, so the resolved column and converted values are cached in
    // mutable members, once for each dataset the predicate is used with.
    mutable const TDataSet *Resolved = nullptr;
    mutable TDataColumn *Field = nullptr;
    mutable std::vector<TFieldValue> Converted;

    bool operator()(const TDataSet &ds) const {
        if (Resolved != &ds) {
            // The column is resolved and the values converted on the first call, not when the
            // predicate is made, so an unknown column or a value that does not convert raises
            // during filtering.
            Field = &ds.FieldByName(Column);
            Converted.clear();
            for (const TFieldValue &v : Values)
                Converted.push_back(Field->Convert(v));
            Resolved = &ds;
        }
        // Value reads the row being read, which during filtering is the candidate row.
        const TFieldValue v = Field->Value();
        // Texts compare case-sensitively and a null value matches a null cell.
        for (const TFieldValue &c : Converted)
            if (CompareValues(v, c, false) == 0)
                return true;
        return false;
    }
};

} // namespace

TDataSet::TFilterPredicate TDataSet::ColumnValueIn(const QString &column, const QList<TFieldValue> &values) {
    TColumnValueIn predicate;
    predicate.Column = column;
    predicate.Values = values;
    return predicate;
}

void TDataSet::SetIndexFieldNames(const QString &names) {
    // The names are resolved before anything changes, so an unknown name raises and leaves the old
    // index; an empty text removes the index and the view follows storage order.
    std::vector<TDataColumn *> columns = ColumnList(names);
    if (Active())
        CheckBrowseMode();
    FIndexColumns = std::move(columns);
    FIndexFieldNames = names;
    if (Active()) {
        // The cursor stays on the same row, or goes to the first row when there is none.
        RebuildKeeping(CurrentId(), 0);
        NotifyReset();
        NotifyCurrent();
    }
}

void TDataSet::ApplyIndexToStorage() {
    CheckActive();
    CheckBrowseMode();
    if (FIndexColumns.empty())
        return;
    // Storage itself is sorted by the index, deleted log rows included, so the order remains after
    // the index is removed.
    const TBookmark current = CurrentId();
    std::vector<int> order(FRows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return CompareRows(FRows[static_cast<size_t>(a)], FRows[static_cast<size_t>(b)]) < 0;
    });
    std::vector<TRow> sorted;
    sorted.reserve(FRows.size());
    // Rows are moved with their ids, so bookmarks stay valid.
    for (int i : order)
        sorted.push_back(std::move(FRows[static_cast<size_t>(i)]));
    FRows = std::move(sorted);
    RebuildKeeping(current, 0);
    NotifyReset();
}

void TDataSet::AddUniqueIndex(const QString &name, const QStringList &columns) {
    TUniqueIndex index;
    index.Name = name;
    for (const QString &c : columns)
        index.Columns.push_back(&FieldByName(c.trimmed()));
    if (index.Columns.empty())
        throw EDataSetError(QStringLiteral("Index '%1' has no columns").arg(name));
    // Rows already stored are not checked here; the index is enforced only by later posts.
    FUniqueIndexes.push_back(std::move(index));
}

// ------------------------------------------------------------------ search and bookmarks

bool TDataSet::Locate(const QString &columnNames, const QList<TFieldValue> &values, bool caseInsensitive) {
    CheckActive();
    // Values are converted before any pending edit is posted or canceled, so a value that does not
    // convert raises with the edit untouched.
    const std::vector<TDataColumn *> columns = ColumnList(columnNames);
    if (columns.empty() || columns.size() != static_cast<size_t>(values.size()))
        throw EDataSetError(QStringLiteral("Locate: %1 fields but %2 values").arg(columns.size()).arg(values.size()));
    std::vector<TFieldValue> wanted;
    for (size_t i = 0; i < columns.size(); ++i)
        wanted.push_back(columns[i]->Convert(values[static_cast<qsizetype>(i)]));
    CheckBrowseMode();
    // The view is searched from the first row and the cursor goes to the first match; with none it
    // stays and the result is false.
    for (int position = 0; position < ViewCount(); ++position) {
        const TRow &row = ViewRow(position);
        bool match = true;
        for (size_t i = 0; i < columns.size() && match; ++i)
            match = CompareValues(CellOf(row, *columns[i]), wanted[i], caseInsensitive) == 0;
        if (match) {
            MoveTo(position, false, false);
            return true;
        }
    }
    return false;
}

TBookmark TDataSet::GetBookmark() const { return CurrentId(); }

void TDataSet::GotoBookmark(TBookmark bookmark) {
    CheckActive();
    CheckBrowseMode();
    const int position = PositionOf(bookmark);
    // A row that is filtered out or deleted is not in the view and cannot be reached.
    if (position < 0)
        throw EDataSetError(QStringLiteral("Record not found"));
    MoveTo(position, false, false);
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const { return PositionOf(bookmark) >= 0; }

void TDataSet::ForEachRow(const std::function<void()> &callback) {
    CheckActive();
    CheckBrowseMode();
    // The keeper returns the cursor to the starting row when the loop ends.
    TRowKeeper keeper(*this);
    // Ids are taken up front so the callback can add, move or delete rows; rows added meanwhile
    // are not visited, and rows no longer visible are skipped.
    std::vector<TBookmark> ids;
    ids.reserve(FView.size());
    for (int stored : FView)
        ids.push_back(FRows[static_cast<size_t>(stored)].Id);
    // The next row is where the previous one ended, or one place up when the
    // callback deleted that one; only other changes need a search of the view.
    int next = 0;
    const auto holds = [this](int position, TBookmark id) {
        return position >= 0 && position < ViewCount() && ViewRow(position).Id == id;
    };
    for (TBookmark id : ids) {
        // Each step posts or cancels an edit the callback left open.
        CheckBrowseMode();
        // E.g. ids [a, b, c]: the callback on a at position 0 deletes it, so b is now at 0; next
        // is 1, which does not hold b, but next - 1 does.
        const int position = holds(next, id) ? next : holds(next - 1, id) ? next - 1 : PositionOf(id);
        if (position < 0)
            continue;
        MoveTo(position, false, false);
        callback();
        next = position + 1;
    }
    CheckBrowseMode();
}

// ------------------------------------------------------------------ grid access

TFieldValue TDataSet::CellValue(int row, int column) const {
    // The row is read in a scope, so the cursor does not move and calculated cells are computed
    // for that row.
    TReadScope scope(*this, &ViewRow(row));
    return Fields(column).Value();
}

QString TDataSet::CellText(int row, int column, bool displayText) const {
    TReadScope scope(*this, &ViewRow(row));
    const TDataColumn &c = Fields(column);
    return displayText ? c.DisplayText() : c.Text();
}

void TDataSet::ReadRows(const std::function<void(int row)> &read) const {
    // the view cannot change meanwhile: the dataset refuses to while a row is read
    for (int row = 0; row < ViewCount(); ++row) {
        // Each row gets its own scope; read receives the view position.
        TReadScope scope(*this, &ViewRow(row));
        read(row);
    }
}

int TDataSet::ReadingRow() const {
    // Returns the view position of the row being read or the current row; a row outside the view,
    // such as FBackup calculated for an aggregate, gives -1.
    const TRow *row = ReadRow();
    for (size_t i = 0; row && i < FView.size(); ++i)
        if (&FRows[static_cast<size_t>(FView[i])] == row)
            return static_cast<int>(i);
    return -1;
}

TBookmark TDataSet::RowBookmark(int row) const { return ViewRow(row).Id; }

TUpdateStatus TDataSet::RowUpdateStatus(int row) const {
    // The unposted new row reports Inserted even with logging off.
    if (row == FCur && EditState() == TDataSetState::Insert)
        return TUpdateStatus::Inserted;
    return ViewRow(row).Status;
}

// ------------------------------------------------------------------ observers

void TDataSet::AddObserver(TDataSetObserver *observer) {
    // Null observers and duplicates are ignored.
    if (observer && std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end())
        FObservers.push_back(observer);
}

void TDataSet::RemoveObserver(TDataSetObserver *observer) {
    FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), observer), FObservers.end());
}

template <class F> void TDataSet::Notify(F &&f, bool rowsChanged) {
    // While controls are disabled the event is dropped, but a row change is remembered so
    // EnableControls can send one reset.
    if (FDisableCount > 0) {
        FSuppressedRows = FSuppressedRows || rowsChanged;
        return;
    }
    if (FObservers.empty())
        return;
    // A copy of the list is walked, so an observer may add or remove observers while being told.
    for (TDataSetObserver *o : std::vector<TDataSetObserver *>(FObservers))
        f(o);
}

void TDataSet::NotifyReset() {
    Notify([](TDataSetObserver *o) { o->DataSetReset(); }, true);
}

void TDataSet::NotifyCurrent() {
    // While disabled nothing is recorded; EnableControls calls this again.
    if (FDisableCount > 0)
        return;
    const TBookmark id = CurrentId();
    // Nothing is sent when both the current row and its position are unchanged since the last
    // report, e.g. after a post that left the row in place.
    if (id == FNotifiedCurrent && FCur == FNotifiedPosition)
        return;
    FNotifiedCurrent = id;
    FNotifiedPosition = FCur;
    const int position = FCur;
    Notify([position](TDataSetObserver *o) { o->CurrentRowChanged(position); }, false);
}

void TDataSet::DisableControls() {
    // Calls nest; only the first resets the memory of dropped row changes.
    if (FDisableCount++ == 0)
        FSuppressedRows = false;
}

void TDataSet::EnableControls() {
    // A call without a matching disable is ignored, and only the outermost enable sends the reset,
    // cursor and state reports.
    if (FDisableCount == 0 || --FDisableCount > 0)
        return;
    if (FSuppressedRows) {
        FSuppressedRows = false;
        NotifyReset();
    }
    NotifyCurrent();
    NotifyState();
}

void TDataSet::NotifyState() {
    // Nothing is sent while disabled or when the state is unchanged since the last report.
    if (FDisableCount > 0 || FNotifiedState == FState)
        return;
    FNotifiedState = FState;
    const TDataSetState state = FState;
    Notify([state](TDataSetObserver *o) { o->StateChanged(state); }, false);
}

// ------------------------------------------------------------------ TRowRead

TRowRead::TRowRead(const TDataSet &dataSet, int row) : FDataSet(dataSet), FSaved(dataSet.FReadRow) {
    // ViewRow raises for a bad position before FReadRow is changed; the previous read row is
    // restored in the destructor.
    dataSet.FReadRow = &dataSet.ViewRow(row);
}

TRowRead::~TRowRead() { FDataSet.FReadRow = FSaved; }

// ------------------------------------------------------------------ TRowKeeper

TRowKeeper::TRowKeeper(TDataSet &dataSet, bool disableControls)
    : FDataSet(dataSet), FBookmark(dataSet.GetBookmark()), FDisabled(disableControls) {
    // The bookmark is taken before controls are disabled.
    if (FDisabled)
        FDataSet.DisableControls();
}

TRowKeeper::~TRowKeeper() {
    try {
        // The cursor goes back only while open and browsing and if the row is still visible;
        // errors are swallowed since a destructor must not raise.
        if (FDataSet.Active() && FDataSet.State() == TDataSetState::Browse && FDataSet.GetBookmark() != FBookmark &&
            FDataSet.BookmarkValid(FBookmark))
            FDataSet.GotoBookmark(FBookmark);
    } catch (...) {
        // a handler refused the move back; the row stays where it is
    }
    // Controls are enabled again whether or not the move back worked.
    if (FDisabled)
        FDataSet.EnableControls();
}

void TDataSet::CancelAll() {
    if (IsEditing())
        Cancel();
    // CancelUpdates reverses the whole change log after the pending edit is given up.
    CancelUpdates();
}

void TDataSet::EmptyIgnoringReadOnly() {
    const bool readOnly = FReadOnly;
    // The read-only flag is lifted only for the emptying and put back on both the normal and the
    // raising path.
    FReadOnly = false;
    try {
        if (IsEditing())
            Cancel();
        EmptyDataSet();
    } catch (...) {
        FReadOnly = readOnly;
        throw;
    }
    FReadOnly = readOnly;
}
