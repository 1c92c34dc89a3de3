// The computations that treat a file's stations as one hull: interpolated
// stations, waterlines and buttocks, outline vectors, the bow knuckle,
// transforms of the whole hull and the mapping of hull coordinates to the
// pixels of the offset views.

#include "offset/offset_file.h"

#include "geometry/pantograph.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using geometry::TVector;

// ---------------------------------------------------------------- station: vertical cut

namespace {
struct TCutPoint {
    double Y, Z;
    int Code;
    bool Poke;
};
} // namespace

// Walks up the points and keeps what lies at or outboard of the plane: the
// points themselves, the crossings of segments that pass through it, and one
// poke to separate parts that the plane cuts apart (a fin below the hull, or
// a section that comes back outboard after running inboard).
TVPIntersection TStation::InterpolateZ(double AY) const {
    TVPIntersection r;
    std::vector<TCutPoint> kept;
    bool pokeKept = false;
    bool gap = false; // an inboard stretch or a dropped poke since the last kept point
    auto keep = [&](double y, double z, int code) {
        if (gap && !kept.empty() && !kept.back().Poke)
            kept.push_back({AY, z, 2, true});
        gap = false;
        kept.push_back({y, z, code, false});
    };
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const TStationPoint *a = Point(i);
        if (a->IsPoke()) {
            if (!pokeKept) {
                kept.push_back({a->Y(), a->Z(), 2, true});
                pokeKept = true;
                gap = false;
            } else {
                gap = true;
            }
            continue;
        }
        if (a->Code() == 3)
            continue;
        if (a->Y() >= AY)
            keep(a->Y(), a->Z(), a->Code());
        else
            gap = true;
        if (i + 1 >= n)
            break;
        const TStationPoint *b = Point(i + 1);
        if (b->IsPoke() || b->Code() == 3)
            continue; // a line to a poke marker is no part of the hull
        if ((a->Y() < AY && AY < b->Y()) || (b->Y() < AY && AY < a->Y())) {
            const double z = a->Z() + (b->Z() - a->Z()) * (AY - a->Y()) / (b->Y() - a->Y());
            keep(AY, z, 0);
            if (b->Y() < AY)
                gap = true;
        }
    }
    while (!kept.empty() && kept.front().Poke)
        kept.erase(kept.begin());
    while (!kept.empty() && kept.back().Poke)
        kept.pop_back();
    if (kept.empty())
        return r;
    auto vec = [&](const TCutPoint &p) { return geometry::MakeVector3D(FX, p.Y, p.Z); };
    r.Active = true;
    r.Deep = vec(kept.front());
    r.Sheer = vec(kept.back());
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if (it->Code == 1) {
            r.Sheer = vec(*it);
            break;
        }
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i].Poke) {
            // kept has no leading or trailing poke: both neighbours exist
            r.TopAppendage = vec(kept[i - 1]);
            r.Canoe = vec(kept[i + 1]);
            r.Poke = !kept[i + 1].Poke;
            break;
        }
    return r;
}

// ---------------------------------------------------------------- interpolated stations

