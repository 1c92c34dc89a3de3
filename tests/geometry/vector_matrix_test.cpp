// Vectors and matrices: the zero threshold, the size checks with their messages,
// rotations, the viewing matrix and polar / spherical input.

#include "geometry/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace geometry;

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectMatrix(const TMatrix &m, std::initializer_list<std::initializer_list<double>> rows)
{
    ASSERT_EQ(m.size, rows.size());
    int r = 1;
    for (const auto &row : rows) {
        int c = 1;
        for (double v : row) {
            EXPECT_EQ(m(r, c), v) << "element [" << r << "," << c << "]";
            ++c;
        }
        ++r;
    }
}

// Restores the threshold a test changes.
struct FuzzGuard {
    double saved = Fuzz();
    ~FuzzGuard() { SetFuzz(saved); }
};

} // namespace

TEST(Fuzz, SmallValuesBecomeZeroAndTheThresholdItselfStays)
{
    EXPECT_EQ(Fuzz(), 1e-6);
    EXPECT_EQ(ApplyFuzz(3e-7), 0.0);
    EXPECT_EQ(ApplyFuzz(-9.99e-7), 0.0);
    EXPECT_EQ(ApplyFuzz(1e-6), 1e-6);
    EXPECT_EQ(ApplyFuzz(-1e-6), -1e-6);

    // A product whose exact value is 3e-7 comes out as 0; 1e-6 stays.
    const TMatrix a = MakeMatrix2D(3e-4, 0, 0, 0, 1, 0, 0, 0, 1);
    const TMatrix b = MakeMatrix2D(1e-3, 0, 0, 0, 1, 0, 0, 0, 1);
    EXPECT_EQ(MultiplyMatrices(a, b)(1, 1), 0.0);
    const TMatrix c = MakeMatrix2D(1e-3, 0, 0, 0, 1, 0, 0, 0, 1);
    EXPECT_DOUBLE_EQ(MultiplyMatrices(c, c)(1, 1), 1e-6);
    EXPECT_NE(MultiplyMatrices(c, c)(1, 1), 0.0);

    const TVector v = TransformVector(MakeVector3D(3e-7, 5, 0), IdentityMatrix(4));
    EXPECT_EQ(v.x, 0.0);
    EXPECT_EQ(v.y, 5.0);

    FuzzGuard guard;
    SetFuzz(1e-9);
    EXPECT_EQ(ApplyFuzz(3e-7), 3e-7);
}

TEST(Vector, MakersFillEveryField)
{
    const TVector v2 = MakeVector2D(2, 3);
    EXPECT_EQ(v2.size, 3);
    EXPECT_EQ(v2.x, 2);
    EXPECT_EQ(v2.y, 3);
    EXPECT_EQ(v2.z, 1); // the homogeneous 1 of a 2-D vector
    EXPECT_EQ(v2.h, 0);
    EXPECT_EQ(v2.cargo, 0);
    EXPECT_EQ(v2.stBreak, 0);
    EXPECT_FALSE(v2.Active);
    EXPECT_EQ(v2.RefCode, 0);

    const TVector v3 = MakeVector3D(1, 2, 3);
    EXPECT_EQ(v3.size, 4);
    EXPECT_EQ(v3.h, 1);
    EXPECT_TRUE(v3.Active);
    EXPECT_EQ(v3.cargo, 0);
    EXPECT_EQ(v3[3], 3);
    EXPECT_THROW((void)v3[5], EVectorError);
}

TEST(Vector, SumAndMidpointCheckSizes)
{
    struct Case {
        const char *name;
        std::function<TVector(const TVector &, const TVector &)> op;
        const char *message;
        TVector expected3D;
    };
    const Case cases[] = {
        {"sum", VectorSum, "Vector Addition Mismatch", MakeVector3D(5, 7, 9)},
        {"midpoint", VectorMidpoint, "Vector find middle Mismatch", MakeVector3D(2.5, 3.5, 4.5)},
    };
    const TVector a = MakeVector3D(1, 2, 3), b = MakeVector3D(4, 5, 6);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TVector r = c.op(a, b);
        EXPECT_EQ(r.size, 4);
        EXPECT_EQ(r.x, c.expected3D.x);
        EXPECT_EQ(r.y, c.expected3D.y);
        EXPECT_EQ(r.z, c.expected3D.z);
        EXPECT_EQ(r.h, 1);

        const TVector r2 = c.op(MakeVector2D(1, 2), MakeVector2D(3, 4));
        EXPECT_EQ(r2.size, 3);
        EXPECT_EQ(r2.z, 1); // the last component stays 1, not 2 or 1 + 1

        try {
            c.op(MakeVector2D(1, 2), a);
            ADD_FAILURE() << "a 2-D and a 3-D vector were combined";
        } catch (const EVectorError &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
        TVector invalid = a;
        invalid.size = 1;
        EXPECT_THROW(c.op(invalid, invalid), EVectorError);
    }
}

