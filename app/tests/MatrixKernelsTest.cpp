// The fixed-size kernels of the certified method against GSL on random matrices of chosen condition
// (fixed seeds): each kernel's table runs well- and ill-conditioned inputs, with tolerances from the
// kernel's error bound and the reason beside them.
#include "MatrixKernels.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_eigen.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace MatrixKernels;

int const SMALL = HALF_DIMENSION;
int const LARGE = DIMENSION;
double const EPSILON = std::numeric_limits<double>::epsilon();
double const PI = 3.14159265358979323846;
// Random inputs per row of a table.
int const TRIALS = 25;

using Small = std::array<double, SMALL * SMALL>;
using Large = std::array<double, LARGE * LARGE>;
using FrameValues = std::array<double, LARGE * SMALL>;

struct RngDeleter
{
    void operator()(gsl_rng* rng) const { gsl_rng_free(rng); }
};
struct PermutationDeleter
{
    void operator()(gsl_permutation* p) const { gsl_permutation_free(p); }
};
struct EigenDeleter
{
    void operator()(gsl_eigen_symm_workspace* w) const { gsl_eigen_symm_free(w); }
};

// Random numbers from a fixed seed (GSL's Mersenne twister: the same on every platform).
class Random
{
public:
    explicit Random(unsigned long seed) : rng(gsl_rng_alloc(gsl_rng_mt19937)) { gsl_rng_set(rng.get(), seed); }
    double gaussian() { return gsl_ran_gaussian(rng.get(), 1.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * gsl_rng_uniform(rng.get()); }

    // A random n x n orthogonal matrix, row-major: Q of the QR factorisation of a Gaussian matrix.
    void orthogonal(int n, double* q)
    {
        std::vector<double> a(n * n), tau(n), r(n * n);
        for (double& entry : a)
            entry = gaussian();
        gsl_matrix_view aView = gsl_matrix_view_array(a.data(), n, n);
        gsl_vector_view tauView = gsl_vector_view_array(tau.data(), n);
        gsl_linalg_QR_decomp(&aView.matrix, &tauView.vector);
        gsl_matrix_view qView = gsl_matrix_view_array(q, n, n), rView = gsl_matrix_view_array(r.data(), n, n);
        gsl_linalg_QR_unpack(&aView.matrix, &tauView.vector, &qView.matrix, &rView.matrix);
    }

    // A random n x n row-major matrix Q1 diag(sigma) Q2 with singular values from 1 down to 1 / condition,
    // spaced evenly in logarithm; negative ones flip the determinant's sign at random.
    void withCondition(int n, double condition, double* m)
    {
        std::vector<double> q1(n * n), q2(n * n);
        orthogonal(n, q1.data());
        orthogonal(n, q2.data());
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                double sum = 0.0;
                for (int k = 0; k < n; ++k)
                    sum += q1[n * r + k] * singularValue(k, n, condition) * q2[n * k + c];
                m[n * r + c] = sum;
            }
    }

    static double singularValue(int k, int n, double condition)
    {
        return std::pow(condition, -static_cast<double>(k) / (n - 1));
    }

private:
    std::unique_ptr<gsl_rng, RngDeleter> rng;
};

// Condition numbers of the inputs: from well-conditioned to near the end of double precision.
struct ConditionCase
{
    char const* what;
    double condition;
    unsigned long seed;
};
const ConditionCase CONDITIONS[] = {
    {"well-conditioned", 10.0, 11},
    {"condition 1e6", 1e6, 12},
    {"ill-conditioned, condition 1e12", 1e12, 13},
};

double largestAbs(double const* values, int count)
{
    double largest = 0.0;
    for (int k = 0; k < count; ++k)
        largest = std::max(largest, std::fabs(values[k]));
    return largest;
}

