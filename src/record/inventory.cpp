/*
 * Builds one dataset-backed table per inventory definition and collects the tables in TInventory.
 * Inventory codes map to table kinds, and solid-item kinds map to names and deductible flags. Each
 * TInvRecord creates its fields and calculated columns from its definition, fills the hidden
 * InvCode and the Deductible columns row by row, and saves and loads its rows as XML or legacy
 * text lines. TCenterOfGravity gathers weights and moments from the ballast, tank and solid
 * tables. TInventory routes each XML item or legacy line to its table by InvCode, and makes the
 * tables read-only for a one-design record after each save and load.
 */
#include "record/inventory.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "record/dat_record.h"

#include <algorithm>

namespace inventorykinds {

namespace {
// The index of each code is the value of its TInventoryKind, mi_Tank being 5; miWTF (6) lies past
// the end, and both loops below rely on the count of six.
const char *const kCodes[] = {"syinf", "syusails", "mhft", "_solid", "_ballast", "_tank"};
}

// The match is exact and case-sensitive; for example "_Solid" gives miWTF.
TInventoryKind FromCode(const QString &code) {
    for (int i = 0; i < 6; ++i)
        if (code == QLatin1String(kCodes[i]))
            return static_cast<TInventoryKind>(i);
    return TInventoryKind::miWTF;
}

QString Code(TInventoryKind kind) {
    const int i = static_cast<int>(kind);
    // miWTF and any other value outside 0..5 give an empty string.
    return i >= 0 && i < 6 ? QString::fromLatin1(kCodes[i]) : QString();
}

} // namespace inventorykinds

namespace soliditems {

const std::vector<TSolidItem> &All() {
    // Built once, on the first call; ByCode and ByName search this list, so entry order matters
    // only for the fallback, which is the front entry (code 0).
    static const std::vector<TSolidItem> items = {
        {0, "Miscellaneous", false}, {1, "Anchor", true},           {2, "Chain", true},
        {3, "Tools", true},          {4, "Battery", false},         {5, "Deck Gear", true},
        {6, "Safety equipment", true}, {7, "Engine (IC)", false},   {9, "Engine (E)", false},
        {8, "Deductible", true}};
    return items;
}

const TSolidItem &ByCode(int code) {
    for (const TSolidItem &i : All())
        if (i.Code == code)
            return i;
    // An unknown code falls back to Miscellaneous, which is not deductible.
    return All().front();
}

const TSolidItem &ByName(const QString &name) {
    for (const TSolidItem &i : All())
        if (name.compare(QLatin1String(i.Name), Qt::CaseInsensitive) == 0)
            return i;
    return All().front();
}

} // namespace soliditems

// ------------------------------------------------------------------ centre of gravity

void TCenterOfGravity::Add(double w, double l, double v, double t) {
    // The plain sums of the arms are only used by Arm when the total weight is 0.
    sumW += w;
    sumL += l;
    sumV += v;
    sumT += t;
    prodL += w * l;
    prodV += w * v;
    prodT += w * t;
    // Only non-zero arms are counted, so a zero arm neither adds to nor dilutes the fallback mean.
    countL += l != 0;
    countV += v != 0;
    countT += t != 0;
}

namespace {
// With weight the arm is the moment over the weight: weights 2 and 6 at arms 1 and 3 give (2 + 18)
// / 8 = 2.5. Without weight, arms 2 and 4 give their mean 3.
double Arm(double sumW, double prod, double sum, int count) {
    if (sumW != 0)
        return prod / sumW;
    return count > 0 ? sum / count : 0;
}
} // namespace

double TCenterOfGravity::LCG() const { return Arm(sumW, prodL, sumL, countL); }
double TCenterOfGravity::VCG() const { return Arm(sumW, prodV, sumV, countV); }
double TCenterOfGravity::TCG() const { return Arm(sumW, prodT, sumT, countT); }

// ------------------------------------------------------------------ legacy values

