/*
 * Keeps a station's ordered list of owned points together with its X, side ID and label. From them
 * it derives cached bounds, the clip point and the special points (deep, sheer, poke, floater)
 * that drawing and area code query. Changes to the points, X or side ID call SetDirty, which marks
 * the bounds stale and tells the owner. Bound then recomputes the bounds and the clip point
 * lazily, while BoundsOnly recomputes only the bounds and leaves the clip search pending.
 * Structural edits also clear the double-back mark and report an area change, and the transforms
 * plan and check every new coordinate before storing any.
 */
#include "offset/offset_station.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double Deg = std::numbers::pi / 180.0;

// Direction of the segment from a to b in the Y–Z plane, degrees: atan2(ΔY, ΔZ).
double Direction(const TStationPoint *a, const TStationPoint *b) {
    // Z is the first atan2 argument's base, so a segment going straight up in Z has direction 0°
    // and one going outward in Y at constant Z has 90°.
    return std::atan2(b->Y() - a->Y(), b->Z() - a->Z()) / Deg;
}

// An angle atan(slope) in degrees within [0, 360).
double SlopeAngle(double slope) {
    // atan gives (−90°, 90°), and negative results are moved up by 360: a slope of −1 gives 315, a
    // slope of 1 gives 45.
    double a = std::atan(slope) / Deg;
    if (a < 0)
        a += 360.0;
    return a;
}
} // namespace

const char *const StationIDName[4] = {"Undefined", "Port", "Starboard", "Both"};
const char *const StationLabelName[5] = {"None", "Freeboard Forward", "Freeboard Aft", "Propeller Shaft Exit",
                                         "Propeller Hub"};

// Labels outside 0..4 can still be stored, since SetSLabel accepts any 16-bit value; they are
// shown as "?".
QString StationLabelToStr(int ALabel) {
    if (ALabel < 0 || ALabel > 4)
        return QStringLiteral("?");
    return QString::fromLatin1(StationLabelName[ALabel]);
}

QString StationIDToStr(int ASID) {
    if (ASID < 0 || ASID > 3)
        return QStringLiteral("?");
    return QString::fromLatin1(StationIDName[ASID]);
}

TStation::TStation(TStationOwner *AOwner) : FOwner(AOwner) {}
TStation::~TStation() = default;

// KeepDerived lets a move between owners keep the cached bounds and clip point; otherwise the
// station is dirtied and the new owner notified.
void TStation::SetOwner(TStationOwner *AOwner, bool KeepDerived) {
    FOwner = AOwner;
    if (!KeepDerived)
        SetDirty();
}

// ---------------------------------------------------------------- points

int TStation::IndexOf(const TStationPoint *APoint) const {
    for (size_t i = 0; i < FPoints.size(); ++i)
        if (FPoints[i].get() == APoint)
            return static_cast<int>(i);
    return -1;
}

// The common tail of every edit that adds, removes or reorders points: the double-back mark, the
// bounds and the area all depend on which points are present.
void TStation::Structural() {
    ClearDoubleBack();
    SetDirty();
    AreaChanged();
}

TStationPoint *TStation::Add(std::unique_ptr<TStationPoint> APoint) {
    return Insert(Count(), std::move(APoint));
}

// A null point is ignored and returns nullptr. The index is clamped, so −5 inserts at the front
// and any index past the end appends.
TStationPoint *TStation::Insert(int AIndex, std::unique_ptr<TStationPoint> APoint) {
    if (!APoint)
        return nullptr;
    AIndex = std::clamp(AIndex, 0, Count());
    APoint->FOwner = this;
    TStationPoint *p = APoint.get();
    FPoints.insert(FPoints.begin() + AIndex, std::move(APoint));
    Structural();
    return p;
}

// Returns ownership of the point to the caller with its owner cleared; a point not in this station
// gives nullptr and changes nothing.
std::unique_ptr<TStationPoint> TStation::Extract(TStationPoint *APoint) {
    const int i = IndexOf(APoint);
    if (i < 0)
        return nullptr;
    auto p = std::move(FPoints[static_cast<size_t>(i)]);
    FPoints.erase(FPoints.begin() + i);
    p->FOwner = nullptr;
    Structural();
    return p;
}

// Returns the index the point had, or −1 when it is not in this station, in which case nothing is
// deleted.
int TStation::Remove(TStationPoint *APoint) {
    const int i = IndexOf(APoint);
    if (i >= 0)
        Delete(i);
    return i;
}

void TStation::Delete(int AIndex) {
    if (AIndex < 0 || AIndex >= Count())
        throw EOffsetError(QStringLiteral("Point index %1 out of bounds (%2 points)").arg(AIndex).arg(Count()));
    FPoints.erase(FPoints.begin() + AIndex);
    Structural();
}

