/*
 * Keeps a yacht's sail inventory, where each TSailRecord wraps one dataset table of a single sail
 * kind built from its table definition, and TSailInventory owns the tables in the order AddTable
 * made them. Each dataset recalculation calls CalcRow, which fills SailArea and kind-specific
 * derived fields from the dimension records and sail formulas. A new row gets initial values, then
 * the OnNewRecord callback. Rows are read from legacy string lines or XML and written back to XML;
 * while printing, the XML also carries display text, labels and the output of a process-wide
 * print-row hook.
 */
#include "record/sail_inventory.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "record/dat_record.h"
#include "record/sail_dimensions.h"

#include <cmath>
#include <cstring>
#include <strings.h>
#include <utility>

namespace {

// A number read from any row of a table without moving its current row.
double CellNumber(const TDataSet &ds, int row, const QString &column) {
    // A table without the column reads as 0.
    const TDataColumn *c = ds.FindField(column);
    if (!c)
        return 0;
    // Reading by row index leaves the dataset's cursor where it is.
    return ds.CellValue(row, c->Index()).toNumber();
}

} // namespace

// ------------------------------------------------------------------ TSailRecord

TSailRecord::TSailRecord(TSailInventory *owner, const TSailTableDef &def)
    : Owner(owner), FieldOrder(def.FieldOrder), SailName(def.SailName), DataSet(QStringLiteral("Cld") + def.SailCode),
      SailKind(sailkinds::FromCode(def.SailCode)), LimitVPP(def.LimitVPP), FDef(&def) {
    // Without an owning inventory the fields get a null record.
    TZanDatRecord *record = owner ? owner->Owner : nullptr;
    for (const TFieldDef *f : def.Fields)
        FFields.push_back(std::make_unique<TSailField>(record, f, DataSet));
    // DataSet is a member, so the this captured by these handlers lives as long as the dataset
    // does.
    DataSet.SetAutoCalcFields(true);
    DataSet.OnCalcFields = [this](const TDataSet &) { CalcRow(); };
    DataSet.OnNewRecord = [this](TDataSet &) { NewRow(); };
    // The dataset is created only after the fields and handlers are in place.
    DataSet.CreateDataSet();
}

TSailRecord::~TSailRecord() = default;

TZanDatRecord *TSailRecord::DatRecord() const { return Owner ? Owner->Owner : nullptr; }

namespace {

// A null pointer counts as plain ASCII, which lets the caller's fast path accept an absent value.
bool IsPlainAscii(const char *text) {
    if (text)
        for (; *text; ++text)
            if (static_cast<unsigned char>(*text) >= 0x80)
                return false;
    return true;
}

// "NAN" in any case, with blanks around (ASCII text)
bool IsNanText(const char *text) {
    if (!text)
        return false;
    // Blanks are the space and the control characters tab through carriage return.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const char *begin = text;
    const char *end = text + std::strlen(text);
    while (begin < end && blank(*begin))
        ++begin;
    while (end > begin && blank(end[-1]))
        --end;
    return end - begin == 3 && strncasecmp(begin, "NAN", 3) == 0;
}

} // namespace

// The definition's index position is used directly as a position in FFields, which the constructor
// filled in def.Fields order.
TSailField *TSailRecord::FindSailField(const QString &name) const {
    const int i = FDef->Index.IndexOf(name);
    return i < 0 ? nullptr : FFields[static_cast<size_t>(i)].get();
}

TSailField *TSailRecord::FindSailField(const char *name) const {
    const int i = FDef->Index.IndexOf(QLatin1String(name));
    return i < 0 ? nullptr : FFields[static_cast<size_t>(i)].get();
}

TSailField &TSailRecord::SailField(const QString &name) const {
    TSailField *f = FindSailField(name);
    if (!f)
        throw ERavError(QStringLiteral("sail field \"%1\" is unknown").arg(name));
    return *f;
}

// Only the first call looks anything up; later calls return the kept list whatever they pass. Null
// entries stay, so positions keep matching the names.
const std::vector<TSailField *> &TSailRecord::DimensionFields(const char *const *names, size_t count) const {
    if (!FDimensionFieldsFound) {
        FDimensionFields.clear();
        for (size_t i = 0; i < count; ++i)
            FDimensionFields.push_back(FindSailField(names[i]));
        FDimensionFieldsFound = true;
    }
    return FDimensionFields;
}