TEST(Vector, SameMaxMin)
{
    EXPECT_TRUE(SameVector(MakeVector3D(1, 2, 3), MakeVector3D(1 + 5e-7, 2, 3)));
    EXPECT_FALSE(SameVector(MakeVector3D(1, 2, 3), MakeVector3D(1, 2, 3 + 2e-6)));

    const TVector mx = VectorMax(MakeVector3D(1, 5, -2), MakeVector3D(3, 4, -1));
    const TVector mn = VectorMin(MakeVector3D(1, 5, -2), MakeVector3D(3, 4, -1));
    EXPECT_EQ(std::make_tuple(mx.x, mx.y, mx.z), std::make_tuple(3.0, 5.0, -1.0));
    EXPECT_EQ(std::make_tuple(mn.x, mn.y, mn.z), std::make_tuple(1.0, 4.0, -2.0));
    EXPECT_EQ(mx.size, 4);
}

TEST(Matrix, SizeMismatchesRaiseTheirMessages)
{
    try {
        TransformVector(MakeVector3D(1, 2, 3), IdentityMatrix(3));
        ADD_FAILURE();
    } catch (const EMatrixError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Transform multiply error"));
    }
    try {
        MultiplyMatrices(IdentityMatrix(3), IdentityMatrix(4));
        ADD_FAILURE();
    } catch (const EMatrixError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("MultiplyMatrices error"));
    }
    for (TAxis axis : {TAxis::axisX, TAxis::axisY}) {
        try {
            RotationMatrix(TDimension::dimen2D, axis, 0, 1);
            ADD_FAILURE();
        } catch (const EMatrixError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid 2D rotation matrix.  Specify axisZ"));
        }
    }
}