void TStation::Move(int CurIndex, int NewIndex) {
    if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count())
        throw EOffsetError(QStringLiteral("Point index %1 out of bounds (%2 points)")
                               .arg(CurIndex < 0 || CurIndex >= Count() ? CurIndex : NewIndex)
                               .arg(Count()));
    if (CurIndex == NewIndex)
        return;
    auto p = std::move(FPoints[static_cast<size_t>(CurIndex)]);
    FPoints.erase(FPoints.begin() + CurIndex);
    FPoints.insert(FPoints.begin() + NewIndex, std::move(p));
    // A move only reorders points, so it marks the bounds dirty but leaves the double-back mark
    // and the area notice to the caller.
    SetDirty();
}

void TStation::Clear() {
    FPoints.clear();
    Structural();
}

TStationPoint *TStation::CreatePoint(double AY, double AZ) {
    auto p = std::make_unique<TStationPoint>();
    p->SetY(AY);
    p->SetZ(AZ);
    return Add(std::move(p));
}

// Coordinates and codes are copied straight into the new points, bypassing the setters, since the
// source values are already rounded. The ignore-double-back and modified flags are not copied. A
// copy onto itself is skipped, because Clear would otherwise empty the source first.
void TStation::CopyFrom(const TStation &Source) {
    if (&Source == this)
        return;
    Clear();
    SetX(Source.X());
    SetSID(Source.SID());
    SetSLabel(Source.SLabel());
    for (const auto &sp : Source.FPoints) {
        auto p = std::make_unique<TStationPoint>();
        p->FCoord[0] = sp->FCoord[0];
        p->FCoord[1] = sp->FCoord[1];
        p->FCode = sp->FCode;
        Add(std::move(p));
    }
}

// The new station comes from the owner's factory, so an ownerless station cannot be copied and
// gives nullptr.
TStation *TStation::CreateCopy() const {
    if (!FOwner)
        return nullptr;
    TStation *s = FOwner->CreateStation(FX, FSID);
    if (s)
        s->CopyFrom(*this);
    return s;
}

// ---------------------------------------------------------------- station data

geometry::TVector TStation::Zero() const {
    return FOwner ? FOwner->Zero() : geometry::MakeVector3D(0, 0, 0);
}

// X is rounded and checked like a point coordinate, and an unchanged rounded value sends no
// notices.
void TStation::SetX(double AValue) {
    const double v = RoundCoordinate(AValue, "X");
    if (v == FX)
        return;
    FX = v;
    AreaChanged();
    SetDirty();
}

void TStation::SetSID(int AValue) {
    if (AValue < 0 || AValue > 3)
        throw EOffsetError(QStringLiteral("unknown SID \"%1\"").arg(AValue));
    if (FSID == AValue)
        return;
    FSID = static_cast<std::uint16_t>(AValue);
    SetDirty();
}

// The label is stored without dirtying the station, because no bound or clip rule shown here reads
// it.
void TStation::SetSLabel(int AValue) {
    if (AValue < 0 || AValue > 0xFFFF)
        throw EOffsetError(QStringLiteral("unknown station label \"%1\"").arg(AValue));
    FSLabel = static_cast<std::uint16_t>(AValue);
}

// A dirty station recomputes both the bounds and the clip point on the next Bound, so a pending
// clip search is dropped as already covered.
void TStation::SetDirty() {
    FDirty = true;
    FClipPending = false;
    HXTClipIndex = -1;
    if (FOwner)
        FOwner->StationChanged(this);
}

QColor TStation::Color() const {
    // Overlayed owners get the lighter shade of each side colour; an undefined side is grey either
    // way.
    const bool light = FOwner && FOwner->Overlayed();
    switch (FSID) {
    case 1: return light ? QColor(255, 200, 200) : QColor(255, 0, 0);
    case 2: return light ? QColor(210, 255, 210) : QColor(0, 255, 0);
    case 3: return light ? QColor(0, 255, 255) : QColor(0, 0, 255);
    default: return QColor(128, 128, 128);
    }
}

QString TStation::Hint() const {
    const int index = FOwner ? FOwner->StationIndex(this) + 1 : 0;
    return QString::asprintf("X=%.0f, Station=%d, %s, %s (%d)", FX, index, qUtf8Printable(StationIDToStr(FSID)),
                             qUtf8Printable(StationLabelToStr(FSLabel)), static_cast<int>(FSLabel));
}

// The picture is loaded into a local image first, so a file that cannot be read throws and leaves
// the previous picture and file name in place.
void TOffsetBackground::SetFilename(const QString &AFilename) {
    QImage picture;
    if (!picture.load(AFilename))
        throw EFileError(QStringLiteral("%1: not a picture that can be read").arg(AFilename));
    FGraphic = std::move(picture);
    FFilename = AFilename;
}