QStringList SplitLegacyValues(const QString &line) {
    QStringList values;
    const int n = line.size();
    int i = 0;
    // One pass per value. A blank line gives one empty value, and an empty line gives none.
    while (i < n) {
        while (i < n && line[i] == ' ')
            ++i;
        QString value;
        // Quoted value: quotes are removed, commas and blanks inside are kept, and "''" reads as
        // one quote, so 'it''s' gives it's.
        if (i < n && line[i] == '\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == '\'') {
                    if (i + 1 < n && line[i + 1] == '\'') {
                        value += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += line[i++];
            }
            // A quote left open up to the end of the line aborts the whole line.
            if (!closed)
                throw EFileError(QStringLiteral("Unterminated quoted value in \"%1\"").arg(line));
        } else {
            // An unquoted value ends at the first blank, so x y reads as x.
            while (i < n && line[i] != ',' && line[i] != ' ')
                value += line[i++];
        }
        values << value;
        // Whatever follows a value up to the next comma is discarded, such as the y of x y or text
        // after a closing quote.
        while (i < n && line[i] != ',')
            ++i;
        if (i < n && line[i] == ',') {
            ++i;
            // A trailing comma stands for one more, empty value: "a," gives "a" and "".
            if (i == n)
                values << QString();
        }
    }
    return values;
}

// ------------------------------------------------------------------ TInvRecord

TInvRecord::TInvRecord(TInventory *owner, const TInvTableDef &def)
    : Owner(owner), FieldOrder(def.FieldOrder), InvCode(def.InvCode), InvName(def.InvName),
      DataSet(QStringLiteral("Cld") + def.InvCode), Limit(def.Limit), FKind(inventorykinds::FromCode(def.InvCode)),
      FDef(&def) {
    // An unknown InvCode is refused before any field or column exists.
    if (FKind == TInventoryKind::miWTF)
        throw EFieldError(QStringLiteral("%1 = Inventory WTF!").arg(def.InvCode));
    // Without an owning inventory the fields are created with no record.
    TZanDatRecord *record = owner ? owner->Owner : nullptr;
    for (const TFieldDef *f : def.Fields)
        FFields.push_back(std::make_unique<TInvField>(record, f, DataSet));
    // Hidden calculated column; CalcRow writes the table code into every row.
    FInvCodeColumn = &DataSet.AddColumn(QStringLiteral("InvCode"), TColumnType::WideString, 20,
                                        TColumnKind::InternalCalc);
    FInvCodeColumn->SetDisplayLabel(QStringLiteral("Name"));
    FInvCodeColumn->SetAlignment(TColumnAlignment::Left);
    FInvCodeColumn->SetVisible(false);
    FInvCodeColumn->SetRequired(false);
    for (const TAggregateDef &a : def.Aggregates)
        DataSet.AddAggregate(a.Name, a.Expression).SetActive(true);
    // Only the solid table uses these two columns, and CalcRow needs both of them to set
    // Deductible.
    if (FKind == TInventoryKind::mi_Solid) {
        FDeductibleColumn = DataSet.FindField(QStringLiteral("Deductible"));
        FKindColumn = DataSet.FindField(QStringLiteral("Kind"));
    }
    if (FKind == TInventoryKind::mi_Tank) {
        // Levels read "0.500 (100 l)" in the grid, the plain value while edited.
        TDataColumn *capacity = DataSet.FindField(QStringLiteral("Capacity"));
        for (const char *name : {"LevelS", "LevelSMax"}) {
            TDataColumn *c = DataSet.FindField(name);
            if (!c || !capacity)
                continue;
            c->SetAlignment(TColumnAlignment::Left);
            // The handler reads the capacity of the same row as the level. Level 0.5 with capacity
            // 200 shows "0.500 (100 l)", and the volume is rounded half away from zero. Edit text
            // and null levels keep the default text.
            c->OnGetText = [capacity](TDataColumn &column, QString &text, bool displayText) {
                if (!displayText || column.IsNull())
                    return;
                const double level = column.AsFloat();
                const double volume = level * capacity->AsFloat();
                text = QStringLiteral("%1 (%2 l)")
                           .arg(textformat::FormatFloat(QStringLiteral("#0.000"), level, QLocale()))
                           .arg(static_cast<long long>(std::llround(volume)));
            };
        }
    }
    DataSet.SetAutoCalcFields(true);
    // The handlers capture this, so the record must keep its address; TInventory holds each record
    // through a unique_ptr.
    DataSet.OnCalcFields = [this](const TDataSet &) { CalcRow(); };
    DataSet.OnNewRecord = [this](TDataSet &) { NewRow(); };
    // The dataset is created only after every column, aggregate and handler is in place.
    DataSet.CreateDataSet();
}

