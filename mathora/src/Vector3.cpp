/*
 * Stores a three-component vector in the array data_, with the reference members x, y and z bound
 * to its entries, and provides indexed access, comparison, arithmetic and the dot, cross and outer
 * products. Rotations are also held as vectors of length 2·tan(θ/2) along the unit axis:
 * constructors build them from a quaternion, a rotation matrix or an axis and angle, and getAngle
 * and getSqrtRotation read and halve them. Copying and assignment move only data_, so each
 * object's references keep pointing at its own storage. Members are compiled for float and double,
 * with scalar products that mix the two precisions.
 */
#include <mathora/Vector3.h>

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace mathora {

namespace {

// Out-of-range indices go to the nearest end: −4 reads entry 0 and 7 reads entry 2.
int clampIndex(int i)
{
    return std::min(std::max(i, 0), 2);
}

} // namespace

template <class T>
Vector3<T>::Vector3() : data_{0, 0, 0}, x(data_[0]), y(data_[1]), z(data_[2])
{
}

template <class T>
Vector3<T>::Vector3(T x0, T y0, T z0) : data_{x0, y0, z0}, x(data_[0]), y(data_[1]), z(data_[2])
{
}

// p must point to at least three readable values.
template <class T>
Vector3<T>::Vector3(T const* p) : data_{p[0], p[1], p[2]}, x(data_[0]), y(data_[1]), z(data_[2])
{
}

// x, y and z are bound to this object's data_, never to other's, so the copy stays independent of
// its source.
template <class T>
Vector3<T>::Vector3(Vector3 const& other)
    : data_{other.data_[0], other.data_[1], other.data_[2]}, x(data_[0]), y(data_[1]), z(data_[2])
{
}

// For a unit q = (sin(θ/2)·a, cos(θ/2)) this is 2·tan(θ/2)·a. For example, a quarter turn about z,
// (0, 0, 0.7071, 0.7071), gives (0, 0, 2).
template <class T>
Vector3<T>::Vector3(Quaternion<T> const& q)
    : data_{2 * q.q1 / q.q4, 2 * q.q2 / q.q4, 2 * q.q3 / q.q4}, x(data_[0]), y(data_[1]), z(data_[2])
{
}

template <class T>
Vector3<T>::Vector3(Matrix3<T> const& R) : Vector3()
{
    // The skew part R − Rᵀ carries 2·sin θ·axis; 2/(trace + 1) = 1/(1 + cos θ) turns that
    // into 2·tan(θ/2)·axis.
    Matrix3<T> const A = R - R.getTranspose();
    // The trace of a rotation is 1 + 2·cos θ, so trace + 1 = 2·(1 + cos θ).
    T const f = 2 / (R.getTrace() + 1);
    // A[c][r] is the entry in row r, column c.
    x = A[1][2] * f;
    // These are R(2,1) − R(1,2), R(0,2) − R(2,0) and R(1,0) − R(0,1), the three independent
    // entries of the skew part.
    y = A[2][0] * f;
    z = A[0][1] * f;
}

// The axis is divided by its length first, so (0, 3, 4) with angle π/2 becomes (0, 0.6, 0.8)·2 =
// (0, 1.2, 1.6).
template <class T>
Vector3<T>::Vector3(Vector3 const& axis, T angle) : Vector3(axis)
{
    *this /= Vector3::getNorm();
    *this *= 2 * std::tan(angle / 2);
}

template <class T>
Vector3<T>::~Vector3() = default;

template <class T>
void Vector3<T>::set(T const* p)
{
    std::copy(p, p + 3, data_);
}

template <class T>
void Vector3<T>::get(T* p) const
{
    std::copy(data_, data_ + 3, p);
}

template <class T>
T Vector3<T>::dot(Vector3 const& w) const
{
    return x * w.x + y * w.y + z * w.z;
}

template <class T>
Vector3<T> Vector3<T>::cross(Vector3 const& w) const
{
    // Right-handed: (1, 0, 0) × (0, 1, 0) = (0, 0, 1).
    return Vector3(y * w.z - z * w.y, z * w.x - x * w.z, x * w.y - y * w.x);
}

template <class T>
Matrix3<T> Vector3<T>::outer(Vector3 const& w) const
{
    // Column c is this vector times w[c], so the entry in row r, column c is this[r]·w[c].
    return Matrix3<T>(*this * w.x, *this * w.y, *this * w.z);
}

template <class T>
Matrix3<T> Vector3<T>::crossMatrix() const
{
    // The arguments are in row order, giving the matrix whose product with w equals this × w.
    return Matrix3<T>(0, -z, y, z, 0, -x, -y, x, 0);
}

template <class T>
T Vector3<T>::getNorm() const
{
    return std::sqrt(dot(*this));
}

template <class T>
Vector3<T>& Vector3<T>::normalize()
{
    // A zero vector divides 0 by 0, and its components come out as NaN.
    return *this /= getNorm();
}

// x, y and z stay what they are: references to this object's own components.
template <class T>
// cppcheck-suppress operatorEqVarError
Vector3<T>& Vector3<T>::operator=(Vector3 const& other)
{
    // std::copy onto its own source is undefined.
    if (this != &other)
        std::copy(other.data_, other.data_ + 3, data_);
    return *this;
}

template <class T>
T const& Vector3<T>::operator[](int i) const
{
    return data_[clampIndex(i)];
}

template <class T>
T& Vector3<T>::operator[](int i)
{
    return data_[clampIndex(i)];
}

template <class T>
bool Vector3<T>::compare(Vector3 const& w, T const& tolerance) const
{
    // Each component is checked on its own, so the tolerance applies per axis, not to the distance
    // between the vectors.
    return isEpsilonEqual(x, w.x, tolerance) && isEpsilonEqual(y, w.y, tolerance) && isEpsilonEqual(z, w.z, tolerance);
}

template <class T>
bool Vector3<T>::operator==(Vector3 const& w) const
{
    return compare(w, Tolerance<T>::EPSILON);
}

template <class T>
bool Vector3<T>::operator!=(Vector3 const& w) const
{
    return !(*this == w);
}

template <class T>
Vector3<T>& Vector3<T>::operator+=(Vector3 const& w)
{
    x += w.x;
    y += w.y;
    z += w.z;
    return *this;
}

template <class T>
Vector3<T> Vector3<T>::operator+(Vector3 const& w) const
{
    return Vector3(*this) += w;
}

template <class T>
Vector3<T> Vector3<T>::operator-() const
{
    return Vector3(-x, -y, -z);
}

template <class T>
Vector3<T>& Vector3<T>::operator-=(Vector3 const& w)
{
    x -= w.x;
    y -= w.y;
    z -= w.z;
    return *this;
}

template <class T>
Vector3<T> Vector3<T>::operator-(Vector3 const& w) const
{
    return Vector3(*this) -= w;
}

template <class T>
Vector3<T> Vector3<T>::operator*(Matrix3<T> const& M) const
{
    // The vector acts as a row: component c is its dot product with column c of M.
    return Vector3(dot(M.getColumn(0)), dot(M.getColumn(1)), dot(M.getColumn(2)));
}

template <class T>
Vector3<T> Vector3<T>::operator*(Vector3 const& w) const
{
    return Matrix3<T>(*this) * w;
}

template <class T>
Vector3<T>& Vector3<T>::operator*=(T const& s)
{
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

template <class T>
Vector3<T> Vector3<T>::operator*(T const& s) const
{
    return Vector3(*this) *= s;
}

template <class T>
Vector3<T>& Vector3<T>::operator/=(T const& s)
{
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

template <class T>
Vector3<T> Vector3<T>::operator/(T const& s) const
{
    return Vector3(*this) /= s;
}

template <class T>
Vector3<T>& Vector3<T>::operator*=(Matrix3<T> const& M)
{
    // operator* reads all three old components before anything is stored.
    return *this = *this * M;
}

template <class T>
Vector3<T> Vector3<T>::getUnit() const
{
    return Vector3(*this).normalize();
}

template <class T>
bool Vector3<T>::isZero() const
{
    // Tests each component against the tolerance, not the norm.
    return isEpsilonZero(x) && isEpsilonZero(y) && isEpsilonZero(z);
}

template <class T>
T Vector3<T>::getAngle() const
{
    // Inverts |v| = 2·tan(θ/2): |v| = 2 gives 2·atan(1) = π/2, and the result is never negative.
    return 2 * std::atan(getNorm() / 2);
}

template <class T>
Vector3<T> Vector3<T>::getSqrtRotation() const
{
    if (isZero())
        return Vector3();
    // |v| = 2·tan(θ/2) = 2t; the half angle has 2·tan(θ/4) = 2t/(sqrt(t² + 1) + 1), which
    // is v·(sqrt(t² + 1) − 1)/t² with t² = n/4.
    T const n = dot(*this);
    // For v = (0, 0, 2), a quarter turn: n = 4 and the factor is √2 − 1, giving (0, 0, 0.828) =
    // 2·tan(π/8).
    return *this * ((std::sqrt(n / 4 + 1) - 1) * 4 / n);
}

template <class T>
Vector3<T> operator*(T const& s, Vector3<T> const& v)
{
    // A scalar on the left gives the same product as on the right.
    return v * s;
}

Vector3<float> operator*(double const& s, Vector3<float> const& v)
{
    // Mixed precision keeps the vector's type: the scalar is converted, and the vector is not
    // promoted.
    return v * static_cast<float>(s);
}

Vector3<double> operator*(float const& s, Vector3<double> const& v)
{
    return v * static_cast<double>(s);
}

template <class T>
std::ostream& operator<<(std::ostream& out, Vector3<T> const& v)
{
    // Components are separated by single spaces with no newline, the layout operator>> reads back.
    return out << v.x << ' ' << v.y << ' ' << v.z;
}

template <class T>
std::istream& operator>>(std::istream& in, Vector3<T>& v)
{
    // The locals start at zero, so nothing uninitialised is read if the stream stops early.
    T x = 0, y = 0, z = 0;
    // Only a complete read replaces the vector, so bad input cannot leave it half-written.
    if (in >> x >> y >> z)
        v = Vector3<T>(x, y, z);
    return in;
}

// Only these two element types have their members compiled here.
template class Vector3<double>;
template class Vector3<float>;

// The two mixed-precision operator* overloads above are plain functions and need no instantiation.
template Vector3<double> operator*(double const&, Vector3<double> const&);
template Vector3<float> operator*(float const&, Vector3<float> const&);
template std::ostream& operator<<(std::ostream&, Vector3<double> const&);
template std::ostream& operator<<(std::ostream&, Vector3<float> const&);
template std::istream& operator>>(std::istream&, Vector3<double>&);
template std::istream& operator>>(std::istream&, Vector3<float>&);

} // namespace mathora
