#pragma once
// The dimension records of one sail, loaded from one row of its table together
// with the rig of the record. The row calculation of the sail tables, the
// largest-sail selections, the rules, the drawings and the diagram all read
// sails through them, so each formula exists once (record/sail_formulas.h).
//
// Load(table, row) reads the given row of the table's view (0-based, as a
// grid numbers it) without moving the table's cursor: a drawing or a rule walks
//     for (int row = 0; row < table.DataSet.ViewCount(); ++row) { TJibRec j; j.Load(table, row); ... }
// Load(table) reads the row the table is reading: the row being calculated or
// read (TRowRead, TDataSet::ReadRows), else the current row.

#include "record/sail_formulas.h"
#include "record/sail_kinds.h"

#include "dataset/dataset.h"

#include <QPointF>
#include <array>
#include <utility>

class TZanDatRecord;
class TSailRecord;

enum class TUnitSystem : std::uint8_t { usMetric, usImperial };

// The rig dimensions of the boat in the record's units.
struct TRig : sailcalc::TRigValues {
    TUnitSystem FUnitSystem = TUnitSystem::usMetric;

    // P, E, BAS, J, SFJ, IG, ISP, SPL, TPS, GO, MW from the record; JZ only for
    // the multihull family, else 0.
    void Load(const TZanDatRecord &record);
    void ConvertTo(TUnitSystem system);
    static double IM_Calc(double J, double IG, double GO, double MW, double P, double BAS) {
        return sailcalc::IM_Calc(J, IG, GO, MW, P, BAS);
    }
    std::array<double, 12> _data() const { return {P, E, BAS, J, SFJ, IG, JZ, ISP, SPL, TPS, GO, MW}; }
};

struct TJibRec {
    bool Battens = false;
    TFlyingKind Flying = TFlyingKind::flyNo;
    int Furler = 0;
    int FTId = 0;
    TRig Rig;
    double _FJ = 0;   // the boat's J
    sailcalc::THeadsail Data;   // LPG, JIBLUFF, JGL, JGM, JGU, JGT, JH as measured

    bool IsFlying() const { return Flying == TFlyingKind::flyYes || Flying == TFlyingKind::flyInsideShrouds; }
    // Reads the current row, the record's rig, and resolves the foretriangle the sail is set on.
    void Load(const TSailRecord &table);
    void Load(const TSailRecord &table, int row);
    void Save(TSailRecord &table) const;
    double JL_Default() const { return sailcalc::HeadsailLuffDefault(IsFlying(), Rig); }
    double Area() const { return sailcalc::HeadsailArea(Data, JL_Default()); }
    double Overlap() const;
    bool Empty() const;
};

struct TSymRec {
    double SMG = 0, SF = 0, SLU = 0, SLE = 0;
    TRig Rig;
    void Load(const TSailRecord &table, bool withDefaults);
    void Load(const TSailRecord &table, int row, bool withDefaults);
    void Save(TSailRecord &table) const;
    sailcalc::TSpinnaker Values() const { return {SLU, SLE, SMG, SF}; }
    void Defaults();
    double SL() const { return sailcalc::SpinnakerMeanLuff(Values()); }
    double Area() const { return sailcalc::SymArea(Values()); }
    bool Empty() const { return SMG == 0 && SF == 0 && SLU == 0 && SLE == 0; }
};

struct TAsymRec {
    double AMG = 0, ASF = 0, SLU = 0, SLE = 0;
    TRig Rig;
    void Load(const TSailRecord &table, bool withDefaults);
    void Load(const TSailRecord &table, int row, bool withDefaults);
    void Save(TSailRecord &table) const;
    sailcalc::TSpinnaker Values() const { return {SLU, SLE, AMG, ASF}; }
    void Defaults();
    double ASL() const { return sailcalc::SpinnakerMeanLuff(Values()); }
    double Area() const { return sailcalc::AsymArea(Values()); }
    static double CalcRatio(double amg, double asf) { return sailcalc::AsymRatio(amg, asf); }
    static TAsymKind CalcKind(double amg, double asf) { return sailcalc::AsymKind(amg, asf); }
    static QString CalcKindString(double amg, double asf) { return sailcalc::AsymKindText(amg, asf); }
    double Ratio() const { return CalcRatio(AMG, ASF); }
    TAsymKind Kind() const { return CalcKind(AMG, ASF); }
    QString KindStr() const { return CalcKindString(AMG, ASF); }
    bool Empty() const { return AMG == 0 && ASF == 0 && SLU == 0 && SLE == 0; }
};