namespace {
// The last station before X and the first after it (the list is sorted by X);
// false when no pair brackets X.
bool Bracket(const std::vector<TStation *> &AStations, double X, TStation *&s1, TStation *&s2) {
    s1 = s2 = nullptr;
    for (size_t i = 0; i + 1 < AStations.size(); ++i)
        if (AStations[i]->X() < X && X < AStations[i + 1]->X()) {
            s1 = AStations[i];
            s2 = AStations[i + 1];
            return true;
        }
    return false;
}

// A station carries an appendage when it has a poke point that is not its last point.
bool HasAppendage(const TStation *s) {
    const TStationPoint *p = s->PokePoint();
    return p && p != s->Last();
}

int IndexOrDeep(const TStation *s, const TStationPoint *p) {
    const int i = p ? s->IndexOf(p) : -1;
    return i >= 0 ? i : s->IndexOf(s->DeepPoint());
}

// Adds to ANew the points between ranges of two stations (see InterpolateStation2).
// Returns how many points were added.
int Merge(TStation &ANew, const TStation &AMajor, int a0, int a1, const TStation &AMinor, int b0, int b1) {
    if (a0 < 0 || a1 < 0 || b0 < 0 || b1 < 0 || a0 > a1 || b0 > b1)
        return 0;
    const double x = ANew.X(), xa = AMajor.X(), xb = AMinor.X();
    const double t = xb == xa ? 0.0 : (x - xa) / (xb - xa);
    int added = 0;
    auto add = [&](const TStationPoint *pa, const TStationPoint *pb, int code) {
        ANew.CreatePoint(pa->Y() + t * (pb->Y() - pa->Y()), pa->Z() + t * (pb->Z() - pa->Z()))->SetCode(code);
        ++added;
    };
    add(AMajor.Point(a1), AMinor.Point(b1), AMajor.Point(a1)->Code());
    if (a0 != a1)
        add(AMajor.Point(a0), AMinor.Point(b0), 0);
    for (int k = a0 + 1; k < a1; ++k) {
        const TStationPoint *pa = AMajor.Point(k);
        const TStationPoint *best = nullptr;
        double bestDist = 0.0;
        for (int j = b1; j >= b0; --j) {
            const TStationPoint *pb = AMinor.Point(j);
            if (pb->Code() == 2 || pb->Code() == 3)
                continue;
            const double d = std::hypot(pb->Y() - pa->Y(), pb->Z() - pa->Z());
            if (!best || d < bestDist) {
                best = pb;
                bestDist = d;
            }
        }
        if (best)
            add(pa, best, 0);
    }
    return added;
}
} // namespace

TIntStationStatus TOffsetFile::CanInterpolateStation(double X) const {
    if (Count() < 2 || X < MinX() || X > MaxX())
        return TIntStationStatus::issNo;
    for (const auto &s : FStations)
        if (s->X() == X)
            return TIntStationStatus::issOK;
    TStation *s1, *s2;
    if (!Bracket(Stations(), X, s1, s2))
        return TIntStationStatus::issNo;
    const bool p1 = s1->PokePoint() != nullptr, p2 = s2->PokePoint() != nullptr;
    return p1 != p2 ? TIntStationStatus::issOKPoke : TIntStationStatus::issOK;
}

TStation *TOffsetFile::InterpolateStation(double X, bool CBOnly) {
    if (Count() < 2 || X < MinX() || X > MaxX())
        return nullptr;
    for (const auto &s : FStations)
        if (s->X() == X)
            return s.get();
    TStation *s1, *s2;
    if (!Bracket(Stations(), X, s1, s2))
        return nullptr;
    return InterpolateStation2(s1, s2, X, CBOnly);
}

