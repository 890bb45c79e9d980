#pragma once

#include <complex>

// Fixed-size dense linear algebra of the certified critical-length method: 6 x 6 determinants, solves and
// symmetric eigenvalues, 12 x 12 products and exponentials, and frames of six 12-vectors. Plain loops over
// raw arrays of the stated size, no allocation, nothing shared: safe on any number of threads.
//
// Layouts: a "6 x 6" or "12 x 12" matrix is row-major unless said otherwise. A frame is DIMENSION x
// HALF_DIMENSION, stored column after column (column c at frame + DIMENSION * c).
namespace MatrixKernels {

constexpr int DIMENSION = 12;     // rows of a frame, size of the system matrix
constexpr int HALF_DIMENSION = 6; // columns of a frame, size of its blocks

// Determinant of the 6 x 6 matrix m (any layout: det m = det m^T), destroyed. 0 when a pivot column is zero.
// LU with partial pivoting (Golub & Van Loan, Matrix Computations, 4th ed., §3.4.3).
double determinant6(double* m);

// Determinant of the complex 6 x 6 matrix re + i im (any layout), both destroyed. 0 when a pivot column is
// zero. LU with partial pivoting on |re| + |im|, as good as the modulus for choosing pivots and cheaper
// (Golub & Van Loan §3.4.3 with that pivot size); written out in real arithmetic.
std::complex<double> complexDeterminant6(double* re, double* im);

// Solves x^T w = rhs for six right-hand sides at once (x, rhs: 6 x 6; rhs becomes w). False, with rhs
// undefined, when x is singular (an exact zero pivot). Gaussian elimination with partial pivoting and
// back substitution (Golub & Van Loan §3.4.3, §3.1.2).
bool solveTransposed6(double const* x, double* rhs);

// Eigenvalues of the symmetric 6 x 6 matrix m (its lower triangle is read; m is destroyed), unordered.
// False when the iteration does not converge within 60 sweeps per eigenvalue (NaN entries).
// Householder tridiagonalisation and the implicit QL method with Wilkinson's shift (Wilkinson & Reinsch,
// Handbook for Automatic Computation II, procedures tred1 and tql1; Golub & Van Loan §8.3).
bool symmetricEigenvalues6(double* m, double* eigenvalues);

// product = left * right (12 x 12, any one layout for all three; product must not alias an input). Row
// after row as sums of scaled rows of right (saxpy, Golub & Van Loan §1.1.7): each entry is summed in the
// order of the textbook dot product, vectorised across the row.
void multiply12(double const* left, double const* right, double* product);

// A row-major 12 x 12 matrix as column-major (its transpose read row-major).
void transpose12(double const* rowMajor, double* columnMajor);

// ||m||_1 of the 12 x 12 row-major matrix m: its largest column sum of absolute values.
double largestColumnSum12(double const* m);

// exp(h m) of the 12 x 12 row-major matrix m, row-major, with norm1 = ||m||_1. Scaling and squaring of a
// degree-10 Taylor polynomial on ||h m / 2^s||_1 <= 1/16, whose truncation lies below 1e-20 (Moler & Van
// Loan, Nineteen dubious ways to compute the exponential of a matrix, SIAM Review 45 (2003), methods 1 and 3).
// The polynomial's products skip the zero entries of m (a block-sparse system matrix has many).
void exponential12(double const* m, double norm1, double h, double* result);

// product = m * frame for the column-major 12 x 12 matrix m; product must not alias frame. Column-oriented
// (gaxpy, Golub & Van Loan §1.1.7): sums of scaled columns of m, which the compiler vectorises without
// reordering any sum.
void multiplyFrame(double const* mColumns, double const* frame, double* product);

// Orthonormalises the frame's columns in place, left to right, and returns the sum of log R_kk of the QR
// factorisation with R_kk > 0, that is log det R. NaN when a column is zero, dependent on the ones before
// it, or not finite. Classical Gram-Schmidt with one reorthogonalisation pass, orthonormal to working
// precision for any numerically full-rank frame (Giraud, Langou, Rozloznik & van den Eshof, Numer. Math.
// 101 (2005); Golub & Van Loan §5.2.7).
double orthonormaliseFrame(double* frame);

} // namespace MatrixKernels