TInvRecord::~TInvRecord() = default;

TZanDatRecord *TInvRecord::DatRecord() const { return Owner ? Owner->Owner : nullptr; }

// Runs for each row through OnCalcFields. The kind code is looked up in the solid-item list, so an
// unknown code counts as Miscellaneous and gives 0.
void TInvRecord::CalcRow() {
    FInvCodeColumn->SetValue(TFieldValue::Text(InvCode));
    if (FDeductibleColumn && FKindColumn) {
        const bool deductible = soliditems::ByCode(static_cast<int>(FKindColumn->AsInteger())).Deductible;
        FDeductibleColumn->SetValue(TFieldValue::Integer(deductible ? 1 : 0));
    }
}

// Field initial values are set first, then the owner's hook may override them.
void TInvRecord::NewRow() {
    SetInitialValues(FFields);
    if (OnNewRecord)
        OnNewRecord(*this);
}

bool TInvRecord::Deductible() const {
    if (FKind == TInventoryKind::mi_Solid)
        return FDeductibleColumn && FDeductibleColumn->AsInteger() == 1;
    // A tank row always counts as deductible; ballast and the other kinds never do.
    return FKind == TInventoryKind::mi_Tank;
}

TInvField *TInvRecord::Distance() const {
    if (FKind == TInventoryKind::mi_Solid || FKind == TInventoryKind::mi_Ballast || FKind == TInventoryKind::mi_Tank)
        return FindInvField(QStringLiteral("LCG"));
    return nullptr;
}

TInvField *TInvRecord::FindInvField(const QString &name) const {
    // The definition's index gives the position of a name in FFields, which were created in the
    // order of def.Fields.
    const int i = FDef->Index.IndexOf(name);
    return i < 0 ? nullptr : FFields[static_cast<size_t>(i)].get();
}

std::vector<std::pair<QString, double>> TInvRecord::AggregateValues() const {
    std::vector<std::pair<QString, double>> values;
    for (int i = 0; i < DataSet.AggregateCount(); ++i) {
        const TAggregateColumn &a = DataSet.Aggregates(i);
        values.emplace_back(a.FieldName(), a.AsFloat());
    }
    return values;
}

// Only the numeric data columns are used, so text columns and calculated columns never affect
// Equals. Each value, or nothing for null, is followed by a tab. Reals use the invariant form and
// the other types are written as integers.
QString TInvRecord::CanonicalText() const {
    QStringList rows;
    ReadRows([&](int) {
        QString row;
        for (int i = 0; i < DataSet.FieldCount(); ++i) {
            const TDataColumn &c = DataSet.Fields(i);
            if (c.FieldKind() != TColumnKind::Data)
                continue;
            switch (c.DataType()) {
            case TColumnType::Integer:
            case TColumnType::Word:
            case TColumnType::Boolean:
            case TColumnType::Float:
            case TColumnType::Byte: {
                const TFieldValue v = c.Value();
                row += (v.isNull() ? QString() : v.kind() == TFieldValue::Kind::Real
                                                     ? textformat::FloatToInvariant(v.real())
                                                     : QString::number(static_cast<qint64>(v.toNumber())));
                row += '\t';
                break;
            }
            default: break;
            }
        }
        rows << row;
    });
    // Rows are sorted, so two tables holding the same rows in another order compare equal.
    rows.sort(Qt::CaseSensitive);
    return rows.join('\n');
}