TStation *TOffsetFile::InterpolateStation2(TStation *s1, TStation *s2, double X, bool CBOnly) {
    if (!s1 || !s2)
        return nullptr;
    s1->DirtyFix();
    s2->DirtyFix();
    const bool app1 = HasAppendage(s1), app2 = HasAppendage(s2);
    TStation *major = s1->Count() > s2->Count() ? s1 : s2;
    if (app1 != app2)
        major = app1 ? s2 : s1;
    TStation *minor = major == s1 ? s2 : s1;

    TStation *r = CreateStation(X, sidBoth);
    r->SetSLabel(0);
    const int lastA = major->Count() - 1, lastB = minor->Count() - 1;
    auto clip = [](const TStation *s) { return IndexOrDeep(s, s->ClipPoint()); };
    auto deep = [](const TStation *s) { return s->IndexOf(s->DeepPoint()); };
    TStationPoint *poke = nullptr;
    int appendagePoints = 0;
    if (app1 && app2) {
        if (CBOnly) {
            Merge(*r, *major, clip(major), lastA, *minor, clip(minor), lastB);
        } else {
            Merge(*r, *major, IndexOrDeep(major, major->BeforePokePoint()), lastA, *minor,
                  IndexOrDeep(minor, minor->BeforePokePoint()), lastB);
            poke = r->CreatePoint(major->PokePoint()->Y(), (major->PokePoint()->Z() + minor->PokePoint()->Z()) / 2);
            poke->SetCode(2);
            appendagePoints = Merge(*r, *major, IndexOrDeep(major, major->DeepPokePoint()),
                                    IndexOrDeep(major, major->TopAppendagePoint()), *minor,
                                    IndexOrDeep(minor, minor->DeepPokePoint()),
                                    IndexOrDeep(minor, minor->TopAppendagePoint()));
        }
    } else if (app1 != app2) {
        const TStationPoint *top = minor->TopAppendagePoint();
        const TStationPoint *majorDeep = major->DeepPoint();
        const bool withAppendage = !CBOnly && top && majorDeep && top->Z() >= majorDeep->Z();
        Merge(*r, *major, deep(major), lastA, *minor, withAppendage ? deep(minor) : clip(minor), lastB);
    } else {
        auto from = [&](const TStation *s) {
            return CBOnly && s->ClipPoint() ? s->IndexOf(s->ClipPoint()) : deep(s);
        };
        Merge(*r, *major, from(major), lastA, *minor, from(minor), lastB);
    }
    r->Sort();
    if (poke) {
        // The appendage's points first, then the poke, then the canoe body.
        r->Move(r->IndexOf(poke), std::min(appendagePoints, r->Count() - 1));
    }
    Sort();
    return r;
}

// ---------------------------------------------------------------- hull lines


namespace {
// Where an outline vector joining two stations reaches a value of one
// coordinate (Z when AByZ, else Y); both ends must lie inboard of the floater
// line. AOther is the other coordinate there, AX the offset from Station1's X.
bool OutlineCrossing(const std::vector<TOutlineVector> &AList, const TStation *Station1, const TStation *Station2,
                     bool AByZ, double AValue, double AFloaterY, double &AOther, double &AX) {
    for (const TOutlineVector &v : AList) {
        const TStation *o1 = v.Point1->Owner(), *o2 = v.Point2->Owner();
        if (!((o1 == Station1 && o2 == Station2) || (o1 == Station2 && o2 == Station1)))
            continue;
        if (!(v.Point1->Y() < AFloaterY && v.Point2->Y() < AFloaterY))
            continue;
        const double c1 = AByZ ? v.Point1->Z() : v.Point1->Y(), c2 = AByZ ? v.Point2->Z() : v.Point2->Y();
        if (AValue < std::min(c1, c2) || AValue > std::max(c1, c2))
            continue;
        const double t = c1 == c2 ? 0.0 : (AValue - c1) / (c2 - c1);
        const double o1v = AByZ ? v.Point1->Y() : v.Point1->Z(), o2v = AByZ ? v.Point2->Y() : v.Point2->Z();
        AOther = o1v + t * (o2v - o1v);
        AX = v.Point1->X() + t * (v.Point2->X() - v.Point1->X()) - Station1->X();
        return true;
    }
    return false;
}
} // namespace

bool TOffsetFile::OutlineXYat(const TStation *Station1, const TStation *Station2, double Z, double &Y,
                              double &X) const {
    Y = X = MissingY;
    if (!Station1 || !Station2)
        return false;
    const bool r1 = Station1->InterpolateY(Z) != MissingY, r2 = Station2->InterpolateY(Z) != MissingY;
    if (r1 == r2)
        return false;
    double y, x;
    if (!OutlineCrossing(OutlineOf(DrawSide()), Station1, Station2, true, Z, FloaterY(), y, x))
        return false;
    Y = y;
    X = x;
    return true;
}

