#include "CriticalLengthOracle.h"

#include "CriticalLength.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

double const CriticalLengthOracle::GRID_STEP = 1.0 / 128.0;

namespace {

int const N = 12;
int const COLUMNS = 6;
// Bits that must remain beyond those lost to cancellation in det X.
long const SAFETY_BITS = 64;
int const BISECTIONS = 60;

// An array of MPFR numbers of one precision, freed with it.
class BigArray
{
public:
    BigArray(size_t size, mpfr_prec_t precision) : values(size)
    {
        for (mpfr_t& value : values) {
            mpfr_init2(value, precision);
            mpfr_set_zero(value, 1);
        }
    }
    ~BigArray()
    {
        for (mpfr_t& value : values)
            mpfr_clear(value);
    }
    BigArray(BigArray const&) = delete;
    BigArray& operator=(BigArray const&) = delete;

    mpfr_ptr operator[](size_t k) { return values[k]; }
    void copyFrom(BigArray& other)
    {
        for (size_t k = 0; k < values.size(); ++k)
            mpfr_set(values[k], other[k], MPFR_RNDN);
    }

private:
    std::vector<mpfr_t> values;
};

// 3 x 3 row-major blocks in double: exact inputs (cross-product matrices of the data, K^-1).
struct Block
{
    double m[9];
};

Block cross(double const* v)
{
    return {{0, -v[2], v[1], v[2], 0, -v[0], -v[1], v[0], 0}};
}

class Propagation
{
public:
    Propagation(double const* params, mpfr_prec_t precision)
        : precision(precision), a(N * N, precision), e(N * N, precision), y(N * COLUMNS, precision),
          previous(N * COLUMNS, precision), work(N * COLUMNS, precision), term(N * COLUMNS, precision),
          next(N * COLUMNS, precision), scratch(64, precision)
    {
        buildSystem(params);
    }

    // The grid walk; returns UNCERTIFIED when the precision does not suffice.
    CriticalLengthOracle::Answer run(double maxLength, double maxDet)
    {
        using Oracle = CriticalLengthOracle;
        double const g = gridStep();
        // The Taylor series of exp(gA) cancels about g ||A||_1 / ln 2 bits before it converges.
        if (g * norm1() / std::log(2.0) > static_cast<double>(precision) - SAFETY_BITS)
            return {Oracle::UNCERTIFIED, std::nan(""), static_cast<int>(precision)};
        exponential(g, e);
        for (int c = 0; c < COLUMNS; ++c)
            for (int r = 0; r < N; ++r)
                mpfr_set_si(y[N * c + r], r == 6 + c ? 1 : 0, MPFR_RNDN);
        int previousSign = 0;
        double previousS = 0.0;
        for (long k = 1;; ++k) {
            previous.copyFrom(y);
            double s = k * g;
            if (s >= maxLength) {
                s = maxLength;
                exponential(maxLength - previousS, e);
            }
            multiply(e, previous, y);
            long lostBits = 0;
            int const sign = positionDeterminantSign(y, lostBits);
            if (lostBits > static_cast<long>(precision) - SAFETY_BITS)
                return {Oracle::UNCERTIFIED, std::nan(""), static_cast<int>(precision)};
            if (previousSign != 0 && sign != previousSign)
                return {Oracle::CROSSING, refineRoot(previousS, s, previousSign), static_cast<int>(precision)};
            if (mpfr_cmp_d(scratch[0], maxDet) > 0)
                return {Oracle::INFINITE, std::numeric_limits<double>::infinity(), static_cast<int>(precision)};
            if (s == maxLength)
                return {Oracle::MAX_LENGTH, maxLength, static_cast<int>(precision)};
            previousSign = sign;
            previousS = s;
        }
    }

private:
    double entry(int r, int c) { return mpfr_get_d(a[N * r + c], MPFR_RNDN); }

    double norm1()
    {
        double largest = 0.0;
        for (int c = 0; c < N; ++c) {
            double sum = 0.0;
            for (int r = 0; r < N; ++r)
                sum += std::fabs(entry(r, c));
            largest = std::max(largest, sum);
        }
        return largest;
    }