// The new background replaces the old one only after SetFilename succeeds.
void TStation::Loadbackground(const QString &AFilename) {
    auto b = std::make_unique<TOffsetBackground>();
    b->SetFilename(AFilename);
    FBackground = std::move(b);
}

// ---------------------------------------------------------------- bounds

double TStation::FileFloaterY() const { return FOwner ? FOwner->FloaterY() : Inf; }
// Without an owner FileFloaterY is infinite, so the station has no floater and the comparisons
// against it let every point through.
bool TStation::HasFileFloater() const { return std::isfinite(FileFloaterY()); }

// Z bounds include poke points, while ActualMinY and ActualMinZ leave them out. FloaterY is the
// smallest Y of the first separation point and every point listed after it. With no points the
// maxima stay −∞ and the minima +∞.
void TStation::ComputeBounds() const {
    TBounds b;
    b[bMaxZ] = b[bMaxY] = -Inf;
    b[bMinZ] = b[bMinY] = b[bActualMinY] = b[bActualMinZ] = b[bFloaterY] = Inf;
    const bool floater = FOwner && FOwner->IsFloater();
    bool separated = false;
    for (const auto &p : FPoints) {
        b[bMaxZ] = std::max(b[bMaxZ], p->Z());
        b[bMinZ] = std::min(b[bMinZ], p->Z());
        if (!p->IsPoke()) {
            b[bActualMinY] = std::min(b[bActualMinY], p->Y());
            b[bActualMinZ] = std::min(b[bActualMinZ], p->Z());
        }
        if (!floater) {
            b[bMaxY] = std::max(b[bMaxY], p->Y());
            b[bMinY] = std::min(b[bMinY], p->Y());
        } else {
            // A floater is drawn on either side: starboard stations count mirrored.
            if (FSID != 1) {
                b[bMaxY] = std::max(b[bMaxY], -p->Y());
                b[bMinY] = std::min(b[bMinY], -p->Y());
            }
            if (FSID != 2) {
                b[bMaxY] = std::max(b[bMaxY], p->Y());
                b[bMinY] = std::min(b[bMinY], p->Y());
            }
        }
        if (p->IsSeparation())
            separated = true;
        if (separated)
            b[bFloaterY] = std::min(b[bFloaterY], p->Y());
    }
    FBounds = b;
}

// Refreshes only the bounds and flags the clip search as pending. FindClipPoint calls this for an
// ownerless station, so it must not start a clip search itself.
const TStation::TBounds &TStation::BoundsOnly() const {
    if (FDirty) {
        ComputeBounds();
        FDirty = false;
        FClipPending = true;
    }
    return FBounds;
}

void TStation::RecalcBounds() {
    ComputeBounds();
    FDirty = false;
    FClipPending = false;
    FindClipPoint();
}

// The const accessor updates caches through a cast: a dirty station gets bounds and clip point
// together, and a station whose bounds came from BoundsOnly gets only the pending clip search.
double TStation::Bound(TBound ABound) const {
    auto *self = const_cast<TStation *>(this);
    if (FDirty) {
        self->RecalcBounds();
    } else if (FClipPending) {
        FClipPending = false;
        self->FindClipPoint();
    }
    return FBounds[ABound];
}

// ---------------------------------------------------------------- special points

int TStation::DeepIndex() const {
    // The deep point is the lowest point, in list order, that is neither a poke nor code 3; −1
    // when every point is one of those.
    for (int i = 0; i < Count(); ++i)
        if (!Point(i)->IsPoke() && Point(i)->Code() != 3)
            return i;
    return -1;
}

int TStation::FirstPokeFrom(int AFrom) const {
    for (int i = std::max(AFrom, 0); i < Count(); ++i)
        if (Point(i)->IsPoke())
            return i;
    return -1;
}

// Looks from the top down for a sheer code and falls back to the last point.
TStationPoint *TStation::SheerPoint() const {
    for (int i = Count() - 1; i >= 0; --i)
        if (Point(i)->IsSheer())
            return Point(i);
    return Last();
}

TStationPoint *TStation::DeepPoint() const {
    const int i = DeepIndex();
    return i < 0 ? nullptr : Point(i);
}

// The search starts at index 1 because a poke only counts when the point before it is not code 3.
TStationPoint *TStation::PokePoint() const {
    for (int i = 1; i < Count(); ++i)
        if (Point(i)->IsPoke() && Point(i - 1)->Code() != 3)
            return Point(i);
    return nullptr;
}

// The point just under the first poke above the bottom point, unless that point is code 3.
TStationPoint *TStation::TopAppendagePoint() const {
    const int i = FirstPokeFrom(1);
    if (i < 1 || Point(i - 1)->Code() == 3)
        return nullptr;
    return Point(i - 1);
}

