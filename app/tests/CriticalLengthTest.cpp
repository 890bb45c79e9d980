/*
 * Checks the critical-length code against independent formulations. The derivative is compared
 * with a literal vector form of the four equations. The determinant helpers are checked on small
 * exact matrices. The integrating method is checked against a reference integration built on GSL,
 * along with its -1, maximal-length and infinity encodings. Stored results of the all-points
 * computation are checked too. Parameter blocks come either from explicit vectors through
 * makeParams or from a solution set's rod and helix data through DefaultRodNodes. Both the
 * reference and the code under test integrate six 12-component columns.
 */
#include "CriticalLength.h"
#include "SolutionSet.h"

#include <mathora/Matrix3.h>
#include <mathora/Vector3.h>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_odeiv2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The integrating method, whose behaviour these tests pin down.
const CriticalLengthMethod INTEGRATE = CriticalLengthMethod::INTEGRATE;

using Vec = mathora::Vector3<double>;
using Mat = mathora::Matrix3<double>;

// Options used by most cases below. The zero margin is the band around zero within which
// determinant values are ignored.
double const DEFAULT_ACCURACY = 1e-10;
double const DEFAULT_ZERO_MARGIN = 1e-10;
double const DEFAULT_MAX_LENGTH = 200.0;
double const DEFAULT_MAX_DET = 1e60;

// A parameter block from explicit vectors (K symmetric, so column order equals row order).
std::vector<double> makeParams(Mat const& kInv, Vec const& vHat, Vec const& u, Vec const& m, Vec const& n)
{
    // Offsets CLP_K_INV, CLP_V_HAT, CLP_U, CLP_M and CLP_N place each quantity in the block.
    // Entries not written here stay zero.
    std::vector<double> params(CLP_SIZE);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            params[CLP_K_INV + 3 * column + row] = kInv[column][row];
    for (int k = 0; k < 3; ++k) {
        params[CLP_V_HAT + k] = vHat[k];
        params[CLP_U + k] = u[k];
        params[CLP_M + k] = m[k];
        params[CLP_N + k] = n[k];
    }
    return params;
}

// The linear system exactly as its four equations read, with vector algebra: an independent
// formulation of the right-hand side.
struct LiteralSystem
{
    // Copies of the block's quantities, so that derive reads them as vectors and not through
    // offsets.
    Mat kInv;
    Vec vHat, u, m, n;

    // Each member is read from a pointer into the block at its offset: nine doubles for K^-1 and
    // three for each vector.
    explicit LiteralSystem(double const* params)
        : kInv(params + CLP_K_INV), vHat(params + CLP_V_HAT), u(params + CLP_U), m(params + CLP_M), n(params + CLP_N)
    {
    }

    // Derives one 12-component column, split into the 3-vectors a, b, c and d. dydt must hold 12
    // entries.
    void derive(double const* y, double* dydt) const
    {
        const Vec a(y), b(y + 3), c(y + 6), d(y + 9);
        const Vec da = a.cross(u) + b.cross(vHat);
        const Vec db = kInv * d + (kInv * m.cross(b)) * 0.5 + b.cross(u);
        const Vec dc = c.cross(u);
        const Vec dd = d.cross(u) + c.cross(vHat) + m.cross(kInv * d) * 0.5
                       + (n.cross(b.cross(vHat)) + vHat.cross(b.cross(n))) * 0.5 + m.cross(kInv * m.cross(b)) * 0.25;
        da.get(dydt);
        db.get(dydt + 3);
        dc.get(dydt + 6);
        dd.get(dydt + 9);
    }

    // GSL right-hand side callback. It ignores the arc length, applies derive to every column of
    // the full state in turn, and always reports success. self must point to a LiteralSystem.
    static int function(double, double const* y, double* dydt, void* self)
    {
        for (int k = 0; k < CRITICAL_LENGTH_STATE_SIZE; k += CRITICAL_LENGTH_COLUMN_SIZE)
            static_cast<LiteralSystem*>(self)->derive(y + k, dydt + k);
        return GSL_SUCCESS;
    }
};

