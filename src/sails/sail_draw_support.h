#pragma once
// What the sail drawings share: point conversion, label texts and the
// placement of labels along a line. Used by sail_draw*.cpp only.

#include "sails/sail_geometry.h"
#include "sails/sail_output.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace sails::draw {

inline TWorldPoint W(const TSailPoint &p) { return {p.x, p.z}; }
inline TSailPoint S(const TWorldPoint &p) { return MakeSailPoint(p.x, p.z); }
inline TWorldPoint Plus(const TWorldPoint &a, double dx, double dz) { return {a.x + dx, a.z + dz}; }
inline TWorldPoint Mid(const TWorldPoint &a, const TWorldPoint &b) { return {(a.x + b.x) / 2, (a.z + b.z) / 2}; }

// A label value in the figures' own picture ("#0.00" unless told otherwise),
// always with "." as the decimal separator, as the figures have always shown it.
QString Value(double v, const char *picture = "#0.00");

// A Bézier run through `points` with tangents of a Catmull-Rom curve (the
// ends continue the first and last chord): start, then three points per segment.
std::vector<TWorldPoint> SmoothThrough(const std::vector<TWorldPoint> &points);

// Appends the segments of a Bézier run (as SmoothThrough makes it) to `path`,
// forwards or backwards; the path must stand at the run's first (last) point.
void AppendRun(TSailPath &path, const std::vector<TWorldPoint> &run, bool backwards = false);

// A label centred on the line a–b and turned to run along it, moved square to
// the line by |offset|: towards `side` when offset is positive, away from it
// when negative.
void AlongLine(TSailOutput &out, const TWorldPoint &a, const TWorldPoint &b, const QString &text, double offset,
               const TWorldPoint &side);

// The rig lines (group "rig", grey dashed) unless `hideRig`, then the group
// "sail" with the sail's pen, where every figure goes on.
void RigThenSail(TSailOutput &out, bool hideRig,
                 std::initializer_list<std::pair<TWorldPoint, TWorldPoint>> rigLines);

} // namespace sails::draw
