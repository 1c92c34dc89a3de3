/*
 * Homogeneous vector helpers around TVector. A threshold local to this file, shared by every
 * caller and changed by SetFuzz, decides when a value counts as zero in ApplyFuzz and SameVector.
 * The sum and midpoint helpers copy the first operand, so its bookkeeping fields carry into the
 * result. The min and max helpers always build fresh 3-D vectors.
 */
#include "geometry/vector.h"

#include <algorithm>
#include <cmath>

namespace geometry {

namespace {
// One value for the whole program: a SetFuzz call changes the result of every later ApplyFuzz and
// SameVector.
double gFuzz = 1e-6;

bool SizesMatch(const TVector &a, const TVector &b)
{
    // Size 1 (invalid) and mixed 2-D/3-D pairs fail here, and the callers throw.
    return (a.size == 3 || a.size == 4) && a.size == b.size;
}

template <typename Combine>
TVector Combined(const TVector &a, const TVector &b, Combine combine)
{
    // Starting from a copy keeps a's cargo, stBreak, Active and RefCode. For size 3 the loop
    // combines x and y, r[3] sets z = 1, and h stays as a had it.
    TVector r = a;
    for (int i = 1; i < a.size; ++i)
        r[i] = combine(a[i], b[i]);
    r[a.size] = 1;
    return r;
}
} // namespace

double &TVector::operator[](int i)
{
    switch (i) {
    case 1: return x;
    case 2: return y;
    case 3: return z;
    case 4: return h;
    // Index 0 and anything above 4 land here, so every access is range-checked.
    default: throw EVectorError(QStringLiteral("Vector index %1 out of range").arg(i));
    }
}

double TVector::operator[](int i) const
{
    // The const_cast only reuses the checked switch: the reference is read, never written.
    return const_cast<TVector &>(*this)[i];
}

double Fuzz() { return gFuzz; }

void SetFuzz(double value) { gFuzz = value; }

// The comparison is strict. With the default 1e-6, 5e-7 becomes 0, while 1e-6 itself stays.
double ApplyFuzz(double x) { return std::fabs(x) < gFuzz ? 0.0 : x; }

TVector MakeVector2D(double x, double y)
{
    TVector v;
    // Unlike MakeVector3D, every bookkeeping field is set explicitly, which leaves Active false.
    v.size = 3;
    v.cargo = 0;
    v.stBreak = 0;
    v.Active = false;
    v.RefCode = 0;
    v.x = x;
    v.y = y;
    v.z = 1;
    v.h = 0;
    return v;
}

TVector MakeVector3D(double x, double y, double z)
{
    TVector v;
    v.size = 4;
    v.x = x;
    v.y = y;
    v.z = z;
    v.h = 1;
    return v;
}

TVector VectorSum(const TVector &a, const TVector &b)
{
    if (!SizesMatch(a, b))
        throw EVectorError(QStringLiteral("Vector Addition Mismatch"));
    return Combined(a, b, [](double p, double q) { return p + q; });
}

TVector VectorMidpoint(const TVector &a, const TVector &b)
{
    if (!SizesMatch(a, b))
        throw EVectorError(QStringLiteral("Vector find middle Mismatch"));
    return Combined(a, b, [](double p, double q) { return (p + q) / 2; });
}

bool SameVector(const TVector &a, const TVector &b)
{
    // Only x, y and z are compared; size and h are not. Two 2-D vectors both hold z = 1, so they
    // compare on x and y alone.
    return ApplyFuzz(a.x - b.x) == 0 && ApplyFuzz(a.y - b.y) == 0 && ApplyFuzz(a.z - b.z) == 0;
}

TVector VectorMax(const TVector &a, const TVector &b)
{
    // The result is 3-D whatever the inputs' sizes. For 2-D inputs z is 1 on both sides, so it
    // stays 1.
    return MakeVector3D(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

TVector VectorMin(const TVector &a, const TVector &b)
{
    return MakeVector3D(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

} // namespace geometry
