#include "CertifiedCriticalLength.h"

#include "BrentRoot.h"
#include "MatrixKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using MatrixKernels::determinant6;
using MatrixKernels::exponential12;
using MatrixKernels::largestColumnSum12;
using MatrixKernels::multiply12;
using MatrixKernels::multiplyFrame;
using MatrixKernels::orthonormaliseFrame;
using MatrixKernels::solveTransposed6;
using MatrixKernels::symmetricEigenvalues6;
using MatrixKernels::transpose12;

namespace {

double const PI = 3.14159265358979323846;
double const TWO_PI = 2.0 * PI;
// Step cap h_top = STEP_NORM / ||A||_1: larger steps let the phase lifting alias.
double const STEP_NORM = 8.0;
int const START_LEVEL = 4;
// Lifting corrections above this reject a step; below the lower one the step size grows.
double const REJECT_CORRECTION = PI / 6.0;
double const GROW_CORRECTION = PI / 48.0;
// Steps between two counts of conjugate points.
int const COUNT_INTERVAL = 8;
// Eigenvalues of U X^-1 beyond this mean the frame sits on a root: its count is not trusted.
double const ON_ROOT = 1e9;
// Largest distance of the count's real value from its integer.
double const COUNT_RESIDUAL = 0.05;
// Share of the solutions' rate below which a position's coupling is raised to it by scaling.
double const MIN_COUPLING = 1.0 / 64.0;
// ||tA||_1 of one Taylor substep when the frame is propagated to an arbitrary arc length.
double const SUBSTEP_NORM = 0.25;
// ||tA||_1 of a single root's bracket below which Brent's method runs on a Taylor polynomial.
double const POLYNOMIAL_NORM = 1.0 / 16.0;
// Width of the bracket, relative to the root (which can be tiny under huge loads), at which it counts as
// located.
double const ROOT_TOLERANCE = 1e-14;

// Determinant of the position block X of a 12 x 6 frame (rows of the matrix built from its columns).
double positionDet(double const* y)
{
    double m[36];
    for (int c = 0; c < 6; ++c)
        std::copy(y + 12 * c, y + 12 * c + 6, m + 6 * c);
    return determinant6(m);
}

// det(U + iX) of a 12 x 6 frame (of modulus 1 for an orthonormal Lagrangian frame).
std::complex<double> unitaryDet(double const* y)
{
    double re[36], im[36];
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r) {
            re[6 * c + r] = y[12 * c + 6 + r];
            im[6 * c + r] = y[12 * c + r];
        }
    return MatrixKernels::complexDeterminant6(re, im);
}

// Entry (r, c) of the cross-product matrix [v]x.
double crossEntry(double const* v, int r, int c)
{
    double const entries[9] = {0.0, -v[2], v[1], v[2], 0.0, -v[0], -v[1], v[0], 0.0};
    return entries[3 * r + c];
}

int signOf(double x)
{
    return (x > 0.0) - (x < 0.0);
}

} // namespace

// The step sizes, exponentials and segment frames are filled by compute() before any use.
// cppcheck-suppress uninitMemberVar
CertifiedCriticalLength::CertifiedCriticalLength(double const* params, ComputationOptions const& options,
                                                 std::atomic<bool> const* stop)
    : zeroMargin(std::fabs(options.zeroMargin)), maxLength(options.maxLength), maxDet(options.maxDet), stop(stop)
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
    double unsymmetric[N * N];
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < N; ++c) {
            unsymmetric[N * r + c] = -a[N * (r + 6) + c];
            unsymmetric[N * (r + 6) + c] = a[N * r + c];
        }
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            sMatrix[N * r + c] = 0.5 * (unsymmetric[N * r + c] + unsymmetric[N * c + r]);
    findRateBlocks();
    norm1 = largestColumnSum12(a);
}

