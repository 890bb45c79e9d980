#include "MatrixKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MatrixKernels {

namespace {

int const N = HALF_DIMENSION;

// Row of the 6 x 6 matrix m, from k on, with the largest entry in column k (the first of equals).
int pivotRow(double const* m, int k)
{
    int pivot = k;
    for (int row = k + 1; row < N; ++row)
        if (std::fabs(m[N * row + k]) > std::fabs(m[N * pivot + k]))
            pivot = row;
    return pivot;
}

// Dot product of two 12-vectors in four interleaved partial sums: a chain of three additions each instead
// of twelve, which bounds the latency of the frame's orthonormalisation.
inline double dot12(double const* left, double const* right)
{
    double sum0 = left[0] * right[0], sum1 = left[1] * right[1];
    double sum2 = left[2] * right[2], sum3 = left[3] * right[3];
    for (int row = 4; row < DIMENSION; row += 4) {
        sum0 += left[row] * right[row];
        sum1 += left[row + 1] * right[row + 1];
        sum2 += left[row + 2] * right[row + 2];
        sum3 += left[row + 3] * right[row + 3];
    }
    return (sum0 + sum2) + (sum1 + sum3);
}

// multiply12 for a left factor with many zero entries (and a finite right one), whose terms it skips: a sum
// that starts at +0 is not changed by adding a zero in round-to-nearest, so every entry is the same to the
// bit.
void multiplySparseLeft12(double const* left, double const* right, double* product)
{
    for (int row = 0; row < DIMENSION; ++row) {
        double sum[DIMENSION] = {};
        for (int k = 0; k < DIMENSION; ++k) {
            double const factor = left[DIMENSION * row + k];
            if (factor == 0.0)
                continue;
            double const* rightRow = right + DIMENSION * k;
            for (int column = 0; column < DIMENSION; ++column)
                sum[column] += factor * rightRow[column];
        }
        std::copy(sum, sum + DIMENSION, product + DIMENSION * row);
    }
}

// Householder reduction of the symmetric 6 x 6 matrix m (lower triangle) to tridiagonal form, last row
// first: diagonal[0..5], offDiagonal[k] = entry (k, k - 1) for k = 1..5. m is destroyed.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the matrix, then its two diagonals
void tridiagonalise(double* m, double* diagonal, double* offDiagonal)
{
    for (int row = N - 1; row > 0; --row) {
        int const last = row - 1;
        double* entries = m + N * row; // row's entries left of the diagonal become the Householder vector u
        double scale = 0.0;
        for (int k = 0; k <= last; ++k)
            scale += std::fabs(entries[k]);
        if (last == 0 || scale == 0.0) {
            offDiagonal[row] = entries[last];
            continue;
        }
        double weight = 0.0; // |row|^2, then H = |u|^2 / 2 (row scaled by 1 / scale against overflow)
        for (int k = 0; k <= last; ++k) {
            entries[k] /= scale;
            weight += entries[k] * entries[k];
        }
        double const lastEntry = entries[last];
        double const reflected = lastEntry >= 0.0 ? -std::sqrt(weight) : std::sqrt(weight);
        offDiagonal[row] = scale * reflected;
        weight -= lastEntry * reflected;
        entries[last] = lastEntry - reflected;
        // p = A u / H, kept in offDiagonal[0..last] until that entry is reached, and u.p.
        double uDotP = 0.0;
        for (int j = 0; j <= last; ++j) {
            double product = 0.0;
            for (int k = 0; k <= j; ++k)
                product += m[N * j + k] * entries[k];
            for (int k = j + 1; k <= last; ++k)
                product += m[N * k + j] * entries[k];
            offDiagonal[j] = product / weight;
            uDotP += offDiagonal[j] * entries[j];
        }
        // A - u q^T - q u^T with q = p - (u.p / 2H) u, on the lower triangle.
        double const halfRatio = uDotP / (weight + weight);
        for (int j = 0; j <= last; ++j) {
            double const u = entries[j];
            double const q = offDiagonal[j] - halfRatio * u;
            offDiagonal[j] = q;
            for (int k = 0; k <= j; ++k)
                m[N * j + k] -= u * offDiagonal[k] + q * entries[k];
        }
    }
    for (int k = 0; k < N; ++k)
        diagonal[k] = m[N * k + k];
}

// Eigenvalues of the symmetric tridiagonal matrix (diagonal, offDiagonal[k] = entry (k, k + 1), the last
// one 0) into diagonal, by implicit QL steps with Wilkinson's shift; offDiagonal is destroyed.
bool diagonaliseTridiagonal(double* diagonal, double* offDiagonal)
{
    double const epsilon = std::numeric_limits<double>::epsilon();
    for (int first = 0; first < N; ++first) {
        for (int iteration = 0;; ++iteration) {
            // The unreduced block first..last ends at the first negligible off-diagonal entry.
            int last = first;
            for (; last < N - 1; ++last)
                if (std::fabs(offDiagonal[last])
                    <= epsilon * (std::fabs(diagonal[last]) + std::fabs(diagonal[last + 1])))
                    break;
            if (last == first)
                break;
            if (iteration == 60)
                return false;
            // The shifted first column: diagonal[last] minus the eigenvalue of the leading 2 x 2 block
            // nearer diagonal[first].
            double const theta = (diagonal[first + 1] - diagonal[first]) / (2.0 * offDiagonal[first]);
            double radius = std::sqrt(theta * theta + 1.0);
            double pivot = diagonal[last] - diagonal[first]
                           + offDiagonal[first] / (theta + (theta >= 0.0 ? radius : -radius));
            double sine = 1.0, cosine = 1.0, shift = 0.0;
            bool deflated = false;
            // Givens rotations chase the bulge from the block's end to its start.
            for (int k = last - 1; k >= first; --k) {
                double const rotated = sine * offDiagonal[k], kept = cosine * offDiagonal[k];
                offDiagonal[k + 1] = radius = std::sqrt(rotated * rotated + pivot * pivot);
                if (radius == 0.0) {
                    diagonal[k + 1] -= shift;
                    offDiagonal[last] = 0.0;
                    deflated = true;
                    break;
                }
                sine = rotated / radius;
                cosine = pivot / radius;
                pivot = diagonal[k + 1] - shift;
                radius = (diagonal[k] - pivot) * sine + 2.0 * cosine * kept;
                shift = sine * radius;
                diagonal[k + 1] = pivot + shift;
                pivot = cosine * radius - kept;
            }
            if (deflated)
                continue;
            diagonal[first] -= shift;
            offDiagonal[first] = pivot;
            offDiagonal[last] = 0.0;
        }
    }
    return true;
}

} // namespace

