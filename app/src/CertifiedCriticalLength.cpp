/*
 * Finds the first arc length at which det X vanishes. X is the position block of a 12 × 6 frame of
 * solutions of y' = A y, where A is built column by column from the parameters through
 * computeDerive. The frame starts at X = 0, U = I. It is advanced with precomputed matrix
 * exponentials from a ladder of halving step sizes, re-orthonormalised after each step, and its
 * discarded scale is accumulated as logScale. A lifted phase theta of det(U + iX) is integrated by
 * the trapezoid rule on rate, corrected by the measured argument. count() turns theta into the
 * number of roots passed. Once that number is positive, the stored frames are searched, the
 * bracket is bisected, and the root is refined by Brent's method on det X.
 */
#include "CertifiedCriticalLength.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double PI = 3.14159265358979323846;
const double TWO_PI = 2.0 * PI;
// Step cap h_top = STEP_NORM / ||A||_1: larger steps let the phase lifting alias.
const double STEP_NORM = 8.0;
// Index into the step-size ladder at which stepping begins.
const int START_LEVEL = 4;
// Lifting corrections above this reject a step; below the lower one the step size grows.
const double REJECT_CORRECTION = PI / 6.0;
const double GROW_CORRECTION = PI / 48.0;
// Steps between two counts of conjugate points.
const int COUNT_INTERVAL = 8;
// Eigenvalues of U X^-1 beyond this mean the frame sits on a root: its count is not trusted.
const double ON_ROOT = 1e9;
// Largest distance of the count's real value from its integer.
const double COUNT_RESIDUAL = 0.05;
// ||tA||_1 of one Taylor substep when the frame is propagated to an arbitrary arc length.
const double SUBSTEP_NORM = 0.25;
// Relative width of the bracket at which a root counts as located.
const double ROOT_TOLERANCE = 1e-14;

// Determinant of the 6 x 6 matrix m (any layout: det m = det m^T) by LU with partial pivoting; m is
// overwritten.
template <typename T, typename Magnitude>
T determinant6(T* m, Magnitude magnitude)
{
    T det = 1.0;
    for (int k = 0; k < 6; ++k) {
        int pivot = k;
        for (int r = k + 1; r < 6; ++r)
            if (magnitude(m[6 * r + k]) > magnitude(m[6 * pivot + k]))
                pivot = r;
        // An exactly zero column below the diagonal makes the matrix singular, and 0 is returned.
        if (magnitude(m[6 * pivot + k]) == 0.0)
            return 0.0;
        if (pivot != k) {
            std::swap_ranges(m + 6 * k, m + 6 * k + 6, m + 6 * pivot);
            // Each row swap flips the sign of the determinant.
            det = -det;
        }
        const T diagonal = m[6 * k + k];
        det *= diagonal;
        for (int r = k + 1; r < 6; ++r) {
            const T factor = m[6 * r + k] / diagonal;
            for (int c = k + 1; c < 6; ++c)
                m[6 * r + c] -= factor * m[6 * k + c];
        }
    }
    return det;
}

double realMagnitude(double x)
{
    return std::fabs(x);
}

// |re| + |im|: as good as the modulus for pivoting, and much cheaper.
double complexMagnitude(std::complex<double> const& z)
{
    return std::fabs(z.real()) + std::fabs(z.imag());
}

// Determinant of the position block X of a 12 x 6 frame (rows of the matrix built from its columns).
double positionDet(double const* y)
{
    // The first six entries of each column form X. Copying them as rows gives X^T, which has the
    // same determinant.
    double m[36];
    for (int c = 0; c < 6; ++c)
        std::copy(y + 12 * c, y + 12 * c + 6, m + 6 * c);
    return determinant6(m, realMagnitude);
}

// det(U + iX) of a 12 x 6 frame.
std::complex<double> unitaryDet(double const* y)
{
    // Real parts come from U (entries 6 to 11 of each column) and imaginary parts from X, again
    // transposed.
    std::complex<double> m[36];
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r)
            m[6 * c + r] = std::complex<double>(y[12 * c + 6 + r], y[12 * c + r]);
    return determinant6(m, complexMagnitude);
}