void CertifiedCriticalLength::findRateBlocks()
{
    // Half of S's 3 x 3 blocks are zero (those of A are): the rate leaves them out.
    rateBlockCount = 0;
    for (int blockRow = 0; blockRow < N / 3; ++blockRow)
        for (int blockColumn = blockRow; blockColumn < N / 3; ++blockColumn) {
            bool nonZero = false;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    nonZero = nonZero || sMatrix[N * (3 * blockRow + r) + 3 * blockColumn + c] != 0.0;
            if (nonZero)
                rateBlocks[rateBlockCount++] = {3 * blockRow, 3 * blockColumn};
        }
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
            double const rowScale = r < 6 ? beta : 1.0 / beta;
            double const columnScale = c < 6 ? 1.0 / beta : beta;
            a[N * r + c] *= rowScale * columnScale;
        }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the helix's u, then the rod's vHat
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
    double const rate = largestColumnSum12(withoutRotation);
    double const coupling = MIN_COUPLING * rate;
    double const vLength = std::sqrt(vHat[0] * vHat[0] + vHat[1] * vHat[1] + vHat[2] * vHat[2]);
    if (!(vLength > 0.0) || !std::isfinite(rate))
        return;
    if (vLength < coupling)
        scalePair(nullptr, coupling / vLength);
    double const axis[3] = {vHat[0] / vLength, vHat[1] / vLength, vHat[2] / vLength};
    double const eps = std::sqrt(std::pow(u[1] * axis[2] - u[2] * axis[1], 2)
                                 + std::pow(u[2] * axis[0] - u[0] * axis[2], 2)
                                 + std::pow(u[0] * axis[1] - u[1] * axis[0], 2));
    if (eps > 0.0 && eps < coupling)
        scalePair(axis, coupling / eps);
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

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a line offset, then a scale factor
void CertifiedCriticalLength::scaleLines(double const* axis, int offset, double factor, bool rows)
{
    // (I + (factor - 1) P) applied to the three rows (or columns) from offset, P = axis axis^T or I.
    int const along = rows ? N : 1, across = rows ? 1 : N;
    for (int line = 0; line < N; ++line) {
        double* first = a + line * across + offset * along;
        if (!axis) {
            for (int k = 0; k < 3; ++k)
                first[k * along] *= factor;
            continue;
        }
        double const projection = axis[0] * first[0] + axis[1] * first[along] + axis[2] * first[2 * along];
        for (int k = 0; k < 3; ++k)
            first[k * along] += (factor - 1.0) * projection * axis[k];
    }
}

bool CertifiedCriticalLength::isSystemFinite() const
{
    return std::isfinite(norm1) && norm1 > 0.0;
}

void CertifiedCriticalLength::exponential(double h, double* e) const
{
    double rowMajor[N * N];
    exponential12(a, norm1, h, rowMajor);
    transpose12(rowMajor, e);
}

double CertifiedCriticalLength::rateOf(double const* y) const
{
    // tr(y^T S y) = sum over the columns v of v^T S v, over the non-zero blocks of S's upper triangle (the
    // blocks off the diagonal twice, S being symmetric); the columns' forms are independent sums.
    static_assert(COLUMNS == 6, "the forms are summed as a tree of six");
    double forms[COLUMNS];
    for (int c = 0; c < COLUMNS; ++c) {
        double const* v = y + N * c;
        double form = 0.0;
        for (int k = 0; k < rateBlockCount; ++k) {
            int const row = rateBlocks[k].row, column = rateBlocks[k].column;
            double blockForm = 0.0;
            for (int r = 0; r < 3; ++r) {
                double const* sRow = sMatrix + N * (row + r) + column;
                blockForm += v[row + r] * (sRow[0] * v[column] + sRow[1] * v[column + 1] + sRow[2] * v[column + 2]);
            }
            form += row == column ? blockForm : 2.0 * blockForm;
        }
        forms[c] = form;
    }
    return ((forms[0] + forms[1]) + (forms[2] + forms[3])) + (forms[4] + forms[5]);
}

void CertifiedCriticalLength::completeFrame(Frame const& before, Frame& frame) const
{
    frame.detX = positionDet(frame.y);
    lift(before, frame);
}