double determinant6(double* m)
{
    double det = 1.0;
    for (int k = 0; k < N; ++k) {
        int const pivot = pivotRow(m, k);
        if (m[N * pivot + k] == 0.0)
            return 0.0;
        if (pivot != k) {
            std::swap_ranges(m + N * k, m + N * k + N, m + N * pivot);
            det = -det;
        }
        double const diagonal = m[N * k + k];
        det *= diagonal;
        for (int row = k + 1; row < N; ++row) {
            double const factor = m[N * row + k] / diagonal;
            for (int column = k + 1; column < N; ++column)
                m[N * row + column] -= factor * m[N * k + column];
        }
    }
    return det;
}

std::complex<double> complexDeterminant6(double* re, double* im)
{
    double detRe = 1.0, detIm = 0.0;
    for (int k = 0; k < N; ++k) {
        int pivot = k;
        double largest = std::fabs(re[(N + 1) * k]) + std::fabs(im[(N + 1) * k]);
        for (int row = k + 1; row < N; ++row) {
            double const size = std::fabs(re[N * row + k]) + std::fabs(im[N * row + k]);
            if (size > largest) {
                largest = size;
                pivot = row;
            }
        }
        if (largest == 0.0)
            return 0.0;
        if (pivot != k) {
            std::swap_ranges(re + N * k, re + N * k + N, re + N * pivot);
            std::swap_ranges(im + N * k, im + N * k + N, im + N * pivot);
            detRe = -detRe;
            detIm = -detIm;
        }
        double const pivotRe = re[(N + 1) * k], pivotIm = im[(N + 1) * k];
        double const productRe = detRe * pivotRe - detIm * pivotIm;
        detIm = detRe * pivotIm + detIm * pivotRe;
        detRe = productRe;
        double const modulusSquared = pivotRe * pivotRe + pivotIm * pivotIm;
        double const inverseRe = pivotRe / modulusSquared, inverseIm = -pivotIm / modulusSquared;
        for (int row = k + 1; row < N; ++row) {
            double const factorRe = re[N * row + k] * inverseRe - im[N * row + k] * inverseIm;
            double const factorIm = re[N * row + k] * inverseIm + im[N * row + k] * inverseRe;
            for (int column = k + 1; column < N; ++column) {
                re[N * row + column] -= factorRe * re[N * k + column] - factorIm * im[N * k + column];
                im[N * row + column] -= factorRe * im[N * k + column] + factorIm * re[N * k + column];
            }
        }
    }
    return {detRe, detIm};
}

bool solveTransposed6(double const* x, double* rhs)
{
    double m[N * N];
    for (int row = 0; row < N; ++row)
        for (int column = 0; column < N; ++column)
            m[N * row + column] = x[N * column + row];
    for (int k = 0; k < N; ++k) {
        int const pivot = pivotRow(m, k);
        if (m[N * pivot + k] == 0.0)
            return false;
        std::swap_ranges(m + N * k, m + N * k + N, m + N * pivot);
        std::swap_ranges(rhs + N * k, rhs + N * k + N, rhs + N * pivot);
        for (int row = k + 1; row < N; ++row) {
            double const factor = m[N * row + k] / m[N * k + k];
            for (int column = k; column < N; ++column)
                m[N * row + column] -= factor * m[N * k + column];
            for (int column = 0; column < N; ++column)
                rhs[N * row + column] -= factor * rhs[N * k + column];
        }
    }
    for (int k = N - 1; k >= 0; --k)
        for (int column = 0; column < N; ++column) {
            double value = rhs[N * k + column];
            for (int j = k + 1; j < N; ++j)
                value -= m[N * k + j] * rhs[N * j + column];
            rhs[N * k + column] = value / m[N * k + k];
        }
    return true;
}