// Solves x^T w = rhs for six right-hand sides at once (x, rhs: 6 x 6 row-major; rhs becomes w).
// Returns false when x is singular.
bool solveTransposed(double const* x, double* rhs)
{
    // x^T is formed explicitly. Gaussian elimination with partial pivoting then applies each row
    // swap and update to all six right-hand sides, and back substitution follows. Only an exactly
    // zero pivot makes the solve report a singular matrix.
    double m[36];
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            m[6 * r + c] = x[6 * c + r];
    for (int k = 0; k < 6; ++k) {
        int pivot = k;
        for (int r = k + 1; r < 6; ++r)
            if (std::fabs(m[6 * r + k]) > std::fabs(m[6 * pivot + k]))
                pivot = r;
        if (m[6 * pivot + k] == 0.0)
            return false;
        std::swap_ranges(m + 6 * k, m + 6 * k + 6, m + 6 * pivot);
        std::swap_ranges(rhs + 6 * k, rhs + 6 * k + 6, rhs + 6 * pivot);
        for (int r = k + 1; r < 6; ++r) {
            const double factor = m[6 * r + k] / m[6 * k + k];
            for (int c = k; c < 6; ++c)
                m[6 * r + c] -= factor * m[6 * k + c];
            for (int c = 0; c < 6; ++c)
                rhs[6 * r + c] -= factor * rhs[6 * k + c];
        }
    }
    for (int k = 5; k >= 0; --k)
        for (int c = 0; c < 6; ++c) {
            double value = rhs[6 * k + c];
            for (int j = k + 1; j < 6; ++j)
                value -= m[6 * k + j] * rhs[6 * j + c];
            rhs[6 * k + c] = value / m[6 * k + k];
        }
    return true;
}

// Eigenvalues of the symmetric 6 x 6 matrix m (row-major, destroyed) by cyclic Jacobi rotations.
void symmetricEigenvalues(double* m, double* eigenvalues)
{
    for (int sweep = 0; sweep < 60; ++sweep) {
        double off = 0.0, diagonal = 0.0;
        for (int p = 0; p < 6; ++p) {
            diagonal += m[7 * p] * m[7 * p];
            for (int q = p + 1; q < 6; ++q)
                off += m[6 * p + q] * m[6 * p + q];
        }
        // Sweeps stop when the squared off-diagonal mass falls to 1e-32 of the squared diagonal,
        // or after 60 sweeps. The diagonal then holds the eigenvalues.
        if (off <= 1e-32 * diagonal)
            break;
        for (int p = 0; p < 6; ++p)
            for (int q = p + 1; q < 6; ++q) {
                const double apq = m[6 * p + q];
                if (apq == 0.0)
                    continue;
                const double ratio = (m[7 * q] - m[7 * p]) / (2.0 * apq);
                // t is the tangent of the rotation angle that zeroes m[p][q]. The smaller root of
                // the quadratic is taken to keep the rotation small.
                const double t = (ratio >= 0.0 ? 1.0 : -1.0) / (std::fabs(ratio) + std::sqrt(ratio * ratio + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                for (int k = 0; k < 6; ++k) {
                    const double mkp = m[6 * k + p], mkq = m[6 * k + q];
                    m[6 * k + p] = c * mkp - s * mkq;
                    m[6 * k + q] = s * mkp + c * mkq;
                }
                for (int k = 0; k < 6; ++k) {
                    const double mpk = m[6 * p + k], mqk = m[6 * q + k];
                    m[6 * p + k] = c * mpk - s * mqk;
                    m[6 * q + k] = s * mpk + c * mqk;
                }
            }
    }
    for (int k = 0; k < 6; ++k)
        eigenvalues[k] = m[7 * k];
}

// The product must be a separate buffer, because its entries are written while both inputs are
// still being read.
void multiply12(double const* left, double const* right, double* product)
{
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 12; ++k)
                sum += left[12 * r + k] * right[12 * k + c];
            product[12 * r + c] = sum;
        }
}

int signOf(double x)
{
    return (x > 0.0) - (x < 0.0);
}

} // namespace

