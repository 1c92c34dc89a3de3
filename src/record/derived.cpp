/*
 * Derives values from a record's measurements: sail kinds, righting moment, projected propeller
 * area, club-propeller detection, minimum spinnaker areas and a reformatted sail number. The free
 * functions read numbers by name through a TValueReader, so the same formulas run over a dataset
 * row or over the record's own fields. TZanDatRecord builds on them: its Biggest_* methods pick
 * the largest active row of each sail table through Largest, its counters tally active rows, and
 * RecalculateDerived writes the derived fields. That pass is skipped while a stamp built from
 * field and table generations is unchanged. Greater_Sails_Dimensions writes the largest sails'
 * figures into a "gsd" XML element.
 */
#include "record/derived.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "core/text_format.h"
#include "dataset/dataset.h"
#include "fields/units.h"
#include "record/dat_record.h"

#include <cmath>
#include <numbers>

namespace derived {

// Matching is case-insensitive against the fixed table. Any other name gives syskUnknown, for
// which DefaultSY_SailArea returns 0.
TSYSailKind SYSailKindOf(const QString &fieldName) {
    static const struct {
        const char *name;
        TSYSailKind kind;
    } table[] = {{"SY_SA_Main", TSYSailKind::syskMain},     {"SY_SA_Sym", TSYSailKind::syskSym},
                 {"SY_SA_Asym", TSYSailKind::syskAsym},     {"SY_SA_Mizzen", TSYSailKind::syskMizzen},
                 {"SY_SA_Mizss", TSYSailKind::syskMizss},   {"SY_SA_Mizzen_Rc", TSYSailKind::syskMizzenRc}};
    for (const auto &e : table)
        if (fieldName.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.kind;
    return TSYSailKind::syskUnknown;
}

double RightingMoment(const TValueReader &read, bool meanOnly) {
    const double rsa = read("RSA");
    // Computes L = PLM / (GSA/RSA + 1); for example RSA=1, GSA=1 and PLM=10 give L=5. A
    // non-positive RSA, or an L that is not positive (NaN included), yields 0.
    const double L = rsa > 0 ? read("PLM") / (read("GSA") / rsa + 1) : 0;
    if (!(L > 0))
        return 0;
    const double wd = read("WD");
    const char *const weights[] = {"W1", "W2", "W3", "W4"};
    const char *const deflections[] = {"PD1", "PD2", "PD3", "PD4"};
    const double w1 = read("W1");
    double s = 0, sxy = 0, sxx = 0, sy = 0, sx = 0;
    int n = 0;
    bool equalWeights = true;
    // Only pairs with a nonzero deflection count. Each adds its own estimate to s and its terms to
    // the least-squares sums.
    for (int i = 0; i < 4; ++i) {
        const double pd = read(deflections[i]);
        if (pd == 0)
            continue;
        const double w = read(weights[i]);
        s += L * (w * 0.0175 * wd) / pd;
        sxy += w * pd;
        sxx += w * w;
        sy += pd;
        sx += w;
        ++n;
        equalWeights = equalWeights && w == w1;
    }
    if (n == 0)
        return 0;  // no usable reading
    // The mean of the per-reading estimates is returned when asked for, or when every used weight
    // equals W1.
    if (meanOnly || equalWeights)
        return s / n;
    // With a single reading, sxx*n equals sx*sx, so this also falls back to the mean. Example:
    // pairs (100,2) and (200,4) give a denominator of 100000-90000 = 10000 and a slope k of
    // (2000-1800)/10000 = 0.02.
    const double denominator = sxx * n - sx * sx;
    if (denominator == 0)
        return s / n;
    const double k = (sxy * n - sy * sx) / denominator;
    // A zero slope returns 0 instead of dividing by it.
    if (k == 0)
        return 0;
    return L * wd * 0.0175 / k;
}

namespace {

// Propeller type codes grouped by kind. Codes in none of the groups, such as 0 and 9, which
// DetectClubProp treats as no propeller and club, fall outside all three.
bool IsSolid(int t) { return t == 1 || t == 4 || t == 8; }
bool IsFeathering(int t) { return t == 2 || t == 5 || t == 7; }
bool IsFolding(int t) { return t == 3 || t == 6 || t == 10; }

double Sin3(double degrees) {
    const double s = std::sin(degrees * std::numbers::pi / 180.0);
    return s * s * s;
}

// Lengths are in metric here, and PSA is an angle in degrees that goes through Sin3.
struct TShaft {
    double PRD, PSA, PSD, PHD, PHL, ST1, ST2, ST3, ST4, ST5, ESL;
};

double ShaftArea(TShaft v, int type) {
    // v is passed by value, so zeroing PSA here affects only this computation. When ESL is at most
    // 0.01 the angle term drops out, leaving the 0.04 factor.
    if (!(v.ESL > 0.01))
        v.PSA = 0;
    const double t = (Sin3(v.PSA) + 0.04) * ((v.ESL - v.ST2 - v.PHL) * v.PSD + (v.ST2 + v.PHL) * v.ST4) +
                     0.03 * v.ST1 * (v.ST5 - v.ST4 / 2);
    double area = 0;
    switch (type) {
    case 1: area = v.PRD * v.PRD * 0.1 + t; break;
    case 4: area = v.PRD * v.PRD * 0.12 + t; break;
    case 8: area = v.PRD * v.PRD * 0.144 + t; break;
    // Types outside the solid, feathering and folding groups keep area 0, and the strut term t is
    // not added for them.
    default:
        if (IsFeathering(type) || IsFolding(type)) {
            const double x = std::min(v.PHD, (IsFeathering(type) ? 4.0 : 3.5) * v.PSD);
            const double f = (type == 2 || type == 3) ? 0.65 : (type == 5 || type == 6) ? 0.7 : 0.754;
            area = (0.9 * x) * (0.9 * x) * f + t;
        }
        break;
    }
    // The area is halved when the diameter exceeds the exposed shaft length.
    if (v.PRD > v.ESL)
        area /= 2;
    return area;
}

} // namespace

// Lengths are read in metric, converting them when the record is imperial. The area is computed
// per installation PI from 0 to 3, converted back, then doubled when TWSC is nonzero. An unknown
// PI returns 0 before any of these steps.
double ProjectedPropellerArea(const TValueReader &read, bool metric) {
    const auto len = [&](const char *name) {
        const double x = read(name);
        return metric ? x : units::ToMetric(TSaveEntityType::sentLength, x);
    };
    const int type = static_cast<int>(read("Propeller"));
    const int installation = static_cast<int>(read("PI"));
    const double PRD = len("PRD");
    double area = 0;
    switch (installation) {
    case 0: {
        TShaft v{PRD,        read("PSA"), len("PSD"), len("PHD"), len("PHL"), len("ST1"),
                 len("ST2"), len("ST3"),  len("ST4"), len("ST5"), len("ESL")};
        // When every shaft input is zero, defaults are scaled from the diameter. For example, a
        // solid propeller with PRD=0.5 gets PHD=0.0555, PHL=0.0865, ST4=0.09 and PSD=0.015625.
        // ESL=PRD, so the area is not halved.
        if (v.PSA == 0 && v.PSD == 0 && v.PHD == 0 && v.PHL == 0 && v.ST1 == 0 && v.ST2 == 0 && v.ST3 == 0 &&
            v.ST4 == 0 && v.ST5 == 0 && v.ESL == 0) {
            v.ESL = PRD;
            v.PSA = 10;
            v.PSD = PRD / 16 * 0.5;
            if (IsSolid(type)) {
                v.PHD = 0.075 * PRD + 0.018;
                v.PHL = 0.145 * PRD + 0.014;
                v.ST4 = 0.18 * PRD;
            } else if (IsFeathering(type)) {
                v.PHD = 0.07 * PRD + 0.04;
                v.PHL = 0.14 * PRD + 0.083;
                v.ST4 = 0.14 * PRD;
            } else if (IsFolding(type)) {
                v.PHD = 0.073 - 0.027 * PRD;
                v.PHL = 0.068 - 0.13 * PRD;
                v.ST4 = 0.13 * PRD;
            }
            v.ST1 = 0.05 * PRD;
            v.ST2 = 0.2 * PRD;
            v.ST5 = 0.5 * PRD + 0.01;
        }
        area = ShaftArea(v, type);
        break;
    }
    case 1: {
        double APH = len("APH"), APT = len("APT"), APB = len("APB");
        // When all three are zero they default to PRD/3, PRD/3 and PRD. For example, PRD=0.6 gives
        // a minimum of the squared terms of 0.25 (from APT and APB), so the area is 0.0175.
        if (APH == 0 && APT == 0 && APB == 0) {
            APT = APB = PRD / 3;
            APH = PRD;
        }
        // APT and APB are raised to at least PRD/3 even when they were measured.
        APT = std::max(APT, PRD / 3);
        APB = std::max(APB, PRD / 3);
        const auto sq = [](double x) { return x * x; };
        area = 0.07 * std::min({sq(PRD), sq(APT / 0.4), sq(APH / 1.125), sq(APB / 0.4)});
        break;
    }
    case 2: {
        double st1 = len("sdST1"), st4 = len("sdST4"), st5 = len("sdST5");
        if (st1 == 0 && len("sdST2") == 0 && len("sdST3") == 0 && st4 == 0 && st5 == 0 && len("EDL") == 0) {
            st1 = 0.05 * PRD;
            st4 = IsSolid(type) ? 0.15 * PRD : IsFeathering(type) ? 0.125 * PRD : IsFolding(type) ? 0.1 * PRD : 0;
            st5 = 0.5 * PRD;
        }
        // The blade-height limit d is a cubic in LOA clamped to [0.1, 0.2]. With the default L, d
        // works out to about 0.111, which then caps st4 together with the converted 0.656.
        double L = len("LOA");
        if (L == 0)
            L = 12.192;  // 40 ft
        double d = 4e-5 * L * L * L - 0.0011 * L * L + 0.0125 * L + 0.05;
        d = std::clamp(d, 0.1, 0.2);
        st4 = std::min({st4, units::ToMetric(TSaveEntityType::sentLength, 0.656), d});
        const double S = st1 * 0.06 * (st5 - st4 * 0.5);
        const double g = 0.8 * st4;
        switch (type) {
        case 1: area = S + 0.1 * PRD * PRD; break;
        case 4: area = S + 0.12 * PRD * PRD; break;
        case 8: area = S + 0.144 * PRD * PRD; break;
        case 2:
        case 3: area = S + 0.4 * g * g; break;
        case 5:
        case 6:
        case 7:
        case 10: area = S + 0.42 * g * g; break;
        // Types 0, 9 and unknown codes contribute nothing here, not even the strut term S.
        default: area = 0; break;
        }
        break;
    }
    case 3: {
        TShaft v{PRD, read("p3PSA"), len("p3PSD"), len("p3PHD"), len("p3PHL"), 0, 0, 0, 0, 0, len("p3ESL")};
        // With defaults, ESL and PSA stay 0, so ShaftArea drops the angle term and halves the area
        // for any positive PRD. These type groups differ from the shared helpers: 2, 5, 6 and 10
        // take one set of defaults, 3 takes the other, and 7 keeps PHD and PHL at 0.
        if (v.PSA == 0 && v.PSD == 0 && v.PHD == 0 && v.PHL == 0 && v.ESL == 0) {
            v.ESL = 0;
            v.PSA = 0;
            v.PSD = PRD / 16 * 0.5;
            if (IsSolid(type)) {
                v.PHD = 0.075 * PRD + 0.018;
                v.PHL = 0.145 * PRD + 0.014;
            } else if (type == 2 || type == 5 || type == 6 || type == 10) {
                v.PHD = 0.07 * PRD + 0.04;
                v.PHL = 0.14 * PRD + 0.083;
            } else if (type == 3) {
                v.PHD = 0.073 - 0.027 * PRD;
                v.PHL = 0.068 - 0.13 * PRD;
            }
        }
        area = ShaftArea(v, type);
        break;
    }
    default: return 0;
    }
    if (!metric)
        area = units::ToImperial(TSaveEntityType::sentArea, area);
    if (read("TWSC") != 0)
        area *= 2;
    // The check comes after conversion and doubling, so a non-finite result from any step throws.
    if (!std::isfinite(area))
        throw ERavError(QStringLiteral("The projected propeller area cannot be computed"));
    return area;
}

// Propeller 0 and 9 decide the result directly. Otherwise the result is club only when every
// listed measurement for the installation is zero, and an unknown PI counts as measured. These
// lists are not the same as the inputs that trigger defaults in ProjectedPropellerArea.
TPropellerMeasurement DetectClubProp(const TValueReader &read) {
    const int type = static_cast<int>(read("Propeller"));
    if (type == 0)
        return TPropellerMeasurement::pmNoPropeller;
    if (type == 9)
        return TPropellerMeasurement::pmClub;
    const auto allZero = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (read(n) != 0)
                return false;
        return true;
    };
    bool club = false;
    switch (static_cast<int>(read("PI"))) {
    case 0: club = allZero({"PSA", "PSD", "PHD", "PHL", "ST2", "ST4", "ST5", "ESL"}); break;
    case 1: club = allZero({"APH", "APT", "APB"}); break;
    case 2: club = allZero({"sdST1", "sdST4", "sdST5", "EDL"}); break;
    case 3: club = allZero({"p3PSA", "p3PSD", "p3PHD", "p3PHL", "p3ESL"}); break;
    default: break;
    }
    return club ? TPropellerMeasurement::pmClub : TPropellerMeasurement::pmMeasured;
}

// The reader captures the dataset by reference, so it must not outlive it. Missing columns read as
// 0.
TValueReader DataSetReader(const TDataSet &dataSet) {
    return [&dataSet](const char *name) {
        const TDataColumn *c = dataSet.FindField(name);
        return c ? c->AsFloat() : 0.0;
    };
}

double RightingMomentOfRow(const TDataSet &dataSet) { return RightingMoment(DataSetReader(dataSet), false); }

// The row counts as metric only when a Metric column exists and equals 1. Failures become nullopt
// here, whereas the record's own method returns 0.
std::optional<double> PropellerAreaOfRow(const TDataSet &dataSet) {
    const TDataColumn *metric = dataSet.FindField(QStringLiteral("Metric"));
    try {
        return ProjectedPropellerArea(DataSetReader(dataSet), metric && metric->AsInteger() == 1);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// For example, P=20 and BAS=1.6 give 21.6/0.96 = 22.5, rounded half away from zero to three
// decimals.
double MaxISP(double P, double BAS) { return numeric::RoundHalfAwayFromZero((P + BAS) / 0.96, 3); }

// For example, SPL=5, J=4 and ISP=3 give sqrt(9+16)=5, so 5*1.14*5 = 28.5.
double Sym_Minimum_Area(double SPL, double J, double ISP) {
    return std::sqrt(ISP * ISP + J * J) * 1.14 * std::max(J, SPL);
}

// For example, TPS=0, SPL=5, J=4 and ISP=3 take max(7.2, 9, 0) = 9, giving 5*0.6333*9 = 28.4985.
double Asym_Minimum_Area(double TPS, double SPL, double J, double ISP) {
    return std::sqrt(ISP * ISP + J * J) * 0.6333 * std::max({1.8 * J, 1.8 * SPL, 1.6 * TPS});
}

// Upper-cases the text, then keeps only ASCII letters and digits. Letters among the first three
// kept characters form the prefix, which is followed by a carriage return; for example "gbr-1234"
// gives "GBR\r1234" and "1A2" gives "A\r12".
QString SailNoIRC(const QString &sailNo) {
    QString prefix, rest;
    int position = 0;
    for (QChar c : sailNo.toUpper()) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = c >= 'A' && c <= 'Z';
        if (!digit && !letter)
            continue;
        ++position;
        if (letter && position <= 3)
            prefix += c;
        else
            rest += c;
    }
    if (!prefix.isEmpty())
        prefix += '\r';
    return prefix + rest;
}

} // namespace derived

// ------------------------------------------------------------------ record operations

namespace {

// Reads the active rows of a table in place and keeps the largest; `load`
// fills a dimension record from a row, `filter` sees the row through the
// table's fields.
template <class TRec, class TLoad, class TFilter>
double Largest(const TSailRecord *table, TRec *out, TLoad load, TFilter filter, bool strictlyPositive = false) {
    // out is reset first, so a caller receives an empty record when no row qualifies.
    if (out)
        *out = TRec{};
    if (!table)
        return 0;
    double best = 0;
    bool found = false;
    table->ReadRows([&](int row) {
        if (!table->Active() || !filter(row))
            return;
        TRec rec;
        load(rec, row);
        const double area = rec.Area();
        // Without strictlyPositive, the first active row is taken whatever its area. With it, only
        // areas above 0 can win. Ties keep the earlier row.
        if (strictlyPositive ? area > best : (!found || area > best)) {
            best = area;
            found = true;
            if (out)
                *out = rec;
        }
    });
    return found ? best : 0;
}

// A Flying value that names a flying kind (a stored number may be anything).
bool IsFlyingKind(int value) { return value >= 0 && value <= static_cast<int>(TFlyingKind::flyInsideShrouds); }

// A filter that accepts every row.
auto NoFilter() {
    return [](int) { return true; };
}

} // namespace

// A legacy mainsail throws before any table is read, and that failure propagates to
// DefaultSY_SailArea and Greater_Sails_Dimensions.
double TZanDatRecord::Biggest_Main(TMainsailRec *out) const {
    if (HasLegacyMainsail())
        throw ERavError(QStringLiteral("Legacy mainsail detected!!"));
    const TSailRecord *t = FSails->Sail(TSailKind::skMain);
    return Largest(t, out, [t](TMainsailRec &r, int row) { r.Load(*t, row); }, NoFilter());
}

double TZanDatRecord::Biggest_Mizzen(TMainsailRec *out) const {
    const TSailRecord *t = FSails->Sail(TSailKind::skMizzen);
    return Largest(t, out, [t](TMainsailRec &r, int row) { r.Load(*t, row); }, NoFilter());
}

// An empty flying set accepts every row. A missing Flying field reads as kind 0, and numbers that
// name no kind are rejected.
double TZanDatRecord::Biggest_Headsail(TJibRec *out, THeadsailFlying flying) const {
    const TSailRecord *t = FSails->Sail(TSailKind::skJib);
    const TSailField *fly = t ? t->FindSailField(QStringLiteral("Flying")) : nullptr;
    return Largest(t, out, [t](TJibRec &r, int row) { r.Load(*t, row); }, [fly, flying](int) {
        if (flying.empty())
            return true;
        const int kind = fly ? static_cast<int>(fly->AsInteger()) : 0;
        return IsFlyingKind(kind) && flying.contains(static_cast<TFlyingKind>(kind));
    });
}

double TZanDatRecord::Biggest_Sym(TSymRec *out) const {
    const TSailRecord *t = FSails->Sail(TSailKind::skSym);
    return Largest(t, out, [t](TSymRec &r, int row) { r.Load(*t, row, true); }, NoFilter());
}

double TZanDatRecord::Biggest_Asym(TAsymRec *out, TAsymKinds kinds) const {
    const TSailRecord *t = FSails->Sail(TSailKind::skAsym);
    // The filter loads the whole row just to read its Kind, so each accepted row is loaded twice.
    return Largest(t, out, [t](TAsymRec &r, int row) { r.Load(*t, row, true); }, [t, kinds](int row) {
        TAsymRec r;
        r.Load(*t, row, true);
        return kinds.contains(r.Kind());
    });
}

// Without a MastId field no row matches. strictlyPositive makes zero-area rows never count, so a
// mast with none returns 0.
double TZanDatRecord::Biggest_Quad(TQuadRec *out, int mastId) const {
    const TSailRecord *t = FSails->Sail(TSailKind::skQuad);
    const TSailField *mast = t ? t->FindSailField(QStringLiteral("MastId")) : nullptr;
    return Largest(t, out, [t](TQuadRec &r, int row) { r.Load(*t, row); },
                   [mast, mastId](int) { return mast && mast->AsInteger() == mastId; }, true);
}

double TZanDatRecord::Biggest_Mizss(TMizssRec *out) const {
    const TSailRecord *t = FSails->Sail(TSailKind::skMizss);
    return Largest(t, out, [t](TMizssRec &r, int row) { r.Load(*t, row); }, NoFilter());
}

// Rows qualify when their Use text contains "d" (downwind) or "r" (reaching), in either case. Only
// the area is returned.
double TZanDatRecord::Biggest_Mizss(TSYTWCourse course) const {
    const TSailRecord *t = FSails->Sail(TSailKind::skMizss);
    const TSailField *use = t ? t->FindSailField(QStringLiteral("Use")) : nullptr;
    const QString mark = course == TSYTWCourse::twcDownwind ? QStringLiteral("d") : QStringLiteral("r");
    return Largest(t, static_cast<TMizssRec *>(nullptr), [t](TMizssRec &r, int row) { r.Load(*t, row); },
                   [use, mark](int) { return use && use->AsString().contains(mark, Qt::CaseInsensitive); });
}

// Counts rows over every table whose kind is in the set. A row counts when its Active cell is
// nonzero, and tables without an Active column add nothing.
int TZanDatRecord::Sail_Count(TSailKinds kinds) const {
    int n = 0;
    for (int i = 0; i < FSails->Count(); ++i) {
        const TSailRecord &t = FSails->Sails(i);
        if (!kinds.contains(t.SailKind))
            continue;
        const TDataColumn *active = t.DataSet.FindField(QStringLiteral("Active"));
        for (int row = 0; active && row < t.DataSet.ViewCount(); ++row)
            n += t.DataSet.CellValue(row, active->Index()).toNumber() != 0;
    }
    return n;
}

int TZanDatRecord::Headsail_Count(THeadsailFlying flying, double largerThan) const {
    const TSailRecord *t = FSails->Sail(TSailKind::skJib);
    if (!t)
        return 0;
    const TDataSet &ds = t->DataSet;
    const TDataColumn *active = ds.FindField(QStringLiteral("Active"));
    const TDataColumn *fly = ds.FindField(QStringLiteral("Flying"));
    const TDataColumn *area = ds.FindField(QStringLiteral("SailArea"));
    int n = 0;
    for (int row = 0; active && row < ds.ViewCount(); ++row) {
        if (ds.CellValue(row, active->Index()).toNumber() == 0)
            continue;
        const int kind = fly ? static_cast<int>(ds.CellValue(row, fly->Index()).toNumber()) : 0;
        if (!flying.empty() && !(IsFlyingKind(kind) && flying.contains(static_cast<TFlyingKind>(kind))))
            continue;
        // A missing SailArea column reads as 0, so such rows count only when largerThan is
        // negative.
        if ((area ? ds.CellValue(row, area->Index()).toNumber() : 0) > largerThan)
            ++n;
    }
    return n;
}

double TZanDatRecord::MaxISP() const { return derived::MaxISP(Field_P->AsFloat(), Field_BAS->AsFloat()); }

// Areas are rounded half to even to two decimals. Mizzen_Rc uses the reaching course, and unknown
// kinds return 0 unrounded.
double TZanDatRecord::DefaultSY_SailArea(TSYSailKind kind) const {
    double a = 0;
    switch (kind) {
    case TSYSailKind::syskMain: a = Biggest_Main(); break;
    case TSYSailKind::syskSym: a = Biggest_Sym(); break;
    case TSYSailKind::syskAsym: a = Biggest_Asym(kAllAsymKinds); break;
    case TSYSailKind::syskMizzen: a = Biggest_Mizzen(); break;
    case TSYSailKind::syskMizss: a = Biggest_Mizss(TSYTWCourse::twcDownwind); break;
    case TSYSailKind::syskMizzenRc: a = Biggest_Mizss(TSYTWCourse::twcReaching); break;
    case TSYSailKind::syskUnknown: return 0;
    }
    return numeric::RoundHalfToEven(a, 2);
}

double TZanDatRecord::DefaultSY_SailArea(const QString &fieldName) const {
    return DefaultSY_SailArea(derived::SYSailKindOf(fieldName));
}

void TZanDatRecord::MakeSYSailsTotals() {
    double up = 0, down = 0;
    if (const TInvRecord *uns = FInventory->InvByKind(TInventoryKind::miSYUSails)) {
        const TDataSet &ds = uns->DataSet;
        const TDataColumn *use = ds.FindField(QStringLiteral("Use"));
        const TDataColumn *area = ds.FindField(QStringLiteral("Area"));
        for (int row = 0; row < ds.ViewCount(); ++row) {
            // A null Use cell gives empty text, so that row counts in neither total.
            const QString u = use ? ds.CellValue(row, use->Index()).isNull() ? QString()
                                                                             : ds.CellText(row, use->Index(), false)
                                  : QString();
            const double a = numeric::RoundHalfToEven(area ? ds.CellValue(row, area->Index()).toNumber() : 0, 2);
            // "b" adds the row to both totals. A Use such as "ud" does the same.
            const bool both = u.contains('b', Qt::CaseInsensitive);
            if (u.contains('u', Qt::CaseInsensitive) || both)
                up += a;
            if (u.contains('d', Qt::CaseInsensitive) || both)
                down += a;
        }
    }
    const auto set = [this](const char *name, double v) {
        if (TZanDatField *f = FindDatField(name))
            f->SetAsFloat(v);
    };
    set("SA_Unc_Up", up);
    set("SA_Unc_Dn", down);

    const bool sy = Family() == TCertFamily::famSY;
    // For the SY family a non-null field overrides the default taken from the largest sail.
    // Otherwise the default is always used.
    const auto used = [this, sy](const char *name) {
        const TZanDatField *f = FindDatField(name);
        if (sy && f && !f->IsNull())
            return f->AsFloat();
        return DefaultSY_SailArea(QString::fromLatin1(name));
    };
    // For example, Asym 80, Sym 75 and a largest code-0-set headsail of 60 give 80 for the
    // downwind headsail. Only when all of these are 0 does any headsail serve.
    const double spin = std::max(used("SY_SA_Asym"), used("SY_SA_Sym"));
    double downHeadsail = std::max(Biggest_Headsail(kCode0Set), spin);
    if (downHeadsail == 0)
        downHeadsail = Biggest_Headsail(kAnyHeadsail);
    const double mains = used("SY_SA_Main") + used("SY_SA_Mizzen");
    set("SA_Upwind", Biggest_Jib() + up + mains);
    set("SA_Downwind", down + mains + downHeadsail + std::max(used("SY_SA_Mizzen_Rc"), used("SY_SA_Mizss")));
    // The ballast total is the weight sum that AddToCG accumulates over the ballast inventory.
    TCenterOfGravity ballast;
    if (const TInvRecord *b = FInventory->InvByKind(TInventoryKind::mi_Ballast))
        b->AddToCG(QStringLiteral("Weight"), QStringLiteral("LCG"), QStringLiteral("VCG"), QStringLiteral("TCG"),
                   ballast);
    set("BallastWeightTotal", ballast.sumW);
}

// The reader captures this. Fields that are missing read as 0.
derived::TValueReader TZanDatRecord::FieldReader() const {
    return [this](const char *name) {
        const TZanDatField *f = FindDatField(name);
        return f ? f->AsFloat() : 0.0;
    };
}

double TZanDatRecord::RightingMoment(bool meanOnly) const { return derived::RightingMoment(FieldReader(), meanOnly); }

// A failure yields 0 here, which PIPACalc then stores.
double TZanDatRecord::ProjectedPropellerArea() const {
    try {
        return derived::ProjectedPropellerArea(FieldReader(), Metric());
    } catch (const std::exception &) {
        return 0;
    }
}

TPropellerMeasurement TZanDatRecord::DetectClubProp() const { return derived::DetectClubProp(FieldReader()); }

// The stamp sums the field generation and every table's generation, wrapping if it overflows. Any
// table being edited gives nullopt, so no cached result is trusted then.
std::optional<std::uint64_t> TZanDatRecord::DerivedInputStamp() const {
    std::uint64_t stamp = FieldGeneration();
    const auto add = [&stamp](const TDataSet &ds) {
        if (ds.IsEditing())
            return false;
        stamp += ds.Generation();
        return true;
    };
    for (int i = 0; i < FSails->Count(); ++i)
        if (!add(FSails->Sails(i).DataSet))
            return std::nullopt;
    for (int i = 0; i < FInventory->Count(); ++i)
        if (!add(FInventory->Invs(i).DataSet))
            return std::nullopt;
    return stamp;
}

void TZanDatRecord::RecalculateDerived() {
    // Nothing the pass reads has changed since the last one (the counts only
    // grow, so an equal sum means equal counts): the fields hold its results.
    if (const auto before = DerivedInputStamp();
        before && FDerivedStamp == before && FDerivedPrivate == PublishPrivateData && !Printing())
        return;
    // The stamp is cleared before the pass, so a pass that throws leaves none and the next call
    // runs again. It is taken after the pass so the pass's own writes are included.
    FDerivedStamp.reset();
    RecalculateDerivedPass();
    FDerivedStamp = DerivedInputStamp();
    FDerivedPrivate = PublishPrivateData;
}

void TZanDatRecord::RecalculateDerivedPass() {
    TZanDatField *metric = GetDatField(QStringLiteral("Metric"));
    // A null Metric defaults to 1 before anything reads it.
    if (metric->IsNull())
        metric->SetAsInteger(1);
    // sail areas depend on the rig fields: bring the tables' calculated columns up to date
    for (int i = 0; i < FSails->Count(); ++i)
        FSails->Sails(i).DataSet.RefreshCalcFields();

    TRig rig;
    rig.Load(*this);
    const double im = rig.IM();
    // A zero result clears the field rather than storing 0.
    const auto setOrNull = [this](const char *name, double v) {
        if (TZanDatField *f = FindDatField(name)) {
            if (v == 0)
                f->Clear();
            else
                f->SetAsFloat(v);
        }
    };
    setOrNull("Area_Storm_Jib", 0.05 * im * im);
    setOrNull("Area_Trysail", 0.175 * rig.P * rig.E);
    setOrNull("Area_Heavy_Jib", 0.135 * im * im);
    setOrNull("Storm_Jib_JL", 0.65 * im);

    RecalculateSPN();

    int comforts = 0;
    for (const char *name : {"WHeater", "AirCond", "Desalinator"})
        if (const TZanDatField *f = FindDatField(name); f && f->AsBoolean())
            ++comforts;
    // AC holds the number of comfort options present, capped at 2, and is cleared when there are
    // none.
    if (TZanDatField *ac = FindDatField(QStringLiteral("AC"))) {
        if (comforts == 0)
            ac->Clear();
        else
            ac->SetAsInteger(std::min(comforts, 2));
    }

    // ArtSprit cannot stay set without a positive TPS.
    if (Field_ArtSprit->AsBoolean() && !(Field_TPS->AsFloat() > 0))
        Field_ArtSprit->SetAsBoolean(false);

    if (TZanDatField *irc = FindDatField(QStringLiteral("SailNo_IRC"))) {
        const QString text = derived::SailNoIRC(Field_SailNo->AsString());
        if (text.isEmpty())
            irc->Clear();
        else
            irc->SetAsString(text);
    }
    if (TZanDatField *club = FindDatField(QStringLiteral("ClubProp")))
        club->SetAsBoolean(DetectClubProp() == TPropellerMeasurement::pmClub);
    if (TZanDatField *pipa = FindDatField(QStringLiteral("PIPACalc")))
        pipa->SetAsFloat(ProjectedPropellerArea());
    if (TZanDatField *rm = FindDatField(QStringLiteral("RMCcalc")))
        rm->SetAsFloat(RightingMoment(false));
    // MakeSYSailsTotals runs last, reading the table fields refreshed at the start of the pass.
    MakeDeductibleFields();
    MakeSYSailsTotals();
}

void TZanDatRecord::Greater_Sails_Dimensions(xml::Node element) const {
    // An existing "gsd" element is reused and emptied, so repeated calls replace its contents
    // instead of appending.
    xml::Node gsd = element.firstChildElement("gsd");
    if (gsd.isNull())
        gsd = element.appendChild("gsd");
    while (xml::Node c = gsd.firstChildElement())
        c.remove();
    // Numbers use the invariant format. Areas are first rounded half to even to two decimals, and
    // heights are written with six fixed decimals.
    const auto num = [](double v) { return textformat::FloatToInvariant(v); };
    const auto add = [&gsd, &num](const char *name, double v) { gsd.appendChild(name).setText(num(v)); };
    const auto addMeasured = [&gsd, &num](const char *name, double v, double measured) {
        xml::Node n = gsd.appendChild(name);
        n.setAttribute("measured", num(measured));
        n.setText(num(v));
    };
    const auto area = [&gsd](const char *name, double v) {
        gsd.appendChild(name).setText(textformat::FloatToInvariant(numeric::RoundHalfToEven(v, 2)));
    };

    // the girths of a mainsail or mizzen with their defaults, each with the measured value
    const auto girths = [&](const TMainsailRec &rec, double a, const char *suffix, const char *areaName) {
        const auto n = [suffix](const char *base) { return QByteArray(base) + suffix; };
        // Each girth is written as the value with defaults applied, carrying the raw measured
        // value as an attribute.
        const sailcalc::TMainsailGirths r = rec.WithDefaults();
        addMeasured(n("MGU").constData(), r.MGU, rec.Data.MGU);
        addMeasured(n("MGM").constData(), r.MGM, rec.Data.MGM);
        addMeasured(n("MGT").constData(), r.MGT, rec.Data.MGT);
        addMeasured(n("MGL").constData(), r.MGL, rec.Data.MGL);
        addMeasured(n("HB").constData(), r.HB, rec.Data.HB);
        area(areaName, a);
    };
    TMainsailRec main;
    const double mainArea = Biggest_Main(&main);
    girths(main, mainArea, "", "area_main");
    TMainsailRec mizzen;
    const double mizzenArea = Biggest_Mizzen(&mizzen);
    girths(mizzen, mizzenArea, "Y", "area_mizzen");

    const auto headsail = [&](const TJibRec &j, double a, const char *suffix) {
        const auto n = [suffix](const char *base) { return QByteArray(base) + suffix; };
        add(n("LPG").constData(), j.Data.LPG);
        add(n("JL").constData(), j.Data.JIBLUFF);
        add(n("JGL").constData(), j.Data.JGL);
        add(n("JGM").constData(), j.Data.JGM);
        add(n("JGU").constData(), j.Data.JGU);
        add(n("JGT").constData(), j.Data.JGT);
        add(n("JH").constData(), j.Data.JH);
        gsd.appendChild(n("Battens").constData()).setText(j.Battens ? QStringLiteral("1") : QStringLiteral("0"));
        // An empty suffix selects the jib tag names, and any suffix selects the code 0 names.
        // have_girths is 1 when the girths sum above 0.
        area(*suffix ? "area_code0" : "area_jib", a);
        const double girths = j.Data.JGL + j.Data.JGM + j.Data.JGU + j.Data.JGT + j.Data.JH;
        gsd.appendChild(*suffix ? "have_girths_code0" : "have_girths_jib")
            .setText(girths > 0 ? QStringLiteral("1") : QStringLiteral("0"));
    };
    TJibRec jib;
    const double jibArea = Biggest_Jib(&jib);
    headsail(jib, jibArea, "");
    area("area_quad0", Biggest_Quad(0));
    area("area_quad1", Biggest_Quad(1));

    TSymRec sym;
    const double symArea = Biggest_Sym(&sym);
    add("SL", sym.SL());
    add("SMG", sym.SMG);
    add("SF", sym.SF);
    area("area_sym", symArea);

    TAsymRec asym;
    const double asymArea = Biggest_Asym(&asym, kAllAsymKinds);
    add("ASL", asym.ASL());
    add("AMG", asym.AMG);
    add("ASF", asym.ASF);
    area("area_asym", asymArea);

    TJibRec code0;
    const double code0Area = Biggest_Code0(&code0);
    headsail(code0, code0Area, "0");
    add("J0", code0.Rig.J);
    add("IG0", code0.Rig.IG);
    add("JZ0", code0.Rig.JZ);

    // Girth heights always come from the largest mainsail, which is an empty record when there is
    // no main.
    const TGirthHeights g = main.GirthHeights();
    const auto height = [&gsd](const char *name, double v) {
        gsd.appendChild(name).setText(QString::number(v, 'f', 6));
    };
    height("MGUH", g.MGUh);
    height("MGMH", g.MGMh);
    height("MGTH", g.MGTh);
    height("MGLH", g.MGLh);

    TMizssRec mizss;
    const double mizssArea = Biggest_Mizss(&mizss);
    add("YSD", mizss.YSD);
    add("YSMG", mizss.YSMG);
    add("YSF", mizss.YSF);
    area("area_mizss", mizssArea);
}