bool TOffsetFile::OutlineXZat(const TStation *Station1, const TStation *Station2, double Y, double &Z,
                              double &X) const {
    Z = X = MissingY;
    if (!Station1 || !Station2)
        return false;
    const bool r1 = Station1->InterpolateZ(Y).Active, r2 = Station2->InterpolateZ(Y).Active;
    if (r1 == r2)
        return false;
    double z, x;
    if (!OutlineCrossing(OutlineOf(DrawSide()), Station1, Station2, false, Y, FloaterY(), z, x))
        return false;
    Z = z;
    X = x;
    return true;
}

std::vector<TY3> TOffsetFile::Waterplane(TMuPart mu, double Z) const {
    std::vector<TStation *> st;
    for (TStation *s : StationArrayOf(TDrawSide::dsBoth))
        if (st.empty() || st.back()->X() != s->X())
            st.push_back(s);
    const std::vector<TOutlineVector> &outline = OutlineVectors();
    const double fy = FloaterY();
    std::vector<TY3> r;
    r.reserve(st.size());
    auto reaches = [&](const TStation *s) { return !s->InterpolateYMu(mu, Z).missing(); };
    for (size_t i = 0; i < st.size(); ++i) {
        TY3 y = st[i]->InterpolateYMu(mu, Z);
        if (y.missing()) {
            // the end of the waterline between this station and a neighbour that reaches Z
            for (size_t k : {i - 1, i + 1}) {
                if (k >= st.size() || !reaches(st[k]))
                    continue;
                const TStation *s1 = std::min(k, i) == i ? st[i] : st[k], *s2 = s1 == st[i] ? st[k] : st[i];
                double yy, xx;
                if (OutlineCrossing(outline, s1, s2, true, Z, fy, yy, xx)) {
                    y.X = s1->X() + xx;
                    y.Y = yy;
                    break;
                }
            }
        }
        r.push_back(y);
    }
    return r;
}

std::vector<TVectorPair> TOffsetFile::HorzPlaneIntersect(double Z, TDrawSide ASide) {
    SetDrawSide(ASide);
    const std::vector<TStation *> st = StationArrayOf(ASide);
    std::vector<TVectorPair> r;
    for (size_t i = 0; i + 1 < st.size(); ++i) {
        const TStation *s1 = st[i], *s2 = st[i + 1];
        if (s1->X() == s2->X())
            continue;
        double y1 = s1->InterpolateY(Z), y2 = s2->InterpolateY(Z);
        double x1 = s1->X(), x2 = s2->X();
        const bool m1 = y1 == MissingY, m2 = y2 == MissingY;
        if (m1 && m2)
            continue; // the waterline does not pass between these stations
        if (m1 != m2) {
            double y, x;
            if (!OutlineXYat(s1, s2, Z, y, x))
                continue;
            (m1 ? y1 : y2) = y;
            (m1 ? x1 : x2) = s1->X() + x;
        }
        TVectorPair p{geometry::MakeVector3D(x1, y1, Z), geometry::MakeVector3D(x2, y2, Z)};
        if (!r.empty() && geometry::SameVector(r.back().P1, p.P1))
            continue;
        r.push_back(p);
    }
    return r;
}

std::vector<TVPIntersection> TOffsetFile::VertPlaneIntersect(double Y, TDrawSide ASide) const {
    const std::vector<TStation *> st = StationArrayOf(ASide);
    const std::vector<TOutlineVector> &outline = OutlineOf(ASide);
    const double fy = FloaterY();
    std::vector<TVPIntersection> r;
    for (size_t i = 0; i < st.size(); ++i) {
        TVPIntersection v = st[i]->InterpolateZ(Y);
        if (v.Active) {
            r.push_back(v);
            continue;
        }
        // where the buttock leaves the hull between this station and a neighbour
        for (size_t k : {i - 1, i + 1}) {
            if (k >= st.size() || st[k]->X() == st[i]->X() || !st[k]->InterpolateZ(Y).Active)
                continue;
            const TStation *s1 = std::min(k, i) == i ? st[i] : st[k], *s2 = s1 == st[i] ? st[k] : st[i];
            double z, x;
            if (OutlineCrossing(outline, s1, s2, false, Y, fy, z, x)) {
                TVPIntersection e;
                e.Deep = geometry::MakeVector3D(s1->X() + x, Y, z);
                r.push_back(e);
            }
        }
    }
    return r;
}

