/*
 * Implements Matrix3 on column-major storage m[c][r], together with its conversions from
 * quaternions, Cayley rotation vectors and axis–angle pairs. Compound operators work in place, and
 * the binary operators copy *this and apply them. The matrix product builds each column as M times
 * the matching column of N. Inversion uses the cross products of the columns and the ε of
 * Tolerance, while angle and axis go through Quaternion. The file ends with explicit
 * instantiations for double and float, matching the extern template declarations.
 */
#include <mathora/Matrix3.h>

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>

namespace mathora {

namespace {

// Maps any index into 0..2: −1 gives 0 and 5 gives 2, so an out-of-range index reaches an edge
// column instead of memory outside m.
int clampIndex(int i)
{
    return std::min(std::max(i, 0), 2);
}

} // namespace

template <class T>
Matrix3<T>::Matrix3(bool identity)
{
    // The qualified name calls this class's initialize directly, not through the virtual table.
    Matrix3::initialize(identity);
}

template <class T>
Matrix3<T>::Matrix3(T const* p)
{
    // Reads exactly nine values, column after column; p must point to at least nine.
    std::copy(p, p + 9, &m[0][0]);
}

template <class T>
Matrix3<T>::Matrix3(T const (&p)[3][3])
{
    std::copy(&p[0][0], &p[0][0] + 9, &m[0][0]);
}

template <class T>
Matrix3<T>::Matrix3(Matrix3 const& other)
{
    std::copy(&other.m[0][0], &other.m[0][0] + 9, &m[0][0]);
}

template <class T>
Matrix3<T>::Matrix3(Vector3<T> const& c0, Vector3<T> const& c1, Vector3<T> const& c2)
{
    c0.get(m[0]);
    c1.get(m[1]);
    c2.get(m[2]);
}

// Row-order arguments are transposed into column storage: a01 (row 0, column 1) lands in m[1][0].
template <class T>
Matrix3<T>::Matrix3(T a00, T a01, T a02, T a10, T a11, T a12, T a20, T a21, T a22)
    : m{{a00, a10, a20}, {a01, a11, a21}, {a02, a12, a22}}
{
}

template <class T>
Matrix3<T>::Matrix3(Quaternion<T> const& q)
{
    // For a non-unit q every entry scales by |q|². Example: q = (0, 0, sin 45°, cos 45°) gives s3
    // = s4 = 0.5, m[0][1] = 1 and m[1][0] = −1, a quarter turn about z that takes x to y.
    T const s1 = q.q1 * q.q1;
    T const s2 = q.q2 * q.q2;
    T const s3 = q.q3 * q.q3;
    T const s4 = q.q4 * q.q4;
    // Entries as (row, column); m[c][r] stores (r, c).
    m[0][0] = s1 - s2 - s3 + s4;
    m[1][1] = s2 - s1 - s3 + s4;
    m[2][2] = -s1 - s2 + s3 + s4;
    m[0][1] = 2 * (q.q1 * q.q2 + q.q3 * q.q4);
    m[1][0] = 2 * (q.q1 * q.q2 - q.q3 * q.q4);
    m[0][2] = 2 * (q.q1 * q.q3 - q.q2 * q.q4);
    m[2][0] = 2 * (q.q2 * q.q4 + q.q1 * q.q3);
    m[1][2] = 2 * (q.q2 * q.q3 + q.q1 * q.q4);
    m[2][1] = 2 * (q.q2 * q.q3 - q.q1 * q.q4);
}

template <class T>
Matrix3<T>::Matrix3(Vector3<T> const& rotationVector) : Matrix3(true)
{
    T const n = rotationVector.dot(rotationVector);
    T const infinity = std::numeric_limits<T>::infinity();
    // Fails for an infinite n and also for NaN, because NaN compares false; both cases take the
    // half-turn branch. Example: v = (0, 0, 2) gives n = 4 and factor 0.5, so I + 0.5·S + 0.25·S²
    // is the quarter turn about z.
    if (n < infinity && -n < infinity) {
        // Cayley's formula for a rotation vector of length 2·tan(θ/2).
        Matrix3 const S = rotationVector.crossMatrix();
        *this += (S + S * S * T(0.5)) * (4 / (n + 4));
    } else {
        // An infinite rotation vector is a half turn about an unknown axis.
        *this *= T(-1);
    }
}

template <class T>
Matrix3<T>::Matrix3(Vector3<T> axis, T angle) : Matrix3(true)
{
    T const c = std::cos(angle);
    T const s = std::sin(angle);
    // axis is a by-value copy, so normalising it does not touch the caller's vector; a zero axis
    // makes every entry NaN. The sum below is c·I + (1 − c)·aaᵀ + s·[a]×.
    axis.normalize();
    *this = *this * c + axis.outer(axis) * (1 - c) + axis.crossMatrix() * s;
}

template <class T>
void Matrix3<T>::initialize(bool identity)
{
    std::fill(&m[0][0], &m[0][0] + 9, T(0));
    if (identity)
        m[0][0] = m[1][1] = m[2][2] = 1;
}

template <class T>
Matrix3<T>::~Matrix3() = default;

template <class T>
void Matrix3<T>::set(T const (*p)[3])
{
    std::copy(&p[0][0], &p[0][0] + 9, &m[0][0]);
}

template <class T>
void Matrix3<T>::set(Vector3<T> const& c0, Vector3<T> const& c1, Vector3<T> const& c2)
{
    c0.get(m[0]);
    c1.get(m[1]);
    c2.get(m[2]);
}

template <class T>
void Matrix3<T>::get(T (*p)[3]) const
{
    std::copy(&m[0][0], &m[0][0] + 9, &p[0][0]);
}

template <class T>
void Matrix3<T>::get(T* p0, T* p1, T* p2) const
{
    std::copy(m[0], m[0] + 3, p0);
    std::copy(m[1], m[1] + 3, p1);
    std::copy(m[2], m[2] + 3, p2);
}

template <class T>
void Matrix3<T>::setColumn(int i, Vector3<T> const& v)
{
    v.get(m[clampIndex(i)]);
}

template <class T>
void Matrix3<T>::getColumn(int i, T* const& p) const
{
    T const* column = m[clampIndex(i)];
    std::copy(column, column + 3, p);
}

template <class T>
Vector3<T> Matrix3<T>::getColumn(int i) const
{
    return Vector3<T>(m[clampIndex(i)]);
}

template <class T>
Matrix3<T>& Matrix3<T>::transpose()
{
    // Swapping the three off-diagonal pairs transposes in place.
    std::swap(m[0][1], m[1][0]);
    std::swap(m[0][2], m[2][0]);
    std::swap(m[1][2], m[2][1]);
    return *this;
}

template <class T>
Matrix3<T> Matrix3<T>::getTranspose() const
{
    return Matrix3(*this).transpose();
}

template <class T>
Matrix3<T>& Matrix3<T>::invert()
{
    T const d = det();
    // Negative determinants fail this test too, so a reflection such as diag(1, 1, −1) becomes the
    // zero matrix. A NaN d passes the test and spreads NaN into the result.
    if (d <= Tolerance<T>::EPSILON) {
        initialize(false);
        return *this;
    }
    // Rows of the inverse are the cross products of the columns over the determinant.
    Vector3<T> const a0(m[0]);
    Vector3<T> const a1(m[1]);
    Vector3<T> const a2(m[2]);
    // Since a0·(a1×a2) = d, row 0 has dot product 1 with a0 and 0 with a1 and a2, and likewise for
    // the other rows.
    Vector3<T> const rows[3] = {a1.cross(a2) / d, a2.cross(a0) / d, a0.cross(a1) / d};
    // Stored position [i][j] is row j, column i of the inverse, which is component i of rows[j].
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = rows[j][i];
    return *this;
}

template <class T>
Matrix3<T> Matrix3<T>::getInverse() const
{
    return Matrix3(*this).invert();
}

template <class T>
T Matrix3<T>::det() const
{
    // Cofactor expansion along row 0, whose entries are stored in m[0][0], m[1][0] and m[2][0].
    return m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) - m[1][0] * (m[0][1] * m[2][2] - m[2][1] * m[0][2])
           + m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]);
}

