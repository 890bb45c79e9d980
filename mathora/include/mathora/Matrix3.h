#pragma once

#include <iosfwd>

#include <mathora/MathoraExport.h>
#include <mathora/Tolerance.h>
#include <mathora/Vector3.h>

namespace mathora {

// A 3×3 matrix of T (double or float), copied by value.
//
// Storage is column-major: m[c] is column c and m[c][r] the entry in row r, column c.
// Everything that reads or writes "nine values in storage order" goes column after
// column. Every member operation is virtual and their order is fixed: the layout of the
// class is part of the library's interface. Comparisons use ε = Tolerance<T>::EPSILON.
template <class T>
class MATHORA_EXPORT Matrix3
{
protected:
    T m[3][3];

public:
    // For stored position [i][j] of the inverse, the (array, element) pairs (a,b), (c,d),
    // (e,f), (g,h) such that the adjugate entry there is m[a][b]·m[c][d] − m[e][f]·m[g][h].
    static constexpr int ADJUGATE_INDICES[3][3][4][2] = {
        {{{1, 1}, {2, 2}, {2, 1}, {1, 2}}, {{2, 1}, {0, 2}, {0, 1}, {2, 2}}, {{0, 1}, {1, 2}, {1, 1}, {0, 2}}},
        {{{2, 0}, {1, 2}, {1, 0}, {2, 2}}, {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, {{1, 0}, {0, 2}, {0, 0}, {1, 2}}},
        {{{1, 0}, {2, 1}, {2, 0}, {1, 1}}, {{2, 0}, {0, 1}, {0, 0}, {2, 1}}, {{0, 0}, {1, 1}, {1, 0}, {0, 1}}}};

    // The zero matrix, or the identity when identity is true.
    explicit Matrix3(bool identity = false);
    // Nine values in storage order (column after column).
    explicit Matrix3(T const* p);
    explicit Matrix3(T const (&p)[3][3]);
    Matrix3(Matrix3 const& other);
    // The three columns.
    Matrix3(Vector3<T> const& c0, Vector3<T> const& c1, Vector3<T> const& c2);
    // Nine entries in row order: argument 3r + c is the entry in row r, column c.
    Matrix3(T a00, T a01, T a02, T a10, T a11, T a12, T a20, T a21, T a22);
    // The rotation matrix of q (q is not normalised first).
    explicit Matrix3(Quaternion<T> const& q);
    // The rotation matrix of a Cayley rotation vector; an infinite or NaN vector (a half
    // turn) gives diag(−1, −1, −1).
    explicit Matrix3(Vector3<T> const& rotationVector);
    // The rotation by angle about axis (any non-zero length), by Rodrigues' formula.
    Matrix3(Vector3<T> axis, T angle);

    // All entries 0; then, if identity, the diagonal 1.
    virtual void initialize(bool identity);
    virtual ~Matrix3();

    // Copy nine values in storage order (p[c][r] is row r, column c) from / to p.
    virtual void set(T const (*p)[3]);
    virtual void set(Vector3<T> const& c0, Vector3<T> const& c1, Vector3<T> const& c2);
    virtual void get(T (*p)[3]) const;
    // Copy columns 0, 1, 2 to p0, p1, p2.
    virtual void get(T* p0, T* p1, T* p2) const;
    // Column i, with i clamped into [0, 2].
    virtual void setColumn(int i, Vector3<T> const& v);
    virtual void getColumn(int i, T* const& p) const;
    virtual Vector3<T> getColumn(int i) const;

    virtual Matrix3& transpose();
    virtual Matrix3 getTranspose() const;
    // Replaces the matrix by its inverse when det() > ε. A determinant at most ε, the
    // negative ones included, gives the zero matrix; NaN entries stay NaN.
    virtual Matrix3& invert();
    virtual Matrix3 getInverse() const;
    virtual T det() const;
    // M·Mᵀ equals the identity within ε; the sign of the determinant is not examined.
    virtual bool isOrthogonal() const;

    virtual Matrix3& operator=(Matrix3 const& other);
    // Pointer to column i (i clamped into [0, 2]): m[i][j] is row j, column i.
    virtual T const* operator[](int i) const;
    virtual T* operator[](int i);

    // True when every entry differs from N's by at most tolerance (NaN never matches).
    virtual bool compare(Matrix3 const& N, T const& tolerance) const;
    // compare with tolerance ε, and its negation.
    virtual bool operator==(Matrix3 const& N) const;
    virtual bool operator!=(Matrix3 const& N) const;

    virtual Matrix3& operator+=(Matrix3 const& N);
    virtual Matrix3 operator+(Matrix3 const& N) const;
    virtual Matrix3 operator-() const;
    virtual Matrix3& operator-=(Matrix3 const& N);
    virtual Matrix3 operator-(Matrix3 const& N) const;
    // M becomes M·N.
    virtual Matrix3& operator*=(Matrix3 const& N);
    virtual Matrix3 operator*(Matrix3 const& N) const;
    // The column vector M·v.
    virtual Vector3<T> operator*(Vector3<T> const& v) const;
    virtual Matrix3& operator*=(T const& s);
    virtual Matrix3 operator*(T const& s) const;
    virtual Matrix3& operator/=(T const& s);
    virtual Matrix3 operator/(T const& s) const;

    T getTrace() const;
    // Angle (in [0, π]) and unit axis of this rotation matrix, through its quaternion.
    // The identity has no axis (NaN).
    T getAngle() const;
    Vector3<T> getAxis() const;
};

// Scalar on the left: the same as on the right.
template <class T>
MATHORA_EXPORT Matrix3<T> operator*(T const& s, Matrix3<T> const& M);
// Mixed precision: the scalar is converted to the matrix's type first.
MATHORA_EXPORT Matrix3<float> operator*(double const& s, Matrix3<float> const& M);
MATHORA_EXPORT Matrix3<double> operator*(float const& s, Matrix3<double> const& M);

// Writes the three rows in the stream's own number format, each entry followed by one
// space; rows 0 and 1 end with std::endl, row 2 ends without a newline.
template <class T>
MATHORA_EXPORT std::ostream& operator<<(std::ostream& out, Matrix3<T> const& M);
// Reads nine whitespace-separated numbers in row order. On a failed read the stream's
// fail state is set and M keeps its old value.
template <class T>
MATHORA_EXPORT std::istream& operator>>(std::istream& in, Matrix3<T>& M);

extern template class Matrix3<double>;
extern template class Matrix3<float>;

} // namespace mathora

#include <mathora/Quaternion.h>
