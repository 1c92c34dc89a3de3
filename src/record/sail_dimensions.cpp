/*
 * Reads and writes the dimension records of each sail kind, one row of a sail table at a time.
 * Each record's Load pulls the sail's own columns through RowValue and, where it needs them, the
 * boat's rig from the table's record. The headsail then replaces the rig's foretriangle with the
 * one its FTId names. Save enters edit mode, writes each column found by name and posts. The
 * row-taking Load overloads put a TRowRead around the plain Load, and GirthHeights places mainsail
 * girths by chord geometry on a sail scaled to P.
 */
#include "record/sail_dimensions.h"

#include "core/errors.h"
#include "fields/units.h"
#include "record/dat_record.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

// The sail fields the dimension records read, by name and number.
enum TDimension : std::uint8_t {
    // The order here must match kDimensionNames entry for entry, because RowValue indexes the
    // field list by these values.
    dLPG, dJIBLUFF, dJGL, dJGM, dJGU, dJGT, dJH, dBattens, dFlying, dFurler, dFTId, dSLU, dSLE, dSMG, dSF, dAMG, dASF, dMGU, dMGM, dMGT, dMGL, dHB, dMGUY, dMGMY, dMGTY, dMGLY, dHBY, dYSD, dYSMG, dYSF, dQLE, dQHL, dQFL, dQCD, dQLM, dMastId,
    kDimensionCount
};
constexpr const char *kDimensionNames[] = {
    "LPG", "JIBLUFF", "JGL", "JGM", "JGU", "JGT", "JH", "Battens", "Flying", "Furler", "FTId", "SLU", "SLE", "SMG", "SF", "AMG", "ASF", "MGU", "MGM", "MGT", "MGL", "HB", "MGUY", "MGMY", "MGTY", "MGLY", "HBY", "YSD", "YSMG", "YSF", "QLE", "QHL", "QFL", "QCD", "QLM", "MastId"};
// This checks only that both lists have the same length, not that their entries are in the same
// order.
static_assert(std::size(kDimensionNames) == kDimensionCount);

// The value of `dimension` in the row the table is reading, through the
// table's fields found once.
double RowValue(const TSailRecord &table, TDimension dimension) {
    // A column the table lacks gives a null field and reads as 0.0, so a missing dimension behaves
    // like an unmeasured one.
    const TSailField *f = table.DimensionFields(kDimensionNames, kDimensionCount)[dimension];
    return f ? f->AsFloat() : 0.0;
}


// The foretriangle with the given id in the record's foretriangle table.
bool FindForetriangle(const TZanDatRecord &record, int ftid, double &j, double &i, double &jz) {
    // Without a foretriangle table the caller keeps the record's own J, IG and JZ.
    const TInvRecord *mhft = record.Inventory().InvByKind(TInventoryKind::miMhFt);
    if (!mhft)
        return false;
    const TDataSet &ds = mhft->DataSet;
    const TDataColumn *id = ds.FindField(QStringLiteral("FTId"));
    const TDataColumn *cj = ds.FindField(QStringLiteral("J"));
    const TDataColumn *ci = ds.FindField(QStringLiteral("I"));
    const TDataColumn *cjz = ds.FindField(QStringLiteral("JZ"));
    if (!id)
        return false;
    for (int row = 0; row < ds.ViewCount(); ++row) {
        // Ids are compared after truncation to int, and the first matching row in view order wins.
        if (static_cast<int>(ds.CellValue(row, id->Index()).toNumber()) != ftid)
            continue;
        j = cj ? ds.CellValue(row, cj->Index()).toNumber() : 0;
        i = ci ? ds.CellValue(row, ci->Index()).toNumber() : 0;
        jz = cjz ? ds.CellValue(row, cjz->Index()).toNumber() : 0;
        return true;
    }
    return false;
}

void BeginEdit(TSailRecord &table) {
    // Entering edit only when not already editing lets the Save methods run inside an edit a
    // caller has already opened.
    if (!table.DataSet.IsEditing())
        table.DataSet.Edit();
}

void Put(TSailRecord &table, const char *name, const TFieldValue &v) {
    // A name the table has no field for is skipped silently, so the Save methods can be used on
    // tables that lack some columns.
    if (TSailField *f = table.FindSailField(name))
        f->Field().SetValue(v);
}

} // namespace

// ------------------------------------------------------------------ loading one row

void TJibRec::Load(const TSailRecord &table, int row) {
    // The named TRowRead lives until the inner Load returns, so every RowValue inside it reads
    // `row`.
    TRowRead read(table.DataSet, row);
    Load(table);
}

void TSymRec::Load(const TSailRecord &table, int row, bool withDefaults) {
    TRowRead read(table.DataSet, row);
    Load(table, withDefaults);
}