CertifiedCriticalLength::CertifiedCriticalLength(double const* params, double zeroMargin, double maxLength,
                                                 double maxDet, std::atomic<bool> const* stop)
    : zeroMargin(std::fabs(zeroMargin)), maxLength(maxLength), maxDet(maxDet), stop(stop)
{
    // A straight rod (both CLP_U entries within the margin) builds no system, and compute()
    // returns -1 for it.
    straight = std::fabs(params[CLP_U]) <= this->zeroMargin && std::fabs(params[CLP_U + 1]) <= this->zeroMargin;
    if (!straight)
        buildSystem(params);
}

double CertifiedCriticalLength::Frame::logDetX() const
{
    return std::log(std::fabs(detX)) + logScale;
}

void CertifiedCriticalLength::buildSystem(double const* params)
{
    // Column j of A is the right-hand side of the j-th unit column.
    double block[CLP_SIZE];
    std::copy(params, params + CLP_SIZE, block);
    for (int j = 0; j < N; ++j) {
        double unit[N] = {};
        unit[j] = 1.0;
        double column[N];
        computeDerive(unit, column, block);
        for (int r = 0; r < N; ++r)
            a[N * r + j] = column[r];
    }
    // S = -J A with J = [[0, I], [-I, 0]]: S = [[-A_21, -A_22], [A_11, A_12]], symmetrised against rounding.
    double s[N * N];
    // Rows 0 to 5 of S are minus rows 6 to 11 of A, and rows 6 to 11 are rows 0 to 5 of A.
    // Averaging S with its transpose below removes rounding asymmetry.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < N; ++c) {
            s[N * r + c] = -a[N * (r + 6) + c];
            s[N * (r + 6) + c] = a[N * r + c];
        }
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            sMatrix[N * r + c] = 0.5 * (s[N * r + c] + s[N * c + r]);
    // norm1 is the largest column sum of |A|. It sets the step cap and the number of Taylor
    // substeps.
    norm1 = 0.0;
    for (int c = 0; c < N; ++c) {
        double sum = 0.0;
        for (int r = 0; r < N; ++r)
            sum += std::fabs(a[N * r + c]);
        norm1 = std::max(norm1, sum);
    }
}

bool CertifiedCriticalLength::isSystemFinite() const
{
    // A system whose norm is NaN, infinite or zero is not stepped, and compute() returns -1.
    return std::isfinite(norm1) && norm1 > 0.0;
}

void CertifiedCriticalLength::exponential(double h, double* e) const
{
    // Degree 11 for ||hA|| <= 1/16 truncates below 1e-22.
    int squarings = 0;
    double scaled = h;
    // Scaling and squaring is used. For example, |h|·norm1 = 1 is halved four times to 1/16, so T
    // is squared four times to give exp(hA).
    while (std::fabs(scaled) * norm1 > 1.0 / 16.0) {
        scaled *= 0.5;
        ++squarings;
    }
    double ha[N * N];
    for (int k = 0; k < N * N; ++k)
        ha[k] = scaled * a[k];
    // Horner: T = I + (hA / k) T for k = 11 ... 1.
    double t[N * N] = {};
    for (int k = 0; k < N; ++k)
        t[N * k + k] = 1.0;
    double product[N * N];
    // Horner evaluation: after k = 1, T = I + hA(I + hA/2(I + ...)), the degree-11 Taylor
    // polynomial.
    for (int k = 11; k >= 1; --k) {
        multiply12(ha, t, product);
        for (int i = 0; i < N * N; ++i)
            t[i] = product[i] / k;
        for (int i = 0; i < N; ++i)
            t[N * i + i] += 1.0;
    }
    for (int k = 0; k < squarings; ++k) {
        multiply12(t, t, product);
        std::copy(product, product + N * N, t);
    }
    std::copy(t, t + N * N, e);
}