namespace {
// Collects the outline vectors of one side, leaving out repeats, lines of no
// length, lines across stations at one X and lines that cross the floater line.
class TOutlineBuilder {
public:
    TOutlineBuilder(std::vector<TOutlineVector> &AList, double AFloaterY) : FList(AList), FFloaterY(AFloaterY) {}

    void Add(TStationPoint *a, TStationPoint *b,
             TOutlineVectorLocation ALocation = TOutlineVectorLocation::splNeutral) {
        if (!a || !b || a == b)
            return;
        const TStation *sa = a->Owner(), *sb = b->Owner();
        if (sa != sb && sa->X() == sb->X())
            return;
        if (a->X() == b->X() && a->Y() == b->Y() && a->Z() == b->Z())
            return;
        if ((a->Y() < FFloaterY) != (b->Y() < FFloaterY))
            return;
        for (const TOutlineVector &v : FList)
            if ((v.Point1 == a && v.Point2 == b) || (v.Point1 == b && v.Point2 == a))
                return;
        FList.push_back({a, b, ALocation});
    }

private:
    std::vector<TOutlineVector> &FList;
    double FFloaterY;
};

bool HasPokeRun(const TStation *s) { return s->TopAppendagePoint() && s->BeforePokePoint(); }
} // namespace

const std::vector<TOutlineVector> &TOffsetFile::OutlineOf(TDrawSide ASide) const {
    const auto k = static_cast<size_t>(ASide);
    const double fy = FloaterY(); // brings the bounds (and the clip points) up to date
    if (FHasOutline[k])
        return FOutline[k];
    std::vector<TOutlineVector> list;
    TOutlineBuilder b(list, HasFloater() ? fy : std::numeric_limits<double>::infinity());
    const std::vector<TStation *> st = StationArrayOf(ASide);
    const bool floater = HasFloater();
    using L = TOutlineVectorLocation;
    for (size_t i = 0; i < st.size(); ++i) {
        TStation *s = st[i];
        if (i == 0)
            b.Add(s->TopPoint(), s->DeepPoint());
        if (i + 1 == st.size()) {
            if (HasPokeRun(s)) {
                b.Add(s->TopPoint(), s->BeforePokePoint());
                b.Add(s->TopAppendagePoint(), s->DeepPoint());
            } else {
                b.Add(s->TopPoint(), s->DeepPoint());
            }
        }
        if (floater)
            b.Add(s->FloaterTop(), s->FloaterBottom());
        if (i + 1 >= st.size())
            continue;
        TStation *n = st[i + 1];
        b.Add(s->TopPoint(), n->TopPoint());
        b.Add(s->DeepNoPokePoint(), n->DeepNoPokePoint());
        b.Add(s->TopAppendagePoint(), n->TopAppendagePoint(), L::splTopAppendage);
        b.Add(s->DeepPokePoint(), n->DeepPokePoint());
        b.Add(s->BeforePokePoint(), n->BeforePokePoint(), L::splBeforePoke);
        const bool ps = HasPokeRun(s), pn = HasPokeRun(n);
        if (ps != pn) {
            // Close the hull where an appendage begins or ends: the poke
            // station's deep and before-poke points to the other's deep point,
            // the lower first.
            TStation *withPoke = ps ? s : n, *other = ps ? n : s;
            TStationPoint *deep = withPoke->DeepPoint(), *before = withPoke->BeforePokePoint();
            TStationPoint *target = other->DeepPoint();
            TStationPoint *lower = deep, *upper = before;
            if (deep && before && before->Z() < deep->Z())
                std::swap(lower, upper);
            for (TStationPoint *p : {lower, upper})
                ps ? b.Add(p, target) : b.Add(target, p);
        }
        if (floater) {
            b.Add(s->FloaterTop(), n->FloaterTop());
            b.Add(s->FloaterBottom(), n->FloaterBottom());
        }
    }
    FOutline[k] = std::move(list);
    FHasOutline[k] = true;
    return FOutline[k];
}

