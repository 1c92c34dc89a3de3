// The base of the sail figures: readers, bounds, scale, the value adapter that
// reads a table row, and the class of each sail kind.

#include "sails/sail_geometry.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "core/text_format.h"
#include "record/dat_record.h"
#include "record/sail_inventory.h"

#include <cmath>
#include <limits>

// y is checked too, although the figures always keep it at 0.
bool TSailPoint::IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// ------------------------------------------------------------------ the boat's values

namespace {

double RecordValue(const TZanDatRecord &record, const char *name) {
    // A field missing from the record reads as 0, which the drawings treat as absent (e.g. the FJ
    // != 0 test).
    const TZanDatField *f = record.FindDatField(name);
    return f ? f->AsFloat() : 0.0;
}

} // namespace

TSailBoat SailBoatOf(const TZanDatRecord &record) {
    TSailBoat b;
    TRig rig;
    // IM comes from the rig loaded from the record, not from a field of its own.
    rig.Load(record);
    b.J = RecordValue(record, "J");
    b.IM = rig.IM();
    b.ISP = RecordValue(record, "ISP");
    b.BAS = RecordValue(record, "BAS");
    b.E = RecordValue(record, "E");
    b.P = RecordValue(record, "P");
    b.TPS = RecordValue(record, "TPS");
    b.SFJ = RecordValue(record, "SFJ");
    b.EY = RecordValue(record, "EY");
    b.PY = RecordValue(record, "PY");
    b.BASY = RecordValue(record, "BASY");
    b.IY = RecordValue(record, "IY");
    return b;
}

// ------------------------------------------------------------------ TCustomSail

TCustomSail::TCustomSail(const TSailBoat &boat, bool active)
    : Active(active), BASY(boat.BASY), EY(boat.EY), PY(boat.PY), IY(boat.IY), FJ(boat.J), FIM(boat.IM),
      FISP(boat.ISP), FP(boat.P), FE(boat.E), FBAS(boat.BAS), FTPS(boat.TPS), FSFJ(boat.SFJ) {}

double TCustomSail::TPS() const {
    const double j = J();
    // TPS is never below J: J = 4 and FTPS = 3 give 4.
    return FTPS > j ? FTPS : j;
}

QString TCustomSail::ClassName() const {
    const TSailClass *c = SailClassOf(SailKind());
    return c ? QString::fromLatin1(c->Name) : QString();
}

// "TJib" becomes "Jib" and then "jib". An unknown kind has an empty class name and gives an empty
// string.
QString TCustomSail::SvgName() const { return ClassName().mid(1).toLower(); }

// The base class defines no points, so every index gives the sentinel.
TSailPoint TCustomSail::GetVector(int) const { return Sentinel(); }

TSailPoint TCustomSail::MaxVector() const {
    // While a drawing runs, the cached bounds are returned instead of walking the points for each
    // projection.
    if (FDrawCache)
        return FDrawCache->max;
    // The walk goes by the class's own count of points rather than stopping at the
    // first x beyond 99999, so an absurd point cannot cut the walk short.
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The walk starts at -infinity, so the first point with a greater x or z replaces it;
    // comparisons with NaN are false, so a NaN coordinate never does. With no points the bounds
    // stay infinite and Scale falls back to 1.
    TSailPoint m{-inf, 0, -inf};
    for (int i = 0; i < PointCount(); ++i) {
        const TSailPoint p = GetVector(i);
        if (p.x > m.x)
            m.x = p.x;
        if (p.z > m.z)
            m.z = p.z;
    }
    return m;
}

TSailPoint TCustomSail::MinVector() const {
    if (FDrawCache)
        return FDrawCache->min;
    constexpr double inf = std::numeric_limits<double>::infinity();
    TSailPoint m{inf, 0, inf};
    for (int i = 0; i < PointCount(); ++i) {
        const TSailPoint p = GetVector(i);
        if (p.x < m.x)
            m.x = p.x;
        if (p.z < m.z)
            m.z = p.z;
    }
    return m;
}

double TCustomSail::Scale() const {
    if (FDrawCache)
        return FDrawCache->scale;
    // Whatever cannot be computed (no finite bounds, a span of nothing) gives 1.
    const double spanX = MaxX() - MinX() + 1;
    const double spanY = MaxY() - MinY() + 1;
    if (!std::isfinite(spanX) || !std::isfinite(spanY) || spanX == 0 || spanY == 0)
        return 1;
    const double sx = (DrawRect.width() - 2.0 * Drawing_Margin) / spanX;
    const double sy = (DrawRect.height() - 2.0 * Drawing_Margin) / spanY;
    // A NaN sx is returned as is and ends as 1 below. Only a NaN sy leaves sx, because std::min
    // would depend on argument order.
    const double s = (std::isnan(sx) || std::isnan(sy)) ? sx : std::min(sx, sy);
    return std::isfinite(s) ? s : 1;
}