// Builds a 6 x 6 matrix from the first six entries (a and b) of each of the six columns, one
// column per row. The determinant is unchanged by transposition, and the local buffer is what
// computeDet factorizes.
double determinantOfState(double const* y)
{
    double matrix[36];
    for (int k = 0; k < 6; ++k)
        std::copy(y + 12 * k, y + 12 * k + 6, matrix + 6 * k);
    return computeDet(matrix, 6);
}

// Independent reference for the critical length: the literal right-hand side integrated by the
// Cash-Karp stepper at tolerance 1e-12, the determinant sampled every 0.005 of arc length, and the
// first sign change (values within the zero margin ignored) located by bisection to 1e-11.
double referenceCriticalLength(double const* params, double zeroMargin, double maxLength)
{
    LiteralSystem literal(params);
    gsl_odeiv2_system system = {LiteralSystem::function, nullptr, CRITICAL_LENGTH_STATE_SIZE, &literal};
    // Cash-Karp stepper with an initial step of 1e-6 and absolute and relative tolerances of
    // 1e-12.
    gsl_odeiv2_driver* driver = gsl_odeiv2_driver_alloc_y_new(&system, gsl_odeiv2_step_rkck, 1e-6, 1e-12, 1e-12);
    // Integrates a copy of yStart from sStart to sEnd. The reset drops the step-size history, so
    // every call is independent of earlier ones. This lets the bisection restart from the last
    // saved sample each time.
    auto stateAt = [&](double const* yStart, double sStart, double sEnd, double* yEnd) {
        std::copy(yStart, yStart + CRITICAL_LENGTH_STATE_SIZE, yEnd);
        gsl_odeiv2_driver_reset(driver);
        double s = sStart;
        EXPECT_EQ(gsl_odeiv2_driver_apply(driver, &s, sEnd, yEnd), GSL_SUCCESS);
    };

    double y[CRITICAL_LENGTH_STATE_SIZE] = {};
    // Columns k = 0..5 start with 1 at component 6 + k: c and d form the identity, while a and b
    // are zero. The determinant therefore starts at 0, matching prevDet's initial value of "no
    // sign seen yet".
    for (int k = 0; k < 6; ++k)
        y[12 * k + 6 + k] = 1.0;
    // With the default maximal length of 200, this makes 40000 samples.
    double const sample = 0.005;
    double prevDet = 0.0;
    double previous[CRITICAL_LENGTH_STATE_SIZE];
    double sPrevious = 0.0;
    double result = maxLength;
    for (double s = 0.0; s < maxLength;) {
        std::copy(y, y + CRITICAL_LENGTH_STATE_SIZE, previous);
        sPrevious = s;
        // The last step is clamped so the run ends exactly at maxLength. For example, maxLength
        // 0.5 gives 100 samples.
        double const sNext = std::min(s + sample, maxLength);
        stateAt(previous, sPrevious, sNext, y);
        s = sNext;
        double const det = determinantOfState(y);
        // Samples inside the band leave prevDet unchanged, so signs are compared with the last
        // value outside it. With zero margin 0, only an exact zero is skipped.
        if (std::fabs(det) <= zeroMargin)
            continue;
        // A crossing needs an earlier sample outside the band whose sign differs from this one.
        if (prevDet != 0.0 && (det > 0.0) != (prevDet > 0.0)) {
            double low = sPrevious, high = s;
            double yMid[CRITICAL_LENGTH_STATE_SIZE];
            // Keeps the endpoint whose sign matches prevDet as low. Starting from 0.005, it takes
            // 29 halvings to get below 1e-11 (0.005 / 2^29 ≈ 9.3e-12).
            while (high - low > 1e-11) {
                double const mid = 0.5 * (low + high);
                stateAt(previous, sPrevious, mid, yMid);
                ((determinantOfState(yMid) > 0.0) == (prevDet > 0.0) ? low : high) = mid;
            }
            // Without any crossing, result keeps maxLength.
            result = 0.5 * (low + high);
            break;
        }
        prevDet = det;
    }
    gsl_odeiv2_driver_free(driver);
    return result;
}

