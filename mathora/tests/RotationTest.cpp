// Conversions between the three forms of a rotation (Cayley rotation vector, rotation
// matrix, unit quaternion), checked against Rodrigues' formula evaluated independently
// here, over a spread of axes and angles that includes half turns.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <mathora/Quaternion.h>

#include "ApproxCompare.h"

namespace mathora::test {
namespace {

// One table case: a label for SCOPED_TRACE, an axis of any nonzero length that axisOf passes on
// unnormalised, and an angle in radians whose sign reverses the turn.
struct Rotation
{
    char const* what;
    double axis[3]; // any length
    double angle;
    // True within 1e-9 of ±π. Tests use it to skip reading an axis or rotation vector back, since
    // 2·tan(θ/2) blows up there.
    bool isHalfTurn() const { return std::fabs(std::fabs(angle) - PI) < 1e-9; }
};

// Unit and non-unit axes, positive and negative angles, and five half turns (±π). Each typed test
// loops over all of them, and CompositionMatchesMatrixProducts pairs every case with every other.
Rotation const ROTATIONS[] = {
    {"0.1 rad about x", {1, 0, 0}, 0.1},
    {"1 rad about y", {0, 1, 0}, 1.0},
    {"quarter turn about z", {0, 0, 1}, PI / 2},
    {"2.5 rad about the diagonal", {1, 1, 1}, 2.5},
    {"3.1 rad about a skew axis", {0.3, -0.5, 0.8}, 3.1},
    {"-2 rad about a long axis", {-2, 1, 0.5}, -2.0},
    {"-3 rad about z", {0, 0, 3}, -3.0},
    {"half turn about x", {1, 0, 0}, PI},
    {"half turn about y", {0, 1, 0}, PI},
    {"half turn about z", {0, 0, 1}, PI},
    {"half turn about a skew axis", {0.3, -0.5, 0.8}, PI},
    {"negative half turn about the diagonal", {1, 1, 1}, -PI},
};

// Rodrigues' formula in plain double: u rotated by angle about the unit vector along axis.
template <class T>
Vector3<T> rotatedReference(Rotation const& rotation, Vector3<T> const& u)
{
    double const* a = rotation.axis;
    double const length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    double const n[3] = {a[0] / length, a[1] / length, a[2] / length};
    double const v[3] = {u.x, u.y, u.z};
    double const c = std::cos(rotation.angle);
    double const s = std::sin(rotation.angle);
    // r = v·cosθ + (n×v)·sinθ + n(n·v)(1−cosθ). For example, n = z, v = x, θ = π/2 gives c = 0, s
    // = 1, n×v = (0, 1, 0) and n·v = 0, so r = (0, 1, 0).
    double const nDotV = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
    double const nCrossV[3] = {n[1] * v[2] - n[2] * v[1], n[2] * v[0] - n[0] * v[2], n[0] * v[1] - n[1] * v[0]};
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = v[i] * c + nCrossV[i] * s + n[i] * nDotV * (1 - c);
    // The work is done in double and only the result is cast, so float runs compare against a more
    // accurate reference.
    return Vector3<T>(static_cast<T>(r[0]), static_cast<T>(r[1]), static_cast<T>(r[2]));
}

template <class T>
Matrix3<T> referenceMatrix(Rotation const& rotation)
{
    // The images of the basis vectors x, y, z are passed in that order to Matrix3's three-vector
    // constructor, and the tests use the result as the reference matrix.
    return Matrix3<T>(rotatedReference(rotation, Vector3<T>(1, 0, 0)), rotatedReference(rotation, Vector3<T>(0, 1, 0)),
                      rotatedReference(rotation, Vector3<T>(0, 0, 1)));
}

template <class T>
Vector3<T> axisOf(Rotation const& rotation)
{
    // Only cast, not normalised, so the constructors under test see lengths such as 3 or |(-2, 1,
    // 0.5)|.
    return Vector3<T>(static_cast<T>(rotation.axis[0]), static_cast<T>(rotation.axis[1]),
                      static_cast<T>(rotation.axis[2]));
}

// Rotation vectors are read off a matrix through 2/(1 + trace) = 1/(1 + cos θ), which
// grows like |v|²/8 near a half turn and multiplies rounding errors by as much; the
// result itself has size |v|.
template <class T>
T rotationVectorTolerance(Vector3<T> const& v)
{
    T const n = v.dot(v);
    // Here n = |v|². For 1 rad, |v| = 2·tan(0.5) ≈ 1.09 and n ≈ 1.19, so the tolerance is about
    // ε·2.19·2.09 ≈ 4.6ε.
    return eps<T>() * (1 + n) * (1 + std::sqrt(n));
}

template <class T>
class RotationTest : public ::testing::Test
{
};

TYPED_TEST_SUITE(RotationTest, Precisions, );

// Rodrigues-based matrices and quaternions: every step is a few rounded operations on
// values of order 1, so the precision's ε bounds the error in all three forms.
TYPED_TEST(RotationTest, AxisAngleConstructorsMatchRodrigues)
{
    using T = TypeParam;
    T const tol = eps<T>();
    Vector3<T> const probe(T(0.2), T(-0.7), T(1.3));
    for (Rotation const& rotation : ROTATIONS) {
        SCOPED_TRACE(rotation.what);
        // The angle is cast to T, so float runs test a slightly different angle than the double
        // reference, within tol.
        T const angle = static_cast<T>(rotation.angle);
        Matrix3<T> const M(axisOf<T>(rotation), angle);
        EXPECT_PRED_FORMAT3(approxEqual, M, referenceMatrix<T>(rotation), tol);
        EXPECT_TRUE(M.isOrthogonal());
        EXPECT_NEAR(M.det(), 1, tol);

        Quaternion<T> const q(axisOf<T>(rotation), angle);
        EXPECT_TRUE(q.isUnit());
        // An angle in [-π, π] makes cos(θ/2) ≥ 0; the -tol slack covers half turns, where q4 is
        // about 0.
        EXPECT_GE(q.q4, -tol) << "the angle is normalised into [-pi, pi]";
        EXPECT_PRED_FORMAT3(approxEqual, Matrix3<T>(q), M, tol);
        // Rotating the probe adds more rounded operations on its length of about 1.5, hence 4·tol.
        EXPECT_PRED_FORMAT3(approxEqual, q * probe, rotatedReference(rotation, probe), 4 * tol);
    }
}

TYPED_TEST(RotationTest, MatrixAndQuaternionRoundTrip)
{
    using T = TypeParam;
    T const tol = eps<T>();
    for (Rotation const& rotation : ROTATIONS) {
        SCOPED_TRACE(rotation.what);
        T const angle = static_cast<T>(rotation.angle);
        Matrix3<T> const M = referenceMatrix<T>(rotation);
        Quaternion<T> const q(axisOf<T>(rotation), angle);

        // q and −q are the same rotation, so compareRotations is used rather than comparing
        // components.
        Quaternion<T> const fromMatrix(M);
        EXPECT_GE(fromMatrix.q4, 0) << "scalar part made non-negative";
        EXPECT_TRUE(fromMatrix.compareRotations(q, tol)) << fromMatrix << " vs " << q;
        EXPECT_PRED_FORMAT3(approxEqual, Matrix3<T>(fromMatrix), M, tol);

        EXPECT_NEAR(M.getAngle(), std::fabs(angle), 10 * tol);
        // A half turn about n equals one about −n, so the axis has no defined sign and the axis
        // checks are skipped.
        if (!rotation.isHalfTurn()) {
            // Angles come out in [0, pi], so a negative angle turns the axis round.
            Vector3<T> const axis = axisOf<T>(rotation).getUnit() * (angle < 0 ? T(-1) : T(1));
            EXPECT_PRED_FORMAT3(approxEqual, M.getAxis(), axis, tol);
            EXPECT_PRED_FORMAT3(approxEqual, q.getAxis(), axis, tol);
            EXPECT_NEAR(q.getAngle(), std::fabs(angle), 10 * tol);
        }
    }
}

TYPED_TEST(RotationTest, RotationVectorRoundTrips)
{
    using T = TypeParam;
    T const tol = eps<T>();
    Vector3<T> const probe(T(0.2), T(-0.7), T(1.3));
    for (Rotation const& rotation : ROTATIONS) {
        SCOPED_TRACE(rotation.what);
        T const angle = static_cast<T>(rotation.angle);
        Matrix3<T> const M = referenceMatrix<T>(rotation);
        Quaternion<T> const q(axisOf<T>(rotation), angle);
        Vector3<T> const v(axisOf<T>(rotation), angle);

        // Towards a matrix or quaternion the huge vector of a half turn is harmless.
        EXPECT_PRED_FORMAT3(approxEqual, Matrix3<T>(v), M, tol);
        EXPECT_TRUE(Quaternion<T>(v).compareRotations(q, tol)) << Quaternion<T>(v) << " vs " << q;
        // Like the matrix conversion, the quaternion built from v has a non-negative scalar part.
        EXPECT_GE(Quaternion<T>(v).q4, 0);
        if (rotation.isHalfTurn())
            continue;

        T const vTol = rotationVectorTolerance(v);
        EXPECT_NEAR(v.getNorm(), 2 * std::tan(std::fabs(angle) / 2), vTol);
        EXPECT_NEAR(v.getAngle(), std::fabs(angle), 10 * tol);
        // Reading v back from M or q goes through 1/(1 + cosθ), so these checks use vTol rather
        // than ε.
        EXPECT_PRED_FORMAT3(approxEqual, Vector3<T>(M), v, vTol);
        EXPECT_PRED_FORMAT3(approxEqual, Vector3<T>(q), v, vTol);
        EXPECT_PRED_FORMAT3(approxEqual, v * probe, rotatedReference(rotation, probe), 4 * tol);
    }
}

TEST(RotationVector, InfiniteOrNaNVectorIsTheHalfTurnMatrix)
{
    double const inf = INFINITY;
    Matrix3<double> const minusIdentity(-1, 0, 0, 0, -1, 0, 0, 0, -1);
    // EXPECT_EQ requires an infinite or NaN component to give exactly −I, while the zero vector
    // gives the identity Matrix3(true).
    EXPECT_EQ(Matrix3<double>(Vector3<double>(inf, 0, 0)), minusIdentity);
    EXPECT_EQ(Matrix3<double>(Vector3<double>(0, std::nan(""), 0)), minusIdentity);
    EXPECT_EQ(Matrix3<double>(Vector3<double>()), Matrix3<double>(true));
}

TEST(RotationVector, QuarterTurnAboutALongAxis)
{
    // 2·tan(π/4) = 2, so the vector along (0, 0, 2) equals the axis itself, and its matrix takes x
    // to y.
    Vector3<double> const v(Vector3<double>(0, 0, 2), PI / 2);
    EXPECT_EQ(v, Vector3<double>(0, 0, 2));
    EXPECT_NEAR(v.getAngle(), PI / 2, 1e-15);
    EXPECT_EQ(Matrix3<double>(v) * Vector3<double>(1, 0, 0), Vector3<double>(0, 1, 0));
}

TYPED_TEST(RotationTest, SqrtRotationOfAVectorHalvesTheAngle)
{
    using T = TypeParam;
    T const tol = eps<T>();
    for (Rotation const& rotation : ROTATIONS) {
        if (rotation.isHalfTurn())
            continue;
        SCOPED_TRACE(rotation.what);
        Vector3<T> const v(axisOf<T>(rotation), static_cast<T>(rotation.angle));
        Vector3<T> const half = v.getSqrtRotation();
        EXPECT_NEAR(half.getAngle(), v.getAngle() / 2, tol);
        // Applying the half rotation twice must reproduce the matrix of v.
        EXPECT_PRED_FORMAT3(approxEqual, Matrix3<T>(half) * Matrix3<T>(half), Matrix3<T>(v), 4 * tol);
    }
    // A zero vector, and one shorter than ε, both give exactly the zero vector.
    EXPECT_EQ(Vector3<T>().getSqrtRotation(), Vector3<T>());
    EXPECT_EQ(Vector3<T>(eps<T>() / 2, 0, 0).getSqrtRotation(), Vector3<T>());

    // |(1, 0, 0)| = 2·tan(θ/2) with θ = 2·atan(1/2); its half has length 2·tan(θ/4).
    double const theta = 2 * std::atan(0.5);
    EXPECT_NEAR(Vector3<T>(1, 0, 0).getSqrtRotation().getNorm(), 2 * std::tan(theta / 4), tol);
}

TYPED_TEST(RotationTest, CompositionMatchesMatrixProducts)
{
    using T = TypeParam;
    T const tol = eps<T>();
    Vector3<T> const probe(T(1.5), T(0.25), T(-0.5));
    for (Rotation const& first : ROTATIONS) {
        for (Rotation const& second : ROTATIONS) {
            SCOPED_TRACE(std::string(first.what) + " then " + second.what);
            Quaternion<T> const q(axisOf<T>(first), static_cast<T>(first.angle));
            Quaternion<T> const p(axisOf<T>(second), static_cast<T>(second.angle));
            // p·q applies q first, like the matrix product R(p)·R(q).
            EXPECT_PRED_FORMAT3(approxEqual, Matrix3<T>(p * q), Matrix3<T>(p) * Matrix3<T>(q), 4 * tol);
            // Two rotations of the probe double the rounding, hence 8·tol.
            EXPECT_PRED_FORMAT3(approxEqual, (p * q) * probe, p * (q * probe), 8 * tol);
            Quaternion<T> assigned = p;
            assigned *= q;
            // *= must give the same result as the binary product.
            EXPECT_EQ(assigned, p * q);
        }
        Quaternion<T> const q(axisOf<T>(first), static_cast<T>(first.angle));
        // q·q⁻¹ must equal the default Quaternion, which StreamTest shows is the identity 0 0 0 1.
        EXPECT_TRUE((q * q.inv()).compare(Quaternion<T>(), tol));
    }
}

} // namespace
} // namespace mathora::test
