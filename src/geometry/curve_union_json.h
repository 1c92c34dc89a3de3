#pragma once
// The outline of closed curves as JSON, for the command-line tool and other
// programs: {"curves": [[[x, y], …], …]} in, {"outlines": [[[x, y], …], …]} out.
// Coordinates are single precision; each goes out in the shortest text that
// reads back as the same single-precision value.

#include "core/errors.h"
#include "geometry/curve_union.h"

#include <QByteArray>
#include <QString>

namespace geometry {

// The curves of a JSON document. Anything else raises EFileError naming the file
// and the place (1-based curve and point numbers, the byte offset of a syntax
// error).
TCCArray ReadCurvesJson(const QByteArray &json, const QString &fileName);
// {"outlines": …} on one line, with a line feed at the end.
QByteArray WriteOutlinesJson(const TCCArray &outlines);
// Both together with UnionOutline in between.
QByteArray UnionOutlineJson(const QByteArray &json, const QString &fileName);

} // namespace geometry