void TAsymRec::Load(const TSailRecord &table, int row, bool withDefaults) {
    TRowRead read(table.DataSet, row);
    Load(table, withDefaults);
}

void TMainsailRec::Load(const TSailRecord &table, int row) {
    TRowRead read(table.DataSet, row);
    Load(table);
}

void TMizssRec::Load(const TSailRecord &table, int row) {
    TRowRead read(table.DataSet, row);
    Load(table);
}

void TQuadRec::Load(const TSailRecord &table, int row) {
    TRowRead read(table.DataSet, row);
    Load(table);
}

// ------------------------------------------------------------------ TRig

void TRig::Load(const TZanDatRecord &record) {
    // Read for every sail row the inventory sums up: through the record's
    // field references, not by name.
    const auto value = [](const TZanDatField *f) { return f ? f->AsFloat() : 0.0; };
    // The unit system is recorded so that ConvertTo knows which direction to convert and can skip
    // a conversion to the same system.
    FUnitSystem = record.Metric() ? TUnitSystem::usMetric : TUnitSystem::usImperial;
    P = value(record.Field_P);
    E = value(record.Field_E);
    BAS = value(record.Field_BAS);
    J = value(record.Field_J);
    SFJ = value(record.Field_SFJ);
    IG = value(record.Field_IG);
    // JZ is taken only for the famMu family; every other family gets 0 even when the field exists.
    JZ = record.Field_JZ && record.Family() == TCertFamily::famMu ? value(record.Field_JZ) : 0;
    ISP = value(record.Field_ISP);
    SPL = value(record.Field_SPL);
    TPS = value(record.Field_TPS);
    GO = value(record.Field_GO);
    MW = value(record.Field_MW);
}

void TRig::ConvertTo(TUnitSystem system) {
    if (system == FUnitSystem)
        return;
    // Every rig value is a length, so all of them go through the sentLength conversion.
    const auto conv = [system](double x) {
        return system == TUnitSystem::usMetric ? units::ToMetric(TSaveEntityType::sentLength, x)
                                               : units::ToImperial(TSaveEntityType::sentLength, x);
    };
    // These are the same twelve members, in the same order, that _data() returns.
    for (double *v : {&P, &E, &BAS, &J, &SFJ, &IG, &JZ, &ISP, &SPL, &TPS, &GO, &MW})
        *v = conv(*v);
    // Setting the system last makes a repeated call with the same target return at once rather
    // than convert twice.
    FUnitSystem = system;
}

// ------------------------------------------------------------------ headsail

void TJibRec::Load(const TSailRecord &table) {
    Data = {RowValue(table, dLPG), RowValue(table, dJIBLUFF), RowValue(table, dJGL), RowValue(table, dJGM),
            RowValue(table, dJGU), RowValue(table, dJGT), RowValue(table, dJH)};
    Battens = RowValue(table, dBattens) != 0;
    Flying = static_cast<TFlyingKind>(static_cast<int>(RowValue(table, dFlying)));
    Furler = static_cast<int>(RowValue(table, dFurler));
    FTId = static_cast<int>(RowValue(table, dFTId));
    // A table without a record leaves Rig at its defaults and _FJ at 0, so Overlap then divides by
    // Rig.J.
    const TZanDatRecord *record = table.DatRecord();
    if (!record)
        return;
    // _FJ is captured before any foretriangle override below, so it stays the boat's own J.
    _FJ = record->Field_J->AsFloat();
    // The rig is loaded before the overrides below so that they are not overwritten.
    Rig.Load(*record);

    // The foretriangle the sail is set on.
    const bool ownFamilies = certtypes::kRegularFamilies.contains(record->Family());
    double j = 0, i = 0, jz = 0;
    // In the regular families a flying sail always has JZ forced to 0 when its foretriangle is
    // found. With FTId 0 it uses TPS and ISP for J and IG.
    if (ownFamilies && IsFlying()) {
        if (FTId != 0) {
            if (FindForetriangle(*record, FTId, j, i, jz)) {
                Rig.J = j;
                Rig.IG = i;
                Rig.JZ = 0;
            }
        } else {
            Rig.J = Rig.TPS;
            Rig.IG = Rig.ISP;
        }
        return;
    }
    // Outside that case a found foretriangle supplies JZ as well. A non-flying sail with FTId 0
    // keeps the record's rig unchanged.
    if (FTId != 0) {
        if (FindForetriangle(*record, FTId, j, i, jz)) {
            Rig.J = j;
            Rig.IG = i;
            Rig.JZ = jz;
        }
    } else if (IsFlying()) {
        Rig.J = Rig.TPS;
        Rig.IG = Rig.ISP;
    }
}