// A field the table lacks reads as 0.
double TSailRecord::Value(const char *name) const {
    const TSailField *f = FindSailField(name);
    return f ? f->AsFloat() : 0.0;
}

double TSailRecord::AreaOrThrow() const {
    double area = 0;
    WithDimensions(*this, true, [&](const auto &rec) { area = rec.Area(); });
    return area;
}

sailcalc::TRigValues TSailRecord::RigValues() const {
    TRig rig;
    if (const TZanDatRecord *r = DatRecord())
        rig.Load(*r);
    return rig;
}

// Both thrown std::exceptions and non-finite areas such as NaN or infinity become 0.
double TSailRecord::Area() const {
    try {
        const double a = AreaOrThrow();
        return std::isfinite(a) ? a : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

void TSailRecord::CalcRow() {
    // Fields the table lacks are skipped silently.
    const auto set = [this](const char *name, const TFieldValue &v) {
        if (TSailField *f = FindSailField(name))
            f->Field().SetValue(v);
    };
    // An area of zero or less leaves SailArea null rather than writing 0.
    const double area = Area();
    set("SailArea", area > 0 ? TFieldValue::Real(area) : TFieldValue());
    const TZanDatRecord *r = DatRecord();
    switch (SailKind) {
    case TSailKind::skJib: {
        // When J is not positive, Overlap is left untouched. Otherwise LPG 6 and J 4 give 150,
        // rounded half to even at the Overlap field's scale.
        const double j = r ? r->Field_J->AsFloat() : 0;
        if (j > 0) {
            const TSailField *overlap = FindSailField(QStringLiteral("Overlap"));
            const int scale = overlap ? overlap->Scale() : 0;
            set("Overlap", TFieldValue::Real(numeric::RoundHalfToEven(Value("LPG") / j * 100, scale)));
        }
        break;
    }
    case TSailKind::skSym:
        set("SL", TFieldValue::Real(numeric::DecimalCeiling(2, (Value("SLU") + Value("SLE")) / 2)));
        break;
    case TSailKind::skAsym: {
        TAsymRec rec;
        rec.Load(*this, true);
        set("ASL", TFieldValue::Real(rec.ASL()));
        set("ASKind", TFieldValue::Text(rec.KindStr()));
        break;
    }
    default: break;
    }
}

void TSailRecord::NewRow() {
    // The callback runs after the initial values, so it can override them.
    SetInitialValues(FFields);
    if (OnNewRecord)
        OnNewRecord(*this);
}

bool TSailRecord::HasActiveSail() const {
    const TDataColumn *active = DataSet.FindField(QStringLiteral("Active"));
    if (!active)
        return false;
    // Scans the view by row index without moving the cursor; any nonzero Active counts.
    for (int row = 0; row < DataSet.ViewCount(); ++row)
        if (DataSet.CellValue(row, active->Index()).toNumber() != 0)
            return true;
    return false;
}

int TSailRecord::ActiveCount() const {
    // While the table is editing or inserting, the count is 0.
    if (DataSet.State() != TDataSetState::Browse)
        return 0;
    const TDataColumn *active = DataSet.FindField(QStringLiteral("Active"));
    int n = 0;
    for (int row = 0; active && row < DataSet.ViewCount(); ++row)
        n += DataSet.CellValue(row, active->Index()).toNumber() != 0;
    return n;
}

bool TSailRecord::HasAsymKind(TAsymKinds kinds) const {
    if (SailKind != TSailKind::skAsym)
        return false;
    TRig rig;
    if (const TZanDatRecord *r = DatRecord())
        rig.Load(*r);
    for (int row = 0; row < DataSet.ViewCount(); ++row) {
        if (CellNumber(DataSet, row, QStringLiteral("Active")) == 0)
            continue;
        // Missing dimensions take the asymmetric defaults first. A row with neither AMG nor ASF
        // therefore gets both set to dmax, a ratio of 1, which is askAsym.
        const sailcalc::TSpinnaker s = sailcalc::AsymWithDefaults(
            {CellNumber(DataSet, row, QStringLiteral("SLU")), CellNumber(DataSet, row, QStringLiteral("SLE")),
             CellNumber(DataSet, row, QStringLiteral("AMG")), CellNumber(DataSet, row, QStringLiteral("ASF"))},
            rig);
        if (kinds.contains(sailcalc::AsymKind(s.MG, s.F)))
            return true;
    }
    return false;
}

void TSailRecord::AddAutoSail() {
    if (DataSet.IsEmpty()) {
        // Append fires OnNewRecord, so NewRow's initial values are set before the fields below.
        DataSet.Append();
        SailField(QStringLiteral("SailId")).SetAsString(QStringLiteral("ZAN"));
        SailField(QStringLiteral("Active")).SetAsBoolean(true);
        if (TSailField *c = FindSailField(QStringLiteral("Comment")))
            c->SetAsString(QStringLiteral("* Auto Added *"));
        DataSet.Post();
    } else if (!HasActiveSail()) {
        // The first row is activated and posted.
        DataSet.First();
        SetActive(true);
    }
}

void TSailRecord::DeActivateAll() {
    // ForEachRow moves the cursor, so Active reads each row in turn; only active rows are changed
    // and posted.
    DataSet.ForEachRow([this]() {
        if (Active())
            SetActive(false);
    });
}

bool TSailRecord::Active() const {
    const TSailField *f = FindSailField(QStringLiteral("Active"));
    return f && f->AsBoolean();
}

void TSailRecord::SetActive(bool active) {
    // Each change is posted at once.
    SailField(QStringLiteral("Active")).SetAsBoolean(active);
    DataSet.Post();
}

// values[0] holds the sail code, so the field at FieldOrder position i reads values[i + 1].
// Reading stops when the values run out.
void TSailRecord::ReadFromStrings(const QStringList &values) {
    DataSet.Append();
    try {
        for (int i = 0; i < FieldOrder.size(); ++i) {
            if (i + 1 >= values.size())
                break;
            const QString &name = FieldOrder[i];
            // A symmetric table's single SL sets both luffs.
            if (SailKind == TSailKind::skSym && name.compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0) {
                SailField(QStringLiteral("SLU")).SetAsSaveString(values[i + 1]);
                SailField(QStringLiteral("SLE")).SetAsSaveString(values[i + 1]);
                continue;
            }
            if (TSailField *f = FindSailField(name); f && !f->IsCalculated())
                f->SetAsSaveString(values[i + 1]);
        }
        if (TSailField *y14 = FindSailField(QStringLiteral("Y14")))
            y14->Clear();
        // Required fields still empty get zero so that Post can accept the row.
        FillRequiredWithZero(FFields);
        DataSet.Post();
    } catch (...) {
        // Any failure drops the appended row and passes the exception on.
        DataSet.Cancel();
        throw;
    }
}

namespace {

TPrintRowHook &PrintRowHook() {
    // One hook for the whole process, made on first use.
    static TPrintRowHook hook;
    return hook;
}

// A row whose figure failed: its `svg` (the last one, or a new one) tells why.
void MarkFigureFailed(xml::Node record, const QString &message) {
    xml::Node svg;
    // The last svg child is kept.
    for (xml::Node n : xml::Children(record, "svg"))
        svg = n;
    if (svg.isNull())
        svg = record.appendChild("svg");
    svg.setAttribute("error", message);
}

} // namespace

TPrintRowHook TSailRecord::SetPrintRowHook(TPrintRowHook hook) { return std::exchange(PrintRowHook(), std::move(hook)); }

void TSailRecord::SaveToXML(xml::Node sail) const {
    const TZanDatRecord *record = DatRecord();
    // Print attributes are written only when there is an owning record and it is printing.
    const bool printing = record && record->Printing();
    // the element may hold the rows of an earlier save: see xml::ChildWriter
    xml::ChildWriter rows(sail);
    ReadRows([&](int rowIndex) {
        xml::ElementWriter row(rows, "RECORD");
        if (printing && SailKind == TSailKind::skJib) {
            // fullm is "1" when the jib girths sum above zero.
            const double girths = Value("JH") + Value("JGT") + Value("JGU") + Value("JGM") + Value("JGL");
            row.attribute("fullm", girths > 0 ? "1" : "0");
        }
        row.finish(true);
        xml::ChildWriter fields(row.node());
        for (const auto &f : FFields) {
            xml::ElementWriter field(fields, "FIELD");
            f->WriteXML(field);
            field.finish();
            xml::Node e = field.node();
            if (printing) {
                e.setText(f->PrintText());
                e.setAttribute("fieldtype", fielddefs::DataSetTypeName(f->FieldType()));
                // The entity attribute stays empty for fields whose definition has no entity text.
                e.setAttribute("entity", f->Def().EntityText.isEmpty() ? QString() : units::EntityName(f->Def().Entity));
                e.setAttribute("displaylabel", f->DisplayLabel());
            }
        }
        fields.finish();
        // The hook runs after the row's fields are written. Exception types other than ERavError
        // and std::exception propagate.
        if (printing && PrintRowHook()) {
            try {
                PrintRowHook()(*this, rowIndex, row.node());
            } catch (const ERavError &e) {
                MarkFigureFailed(row.node(), e.Message());
            } catch (const std::exception &e) {
                MarkFigureFailed(row.node(), QString::fromUtf8(e.what()));
            }
        }
    });
    rows.finish();
}

void TSailRecord::Empty() { DataSet.EmptyIgnoringReadOnly(); }

void TSailRecord::LoadFromXML(const xml::Node &sail) {
    const QString code = sail.attribute("SailCode");
    // A mismatched code throws before any row is touched.
    if (code != SailCode())
        throw EFileError(QStringLiteral("Error: trying to load \"%1\" from \"%2\"").arg(code, SailCode()));
    const TZanDatRecord *record = DatRecord();
    // Symmetric records older than version 2016.2 store one SL, which is loaded into both SLU and
    // SLE.
    const bool oldSymLuff = SailKind == TSailKind::skSym && record && record->Version < 2016.2;

    // New-row defaults, change logging, recalculation and control updates are all off while rows
    // load, so NewRow cannot overwrite loaded values.
    const bool log = DataSet.LogChanges();
    const bool autoCalc = DataSet.AutoCalcFields();
    auto onNew = std::move(DataSet.OnNewRecord);
    DataSet.OnNewRecord = nullptr;
    DataSet.SetLogChanges(false);
    DataSet.SetAutoCalcFields(false);
    DataSet.DisableControls();
    struct Restore {
        TDataSet &ds;
        bool log, autoCalc;
        TDataSet::TNotifyEvent onNew;
        // Restores the saved settings on normal return and on throw, then recalculates the
        // calculated fields once for all loaded rows.
        ~Restore() {
            ds.SetLogChanges(log);
            ds.SetAutoCalcFields(autoCalc);
            ds.OnNewRecord = std::move(onNew);
            ds.RefreshCalcFields();
            ds.EnableControls();
        }
    } restore{DataSet, log, autoCalc, std::move(onNew)};

    // Existing rows are dropped first.
    Empty();
    // Captured by reference, so the value carries from one field element to the next.
    int expected = 0;
    ReadTableRows(DataSet, sail, FFields, [&](const xml::Node &fe) {
        // Names and values in plain ASCII, the usual case, are read straight
        // from the document's text; anything else the general way below.
        const char *rawName = fe.attributeUtf8("fieldname");
        const char *rawValue = fe.attributeUtf8("value");
        // The fast path needs a name, ASCII text in both name and value, and either a value or no
        // value attribute at all.
        if (rawName && IsPlainAscii(rawName) && IsPlainAscii(rawValue) && (rawValue || !fe.hasAttribute("value"))) {
            // SMW is read as SMG on both paths.
            const char *fieldName = strcasecmp(rawName, "SMW") == 0 ? "SMG" : rawName;
            TSailField *targets[2] = {nullptr, nullptr};
            if (oldSymLuff && strcasecmp(fieldName, "SL") == 0) {
                targets[0] = &SailField(QStringLiteral("SLU"));
                targets[1] = &SailField(QStringLiteral("SLE"));
            } else if (const int i = FieldPositionUtf8(FFields, FDef->Index, fieldName, expected);
                       i >= 0 && !FFields[static_cast<size_t>(i)]->IsCalculated()) {
                targets[0] = FFields[static_cast<size_t>(i)].get();
            }
            for (TSailField *f : targets) {
                if (!f)
                    continue;
                SetFileTextAt(*f, SailCode(), fe);
                // negative and unreadable measurements count as not measured
                if (f->FieldType() == TZanFieldType::ftR8 && (f->AsFloat() < 0 || IsNanText(rawValue)))
                    f->SetAsFloat(0);
            }
            return;
        }
        // The general path, taken when the fast path's conditions fail.
        QString name = fe.attribute("fieldname");
        if (name.compare(QLatin1String("SMW"), Qt::CaseInsensitive) == 0)
            name = QStringLiteral("SMG");
        QList<TSailField *> targets;
        if (oldSymLuff && name.compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0)
            targets = {&SailField(QStringLiteral("SLU")), &SailField(QStringLiteral("SLE"))};
        else if (TSailField *f = FindSailField(name); f && !f->IsCalculated())
            targets = {f};
        const QString value = fe.attribute("value");
        for (TSailField *f : targets) {
            SetFileTextAt(*f, value, SailCode(), fe);
            // negative and unreadable measurements count as not measured
            if (f->FieldType() == TZanFieldType::ftR8 &&
                (f->AsFloat() < 0 || value.trimmed().compare(QLatin1String("NAN"), Qt::CaseInsensitive) == 0))
                f->SetAsFloat(0);
        }
    });
    // Leaves the cursor on the first row.
    DataSet.First();
}

void TSailRecord::SetDisplayOnly(bool displayOnly) {
    for (const auto &f : FFields)
        SetDisplayOnlyText(*f, displayOnly);
}

// ------------------------------------------------------------------ TSailInventory

TSailRecord &TSailInventory::AddTable(const TSailTableDef &def) {
    FTables.push_back(std::make_unique<TSailRecord>(this, def));
    return *FTables.back();
}

TSailRecord *TSailInventory::Sail(TSailKind kind) const {
    // The first table of the kind, in AddTable order.
    for (const auto &t : FTables)
        if (t->SailKind == kind)
            return t.get();
    return nullptr;
}

void TSailInventory::Empty() {
    for (const auto &t : FTables)
        t->Empty();
}



void TSailInventory::SetDisplayOnly(bool displayOnly) {
    FDisplayOnly = displayOnly;
    for (const auto &t : FTables)
        t->SetDisplayOnly(displayOnly);
}


void TSailInventory::SaveToXML(xml::Node sails) {
    xml::ChildWriter tables(sails);
    for (const auto &t : FTables) {
        xml::ElementWriter s(tables, "SAIL");
        s.attribute("SailCode", t->SailCode().toUtf8().constData());
        s.finish(true);
        t->SaveToXML(s.node());
    }
    tables.finish();
    // Runs after writing, so a one-design record's tables end read-only.
    SetReadOnly(Owner && Owner->IsOneDesign());
}

void TSailInventory::LoadFromXML(const xml::Node &sails) {
    // Read-only is lifted so that tables can be emptied and refilled, then set again below.
    SetReadOnly(false);
    for (xml::Node s : xml::Children(sails)) {
        if (!s.nameIs("SAIL", true))
            continue;
        const QString code = s.attribute("SailCode");
        // A SAIL element with an unknown code is ignored, and only the first matching table loads
        // it. Tables with no SAIL element keep their rows.
        for (const auto &t : FTables) {
            if (t->SailCode() == code) {
                t->LoadFromXML(s);
                break;
            }
        }
    }
    SetReadOnly(Owner && Owner->IsOneDesign());
}

void TSailInventory::LoadFromStrings(const QStringList &lines) {
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList values = SplitLegacyValues(line);
        if (values.isEmpty())
            continue;
        // The first value is the sail code; lines for kinds with no table are skipped.
        const TSailKind kind = sailkinds::FromCode(values.first().trimmed());
        if (TSailRecord *t = Sail(kind))
            t->ReadFromStrings(values);
    }
}

bool TSailInventory::HasMizzenSail() const {
    for (TSailKind kind : {TSailKind::skMizzen, TSailKind::skMizss})
        if (const TSailRecord *t = Sail(kind); t && t->HasActiveSail())
            return true;
    if (const TSailRecord *quad = Sail(TSailKind::skQuad)) {
        // Reads the computed SailArea column: a quadrilateral row counts only on mast 1 and with
        // positive area.
        for (int row = 0; row < quad->DataSet.ViewCount(); ++row)
            if (CellNumber(quad->DataSet, row, QStringLiteral("MastId")) == 1 &&
                CellNumber(quad->DataSet, row, QStringLiteral("SailArea")) > 0)
                return true;
    }
    return false;
}