struct TGirthHeights {
    double MGUh = 0, MGMh = 0, MGTh = 0, MGLh = 0;
};

// A mainsail or a mizzen.
struct TMainsailRec {
    TRig Rig;
    sailcalc::TMainsailGirths Data;   // as measured

    // A mizzen table takes PY and EY for P and E. Raises "not mainsail or mizzen!!"
    // for other tables.
    void Load(const TSailRecord &table);
    void Load(const TSailRecord &table, int row);
    void Save(TSailRecord &table) const;
    sailcalc::TMainsailGirths WithDefaults() const { return sailcalc::MainsailGirthsWithDefaults(Data, Rig.E); }
    double Area() const { return sailcalc::MainsailArea(Rig.P, Rig.E, Data); }
    // Heights of the girths above the tack as fractions of P; raises the
    // girth-height messages when the girths cannot be placed.
    TGirthHeights GirthHeights() const;
    bool Empty() const;

private:
    TSailKind FKind = TSailKind::skMain;
};

struct TMizssRec {
    double YSD = 0, YSMG = 0, YSF = 0;
    void Load(const TSailRecord &table);
    void Load(const TSailRecord &table, int row);
    double Area() const { return sailcalc::MizssArea(YSD, YSMG, YSF); }
    bool Empty() const { return YSD == 0 && YSMG == 0 && YSF == 0; }
};

struct TQuadRec {
    double QLE = 0, QHL = 0, QFL = 0, QCD = 0, QLM = 0;
    double P = 0;     // luff height: the record's P on the main mast, PY on the mizzen
    int MastId = 0;
    QPointF TackOffset;
    void Load(const TSailRecord &table);
    void Load(const TSailRecord &table, int row);
    // With a luff height of 0 the record's own.
    double Area(double luff = 0) const {
        return sailcalc::QuadArea(luff == 0 ? P : luff, QLE, QHL, QFL, QCD, QLM);
    }
    bool Empty() const { return QLE == 0 && QHL == 0 && QFL == 0 && QCD == 0 && QLM == 0; }
};

// Loads the row the table is reading (see Load(table) above) into the
// dimension record of the table's kind and hands that to `use` (spinnakers with
// or without their defaults); false, and `use` not called, for an unknown kind.
template <class TTable, class TUse>
bool WithDimensions(const TTable &table, bool spinnakerDefaults, TUse &&use) {
    switch (table.SailKind) {
    case TSailKind::skMain:
    case TSailKind::skMizzen: { TMainsailRec rec; rec.Load(table); use(rec); return true; }
    case TSailKind::skJib: { TJibRec rec; rec.Load(table); use(rec); return true; }
    case TSailKind::skSym: { TSymRec rec; rec.Load(table, spinnakerDefaults); use(rec); return true; }
    case TSailKind::skAsym: { TAsymRec rec; rec.Load(table, spinnakerDefaults); use(rec); return true; }
    case TSailKind::skQuad: { TQuadRec rec; rec.Load(table); use(rec); return true; }
    case TSailKind::skMizss: { TMizssRec rec; rec.Load(table); use(rec); return true; }
    case TSailKind::skUnknown: break;
    }
    return false;
}

// The same for one row of the table's view, read without moving its cursor.
template <class TTable, class TUse>
bool WithDimensions(const TTable &table, int row, bool spinnakerDefaults, TUse &&use) {
    TRowRead read(table.DataSet, row);
    return WithDimensions(table, spinnakerDefaults, std::forward<TUse>(use));
}
