/*
 * Gives stations an owner whose every answer is a public field the test sets, so a test can pin
 * units, draw side, clipping limits and the profile waterline directly. Stations it creates are
 * kept in `Stations` in creation order, and that order is also what `StationIndex` reports.
 * `Changes` counts the change notifications the stations send, so a test can see that an edit was
 * reported. `Fill` and `TPt` add coded points to a station in a single call.
 */
#pragma once
// A stand-in for the offset file that holds stations: every property the
// stations ask for is a plain field the test sets.

#include "offset/offset_station.h"

#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

struct TTestOwner : TStationOwner {
    bool FMetric = true;
    // Infinity until a test assigns a finite value.
    double FFloaterY = std::numeric_limits<double>::infinity();
    bool FIsFloater = false;
    bool FCatamaran = false;
    bool FOverlayed = false;
    TDrawSide FDrawSide = TDrawSide::dsBoth;
    geometry::TVector FZero = geometry::MakeVector3D(0, 0, 0);
    double FMaxX = 0;
    double FBMAX = 2000;
    double FSureClipZ = 200;
    bool FHasWaterline = false;
    // Handed out by `CalcProfWaterline` only while `FHasWaterline` is true.
    double XF = 0, ZF = 0, XA = 0, ZA = 0;
    int Changes = 0;
    // Each station sits behind a `unique_ptr`, so its address stays the same when the vector grows
    // and pointers from `CreateStation` remain valid.
    std::vector<std::unique_ptr<TStation>> Stations;

    bool Metric() const override { return FMetric; }
    double FloaterY() const override { return FFloaterY; }
    bool IsFloater() const override { return FIsFloater; }
    bool Catamaran() const override { return FCatamaran; }
    bool Overlayed() const override { return FOverlayed; }
    TDrawSide DrawSide() const override { return FDrawSide; }
    geometry::TVector Zero() const override { return FZero; }
    double MaxX() const override { return FMaxX; }
    double BMAX() const override { return FBMAX; }
    double SureClipZ() const override { return FSureClipZ; }
    bool CalcProfWaterline(double &xf, double &zf, double &xa, double &za) const override {
        // On false the four outputs keep whatever the caller had in them.
        if (!FHasWaterline)
            return false;
        xf = XF, zf = ZF, xa = XA, za = ZA;
        return true;
    }
    // Linear search by address, giving -1 for a station this owner did not create.
    int StationIndex(const TStation *s) const override {
        for (size_t i = 0; i < Stations.size(); ++i)
            if (Stations[i].get() == s)
                return static_cast<int>(i);
        return -1;
    }
    TStation *CreateStation(double x, int sid) override {
        // Appends without sorting by x, so the new station's index is the old count.
        Stations.push_back(std::make_unique<TStation>(this));
        Stations.back()->SetX(x);
        Stations.back()->SetSID(sid);
        return Stations.back().get();
    }
    // Only counts; the station pointer is ignored.
    void StationChanged(TStation *) override { ++Changes; }
};

struct TPt {
    double Y, Z;
    int Code = 0;
};

// Appends the points (Y, Z, code) to the station, in the order given.
inline TStation &Fill(TStation &s, std::initializer_list<TPt> points) {
    for (const auto &p : points)
        s.CreatePoint(p.Y, p.Z)->SetCode(p.Code);
    return s;
}
