#include "CertifiedCriticalLength.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double PI = 3.14159265358979323846;
const double TWO_PI = 2.0 * PI;
// Step cap h_top = STEP_NORM / ||A||_1: larger steps let the phase lifting alias.
const double STEP_NORM = 8.0;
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
// Share of the solutions' rate below which a position's coupling is raised to it by scaling.
const double MIN_COUPLING = 1.0 / 64.0;
// ||tA||_1 of one Taylor substep when the frame is propagated to an arbitrary arc length.
const double SUBSTEP_NORM = 0.25;
// ||tA||_1 of a single root's bracket below which Brent's method runs on a Taylor polynomial.
const double POLYNOMIAL_NORM = 1.0 / 16.0;
// Width of the bracket, relative to the root (which can be tiny under huge loads), at which it counts as
// located.
const double ROOT_TOLERANCE = 1e-14;

// Row of the 6 x 6 matrix m, from k on, with the largest entry in column k (the first of equals).
int pivotRow(double const* m, int k)
{
    int pivot = k;
    for (int r = k + 1; r < 6; ++r)
        if (std::fabs(m[6 * r + k]) > std::fabs(m[6 * pivot + k]))
            pivot = r;
    return pivot;
}

// Determinant of the 6 x 6 matrix m (any layout: det m = det m^T) by LU with partial pivoting; m is
// overwritten.
double determinant6(double* m)
{
    double det = 1.0;
    for (int k = 0; k < 6; ++k) {
        const int pivot = pivotRow(m, k);
        if (m[6 * pivot + k] == 0.0)
            return 0.0;
        if (pivot != k) {
            std::swap_ranges(m + 6 * k, m + 6 * k + 6, m + 6 * pivot);
            det = -det;
        }
        const double diagonal = m[6 * k + k];
        det *= diagonal;
        for (int r = k + 1; r < 6; ++r) {
            const double factor = m[6 * r + k] / diagonal;
            for (int c = k + 1; c < 6; ++c)
                m[6 * r + c] -= factor * m[6 * k + c];
        }
    }
    return det;
}

// Determinant of the position block X of a 12 x 6 frame (rows of the matrix built from its columns).
double positionDet(double const* y)
{
    double m[36];
    for (int c = 0; c < 6; ++c)
        std::copy(y + 12 * c, y + 12 * c + 6, m + 6 * c);
    return determinant6(m);
}

// det(U + iX) of a 12 x 6 frame by complex LU with partial pivoting on |re| + |im| (as good as the
// modulus for pivoting, and cheaper). Written out in real arithmetic: std::complex's products and
// quotients go through library calls that handle infinities, several times slower.
std::complex<double> unitaryDet(double const* y)
{
    double re[36], im[36];
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r) {
            re[6 * c + r] = y[12 * c + 6 + r];
            im[6 * c + r] = y[12 * c + r];
        }
    double detRe = 1.0, detIm = 0.0;
    for (int k = 0; k < 6; ++k) {
        int pivot = k;
        double largest = std::fabs(re[7 * k]) + std::fabs(im[7 * k]);
        for (int r = k + 1; r < 6; ++r) {
            const double size = std::fabs(re[6 * r + k]) + std::fabs(im[6 * r + k]);
            if (size > largest) {
                largest = size;
                pivot = r;
            }
        }
        if (largest == 0.0)
            return 0.0;
        if (pivot != k) {
            std::swap_ranges(re + 6 * k, re + 6 * k + 6, re + 6 * pivot);
            std::swap_ranges(im + 6 * k, im + 6 * k + 6, im + 6 * pivot);
            detRe = -detRe;
            detIm = -detIm;
        }
        const double pRe = re[7 * k], pIm = im[7 * k];
        const double product = detRe * pRe - detIm * pIm;
        detIm = detRe * pIm + detIm * pRe;
        detRe = product;
        const double norm = pRe * pRe + pIm * pIm;
        const double invRe = pRe / norm, invIm = -pIm / norm;
        for (int r = k + 1; r < 6; ++r) {
            const double fRe = re[6 * r + k] * invRe - im[6 * r + k] * invIm;
            const double fIm = re[6 * r + k] * invIm + im[6 * r + k] * invRe;
            for (int c = k + 1; c < 6; ++c) {
                re[6 * r + c] -= fRe * re[6 * k + c] - fIm * im[6 * k + c];
                im[6 * r + c] -= fRe * im[6 * k + c] + fIm * re[6 * k + c];
            }
        }
    }
    return {detRe, detIm};
}