bool TInvRecord::Equals(const TInvRecord &other) const { return CanonicalText() == other.CanonicalText(); }

// values[0] is the table code, so the field at FieldOrder position i reads values[i + 1]; names
// without a field and positions past the end of the line are skipped.
void TInvRecord::ReadFromStrings(const QStringList &values) {
    DataSet.Append();
    for (int i = 0; i < FieldOrder.size(); ++i) {
        TInvField *f = FindInvField(FieldOrder[i]);
        if (f && i + 1 < values.size())
            f->SetAsSaveString(values[i + 1]);
    }
    // Each call posts one new row and leaves the cursor on the first row.
    DataSet.Post();
    DataSet.First();
}

void TInvRecord::SaveToXML(xml::Node item) const {
    const TZanDatRecord *record = DatRecord();
    const bool printing = record && record->Printing();
    // the element may hold the rows of an earlier save: see xml::ChildWriter
    xml::ChildWriter children(item);
    // The aggregates come first, one element each, before the row elements.
    for (const auto &[name, value] : AggregateValues()) {
        xml::ElementWriter a(children, "aggregate");
        a.attribute("fieldname", name.toUtf8().constData());
        char text[textformat::kInvariantFloatChars + 1];
        // The function returns the length written, which places the terminator.
        text[textformat::FloatToInvariantChars(value, text)] = 0;
        a.attribute("value", text);
        a.finish();
    }
    ReadRows([&](int) {
        xml::ElementWriter row(children, "RECORD");
        // Deductible() is called inside ReadRows, so it reports the row being written.
        row.attribute("deductible", Deductible() ? "True" : "False");
        row.finish(true);
        xml::ChildWriter fields(row.node());
        for (const auto &f : FFields) {
            xml::ElementWriter field(fields, "FIELD");
            f->WriteXML(field);
            field.finish();
            xml::Node e = field.node();
            // When printing, presentation attributes are added after the field's own XML; entity
            // stays empty when the definition has no entity text.
            if (printing) {
                e.setText(f->PrintText());
                e.setAttribute("fieldtype", fielddefs::DataSetTypeName(f->FieldType()));
                e.setAttribute("entity", f->Def().EntityText.isEmpty() ? QString() : units::EntityName(f->Def().Entity));
                e.setAttribute("displaylabel", f->DisplayLabel());
                e.setAttribute("displayformat", f->DisplayFormat());
                const TFieldAlignment a = f->PrintAlignment();
                e.setAttribute("align", a == TFieldAlignment::taRightJustify ? QStringLiteral("1") : QStringLiteral("0"));
            }
        }
        fields.finish();
    });
    children.finish();
}

void TInvRecord::Empty() { DataSet.EmptyIgnoringReadOnly(); }

void TInvRecord::LoadFromXML(const xml::Node &item) {
    const QString code = item.attribute("InvCode");
    // A foreign table code is refused before any row is deleted.
    if (code.compare(InvCode, Qt::CaseInsensitive) != 0)
        throw EFileError(QStringLiteral("Error: trying to load \"%1\" from \"%2\"").arg(code, InvCode));
    const bool log = DataSet.LogChanges();
    const bool autoCalc = DataSet.AutoCalcFields();
    DataSet.SetLogChanges(false);
    // a row's calculated columns are computed once, when it is posted, not
    // after each value read into it
    DataSet.SetAutoCalcFields(false);
    DataSet.DisableControls();
    // Restores change logging, calculated fields and controls on every exit, including when
    // reading a field throws.
    struct Restore {
        TDataSet &ds;
        bool log, autoCalc;
        ~Restore() {
            ds.SetLogChanges(log);
            ds.SetAutoCalcFields(autoCalc);
            ds.EnableControls();
        }
    } restore{DataSet, log, autoCalc};
    // The rows already present are removed, so the table holds only the file's rows.
    Empty();
    int expected = 0;
    // expected carries the next likely field position from one FIELD element to the next, for
    // FieldPositionUtf8.
    ReadTableRows(DataSet, item, FFields, [this, &expected](const xml::Node &fe) {
        const char *name = fe.attributeUtf8("fieldname");
        TInvField *f = nullptr;
        // The UTF-8 lookup is used when the name is available that way or absent; a fieldname that
        // attributeUtf8 does not return is looked up by its text.
        if (name || !fe.hasAttribute("fieldname")) {
            const int i = FieldPositionUtf8(FFields, FDef->Index, name, expected);
            f = i < 0 ? nullptr : FFields[static_cast<size_t>(i)].get();
        } else {
            f = FindInvField(fe.attribute("fieldname"));
        }
        // Unknown field names and calculated fields in the file are ignored.
        if (f && !f->IsCalculated())
            SetFileTextAt(*f, InvCode, fe);
    });
    DataSet.First();
}