// Takes the point after the first poke and steps over one code-3 point. With points coded 0, 2, 3,
// 0 it returns index 3.
TStationPoint *TStation::BeforePokePoint() const {
    if (Count() == 0 || Last()->IsPoke())
        return nullptr;
    const int i = FirstPokeFrom(0);
    if (i < 0)
        return nullptr;
    int j = i + 1;
    if (j < Count() && Point(j)->Code() == 3)
        ++j;
    return j < Count() ? Point(j) : nullptr;
}

TStationPoint *TStation::DeepNoPokePoint() const { return PokePoint() ? nullptr : DeepPoint(); }

TStationPoint *TStation::DeepPokePoint() const { return TopAppendagePoint() ? DeepPoint() : nullptr; }

TStationPoint *TStation::HullProfilePoint() const {
    if (Count() == 0 || Last()->IsPoke())
        return nullptr;
    TStationPoint *r;
    // Bound is called only for its side effect of bringing ClipPointIndex up to date.
    Bound(bMaxZ); // the clip point index is current
    if (ClipPointIndex >= 0) {
        r = ClipPoint();
    } else {
        // Walks down while the point below is not a poke, stopping at the point just above the
        // highest poke. With no poke at all it reaches 0 and the deep point is used instead.
        int i = Count() - 1;
        while (i > 0 && !Point(i - 1)->IsPoke())
            --i;
        r = i == 0 ? DeepPoint() : Point(i);
    }
    return r && !r->IsPoke() ? r : nullptr;
}

TStationPoint *TStation::ClipPoint() const {
    Bound(bMaxZ);
    if (ClipPointIndex < 0 || ClipPointIndex >= Count())
        return nullptr;
    // A clip at index 1 above a code-3 bottom point is not reported.
    if (Point(0)->Code() == 3 && ClipPointIndex == 1)
        return nullptr;
    return Point(ClipPointIndex);
}

// The topmost non-poke point inboard of the floater line; with no floater every non-poke point
// qualifies.
TStationPoint *TStation::TopPoint() const {
    const double fy = FileFloaterY();
    for (int i = Count() - 1; i >= 0; --i)
        if (!Point(i)->IsPoke() && Point(i)->Y() < fy)
            return Point(i);
    return nullptr;
}

TStationPoint *TStation::SeparationPoint() const {
    for (int i = Count() - 1; i >= 0; --i)
        if (Point(i)->IsSeparation())
            return Point(i);
    return nullptr;
}

// Codes 2 and 3 never count. A catamaran takes every remaining point, while other files only take
// points at or outboard of the floater line. Ties on Z keep the earliest point.
TStationPoint *TStation::FloaterBottom() const {
    const double fy = FileFloaterY();
    const bool all = FOwner && FOwner->Catamaran();
    TStationPoint *r = nullptr;
    for (const auto &p : FPoints)
        if (p->Code() != 2 && p->Code() != 3 && (all || p->Y() >= fy) && (!r || p->Z() < r->Z()))
            r = p.get();
    return r;
}

TStationPoint *TStation::FloaterTop() const {
    const double fy = FileFloaterY();
    TStationPoint *r = nullptr;
    for (const auto &p : FPoints)
        if (p->Code() != 2 && p->Code() != 3 && p->Y() >= fy && (!r || p->Z() > r->Z()))
            r = p.get();
    return r;
}

TStationPoint *TStation::DoubleBack() {
    const int i = DetectDoubleBack(false);
    return i < 0 ? nullptr : Point(i);
}

// ---------------------------------------------------------------- ordering and search

void TStation::Sort() {
    // A stable sort keeps points of equal Z in their previous order, which keeps stacked points
    // such as a poke and its neighbour together.
    std::stable_sort(FPoints.begin(), FPoints.end(), [](const auto &a, const auto &b) { return a->Z() < b->Z(); });
    SetDirty();
}

// Builds a path greedily from the first point, each time taking the nearest remaining point in the
// Y–Z plane; on equal distances the earliest one wins. Two or fewer points already form such a
// path.
void TStation::SortClosestNeighbour() {
    if (Count() <= 2)
        return;
    std::vector<std::unique_ptr<TStationPoint>> rest = std::move(FPoints);
    FPoints.clear();
    FPoints.push_back(std::move(rest.front()));
    rest.erase(rest.begin());
    while (!rest.empty()) {
        const TStationPoint *tail = FPoints.back().get();
        size_t best = 0;
        double bestDist = Inf;
        for (size_t i = 0; i < rest.size(); ++i) {
            const double d = std::hypot(rest[i]->Y() - tail->Y(), rest[i]->Z() - tail->Z());
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        FPoints.push_back(std::move(rest[best]));
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(best));
    }
    Structural();
}