void TJibRec::Save(TSailRecord &table) const {
    BeginEdit(table);
    Put(table, "LPG", TFieldValue::Real(Data.LPG));
    Put(table, "JIBLUFF", TFieldValue::Real(Data.JIBLUFF));
    Put(table, "JGL", TFieldValue::Real(Data.JGL));
    Put(table, "JGM", TFieldValue::Real(Data.JGM));
    Put(table, "JGU", TFieldValue::Real(Data.JGU));
    Put(table, "JGT", TFieldValue::Real(Data.JGT));
    Put(table, "JH", TFieldValue::Real(Data.JH));
    Put(table, "Battens", TFieldValue::Boolean(Battens));
    Put(table, "Flying", TFieldValue::Integer(static_cast<int>(Flying)));
    Put(table, "Furler", TFieldValue::Integer(Furler));
    Put(table, "FTId", TFieldValue::Integer(FTId));
    // Post commits all the values put above as one edit.
    table.DataSet.Post();
}

double TJibRec::Overlap() const {
    // The boat's J is used whenever it is positive. For example, LPG 6 with _FJ 4 gives 6 / 4 ×
    // 100 = 150.
    if (_FJ > 0 || std::isnan(_FJ))
        return Data.LPG / _FJ * 100;
    return Data.LPG / Rig.J * 100;
}

bool TJibRec::Empty() const {
    return Data.LPG == 0 && Data.JIBLUFF == 0 && Data.JGL == 0 && Data.JGM == 0 && Data.JGU == 0 && Data.JGT == 0 &&
           Data.JH == 0;
}

// ------------------------------------------------------------------ spinnakers

void TSymRec::Load(const TSailRecord &table, bool withDefaults) {
    // The rig is loaded first because Defaults reads it.
    if (const TZanDatRecord *record = table.DatRecord())
        Rig.Load(*record);
    SLU = RowValue(table, dSLU);
    SLE = RowValue(table, dSLE);
    SMG = RowValue(table, dSMG);
    SF = RowValue(table, dSF);
    if (withDefaults)
        Defaults();
}

void TSymRec::Defaults() {
    // All four values are overwritten with whatever SymWithDefaults returns for the current values
    // and rig.
    const sailcalc::TSpinnaker s = sailcalc::SymWithDefaults(Values(), Rig);
    SLU = s.SLU;
    SLE = s.SLE;
    SMG = s.MG;
    SF = s.F;
}

void TSymRec::Save(TSailRecord &table) const {
    BeginEdit(table);
    Put(table, "SLU", TFieldValue::Real(SLU));
    Put(table, "SLE", TFieldValue::Real(SLE));
    Put(table, "SMG", TFieldValue::Real(SMG));
    Put(table, "SF", TFieldValue::Real(SF));
    table.DataSet.Post();
}

void TAsymRec::Load(const TSailRecord &table, bool withDefaults) {
    if (const TZanDatRecord *record = table.DatRecord())
        Rig.Load(*record);
    SLU = RowValue(table, dSLU);
    SLE = RowValue(table, dSLE);
    AMG = RowValue(table, dAMG);
    ASF = RowValue(table, dASF);
    if (withDefaults)
        Defaults();
}

void TAsymRec::Defaults() {
    // The result's MG and F go into AMG and ASF, the asymmetric counterparts of SMG and SF.
    const sailcalc::TSpinnaker s = sailcalc::AsymWithDefaults(Values(), Rig);
    SLU = s.SLU;
    SLE = s.SLE;
    AMG = s.MG;
    ASF = s.F;
}

void TAsymRec::Save(TSailRecord &table) const {
    BeginEdit(table);
    Put(table, "SLU", TFieldValue::Real(SLU));
    Put(table, "SLE", TFieldValue::Real(SLE));
    Put(table, "AMG", TFieldValue::Real(AMG));
    Put(table, "ASF", TFieldValue::Real(ASF));
    table.DataSet.Post();
}

// ------------------------------------------------------------------ mainsail and mizzen

void TMainsailRec::Load(const TSailRecord &table) {
    FKind = table.SailKind;
    // The kind is checked before anything else is read, so a wrong table throws with the record
    // unchanged.
    if (FKind != TSailKind::skMain && FKind != TSailKind::skMizzen)
        throw ERavError(QStringLiteral("not mainsail or mizzen!!"));
    const TZanDatRecord *record = table.DatRecord();
    if (record)
        Rig.Load(*record);
    if (FKind == TSailKind::skMain) {
        Data = {RowValue(table, dMGU), RowValue(table, dMGM), RowValue(table, dMGT), RowValue(table, dMGL),
                RowValue(table, dHB)};
    } else {
        if (record) {
            // PY and EY are assigned after Rig.Load so that the mizzen's P and E are not
            // overwritten by the main's.
            Rig.P = record->Field_PY->AsFloat();
            Rig.E = record->Field_EY->AsFloat();
        }
        Data = {RowValue(table, dMGUY), RowValue(table, dMGMY), RowValue(table, dMGTY), RowValue(table, dMGLY),
                RowValue(table, dHBY)};
    }
}