// Solves x^T w = rhs for six right-hand sides at once (x, rhs: 6 x 6 row-major; rhs becomes w).
// Returns false when x is singular.
bool solveTransposed(double const* x, double* rhs)
{
    double m[36];
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            m[6 * r + c] = x[6 * c + r];
    for (int k = 0; k < 6; ++k) {
        const int pivot = pivotRow(m, k);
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

// Eigenvalues of the symmetric 6 x 6 matrix m (row-major, destroyed): Householder reduction to
// tridiagonal form, then the implicit QL method. False if QL does not converge.
bool symmetricEigenvalues(double* m, double* d)
{
    const int n = 6;
    double e[n];
    for (int i = n - 1; i > 0; --i) {
        const int l = i - 1;
        double h = 0.0;
        double scale = 0.0;
        for (int k = 0; k <= l; ++k)
            scale += std::fabs(m[n * i + k]);
        if (l == 0 || scale == 0.0) {
            e[i] = m[n * i + l];
        } else {
            for (int k = 0; k <= l; ++k) {
                m[n * i + k] /= scale;
                h += m[n * i + k] * m[n * i + k];
            }
            double f = m[n * i + l];
            double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
            e[i] = scale * g;
            h -= f * g;
            m[n * i + l] = f - g;
            f = 0.0;
            for (int j = 0; j <= l; ++j) {
                g = 0.0;
                for (int k = 0; k <= j; ++k)
                    g += m[n * j + k] * m[n * i + k];
                for (int k = j + 1; k <= l; ++k)
                    g += m[n * k + j] * m[n * i + k];
                e[j] = g / h;
                f += e[j] * m[n * i + j];
            }
            const double hh = f / (h + h);
            for (int j = 0; j <= l; ++j) {
                f = m[n * i + j];
                e[j] = g = e[j] - hh * f;
                for (int k = 0; k <= j; ++k)
                    m[n * j + k] -= f * e[k] + g * m[n * i + k];
            }
        }
    }
    for (int i = 0; i < n; ++i)
        d[i] = m[n * i + i];
    for (int i = 1; i < n; ++i)
        e[i - 1] = e[i];
    e[n - 1] = 0.0;
    for (int l = 0; l < n; ++l) {
        for (int iteration = 0;; ++iteration) {
            int k = l;
            for (; k < n - 1; ++k)
                if (std::fabs(e[k]) <= std::numeric_limits<double>::epsilon() * (std::fabs(d[k]) + std::fabs(d[k + 1])))
                    break;
            if (k == l)
                break;
            if (iteration == 60)
                return false;
            double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
            double r = std::sqrt(g * g + 1.0);
            g = d[k] - d[l] + e[l] / (g + (g >= 0.0 ? r : -r));
            double sine = 1.0, cosine = 1.0, p = 0.0;
            bool deflated = false;
            for (int i = k - 1; i >= l; --i) {
                const double f = sine * e[i], b = cosine * e[i];
                e[i + 1] = r = std::sqrt(f * f + g * g);
                if (r == 0.0) {
                    d[i + 1] -= p;
                    e[k] = 0.0;
                    deflated = true;
                    break;
                }
                sine = f / r;
                cosine = g / r;
                g = d[i + 1] - p;
                r = (d[i] - g) * sine + 2.0 * cosine * b;
                p = sine * r;
                d[i + 1] = g + p;
                g = cosine * r - b;
            }
            if (deflated)
                continue;
            d[l] -= p;
            e[l] = g;
            e[k] = 0.0;
        }
    }
    return true;
}

// Entry (r, c) of the cross-product matrix [v]x.
double crossEntry(double const* v, int r, int c)
{
    const double entries[9] = {0.0, -v[2], v[1], v[2], 0.0, -v[0], -v[1], v[0], 0.0};
    return entries[3 * r + c];
}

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

// Row-major 12 x 12 to column-major (the same as transposing).
void transpose12(double const* rowMajor, double* columnMajor)
{
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c)
            columnMajor[12 * c + r] = rowMajor[12 * r + c];
}

int signOf(double x)
{
    return (x > 0.0) - (x < 0.0);
}

// Brent's method for the root of f in [0, b] (f(0) and f(b) of opposite signs), to the tolerance.
template <typename Function>
double brentRoot(Function const& f, double b, double tolerance)
{
    double aPoint = 0.0, fa = f(0.0);
    double fb = f(b);
    double c = aPoint, fc = fa, d = b - aPoint, e = d;
    for (int iteration = 0; iteration < 200; ++iteration) {
        if ((fb > 0.0) == (fc > 0.0)) {
            c = aPoint;
            fc = fa;
            d = e = b - aPoint;
        }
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
            // Secant or inverse quadratic interpolation, accepted only while it shrinks the bracket fast.
            double p, q;
            const double ratio = fb / fa;
            if (aPoint == c) {
                p = 2.0 * middle * ratio;
                q = 1.0 - ratio;
            } else {
                const double qa = fa / fc, r = fb / fc;
                p = ratio * (2.0 * middle * qa * (qa - r) - (b - aPoint) * (r - 1.0));
                q = (qa - 1.0) * (r - 1.0) * (ratio - 1.0);
            }
            if (p > 0.0)
                q = -q;
            else
                p = -p;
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
        b += std::fabs(d) > tol ? d : (middle > 0.0 ? tol : -tol);
        fb = f(b);
    }
    return b;
}

} // namespace

