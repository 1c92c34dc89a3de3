// Merging an overlay into an offset file, joining an appendage section to a
// hull section, and the trimmed resampling of a hull.

#include "offset/offset_merge.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace offsetmerge {

namespace {

constexpr double Deg = std::numbers::pi / 180.0;

bool PokeOrCode3(const TStationPoint *p) { return p->IsPoke() || p->Code() == 3; }

// A new point of a station, not yet owned.
std::unique_ptr<TStationPoint> NewPoint(double AY, double AZ, int ACode = 0) {
    auto p = std::make_unique<TStationPoint>();
    p->SetY(AY);
    p->SetZ(AZ);
    p->SetCode(ACode);
    return p;
}

// Where two segments of the Y–Z plane meet (ends included); none when they
// are parallel or do not meet.
std::optional<std::pair<double, double>> SegmentCrossing(const TStationPoint *a1, const TStationPoint *a2,
                                                         const TStationPoint *b1, const TStationPoint *b2) {
    const double ry = a2->Y() - a1->Y(), rz = a2->Z() - a1->Z();
    const double sy = b2->Y() - b1->Y(), sz = b2->Z() - b1->Z();
    const double denom = ry * sz - rz * sy;
    if (denom == 0.0)
        return std::nullopt;
    const double qy = b1->Y() - a1->Y(), qz = b1->Z() - a1->Z();
    const double t = (qy * sz - qz * sy) / denom;
    const double u = (qy * rz - qz * ry) / denom;
    if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
        return std::nullopt;
    return std::make_pair(a1->Y() + t * ry, a1->Z() + t * rz); // (Y, Z)
}

// A working copy of a hull: the header, the stations in their order, the
// appendages (they widen the bounds) and the state the geometry asks for.
std::unique_ptr<TOffsetFile> WorkingCopy(const TOffsetFile &Source) {
    auto copy = std::make_unique<TOffsetFile>();
    CopyHeader(Source, *copy);
    copy->SetIsFloater(Source.IsFloater());
    copy->SetSureClipZ(Source.SureClipZ());
    for (const TStation *s : Source.Stations())
        copy->CreateStation(s->X(), s->SID())->CopyFrom(*s);
    if (Source.Appendages().Count() > 0) {
        // the XML file holds every appendage field
        TOffsetFile appendages;
        appendages.LoadFromBytes(Source.ToXMLBytes(), false, QStringLiteral("(copy)"));
        copy->Appendages().TakeItems(appendages.Appendages());
    }
    copy->SetDirty();
    return copy;
}

// Makes the heights of a station strictly increasing between neighbours that
// are neither poke-throughs nor code 3.
void FixHeights(TStation &s) {
    for (int i = 1; i < s.Count(); ++i) {
        const TStationPoint *a = s.Point(i - 1);
        TStationPoint *b = s.Point(i);
        if (!PokeOrCode3(a) && !PokeOrCode3(b) && !(b->Z() > a->Z()))
            b->SetZ(a->Z() + 1);
    }
}

bool HasPoke(const TStation &s) {
    for (int i = 0; i < s.Count(); ++i)
        if (s.Point(i)->IsPoke())
            return true;
    return false;
}

// The two thinning passes of a resampled station; its last point takes part
// in neither.
void Thin(TStation &s) {
    if (s.Count() <= 3)
        return;
    // Nearly straight or crowded runs: the middle of three points goes when the
    // line through the first two has no single half-breadth at the third's
    // height, or when the first and third lie within 80 of each other in both
    // directions.
    for (int i = 0; i <= s.Count() - 4;) {
        const TStationPoint *p0 = s.Point(i), *p1 = s.Point(i + 1), *p2 = s.Point(i + 2);
        if (PokeOrCode3(p0) || PokeOrCode3(p1) || PokeOrCode3(p2)) {
            ++i;
            continue;
        }
        const bool noBreadth = p1->Z() == p0->Z(); // a level line: no half-breadth at another height
        if (noBreadth || (std::fabs(p0->Z() - p2->Z()) < 80 && std::fabs(p0->Y() - p2->Y()) < 80))
            s.Delete(i + 1);
        else
            ++i;
    }
    // Points closer than 20 to the one before.
    for (int i = 0; i <= s.Count() - 3;) {
        const TStationPoint *a = s.Point(i), *b = s.Point(i + 1);
        if (!PokeOrCode3(a) && !PokeOrCode3(b) && std::hypot(a->Y() - b->Y(), a->Z() - b->Z()) < 20)
            s.Delete(i + 1);
        else
            ++i;
    }
}

} // namespace

