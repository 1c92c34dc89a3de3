#pragma once
// Merging a second offset file (an overlay: an appendage measured on its own,
// or another measurement of the same hull) into a primary file, and the
// trimmed copy of a hull whose sections are taken along lines inclined by a
// trim angle.

#include "offset/offset_file.h"

namespace offsetmerge {

// Merges Overlay into Primary. The overlay is first moved by its Zero (X to
// the stations, Y and Z to the points; Zero is then reset, the overlay now
// lying where it was drawn).
//  - Without Interpolate every overlay station moves into Primary, which is
//    sorted ("Merge Overlay w/o interpolation").
//  - With Interpolate each file gets an interpolated station at every X of
//    the other file's stations where it can interpolate one; then each
//    primary station takes, with JoinAppendage, the first overlay station of
//    exactly its X as an appendage section (Join: "Merge overlay as
//    appendage"), else the points of every overlay station of its X, sorted
//    by height ("Merge Overlay").
// Refuses (EOffsetError, nothing changed) when the shifted overlay would
// leave the usable coordinate range.
void Merge(TOffsetFile &Primary, TOffsetFile &Overlay, bool Interpolate, bool JoinAppendage);

// Joins an appendage section to the hull section at the same X: where the
// appendage outline meets the hull outline, the hull below the meeting point
// and the appendage above it are cut away; then every remaining appendage
// point moves, in order, to the start of the hull section (AppendageStation
// is left empty). Nothing happens when either station has fewer than two
// points. A hull whose deepest point lies off the centre line is first closed
// to the centre line at that height; an appendage that ends below the hull
// is extended upward to meet it.
void Join(TStation &HullStation, TStation &AppendageStation);

// Builds in Result (cleared first; it takes Source's unit system) the hull of
// Source shifted by (−DX, −DZ) in X and Z and turned by Angle degrees in the
// X–Z plane (X' = X·cos α − Z·sin α, Z' = Z·cos α + X·sin α), cut into sections that
// are vertical after the turn: up to three section lines per source station
// (through its highest point, its canoe body above an appendage, and its hull
// profile point), each sampled every 10 file units and at its crossings with
// the hull outline, then thinned. Source itself is not changed; the work is
// done on a copy. Angle 0 gives a resampled copy of the hull. Refuses
// (EOffsetError) an angle of 45 degrees or more either way and values that are
// not finite.
void TrimmedResampling(const TOffsetFile &Source, TOffsetFile &Result, double Angle, double DX, double DZ);

// The largest number of 10-unit steps one section line is sampled at; a hull
// taller than that is refused rather than sampled for hours.
inline constexpr int MaxSamplesPerLine = 1000000;

// Copies the header of a file (texts, machine number and thereby the unit
// system, series, LOA, the two legacy lines, comments, mast ball and bulb).
void CopyHeader(const TOffsetFile &Source, TOffsetFile &Dest);

} // namespace offsetmerge
