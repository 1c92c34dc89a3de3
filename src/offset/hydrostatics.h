#pragma once
// Hydrostatics of a monohull from its measured stations alone (parametric
// appendages are left out): the immersed volume and its centre, the waterplane
// and its centre and moments, the main dimensions at the waterline and the form
// coefficients, for the hull upright or at a trim and heel.
//
// Sections: at each distinct station X the starboard half is taken from the
// first station there with SID 2, 3 or 0, the port half from the first with
// SID 1, 3 or 0; a side that was not measured mirrors the other. The points of
// a station fall into runs, separated by poke-through markers and code-3
// points; each run is closed to the centre line at the heights of its first
// and last point, so that a fin measured below a poke counts as its own
// closed shape.
//
// Water: a point (X, y, z) is immersed when
//   z ≤ z_ref + (X − x_ref)·tan(trim) + y·tan(heel),
// y positive to starboard (port half-breadths are negative). Positive trim is
// by the stern (X grows aft), positive heel puts the starboard side down.
// x_ref is the middle of the stations, (MinX + MaxX)/2; z_ref is 0 (the file's
// datum, where a loaded file's profile waterline lies) or, with a draft T, the
// lowest point that is not a poke plus T.
//
// Each half-section is clipped exactly by the water line (area, first moments)
// and the waterline breadth is the length, projected on Y, of the part of the
// water line inside the section. Along the length every quantity is summed by
// the trapezoidal rule over the stations' own (unequal) spacing.

#include "offset/offset_file.h"

#include <QString>

#include <vector>

// The condition to compute: angles in degrees, the draft in metres (metric
// file) or feet (imperial file).
struct THydroCondition {
    double Trim = 0.0;
    double Heel = 0.0;
    bool HasDraft = false;
    double Draft = 0.0;
    // Raise or lower the water so that the volume equals the upright, untrimmed
    // volume at the same reference height.
    bool KeepVolume = false;
    double Density = 1025.0; // kg/m³
};

// One section at the condition, in file units.
struct THydroSection {
    double X = 0.0;
    double Area = 0.0;    // immersed area of both halves
    double Breadth = 0.0; // projected length of the water line inside the section
};

// The results in the file's axes, lengths in metres (metric) or feet
// (imperial), volume in m³ or ft³, displacement in kilograms. A centre or a
// ratio whose denominator is zero is NaN.
struct THydrostatics {
    bool Metric = true;
    double Trim = 0.0, Heel = 0.0; // degrees
    double Volume = 0.0;
    double Displacement = 0.0;
    double LCB = 0.0, VCB = 0.0, TCB = 0.0;
    double Awp = 0.0, LCF = 0.0, TCF = 0.0;
    double Lwl = 0.0, Bwl = 0.0;
    double Amax = 0.0, XAmax = 0.0;
    double Draft = 0.0;
    double XRef = 0.0, ZRef = 0.0;
    double Cb = 0.0, Cp = 0.0, Cm = 0.0, Cwp = 0.0;
    double BMT = 0.0, BML = 0.0;
    std::vector<THydroSection> Sections; // in file units, ascending X
    QString Units() const { return Metric ? QStringLiteral("m") : QStringLiteral("ft"); }
};

// The hydrostatics of AFile at ACondition. Refused with EOffsetError: a floater
// or catamaran file ("hydrostatics of multihulls are not supported"), a file
// without any hull point, a heel of 90° or more either way, a trim of 45° or
// more either way, a density not above 0 and any value that is not a finite
// number. A negative draft puts the water below the lowest point.
THydrostatics ComputeHydrostatics(const TOffsetFile &AFile, const THydroCondition &ACondition);