template <class T>
bool Matrix3<T>::isOrthogonal() const
{
    return (*this * getTranspose()).compare(Matrix3(true), Tolerance<T>::EPSILON);
}

template <class T>
Matrix3<T>& Matrix3<T>::operator=(Matrix3 const& other)
{
    // std::copy onto its own source is undefined.
    if (this != &other)
        std::copy(&other.m[0][0], &other.m[0][0] + 9, &m[0][0]);
    return *this;
}

template <class T>
T const* Matrix3<T>::operator[](int i) const
{
    return m[clampIndex(i)];
}

template <class T>
T* Matrix3<T>::operator[](int i)
{
    return m[clampIndex(i)];
}

template <class T>
bool Matrix3<T>::compare(Matrix3 const& N, T const& tolerance) const
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (!isEpsilonEqual(m[c][r], N.m[c][r], tolerance))
                return false;
    return true;
}

template <class T>
bool Matrix3<T>::operator==(Matrix3 const& N) const
{
    return compare(N, Tolerance<T>::EPSILON);
}

template <class T>
bool Matrix3<T>::operator!=(Matrix3 const& N) const
{
    return !(*this == N);
}

template <class T>
Matrix3<T>& Matrix3<T>::operator+=(Matrix3 const& N)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c][r] += N.m[c][r];
    return *this;
}