void TCustomSail::CheckProjection() const {
    if (Projection != TSailProjection::pOrthoXZ)
        throw ERavError(QStringLiteral("projection not supported"));
}

double TCustomSail::Pixel(double v) { return numeric::RoundHalfToEven(v, 0); }

std::vector<std::pair<QString, double>> TCustomSail::Dimensions() const { return {}; }

// Checking stops at the first bad value. NaN gets its own message; infinities and magnitudes above
// 99999 fail the range test, while exactly 99999 passes.
void TCustomSail::CheckDimensions() const {
    for (const auto &[name, value] : Dimensions()) {
        if (std::isnan(value))
            throw ERavError(QStringLiteral("Sail dimension %1 is not a number").arg(name));
        if (!std::isfinite(value) || std::fabs(value) > kSailLengthLimit)
            throw ERavError(QStringLiteral("Sail dimension %1 = %2 is out of range (at most %3)")
                                .arg(name, textformat::FloatToInvariant(value),
                                     textformat::FloatToInvariant(kSailLengthLimit)));
    }
}

// ------------------------------------------------------------------ classes and creation

namespace {

template <class TSail, class TRec>
std::unique_ptr<TCustomSail> Make(const TSailRecord &table) {
    const TZanDatRecord *record = table.DatRecord();
    // Without a boat record every rig value is 0, so the rig checks in the drawings skip the rig.
    const TSailBoat boat = record ? SailBoatOf(*record) : TSailBoat{};
    TRec rec;
    if constexpr (std::is_same_v<TRec, TSymRec> || std::is_same_v<TRec, TAsymRec>)
        rec.Load(table, false);   // as measured: the sail applies the defaults itself
    else
        rec.Load(table);
    return std::make_unique<TSail>(boat, rec, table.Active());
}

// In the order of TSailKind, skUnknown left out.
const TSailClass kSailClasses[] = {
    {TSailKind::skMain, "TMainsail", &Make<TMainsail, TMainsailRec>},
    {TSailKind::skJib, "TJib", &Make<TJib, TJibRec>},
    {TSailKind::skSym, "TSymSpin", &Make<TSymSpin, TSymRec>},
    {TSailKind::skAsym, "TAsymSpin", &Make<TAsymSpin, TAsymRec>},
    {TSailKind::skQuad, "TQuadSail", &Make<TQuadSail, TQuadRec>},
    {TSailKind::skMizzen, "TMizzen", &Make<TMizzen, TMainsailRec>},
    {TSailKind::skMizss, "TMizzenStaysail", &Make<TMizzenStaysail, TMizssRec>},
};

} // namespace

// A linear search over the table. skUnknown has no entry and yields nullptr.
const TSailClass *SailClassOf(TSailKind kind) {
    for (const TSailClass &c : kSailClasses)
        if (c.Kind == kind)
            return &c;
    return nullptr;
}

const TSailClass *SailClassOf(const TSailRecord &table) { return SailClassOf(table.SailKind); }

std::unique_ptr<TCustomSail> CreateSail(const TSailRecord &table) {
    const TSailClass *c = SailClassOf(table);
    // An unknown kind gives nullptr instead of throwing.
    return c ? c->Create(table) : nullptr;
}

std::unique_ptr<TCustomSail> CreateSail(const TSailRecord &table, int row) {
    if (row < 0 || row >= table.DataSet.ViewCount())
        throw ERavError(QStringLiteral("%1 table has no row %2").arg(table.SailName).arg(row + 1));
    // The row read stays in force until return, so the inner CreateSail builds the sail from this
    // row.
    TRowRead read(table.DataSet, row);
    return CreateSail(table);
}

std::vector<TSailPoint> TCustomSail::Outline() const {
    std::vector<TSailPoint> out;
    // Consecutive duplicates are dropped, and then any trailing points equal to the first: A, A,
    // B, C, A becomes A, B, C.
    for (const TSailPoint &p : OutlineVertices())
        if (out.empty() || !(p == out.back()))
            out.push_back(p);
    // size > 1 keeps a lone point instead of emptying the outline.
    while (out.size() > 1 && out.back() == out.front())
        out.pop_back();
    return out;
}
