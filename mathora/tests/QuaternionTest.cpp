/*
 * Typed tests for Quaternion, which stores the scalar part last in q4. They check that q1 to q4
 * alias each object's own storage, the Hamilton product on basis units, the axis-angle and matrix
 * constructors (every branch of the matrix conversion and its sign flip), and the difference
 * between equality and equality as rotations. They also cover square roots of rotations, scaling
 * the angle, the norm and the inverse. Degenerate input must come out as NaN rather than as a
 * plausible number.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <mathora/Quaternion.h>

#include "ApproxCompare.h"

namespace mathora::test {
namespace {

// cos(π/4) = sin(π/4): the half-angle components of a quarter turn.
constexpr double HALF_SQRT2 = 0.7071067811865476;

template <class T>
class QuaternionTest : public ::testing::Test
{
};

TYPED_TEST_SUITE(QuaternionTest, Precisions, );

TYPED_TEST(QuaternionTest, AliasesIndexAndCopies)
{
    using Q = Quaternion<TypeParam>;
    EXPECT_EQ(Q(), Q(0, 0, 0, 1));
    TypeParam const values[4] = {1, 2, 3, 4};
    Q q(values);
    // Both elements are copy-constructed into the vector. Each must alias its own storage, so
    // writing q2 through them leaves q alone.
    std::vector<Q> copies{Q(q), q};
    for (Q& copy : copies) {
        EXPECT_EQ(&copy.q1, &copy[0]);
        EXPECT_EQ(&copy.q4, &copy[3]);
        copy.q2 = 9;
    }
    EXPECT_EQ(q.q2, 2) << "a copy wrote into the original";
    // Indices clamp: −2 reads q1 and 7 reads q4.
    EXPECT_EQ(q[-2], 1);
    EXPECT_EQ(q[7], 4);
    Q assigned;
    // Copy assignment must also leave the target's references on its own data.
    assigned = q;
    assigned.q4 = 0;
    EXPECT_EQ(q.q4, 4);
    TypeParam out[4];
    q.get(out);
    Q fromSet;
    fromSet.set(out);
    EXPECT_EQ(fromSet, q);
}

// Hamilton's rule with the scalar stored last: i·j = k, j·i = −k, i·i = −1.
TYPED_TEST(QuaternionTest, HamiltonProductOfBasisUnits)
{
    using Q = Quaternion<TypeParam>;
    Q const one(0, 0, 0, 1), i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0);
    struct Case
    {
        char const* what;
        Q product;
        Q expected;
    } const cases[] = {
        {"i j = k", i * j, k},
        {"j k = i", j * k, i},
        {"k i = j", k * i, j},
        {"j i = -k", j * i, Q(0, 0, -1, 0)},
        {"i i = -1", i * i, Q(0, 0, 0, -1)},
        {"1 i = i", one * i, i},
        {"i 1 = i", i * one, i},
        {"general", Q(1, 2, 3, 4) * Q(-2, 0.5, 1, 3),
         // vector part a4·b + b4·a + a × b, scalar part a4·b4 − a·b
         Q(4 * -2 + 3 * 1 + (2 * 1 - 3 * 0.5), 4 * 0.5 + 3 * 2 + (3 * -2 - 1 * 1), 4 * 1 + 3 * 3 + (1 * 0.5 - 2 * -2),
           4 * 3 - (1 * -2 + 2 * 0.5 + 3 * 1))},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.product, c.expected) << c.what;
}

TYPED_TEST(QuaternionTest, AxisAngleConstructor)
{
    using T = TypeParam;
    using Q = Quaternion<T>;
    using V = Vector3<T>;
    T const tol = eps<T>();
    // A quarter turn about z has vector part sin(π/4)·z and scalar cos(π/4), and it must carry x
    // onto y.
    Q const quarter(V(0, 0, 1), T(PI / 2));
    EXPECT_PRED_FORMAT3(approxEqual, quarter, Q(0, 0, T(std::sin(PI / 4)), T(std::cos(PI / 4))), tol);
    EXPECT_PRED_FORMAT3(approxEqual, quarter * V(1, 0, 0), V(0, 1, 0), tol);
    EXPECT_NEAR(quarter.getAngle(), PI / 2, tol);
    EXPECT_PRED_FORMAT3(approxEqual, quarter.getAxis(), V(0, 0, 1), tol);
    // The axis is normalised, so its length of 5 has no effect.
    EXPECT_PRED_FORMAT3(approxEqual, Q(V(0, 0, 5), T(PI / 2)), quarter, tol) << "axis length ignored";

    struct Case
    {
        char const* what;
        V axis;
        T angle;
    } const identities[] = {
        {"full turn", V(0, 0, 1), T(2 * PI)},
        {"zero axis", V(0, 0, 0), 1},
        {"axis within epsilon of zero", V(tol / 2, 0, 0), 1},
        {"angle within epsilon of zero", V(1, 2, 3), tol / 2},
    };
    // A full turn normalises to angle 0, and a zero or tiny axis or angle leaves the default
    // identity in place.
    for (auto const& c : identities)
        EXPECT_EQ(Q(c.axis, c.angle), Q()) << c.what;
}

// The values are kept in double, so the sines and cosines are computed once and then cast to each
// precision.
struct MatrixCase
{
    char const* what;
    double rows[9];
    double expected[4];
};

// Each branch of the matrix conversion, with and without the sign flip that keeps the
// scalar part non-negative. Rotations by −2.8 rad fall into branches 2–4 with a negative
// scalar part before the flip; cos(1.4) and sin(1.4) are the half-angle values.
MatrixCase const MATRIX_CASES[] = {
    {"identity (branch 1)", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 1}},
    {"half turn about x (branch 2)", {1, 0, 0, 0, -1, 0, 0, 0, -1}, {1, 0, 0, 0}},
    {"half turn about y (branch 3)", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 1, 0, 0}},
    {"half turn about z (branch 4)", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 1, 0}},
    {"-2.8 rad about x (branch 2, flipped)",
     {1, 0, 0, 0, std::cos(2.8), std::sin(2.8), 0, -std::sin(2.8), std::cos(2.8)},
     {-std::sin(1.4), 0, 0, std::cos(1.4)}},
    {"-2.8 rad about y (branch 3, flipped)",
     {std::cos(2.8), 0, -std::sin(2.8), 0, 1, 0, std::sin(2.8), 0, std::cos(2.8)},
     {0, -std::sin(1.4), 0, std::cos(1.4)}},
    {"-2.8 rad about z (branch 4, flipped)",
     {std::cos(2.8), std::sin(2.8), 0, -std::sin(2.8), std::cos(2.8), 0, 0, 0, 1},
     {0, 0, -std::sin(1.4), std::cos(1.4)}},
};

TYPED_TEST(QuaternionTest, FromMatrixTakesEachBranchAndKeepsScalarNonNegative)
{
    using T = TypeParam;
    // Worked for −2.8 rad about x: trace + 1 = 2 + 2·cos 2.8 ≈ 0.116 fails the 0.5 threshold, and
    // the second candidate, 2 − 2·cos 2.8 ≈ 3.884, passes. That gives q1 = √3.884/2 = sin 1.4 and
    // q4 = −cos 1.4 before the whole quaternion is negated.
    for (MatrixCase const& c : MATRIX_CASES) {
        T r[9];
        for (int i = 0; i < 9; ++i)
            r[i] = static_cast<T>(c.rows[i]);
        Matrix3<T> const M(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
        Quaternion<T> const expected(T(c.expected[0]), T(c.expected[1]), T(c.expected[2]), T(c.expected[3]));
        EXPECT_PRED_FORMAT3(approxEqual, Quaternion<T>(M), expected, eps<T>()) << c.what;
        // Starting from non-identity values checks that set overwrites all four components.
        Quaternion<T> viaSet(1, 2, 3, 4);
        viaSet.set(M);
        EXPECT_EQ(viaSet, Quaternion<T>(M)) << c.what;
    }
}

TYPED_TEST(QuaternionTest, NegationIsTheSameRotationButNotTheSameQuaternion)
{
    using Q = Quaternion<TypeParam>;
    // The last value is not a unit quaternion; compareRotations only compares components against q
    // and −q.
    for (Q const& q : {Q(1, 0, 0, 0), Q(0.5, -0.5, 0.5, 0.5), Q(0, 0, 0, 1), Q(0.1, 0.2, 0.3, -0.9)}) {
        Q const negated(-q.q1, -q.q2, -q.q3, -q.q4);
        EXPECT_TRUE(q.compareRotations(negated, eps<TypeParam>())) << q;
        EXPECT_FALSE(q.compare(negated, eps<TypeParam>())) << q;
        EXPECT_TRUE(q != negated) << q;
        // Shifting one component by 3·ε matches neither q nor −q.
        EXPECT_FALSE(q.compareRotations(Q(q.q1 + 3 * eps<TypeParam>(), q.q2, q.q3, q.q4), eps<TypeParam>())) << q;
    }
    // Identical values compare equal even at tolerance zero.
    EXPECT_TRUE(Q(0, 0, 0, 0).compare(Q(0, 0, 0, 0), 0));
    // NaN matches neither sign, whatever the tolerance.
    EXPECT_FALSE(Q(0, 0, 0, std::numeric_limits<TypeParam>::quiet_NaN()).compareRotations(Q(), 1));
}

TYPED_TEST(QuaternionTest, SqrtRotationKnownValues)
{
    using T = TypeParam;
    using Q = Quaternion<T>;
    T const k = T(HALF_SQRT2);
    struct Case
    {
        char const* what;
        Q q;
        Q expected;
    } const cases[] = {
        {"half turn about x", Q(1, 0, 0, 0), Q(k, 0, 0, k)},
        {"half turn about a skew axis", Q(0.6, 0, 0.8, 0), Q(0.6 * k, 0, 0.8 * k, k)},
        {"minus identity is left alone", Q(0, 0, 0, -1), Q(0, 0, 0, -1)},
        {"identity", Q(), Q()},
        {"quarter turn about z", Q(0, 0, T(std::sin(PI / 4)), T(std::cos(PI / 4))),
         Q(0, 0, T(std::sin(PI / 8)), T(std::cos(PI / 8)))},
    };
    // Half turns have q4 = 0 and take the quarter-turn shortcut, −1 and the identity have no
    // vector part and come back unchanged, and a quarter turn about z halves to π/8.
    for (auto const& c : cases)
        EXPECT_PRED_FORMAT3(approxEqual, c.q.getSqrtRotation(), c.expected, eps<T>()) << c.what;
}

// Unit quaternions spread over all four signs of the scalar part's neighbourhood.
template <class T>
std::vector<Quaternion<T>> spreadOfRotations()
{
    using V = Vector3<T>;
    // Sixteen axis-angle rotations plus two with a negative scalar part, eighteen in all; the
    // angle π leaves q4 near zero.
    std::vector<Quaternion<T>> rotations;
    V const axes[] = {V(1, 0, 0), V(0, 1, 0), V(0.3, -0.5, 0.8), V(-1, 1, 1)};
    T const angles[] = {T(0.3), T(1.7), T(-2.9), T(PI)};
    for (V const& axis : axes)
        for (T angle : angles)
            rotations.emplace_back(axis, angle);
    // Scalar part negative: the same rotations written the other way round.
    rotations.emplace_back(-std::sin(T(1)), 0, 0, -std::cos(T(1)));
    // The axis (0, 0.6, −0.8) is already unit, so this is a unit quaternion for angle 0.4 with its
    // scalar part negated.
    rotations.emplace_back(0, T(0.6) * std::sin(T(0.2)), T(-0.8) * std::sin(T(0.2)), -std::cos(T(0.2)));
    return rotations;
}

TYPED_TEST(QuaternionTest, SqrtRotationSquaresBackToTheRotation)
{
    using T = TypeParam;
    for (Quaternion<T> const& q : spreadOfRotations<T>()) {
        Quaternion<T> const h = q.getSqrtRotation();
        // The square may come out as −q, the same rotation, so compareRotations is used rather
        // than ==.
        EXPECT_TRUE((h * h).compareRotations(q, 4 * eps<T>())) << q << " -> " << h;
        EXPECT_TRUE(h.isUnit()) << h;
    }
}

TYPED_TEST(QuaternionTest, SqrtRotationTowardsIsHalfWay)
{
    using T = TypeParam;
    auto const rotations = spreadOfRotations<T>();
    for (Quaternion<T> const& q : rotations) {
        for (Quaternion<T> const& p : rotations) {
            Quaternion<T> const h = q.getSqrtRotationTowards(p);
            // h² = q⁻¹·p, so q·h·h returns to p; inv is the conjugate, which is the inverse here
            // because every q is unit. All 18 × 18 pairs are tried.
            EXPECT_TRUE((q * h * h).compareRotations(p, 8 * eps<T>())) << q << " towards " << p;
        }
    }
}

TYPED_TEST(QuaternionTest, ScalingTheAngle)
{
    using T = TypeParam;
    using Q = Quaternion<T>;
    using V = Vector3<T>;
    // acos loses accuracy near |q4| = 1; 10 ε covers it for these angles.
    T const tol = 10 * eps<T>();
    struct Case
    {
        char const* what;
        Q q;
        T factor;
        Q expected;
    } const cases[] = {
        {"halve 1.2 rad", Q(V(0, 0, 1), T(1.2)), T(0.5), Q(V(0, 0, 1), T(0.6))},
        {"double -1 rad", Q(V(1, 2, 2), T(-1)), T(2), Q(V(1, 2, 2), T(-2))},
        {"triple 1.5 rad wraps past pi", Q(V(0, 1, 0), T(1.5)), T(3), Q(V(0, 1, 0), T(4.5 - 2 * PI))},
        {"zero factor", Q(V(1, 0, 0), T(0.7)), T(0), Q()},
    };
    // Tripling 1.5 gives 4.5, which normalizeAngle wraps to 4.5 − 2π ≈ −1.783. A zero factor gives
    // angle 0, which the axis-angle constructor turns into the identity.
    for (auto const& c : cases) {
        EXPECT_PRED_FORMAT3(approxEqual, c.q.getScaledAngleRotation(c.factor), c.expected, tol) << c.what;
        Q scaled = c.q;
        scaled.scaleAngle(c.factor);
        EXPECT_PRED_FORMAT3(approxEqual, scaled, c.expected, tol) << c.what;
    }
    // Without a vector part there is no axis to scale about.
    Q minusOne(0, 0, 0, -1);
    // With no vector part, scaleAngle returns at once and −1 is kept.
    minusOne.scaleAngle(T(0.5));
    EXPECT_EQ(minusOne, Q(0, 0, 0, -1));
    // getScaledAngleRotation keeps the scalar as it is, even the non-unit 2.
    EXPECT_EQ(Q(0, 0, 0, 2).getScaledAngleRotation(T(3)), Q(0, 0, 0, 2));
}

TYPED_TEST(QuaternionTest, NormInverseAndUnitTest)
{
    using T = TypeParam;
    using Q = Quaternion<T>;
    Q q(1, 2, 2, 4);
    // 1 + 4 + 4 + 16 = 25, so the norm is exactly 5.
    EXPECT_EQ(q.getNorm(), 5);
    EXPECT_FALSE(q.isUnit());
    EXPECT_EQ(q.inv(), Q(-1, -2, -2, 4)) << "conjugate, not divided by the squared norm";
    q.normalize();
    EXPECT_PRED_FORMAT3(approxEqual, q, Q(0.2, 0.4, 0.4, 0.8), eps<T>());
    EXPECT_TRUE(q.isUnit());
    // A length ε/2 off 1 still counts as unit, and 3·ε off does not.
    EXPECT_TRUE(Q(0, 0, 0, 1 + eps<T>() / 2).isUnit());
    EXPECT_FALSE(Q(0, 0, 0, 1 + 3 * eps<T>()).isUnit());
}

// Degenerate input is not reported: it comes out as NaN rather than as a plausible number.
TEST(QuaternionDegenerate, UndefinedResultsAreNaN)
{
    using Q = Quaternion<double>;
    // The identity's vector part is zero, and normalising it divides 0 by 0.
    EXPECT_TRUE(std::isnan(Q().getAxis().x));
    // 1.5 is outside acos's domain, so acos returns NaN.
    EXPECT_TRUE(std::isnan(Q(0, 0, 0, 1.5).getAngle()));
    // 1/0 is infinity, and 0·infinity is NaN.
    EXPECT_TRUE(std::isnan(Q(0, 0, 0, 0).normalize().q4));
}

TEST(MatrixAngleAndAxis, ComeFromTheQuaternion)
{
    // The axis (0, 3, 4) comes back normalised to (0, 0.6, 0.8).
    Matrix3<double> const M(Vector3<double>(0, 3, 4), 2.0);
    EXPECT_NEAR(M.getAngle(), 2.0, 1e-12);
    EXPECT_PRED_FORMAT3(approxEqual, M.getAxis(), Vector3<double>(0, 0.6, 0.8), 1e-12);
}

} // namespace
} // namespace mathora::test
