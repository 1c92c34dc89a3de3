#pragma once
// 4 x 4 transform matrices for row vectors (v' = v · M): a translation stands in
// the last row, and MultiplyMatrices(A, B) applies A first and B second. Every
// product element and every transformed component smaller than Fuzz() in
// magnitude is stored as 0.

#include "geometry/vector.h"

namespace geometry {

class EMatrixError : public ERavError {
public:
    using ERavError::ERavError;
};

struct TMatrix {
    // 3 for a 2-D transform, 4 for a 3-D transform, 1 for none; only the leading
    // size x size block is meaningful.
    TIndex size = 4;
    double matrix[4][4] = {};

    // Element [row, column], both counted from 1.
    double &operator()(int row, int column) { return matrix[row - 1][column - 1]; }
    double operator()(int row, int column) const { return matrix[row - 1][column - 1]; }
};

TMatrix MakeMatrix2D(double m11, double m12, double m13,
                     double m21, double m22, double m23,
                     double m31, double m32, double m33);
TMatrix MakeMatrix3D(double m11, double m12, double m13, double m14,
                     double m21, double m22, double m23, double m24,
                     double m31, double m32, double m33, double m34,
                     double m41, double m42, double m43, double m44);
// The identity of the given size (3 or 4).
TMatrix IdentityMatrix(TIndex size);

// v · M; the result has M's size and its homogeneous component 1. Raises
// EMatrixError "Transform multiply error" when the sizes differ.
TVector TransformVector(const TVector &v, const TMatrix &m);
// A · B, fuzzed; "MultiplyMatrices error" when the sizes differ.
TMatrix MultiplyMatrices(const TMatrix &a, const TMatrix &b);

// Rotation by `angle` radians; sense 1 turns the other way (the angle is negated).
// In 2-D only axisZ is allowed ("Invalid 2D rotation matrix.  Specify axisZ").
TMatrix RotationMatrix(TDimension dimension, TAxis axis, int sense, double angle);
// diag(x, y, 1) for a 2-D vector, diag(x, y, z, 1) for a 3-D one.
TMatrix ScalingMatrix(const TVector &v);
// The identity of v's size with v's components in the last row.
TMatrix TranslationMatrix(const TVector &v);

// The eye transform of the 3-D views. With coordCartesian (a1, a2, a3) is the eye
// point looking at the origin; with coordSpherical a1 is the azimuth, a2 the
// elevation (radians) and a3 the distance. The last step scales x by
// screenDistance / (screenX / 2) and y by screenDistance / (screenY / 2).
//
// An eye straight above or below the origin (on the Z axis) has no azimuth of its
// own: it is looked at as if from the -Y side. A zero or non-finite screen size
// raises EMatrixError "Viewing matrix needs a non-zero screen size", an eye at the
// origin "Viewing matrix needs an eye away from the origin".
TMatrix ViewingMatrix(TCoordinate coordinate, double a1, double a2, double a3,
                      double screenX, double screenY, double screenDistance);

// Spherical (r, θ, φ) or cylindrical / polar (r, θ, z) components to Cartesian;
// coordCartesian returns v unchanged. Size and bookkeeping fields are kept.
TVector ToCartesian(TCoordinate coordinate, const TVector &v);

} // namespace geometry