void CopyHeader(const TOffsetFile &Source, TOffsetFile &Dest) {
    Dest.LTime = Source.LTime;
    Dest.LDate = Source.LDate;
    Dest.LMeasurer = Source.LMeasurer;
    Dest.LMachine = Source.LMachine;
    Dest.LFileName = Source.LFileName;
    Dest.LYachtName = Source.LYachtName;
    Dest.LSeries = Source.LSeries;
    Dest.LOA = Source.LOA;
    Dest.Line2 = Source.Line2;
    Dest.Line3 = Source.Line3;
    Dest.LComments = Source.LComments;
    Dest.mastball = Source.mastball;
    Dest.doublekeelbulb = Source.doublekeelbulb;
    Dest.SetDirty();
}

// ---------------------------------------------------------------- merging

void Merge(TOffsetFile &Primary, TOffsetFile &Overlay, bool Interpolate, bool JoinAppendage) {
    // The overlay moves by its Zero; every new coordinate is checked first.
    const geometry::TVector zero = Overlay.Zero();
    const std::vector<TStation *> overlayStations = Overlay.Stations();
    for (const TStation *s : overlayStations) {
        RoundCoordinate(s->X() + zero.x, "X");
        for (int i = 0; i < s->Count(); ++i) {
            RoundCoordinate(s->Point(i)->Y() + zero.y, "Y");
            RoundCoordinate(s->Point(i)->Z() + zero.z, "Z");
        }
    }
    for (TStation *s : overlayStations) {
        s->SetX(s->X() + zero.x);
        for (int i = 0; i < s->Count(); ++i) {
            TStationPoint *p = s->Point(i);
            p->SetY(p->Y() + zero.y);
            p->SetZ(p->Z() + zero.z);
        }
    }
    Overlay.SetZero(geometry::MakeVector3D(0, 0, 0));
    Overlay.Sort();

    // Side by side.
    if (!Interpolate) {
        while (Overlay.Count() > 0) {
            const TStation *s = Overlay.Station(0);
            Primary.CreateStation(s->X(), s->SID())->CopyFrom(*s);
            Overlay.DeleteStation(0);
        }
        Primary.Sort();
        return;
    }

    // Each file gets a station at the other's positions where it can.
    for (const TStation *s : std::vector<TStation *>(Primary.Stations()))
        if (Overlay.CanInterpolateStation(s->X()) != TIntStationStatus::issNo)
            Overlay.InterpolateStation(s->X(), false);
    for (const TStation *s : std::vector<TStation *>(Overlay.Stations()))
        if (Primary.CanInterpolateStation(s->X()) != TIntStationStatus::issNo)
            Primary.InterpolateStation(s->X(), false);

    // The overlay's sections join the primary's of the same X.
    const std::vector<TStation *> overlay = Overlay.Stations();
    for (TStation *h : std::vector<TStation *>(Primary.Stations())) {
        if (JoinAppendage) {
            const auto a = std::find_if(overlay.begin(), overlay.end(), [h](const TStation *o) { return o->X() == h->X(); });
            if (a != overlay.end())
                Join(*h, **a);
            continue;
        }
        bool added = false;
        for (const TStation *o : overlay) {
            if (o->X() != h->X())
                continue;
            for (int i = 0; i < o->Count(); ++i) {
                const TStationPoint *p = o->Point(i);
                h->CreatePoint(p->Y(), p->Z())->SetCode(p->Code());
                added = true;
            }
        }
        if (added)
            h->Sort();
    }
}