template <class T>
Matrix3<T> Matrix3<T>::operator+(Matrix3 const& N) const
{
    return Matrix3(*this) += N;
}

template <class T>
Matrix3<T> Matrix3<T>::operator-() const
{
    return *this * T(-1);
}

template <class T>
Matrix3<T>& Matrix3<T>::operator-=(Matrix3 const& N)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c][r] -= N.m[c][r];
    return *this;
}

template <class T>
Matrix3<T> Matrix3<T>::operator-(Matrix3 const& N) const
{
    return Matrix3(*this) -= N;
}

template <class T>
Matrix3<T>& Matrix3<T>::operator*=(Matrix3 const& N)
{
    // The product is built in a temporary before it is assigned, so M *= M multiplies the old
    // values.
    return *this = *this * N;
}

template <class T>
Matrix3<T> Matrix3<T>::operator*(Matrix3 const& N) const
{
    // Column c of M·N is M times column c of N.
    return Matrix3(*this * N.getColumn(0), *this * N.getColumn(1), *this * N.getColumn(2));
}

template <class T>
Vector3<T> Matrix3<T>::operator*(Vector3<T> const& v) const
{
    // Row r of the result is the sum over c of m[c][r]·v[c].
    return Vector3<T>(m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                      m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z);
}

template <class T>
Matrix3<T>& Matrix3<T>::operator*=(T const& s)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c][r] *= s;
    return *this;
}

template <class T>
Matrix3<T> Matrix3<T>::operator*(T const& s) const
{
    return Matrix3(*this) *= s;
}

template <class T>
Matrix3<T>& Matrix3<T>::operator/=(T const& s)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c][r] /= s;
    return *this;
}

template <class T>
Matrix3<T> Matrix3<T>::operator/(T const& s) const
{
    return Matrix3(*this) /= s;
}

template <class T>
T Matrix3<T>::getTrace() const
{
    return m[0][0] + m[1][1] + m[2][2];
}

template <class T>
T Matrix3<T>::getAngle() const
{
    return Quaternion<T>(*this).getAngle();
}

template <class T>
Vector3<T> Matrix3<T>::getAxis() const
{
    return Quaternion<T>(*this).getAxis();
}

template <class T>
Matrix3<T> operator*(T const& s, Matrix3<T> const& M)
{
    // Scalar multiplication commutes, so the left form forwards to M * s.
    return M * s;
}

Matrix3<float> operator*(double const& s, Matrix3<float> const& M)
{
    // s is narrowed to float before scaling, so precision beyond float is lost.
    return M * static_cast<float>(s);
}

Matrix3<double> operator*(float const& s, Matrix3<double> const& M)
{
    return M * static_cast<double>(s);
}

template <class T>
std::ostream& operator<<(std::ostream& out, Matrix3<T> const& M)
{
    for (int r = 0; r < 3; ++r) {
        if (r > 0)
            out << std::endl;
        for (int c = 0; c < 3; ++c)
            out << M[c][r] << ' ';
    }
    return out;
}

template <class T>
std::istream& operator>>(std::istream& in, Matrix3<T>& M)
{
    T entries[9] = {};
    // Values are read in row order, so the row-order constructor below puts entry 3r + c at row r,
    // column c.
    for (T& entry : entries)
        in >> entry;
    // Only a complete read replaces the matrix, so bad input cannot leave it half-written.
    if (in)
        M = Matrix3<T>(entries[0], entries[1], entries[2], entries[3], entries[4], entries[5], entries[6], entries[7],
                       entries[8]);
    return in;
}

template class Matrix3<double>;
template class Matrix3<float>;

// Instantiating the class does not instantiate these free function templates, so each needs its
// own explicit instantiation.
template Matrix3<double> operator*(double const&, Matrix3<double> const&);
template Matrix3<float> operator*(float const&, Matrix3<float> const&);
template std::ostream& operator<<(std::ostream&, Matrix3<double> const&);
template std::ostream& operator<<(std::ostream&, Matrix3<float> const&);
template std::istream& operator>>(std::istream&, Matrix3<double>&);
template std::istream& operator>>(std::istream&, Matrix3<float>&);

} // namespace mathora