double gslDeterminant(Small m)
{
    std::unique_ptr<gsl_permutation, PermutationDeleter> permutation(gsl_permutation_alloc(SMALL));
    gsl_matrix_view view = gsl_matrix_view_array(m.data(), SMALL, SMALL);
    int sign = 0;
    gsl_linalg_LU_decomp(&view.matrix, permutation.get(), &sign);
    return gsl_linalg_LU_det(&view.matrix, sign);
}

// Determinants by LU are backward stable; the determinant's relative condition is at most n times the
// matrix's: both results lie within n * condition * (a small multiple of eps) of the truth.
double determinantTolerance(double condition)
{
    return 4.0 * SMALL * EPSILON * condition;
}

TEST(MatrixKernels, DeterminantMatchesGslLu)
{
    for (ConditionCase const& c : CONDITIONS) {
        Random random(c.seed);
        for (int trial = 0; trial < TRIALS; ++trial) {
            Small m;
            random.withCondition(SMALL, c.condition, m.data());
            double const expected = gslDeterminant(m);
            Small work = m;
            EXPECT_NEAR(determinant6(work.data()), expected, determinantTolerance(c.condition) * std::fabs(expected))
                << c.what << ", trial " << trial;
            // det m^T = det m: the kernel takes either layout.
            for (int r = 0; r < SMALL; ++r)
                for (int col = 0; col < SMALL; ++col)
                    work[SMALL * r + col] = m[SMALL * col + r];
            EXPECT_NEAR(determinant6(work.data()), expected, determinantTolerance(c.condition) * std::fabs(expected))
                << c.what << ", transposed, trial " << trial;
        }
    }
}

TEST(MatrixKernels, DeterminantOfSingularAndPermutedMatrices)
{
    struct Case
    {
        char const* what;
        Small m;
        double expected;
    };
    Small identity{}, permuted{}, zeroColumn{};
    for (int k = 0; k < SMALL; ++k) {
        identity[SMALL * k + k] = 1.0;
        permuted[SMALL * k + (k + 1) % SMALL] = 2.0; // a cyclic shift of six: odd, sign -1
        for (int col = 1; col < SMALL; ++col)
            zeroColumn[SMALL * k + col] = 1.0 + k * col;
    }
    const Case cases[] = {
        {"identity", identity, 1.0},
        {"cyclic shift times 2: sign of an odd permutation", permuted, -64.0},
    };
    for (Case const& c : cases) {
        Small work = c.m;
        EXPECT_EQ(determinant6(work.data()), c.expected) << c.what;
        EXPECT_EQ(gslDeterminant(c.m), c.expected) << c.what;
    }
    // GSL's LU divides by the zero pivot (NaN); the kernel stops there with exactly 0.
    EXPECT_EQ(determinant6(zeroColumn.data()), 0.0) << "a zero column";
}

TEST(MatrixKernels, ComplexDeterminantMatchesGslComplexLu)
{
    for (ConditionCase const& c : CONDITIONS) {
        Random random(c.seed + 100);
        for (int trial = 0; trial < TRIALS; ++trial) {
            // Q1 diag(sigma_k e^(i phi_k)) Q2 with real orthogonal Q1, Q2: complex, of the case's condition.
            Small q1, q2, re, im;
            random.orthogonal(SMALL, q1.data());
            random.orthogonal(SMALL, q2.data());
            std::array<std::complex<double>, SMALL> diagonal;
            for (int k = 0; k < SMALL; ++k)
                diagonal[k] = std::polar(Random::singularValue(k, SMALL, c.condition), random.uniform(-PI, PI));
            gsl_matrix_complex* z = gsl_matrix_complex_alloc(SMALL, SMALL);
            for (int r = 0; r < SMALL; ++r)
                for (int col = 0; col < SMALL; ++col) {
                    std::complex<double> sum = 0.0;
                    for (int k = 0; k < SMALL; ++k)
                        sum += q1[SMALL * r + k] * diagonal[k] * q2[SMALL * k + col];
                    re[SMALL * r + col] = sum.real();
                    im[SMALL * r + col] = sum.imag();
                    gsl_matrix_complex_set(z, r, col, gsl_complex{{sum.real(), sum.imag()}});
                }
            std::unique_ptr<gsl_permutation, PermutationDeleter> permutation(gsl_permutation_alloc(SMALL));
            int sign = 0;
            gsl_linalg_complex_LU_decomp(z, permutation.get(), &sign);
            const gsl_complex det = gsl_linalg_complex_LU_det(z, sign);
            gsl_matrix_complex_free(z);
            const std::complex<double> expected(GSL_REAL(det), GSL_IMAG(det));
            EXPECT_LE(std::abs(complexDeterminant6(re.data(), im.data()) - expected),
                      determinantTolerance(c.condition) * std::abs(expected))
                << c.what << ", trial " << trial;
        }
    }
    Small zero{}, alsoZero{};
    EXPECT_EQ(complexDeterminant6(zero.data(), alsoZero.data()), std::complex<double>(0.0)) << "zero matrix";
}