// The default rod's solution set on a 10 x 10 mesh: short critical lengths, straight rods only at j = 0, 10.
class DefaultRodNodes : public ::testing::Test
{
protected:
    // The rod part of the block is filled once. paramsAt rewrites only the helix part, in the same
    // buffer, and always returns the same pointer.
    void SetUp() override
    {
        solutionSet.setMeshParameters(10, 10);
        solutionSet.computeData();
        params.resize(CLP_SIZE);
        fillRodParameters(solutionSet, params.data());
    }

    double* paramsAt(int i, int j)
    {
        fillHelixParameters(solutionSet, solutionSet.getDataIndex(i, j), params.data());
        return params.data();
    }

    SolutionSet solutionSet;
    std::vector<double> params;
};

} // namespace

TEST(CriticalLengthDeriveTest, MatchesTheFourEquationsAsWritten)
{
    struct Case
    {
        char const* what;
        Mat kInv;
        Vec vHat, u, m, n;
    };
    const Case cases[] = {
        {"diagonal K^-1, vHat = e3", Mat(0.5, 0, 0, 0, 1.0 / 3, 0, 0, 0, 0.25), Vec(0, 0, 1), Vec(1.5, -2, 0.7),
         Vec(-0.3, 2.2, 1.1), Vec(0.4, -0.6, 0.2)},
        {"full symmetric K^-1, general vHat", Mat(0.9, 0.1, -0.2, 0.1, 0.7, 0.05, -0.2, 0.05, 1.3),
         Vec(0.3, 0.4, std::sqrt(0.75)), Vec(-4, 3, 2.5), Vec(1.2, -0.8, 3.3), Vec(-2.1, 0.9, 1.7)},
        {"large strains", Mat(2, -0.5, 0.3, -0.5, 1, 0.2, 0.3, 0.2, 0.8), Vec(0.2, -0.1, 0.97), Vec(40, -25, 13),
         Vec(-60, 70, 25), Vec(100, -80, 35)},
    };
    // A single 12-component column, so computeDerive and derive are each called once per case.
    double const y[12] = {0.3, -1.2, 0.8, 2.5, -0.4, 1.1, -0.9, 0.6, 1.7, -2.2, 0.05, 0.75};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> params = makeParams(c.kInv, c.vHat, c.u, c.m, c.n);
        double fast[12], literal[12];
        computeDerive(y, fast, params.data());
        LiteralSystem(params.data()).derive(y, literal);
        // Same sums in a different order: agreement to a few ulps of the largest term.
        double scale = 0.0;
        for (double value : literal)
            scale = std::max(scale, std::fabs(value));
        for (int k = 0; k < 12; ++k)
            EXPECT_NEAR(fast[k], literal[k], 1e-13 * scale) << "component " << k;
    }
}

// The derivative must not depend on the arc length. Results at 0 and 17.5 must equal the
// per-column computeDerive bit for bit.
TEST(CriticalLengthDeriveTest, StabilityFunctionDerivesEachColumnAndIgnoresT)
{
    std::vector<double> params = makeParams(Mat(0.9, 0.1, -0.2, 0.1, 0.7, 0.05, -0.2, 0.05, 1.3), Vec(0, 0, 1),
                                            Vec(-4, 3, 2.5), Vec(1.2, -0.8, 3.3), Vec(-2.1, 0.9, 1.7));
    double y[CRITICAL_LENGTH_STATE_SIZE];
    for (int k = 0; k < CRITICAL_LENGTH_STATE_SIZE; ++k)
        y[k] = std::sin(1.0 + k);
    double atZero[CRITICAL_LENGTH_STATE_SIZE], atLater[CRITICAL_LENGTH_STATE_SIZE];
    EXPECT_EQ(stabilityFunction(0.0, y, atZero, params.data()), GSL_SUCCESS);
    EXPECT_EQ(stabilityFunction(17.5, y, atLater, params.data()), GSL_SUCCESS);
    for (int column = 0; column < 6; ++column) {
        double expected[12];
        computeDerive(y + 12 * column, expected, params.data());
        for (int k = 0; k < 12; ++k) {
            EXPECT_EQ(atZero[12 * column + k], expected[k]) << "column " << column << " component " << k;
            EXPECT_EQ(atLater[12 * column + k], expected[k]);
        }
    }
}