// A point lower than its predecessor moves down past every point above it in Z; otherwise it moves
// up past every following point below it. Points of equal Z are not passed, and Move ignores j ==
// i.
void TStation::Place(TStationPoint *APoint) {
    int i = IndexOf(APoint);
    if (i < 0)
        return;
    if (i > 0 && Point(i - 1)->Z() > APoint->Z()) {
        int j = i;
        while (j > 0 && Point(j - 1)->Z() > APoint->Z())
            --j;
        Move(i, j);
    } else {
        int j = i;
        while (j + 1 < Count() && Point(j + 1)->Z() < APoint->Z())
            ++j;
        Move(i, j);
    }
}

// Matches within 2 file units in the Y–Z plane and skips pokes; the first match in list order
// wins.
TStationPoint *TStation::FindPoint(double AY, double AZ) const {
    for (const auto &p : FPoints)
        if (!p->IsPoke() && std::hypot(p->Y() - AY, p->Z() - AZ) < 2.0)
            return p.get();
    return nullptr;
}

// Uses each point's SPRect from its last drawing, so a point never drawn has an empty rectangle
// and is not found.
TStationPoint *TStation::FindPointByCoord(int px, int py) const {
    for (const auto &p : FPoints)
        if (p->SPRect.contains(px, py))
            return p.get();
    return nullptr;
}

// ---------------------------------------------------------------- measures

double TStation::WaterlineZ() const {
    double xf = 0, zf = 0, xa = 0, za = 0;
    // Without an owner or an owner waterline, the waterline is Z = 0 from X = 0 to the owner's
    // largest X.
    if (!FOwner || !FOwner->CalcProfWaterline(xf, zf, xa, za)) {
        xf = zf = za = 0;
        xa = FOwner ? FOwner->MaxX() : 0.0;
    }
    if (xa == xf)
        return (zf + za) / 2.0;
    // Linear in X between the forward and aft ends: with xf = 0, zf = 100, xa = 1000, za = 200 and
    // X = 250 the waterline is at 125.
    return zf + (za - zf) * (FX - xf) / (xa - xf);
}

double TStation::GetArea(bool Clipped) {
    const double wl = WaterlineZ();
    double limit = MinZ();
    if (Clipped)
        if (const TStationPoint *c = ClipPoint())
            limit = c->Z();
    double area = 0.0;
    for (int i = 1; i < Count(); ++i) {
        const TStationPoint *prev = Point(i - 1), *cur = Point(i);
        // Pokes, flat segments, segments not above the limit and segments starting above the
        // waterline add nothing. The negated comparison also skips a NaN Z.
        if (prev->IsPoke() || cur->IsPoke() || prev->Z() == cur->Z() || !(cur->Z() > limit) || prev->Z() > wl)
            continue;
        const double upper = std::min(cur->Z(), wl);
        // A segment starting exactly at the waterline ends the sum, since every later segment
        // would lie above it.
        if (upper == prev->Z())
            break;
        const double yUpper = prev->Y() + (cur->Y() - prev->Y()) * (upper - prev->Z()) / (cur->Z() - prev->Z());
        // Trapezoid of the half-breadths over the wetted height: prev (Y 100, Z 0), cur (Y 200, Z
        // 100) with the waterline at 50 gives yUpper 150 and adds (100 + 150) × 50 / 2 = 6250.
        area += (prev->Y() + yUpper) * (upper - prev->Z()) / 2.0;
    }
    FArea = area;
    return area;
}

double TStation::InterpolateY(double AZ) const {
    const int d = DeepIndex();
    // Heights below the deep point or above the top give MissingY; only the first segment from
    // below that spans AZ is used.
    if (d < 0 || AZ > MaxZ() || AZ < Point(d)->Z())
        return MissingY;
    if (AZ == Point(d)->Z())
        return Point(d)->Y();
    if (AZ == Last()->Z())
        return Last()->Y();
    for (int i = d + 1; i < Count(); ++i) {
        const TStationPoint *prev = Point(i - 1), *cur = Point(i);
        if (prev->IsPoke() || cur->IsPoke())
            continue;
        if (prev->Z() == AZ)
            return prev->Y();
        if (prev->Z() < AZ && AZ < cur->Z())
            return prev->Y() + (cur->Y() - prev->Y()) * (AZ - prev->Z()) / (cur->Z() - prev->Z());
    }
    return MissingY;
}