CertifiedCriticalLength::CertifiedCriticalLength(double const* params, double zeroMargin, double maxLength,
                                                 double maxDet, std::atomic<bool> const* stop)
    : zeroMargin(std::fabs(zeroMargin)), maxLength(maxLength), maxDet(maxDet), stop(stop)
{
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
    balance();
    strengthenWeakPairs(params + CLP_U, params + CLP_V_HAT);
    transpose12(a, aColumns);
    // S = -J A with J = [[0, I], [-I, 0]]: S = [[-A_21, -A_22], [A_11, A_12]], symmetrised against rounding.
    double s[N * N];
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < N; ++c) {
            s[N * r + c] = -a[N * (r + 6) + c];
            s[N * (r + 6) + c] = a[N * r + c];
        }
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            sMatrix[N * r + c] = 0.5 * (s[N * r + c] + s[N * c + r]);
    norm1 = largestColumnSum(a);
}

void CertifiedCriticalLength::balance()
{
    // Large forces make A_db huge beside A_bd = K^-1, and the step cap (a fraction of 1 / ||A||) tiny,
    // although the solutions only turn at the rate sqrt(|A_db| |A_bd|). Positions scaled by beta and
    // momenta by 1 / beta (a symplectic change of variables) bring both blocks to that geometric mean;
    // det X then carries the factor beta^12 (six rows scaled here, six columns when the start frame
    // is normalised), which the log-scale removes.
    double largestDb = 0.0, largestBd = 0.0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            largestDb = std::max(largestDb, std::fabs(a[N * (9 + r) + 3 + c]));
            largestBd = std::max(largestBd, std::fabs(a[N * (3 + r) + 9 + c]));
        }
    double beta = 1.0;
    if (largestDb > 0.0 && largestBd > 0.0 && std::isfinite(largestDb / largestBd))
        beta = std::min(1e8, std::max(1e-8, std::pow(largestDb / largestBd, 0.25)));
    startLogScale = -12.0 * std::log(beta);
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
            const double rowScale = r < 6 ? beta : 1.0 / beta;
            const double columnScale = c < 6 ? 1.0 / beta : beta;
            a[N * r + c] *= rowScale * columnScale;
        }
}