void TInvRecord::AddToCG(const QString &weight, const QString &lcg, const QString &vcg, const QString &tcg,
                         TCenterOfGravity &cg, const TDataSet::TFilterPredicate &filter) const {
    // A column that is missing reads as 0 for every row.
    const TDataColumn *w = DataSet.FindField(weight);
    const TDataColumn *l = DataSet.FindField(lcg);
    const TDataColumn *v = DataSet.FindField(vcg);
    const TDataColumn *t = DataSet.FindField(tcg);
    ReadRows([&](int) {
        // Rows that the filter rejects are skipped; unlike the kind-based AddToCG, rows of zero
        // weight are still added.
        if (filter && !filter(DataSet))
            return;
        cg.Add(w ? w->AsFloat() : 0, l ? l->AsFloat() : 0, v ? v->AsFloat() : 0, t ? t->AsFloat() : 0);
    });
}

void TInvRecord::AddToCG(TCenterOfGravity &cg) const {
    const TDataSet &ds = DataSet;
    const TDataColumn *lcg = ds.FindField(QStringLiteral("LCG"));
    const TDataColumn *vcg = ds.FindField(QStringLiteral("VCG"));
    const auto arm = [](const TDataColumn *c) { return c ? c->AsFloat() : 0.0; };
    switch (FKind) {
    // Solid items: only deductible rows with a non-zero WeightM count, and the transverse arm is
    // taken as 0.
    case TInventoryKind::mi_Solid: {
        const TDataColumn *w = ds.FindField(QStringLiteral("WeightM"));
        ReadRows([&](int) {
            if (!FDeductibleColumn || FDeductibleColumn->AsInteger() != 1)
                return;
            const double weight = w ? w->AsFloat() : 0;
            if (weight != 0)
                cg.Add(weight, arm(lcg), arm(vcg), 0);
        });
        break;
    }
    // Ballast: only rows of Kind 0 count here; MovableBallastWeight adds the rows of Kind 1 and 2.
    case TInventoryKind::mi_Ballast: {
        const TDataColumn *w = ds.FindField(QStringLiteral("Weight"));
        const TDataColumn *kind = ds.FindField(QStringLiteral("Kind"));
        const TDataColumn *tcg = ds.FindField(QStringLiteral("TCG"));
        ReadRows([&](int) {
            if (kind && kind->AsInteger() != 0)
                return;
            const double weight = w ? w->AsFloat() : 0;
            if (weight != 0)
                cg.Add(weight, arm(lcg), arm(vcg), arm(tcg));
        });
        break;
    }
    // Tank weight is ConditionM × SG, for example 200 × 1.025 = 205. Rows of zero weight are
    // skipped.
    case TInventoryKind::mi_Tank: {
        const TDataColumn *cond = ds.FindField(QStringLiteral("ConditionM"));
        const TDataColumn *sg = ds.FindField(QStringLiteral("SG"));
        ReadRows([&](int) {
            const double weight = (cond ? cond->AsFloat() : 0) * (sg ? sg->AsFloat() : 0);
            if (weight != 0)
                cg.Add(weight, arm(lcg), arm(vcg), 0);
        });
        break;
    }
    // The sail and foretriangle kinds add nothing.
    default: break;
    }
}