TEST(CriticalLengthDetTest, DeterminantAndSign)
{
    struct Case
    {
        char const* what;
        int n;
        std::vector<double> matrix;
        double det;
        int sign;
    };
    // Worked general case: 2(3·(-2) - 4·5) + 1(1·(-2) - 4·0) = -52 - 2 = -54.
    const Case cases[] = {
        {"identity", 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1.0, 1},
        {"row swap", 2, {0, 1, 1, 0}, -1.0, -1},
        {"singular", 3, {1, 2, 3, 2, 4, 6, 1, 0, 1}, 0.0, 0},
        {"general 3 x 3", 3, {2, -1, 0, 1, 3, 4, 0, 5, -2}, -54.0, -1},
        {"1 x 1", 1, {-7.5}, -7.5, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Separate copies, since each call factorizes its input in place.
        std::vector<double> forDet = c.matrix, forSign = c.matrix;
        // LU with partial pivoting of small integer matrices: exact up to a few ulps.
        EXPECT_NEAR(computeDet(forDet.data(), c.n), c.det, 1e-13 * std::max(1.0, std::fabs(c.det)));
        EXPECT_EQ(computeSgnDet(forSign.data(), c.n), c.sign);
    }
}

TEST_F(DefaultRodNodes, AgreesWithAnIndependentIntegration)
{
    struct Case
    {
        int i, j;
        double zeroMargin;
    };
    // Interior nodes of the default rod whose determinant crosses zero cleanly, critical lengths between
    // about 0.5 and 3. (Where the determinant only grazes zero within one adaptive step, as at node (6, 9)
    // near s = 3.15, the stepping method cannot see the crossing at all.)
    const Case cases[] = {{2, 3, DEFAULT_ZERO_MARGIN},
                          {4, 5, DEFAULT_ZERO_MARGIN},
                          {5, 7, DEFAULT_ZERO_MARGIN},
                          {7, 4, DEFAULT_ZERO_MARGIN},
                          {8, 8, DEFAULT_ZERO_MARGIN},
                          {6, 5, DEFAULT_ZERO_MARGIN},
                          {3, 6, 0.0},
                          {5, 2, 0.0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "node (" << c.i << ", " << c.j << "), zero margin " << c.zeroMargin);
        double* params = paramsAt(c.i, c.j);
        double const length = computeCriticalLength(params, DEFAULT_ACCURACY, c.zeroMargin, DEFAULT_MAX_LENGTH,
                                                    DEFAULT_MAX_DET, INTEGRATE);
        double const reference = referenceCriticalLength(params, c.zeroMargin, DEFAULT_MAX_LENGTH);
        // Keeps the comparison to real crossings, well below the maximal length of 200 that the
        // reference returns when none is found.
        ASSERT_LT(reference, 20.0);
        // The crossing is interpolated linearly within one adaptive step (about 0.15 of arc length here);
        // the determinant's curvature over that step shifts it by up to about 0.3 %: tolerance 0.5 %.
        EXPECT_NEAR(length, reference, 5e-3 * reference);
    }
}

TEST_F(DefaultRodNodes, ResultEncoding)
{
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        char const* what;
        int i, j;
        // The NaN and 0 sentinels mean "no override", so each case changes only what it names.
        double u1, u2; // override of the first two components of u, unless NaN
        double nField; // override of n (all three components), unless 0
        double accuracy, zeroMargin, maxLength, maxDet;
        double expected; // NaN: any integrated value (neither -1 nor infinite)
    };
    // A maximal determinant of 1e-10, equal to the zero margin, makes the method return +infinity.
    // A maximal length of 0.5, reached before node (2, 3)'s crossing, is returned as it stands.
    const Case cases[] = {
        {"straight rod node: -1 at once", 0, 0, nan, nan, 0, 1e-10, 1e-10, 200, 1e60, -1.0},
        {"u1 = u2 = 0 on a bent node's data", 4, 5, 0.0, 0.0, 0, 1e-10, 1e-10, 200, 1e60, -1.0},
        {"both within a wide zero margin", 4, 5, 1e-3, -1e-3, 0, 1e-10, 2e-3, 200, 1e60, -1.0},
        {"u1 just above the zero margin is integrated", 4, 5, 2e-10, 0.0, 0, 1e-10, 1e-10, 1.0, 1e60, nan},
        {"no sign change before the maximal length", 2, 3, nan, nan, 0, 1e-10, 1e-10, 0.5, 1e60, 0.5},
        {"maximal determinant within the zero band's edge", 2, 3, nan, nan, 0, 1e-10, 1e-10, 200, 1e-10, inf},
        {"non-finite helix data", 4, 5, nan, nan, nan, 1e-10, 1e-10, 200, 1e60, -1.0},
        {"negative accuracy is refused by the integrator", 4, 5, nan, nan, 0, -1e-10, 1e-10, 200, 1e60, -1.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        double* params = paramsAt(c.i, c.j);
        if (!std::isnan(c.u1)) {
            params[CLP_U] = c.u1;
            params[CLP_U + 1] = c.u2;
        }
        // A NaN here fills n with NaN, the non-finite case that gives -1.
        if (c.nField != 0.0)
            std::fill(params + CLP_N, params + CLP_N + 3, c.nField);
        double const length = computeCriticalLength(params, c.accuracy, c.zeroMargin, c.maxLength, c.maxDet, INTEGRATE);
        // NaN as the expected value only asks for a result in (0, maxLength].
        if (std::isnan(c.expected)) {
            EXPECT_GT(length, 0.0);
            EXPECT_LE(length, c.maxLength);
        } else {
            EXPECT_EQ(length, c.expected);
        }
    }
}

TEST_F(DefaultRodNodes, NegativeZeroMarginActsAsItsAbsoluteValue)
{
    double* params = paramsAt(5, 7);
    // The same node with margins of +1e-6 and -1e-6 must give exactly the same length.
    double const positive = computeCriticalLength(params, 1e-10, 1e-6, 200, 1e60, INTEGRATE);
    double const negative = computeCriticalLength(params, 1e-10, -1e-6, 200, 1e60, INTEGRATE);
    EXPECT_EQ(negative, positive);
    EXPECT_GT(positive, 0.0);
}

TEST(CriticalLengthAllTest, StoresEveryPointAsComputedOneByOne)
{
    SolutionSet solutionSet;
    solutionSet.setMeshParameters(3, 3);
    solutionSet.computeData();
    const ComputationOptions options{1e-10, 1e-10, 2.0, 1e60};
    // Lengths the computation gives as -1 are stored as NaN. The loop below checks each point
    // against a one-by-one computation with the same options.
    EXPECT_GE(computeAllCriticalLengths(solutionSet, options), 0);

    double params[CLP_SIZE];
    fillRodParameters(solutionSet, params);
    // With 3 divisions, each mesh column has 4 points. The two straight-rod columns, j = 0 and j =
    // 3, therefore account for 8 uncomputed points.
    int notComputed = 0;
    for (int index = 0; index < solutionSet.getNumPoints(); ++index) {
        fillHelixParameters(solutionSet, index, params);
        double const expected = computeCriticalLength(params, options.ivpAccuracy, options.zeroMargin,
                                                      options.maxLength, options.maxDet);
        double const stored = solutionSet.getCriticalLength(index);
        if (expected == -1.0) {
            ++notComputed;
            EXPECT_TRUE(std::isnan(stored)) << "index " << index;
        } else {
            EXPECT_EQ(stored, expected) << "index " << index;
        }
    }
    // The straight-rod columns j = 0 and j = 3 of the default hyperboloid mesh have no critical length.
    EXPECT_EQ(notComputed, 8);
}