    // The grid step: 1/128, or less where the solutions turn fast. Under large forces or moments they
    // turn at about sqrt(|A_db| |A_bd|) (the force block against K^-1), beside the strains' rate |u|:
    // a grid point every 1/16 of a radian of that rate keeps close roots apart, and no step's Taylor
    // series adds terms beyond ||gA||_1 = 32.
    double gridStep()
    {
        double forceBlock = 0.0, stiffnessBlock = 0.0, strainBlock = 0.0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                forceBlock = std::max(forceBlock, std::fabs(entry(9 + r, 3 + c)));
                stiffnessBlock = std::max(stiffnessBlock, std::fabs(entry(3 + r, 9 + c)));
                strainBlock = std::max(strainBlock, std::fabs(entry(3 + r, 3 + c)));
            }
        double const rate = std::max({std::sqrt(forceBlock * stiffnessBlock), strainBlock, 1.0});
        return std::min({CriticalLengthOracle::GRID_STEP, 1.0 / (16.0 * rate), 32.0 / norm1()});
    }

    void setBlock(int blockRow, int blockColumn, Block const& block, double factor)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                mpfr_ptr entry = a[N * (3 * blockRow + r) + 3 * blockColumn + c];
                mpfr_set_d(scratch[0], block.m[3 * r + c], MPFR_RNDN);
                mpfr_mul_d(scratch[0], scratch[0], factor, MPFR_RNDN);
                mpfr_add(entry, entry, scratch[0], MPFR_RNDN);
            }
    }

    // Adds factor * left * right (3 x 3 blocks) to block (blockRow, blockColumn) of A, exactly rounded.
    void addProduct(int blockRow, int blockColumn, Block const& left, Block const& right, double factor)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                mpfr_set_zero(scratch[1], 1);
                for (int k = 0; k < 3; ++k) {
                    mpfr_set_d(scratch[0], left.m[3 * r + k], MPFR_RNDN);
                    mpfr_mul_d(scratch[0], scratch[0], right.m[3 * k + c], MPFR_RNDN);
                    mpfr_add(scratch[1], scratch[1], scratch[0], MPFR_RNDN);
                }
                mpfr_mul_d(scratch[1], scratch[1], factor, MPFR_RNDN);
                mpfr_ptr entry = a[N * (3 * blockRow + r) + 3 * blockColumn + c];
                mpfr_add(entry, entry, scratch[1], MPFR_RNDN);
            }
    }

    // A from its blocks (rows and columns a, b, c, d):
    //   A_aa = -[u]x, A_ab = -[v]x, A_bb = 1/2 K^-1 [m]x - [u]x, A_bd = K^-1, A_cc = -[u]x,
    //   A_db = -1/2 ([n]x [v]x + [v]x [n]x) + 1/4 [m]x K^-1 [m]x, A_dc = -[v]x, A_dd = -[u]x + 1/2 [m]x K^-1.
    void buildSystem(double const* params)
    {
        Block kInv;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                kInv.m[3 * r + c] = params[CLP_K_INV + 3 * c + r];
        const Block u = cross(params + CLP_U), v = cross(params + CLP_V_HAT), m = cross(params + CLP_M),
                    n = cross(params + CLP_N);
        setBlock(0, 0, u, -1.0);
        setBlock(0, 1, v, -1.0);
        addProduct(1, 1, kInv, m, 0.5);
        setBlock(1, 1, u, -1.0);
        setBlock(1, 3, kInv, 1.0);
        setBlock(2, 2, u, -1.0);
        addProduct(3, 1, n, v, -0.5);
        addProduct(3, 1, v, n, -0.5);
        // 1/4 [m]x K^-1 [m]x: the inner product K^-1 [m]x is formed in full precision first.
        BigArray inner(9, precision);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) {
                    mpfr_set_d(scratch[0], kInv.m[3 * r + k], MPFR_RNDN);
                    mpfr_mul_d(scratch[0], scratch[0], m.m[3 * k + c], MPFR_RNDN);
                    mpfr_add(inner[3 * r + c], inner[3 * r + c], scratch[0], MPFR_RNDN);
                }
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) {
                    mpfr_mul_d(scratch[0], inner[3 * k + c], 0.25 * m.m[3 * r + k], MPFR_RNDN);
                    mpfr_ptr entry = a[N * (9 + r) + 3 + c];
                    mpfr_add(entry, entry, scratch[0], MPFR_RNDN);
                }
        setBlock(3, 2, v, -1.0);
        setBlock(3, 3, u, -1.0);
        addProduct(3, 3, m, kInv, 0.5);
    }

    // out = left * right, left 12 x 12 row-major, right 12 x columns column after column.
    void multiply(BigArray& left, BigArray& right, BigArray& out, int columns = COLUMNS)
    {
        mpfr_ptr rowPointers[N], columnPointers[N];
        for (int c = 0; c < columns; ++c) {
            for (int k = 0; k < N; ++k)
                columnPointers[k] = right[N * c + k];
            for (int r = 0; r < N; ++r) {
                for (int k = 0; k < N; ++k)
                    rowPointers[k] = left[N * r + k];
                mpfr_dot(out[N * c + r], rowPointers, columnPointers, N, MPFR_RNDN);
            }
        }
    }

    // exp(hA) (12 x 12, row-major) by its Taylor series, summed until the terms fall below the precision.
    void exponential(double h, BigArray& result)
    {
        BigArray power(N * N, precision), product(N * N, precision), transposed(N * N, precision);
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c) {
                mpfr_set_si(power[N * r + c], r == c ? 1 : 0, MPFR_RNDN);
                mpfr_set(result[N * r + c], power[N * r + c], MPFR_RNDN);
            }
        for (int k = 1; k < 100000; ++k) {
            // product = A * power as columns of power: power is stored row-major, so transpose around it.
            for (int r = 0; r < N; ++r)
                for (int c = 0; c < N; ++c)
                    mpfr_set(transposed[N * c + r], power[N * r + c], MPFR_RNDN);
            multiply(a, transposed, product, N);
            bool negligible = true;
            for (int r = 0; r < N; ++r)
                for (int c = 0; c < N; ++c) {
                    mpfr_ptr entry = power[N * r + c];
                    mpfr_mul_d(entry, product[N * c + r], h, MPFR_RNDN);
                    mpfr_div_si(entry, entry, k, MPFR_RNDN);
                    mpfr_add(result[N * r + c], result[N * r + c], entry, MPFR_RNDN);
                    if (!mpfr_zero_p(entry) && mpfr_get_exp(entry) > -static_cast<long>(precision) - 8)
                        negligible = false;
                }
            if (negligible)
                break;
        }
    }

    // Sign of det X of the frame; |det X| is left in scratch[0]; lostBits receives log2 of the product of
    // the column norms over |det X| (about the bits cancelled in it).
    int positionDeterminantSign(BigArray& frame, long& lostBits)
    {
        BigArray m(36, precision);
        long normBits = 0;
        for (int c = 0; c < COLUMNS; ++c) {
            mpfr_set_zero(scratch[1], 1);
            for (int r = 0; r < N; ++r) {
                mpfr_sqr(scratch[2], frame[N * c + r], MPFR_RNDN);
                mpfr_add(scratch[1], scratch[1], scratch[2], MPFR_RNDN);
            }
            normBits += mpfr_get_exp(scratch[1]) / 2 + 1;
            for (int r = 0; r < 6; ++r)
                mpfr_set(m[6 * r + c], frame[N * c + r], MPFR_RNDN);
        }
        int sign = 1;
        for (int k = 0; k < 6; ++k) {
            int pivot = k;
            for (int r = k + 1; r < 6; ++r)
                if (mpfr_cmpabs(m[6 * r + k], m[6 * pivot + k]) > 0)
                    pivot = r;
            if (mpfr_zero_p(m[6 * pivot + k])) {
                mpfr_set_zero(scratch[0], 1);
                lostBits = std::numeric_limits<long>::max();
                return 0;
            }
            if (pivot != k) {
                for (int c = 0; c < 6; ++c)
                    mpfr_swap(m[6 * k + c], m[6 * pivot + c]);
                sign = -sign;
            }
            for (int r = k + 1; r < 6; ++r) {
                mpfr_div(scratch[1], m[6 * r + k], m[6 * k + k], MPFR_RNDN);
                for (int c = k + 1; c < 6; ++c) {
                    mpfr_mul(scratch[2], scratch[1], m[6 * k + c], MPFR_RNDN);
                    mpfr_sub(m[6 * r + c], m[6 * r + c], scratch[2], MPFR_RNDN);
                }
            }
        }
        mpfr_set_si(scratch[0], sign, MPFR_RNDN);
        for (int k = 0; k < 6; ++k)
            mpfr_mul(scratch[0], scratch[0], m[7 * k], MPFR_RNDN);
        int const detSign = mpfr_sgn(scratch[0]);
        mpfr_abs(scratch[0], scratch[0], MPFR_RNDN);
        lostBits = normBits - mpfr_get_exp(scratch[0]) + 1;
        return detSign;
    }

    // out = exp(tA) * from by the Taylor series applied to the frame.
    void propagate(BigArray& from, double t, BigArray& out)
    {
        term.copyFrom(from);
        out.copyFrom(from);
        for (int k = 1; k < 100000; ++k) {
            multiply(a, term, next);
            bool negligible = true;
            for (int i = 0; i < N * COLUMNS; ++i) {
                mpfr_mul_d(term[i], next[i], t, MPFR_RNDN);
                mpfr_div_si(term[i], term[i], k, MPFR_RNDN);
                mpfr_add(out[i], out[i], term[i], MPFR_RNDN);
                if (!mpfr_zero_p(term[i])
                    && mpfr_get_exp(term[i]) > mpfr_get_exp(out[i]) - static_cast<long>(precision) - 8)
                    negligible = false;
            }
            if (negligible)
                break;
        }
    }

    // The root between lo and hi by bisection, propagating from the lower end each time.
    double refineRoot(double lo, double hi, int loSign)
    {
        BigArray base(N * COLUMNS, precision);
        base.copyFrom(previous);
        double baseS = lo;
        for (int k = 0; k < BISECTIONS && hi - lo > 0.0; ++k) {
            double const middle = 0.5 * (lo + hi);
            if (middle <= lo || middle >= hi)
                break;
            propagate(base, middle - baseS, work);
            long lostBits = 0;
            int const sign = positionDeterminantSign(work, lostBits);
            if (sign == loSign) {
                lo = middle;
                base.copyFrom(work);
                baseS = middle;
            } else {
                hi = middle;
            }
        }
        return 0.5 * (lo + hi);
    }

    mpfr_prec_t precision;
    BigArray a, e, y, previous, work, term, next, scratch;
};

} // namespace

CriticalLengthOracle::Answer CriticalLengthOracle::compute(double const* params, double zeroMargin, double maxLength,
                                                           double maxDet)
{
    zeroMargin = std::fabs(zeroMargin);
    if (std::fabs(params[CLP_U]) <= zeroMargin && std::fabs(params[CLP_U + 1]) <= zeroMargin)
        return {STRAIGHT, -1.0, 0};
    Answer answer{UNCERTIFIED, std::nan(""), 0};
    for (int precision = 256; precision <= MAX_PRECISION && answer.category == UNCERTIFIED; precision *= 2)
        answer = Propagation(params, precision).run(maxLength, maxDet);
    return answer;
}

std::string CriticalLengthOracle::categoryName(Category category)
{
    static char const* const names[] = {"-1", "+inf", "max length", "crossing", "uncertified"};
    return names[category];
}

CriticalLengthOracle::Category CriticalLengthOracle::categoryOf(double length, double maxLength)
{
    if (length == -1.0)
        return STRAIGHT;
    if (std::isinf(length))
        return INFINITE;
    if (length == maxLength)
        return MAX_LENGTH;
    return CROSSING;
}