void TInvRecord::SetDisplayOnly(bool displayOnly) {
    for (const auto &f : FFields)
        SetDisplayOnlyText(*f, displayOnly);
}

// ------------------------------------------------------------------ TInventory

TInvRecord &TInventory::AddTable(const TInvTableDef &def) {
    // The record keeps a pointer to def, so the definition must outlive the table.
    FTables.push_back(std::make_unique<TInvRecord>(this, def));
    return *FTables.back();
}

TInvRecord *TInventory::Inv(const QString &code) const {
    for (const auto &t : FTables)
        if (t->InvCode == code)
            return t.get();
    return nullptr;
}

// Later tables replace earlier matches, so the last table of the kind wins.
TInvRecord *TInventory::InvByKind(TInventoryKind kind) const {
    TInvRecord *found = nullptr;
    for (const auto &t : FTables)
        if (t->Kind() == kind)
            found = t.get();
    return found;
}

// True only when a table of one of the kinds holds at least one row.
bool TInventory::Has(TInventoryKinds kinds) const {
    for (const auto &t : FTables)
        if (kinds.contains(t->Kind()) && t->RowCount() > 0)
            return true;
    return false;
}

void TInventory::Empty(TInventoryKinds kinds) {
    for (const auto &t : FTables)
        if (kinds.empty() || kinds.contains(t->Kind()))
            t->Empty();
}



// One INVITEM element per table, carrying its InvCode, in table order.
void TInventory::SaveToXML(xml::Node inventory) {
    xml::ChildWriter tables(inventory);
    for (const auto &t : FTables) {
        xml::ElementWriter item(tables, "INVITEM");
        item.attribute("InvCode", t->InvCode.toUtf8().constData());
        item.finish(true);
        t->SaveToXML(item.node());
    }
    tables.finish();
    SetReadOnly(Owner && Owner->IsOneDesign());
}

void TInventory::LoadFromXML(const xml::Node &inventory) {
    // Read-only is lifted so the rows can be written. Tables that have no item in the file keep
    // their rows, and items with an unknown code are skipped.
    SetReadOnly(false);
    for (xml::Node item : xml::Children(inventory)) {
        if (!item.nameIs("INVITEM", true))
            continue;
        if (TInvRecord *t = Inv(item.attribute("InvCode")))
            t->LoadFromXML(item);
    }
    SetReadOnly(Owner && Owner->IsOneDesign());
}

// Each line appends one row to the table named by its first trimmed value. Lines naming no table
// are ignored, and the rows already present stay.
void TInventory::LoadFromStrings(const QStringList &lines) {
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList values = SplitLegacyValues(line);
        if (values.isEmpty())
            continue;
        if (TInvRecord *t = Inv(values.first().trimmed()))
            t->ReadFromStrings(values);
    }
}

// Unlike InvByKind, every table of the kind contributes.
void TInventory::AddToCG(TInventoryKind kind, TCenterOfGravity &cg) const {
    for (const auto &t : FTables)
        if (t->Kind() == kind)
            t->AddToCG(cg);
}

double TInventory::MovableBallastWeight() const {
    TCenterOfGravity cg;
    if (TInvRecord *b = InvByKind(TInventoryKind::mi_Ballast))
        b->AddToCG(QStringLiteral("Weight"), QStringLiteral("LCG"), QStringLiteral("VCG"), QStringLiteral("TCG"), cg,
                   TDataSet::ColumnValueIn(QStringLiteral("Kind"), {TFieldValue::Integer(1), TFieldValue::Integer(2)}));
    // Only the weight sum is used; the arms gathered along the way are discarded.
    return cg.sumW;
}



// Passes the display-only state to every field of every table.
void TInventory::SetDisplayOnly(bool displayOnly) {
    for (const auto &t : FTables)
        t->SetDisplayOnly(displayOnly);
}