void CertifiedCriticalLength::applyExponential(double const* e, double const* in, double* out)
{
    // Frames are stored column-major: column c starts at in + N·c. out must not alias in.
    for (int c = 0; c < COLUMNS; ++c) {
        double const* column = in + N * c;
        for (int r = 0; r < N; ++r) {
            double const* row = e + N * r;
            double sum = 0.0;
            for (int k = 0; k < N; ++k)
                sum += row[k] * column[k];
            out[N * c + r] = sum;
        }
    }
}

// Modified Gram–Schmidt with two passes per column. The sum of the logs of the column norms is log
// det R, so adding it to logScale keeps log|det X| of the unnormalised frame. A zero or non-finite
// column returns NaN.
double CertifiedCriticalLength::orthonormalise(double* y)
{
    double logR = 0.0;
    for (int c = 0; c < COLUMNS; ++c) {
        double* column = y + N * c;
        for (int pass = 0; pass < 2; ++pass)
            for (int j = 0; j < c; ++j) {
                double const* q = y + N * j;
                double projection = 0.0;
                for (int r = 0; r < N; ++r)
                    projection += q[r] * column[r];
                for (int r = 0; r < N; ++r)
                    column[r] -= projection * q[r];
            }
        double norm = 0.0;
        for (int r = 0; r < N; ++r)
            norm += column[r] * column[r];
        norm = std::sqrt(norm);
        if (!(norm > 0.0) || !std::isfinite(norm))
            return std::numeric_limits<double>::quiet_NaN();
        for (int r = 0; r < N; ++r)
            column[r] /= norm;
        logR += std::log(norm);
    }
    return logR;
}

double CertifiedCriticalLength::rateOf(double const* y) const
{
    // The sum over the columns y_c of y_c^T S y_c. It serves as the predicted derivative of the
    // argument of det(U + iX).
    double trace = 0.0;
    for (int c = 0; c < COLUMNS; ++c) {
        double const* column = y + N * c;
        for (int r = 0; r < N; ++r) {
            double const* row = sMatrix + N * r;
            double sum = 0.0;
            for (int k = 0; k < N; ++k)
                sum += row[k] * column[k];
            trace += column[r] * sum;
        }
    }
    return trace;
}

void CertifiedCriticalLength::completeFrame(Frame const& before, Frame& frame) const
{
    frame.detX = positionDet(frame.y);
    frame.detZ = unitaryDet(frame.y);
    frame.rate = rateOf(frame.y);
    const double h = frame.s - before.s;
    // theta grows by twice the phase step of det Z closest to the trapezoid prediction. For
    // example, with a prediction of 3.5 and a measured arg of -2.7, the correction is
    // remainder(-6.2, 2π) ≈ 0.083, and theta grows by about 7.17. frame.y and frame.s must already
    // be set.
    frame.theta = before.theta + 2.0 * (0.5 * h * (before.rate + frame.rate) + liftCorrection(before, frame));
}

double CertifiedCriticalLength::liftCorrection(Frame const& before, Frame const& after)
{
    const double predicted = 0.5 * (after.s - before.s) * (before.rate + after.rate);
    const double measured = std::arg(after.detZ * std::conj(before.detZ));
    // The mismatch is reduced into [-π, π]. compute() rejects a step when it exceeds π/6.
    return std::remainder(measured - predicted, TWO_PI);
}

int CertifiedCriticalLength::count(Frame const& frame) const
{
    // M = U X^-1 is symmetric for a Lagrangian frame; M^T = X^-T U^T.
    double x[36], m[36];
    for (int c = 0; c < COLUMNS; ++c)
        for (int r = 0; r < 6; ++r) {
            x[6 * r + c] = frame.y[N * c + r];
            m[6 * c + r] = frame.y[N * c + 6 + r]; // U^T
        }
    // Solving X^T W = U^T gives W = M^T. When X is exactly singular, the count is reported as
    // unknown (-1).
    if (!solveTransposed(x, m))
        return -1;
    for (int r = 0; r < 6; ++r)
        for (int c = r + 1; c < 6; ++c)
            m[6 * r + c] = m[6 * c + r] = 0.5 * (m[6 * r + c] + m[6 * c + r]);
    double mu[6];
    symmetricEigenvalues(m, mu);
    double principalPhases = 0.0;
    for (double value : mu) {
        if (!(std::fabs(value) < ON_ROOT))
            return -1;
        // Each eigenvalue μ adds π − 2·atan μ, which lies in (0, 2π). Eigenvalues of 1e9 or more
        // make the count unknown.
        principalPhases += PI - 2.0 * std::atan(value);
    }
    const double turns = (frame.theta - principalPhases) / TWO_PI;
    const double rounded = std::nearbyint(turns);
    // The count is trusted only within 0.05 of an integer. For example, turns = 1.02 gives 1, and
    // turns = 1.3 gives -1.
    if (!(std::fabs(turns - rounded) < COUNT_RESIDUAL))
        return -1;
    return static_cast<int>(rounded);
}