void CertifiedCriticalLength::strengthenWeakPairs(double const* u, double const* vHat)
{
    // Two couplings can be far weaker than the rate at which the solutions change, leaving rows of X
    // that stay small along the whole arc: X is then nearly singular everywhere, its eigenphases sit
    // next to 0 beyond double precision, and neither the count nor the sign of det X can be trusted.
    //  - The positions a are driven only by b x vHat (and turn with u): with |vHat| far below the rate
    //    (huge forces or moments), a stays |vHat| / rate times smaller than b.
    //  - Along the rod's axis e = vHat / |vHat|, (a.e)' = a.(u x e) and (c.e)' = c.(u x e): for a nearly
    //    straight helix (eps = |u x e| small) a.e stays O(eps) (det X = O(eps^2)).
    // Each such position is scaled up and its momentum down by the same factor (a symplectic change of
    // variables: X's rows and the start frame's columns are rescaled, so conjugate points and their count
    // do not change), until its coupling is MIN_COUPLING times the rate; det X gains the factor
    // det(D)^2, which the log-scale removes. The rate leaves out the common rotation -[u]x of a, b, c
    // and d, which changes no size.
    double withoutRotation[N * N];
    std::copy(a, a + N * N, withoutRotation);
    for (int block = 0; block < N; block += 3)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                withoutRotation[N * (block + r) + block + c] += crossEntry(u, r, c);
    const double rate = largestColumnSum(withoutRotation);
    const double coupling = MIN_COUPLING * rate;
    const double vLength = std::sqrt(vHat[0] * vHat[0] + vHat[1] * vHat[1] + vHat[2] * vHat[2]);
    if (!(vLength > 0.0) || !std::isfinite(rate))
        return;
    if (vLength < coupling)
        scalePair(nullptr, coupling / vLength);
    const double e[3] = {vHat[0] / vLength, vHat[1] / vLength, vHat[2] / vLength};
    const double eps = std::sqrt(std::pow(u[1] * e[2] - u[2] * e[1], 2) + std::pow(u[2] * e[0] - u[0] * e[2], 2)
                                 + std::pow(u[0] * e[1] - u[1] * e[0], 2));
    if (eps > 0.0 && eps < coupling)
        scalePair(e, coupling / eps);
}

void CertifiedCriticalLength::scalePair(double const* axis, double factor)
{
    // Positions a (all three, or only a.axis) times factor, momenta c divided by it: rows of a and
    // columns of c times factor, rows of c and columns of a divided by it.
    scaleLines(axis, 0, factor, true);
    scaleLines(axis, 0, 1.0 / factor, false);
    scaleLines(axis, 6, 1.0 / factor, true);
    scaleLines(axis, 6, factor, false);
    startLogScale -= 2.0 * std::log(factor) * (axis ? 1.0 : 3.0);
}

void CertifiedCriticalLength::scaleLines(double const* axis, int offset, double factor, bool rows)
{
    // (I + (factor - 1) P) applied to the three rows (or columns) from offset, P = axis axis^T or I.
    const int along = rows ? N : 1, across = rows ? 1 : N;
    for (int line = 0; line < N; ++line) {
        double* first = a + line * across + offset * along;
        if (!axis) {
            for (int k = 0; k < 3; ++k)
                first[k * along] *= factor;
            continue;
        }
        const double projection = axis[0] * first[0] + axis[1] * first[along] + axis[2] * first[2 * along];
        for (int k = 0; k < 3; ++k)
            first[k * along] += (factor - 1.0) * projection * axis[k];
    }
}

double CertifiedCriticalLength::largestColumnSum(double const* m)
{
    double largest = 0.0;
    for (int c = 0; c < N; ++c) {
        double sum = 0.0;
        for (int r = 0; r < N; ++r)
            sum += std::fabs(m[N * r + c]);
        largest = std::max(largest, sum);
    }
    return largest;
}

bool CertifiedCriticalLength::isSystemFinite() const
{
    return std::isfinite(norm1) && norm1 > 0.0;
}

void CertifiedCriticalLength::exponential(double h, double* e) const
{
    // Degree 10 for ||hA|| <= 1/16 truncates below 1e-20.
    int squarings = 0;
    double scaled = h;
    while (std::fabs(scaled) * norm1 > 1.0 / 16.0) {
        scaled *= 0.5;
        ++squarings;
    }
    double ha[N * N];
    for (int k = 0; k < N * N; ++k)
        ha[k] = scaled * a[k];
    // Horner: T = I + (hA / k) T for k = 10 ... 1.
    double t[N * N] = {};
    for (int k = 0; k < N; ++k)
        t[N * k + k] = 1.0;
    double product[N * N];
    for (int k = 10; k >= 1; --k) {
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
    transpose12(t, e);
}

void CertifiedCriticalLength::applyExponential(double const* e, double const* in, double* out)
{
    // Column-oriented: sums of scaled columns of e, which the compiler vectorises without reordering
    // any sum (a row-times-column loop is a reduction it must keep scalar).
    for (int c = 0; c < COLUMNS; ++c) {
        double const* column = in + N * c;
        double sum[N] = {};
        for (int k = 0; k < N; ++k) {
            double const* eColumn = e + N * k;
            const double factor = column[k];
            for (int r = 0; r < N; ++r)
                sum[r] += eColumn[r] * factor;
        }
        std::copy(sum, sum + N, out + N * c);
    }
}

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
    // S y as sums of S's columns (S is symmetric: its rows), vectorisable like applyExponential.
    double sy[N * COLUMNS];
    applyExponential(sMatrix, y, sy);
    double trace = 0.0;
    for (int i = 0; i < N * COLUMNS; ++i)
        trace += y[i] * sy[i];
    return trace;
}

