#pragma once

#include <iosfwd>

#include <mathora/MathoraExport.h>
#include <mathora/Tolerance.h>

namespace mathora {

// Forward declarations carry the export attribute as well: clang takes a class template's visibility
// from its first declaration, and without it the explicit instantiations would stay hidden.
template <class T>
class MATHORA_EXPORT Matrix3;
template <class T>
class MATHORA_EXPORT Quaternion;

// A 3-vector of T (double or float), copied by value.
//
// A Vector3 may also stand for a rotation by its Cayley rotation vector: the vector of
// length 2·tan(θ/2) along the rotation axis, θ being the rotation angle. A half turn has
// an infinite rotation vector.
//
// Every member operation is virtual and their order is fixed: the layout of the class is
// part of the library's interface. Comparisons use ε = Tolerance<T>::EPSILON.
template <class T>
class MATHORA_EXPORT Vector3
{
protected:
    T data_[3];

public:
    // Aliases of components 0, 1 and 2 of this object's own storage.
    T& x;
    T& y;
    T& z;

    // The zero vector.
    Vector3();
    Vector3(T x0, T y0, T z0);
    // Three values p[0..2].
    explicit Vector3(T const* p);
    Vector3(Vector3 const& other);
    // The rotation vector of q's rotation: 2·(q1, q2, q3)/q4 (q need not be a unit
    // quaternion; a half turn, q4 = 0, gives infinities or NaN).
    explicit Vector3(Quaternion<T> const& q);
    // The rotation vector of the rotation matrix R: (R − Rᵀ) read off and scaled by
    // 2/(trace + 1). A half turn (trace −1) gives infinities or NaN.
    explicit Vector3(Matrix3<T> const& R);
    // The rotation vector of a rotation by angle about axis (any non-zero length).
    Vector3(Vector3 const& axis, T angle);

    virtual ~Vector3();

    // Copy the three components from / to p[0..2].
    virtual void set(T const* p);
    virtual void get(T* p) const;

    virtual T dot(Vector3 const& w) const;
    virtual Vector3 cross(Vector3 const& w) const;
    // The matrix v·wᵀ: entry (i, j) is v[i]·w[j].
    virtual Matrix3<T> outer(Vector3 const& w) const;
    // The skew matrix [v]×, so that crossMatrix() * w == cross(w).
    virtual Matrix3<T> crossMatrix() const;
    virtual T getNorm() const;
    // Divides by the norm; a zero vector becomes NaN.
    virtual Vector3& normalize();

    // Copies the three components; x, y and z stay bound to this object.
    virtual Vector3& operator=(Vector3 const& other);
    // Component i, with i clamped into [0, 2].
    virtual T const& operator[](int i) const;
    virtual T& operator[](int i);

    // True when every component differs from w's by at most tolerance (NaN never matches).
    virtual bool compare(Vector3 const& w, T const& tolerance) const;
    // compare with tolerance ε, and its negation.
    virtual bool operator==(Vector3 const& w) const;
    virtual bool operator!=(Vector3 const& w) const;

    virtual Vector3& operator+=(Vector3 const& w);
    virtual Vector3 operator+(Vector3 const& w) const;
    virtual Vector3 operator-() const;
    virtual Vector3& operator-=(Vector3 const& w);
    virtual Vector3 operator-(Vector3 const& w) const;
    // The row vector vᵀ·M: component i is the dot product of v with column i of M.
    virtual Vector3 operator*(Matrix3<T> const& M) const;
    // Takes this vector as a rotation vector and returns w rotated by it.
    virtual Vector3 operator*(Vector3 const& w) const;
    virtual Vector3& operator*=(T const& s);
    virtual Vector3 operator*(T const& s) const;
    virtual Vector3& operator/=(T const& s);
    virtual Vector3 operator/(T const& s) const;

    // v becomes vᵀ·M.
    Vector3& operator*=(Matrix3<T> const& M);
    // A copy divided by the norm (NaN for the zero vector).
    Vector3 getUnit() const;
    // True when all three components are within ε of zero.
    bool isZero() const;
    // The rotation angle of this rotation vector, 2·atan(|v|/2), in [0, π].
    T getAngle() const;
    // The rotation vector of the same axis and half the angle (zero stays zero).
    Vector3 getSqrtRotation() const;
};

// Scalar on the left: the same as on the right.
template <class T>
MATHORA_EXPORT Vector3<T> operator*(T const& s, Vector3<T> const& v);
// Mixed precision: the scalar is converted to the vector's type first.
MATHORA_EXPORT Vector3<float> operator*(double const& s, Vector3<float> const& v);
MATHORA_EXPORT Vector3<double> operator*(float const& s, Vector3<double> const& v);

// Writes "x y z" in the stream's own number format, without a trailing space or newline.
template <class T>
MATHORA_EXPORT std::ostream& operator<<(std::ostream& out, Vector3<T> const& v);
// Reads three whitespace-separated numbers into x, y, z. On a failed read the stream's
// fail state is set and v keeps its old value.
template <class T>
MATHORA_EXPORT std::istream& operator>>(std::istream& in, Vector3<T>& v);

// The angle a brought into [−π, π]. Angles within ε of zero become 0, and an angle that
// lands within ε of π comes out as +π (so both π and −π give +π).
template <class T>
MATHORA_EXPORT T normalizeAngle(T const& a);

extern template class Vector3<double>;
extern template class Vector3<float>;

} // namespace mathora

#include <mathora/Matrix3.h>
#include <mathora/Quaternion.h>