// Collects every crossing of the height AZ by the hull line, from the deep point up, plus the
// closing segment from the last point back to the separation point. The codes then pick one
// crossing: with crossings 50, 800, 1200 and a floater line at 600, canoe gives 50, inner 800 and
// outer 1200.
TY3 TStation::InterpolateYMu(TMuPart mu, double AZ) const {
    TY3 r = TY3::Create(mu);
    r.X = FX;
    r.Z = AZ;
    const int d = DeepIndex();
    if (d < 0 || AZ < MinZ() || AZ > MaxZ())
        return r;
    std::vector<double> c;
    auto cross = [&](const TStationPoint *a, const TStationPoint *b) {
        const TStationPoint *lo = a->Z() <= b->Z() ? a : b, *hi = lo == a ? b : a;
        // The lower end is excluded and the upper end included, so a point exactly at AZ on a
        // rising chain is counted once, not twice.
        if (lo->Z() < AZ && hi->Z() >= AZ)
            c.push_back(lo->Y() + (hi->Y() - lo->Y()) * (AZ - lo->Z()) / (hi->Z() - lo->Z()));
    };
    for (int i = d + 1; i < Count(); ++i) {
        const TStationPoint *a = Point(i - 1), *b = Point(i);
        // Segments touching a poke or a separation point are left out; the separation point only
        // closes the shape through the segment added after the loop.
        if (a->IsPoke() || b->IsPoke() || a->IsSeparation() || b->IsSeparation())
            continue;
        cross(a, b);
    }
    if (const TStationPoint *sep = SeparationPoint(); sep && sep != Last())
        cross(Last(), sep);
    const size_t n = c.size();
    const bool floater = HasFileFloater();
    const double fy = FileFloaterY();
    switch (mu) {
    case TMuPart::mCanoe:
        if (floater && (n == 1 || n > 2) && c[0] < fy)
            r.Y = c[0];
        break;
    case TMuPart::mInner:
        if (n > 1 && (!floater || c[n - 2] >= fy))
            r.Y = c[n - 2];
        break;
    case TMuPart::mOuter:
        if (n > 0 && (!floater || c[n - 1] >= fy))
            r.Y = c[n - 1];
        break;
    }
    return r;
}

// Walks from the top down to the first segment whose Y span holds AY, stopping at the first poke.
// A segment of constant Y gives its upper Z, and anything not found gives ActualMinZ.
double TStation::CanoeZAt(double AY) const {
    if (Count() == 0)
        return ActualMinZ();
    if (AY > MaxY() || Last()->IsPoke())
        return ActualMinZ();
    for (int i = Count() - 1; i > 0; --i) {
        const TStationPoint *upper = Point(i), *lower = Point(i - 1);
        if (lower->IsPoke())
            break;
        const double y0 = std::min(upper->Y(), lower->Y()), y1 = std::max(upper->Y(), lower->Y());
        if (AY < y0 || AY > y1)
            continue;
        if (upper->Y() == lower->Y())
            return upper->Z();
        return lower->Z() + (upper->Z() - lower->Z()) * (AY - lower->Y()) / (upper->Y() - lower->Y());
    }
    return ActualMinZ();
}

// ---------------------------------------------------------------- transforms

namespace {
// New coordinates for every point, checked before any is stored, so that a
// transform that would leave the usable range changes nothing.
struct TPlanned {
    std::vector<std::pair<double, double>> YZ;
    double X = 0;
};

// The rounding calls are made only for their range check; their results are discarded and the
// setters round again when storing.
void Check(const TPlanned &plan) {
    RoundCoordinate(plan.X, "X");
    for (const auto &[y, z] : plan.YZ) {
        RoundCoordinate(y, "Y");
        RoundCoordinate(z, "Z");
    }
}
} // namespace

// A port station (SID 1) moves Y the opposite way, so DY shifts both sides of the hull the same
// way in the drawing.
void TStation::Shift(double DY, double DZ, double DX) {
    TPlanned plan;
    plan.X = FX + DX;
    for (const auto &p : FPoints)
        plan.YZ.emplace_back(FSID == 1 ? p->Y() - DY : p->Y() + DY, p->Z() + DZ);
    Check(plan);
    for (int i = 0; i < Count(); ++i) {
        Point(i)->SetY(plan.YZ[static_cast<size_t>(i)].first);
        Point(i)->SetZ(plan.YZ[static_cast<size_t>(i)].second);
    }
    SetX(plan.X);
}

void TStation::ScaleTo(double DY, double DZ, double DX) {
    // A zero factor on any axis makes the whole call do nothing, rather than collapsing the
    // station.
    if (DY == 0 || DZ == 0 || DX == 0)
        return;
    TPlanned plan;
    plan.X = FX * DX;
    for (const auto &p : FPoints)
        plan.YZ.emplace_back(p->Y() * DY, p->Z() * DZ);
    Check(plan);
    for (int i = 0; i < Count(); ++i) {
        Point(i)->SetY(plan.YZ[static_cast<size_t>(i)].first);
        Point(i)->SetZ(plan.YZ[static_cast<size_t>(i)].second);
    }
    SetX(plan.X);
}