void CertifiedCriticalLength::completeFrame(Frame const& before, Frame& frame) const
{
    frame.detX = positionDet(frame.y);
    frame.detZ = unitaryDet(frame.y);
    frame.rate = rateOf(frame.y);
    const double h = frame.s - before.s;
    frame.theta = before.theta + 2.0 * (0.5 * h * (before.rate + frame.rate) + liftCorrection(before, frame));
}

double CertifiedCriticalLength::liftCorrection(Frame const& before, Frame const& after)
{
    const double predicted = 0.5 * (after.s - before.s) * (before.rate + after.rate);
    const double re = after.detZ.real() * before.detZ.real() + after.detZ.imag() * before.detZ.imag();
    const double im = after.detZ.imag() * before.detZ.real() - after.detZ.real() * before.detZ.imag();
    const double measured = std::atan2(im, re);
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
    if (!solveTransposed(x, m))
        return -1;
    for (int r = 0; r < 6; ++r)
        for (int c = r + 1; c < 6; ++c)
            m[6 * r + c] = m[6 * c + r] = 0.5 * (m[6 * r + c] + m[6 * c + r]);
    double mu[6];
    if (!symmetricEigenvalues(m, mu))
        return -1;
    double principalPhases = 0.0;
    for (double value : mu) {
        if (!(std::fabs(value) < ON_ROOT))
            return -1;
        principalPhases += PI - 2.0 * std::atan(value);
    }
    const double turns = (frame.theta - principalPhases) / TWO_PI;
    const double rounded = std::nearbyint(turns);
    if (!(std::fabs(turns - rounded) < COUNT_RESIDUAL))
        return -1;
    return static_cast<int>(rounded);
}

