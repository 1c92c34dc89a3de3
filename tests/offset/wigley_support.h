#pragma once
// A Wigley hull as an offset file: half-breadth y = B/2·(1 − ξ²)(1 − ζ²) below
// the waterline (ξ = 2x/L − 1 along the hull, ζ = z/T down to the keel),
// wall-sided from the waterline up to the sheer. Metric, whole millimetres,
// the waterline at Z = 0. Each section's exact half area below the waterline
// is (1/3)·B·T·(1 − ξ²).
//
// The stations lie at x = L·(i + ½)/N (never at the ends, where the section
// vanishes), or, with EndStations, at x = L·i/(N − 1), the first and last
// being the ends themselves: sections of zero breadth. The second station is labelled "Freeboard Forward", the
// second-last "Freeboard Aft"; the sheer point carries code 1. The stations
// listed in BoardStations carry a centreboard below the keel: two points of
// half-thickness BoardHalfThickness from just below the keel down to BoardDepth
// below it, then a poke (code 2), then the hull from the keel up.

#include "offset/offset_file.h"

#include <cmath>
#include <memory>
#include <set>

struct TWigley {
    double L = 10000, B = 3000, T = 1000, Freeboard = 800;
    int Stations = 20;
    int PointsBelowWaterline = 11; // from the keel to the waterline, both included
    std::set<int> BoardStations{9, 10};
    double BoardHalfThickness = 20, BoardDepth = 1200;
    bool EndStations = false;

    double Xi(double x) const { return 2 * x / L - 1; }
    double StationX(int i) const {
        return EndStations ? std::round(L * i / (Stations - 1)) : std::round(L * (i + 0.5) / Stations);
    }
    double HalfBreadth(double x, double z) const {
        const double xi = Xi(x), zeta = z < 0 ? z / T : 0.0;
        return B / 2 * (1 - xi * xi) * (1 - zeta * zeta);
    }
    double ExactArea(double x) const {
        const double xi = Xi(x);
        return B * T * (1 - xi * xi) / 3;
    }
    // The spacing of the points below the waterline.
    double H() const { return T / (PointsBelowWaterline - 1); }
    // What the trapezoid rule loses on a section at x (the parabola's exact
    // defect, c·h²/(6T) with c the half-breadth at the waterline), plus what
    // rounding every half-breadth to a whole millimetre can change.
    double AreaTolerance(double x) const {
        const double c = HalfBreadth(x, 0);
        return c * H() * H() / (6 * T) + 0.5 * T + 1e-6;
    }
    // The area of the board (below the keel, above the board's lowest point).
    double BoardArea() const { return BoardHalfThickness * (BoardDepth - 2); }
};

// The hull as a new offset file (header filled with texts every format holds).
inline std::unique_ptr<TOffsetFile> MakeWigleyHull(const TWigley &w) {
    auto f = std::make_unique<TOffsetFile>();
    f->LTime = QStringLiteral("10:30");
    f->LDate = QStringLiteral("14.12.26");
    f->LMeasurer = QStringLiteral("WIG");
    f->LMachine = 7;
    f->LFileName = QStringLiteral("WIGLEY");
    f->LYachtName = QStringLiteral("Wigley parabolic hull");
    f->LSeries = 12;
    f->LOA = w.L / 1000;
    f->Line2 = {1, 2.5, 0.25, 0};
    f->Line3 = {0.5, 0, -4, 3};
    for (int i = 0; i < w.Stations; ++i) {
        const double x = w.StationX(i);
        TStation *s = f->CreateStation(x, 0);
        if (i == 1)
            s->SetSLabel(1);
        else if (i == w.Stations - 2)
            s->SetSLabel(2);
        if (w.BoardStations.count(i)) {
            s->CreatePoint(w.BoardHalfThickness, -w.T - w.BoardDepth);
            s->CreatePoint(w.BoardHalfThickness, -w.T - 2);
            s->CreatePoint(-100, -w.T - 1)->SetCode(2);
        }
        for (int k = 0; k < w.PointsBelowWaterline; ++k) {
            const double z = -w.T + k * w.H();
            s->CreatePoint(w.HalfBreadth(x, z), z);
        }
        s->CreatePoint(w.HalfBreadth(x, 0), w.Freeboard / 2);
        s->CreatePoint(w.HalfBreadth(x, 0), w.Freeboard)->SetCode(1);
    }
    f->Sort();
    f->Unmodify();
    return f;
}