void CertifiedCriticalLength::propagateTaylor(double const* from, double t, double* out) const
{
    // Each substep keeps |h|·norm1 at or below 0.25. For example, t·norm1 = 0.6 gives ceil(2.4) =
    // 3 substeps.
    const int substeps = std::max(1, static_cast<int>(std::ceil(std::fabs(t) * norm1 / SUBSTEP_NORM)));
    const double h = t / substeps;
    double current[N * COLUMNS], term[N * COLUMNS], next[N * COLUMNS];
    std::copy(from, from + N * COLUMNS, current);
    for (int step = 0; step < substeps; ++step) {
        std::copy(current, current + N * COLUMNS, term);
        std::copy(current, current + N * COLUMNS, out);
        // Terms shrink at least by 1/4 each: 30 terms go far below rounding.
        for (int k = 1; k <= 30; ++k) {
            applyExponential(a, term, next);
            double size = 0.0;
            for (int i = 0; i < N * COLUMNS; ++i) {
                // Term k is A times term k−1, times h/k. The series stops once the largest entry
                // falls below 1e-18.
                term[i] = next[i] * (h / k);
                out[i] += term[i];
                size = std::max(size, std::fabs(term[i]));
            }
            if (size < 1e-18)
                break;
        }
        std::copy(out, out + N * COLUMNS, current);
    }
}

void CertifiedCriticalLength::advance(Frame const& from, double t, Frame& out) const
{
    // Used for trial points at arbitrary distances, where the ladder's exponentials do not fit.
    // The result is orthonormalised once afterwards.
    propagateTaylor(from.y, t, out.y);
    out.s = from.s + t;
    out.logScale = from.logScale + orthonormalise(out.y);
    completeFrame(from, out);
}

double CertifiedCriticalLength::positionDetAfter(double const* base, double t) const
{
    double y[N * COLUMNS];
    // The frame is not orthonormalised, so only the sign and the zero of the result matter for
    // Brent's method.
    propagateTaylor(base, t, y);
    return positionDet(y);
}

