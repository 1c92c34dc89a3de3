#pragma once
// The outline of the area that several closed curves cover together (for
// example the sections of all stations of a hull drawn over each other).
//
// Each curve is first cleaned: repeated consecutive points are merged, a curve
// with a non-finite point or without three distinct points or with no area is
// dropped, and a clockwise curve is turned counter-clockwise, so the covered area
// always lies to the left of the walk.
//
// An outline starts at the lowest vertex (the leftmost among equals) of the
// curves still to be traced and walks counter-clockwise along its curve. Where
// an edge of another curve crosses the current edge and leaves to the right,
// that is, out of the current curve, the walk changes over to it; several ways
// out of one point are decided for the sharpest right turn. The walk ends back
// at its start point. Curves the walk has used, or with a vertex inside an
// outline already found, are done; the others are traced again in further rounds,
// each of which consumes at least its start curve, so tracing always ends.

#include "geometry/plane.h"

namespace geometry {

// Appends to `result` one outline per connected covered area: counter-clockwise,
// starting at its lowest (then leftmost) vertex, the first point not repeated at
// the end.
void UnionOutline(const TCCArray &curves, TCCArray &result);
TCCArray UnionOutline(const TCCArray &curves);

} // namespace geometry