TEST(Matrix, QuarterTurnAboutZAndItsTranspose)
{
    const TMatrix r = RotationMatrix(TDimension::dimen3D, TAxis::axisZ, 0, kPi / 2);
    ExpectMatrix(r, {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    const TMatrix t = RotationMatrix(TDimension::dimen3D, TAxis::axisZ, 1, kPi / 2);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            EXPECT_EQ(t(i, j), r(j, i));

    // Row vectors: (1, 0, 0) · R = (0, -1, 0).
    const TVector v = TransformVector(MakeVector3D(1, 0, 0), r);
    EXPECT_EQ(std::make_tuple(v.x, v.y, v.z, v.h), std::make_tuple(0.0, -1.0, 0.0, 1.0));

    ExpectMatrix(RotationMatrix(TDimension::dimen2D, TAxis::axisZ, 0, kPi / 2), {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}});
}

TEST(Matrix, RotationsAboutEachAxisHaveTheirRows)
{
    const double c = std::cos(0.3), s = std::sin(0.3);
    struct Case {
        TAxis axis;
        double rows[4][4];
    };
    const Case cases[] = {
        {TAxis::axisX, {{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}, {0, 0, 0, 1}}},
        {TAxis::axisY, {{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, 1}}},
        {TAxis::axisZ, {{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(int(cs.axis));
        const TMatrix m = RotationMatrix(TDimension::dimen3D, cs.axis, 0, 0.3);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(m.matrix[i][j], cs.rows[i][j]) << i << "," << j;
    }
}

TEST(Matrix, TranslationAndScalingComposeInOrder)
{
    // Scale by 2 first, then move by (1, 1, 1): (1, 2, 3) -> (3, 5, 7).
    const TMatrix m = MultiplyMatrices(ScalingMatrix(MakeVector3D(2, 2, 2)), TranslationMatrix(MakeVector3D(1, 1, 1)));
    TVector p = MakeVector3D(1, 2, 3);
    p.cargo = 42;
    const TVector q = TransformVector(p, m);
    EXPECT_EQ(std::make_tuple(q.x, q.y, q.z, q.h), std::make_tuple(3.0, 5.0, 7.0, 1.0));
    EXPECT_EQ(q.cargo, 42); // bookkeeping travels with the point

    const TVector q2 = TransformVector(MakeVector2D(1, 2), TranslationMatrix(MakeVector2D(10, 20)));
    EXPECT_EQ(std::make_tuple(q2.x, q2.y, q2.z), std::make_tuple(11.0, 22.0, 1.0));
    ExpectMatrix(ScalingMatrix(MakeVector2D(4, 5)), {{4, 0, 0}, {0, 5, 0}, {0, 0, 1}});
}

TEST(Matrix, ToCartesianByCoordinateKind)
{
    struct Case {
        const char *name;
        TCoordinate kind;
        TVector in;
        double x, y, z;
    };
    const Case cases[] = {
        {"cartesian", TCoordinate::coordCartesian, MakeVector3D(2, kPi / 2, 5), 2, kPi / 2, 5},
        {"cylindrical", TCoordinate::coordCylindrical, MakeVector3D(2, kPi / 2, 5), 0, 2, 5},
        {"spherical", TCoordinate::coordSpherical, MakeVector3D(2, 0, kPi / 2), 2, 0, 0},
        {"spherical pole", TCoordinate::coordSpherical, MakeVector3D(2, 1, 0), 0, 0, 2},
        {"polar 2-D", TCoordinate::coordSpherical, MakeVector2D(3, kPi), -3, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TVector r = ToCartesian(c.kind, c.in);
        EXPECT_NEAR(r.x, c.x, 1e-12);
        EXPECT_NEAR(r.y, c.y, 1e-12);
        EXPECT_NEAR(r.z, c.z, 1e-12);
        EXPECT_EQ(r.size, c.in.size);
    }
}

TEST(Matrix, ViewingMatrixPutsTheOriginAheadOfTheEye)
{
    // Whatever the eye, the origin it looks at lands on the view axis (x = y = 0)
    // at the eye's distance along -z (the last scaling turns z round).
    struct Case {
        const char *name;
        TCoordinate kind;
        double a1, a2, a3, distance;
    };
    const Case cases[] = {
        {"cartesian", TCoordinate::coordCartesian, 3, 4, 12, 13},
        {"cartesian from -Y", TCoordinate::coordCartesian, 0, -5, 0, 5},
        {"cartesian above", TCoordinate::coordCartesian, 0, 0, 7, 7},
        {"cartesian below", TCoordinate::coordCartesian, 0, 0, -7, 7},
        {"spherical", TCoordinate::coordSpherical, 0.7, 0.3, 20, 20},
        {"spherical level", TCoordinate::coordSpherical, kPi, 0, 9, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TMatrix m = ViewingMatrix(c.kind, c.a1, c.a2, c.a3, 200, 200, 100);
        const TVector o = TransformVector(MakeVector3D(0, 0, 0), m);
        EXPECT_TRUE(std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z));
        EXPECT_NEAR(o.x, 0, 1e-9);
        EXPECT_NEAR(o.y, 0, 1e-9);
        EXPECT_NEAR(std::fabs(o.z), c.distance, 1e-9);
    }
}

TEST(Matrix, ViewingMatrixRefusesWhatItCannotBuild)
{
    struct Case {
        const char *name;
        double a1, a2, a3, screenX, screenY;
        const char *message;
    };
    const Case cases[] = {
        {"zero width", 1, 2, 3, 0, 100, "Viewing matrix needs a non-zero screen size"},
        {"zero height", 1, 2, 3, 100, 0, "Viewing matrix needs a non-zero screen size"},
        {"not a number", 1, 2, 3, std::nan(""), 100, "Viewing matrix needs a non-zero screen size"},
        {"eye at origin", 0, 0, 0, 100, 100, "Viewing matrix needs an eye away from the origin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ViewingMatrix(TCoordinate::coordCartesian, c.a1, c.a2, c.a3, c.screenX, c.screenY, 100);
            ADD_FAILURE();
        } catch (const EMatrixError &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }
}