TEST(MatrixKernels, SolveTransposedMatchesGslLuSolve)
{
    for (ConditionCase const& c : CONDITIONS) {
        Random random(c.seed + 200);
        for (int trial = 0; trial < TRIALS; ++trial) {
            Small x, rhs, xTransposed;
            random.withCondition(SMALL, c.condition, x.data());
            for (double& entry : rhs)
                entry = random.gaussian();
            for (int r = 0; r < SMALL; ++r)
                for (int col = 0; col < SMALL; ++col)
                    xTransposed[SMALL * r + col] = x[SMALL * col + r];
            std::unique_ptr<gsl_permutation, PermutationDeleter> permutation(gsl_permutation_alloc(SMALL));
            gsl_matrix_view lu = gsl_matrix_view_array(xTransposed.data(), SMALL, SMALL);
            int sign = 0;
            gsl_linalg_LU_decomp(&lu.matrix, permutation.get(), &sign);
            Small w = rhs;
            ASSERT_TRUE(solveTransposed6(x.data(), w.data())) << c.what;
            // Column by column: a backward stable solve errs by at most condition * n * (a few eps) relative.
            for (int col = 0; col < SMALL; ++col) {
                gsl_vector_const_view b = gsl_vector_const_view_array_with_stride(rhs.data() + col, SMALL, SMALL);
                std::array<double, SMALL> expected;
                gsl_vector_view solution = gsl_vector_view_array(expected.data(), SMALL);
                gsl_linalg_LU_solve(&lu.matrix, permutation.get(), &b.vector, &solution.vector);
                double const size = largestAbs(expected.data(), SMALL);
                for (int r = 0; r < SMALL; ++r)
                    EXPECT_NEAR(w[SMALL * r + col], expected[r], 4.0 * SMALL * EPSILON * c.condition * size)
                        << c.what << ", trial " << trial << ", entry " << r << ", " << col;
            }
        }
    }
}

TEST(MatrixKernels, SolveTransposedRefusesASingularMatrix)
{
    Random random(7);
    Small x, rhs;
    random.withCondition(SMALL, 10.0, x.data());
    std::fill(x.begin() + SMALL * 2, x.begin() + SMALL * 3, 0.0); // row 2 of x: column 2 of x^T
    rhs.fill(1.0);
    EXPECT_FALSE(solveTransposed6(x.data(), rhs.data()));
}