void TStation::Heel(double AAngle, double Y0, double Z0) {
    // The angle is reversed on a port station so that both sides heel the same way.
    const double a = FSID == 1 ? -AAngle : AAngle;
    TPlanned plan;
    plan.X = FX;
    for (const auto &p : FPoints) {
        double y, z;
        p->HeeledTo(a, Y0, Z0, y, z);
        plan.YZ.emplace_back(y, z);
    }
    Check(plan);
    for (int i = 0; i < Count(); ++i) {
        Point(i)->SetY(plan.YZ[static_cast<size_t>(i)].first);
        Point(i)->SetZ(plan.YZ[static_cast<size_t>(i)].second);
    }
}

double TStation::Pitch(double AAngle, double X0, double Z0) {
    // Every new height is checked before the first one is stored.
    for (const auto &p : FPoints) {
        const double r = std::hypot(FX - X0, p->Z() - Z0);
        const double t = std::atan2(p->Z() - Z0, FX - X0) + AAngle * Deg;
        RoundCoordinate(Z0 + r * std::sin(t), "Z");
    }
    double worst = 0.0;
    // Returns the largest X drift among the points; an empty station returns 0.
    for (const auto &p : FPoints)
        worst = std::max(worst, p->Pitch(AAngle, X0, Z0));
    return worst;
}

void TStation::ConvertToMetric() {
    TPlanned plan;
    plan.X = FX * 3.048;
    for (const auto &p : FPoints)
        plan.YZ.emplace_back(p->Y() * 3.048, p->Z() * 3.048);
    Check(plan);
    // The check above covers every point and X, so the per-point conversions cannot fail partway
    // through.
    for (const auto &p : FPoints)
        p->ConvertToMetric();
    SetX(plan.X);
}

// ---------------------------------------------------------------- thinning, checks, repairs

int TStation::Rarefy(double Tolerance) {
    if (Tolerance < 0)
        throw EOffsetError(QStringLiteral("Tolerance may not be negative"));
    int deleted = 0;
    int i = 0;
    while (i <= Count() - 3) {
        const TStationPoint *a = Point(i), *b = Point(i + 1), *c = Point(i + 2);
        if (a->Code() == 0 && b->Code() == 0 && c->Code() == 0) {
            const double dz = c->Z() - a->Z(), dy = c->Y() - a->Y();
            const double len = std::hypot(dz, dy);
            // When a and c coincide the chord has no direction, so the distance from a is used
            // instead.
            const double dist = len == 0.0 ? std::hypot(b->Z() - a->Z(), b->Y() - a->Y())
                                           : std::fabs(dz * (b->Y() - a->Y()) - dy * (b->Z() - a->Z())) / len;
            if (dist <= Tolerance) {
                Delete(i + 1);
                ++deleted;
                // The index is not advanced, so the point that moved up into the middle is tested
                // against the same first point.
                continue;
            }
        }
        ++i;
    }
    return deleted;
}

int TStation::RarefyEx(double Tolerance) {
    if (Tolerance < 0)
        throw EOffsetError(QStringLiteral("Tolerance may not be negative"));
    int total = 0;
    // Tolerances grow by 0.1 from 0 up to Tolerance, and each is repeated until a pass deletes
    // nothing. Tolerance 0.25 runs 0, 0.1, 0.2, 0.25. Removing the flattest points first keeps a
    // coarse pass from taking points a finer pass would have kept.
    for (int step = 0;; ++step) {
        const double t = std::min(step * 0.1, Tolerance);
        for (int n = Rarefy(t); n > 0; n = Rarefy(t))
            total += n;
        if (t >= Tolerance)
            break;
    }
    return total;
}

int TStation::DetectDoubleBack(bool ClearIgnoreFlag) {
    if (ClearIgnoreFlag)
        for (const auto &p : FPoints)
            p->FIgnoreDoubleBack = false;
    FDoubleBackIndex = -1;
    // Looks at each window of four consecutive points that are all countable. A double back is two
    // sharp turns in a row. For (Y 0, Z 0), (0, 10), (1, 0), (1, 10) both turns are about 174°, so
    // index 1 is marked.
    for (int i = 0; i + 3 < Count(); ++i) {
        bool counts = true;
        for (int k = i; k < i + 4 && counts; ++k) {
            const TStationPoint *p = Point(k);
            counts = !p->IsPoke() && !p->IsSeparation() && !p->IgnoreDoubleBack();
        }
        if (!counts)
            continue;
        const double a01 = Direction(Point(i), Point(i + 1));
        const double a12 = Direction(Point(i + 1), Point(i + 2));
        const double a23 = Direction(Point(i + 2), Point(i + 3));
        // turns measured on the circle: from 175° to −175° is a turn of 10°
        const double t1 = std::fabs(std::remainder(a12 - a01, 360.0));
        const double t2 = std::fabs(std::remainder(a23 - a12, 360.0));
        if (t1 > 110 && t2 > 110) {
            FDoubleBackIndex = i + 1;
            break;
        }
    }
    return FDoubleBackIndex;
}

