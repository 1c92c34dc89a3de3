#pragma once
// Homogeneous 2-D and 3-D vectors and the threshold below which computed values
// count as zero.
//
// A 2-D vector is (x, y, 1) with size 3: its homogeneous 1 sits in `z`. A 3-D
// vector is (x, y, z, 1) with size 4: its 1 sits in `h`. Size 1 marks an invalid
// result (for example a 2-D vector handed to a 3-D projection). The bookkeeping
// fields travel with the coordinates through point lists.

#include "core/errors.h"

#include <cstdint>

namespace geometry {

// A component index 1..4 (x, y, z, h), also the size of a vector or matrix.
using TIndex = std::uint8_t;

enum class TDimension { dimen2D, dimen3D };
enum class TCoordinate { coordCartesian, coordSpherical, coordCylindrical };
enum class TAxis { axisX = 0, axisY = 1, axisZ = 2 };

class EVectorError : public ERavError {
public:
    using ERavError::ERavError;
};

struct TVector {
    TIndex size = 4;
    std::int32_t cargo = 0;   // free integer carried with the point
    std::uint8_t stBreak = 0; // non-zero ends a run of points
    bool Active = true;
    std::uint8_t RefCode = 0;
    double x = 0;
    double y = 0;
    double z = 0;
    double h = 1;

    // Component i, counted from 1 (1 = x … 4 = h); an index outside 1..4 raises
    // EVectorError.
    double &operator[](int i);
    double operator[](int i) const;
};

// The threshold: |x| below it counts as 0. 1e-6 from program start.
double Fuzz();
void SetFuzz(double value);
// 0 when |x| < Fuzz(), else x.
double ApplyFuzz(double x);

// (x, y, 1), size 3; every bookkeeping field zero (Active false).
TVector MakeVector2D(double x, double y);
// (x, y, z, 1), size 4, cargo 0, stBreak 0, Active true, RefCode 0.
TVector MakeVector3D(double x, double y, double z);

// Component-wise sum of two vectors of the same size 3 or 4; the last component
// is 1. Raises EVectorError "Vector Addition Mismatch" otherwise.
TVector VectorSum(const TVector &a, const TVector &b);
// Component-wise (a + b) / 2, same rules; "Vector find middle Mismatch".
TVector VectorMidpoint(const TVector &a, const TVector &b);
// x, y and z equal within Fuzz().
bool SameVector(const TVector &a, const TVector &b);
// MakeVector3D of the component-wise maximum (minimum) of x, y, z.
TVector VectorMax(const TVector &a, const TVector &b);
TVector VectorMin(const TVector &a, const TVector &b);

} // namespace geometry
