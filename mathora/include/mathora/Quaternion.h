#pragma once

#include <iosfwd>

#include <mathora/MathoraExport.h>
#include <mathora/Tolerance.h>
#include <mathora/Vector3.h>
#include <mathora/Matrix3.h>

namespace mathora {

// A quaternion of T (double or float) standing for a rotation, copied by value.
//
// The vector part comes first and the scalar part last: the rotation by θ about the unit
// axis a is (sin(θ/2)·a, cos(θ/2)). Products follow Hamilton's rule, and
// Matrix3(p·q) = Matrix3(p)·Matrix3(q), so p·q applies q first. Every member operation is
// virtual and their order is fixed: the layout of the class is part of the library's
// interface. Comparisons use ε = Tolerance<T>::EPSILON.
template <class T>
class MATHORA_EXPORT Quaternion
{
protected:
    T data_[4];

public:
    // Aliases of components 0, 1, 2 (vector part) and 3 (scalar part) of this object.
    T& q1;
    T& q2;
    T& q3;
    T& q4;

    // The identity rotation (0, 0, 0, 1).
    Quaternion();
    Quaternion(T a1, T a2, T a3, T a4);
    explicit Quaternion(T const (&p)[4]);
    Quaternion(Quaternion const& other);
    // The unit quaternion of a rotation matrix, scalar part never negative (see set).
    explicit Quaternion(Matrix3<T> const& M);
    // The unit quaternion of a Cayley rotation vector; its scalar part is positive.
    explicit Quaternion(Vector3<T> const& rotationVector);
    // The rotation by angle (normalised into [−π, π]) about axis; a zero axis or an angle
    // within ε of zero gives the identity.
    Quaternion(Vector3<T> axis, T angle);

    virtual ~Quaternion();

    // Copy four components from p[0..3].
    virtual void set(T const* p);
    // The unit quaternion of rotation matrix M, its scalar part made non-negative.
    virtual void set(Matrix3<T> const& M);
    virtual void get(T* p) const;
    // normalizeAngle(2·acos(q4)), computed in double precision; |q4| > 1 gives NaN.
    virtual T getAngle() const;
    // The unit vector along (q1, q2, q3); NaN for the identity.
    virtual Vector3<T> getAxis() const;
    virtual T getNorm() const;
    // Scales to unit norm; a zero quaternion becomes NaN.
    virtual Quaternion& normalize();
    // The norm lies within ε of 1.
    virtual bool isUnit() const;
    // The rotation about the same axis by half the angle.
    virtual Quaternion getSqrtRotation() const;
    // Half of the rotation from this one to p: (*this)·h·h equals p up to sign.
    virtual Quaternion getSqrtRotationTowards(Quaternion const& p) const;

    // Copies the four components; q1..q4 stay bound to this object.
    virtual Quaternion& operator=(Quaternion const& other);
    // Component i, with i clamped into [0, 3].
    virtual T const& operator[](int i) const;
    virtual T& operator[](int i);

    // True when p equals this quaternion or its negation (the same rotation) within
    // tolerance.
    virtual bool compareRotations(Quaternion const& p, T tolerance) const;
    // True when every component differs from p's by at most tolerance (NaN never matches).
    virtual bool compare(Quaternion const& p, T const& tolerance) const;
    // compare with tolerance ε, and its negation.
    virtual bool operator==(Quaternion const& p) const;
    virtual bool operator!=(Quaternion const& p) const;

    // The conjugate (−q1, −q2, −q3, q4); the inverse rotation of a unit quaternion.
    virtual Quaternion inv() const;
    // q becomes q·p.
    virtual Quaternion& operator*=(Quaternion const& p);
    virtual Quaternion operator*(Quaternion const& p) const;
    // Multiplies the rotation angle by s (angle normalised into [−π, π]); a quaternion
    // with a vector part within ε of zero is left unchanged.
    virtual Quaternion& scaleAngle(T const& s);
    // The rotation about the same axis by s times the angle; a vector part within ε of
    // zero gives (0, 0, 0, q4).
    virtual Quaternion getScaledAngleRotation(T const& s) const;
    // v rotated by this quaternion: Matrix3(*this)·v.
    virtual Vector3<T> operator*(Vector3<T> const& v) const;
};

// Writes "q1 q2 q3 q4" in the stream's own number format, without a trailing space or
// newline.
template <class T>
MATHORA_EXPORT std::ostream& operator<<(std::ostream& out, Quaternion<T> const& q);
// Reads four whitespace-separated numbers into q1..q4. On a failed read the stream's
// fail state is set and q keeps its old value.
template <class T>
MATHORA_EXPORT std::istream& operator>>(std::istream& in, Quaternion<T>& q);

extern template class Quaternion<double>;
extern template class Quaternion<float>;

} // namespace mathora
