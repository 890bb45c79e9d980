/*
 * Typed tests for Matrix3 over each type in Precisions. They pin down column-major storage
 * (m[c][r] is row r, column c), the clamping of out-of-range column indices, products, entrywise
 * arithmetic and tolerance-based equality. Most inputs are small integers, so the expected values
 * are exact. The inverse cases require a singular, nearly singular or negative-determinant matrix
 * to invert to the zero matrix, and require the published ADJUGATE_INDICES table to agree with
 * getInverse; orthogonality must ignore the determinant's sign.
 */
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include <mathora/Matrix3.h>

#include "ApproxCompare.h"

namespace mathora::test {
namespace {

// An empty fixture; it exists only so that TYPED_TEST can run each test once per type.
template <class T>
class Matrix3Test : public ::testing::Test
{
};

// The trailing empty argument is the optional name generator, left out.
TYPED_TEST_SUITE(Matrix3Test, Precisions, );

// Entry (row r, column c) of the row-order constructor must land at m[c][r], and every
// other way of filling a matrix must agree with it.
TYPED_TEST(Matrix3Test, ConstructorsAgreeOnColumnMajorStorage)
{
    using M3 = Matrix3<TypeParam>;
    using V = Vector3<TypeParam>;
    // The 10 in place of 9 keeps the matrix non-singular (det −3) while every entry stays
    // distinct, so any row and column mix-up shows.
    M3 const rowOrder(1, 2, 3, 4, 5, 6, 7, 8, 10);
    EXPECT_EQ(rowOrder[2][0], 3) << "m[2][0] is row 0, column 2";
    EXPECT_EQ(rowOrder[0][2], 7) << "m[0][2] is row 2, column 0";
    EXPECT_EQ(rowOrder.getColumn(0), V(1, 4, 7));

    // The flat array runs column after column, the order in which the data is stored.
    TypeParam const flat[9] = {1, 4, 7, 2, 5, 8, 3, 6, 10};
    TypeParam const nested[3][3] = {{1, 4, 7}, {2, 5, 8}, {3, 6, 10}};
    // One target starts as identity and the other as zero, so any entry left unwritten would
    // differ from rowOrder.
    M3 fromSet(true);
    fromSet.set(nested);
    M3 fromColumns(false);
    fromColumns.set(V(1, 4, 7), V(2, 5, 8), V(3, 6, 10));
    M3 fromSetColumn(false);
    for (int c = 0; c < 3; ++c)
        fromSetColumn.setColumn(c, rowOrder.getColumn(c));

    std::vector<M3> const alternatives{M3(flat),    M3(nested),  M3(V(1, 4, 7), V(2, 5, 8), V(3, 6, 10)),
                                       fromSet,     fromColumns, fromSetColumn,
                                       M3(rowOrder)};
    for (std::size_t i = 0; i < alternatives.size(); ++i)
        EXPECT_EQ(alternatives[i], rowOrder) << "alternative " << i;
}

TYPED_TEST(Matrix3Test, GettersCopyColumnsAndClampIndices)
{
    using M3 = Matrix3<TypeParam>;
    M3 m(1, 2, 3, 4, 5, 6, 7, 8, 10);
    TypeParam nested[3][3];
    m.get(nested);
    EXPECT_EQ(M3(nested), m);
    TypeParam c0[3], c1[3], c2[3];
    // Each array receives a column, so c1 is (2, 5, 8) and c1[2] is 8.
    m.get(c0, c1, c2);
    EXPECT_EQ(c1[2], 8);
    TypeParam column[3];
    // −3 clamps to column 0, (1, 4, 7).
    m.getColumn(-3, column);
    EXPECT_EQ(column[1], 4);
    // 9 clamps to column 2; below, 5 and −1 clamp to columns 2 and 0.
    EXPECT_EQ(m.getColumn(9), Vector3<TypeParam>(3, 6, 10));
    EXPECT_EQ(m[5], m[2]);
    EXPECT_EQ(m[-1], m[0]);
    // Index 4 clamps to 2, so this overwrites the last column and m[2][2] becomes 1.
    m.setColumn(4, Vector3<TypeParam>(0, 0, 1));
    EXPECT_EQ(m[2][2], 1);
}

TYPED_TEST(Matrix3Test, InitializeGivesZeroOrIdentity)
{
    using M3 = Matrix3<TypeParam>;
    M3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    m.initialize(true);
    EXPECT_EQ(m, M3(1, 0, 0, 0, 1, 0, 0, 0, 1));
    m.initialize(false);
    EXPECT_EQ(m, M3(0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(M3(true), M3(1, 0, 0, 0, 1, 0, 0, 0, 1));
    EXPECT_EQ(M3(false), M3());
}

// Small integers throughout: all results are exact in both precisions.
TYPED_TEST(Matrix3Test, ProductsTransposeTraceAndDeterminant)
{
    using M3 = Matrix3<TypeParam>;
    using V = Vector3<TypeParam>;
    // det A = 1·(50 − 48) − 2·(40 − 42) + 3·(32 − 35) = −3, and its trace is 1 + 5 + 10 = 16.
    M3 const A(1, 2, 3, 4, 5, 6, 7, 8, 10);
    M3 const B(0, 1, 0, -1, 0, 2, 3, 1, 1);
    // Each entry is written out as a row of A times a column of B.
    M3 const AB(1 * 0 + 2 * -1 + 3 * 3, 1 * 1 + 2 * 0 + 3 * 1, 1 * 0 + 2 * 2 + 3 * 1, 4 * 0 + 5 * -1 + 6 * 3,
                4 * 1 + 5 * 0 + 6 * 1, 4 * 0 + 5 * 2 + 6 * 1, 7 * 0 + 8 * -1 + 10 * 3, 7 * 1 + 8 * 0 + 10 * 1,
                7 * 0 + 8 * 2 + 10 * 1);
    EXPECT_EQ(A * B, AB);
    M3 inPlace = A;
    inPlace *= B;
    EXPECT_EQ(inPlace, AB) << "M *= N must give M·N, not N·M";
    // Row by row: 1 − 3, 4 − 6 and 7 − 10.
    EXPECT_EQ(A * V(1, 0, -1), V(-2, -2, -3));
    EXPECT_EQ(A.getTranspose(), M3(1, 4, 7, 2, 5, 8, 3, 6, 10));
    M3 transposed = A;
    transposed.transpose();
    EXPECT_EQ(transposed, A.getTranspose());
    EXPECT_EQ(A.getTrace(), 16);
    EXPECT_EQ(A.det(), -3);
    EXPECT_EQ(B.det(), 7);
}

TYPED_TEST(Matrix3Test, EntrywiseArithmeticAndScalarOnEitherSide)
{
    using M3 = Matrix3<TypeParam>;
    M3 const A(1, 2, 3, 4, 5, 6, 7, 8, 10);
    M3 const I(true);
    EXPECT_EQ(A + I, M3(2, 2, 3, 4, 6, 6, 7, 8, 11));
    EXPECT_EQ(A - I, M3(0, 2, 3, 4, 4, 6, 7, 8, 9));
    EXPECT_EQ(-A + A, M3());
    EXPECT_EQ(A * TypeParam(2), TypeParam(2) * A);
    // Halves of small integers are exact in binary, so plain equality holds.
    EXPECT_EQ(A / TypeParam(2), M3(0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 5));
    M3 m = A;
    m += A;
    m -= I;
    m *= TypeParam(3);
    m /= TypeParam(6);
    // (2A − I)·3/6 = A − I/2, so only the diagonal moves: 1, 5 and 10 each lose 0.5.
    EXPECT_EQ(m, M3(0.5, 2, 3, 4, 4.5, 6, 7, 8, 9.5));
}

TEST(Matrix3MixedPrecision, ScalarIsConvertedToTheMatrixsType)
{
    auto const f = 0.5 * Matrix3<float>(true);
    auto const d = 0.5f * Matrix3<double>(true);
    static_assert(std::is_same_v<decltype(f), Matrix3<float> const>);
    static_assert(std::is_same_v<decltype(d), Matrix3<double> const>);
    EXPECT_EQ(f.getTrace(), 1.5f);
    EXPECT_EQ(d.getTrace(), 1.5);
}

TYPED_TEST(Matrix3Test, EqualityUsesThePrecisionsToleranceAndRejectsNaN)
{
    using M3 = Matrix3<TypeParam>;
    M3 const A(1, 2, 3, 4, 5, 6, 7, 8, 10);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            M3 near = A;
            // In every position, an offset of half of eps<TypeParam>() must still compare equal
            // and an offset of three times it must not.
            near[c][r] += eps<TypeParam>() / 2;
            M3 far = A;
            far[c][r] -= 3 * eps<TypeParam>();
            M3 nan = A;
            nan[c][r] = std::numeric_limits<TypeParam>::quiet_NaN();
            EXPECT_TRUE(near == A) << "[" << c << "][" << r << "]";
            EXPECT_TRUE(far != A) << "[" << c << "][" << r << "]";
            EXPECT_TRUE(far.compare(A, TypeParam(1)));
            // NaN fails every comparison, so it never counts as equal, not even to itself.
            EXPECT_FALSE(nan.compare(nan, TypeParam(1)));
        }
    }
}

template <class T>
struct InverseCase
{
    char const* what;
    Matrix3<T> matrix;
    Matrix3<T> inverse;
};

// The zero matrix stands for "no inverse": singular, nearly singular (det ≤ ε) and
// every negative determinant, which the rod code relies on.
template <class T>
std::vector<InverseCase<T>> inverseCases()
{
    using M3 = Matrix3<T>;
    M3 const zero;
    // det = 2·(12 − 1) − 1·(4 − 0) = 18; the inverse below is the cofactor matrix, symmetric like
    // the input, divided by 18.
    M3 const general(2, 1, 0, 1, 3, 1, 0, 1, 4); // det 18
    M3 const generalInverse = M3(11, -4, 1, -4, 8, -2, 1, -2, 5) / T(18);
    // det 1e-13 is expected to be treated as singular in both precisions.
    return {{"diagonal 2, 4, 8", M3(2, 0, 0, 0, 4, 0, 0, 0, 8), M3(0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125)},
            {"identity", M3(true), M3(true)},
            {"symmetric with det 18", general, generalInverse},
            {"det 1e-13", M3(1e-13, 0, 0, 0, 1, 0, 0, 0, 1), zero},
            {"det -1 (a reflection)", M3(1, 0, 0, 0, 1, 0, 0, 0, -1), zero},
            {"det -3", M3(1, 2, 3, 4, 5, 6, 7, 8, 10), zero},
            {"singular", M3(1, 2, 3, 2, 4, 6, 0, 1, 1), zero}};
}

TYPED_TEST(Matrix3Test, InverseOrZeroMatrix)
{
    for (auto const& c : inverseCases<TypeParam>()) {
        // A handful of rounded operations on entries of order 1: ε is ample.
        EXPECT_PRED_FORMAT3(approxEqual, c.matrix.getInverse(), c.inverse, eps<TypeParam>()) << c.what;
        Matrix3<TypeParam> inPlace = c.matrix;
        // invert must give in place what getInverse gives on a copy.
        inPlace.invert();
        EXPECT_PRED_FORMAT3(approxEqual, inPlace, c.inverse, eps<TypeParam>()) << c.what;
    }
}

TEST(Matrix3Inverse, ThresholdIsThePrecisionsEpsilon)
{
    // det 1e-6 lies between the two tolerances: invertible in double, singular in float.
    EXPECT_EQ(Matrix3<double>(1e-6, 0, 0, 0, 1, 0, 0, 0, 1).getInverse(), Matrix3<double>(1e6, 0, 0, 0, 1, 0, 0, 0, 1));
    // 1e-6 is not above float's tolerance, so the float matrix inverts to zero.
    EXPECT_EQ(Matrix3<float>(1e-6f, 0, 0, 0, 1, 0, 0, 0, 1).getInverse(), Matrix3<float>());
}

TEST(Matrix3Inverse, NaNDeterminantGivesNaNNotZero)
{
    // A NaN determinant also fails the ≤ ε test, so the test expects NaN to flow through rather
    // than a zero matrix.
    Matrix3<double> m(true);
    m[1][1] = std::nan("");
    m.invert();
    EXPECT_TRUE(std::isnan(m[1][1]));
}

// The published table must describe the same adjugate that invert uses: entry [i][j] of
// the inverse is (m[a][b]·m[c][d] − m[e][f]·m[g][h]) / det.
TYPED_TEST(Matrix3Test, AdjugateTableMatchesInverse)
{
    using M3 = Matrix3<TypeParam>;
    // Non-integer, non-symmetric entries make every product in the table contribute a distinct
    // value.
    M3 const m(2, -1, 0.5, 1, 3, 1, 0.25, 1, 4);
    M3 const inverse = m.getInverse();
    // Each table entry holds four index pairs, and each pair is used as m[first][second].
    auto const& table = M3::ADJUGATE_INDICES;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            auto const& p = table[i][j];
            TypeParam const adjugate = m[p[0][0]][p[0][1]] * m[p[1][0]][p[1][1]]
                                       - m[p[2][0]][p[2][1]] * m[p[3][0]][p[3][1]];
            // The table's adjugate entry divided by det must equal the inverse's entry at the same
            // stored position.
            EXPECT_NEAR(adjugate / m.det(), inverse[i][j], eps<TypeParam>())
                << "stored position [" << i << "][" << j << "]";
        }
    }
}

TYPED_TEST(Matrix3Test, OrthogonalityIgnoresTheDeterminantsSign)
{
    using M3 = Matrix3<TypeParam>;
    // A reflection (det −1) counts as orthogonal, while a scaled identity, a shear and the zero
    // matrix do not.
    struct Case
    {
        char const* what;
        M3 matrix;
        bool orthogonal;
    } const cases[] = {
        {"identity", M3(true), true},
        {"quarter turn about z", M3(0, -1, 0, 1, 0, 0, 0, 0, 1), true},
        {"reflection", M3(1, 0, 0, 0, 1, 0, 0, 0, -1), true},
        {"rotation by 1 rad about (1, 2, 3)", M3(Vector3<TypeParam>(1, 2, 3), TypeParam(1)), true},
        {"scaled identity", M3(true) * TypeParam(1.001), false},
        {"shear", M3(1, 0.5, 0, 0, 1, 0, 0, 0, 1), false},
        {"zero", M3(), false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.matrix.isOrthogonal(), c.orthogonal) << c.what;
}

} // namespace
} // namespace mathora::test