// Eigenvalue tables: symmetric Q diag(lambda) Q^T with the row's spectrum.
struct SpectrumCase
{
    char const* what;
    std::array<double, SMALL> eigenvalues;
};
const SpectrumCase SPECTRA[] = {
    {"spread, both signs", {-3.0, -1.0, 0.5, 2.0, 4.0, 7.5}},
    {"ill-conditioned: magnitudes 1 to 1e-12", {1.0, -1e-2, 1e-4, -1e-6, 1e-9, 1e-12}},
    {"a triple eigenvalue", {2.0, 2.0, 2.0, -1.0, 5.0, 0.0}},
    {"close pair", {1.0, 1.0 + 1e-10, 3.0, 4.0, -2.0, 6.0}},
    {"huge entries, as on a root", {1e9, -1e8, 1.0, 3.0, -5e3, 2e-3}},
    {"zero matrix", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
};

TEST(MatrixKernels, SymmetricEigenvaluesMatchGslSymm)
{
    std::unique_ptr<gsl_eigen_symm_workspace, EigenDeleter> workspace(gsl_eigen_symm_alloc(SMALL));
    unsigned long seed = 300;
    for (SpectrumCase const& c : SPECTRA) {
        Random random(++seed);
        for (int trial = 0; trial < TRIALS; ++trial) {
            Small q, m;
            random.orthogonal(SMALL, q.data());
            for (int r = 0; r < SMALL; ++r)
                for (int col = 0; col < SMALL; ++col) {
                    double sum = 0.0;
                    for (int k = 0; k < SMALL; ++k)
                        sum += q[SMALL * r + k] * c.eigenvalues[k] * q[SMALL * col + k];
                    m[SMALL * r + col] = sum;
                }
            for (int r = 0; r < SMALL; ++r) // exactly symmetric, as the kernel's callers make it
                for (int col = 0; col < r; ++col)
                    m[SMALL * col + r] = m[SMALL * r + col];
            Small forGsl = m;
            std::array<double, SMALL> expected, eigenvalues;
            gsl_matrix_view view = gsl_matrix_view_array(forGsl.data(), SMALL, SMALL);
            gsl_vector_view values = gsl_vector_view_array(expected.data(), SMALL);
            ASSERT_EQ(gsl_eigen_symm(&view.matrix, &values.vector, workspace.get()), GSL_SUCCESS);
            ASSERT_TRUE(symmetricEigenvalues6(m.data(), eigenvalues.data())) << c.what;
            std::sort(expected.begin(), expected.end());
            std::sort(eigenvalues.begin(), eigenvalues.end());
            // Both are backward stable and symmetric eigenvalues are perfectly conditioned in absolute terms
            // (Weyl): they agree to a few eps times the largest eigenvalue, however ill-conditioned m is.
            double const tolerance = 16.0 * SMALL * EPSILON * largestAbs(c.eigenvalues.data(), SMALL);
            for (int k = 0; k < SMALL; ++k)
                EXPECT_NEAR(eigenvalues[k], expected[k], tolerance) << c.what << ", trial " << trial << ", " << k;
        }
    }
}

TEST(MatrixKernels, SymmetricEigenvaluesReportNonConvergence)
{
    Small m{};
    m[0] = std::numeric_limits<double>::quiet_NaN();
    for (int k = 1; k < SMALL; ++k)
        m[SMALL * k + k - 1] = m[SMALL * (k - 1) + k] = 1.0;
    std::array<double, SMALL> eigenvalues;
    EXPECT_FALSE(symmetricEigenvalues6(m.data(), eigenvalues.data()));
}

// Entry-wise bound of a computed product: n eps (|left| |right|)_ij, doubled for the other summation order.
void expectProductNear(double const* product, double const* expected, double const* bound, int count, char const* what)
{
    for (int k = 0; k < count; ++k)
        EXPECT_NEAR(product[k], expected[k], 2.0 * LARGE * EPSILON * bound[k]) << what << ", entry " << k;
}

TEST(MatrixKernels, ProductsMatchGslBlas)
{
    for (ConditionCase const& c : CONDITIONS) {
        Random random(c.seed + 400);
        for (int trial = 0; trial < TRIALS; ++trial) {
            Large left, right, product, expected, bound, absLeft, absRight;
            random.withCondition(LARGE, c.condition, left.data());
            random.withCondition(LARGE, c.condition, right.data());
            for (int k = 0; k < LARGE * LARGE; ++k) {
                absLeft[k] = std::fabs(left[k]);
                absRight[k] = std::fabs(right[k]);
            }
            gsl_matrix_view l = gsl_matrix_view_array(left.data(), LARGE, LARGE);
            gsl_matrix_view r = gsl_matrix_view_array(right.data(), LARGE, LARGE);
            gsl_matrix_view e = gsl_matrix_view_array(expected.data(), LARGE, LARGE);
            gsl_matrix_view al = gsl_matrix_view_array(absLeft.data(), LARGE, LARGE);
            gsl_matrix_view ar = gsl_matrix_view_array(absRight.data(), LARGE, LARGE);
            gsl_matrix_view b = gsl_matrix_view_array(bound.data(), LARGE, LARGE);
            gsl_blas_dgemm(CblasNoTrans, CblasNoTrans, 1.0, &l.matrix, &r.matrix, 0.0, &e.matrix);
            gsl_blas_dgemm(CblasNoTrans, CblasNoTrans, 1.0, &al.matrix, &ar.matrix, 0.0, &b.matrix);
            multiply12(left.data(), right.data(), product.data());
            expectProductNear(product.data(), expected.data(), bound.data(), LARGE * LARGE, c.what);

            // The frame product takes the matrix column-major and the frame's first six columns of right.
            Large leftColumns;
            transpose12(left.data(), leftColumns.data());
            FrameValues frame, frameProduct, frameExpected, frameBound;
            for (int col = 0; col < SMALL; ++col)
                for (int row = 0; row < LARGE; ++row) {
                    frame[LARGE * col + row] = right[LARGE * row + col];
                    frameExpected[LARGE * col + row] = expected[LARGE * row + col];
                    frameBound[LARGE * col + row] = bound[LARGE * row + col];
                }
            multiplyFrame(leftColumns.data(), frame.data(), frameProduct.data());
            expectProductNear(frameProduct.data(), frameExpected.data(), frameBound.data(), LARGE * SMALL, c.what);
        }
    }
}

TEST(MatrixKernels, TransposeAndColumnSumMatchGsl)
{
    Random random(500);
    for (int trial = 0; trial < TRIALS; ++trial) {
        Large m, transposed, expected;
        for (double& entry : m)
            entry = random.gaussian() * std::pow(10.0, random.uniform(-8.0, 8.0));
        gsl_matrix_view source = gsl_matrix_view_array(m.data(), LARGE, LARGE);
        gsl_matrix_view target = gsl_matrix_view_array(expected.data(), LARGE, LARGE);
        gsl_matrix_transpose_memcpy(&target.matrix, &source.matrix);
        transpose12(m.data(), transposed.data());
        EXPECT_EQ(transposed, expected) << "trial " << trial;
        // The same sums in the same order: equal, not only close.
        EXPECT_EQ(largestColumnSum12(m.data()), gsl_matrix_norm1(&source.matrix)) << "trial " << trial;
    }
}

// Exponential tables: h m with the row's 1-norm, built from a random matrix of the row's kind.
struct ExponentialCase
{
    char const* what;
    double norm;         // ||h m||_1
    double nonNormality; // condition of the eigenvector basis V in m = V D V^-1 (1: normal)
    bool skew;           // skew-symmetric m (exp(h m) orthogonal)
    unsigned long seed;
    bool blockSparse = false; // the 3 x 3 blocks zero that are zero in the certified method's system matrix
};
const ExponentialCase EXPONENTIALS[] = {
    {"tiny step, no squaring", 1e-3, 1.0, false, 601},
    {"at the Taylor bound 1/16", 1.0 / 16.0, 1.0, false, 602},
    {"the certified method's step cap", 8.0, 1.0, false, 603},
    {"skew-symmetric, 40: a rotation", 40.0, 1.0, true, 604},
    {"non-normal, eigenvector condition 1e6", 4.0, 1e6, false, 605},
    {"ill-conditioned, eigenvector condition 1e10, long step", 30.0, 1e10, false, 606},
    {"block-sparse as the system matrix, at the step cap", 8.0, 1.0, false, 607, true},
};

TEST(MatrixKernels, ExponentialMatchesGslScalingAndSquaring)
{
    for (ExponentialCase const& c : EXPONENTIALS) {
        Random random(c.seed);
        for (int trial = 0; trial < TRIALS; ++trial) {
            Large m;
            if (c.nonNormality > 1.0) {
                // V D V^-1 with V of the row's condition and a real spectrum in [-1, 1].
                Large v, vInverse, vd;
                random.withCondition(LARGE, c.nonNormality, v.data());
                std::unique_ptr<gsl_permutation, PermutationDeleter> permutation(gsl_permutation_alloc(LARGE));
                Large lu = v;
                gsl_matrix_view luView = gsl_matrix_view_array(lu.data(), LARGE, LARGE);
                gsl_matrix_view inverseView = gsl_matrix_view_array(vInverse.data(), LARGE, LARGE);
                int sign = 0;
                gsl_linalg_LU_decomp(&luView.matrix, permutation.get(), &sign);
                gsl_linalg_LU_invert(&luView.matrix, permutation.get(), &inverseView.matrix);
                std::array<double, LARGE> spectrum;
                for (double& eigenvalue : spectrum)
                    eigenvalue = random.uniform(-1.0, 1.0);
                for (int r = 0; r < LARGE; ++r)
                    for (int col = 0; col < LARGE; ++col)
                        vd[LARGE * r + col] = v[LARGE * r + col] * spectrum[col];
                gsl_matrix_view vdView = gsl_matrix_view_array(vd.data(), LARGE, LARGE);
                gsl_matrix_view mView = gsl_matrix_view_array(m.data(), LARGE, LARGE);
                gsl_blas_dgemm(CblasNoTrans, CblasNoTrans, 1.0, &vdView.matrix, &inverseView.matrix, 0.0,
                               &mView.matrix);
            } else {
                for (double& entry : m)
                    entry = random.gaussian();
                if (c.skew)
                    for (int r = 0; r < LARGE; ++r) {
                        m[LARGE * r + r] = 0.0;
                        for (int col = 0; col < r; ++col)
                            m[LARGE * col + r] = -m[LARGE * r + col];
                    }
                // Rows a, b, c, d of blocks: a from a, b; b from b, d; c from c; d from b, c, d.
                bool const nonZeroBlocks[4][4] = {{true, true, false, false},
                                                  {false, true, false, true},
                                                  {false, false, true, false},
                                                  {false, true, true, true}};
                if (c.blockSparse)
                    for (int r = 0; r < LARGE; ++r)
                        for (int col = 0; col < LARGE; ++col)
                            if (!nonZeroBlocks[r / 3][col / 3])
                                m[LARGE * r + col] = 0.0;
            }
            double const norm = largestColumnSum12(m.data());
            double const h = c.norm / norm;
            Large result, expected, hm;
            exponential12(m.data(), norm, h, result.data());
            for (int k = 0; k < LARGE * LARGE; ++k)
                hm[k] = h * m[k];
            gsl_matrix_view hmView = gsl_matrix_view_array(hm.data(), LARGE, LARGE);
            gsl_matrix_view expectedView = gsl_matrix_view_array(expected.data(), LARGE, LARGE);
            ASSERT_EQ(gsl_linalg_exponential_ss(&hmView.matrix, &expectedView.matrix, GSL_PREC_DOUBLE), GSL_SUCCESS);
            // Scaling and squaring loses about eps ||h m|| relative to the result's size (the squarings
            // amplify the rounding of the polynomial); measured up to 50 eps ||h m|| over these rows.
            double const tolerance = 128.0 * EPSILON * std::max(1.0, c.norm)
                                     * largestAbs(expected.data(), LARGE * LARGE);
            for (int k = 0; k < LARGE * LARGE; ++k)
                EXPECT_NEAR(result[k], expected[k], tolerance) << c.what << ", trial " << trial << ", entry " << k;
        }
    }
}

TEST(MatrixKernels, OrthonormalisationMatchesGslQr)
{
    for (ConditionCase const& c : CONDITIONS) {
        Random random(c.seed + 700);
        for (int trial = 0; trial < TRIALS; ++trial) {
            // A 12 x 6 frame of the case's condition: the first six columns of a 12 x 12 one scaled so.
            Large q1;
            Small q2;
            random.orthogonal(LARGE, q1.data());
            random.orthogonal(SMALL, q2.data());
            FrameValues frame, forGsl;
            for (int col = 0; col < SMALL; ++col)
                for (int row = 0; row < LARGE; ++row) {
                    double sum = 0.0;
                    for (int k = 0; k < SMALL; ++k)
                        sum += q1[LARGE * row + k] * Random::singularValue(k, SMALL, c.condition) * q2[SMALL * k + col];
                    frame[LARGE * col + row] = sum;
                    forGsl[SMALL * row + col] = sum; // row-major 12 x 6 for GSL
                }
            std::array<double, SMALL> tau;
            Large q;
            FrameValues r;
            gsl_matrix_view a = gsl_matrix_view_array(forGsl.data(), LARGE, SMALL);
            gsl_vector_view tauView = gsl_vector_view_array(tau.data(), SMALL);
            gsl_matrix_view qView = gsl_matrix_view_array(q.data(), LARGE, LARGE);
            gsl_matrix_view rView = gsl_matrix_view_array(r.data(), LARGE, SMALL);
            gsl_linalg_QR_decomp(&a.matrix, &tauView.vector);
            gsl_linalg_QR_unpack(&a.matrix, &tauView.vector, &qView.matrix, &rView.matrix);

            double const logR = orthonormaliseFrame(frame.data());
            double expectedLogR = 0.0;
            for (int k = 0; k < SMALL; ++k)
                expectedLogR += std::log(std::fabs(r[SMALL * k + k]));
            // log R_kk has absolute condition of about the frame's condition.
            EXPECT_NEAR(logR, expectedLogR, 64.0 * SMALL * EPSILON * c.condition) << c.what << ", trial " << trial;
            for (int col = 0; col < SMALL; ++col) {
                // GSL's Q column, with the sign that makes R_kk positive: the same basis vector, up to
                // the frame's condition times eps.
                double const sign = r[SMALL * col + col] < 0.0 ? -1.0 : 1.0;
                for (int row = 0; row < LARGE; ++row)
                    EXPECT_NEAR(frame[LARGE * col + row], sign * q[LARGE * row + col], 64.0 * EPSILON * c.condition)
                        << c.what << ", trial " << trial << ", column " << col;
                // Orthonormal to working precision whatever the condition: the second pass ("twice is enough").
                for (int other = 0; other <= col; ++other) {
                    double dot = 0.0;
                    for (int row = 0; row < LARGE; ++row)
                        dot += frame[LARGE * col + row] * frame[LARGE * other + row];
                    EXPECT_NEAR(dot, other == col ? 1.0 : 0.0, 8.0 * LARGE * EPSILON)
                        << c.what << ", trial " << trial << ", columns " << col << ", " << other;
                }
            }
        }
    }
}

TEST(MatrixKernels, OrthonormalisationRefusesDegenerateFrames)
{
    struct Case
    {
        char const* what;
        int column;
        double value;
    };
    const Case cases[] = {
        {"first column zero", 0, 0.0},
        {"last column zero", SMALL - 1, 0.0},
        {"an infinite column", 3, std::numeric_limits<double>::infinity()},
        {"a NaN column", 2, std::numeric_limits<double>::quiet_NaN()},
    };
    for (Case const& c : cases) {
        Random random(800);
        FrameValues frame;
        for (double& entry : frame)
            entry = random.gaussian();
        std::fill(frame.begin() + LARGE * c.column, frame.begin() + LARGE * (c.column + 1), c.value);
        EXPECT_TRUE(std::isnan(orthonormaliseFrame(frame.data()))) << c.what;
    }
}

} // namespace