const std::vector<TOutlineVector> &TOffsetFile::OutlineVectors() const { return OutlineOf(TDrawSide::dsBoth); }
const std::vector<TOutlineVector> &TOffsetFile::OutlineVectorsPort() const { return OutlineOf(TDrawSide::dsPort); }
const std::vector<TOutlineVector> &TOffsetFile::OutlineVectorsStbd() const { return OutlineOf(TDrawSide::dsStbd); }

// ---------------------------------------------------------------- bow knuckle

namespace {
constexpr double DegPerRad = 180.0 / std::numbers::pi;

// Angle of the profile from a to b, degrees: atan2(drop in Z, run in X).
double DropAngle(const TVector &a, const TVector &b) { return std::atan2(a.z - b.z, b.x - a.x) * DegPerRad; }
} // namespace

// Walks aft along the deep points of the stations from the stem and looks for
// the place where the steep forefoot turns into the flat keel line.
bool TOffsetFile::BowKnuckle(double &X, double &Z) const {
    if (Count() <= 3)
        return false;
    const TStation *first = Station(0);
    const TStationPoint *start = first->X() <= 0 ? first->DeepPoint() : first->TopPoint();
    if (!start)
        return false;
    const int from = first->X() <= 0 ? 1 : 0;
    // The next station more than 20 aft of AX that is no freeboard station
    // and has a deep point: its (X, deep Z).
    auto step = [&](double AX, TVector &AP) {
        for (int i = from; i < Count(); ++i) {
            const TStation *s = Station(i);
            if (s->X() - AX <= 20 || s->SLabel() == 1 || s->SLabel() == 2)
                continue;
            const TStationPoint *d = s->DeepPoint();
            if (!d)
                continue;
            AP = geometry::MakeVector3D(s->X(), 0, d->Z());
            return true;
        }
        return false;
    };
    TVector p1 = geometry::MakeVector3D(0, 0, start->Z()), p2, p3, p4;
    while (step(p1.x, p2) && step(p2.x, p3) && step(p3.x, p4)) {
        const double f = DropAngle(p1, p2), g = DropAngle(p2, p3);
        if (f > 45 && g >= 0 && g <= 45) {
            if (f - g >= 30) {
                X = p2.x;
                Z = p2.z;
            } else {
                const double t = (45 - g) / 45;
                X = p2.x + (p1.x - p2.x) * t;
                Z = p2.z + (p1.z - p2.z) * t;
            }
            return true;
        }
        p1 = p2;
    }
    return false;
}

// ---------------------------------------------------------------- transforms

// Runs a transform over every station; when one station refuses (a coordinate
// would leave the usable range) the stations already changed are put back.
void TOffsetFile::TransformAll(const std::function<void(TStation &)> &AStep) {
    std::vector<std::unique_ptr<TStation>> saved;
    saved.reserve(FStations.size());
    for (const auto &s : FStations) {
        saved.push_back(std::make_unique<TStation>());
        saved.back()->CopyFrom(*s);
    }
    try {
        for (const auto &s : FStations)
            AStep(*s);
    } catch (...) {
        for (size_t i = 0; i < FStations.size(); ++i)
            FStations[i]->CopyFrom(*saved[i]);
        throw;
    }
    Sort();
    SetDirty();
}

void TOffsetFile::Shift(double DY, double DZ, double DX) {
    TransformAll([&](TStation &s) { s.Shift(DY, DZ, DX); });
}

void TOffsetFile::Heel(double AAngle, double Y0, double Z0) {
    TransformAll([&](TStation &s) { s.Heel(AAngle, Y0, Z0); });
}