void TMainsailRec::Save(TSailRecord &table) const {
    // Column names are chosen from the table's kind, not from the FKind stored at load time.
    const bool mizzen = table.SailKind == TSailKind::skMizzen;
    if (table.SailKind != TSailKind::skMain && !mizzen)
        throw ERavError(QStringLiteral("this rec is not mainsail or mizzen!!"));
    BeginEdit(table);
    Put(table, mizzen ? "MGUY" : "MGU", TFieldValue::Real(Data.MGU));
    Put(table, mizzen ? "MGMY" : "MGM", TFieldValue::Real(Data.MGM));
    Put(table, mizzen ? "MGTY" : "MGT", TFieldValue::Real(Data.MGT));
    Put(table, mizzen ? "MGLY" : "MGL", TFieldValue::Real(Data.MGL));
    Put(table, mizzen ? "HBY" : "HB", TFieldValue::Real(Data.HB));
    table.DataSet.Post();
}

bool TMainsailRec::Empty() const {
    return Data.MGU == 0 && Data.MGM == 0 && Data.MGT == 0 && Data.MGL == 0 && Data.HB == 0;
}

namespace {

// Where the perpendicular bisector of the chord from a to b reaches the girth width w.
double GirthHeightAt(double xa, double ya, double xb, double yb, double w) {
    // The chord must be neither nearly vertical nor nearly horizontal. A horizontal chord would
    // make dy / r zero in the division below.
    if (std::fabs(xa - xb) < 0.01)
        throw ERavError(QStringLiteral("Error computing girth height, check mainsail girths (xa=xb)"));
    if (std::fabs(ya - yb) < 0.01)
        throw ERavError(QStringLiteral("Error computing girth height, check mainsail girths (ya=yb)"));
    const double dx = xb - xa, dy = yb - ya;
    const double r = std::sqrt(dx * dx + dy * dy);
    // t is the distance along the bisector's direction (dy / r, −dx / r), starting at the chord's
    // midpoint, to the point whose x equals w. For a = (1, 0), b = (0, 1) and w = 0.25, the
    // midpoint is (0.5, 0.5), t ≈ −0.354 and h = 0.25.
    const double t = (w - (xa + dx / 2)) / (dy / r);
    const double h = ya + dy / 2 - t * dx / r;
    // The height is capped at the chord's upper end yb.
    return std::min(h, yb);
}

} // namespace

TGirthHeights TMainsailRec::GirthHeights() const {
    TGirthHeights g;
    const double P = Rig.P, E = Rig.E;
    // Without both P and E the sail cannot be scaled, so all four heights stay 0.
    if (P == 0 || E == 0)
        return g;
    const sailcalc::TMainsailGirths r = WithDefaults();
    // Widths and heights are fractions of P, with the clew at (E / P, 0) and the head at (0, 1).
    // With E = 4, P = 8 and MGM = 2, the chord from (0.5, 0) to (0, 1) gives MGMh = 0.5.
    g.MGMh = GirthHeightAt(E / P, 0, 0, 1, r.MGM / P);
    // The lower, upper and top girths use points found earlier, so this order is required: mid
    // first, then lower and upper from it, then top from upper.
    g.MGLh = GirthHeightAt(E / P, 0, r.MGM / P, g.MGMh, r.MGL / P);
    g.MGUh = GirthHeightAt(r.MGM / P, g.MGMh, 0, 1, r.MGU / P);
    g.MGTh = GirthHeightAt(r.MGU / P, g.MGUh, 0, 1, r.MGT / P);
    return g;
}

// ------------------------------------------------------------------ mizzen staysail, quadrilateral

void TMizssRec::Load(const TSailRecord &table) {
    // The mizzen staysail reads only its own three columns and takes nothing from the record.
    YSD = RowValue(table, dYSD);
    YSMG = RowValue(table, dYSMG);
    YSF = RowValue(table, dYSF);
}

void TQuadRec::Load(const TSailRecord &table) {
    QLE = RowValue(table, dQLE);
    QHL = RowValue(table, dQHL);
    QFL = RowValue(table, dQFL);
    QCD = RowValue(table, dQCD);
    QLM = RowValue(table, dQLM);
    MastId = static_cast<int>(RowValue(table, dMastId));
    const TZanDatRecord *record = table.DatRecord();
    // Only MastId 1 selects PY. Any other id selects P, and a table without a record gives 0.
    P = !record ? 0 : MastId == 1 ? record->Field_PY->AsFloat() : record->Field_P->AsFloat();
}