bool symmetricEigenvalues6(double* m, double* eigenvalues)
{
    double offDiagonal[N];
    tridiagonalise(m, eigenvalues, offDiagonal);
    // QL reads offDiagonal[k] as entry (k, k + 1).
    for (int k = 1; k < N; ++k)
        offDiagonal[k - 1] = offDiagonal[k];
    offDiagonal[N - 1] = 0.0;
    return diagonaliseTridiagonal(eigenvalues, offDiagonal);
}

void multiply12(double const* left, double const* right, double* product)
{
    // Row-oriented: each product row is a sum of right's rows scaled by left's entries, which the compiler
    // vectorises across the row. Every entry's sum still runs over k in order, as a dot product would.
    for (int row = 0; row < DIMENSION; ++row) {
        double sum[DIMENSION] = {};
        for (int k = 0; k < DIMENSION; ++k) {
            double const* rightRow = right + DIMENSION * k;
            double const factor = left[DIMENSION * row + k];
            for (int column = 0; column < DIMENSION; ++column)
                sum[column] += factor * rightRow[column];
        }
        std::copy(sum, sum + DIMENSION, product + DIMENSION * row);
    }
}

void transpose12(double const* rowMajor, double* columnMajor)
{
    for (int row = 0; row < DIMENSION; ++row)
        for (int column = 0; column < DIMENSION; ++column)
            columnMajor[DIMENSION * column + row] = rowMajor[DIMENSION * row + column];
}

double largestColumnSum12(double const* m)
{
    double largest = 0.0;
    for (int column = 0; column < DIMENSION; ++column) {
        double sum = 0.0;
        for (int row = 0; row < DIMENSION; ++row)
            sum += std::fabs(m[DIMENSION * row + column]);
        largest = std::max(largest, sum);
    }
    return largest;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a norm, then a step
void exponential12(double const* m, double norm1, double h, double* result)
{
    int const size = DIMENSION * DIMENSION;
    int squarings = 0;
    double scaled = h;
    while (std::fabs(scaled) * norm1 > 1.0 / 16.0) {
        scaled *= 0.5;
        ++squarings;
    }
    double scaledMatrix[size];
    for (int k = 0; k < size; ++k)
        scaledMatrix[k] = scaled * m[k];
    // Horner: T = I + (h m / k) T for k = 10 ... 1.
    std::fill(result, result + size, 0.0);
    for (int k = 0; k < DIMENSION; ++k)
        result[DIMENSION * k + k] = 1.0;
    double product[size];
    for (int k = 10; k >= 1; --k) {
        multiplySparseLeft12(scaledMatrix, result, product);
        for (int i = 0; i < size; ++i)
            result[i] = product[i] / k;
        for (int i = 0; i < DIMENSION; ++i)
            result[DIMENSION * i + i] += 1.0;
    }
    for (int k = 0; k < squarings; ++k) {
        multiply12(result, result, product);
        std::copy(product, product + size, result);
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the matrix, then the frame it multiplies
void multiplyFrame(double const* mColumns, double const* frame, double* product)
{
    for (int column = 0; column < HALF_DIMENSION; ++column) {
        double const* factors = frame + DIMENSION * column;
        double sum[DIMENSION] = {};
        for (int k = 0; k < DIMENSION; ++k) {
            double const* mColumn = mColumns + DIMENSION * k;
            double const factor = factors[k];
            for (int row = 0; row < DIMENSION; ++row)
                sum[row] += mColumn[row] * factor;
        }
        std::copy(sum, sum + DIMENSION, product + DIMENSION * column);
    }
}

double orthonormaliseFrame(double* frame)
{
    double logR = 0.0;
    for (int k = 0; k < HALF_DIMENSION; ++k) {
        double* column = frame + DIMENSION * k;
        // Both passes project on every earlier column at once: independent dot products, not a chain.
        for (int pass = 0; pass < 2; ++pass) {
            double projections[HALF_DIMENSION];
            for (int j = 0; j < k; ++j)
                projections[j] = dot12(frame + DIMENSION * j, column);
            for (int j = 0; j < k; ++j) {
                double const* q = frame + DIMENSION * j;
                for (int row = 0; row < DIMENSION; ++row)
                    column[row] -= projections[j] * q[row];
            }
        }
        double const norm = std::sqrt(dot12(column, column));
        if (!(norm > 0.0) || !std::isfinite(norm))
            return std::numeric_limits<double>::quiet_NaN();
        for (int row = 0; row < DIMENSION; ++row)
            column[row] /= norm;
        logR += std::log(norm);
    }
    return logR;
}

} // namespace MatrixKernels