double TOffsetFile::Pitch(double AAngle, double X0, double Z0) {
    if (X0 < 0) {
        // about the middle of the hull's length (not half its spread, which
        // is the middle only when the hull starts at X 0)
        X0 = (MinX() + MaxX()) / 2;
        Z0 = 0;
    }
    double worst = 0.0;
    TransformAll([&](TStation &s) { worst = std::max(worst, s.Pitch(AAngle, X0, Z0)); });
    return worst;
}

void TOffsetFile::ScaleTo(double DY, double DZ, double DX) {
    if (DY == 0 || DZ == 0 || DX == 0)
        return; // a station ignores a zero factor; so does the file
    TransformAll([&](TStation &s) { s.ScaleTo(DY, DZ, DX); });
    LOA *= DX;
}

int TOffsetFile::Rarefy(double Tolerance) {
    int total = 0;
    for (const auto &s : FStations)
        total += s->RarefyEx(Tolerance);
    return total;
}

void TOffsetFile::DetectDoubleBacks(bool ClearIgnoreFlag) {
    for (const auto &s : FStations)
        s->DetectDoubleBack(ClearIgnoreFlag);
}

int TOffsetFile::DoubleBackCount() const {
    int n = 0;
    for (const auto &s : FStations)
        n += s->DoubleBackIndex() >= 0;
    return n;
}

// ---------------------------------------------------------------- view mapping

namespace {
// A pixel coordinate as an integer: not-a-number becomes 0, and values far
// outside any window are clamped so that the conversion cannot overflow.
int Pixel(double v) {
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -geometry::TPantoGraph::kMaxPixel, geometry::TPantoGraph::kMaxPixel));
}

// round() that cannot overflow on the way to an integer; not-a-number is 0.
double RoundPixel(double v) {
    if (std::isnan(v))
        return 0.0;
    return std::round(std::clamp(v, -geometry::TPantoGraph::kMaxPixel, geometry::TPantoGraph::kMaxPixel));
}

double Tenth(double v) { return std::round(v * 10.0) / 10.0; }

// The right edge of a rectangle as the views count it: left +
// width (QRect::right() is one pixel less).
double RightOf(const QRect &r) { return double(r.left()) + r.width(); }

// A scale: the room divided by the extent, 0 when either is not positive.
double Fit(double room, double extent) { return room > 0 && extent > 0 ? room / extent : 0.0; }
} // namespace

void TOffsetFile::SetDrawRect(const QRect &ARect) {
    FDrawRect = ARect;
    ProfXOff = ProfYOff = SectXOff = SectYOff = ViewMargin;
}

double TOffsetFile::Scale() const {
    const TBoatBox &b = Box();
    const double w = FDrawRect.width() - 2.0 * ViewMargin, h = FDrawRect.height() - 2.0 * ViewMargin;
    return std::min({Fit(w, b[TBoatBox::Aft] - b[TBoatBox::Fore]), Fit(h, b[TBoatBox::Top] - b[TBoatBox::Bottom]),
                     Fit(h, b[TBoatBox::Right] - b[TBoatBox::Left])});
}

double TOffsetFile::SectionScale() const {
    const TBoatBox &b = Box();
    const double w = FDrawRect.width() - 2.0 * ViewMargin, h = FDrawRect.height() - 2.0 * ViewMargin;
    return std::min(Fit(w, b[TBoatBox::Right] - b[TBoatBox::Left]), Fit(h, b[TBoatBox::Top] - b[TBoatBox::Bottom]));
}

QPoint TOffsetFile::ProfC(double X, double Z) const {
    if (Overlayed()) {
        X += FZero.x;
        Z += FZero.z;
    }
    const TBoatBox &b = Box();
    const double s = Scale();
    return {Pixel(RightOf(FDrawRect) - RoundPixel((X - b[TBoatBox::Fore]) * s) - ProfXOff),
            Pixel(RoundPixel((b[TBoatBox::Top] - Z) * s) + ProfYOff + FDrawRect.top())};
}