void Join(TStation &H, TStation &A) {
    if (H.Count() < 2 || A.Count() < 2)
        return;
    if (!A.Last()->IsPoke()) {
        if (const TStationPoint *d = H.DeepPoint()) {
            const double deepZ = d->Z();
            // A hull whose deepest point lies off the centre line is closed to it.
            if (d->Y() > 0)
                H.Insert(0, NewPoint(0, deepZ));
            // An appendage ending below the hull reaches up to it.
            if (deepZ > A.Last()->Z())
                A.Add(NewPoint(A.Last()->Y(), deepZ + 1));
        }
        const TStationPoint *deep = H.DeepPoint();
        const int d = deep ? H.IndexOf(deep) : -1;
        int p = -1, q = -1;
        std::pair<double, double> meet;
        // From the appendage's top down, the first of its segments that meets
        // the hull from the deep point up.
        for (int k = A.Count() - 1; k >= 1 && p < 0 && d >= 0; --k) {
            if (A.Point(k)->IsPoke())
                continue;
            for (int j = d; j + 1 < H.Count(); ++j) {
                if (const auto c = SegmentCrossing(A.Point(k - 1), A.Point(k), H.Point(j), H.Point(j + 1))) {
                    meet = *c;
                    p = k;
                    q = j;
                    break;
                }
            }
        }
        if (p >= 0) {
            while (A.Count() > p)
                A.Delete(A.Count() - 1);
            for (int i = 0; i <= q; ++i)
                H.Delete(0);
            H.Insert(0, NewPoint(meet.first, meet.second));
        }
    }
    // The appendage points go, in order, before the hull's.
    for (int i = 0; A.Count() > 0; ++i)
        H.Insert(i, A.Extract(A.Point(0)));
}

// ---------------------------------------------------------------- trimmed resampling