void CertifiedCriticalLength::lift(Frame const& before, Frame& frame) const
{
    frame.detZ = unitaryDet(frame.y);
    frame.rate = rateOf(frame.y);
    double const h = frame.s - before.s;
    frame.theta = before.theta + 2.0 * (0.5 * h * (before.rate + frame.rate) + liftCorrection(before, frame));
}

double CertifiedCriticalLength::liftCorrection(Frame const& before, Frame const& after)
{
    double const predicted = 0.5 * (after.s - before.s) * (before.rate + after.rate);
    double const re = after.detZ.real() * before.detZ.real() + after.detZ.imag() * before.detZ.imag();
    double const im = after.detZ.imag() * before.detZ.real() - after.detZ.real() * before.detZ.imag();
    double const measured = std::atan2(im, re);
    return std::remainder(measured - predicted, TWO_PI);
}

int CertifiedCriticalLength::count(Frame const& frame) const
{
    // M = U X^-1 is symmetric for a Lagrangian frame; M^T = X^-T U^T.
    double positions[36], uOverX[36];
    for (int c = 0; c < COLUMNS; ++c)
        for (int r = 0; r < 6; ++r) {
            positions[6 * r + c] = frame.y[N * c + r];
            uOverX[6 * c + r] = frame.y[N * c + 6 + r]; // U^T
        }
    if (!solveTransposed6(positions, uOverX))
        return -1;
    for (int r = 0; r < 6; ++r)
        for (int c = r + 1; c < 6; ++c)
            uOverX[6 * r + c] = uOverX[6 * c + r] = 0.5 * (uOverX[6 * r + c] + uOverX[6 * c + r]);
    double eigenvalues[6];
    if (!symmetricEigenvalues6(uOverX, eigenvalues))
        return -1;
    double principalPhases = 0.0;
    for (double value : eigenvalues) {
        if (!(std::fabs(value) < ON_ROOT))
            return -1;
        principalPhases += PI - 2.0 * std::atan(value);
    }
    double const turns = (frame.theta - principalPhases) / TWO_PI;
    double const rounded = std::nearbyint(turns);
    if (!(std::fabs(turns - rounded) < COUNT_RESIDUAL))
        return -1;
    return static_cast<int>(rounded);
}