double CertifiedCriticalLength::locateSimpleRoot(Frame const& lo, Frame const& hi) const
{
    // Brent's method on det X of the frame propagated from lo; the bracket [0, width] holds one simple root.
    double const* base = lo.y;
    // Brent's method works in offsets from lo.s: point 0 has value lo.detX, and point width has
    // the propagated value. The tolerance grows with 1 + |hi.s|.
    const double tolerance = ROOT_TOLERANCE * (1.0 + std::fabs(hi.s));
    double aPoint = 0.0, fa = lo.detX;
    double b = hi.s - lo.s, fb = positionDetAfter(base, b);
    double c = aPoint, fc = fa, d = b - aPoint, e = d;
    for (int iteration = 0; iteration < 200; ++iteration) {
        // When b and c share a sign, c is reset to the previous point, so [b, c] still brackets
        // the root.
        if ((fb > 0.0) == (fc > 0.0)) {
            c = aPoint;
            fc = fa;
            d = e = b - aPoint;
        }
        // The roles are swapped so that b always holds the smaller |f|.
        if (std::fabs(fc) < std::fabs(fb)) {
            aPoint = b;
            b = c;
            c = aPoint;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol = 2.0 * std::numeric_limits<double>::epsilon() * std::fabs(b) + 0.5 * tolerance;
        const double middle = 0.5 * (c - b);
        if (std::fabs(middle) <= tol || fb == 0.0)
            break;
        if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
            double p, q;
            const double sRatio = fb / fa;
            // With only two distinct points a secant step is taken; otherwise inverse quadratic
            // interpolation is used.
            if (aPoint == c) {
                p = 2.0 * middle * sRatio;
                q = 1.0 - sRatio;
            } else {
                const double qa = fa / fc, r = fb / fc;
                p = sRatio * (2.0 * middle * qa * (qa - r) - (b - aPoint) * (r - 1.0));
                q = (qa - 1.0) * (r - 1.0) * (sRatio - 1.0);
            }
            if (p > 0.0)
                q = -q;
            else
                p = -p;
            // An interpolated step is kept only if it stays well inside the bracket and shrinks
            // fast enough; otherwise the method bisects.
            if (2.0 * p < std::min(3.0 * middle * q - std::fabs(tol * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = middle;
                e = d;
            }
        } else {
            d = middle;
            e = d;
        }
        aPoint = b;
        fa = fb;
        // Every move is at least tol, so the iteration cannot stall.
        b += std::fabs(d) > tol ? d : (middle > 0.0 ? tol : -tol);
        fb = positionDetAfter(base, b);
    }
    return lo.s + b;
}

double CertifiedCriticalLength::firstRootBetween(Frame lo, Frame hi, int countHi)
{
    // If the midpoint's count is unknown, the other fractions are tried in turn, nearest to the
    // middle first.
    const double fractions[] = {0.5, 0.375, 0.625, 0.25, 0.75};
    Frame middle;
    for (int iteration = 0; iteration < 400; ++iteration) {
        const double width = hi.s - lo.s;
        // Narrow a single root's bracket first, so that Brent's evaluations need one short Taylor substep.
        const bool single = countHi == 1 && lo.detX != 0.0 && signOf(lo.detX) != signOf(hi.detX);
        if (single && width * norm1 <= SUBSTEP_NORM)
            return locateSimpleRoot(lo, hi);
        // A bracket narrower than the tolerance returns its midpoint.
        if (width <= ROOT_TOLERANCE * (1.0 + hi.s))
            return 0.5 * (lo.s + hi.s);
        int countMiddle = -1;
        for (double fraction : fractions) {
            advance(lo, fraction * width, middle);
            if (single) {
                countMiddle = signOf(middle.detX) == signOf(lo.detX) ? 0 : 1;
                break;
            }
            countMiddle = count(middle);
            if (countMiddle >= 0)
                break;
        }
        if (countMiddle < 0) // every trial point sits on a root: the bracket is a root to this precision
            return middle.s;
        // A positive count puts the first root in [lo, middle]; a zero count moves lo up to
        // middle.
        if (countMiddle >= 1) {
            hi = middle;
            countHi = countMiddle;
        } else {
            lo = middle;
        }
    }
    return 0.5 * (lo.s + hi.s);
}

double CertifiedCriticalLength::firstRootInSegment(int frames)
{
    // lo tracks the last frame with count 0. Frames with an unknown count are skipped. The first
    // positive count gives the bracket for firstRootBetween. If no frame has a positive count, -1
    // is returned.
    int lo = 0;
    for (int k = 1; k < frames; ++k) {
        const int n = count(segment[k]);
        if (n == 0)
            lo = k;
        else if (n > 0)
            return firstRootBetween(segment[lo], segment[k], n);
    }
    return -1.0;
}

int CertifiedCriticalLength::thinSegment(int frames)
{
    // Frame 0, every even-indexed frame and the last frame are kept. For example, 10 frames
    // (indices 0 to 9) keep 0, 2, 4, 6, 8 and 9.
    int kept = 1;
    for (int k = 2; k < frames; k += 2)
        segment[kept++] = segment[k];
    if ((frames - 1) % 2 != 0)
        segment[kept++] = segment[frames - 1];
    return kept;
}

double CertifiedCriticalLength::compute(CriticalLengthEnd& end)
{
    end = CriticalLengthEnd::COMPUTED;
    // A straight rod, an unusable system, a length that is not positive, or a NaN maxDet all end
    // as COMPUTED with -1.
    if (straight || !isSystemFinite() || !(maxLength > 0.0) || std::isnan(maxDet))
        return -1.0;
    const double logMaxDet = std::log(maxDet);

    const double top = std::min(STEP_NORM / norm1, maxLength);
    for (int l = 0; l < LEVELS; ++l)
        stepSize[l] = std::ldexp(top, l - (LEVELS - 1));
    exponential(stepSize[0], exponentials[0]);
    for (int l = 1; l < LEVELS; ++l)
        multiply12(exponentials[l - 1], exponentials[l - 1], exponentials[l]);

    Frame& start = segment[0];
    std::fill(start.y, start.y + N * COLUMNS, 0.0);
    // The start frame has X = 0 and U = I, so detX is 0 and det(U + iX) is 1.
    for (int c = 0; c < COLUMNS; ++c)
        start.y[N * c + 6 + c] = 1.0;
    start.s = 0.0;
    start.logScale = 0.0;
    start.detX = 0.0;
    start.detZ = 1.0;
    start.rate = rateOf(start.y);
    start.theta = 0.0;

    int frames = 1;
    int level = START_LEVEL;
    double lastExponential[N * N];
    for (long steps = 0;; ++steps) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            end = CriticalLengthEnd::STOPPED;
            return -1.0;
        }
        // steps counts every attempt, rejected ones included.
        if (steps >= MAX_STEPS) {
            end = CriticalLengthEnd::OVER_WORK_BOUND;
            return -1.0;
        }
        if (frames == SEGMENT) // counts keep waiting (X stays nearly singular): keep every other frame
            frames = thinSegment(frames);
        Frame const& current = segment[frames - 1];
        Frame& next = segment[frames];
        const bool atEnd = current.s + stepSize[level] >= maxLength;
        const double h = atEnd ? maxLength - current.s : stepSize[level];
        double const* e = exponentials[level];
        // A shortened final step needs its own exponential, so that the last frame lands exactly
        // at maxLength.
        if (atEnd && h != stepSize[level]) {
            exponential(h, lastExponential);
            e = lastExponential;
        }
        applyExponential(e, current.y, next.y);
        next.s = atEnd ? maxLength : current.s + h;
        next.logScale = current.logScale + orthonormalise(next.y);
        completeFrame(current, next);
        // NaN from orthonormalise or a non-finite theta ends the computation with -1 while end
        // stays COMPUTED.
        if (std::isnan(next.logScale) || !std::isfinite(next.theta))
            return -1.0;
        const double correction = std::fabs(liftCorrection(current, next));
        // The level drops until its step is shorter than h. The slot is overwritten on the retry
        // because frames was not advanced. Steps at level 0 are never rejected.
        if (correction > REJECT_CORRECTION && h > stepSize[0]) {
            do
                --level;
            while (level > 0 && stepSize[level] >= h);
            continue;
        }
        if (correction < GROW_CORRECTION && level < LEVELS - 1)
            ++level;
        ++frames;

        const bool flipped = current.detX != 0.0 && signOf(current.detX) != signOf(next.detX);
        const bool beyond = next.logDetX() > logMaxDet;
        // Without a sign flip of det X, a det X beyond maxDet, or the end, count() runs only after
        // more than COUNT_INTERVAL frames have been stored.
        if (!flipped && !beyond && !atEnd && frames <= COUNT_INTERVAL)
            continue;
        const int n = count(next);
        // A positive count, or an unknown count at the end, starts a search of the stored frames.
        if (n > 0 || (n < 0 && atEnd)) {
            const double root = firstRootInSegment(frames);
            if (root >= 0.0)
                return root;
        }
        // A zero count with log|det X| beyond log maxDet is reported as infinity.
        if (n == 0 && beyond)
            return std::numeric_limits<double>::infinity();
        if (atEnd)
            return maxLength;
        // With a zero count the segment restarts at this frame, so the stored frames reach back
        // only to the last zero count.
        if (n == 0) {
            segment[0] = next;
            frames = 1;
        }
    }
}
