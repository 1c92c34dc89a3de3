/*
 * Builds and combines homogeneous transform matrices for 2-D (size 3) and 3-D (size 4) row
 * vectors, and derives the viewing transform of the 3-D views from them. The constructors fill the
 * leading block. MultiplyMatrices and TransformVector use 1-based element access and pass each
 * computed value through ApplyFuzz. ViewingMatrix chains a translation, rotations and a final
 * scaling with MultiplyMatrices, whose left operand is applied first.
 */
#include "geometry/matrix.h"

#include <cmath>
#include <numbers>

namespace geometry {

TMatrix MakeMatrix2D(double m11, double m12, double m13,
                     double m21, double m22, double m23,
                     double m31, double m32, double m33)
{
    TMatrix m;
    m.size = 3;
    // Values are listed row by row, so m12 lands at row 1, column 2.
    const double v[3][3] = {{m11, m12, m13}, {m21, m22, m23}, {m31, m32, m33}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.matrix[r][c] = v[r][c];
    return m;
}

TMatrix MakeMatrix3D(double m11, double m12, double m13, double m14,
                     double m21, double m22, double m23, double m24,
                     double m31, double m32, double m33, double m34,
                     double m41, double m42, double m43, double m44)
{
    TMatrix m;
    m.size = 4;
    const double v[4][4] = {{m11, m12, m13, m14}, {m21, m22, m23, m24},
                            {m31, m32, m33, m34}, {m41, m42, m43, m44}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.matrix[r][c] = v[r][c];
    return m;
}

TMatrix IdentityMatrix(TIndex size)
{
    TMatrix m;
    m.size = size;
    // Entries outside the diagonal stay 0 from TMatrix's initialiser; the i <= 4 bound keeps any
    // size inside the 4 x 4 storage.
    for (int i = 1; i <= size && i <= 4; ++i)
        m(i, i) = 1;
    return m;
}

TVector TransformVector(const TVector &v, const TMatrix &m)
{
    if (m.size != v.size || m.size < 3)
        throw EMatrixError(QStringLiteral("Transform multiply error"));
    TVector r = v;
    // Components 1 to size-1 are row vector times column i; the homogeneous one is set to 1
    // afterwards, e.g. (x, y, 1) through a 2-D translation becomes (x + tx, y + ty, 1).
    for (int i = 1; i < m.size; ++i) {
        double sum = 0;
        for (int j = 1; j <= m.size; ++j)
            sum += v[j] * m(j, i);
        r[i] = ApplyFuzz(sum);
    }
    r[m.size] = 1;
    return r;
}

TMatrix MultiplyMatrices(const TMatrix &a, const TMatrix &b)
{
    if (a.size != b.size || a.size > 4)
        throw EMatrixError(QStringLiteral("MultiplyMatrices error"));
    TMatrix c;
    c.size = a.size;
    for (int i = 1; i <= a.size; ++i)
        for (int j = 1; j <= a.size; ++j) {
            double sum = 0;
            for (int k = 1; k <= a.size; ++k)
                sum += a(i, k) * b(k, j);
            c(i, j) = ApplyFuzz(sum);
        }
    return c;
}

TMatrix RotationMatrix(TDimension dimension, TAxis axis, int sense, double angle)
{
    // Negating the angle for sense 1 reverses the turn.
    if (sense == 1)
        angle = -angle;
    const double c = ApplyFuzz(std::cos(angle));
    const double s = ApplyFuzz(std::sin(angle));
    if (dimension == TDimension::dimen2D) {
        if (axis != TAxis::axisZ)
            throw EMatrixError(QStringLiteral("Invalid 2D rotation matrix.  Specify axisZ"));
        // With c = 0 and s = 1 (a quarter turn, sense 0), the row vector (1, 0, 1) maps to (0, -1,
        // 1).
        return MakeMatrix2D(c, -s, 0, s, c, 0, 0, 0, 1);
    }
    // axisZ leaves the switch and gets the Z rotation below.
    switch (axis) {
    case TAxis::axisX:
        return MakeMatrix3D(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
    case TAxis::axisY:
        return MakeMatrix3D(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
    case TAxis::axisZ:
        break;
    }
    return MakeMatrix3D(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

TMatrix ScalingMatrix(const TVector &v)
{
    // Size 3 means a 2-D vector; any other size is treated as 3-D, and likewise in
    // TranslationMatrix.
    if (v.size == 3)
        return MakeMatrix2D(v.x, 0, 0, 0, v.y, 0, 0, 0, 1);
    return MakeMatrix3D(v.x, 0, 0, 0, 0, v.y, 0, 0, 0, 0, v.z, 0, 0, 0, 0, 1);
}

TMatrix TranslationMatrix(const TVector &v)
{
    if (v.size == 3)
        return MakeMatrix2D(1, 0, 0, 0, 1, 0, v.x, v.y, 1);
    return MakeMatrix3D(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, v.x, v.y, v.z, 1);
}

TMatrix ViewingMatrix(TCoordinate coordinate, double a1, double a2, double a3,
                      double screenX, double screenY, double screenDistance)
{
    // The screen sizes divide the final scale factors, so zero or non-finite values are rejected
    // here.
    if (!(std::isfinite(screenX) && std::isfinite(screenY)) || screenX == 0 || screenY == 0)
        throw EMatrixError(QStringLiteral("Viewing matrix needs a non-zero screen size"));

    TVector eye;
    // `eye` is the negated eye position, so the translation moves the eye to the origin; a1 = 0,
    // a2 = 0, a3 = 10 puts the eye at (0, -10, 0), giving eye = (0, 10, 0).
    if (coordinate == TCoordinate::coordSpherical) {
        const double d = a3;
        const double azimuth = a1 - std::numbers::pi / 2;
        eye = MakeVector3D(-d * std::cos(a2) * std::cos(azimuth), -d * std::cos(a2) * std::sin(azimuth),
                           -d * std::sin(a2));
    } else {
        eye = MakeVector3D(-a1, -a2, -a3);
    }
    TMatrix m = MultiplyMatrices(TranslationMatrix(eye),
                                 RotationMatrix(TDimension::dimen3D, TAxis::axisX, 0, std::numbers::pi / 2));

    if (coordinate == TCoordinate::coordSpherical) {
        m = MultiplyMatrices(m, RotationMatrix(TDimension::dimen3D, TAxis::axisY, 1, -a1));
        m = MultiplyMatrices(m, RotationMatrix(TDimension::dimen3D, TAxis::axisX, 1, a2));
    } else {
        // rho is the eye's distance from the Z axis, r its distance from the origin.
        const double rho = std::hypot(a1, a2);
        const double r = std::hypot(a3, rho);
        if (!(r > 0))
            throw EMatrixError(QStringLiteral("Viewing matrix needs an eye away from the origin"));
        // On the Z axis the eye has no direction in the plan: take the one from -Y.
        const double cy = rho > 0 ? -a2 / rho : 1.0;
        const double dy = rho > 0 ? a1 / rho : 0.0;
        // A rotation about Y whose cosine and sine are cy and dy, taken from the eye's plan
        // direction; eye (0, -5, 0) gives rho = 5, cy = 1, dy = 0, the identity.
        m = MultiplyMatrices(m, MakeMatrix3D(cy, 0, dy, 0, 0, 1, 0, 0, -dy, 0, cy, 0, 0, 0, 0, 1));
        // g and hh are the cosine and sine of the eye's elevation: an eye at (0, -3, 4) gives rho
        // = 3, r = 5, g = 0.6, hh = 0.8.
        const double g = rho / r;
        const double hh = a3 / r;
        m = MultiplyMatrices(m, MakeMatrix3D(1, 0, 0, 0, 0, g, hh, 0, 0, -hh, g, 0, 0, 0, 0, 1));
    }
    // x and y are scaled by screenDistance over half the screen size and z is negated; screenX =
    // 20 with screenDistance = 10 scales x by 1.
    return MultiplyMatrices(
        m, ScalingMatrix(MakeVector3D(screenDistance / (screenX / 2), screenDistance / (screenY / 2), -1)));
}

TVector ToCartesian(TCoordinate coordinate, const TVector &v)
{
    if (coordinate == TCoordinate::coordCartesian)
        return v;
    TVector r = v;
    const double radius = v.x;
    const double theta = v.y;
    // Only a 3-D vector with coordSpherical takes phi from z; every other case converts x and y as
    // polar and keeps z, e.g. (2, π/2) becomes about (0, 2).
    if (v.size == 4 && coordinate == TCoordinate::coordSpherical) {
        const double phi = v.z;
        r.x = radius * std::cos(theta) * std::sin(phi);
        r.y = radius * std::sin(theta) * std::sin(phi);
        r.z = radius * std::cos(phi);
    } else {
        r.x = radius * std::cos(theta);
        r.y = radius * std::sin(theta);
    }
    return r;
}

} // namespace geometry