// The rules apply in order: with two points or fewer there is no clip; when the last point is a
// poke the one under it is the clip; the first code-16 point is the clip. Otherwise the search
// walks down from the top pair looking for a sharp turn.
int TStation::FindClipPoint() {
    ClipPointIndex = -1;
    const int n = Count();
    if (n <= 2)
        return ClipPointIndex;
    if (Last()->IsPoke())
        return ClipPointIndex = n - 2;
    for (int i = 0; i < n; ++i)
        if (Point(i)->Code() == 16)
            return ClipPointIndex = i;
    const TStationPoint *deep = DeepPoint();
    const TStationPoint *sheer = SheerPoint();
    if (!deep)
        return ClipPointIndex;
    const double bmax = FOwner ? FOwner->BMAX() : BoundsOnly()[bMaxY];
    const double sure = FOwner ? FOwner->SureClipZ() : 200.0;
    // Division by a zero ΔY gives an infinite slope, which SlopeAngle turns into 90°.
    auto slope = [](const TStationPoint *lo, const TStationPoint *hi, double rise) {
        return rise / (hi->Y() - lo->Y());
    };
    int cand = n - 2;
    double s = slope(Point(n - 2), Point(n - 1), Point(n - 1)->Z() - Point(n - 2)->Z());
    for (int j = n - 3; j >= 0; --j) {
        const TStationPoint *p2 = Point(cand), *p3 = Point(j);
        if (p3->IsPoke())
            return ClipPointIndex = cand;
        // Points within 10 file units of the candidate are skipped without moving the candidate,
        // so tiny steps do not count as turns.
        if (std::hypot(p2->Y() - p3->Y(), p2->Z() - p3->Z()) < 10)
            continue;
        // A lower point that lies higher than the candidate gives a rise of 0, and so a slope
        // angle of 0.
        const double t = slope(p3, p2, p2->Z() - std::min(p2->Z(), p3->Z()));
        const double as = SlopeAngle(s), at = SlopeAngle(t);
        // Example: upper segment (Y 100, Z 300) to (Y 200, Z 400) has slope 1 and angle 45; lower
        // point (Y 90, Z 100) gives slope 20 and angle about 87.1, so the turn is 42. A NaN turn
        // counts as 0.
        const double diff = std::round(at - as);
        const double d = std::isfinite(diff) ? std::fmod(diff, 180.0) : 0.0;
        // The candidate must turn by more than 10°, sit on a segment below 90°, lie within a fifth
        // of the widest half-breadth, and be either more than 50 above the deep point or below Z =
        // 0.
        if (d > 10 && as < 90 && p2->Y() <= 0.2 * bmax && (p2->Z() - deep->Z() > 50 || p2->Z() < 0)) {
            const bool passOver = (sheer->Z() - p2->Z() <= p2->Z() - deep->Z() || deep->Z() >= 0) &&
                                  p2->Z() > sure && deep->Z() >= 0;
            if (!passOver && p2->Z() < 500)
                return ClipPointIndex = cand;
        }
        // The candidate moves down and the lower segment's slope becomes the new upper slope for
        // the next test.
        cand = j;
        s = t;
    }
    return ClipPointIndex;
}

void TStation::ClipAppendage() {
    // Bound brings ClipPointIndex up to date. Everything below the clip point is removed, and the
    // clip point becomes the first point; a clip at 0 or none removes nothing.
    Bound(bMaxZ);
    const int c = ClipPointIndex;
    if (c <= 0)
        return;
    FPoints.erase(FPoints.begin(), FPoints.begin() + std::min(c, Count()));
    Structural();
}

void TStation::ClipCanoeBody() {
    // Removes the clip point and everything above it, keeping only the points below it.
    Bound(bMaxZ);
    const int c = ClipPointIndex;
    if (c < 0 || c >= Count())
        return;
    FPoints.erase(FPoints.begin() + c, FPoints.end());
    Structural();
}

// Forces Z to rise strictly along the list by lifting each offending point to one above its
// predecessor. The lift carries forward: Z 0, 5, 5, 3 becomes 0, 5, 6, 7.
void TStation::DirtyFix() {
    for (int i = 1; i < Count(); ++i)
        if (!(Point(i)->Z() > Point(i - 1)->Z()))
            Point(i)->SetZ(Point(i - 1)->Z() + 1);
}