void TrimmedResampling(const TOffsetFile &Source, TOffsetFile &Result, double Angle, double DX, double DZ) {
    if (!std::isfinite(Angle) || std::fabs(Angle) >= 45)
        throw EOffsetError(QStringLiteral("Trim angle %1 is not usable: it must lie between -45 and 45 degrees")
                               .arg(Angle));
    if (!std::isfinite(DX) || !std::isfinite(DZ))
        throw EOffsetError(QStringLiteral("The shift (%1, %2) is not a usable distance").arg(DX).arg(DZ));
    const double a = Angle * Deg, ca = std::cos(a), sa = std::sin(a), ta = std::tan(a);

    // The work is done on a copy (in order, as a loaded file is), shifted.
    std::unique_ptr<TOffsetFile> work = WorkingCopy(Source);
    work->Sort();
    work->Shift(0, -DZ, -DX);

    // The heights the section lines are sampled over.
    const double minZ = work->MinZ(), maxZ = work->MaxZ(), minX = work->MinX(), maxX = work->MaxX();
    const double zLow = std::min({minZ, minZ * ca - minX * sa, minZ * ca - maxX * sa});
    const double zHigh = std::max({maxZ, maxZ * ca - minX * sa, maxZ * ca - maxX * sa});
    const double steps = std::floor((zHigh - zLow) / 10);
    if (work->Count() > 0 && !(steps < MaxSamplesPerLine))
        throw EOffsetError(QStringLiteral("The hull spans %1 units in height: too tall to sample every 10 units")
                               .arg(zHigh - zLow));
    const int samples = work->Count() > 0 ? static_cast<int>(steps) + 1 : 0;

    // A fresh result in the source's units.
    Result.Clear();
    Result.LMachine = Source.LMachine;
    const std::vector<TStation *> stations = work->Stations();

    // The station of the working copy at u: the measured one standing there,
    // else one interpolated between the pair around u. This is what the file's
    // own interpolation gives, found by bisection over the measured stations
    // without recomputing the file's bounds for every sample. A station's X is
    // a whole number, so the station interpolated at u is the one at u
    // rounded: it is kept while the samples of a line stay there and removed
    // from the copy when they move on (or the line is done).
    TStation *interpolated = nullptr;
    const TStation *interpolatedAfter = nullptr;
    double interpolatedX = 0;
    const auto release = [&]() {
        if (interpolated)
            work->DeleteStation(work->StationIndex(interpolated));
        interpolated = nullptr;
    };
    const auto stationAt = [&](double ug) -> TStation * {
        if (stations.size() < 2)
            return nullptr;
        const auto first = std::lower_bound(stations.begin(), stations.end(), ug,
                                             [](const TStation *s, double v) { return s->X() < v; });
        if (first != stations.end() && (*first)->X() == ug)
            return *first;
        if (first == stations.begin() || first == stations.end())
            return nullptr;
        const double x = std::round(ug);
        if (interpolated && interpolatedAfter == *(first - 1) && interpolatedX == x)
            return interpolated;
        release();
        interpolated = work->InterpolateStation2(*(first - 1), *first, ug, false);
        interpolatedAfter = *(first - 1);
        interpolatedX = x;
        return interpolated;
    };

    for (TStation *src : stations) {
        // Strictly increasing heights, then up to three section lines.
        FixHeights(*src);
        std::vector<double> anchors{src->MaxZ()};
        if (src->PokePoint()) {
            if (const TStationPoint *b = src->BeforePokePoint())
                anchors.push_back(b->Z());
            if (const TStationPoint *t = src->TopAppendagePoint())
                anchors.push_back(t->Z());
        } else if (const TStationPoint *h = src->HullProfilePoint()) {
            anchors.push_back(h->Z());
        }
        const double x = src->X();
        const int sid = src->SID();

        for (const double za : anchors) {
            // The line u = x + (g − za)·tan α becomes the station at X'.
            const double xTurned = x * ca - za * sa;
            if (Result.FindStation(xTurned))
                continue;
            TStation *st = Result.CreateStation(xTurned, sid);
            const auto u = [&](double g) { return x + (g - za) * ta; };

            // a. Sampling every 10 units of height.
            for (int k = 0; k < samples; ++k) {
                const double g = zLow + 10.0 * k;
                const double ug = u(g);
                const TStation *at = stationAt(ug);
                if (!at)
                    continue;
                const double y = at->InterpolateY(g);
                if (y == MissingY)
                    continue;
                const double zTurned = g * ca + ug * sa;
                if (!st->FindPoint(y, zTurned))
                    st->CreatePoint(y, zTurned);
            }

            release();

            // b. The crossings with the hull outline.
            const std::vector<TOutlineVector> outline = work->OutlineVectors();
            for (const TOutlineVector &v : outline) {
                const double x1 = v.Point1->X(), z1 = v.Point1->Z(), y1 = v.Point1->Y();
                const double x2 = v.Point2->X(), z2 = v.Point2->Z(), y2 = v.Point2->Y();
                if (x1 == x2) // both ends at one X: no single half-breadth along the line
                    continue;
                // x1 + t·(x2 − x1) = u(z1 + t·(z2 − z1))
                const double denom = (x2 - x1) - (z2 - z1) * ta;
                if (denom == 0.0)
                    continue;
                const double t = (u(z1) - x1) / denom;
                const double xc = x1 + t * (x2 - x1), zc = z1 + t * (z2 - z1);
                if (xc < std::min(x1, x2) || xc > std::max(x1, x2))
                    continue;
                const double y = y1 + (y2 - y1) * (xc - x1) / (x2 - x1);
                const double zTurned = zc * ca + xc * sa;
                if (st->FindPoint(y, zTurned))
                    continue;
                const bool noPokeYet = !HasPoke(*st);
                TStationPoint *p = st->CreatePoint(y, zTurned);
                st->Place(p);
                if (noPokeYet && v.Location == TOutlineVectorLocation::splTopAppendage)
                    st->Insert(st->IndexOf(p) + 1, NewPoint(-500, p->Z(), 2));
                else if (noPokeYet && v.Location == TOutlineVectorLocation::splBeforePoke)
                    st->Insert(st->IndexOf(p), NewPoint(-500, p->Z(), 2));
            }

            // c. No poke-through at the top (a half-breadth below the poke
            // threshold counts as one too); no empty station.
            while (st->Count() > 0 && st->Last()->IsPoke())
                st->Delete(st->Count() - 1);
            if (st->Count() == 0)
                Result.DeleteStation(Result.StationIndex(st));
        }
    }

    // Thinned, and in order.
    for (TStation *s : Result.Stations())
        Thin(*s);
    Result.Sort();
}

} // namespace offsetmerge