void CertifiedCriticalLength::propagateTaylor(double const* from, double t, double* out) const
{
    const int substeps = std::max(1, static_cast<int>(std::ceil(std::fabs(t) * norm1 / SUBSTEP_NORM)));
    const double h = t / substeps;
    double current[N * COLUMNS], term[N * COLUMNS], next[N * COLUMNS];
    std::copy(from, from + N * COLUMNS, current);
    // A stiff system takes many substeps over a long bracket: a stop ends them (out is then unfinished).
    for (int step = 0; step < substeps && !stopRequested(); ++step) {
        std::copy(current, current + N * COLUMNS, term);
        std::copy(current, current + N * COLUMNS, out);
        // Terms shrink at least by 1/4 each: 30 terms go far below rounding.
        for (int k = 1; k <= 30; ++k) {
            applyExponential(aColumns, term, next);
            double size = 0.0;
            for (int i = 0; i < N * COLUMNS; ++i) {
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

bool CertifiedCriticalLength::stopRequested() const
{
    return stop && stop->load(std::memory_order_relaxed);
}

void CertifiedCriticalLength::advance(Frame const& from, double t, int level, Frame& out) const
{
    // A dyadic step uses its exponential: one product instead of a Taylor series.
    if (level >= 0) {
        applyExponential(exponentials[level], from.y, out.y);
        t = stepSize[level];
    } else {
        propagateTaylor(from.y, t, out.y);
    }
    out.s = from.s + t;
    out.level = level;
    out.logScale = from.logScale + orthonormalise(out.y);
    completeFrame(from, out);
}

double CertifiedCriticalLength::locateSimpleRoot(Frame const& lo, Frame const& hi) const
{
    // det X(t) of the Taylor polynomial X(t) = sum_k C_k t^k about lo, C_k = A C_(k-1) / k: each
    // evaluation of Brent's method then costs a Horner sum and a 6 x 6 determinant.
    const double width = hi.s - lo.s;
    double coefficients[TAYLOR_TERMS][36];
    double current[N * COLUMNS], next[N * COLUMNS];
    std::copy(lo.y, lo.y + N * COLUMNS, current);
    int terms = 0;
    for (; terms < TAYLOR_TERMS; ++terms) {
        double size = 0.0;
        for (int c = 0; c < COLUMNS; ++c)
            for (int r = 0; r < 6; ++r) {
                coefficients[terms][6 * c + r] = current[N * c + r];
                size = std::max(size, std::fabs(current[N * c + r]));
            }
        if (terms > 0 && size * std::pow(width, terms) < 1e-18)
            break;
        applyExponential(aColumns, current, next);
        for (int i = 0; i < N * COLUMNS; ++i)
            current[i] = next[i] / (terms + 1);
    }
    auto detAt = [&](double t) {
        double x[36];
        std::copy(coefficients[terms - 1], coefficients[terms - 1] + 36, x);
        for (int k = terms - 2; k >= 0; --k)
            for (int i = 0; i < 36; ++i)
                x[i] = x[i] * t + coefficients[k][i];
        return determinant6(x);
    };
    return lo.s + brentRoot(detAt, width, ROOT_TOLERANCE * hi.s);
}

double CertifiedCriticalLength::firstRootBetween(Frame lo, Frame hi, int countHi, int level)
{
    const double fractions[] = {0.375, 0.625, 0.25, 0.75};
    Frame middle;
    for (int iteration = 0; iteration < 400 && !stopRequested(); ++iteration) {
        const double width = hi.s - lo.s;
        // Narrow a single root's bracket first, so that a short Taylor polynomial covers it.
        const bool single = countHi == 1 && lo.detX != 0.0 && signOf(lo.detX) != signOf(hi.detX);
        if (single && width * norm1 <= POLYNOMIAL_NORM)
            return locateSimpleRoot(lo, hi);
        if (width <= ROOT_TOLERANCE * hi.s)
            return 0.5 * (lo.s + hi.s);
        // Halving a dyadic step is the next level's step.
        level = level > 0 ? level - 1 : -1;
        advance(lo, 0.5 * width, level, middle);
        int countMiddle = single ? (signOf(middle.detX) == signOf(lo.detX) ? 0 : 1) : count(middle);
        for (int k = 0; countMiddle < 0 && k < 4; ++k) {
            level = -1;
            advance(lo, fractions[k] * width, level, middle);
            countMiddle = count(middle);
        }
        if (countMiddle < 0) // every trial point sits on a root: the bracket is a root to this precision
            return middle.s;
        if (countMiddle >= 1) {
            hi = middle;
            countHi = countMiddle;
        } else {
            lo = middle;
        }
    }
    return 0.5 * (lo.s + hi.s);
}

double CertifiedCriticalLength::firstRootInSegment(int frames, int total)
{
    // When the count equals the number of steps whose det X changed sign, each such step holds
    // exactly one root, and the first of them the first root.
    int flips = 0;
    int firstFlip = 0;
    for (int k = 1; k < frames; ++k)
        if (segment[k - 1].detX != 0.0 && signOf(segment[k - 1].detX) != signOf(segment[k].detX) && flips++ == 0)
            firstFlip = k;
    if (total > 0 && total == flips)
        return firstRootBetween(segment[firstFlip - 1], segment[firstFlip], 1, segment[firstFlip].level);
    int lo = 0;
    for (int k = 1; k < frames; ++k) {
        const int n = count(segment[k]);
        if (n == 0)
            lo = k;
        else if (n > 0)
            return firstRootBetween(segment[lo], segment[k], n, lo == k - 1 ? segment[k].level : -1);
    }
    return -1.0;
}

double CertifiedCriticalLength::resultAtUncountedEnd(int frames, double logMaxDet, CriticalLengthEnd& end)
{
    // The frame at the maximal length sits on a root (or its phases disagree): count a frame just before
    // it instead. A root between the two lies within 1/1024 of the last step of the end, where a sign
    // change of det X shows it.
    Frame const& before = segment[frames - 2];
    Frame& last = segment[frames - 1];
    Frame probe;
    advance(before, (last.s - before.s) * (1.0 - 1.0 / 1024.0), -1, probe);
    const int n = count(probe);
    double result = -1.0;
    if (n > 0) {
        last = probe;
        result = firstRootInSegment(frames, n);
    } else if (n == 0) {
        if (probe.logDetX() > logMaxDet)
            result = std::numeric_limits<double>::infinity();
        else if (probe.detX != 0.0 && last.detX != 0.0 && signOf(probe.detX) != signOf(last.detX))
            result = firstRootBetween(probe, last, 1, -1);
        else
            result = maxLength;
    }
    // A search cut short by a stop ends on frames it did not finish: its answer means nothing.
    if (stopRequested())
        return stopped(end);
    return result < 0.0 ? uncertified(end) : result;
}

double CertifiedCriticalLength::stopped(CriticalLengthEnd& end)
{
    end = CriticalLengthEnd::STOPPED;
    return -1.0;
}

double CertifiedCriticalLength::uncertified(CriticalLengthEnd& end)
{
    // No count could be trusted where one was needed: no length rather than a wrong one, counted with the
    // nodes over the work bound.
    end = CriticalLengthEnd::OVER_WORK_BOUND;
    return -1.0;
}

int CertifiedCriticalLength::thinSegment(int frames)
{
    int kept = 1;
    for (int k = 2; k < frames; k += 2)
        segment[kept++] = segment[k];
    if ((frames - 1) % 2 != 0)
        segment[kept++] = segment[frames - 1];
    // Neighbours are now two steps apart: no single exponential spans them.
    for (int k = 1; k < kept; ++k)
        segment[k].level = -1;
    return kept;
}

double CertifiedCriticalLength::compute(CriticalLengthEnd& end)
{
    end = CriticalLengthEnd::COMPUTED;
    if (straight || !isSystemFinite() || !(maxLength > 0.0) || std::isnan(maxDet))
        return -1.0;
    const double logMaxDet = std::log(maxDet);

    const double top = std::min(STEP_NORM / norm1, maxLength);
    for (int l = 0; l < LEVELS; ++l)
        stepSize[l] = std::ldexp(top, l - (LEVELS - 1));
    exponential(stepSize[0], exponentials[0]);
    // Squaring the row-major view of a column-major matrix squares it as well.
    for (int l = 1; l < LEVELS; ++l)
        multiply12(exponentials[l - 1], exponentials[l - 1], exponentials[l]);

    Frame& start = segment[0];
    std::fill(start.y, start.y + N * COLUMNS, 0.0);
    for (int c = 0; c < COLUMNS; ++c)
        start.y[N * c + 6 + c] = 1.0;
    start.s = 0.0;
    start.logScale = startLogScale;
    start.detX = 0.0;
    start.detZ = 1.0;
    start.rate = rateOf(start.y);
    start.theta = 0.0;
    start.level = -1;

    int frames = 1;
    int level = START_LEVEL;
    double lastExponential[N * N];
    for (long steps = 0;; ++steps) {
        if (stopRequested())
            return stopped(end);
        if (steps >= MAX_STEPS)
            return uncertified(end);
        if (frames == SEGMENT) // counts keep waiting (X stays nearly singular): keep every other frame
            frames = thinSegment(frames);
        Frame const& current = segment[frames - 1];
        Frame& next = segment[frames];
        const bool atEnd = current.s + stepSize[level] >= maxLength;
        const double h = atEnd ? maxLength - current.s : stepSize[level];
        double const* e = exponentials[level];
        if (atEnd && h != stepSize[level]) {
            exponential(h, lastExponential);
            e = lastExponential;
        }
        applyExponential(e, current.y, next.y);
        next.s = atEnd ? maxLength : current.s + h;
        next.level = e == lastExponential ? -1 : level;
        next.logScale = current.logScale + orthonormalise(next.y);
        completeFrame(current, next);
        if (std::isnan(next.logScale) || !std::isfinite(next.theta))
            return -1.0;
        const double correction = std::fabs(liftCorrection(current, next));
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
        if (!flipped && !beyond && !atEnd && frames <= COUNT_INTERVAL)
            continue;
        const int n = count(next);
        if (n < 0 && atEnd)
            return resultAtUncountedEnd(frames, logMaxDet, end);
        if (n > 0) {
            const double root = firstRootInSegment(frames, n);
            if (stopRequested())
                return stopped(end);
            if (root >= 0.0)
                return root;
            if (atEnd)
                return uncertified(end);
        }
        if (n == 0 && beyond)
            return std::numeric_limits<double>::infinity();
        if (atEnd)
            return maxLength;
        if (n == 0) {
            segment[0] = next;
            frames = 1;
        }
    }
}