void CertifiedCriticalLength::propagateTaylor(double const* from, double t, double* out) const
{
    int const substeps = std::max(1, static_cast<int>(std::ceil(std::fabs(t) * norm1 / SUBSTEP_NORM)));
    double const h = t / substeps;
    double current[N * COLUMNS], term[N * COLUMNS], next[N * COLUMNS];
    std::copy(from, from + N * COLUMNS, current);
    // A stiff system takes many substeps over a long bracket: a stop ends them (out is then unfinished).
    for (int step = 0; step < substeps && !stopRequested(); ++step) {
        std::copy(current, current + N * COLUMNS, term);
        std::copy(current, current + N * COLUMNS, out);
        // Terms shrink at least by 1/4 each: 30 terms go far below rounding.
        for (int k = 1; k <= 30; ++k) {
            multiplyFrame(aColumns, term, next);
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
    advancePositions(from, t, level, out);
    lift(from, out);
}

void CertifiedCriticalLength::advancePositions(Frame const& from, double t, int level, Frame& out) const
{
    // A dyadic step uses its exponential: one product instead of a Taylor series.
    if (level >= 0) {
        multiplyFrame(exponentials[level], from.y, out.y);
        t = stepSize[level];
    } else {
        propagateTaylor(from.y, t, out.y);
    }
    out.s = from.s + t;
    out.level = level;
    out.logScale = from.logScale + orthonormaliseFrame(out.y);
    out.detX = positionDet(out.y);
}

double CertifiedCriticalLength::locateSimpleRoot(Frame const& lo, Frame const& hi) const
{
    // det X(t) of the Taylor polynomial X(t) = sum_k C_k t^k about lo, C_k = A C_(k-1) / k: each
    // evaluation of Brent's method then costs a Horner sum and a 6 x 6 determinant.
    double const width = hi.s - lo.s;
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
        multiplyFrame(aColumns, current, next);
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

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a count, then a step level
double CertifiedCriticalLength::firstRootBetween(Frame lo, Frame hi, int countHi, int level)
{
    double const fractions[] = {0.375, 0.625, 0.25, 0.75};
    Frame middle;
    for (int iteration = 0; iteration < 400 && !stopRequested(); ++iteration) {
        double const width = hi.s - lo.s;
        // Narrow a single root's bracket first, so that a short Taylor polynomial covers it.
        bool const single = countHi == 1 && lo.detX != 0.0 && signOf(lo.detX) != signOf(hi.detX);
        if (single && width * norm1 <= POLYNOMIAL_NORM)
            return locateSimpleRoot(lo, hi);
        if (width <= ROOT_TOLERANCE * hi.s)
            return 0.5 * (lo.s + hi.s);
        // Halving a dyadic step is the next level's step.
        level = level > 0 ? level - 1 : -1;
        // A single root's bracket stays one (its ends keep opposite signs): only signs are compared, and the
        // lifting, which only counts need, is left out.
        int countMiddle;
        if (single) {
            advancePositions(lo, 0.5 * width, level, middle);
            countMiddle = signOf(middle.detX) == signOf(lo.detX) ? 0 : 1;
        } else {
            advance(lo, 0.5 * width, level, middle);
            countMiddle = count(middle);
        }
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

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): frames kept, then roots in all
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
        int const n = count(segment[k]);
        if (n == 0)
            lo = k;
        else if (n > 0)
            return firstRootBetween(segment[lo], segment[k], n, lo == k - 1 ? segment[k].level : -1);
    }
    return -1.0;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): frames kept, then a log bound
double CertifiedCriticalLength::resultAtUncountedEnd(int frames, double logMaxDet, CriticalLengthEnd& end)
{
    // The frame at the maximal length sits on a root (or its phases disagree): count a frame just before
    // it instead. A root between the two lies within 1/1024 of the last step of the end, where a sign
    // change of det X shows it.
    Frame const& before = segment[frames - 2];
    Frame& last = segment[frames - 1];
    Frame probe;
    advance(before, (last.s - before.s) * (1.0 - 1.0 / 1024.0), -1, probe);
    int const n = count(probe);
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
    prepareSteps();
    startFrame(segment[0]);
    return propagate(std::log(maxDet), end);
}

void CertifiedCriticalLength::prepareSteps()
{
    double const top = std::min(STEP_NORM / norm1, maxLength);
    for (int l = 0; l < ALL_LEVELS; ++l)
        stepSize[l] = std::ldexp(top, l - (LEVELS - 1));
    exponential(stepSize[0], exponentials[0]);
    for (readyLevels = 1; readyLevels < LEVELS; ++readyLevels)
        squareExponential(readyLevels);
}

void CertifiedCriticalLength::squareExponential(int level)
{
    // Squaring the row-major view of a column-major matrix squares it as well.
    multiply12(exponentials[level - 1], exponentials[level - 1], exponentials[level]);
}

void CertifiedCriticalLength::startFrame(Frame& start) const
{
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
}

double CertifiedCriticalLength::propagate(double logMaxDet, CriticalLengthEnd& end)
{
    int frames = 1;
    int level = START_LEVEL;
    topLevel = LEVELS - 1;
    segmentExtended = false;
    for (long steps = 0;; ++steps) {
        if (stopRequested())
            return stopped(end);
        if (steps >= MAX_STEPS)
            return uncertified(end);
        if (frames == SEGMENT) // counts keep waiting (X stays nearly singular): keep every other frame
            frames = thinSegment(frames);
        Frame const& current = segment[frames - 1];
        Frame& next = segment[frames];
        double const h = proposeStep(current, level, next);
        if (std::isnan(next.logScale) || !std::isfinite(next.theta))
            return -1.0;
        if (rejectStep(liftCorrection(current, next), h, level))
            continue;
        ++frames;
        segmentExtended = segmentExtended || next.level >= LEVELS;
        if (!isCheckpoint(current, next, frames, logMaxDet))
            continue;
        int const roots = count(segment[frames - 1]);
        if (segmentExtended && !isRootFree(frames, roots)) {
            // Only the capped steps are trusted to lift the phase near roots: the segment again with them.
            frames = 1;
            level = std::min(level, LEVELS - 1);
            topLevel = LEVELS - 1;
            segmentExtended = false;
            continue;
        }
        if (const std::optional<double> result = resultAtCheckpoint(frames, roots, logMaxDet, end))
            return *result;
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): frames kept, then roots counted
bool CertifiedCriticalLength::isRootFree(int frames, int roots) const
{
    // A phase aliased by 2 pi in one long step changes the count by one, and so its parity, which the
    // sign of det X keeps: (-1)^roots = sign det X(end) / sign det X(start).
    Frame const& first = segment[0];
    Frame const& last = segment[frames - 1];
    return roots == 0 && first.detX != 0.0 && signOf(first.detX) == signOf(last.detX);
}

double CertifiedCriticalLength::proposeStep(Frame const& current, int level, Frame& next)
{
    bool const atEnd = current.s + stepSize[level] >= maxLength;
    double const h = atEnd ? maxLength - current.s : stepSize[level];
    if (level >= readyLevels)
        squareExponential(readyLevels++);
    double const* propagator = exponentials[level];
    next.level = level;
    if (atEnd && h != stepSize[level]) {
        exponential(h, endExponential);
        propagator = endExponential;
        next.level = -1;
    }
    multiplyFrame(propagator, current.y, next.y);
    next.s = atEnd ? maxLength : current.s + h;
    next.logScale = current.logScale + orthonormaliseFrame(next.y);
    completeFrame(current, next);
    return h;
}

bool CertifiedCriticalLength::rejectStep(double correction, double h, int& level) const
{
    correction = std::fabs(correction);
    if (correction > REJECT_CORRECTION && h > stepSize[0]) {
        // level is below ALL_LEVELS on entry (it rises only up to topLevel), so every index read here is too.
        do
            --level;
        // cppcheck-suppress arrayIndexOutOfBoundsCond
        while (level > 0 && stepSize[level] >= h);
        return true;
    }
    if (correction < GROW_CORRECTION && level < topLevel)
        ++level;
    return false;
}

bool CertifiedCriticalLength::isCheckpoint(Frame const& before, Frame const& frame, int frames, double logMaxDet) const
{
    bool const flipped = before.detX != 0.0 && signOf(before.detX) != signOf(frame.detX);
    return flipped || frame.logDetX() > logMaxDet || frame.s >= maxLength || frames > COUNT_INTERVAL;
}

std::optional<double> CertifiedCriticalLength::resultAtCheckpoint(int& frames, int roots, double logMaxDet,
                                                                  CriticalLengthEnd& end)
{
    Frame const& last = segment[frames - 1];
    bool const atEnd = last.s >= maxLength;
    if (roots < 0 && atEnd)
        return resultAtUncountedEnd(frames, logMaxDet, end);
    if (roots > 0) {
        double const root = firstRootInSegment(frames, roots);
        if (stopRequested())
            return stopped(end);
        if (root >= 0.0)
            return root;
        if (atEnd)
            return uncertified(end);
    }
    if (roots == 0 && last.logDetX() > logMaxDet)
        return std::numeric_limits<double>::infinity();
    if (atEnd)
        return maxLength;
    if (roots == 0) { // no root so far: the next segment starts from here
        segment[0] = last;
        frames = 1;
        // From a counted frame off a root, long steps may skip ahead through a stretch without roots.
        topLevel = segment[0].detX != 0.0 ? ALL_LEVELS - 1 : LEVELS - 1;
        segmentExtended = false;
    }
    return std::nullopt;
}