QPoint TOffsetFile::PlanC(double X, double Y) const {
    if (Overlayed()) {
        X += FZero.x;
        Y += FZero.y;
    }
    const TBoatBox &b = Box();
    const double s = Scale();
    return {Pixel(RightOf(FDrawRect) - RoundPixel((X - b[TBoatBox::Fore]) * s) - ProfXOff),
            Pixel(RoundPixel((b[TBoatBox::Right] - Y) * s) + ProfYOff + FDrawRect.top())};
}

QPoint TOffsetFile::SectC(double Y, double Z) const {
    if (Overlayed()) {
        Y += FZero.y;
        Z += FZero.z;
    }
    const TBoatBox &b = Box();
    const double s = SectionScale();
    return {Pixel(RoundPixel((Y - b[TBoatBox::Left]) * s) + SectXOff + FDrawRect.left()),
            Pixel(RoundPixel((b[TBoatBox::Top] - Z) * s) + SectYOff + FDrawRect.top())};
}

QPoint TOffsetFile::CurveC(double X, double Area) const {
    const TBoatBox &b = Box();
    const double w = FDrawRect.width() - 2.0 * ViewMargin, h = FDrawRect.height() - 2.0 * ViewMargin;
    // Without stations there are no areas: the curve starts at 0.
    double lo = MinArea(), hi = MaxArea(false);
    if (!std::isfinite(lo))
        lo = 0.0;
    if (!std::isfinite(hi))
        hi = lo;
    const double sx = Fit(w, b[TBoatBox::Aft] - b[TBoatBox::Fore]);
    const double sy = Fit(h, std::max(hi - lo, 100.0));
    return {Pixel(RightOf(FDrawRect) - RoundPixel(X * sx) - ProfXOff),
            Pixel(RoundPixel((Area - lo) * sy) + ProfYOff + FDrawRect.top())};
}

void TOffsetFile::PointToXZ(const QPoint &p, double &X, double &Z) const {
    const double s = Scale();
    if (s == 0.0) {
        X = Z = 0.0;
        return;
    }
    const TBoatBox &b = Box();
    X = Tenth(b[TBoatBox::Fore] + (RightOf(FDrawRect) - ProfXOff - p.x()) / s);
    Z = Tenth(b[TBoatBox::Top] - (p.y() - ProfYOff - FDrawRect.top()) / s);
}

void TOffsetFile::PointToYZ(const QPoint &p, double &Y, double &Z) const {
    const double s = SectionScale();
    if (s == 0.0) {
        Y = Z = 0.0;
        return;
    }
    const TBoatBox &b = Box();
    Y = Tenth(b[TBoatBox::Left] + (p.x() - SectXOff - FDrawRect.left()) / s);
    Z = Tenth(b[TBoatBox::Top] - (p.y() - SectYOff - FDrawRect.top()) / s);
}

QRect TOffsetFile::ProfileDrawingRect() const {
    const TBoatBox &b = Box();
    const QPoint tl = ProfC(b[TBoatBox::Aft], b[TBoatBox::Top]);
    const QPoint br = ProfC(b[TBoatBox::Fore], b[TBoatBox::Bottom]);
    const int left = tl.x() - ProfXOff, top = tl.y() - ProfYOff;
    return {left, top, br.x() + ProfXOff - left, br.y() + ProfYOff - top};
}

void TOffsetFile::WTORP(geometry::TPantoGraph &PG, const TVector &vec, int &i, int &j) const {
    if (!Overlayed()) {
        PG.WorldToRealPixel(vec, i, j);
        return;
    }
    TVector v = vec;
    v.x += FZero.x;
    v.y += FZero.y;
    v.z += FZero.z;
    PG.WorldToRealPixel(v, i, j);
}

TStation *TOffsetFile::FindStationByCoord(int px, int py) const {
    for (const auto &s : FStations)
        if (s->PlanRect.contains(px, py) || s->ProfRect.contains(px, py))
            return s.get();
    return nullptr;
}
