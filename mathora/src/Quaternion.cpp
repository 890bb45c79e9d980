#include <mathora/Quaternion.h>

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace mathora {

namespace {

int clampIndex(int i)
{
    return std::min(std::max(i, 0), 3);
}

// A threshold well away from zero, so that the square root chosen in Quaternion::set
// never divides by a small number.
constexpr double BRANCH_THRESHOLD = 0.5;

template <class T>
bool isLargeEnough(T t)
{
    return t >= T(BRANCH_THRESHOLD) || t <= T(-BRANCH_THRESHOLD);
}

} // namespace

template <class T>
Quaternion<T>::Quaternion() : Quaternion(0, 0, 0, 1)
{
}

template <class T>
Quaternion<T>::Quaternion(T a1, T a2, T a3, T a4)
    : data_{a1, a2, a3, a4}, q1(data_[0]), q2(data_[1]), q3(data_[2]), q4(data_[3])
{
}

template <class T>
Quaternion<T>::Quaternion(T const (&p)[4]) : Quaternion(p[0], p[1], p[2], p[3])
{
}

template <class T>
Quaternion<T>::Quaternion(Quaternion const& other) : Quaternion(other.q1, other.q2, other.q3, other.q4)
{
}

template <class T>
Quaternion<T>::Quaternion(Matrix3<T> const& M) : Quaternion()
{
    Quaternion::set(M);
}

template <class T>
Quaternion<T>::Quaternion(Vector3<T> const& rotationVector) : Quaternion()
{
    // |v| = 2·tan(θ/2), so 1/(|v|²/4 + 1) = cos²(θ/2).
    q4 = std::sqrt(1 / (rotationVector.dot(rotationVector) * T(0.25) + 1));
    Vector3<T> const vectorPart = rotationVector * T(0.5) * q4;
    vectorPart.get(data_);
}

template <class T>
Quaternion<T>::Quaternion(Vector3<T> axis, T angle) : Quaternion()
{
    T const halfAngle = normalizeAngle(angle) * T(0.5);
    if (axis.isZero() || isEpsilonZero(halfAngle))
        return;
    axis.normalize();
    T const s = std::sin(halfAngle);
    (axis * s).get(data_);
    q4 = std::sqrt(1 - s * s);
}

template <class T>
Quaternion<T>::~Quaternion() = default;

template <class T>
void Quaternion<T>::set(T const* p)
{
    std::copy(p, p + 4, data_);
}

template <class T>
void Quaternion<T>::set(Matrix3<T> const& M)
{
    // e(r, c) is the entry in row r, column c.
    auto e = [&M](int r, int c) { return M[c][r]; };
    // Take the square root of the largest-enough of the four candidates for 4·qᵢ², then
    // read the other components off the symmetric and skew parts of M.
    T t = e(0, 0) + 1 + e(1, 1) + e(2, 2);
    if (isLargeEnough(t)) {
        q4 = std::sqrt(t) * T(0.5);
        T const f = T(0.25) / q4;
        q1 = (e(2, 1) - e(1, 2)) * f;
        q2 = (e(0, 2) - e(2, 0)) * f;
        q3 = (e(1, 0) - e(0, 1)) * f;
    } else if (isLargeEnough(t = e(0, 0) + 1 - e(1, 1) - e(2, 2))) {
        q1 = std::sqrt(t) * T(0.5);
        T const f = T(0.25) / q1;
        q2 = (e(0, 1) + e(1, 0)) * f;
        q3 = (e(0, 2) + e(2, 0)) * f;
        q4 = (e(2, 1) - e(1, 2)) * f;
    } else if (isLargeEnough(t = 1 - e(0, 0) + e(1, 1) - e(2, 2))) {
        q2 = std::sqrt(t) * T(0.5);
        T const f = T(0.25) / q2;
        q1 = (e(1, 0) + e(0, 1)) * f;
        q3 = (e(1, 2) + e(2, 1)) * f;
        q4 = (e(0, 2) - e(2, 0)) * f;
    } else {
        q3 = std::sqrt(1 - e(0, 0) - e(1, 1) + e(2, 2)) * T(0.5);
        T const f = T(0.25) / q3;
        q1 = (e(2, 0) + e(0, 2)) * f;
        q2 = (e(2, 1) + e(1, 2)) * f;
        q4 = (e(1, 0) - e(0, 1)) * f;
    }
    // q and −q are the same rotation; keep the one with a non-negative scalar part.
    if (q4 < 0) {
        for (T& component : data_)
            component = -component;
    }
}

template <class T>
void Quaternion<T>::get(T* p) const
{
    std::copy(data_, data_ + 4, p);
}

template <class T>
T Quaternion<T>::getAngle() const
{
    return static_cast<T>(normalizeAngle(2 * std::acos(static_cast<double>(q4))));
}

template <class T>
Vector3<T> Quaternion<T>::getAxis() const
{
    return Vector3<T>(q1, q2, q3).getUnit();
}

template <class T>
T Quaternion<T>::getNorm() const
{
    return std::sqrt(q1 * q1 + q2 * q2 + q3 * q3 + q4 * q4);
}

template <class T>
Quaternion<T>& Quaternion<T>::normalize()
{
    T const factor = 1 / getNorm();
    for (T& component : data_)
        component *= factor;
    return *this;
}

template <class T>
bool Quaternion<T>::isUnit() const
{
    return isEpsilonEqual(getNorm(), T(1), Tolerance<T>::EPSILON);
}

template <class T>
Quaternion<T> Quaternion<T>::getSqrtRotation() const
{
    if (isEpsilonZero(q4)) {
        // A half turn: the quarter turn about the same axis.
        T const k = T(0.7071067811865476);
        return Quaternion(q1 * k, q2 * k, q3 * k, k);
    }
    if (isEpsilonZero(q1) && isEpsilonZero(q2) && isEpsilonZero(q3))
        return *this;
    // Half-angle formulas: cos(θ/4) from cos(θ/2), and the vector part rescaled from
    // sin(θ/2) = 2·sin(θ/4)·cos(θ/4).
    T const w = q4 >= 0 ? std::sqrt((q4 + 1) / 2) : std::sqrt((1 - q4) / 2);
    T const f = T(0.5) / w;
    return Quaternion(q1 * f, q2 * f, q3 * f, q4 >= 0 ? w : -w);
}

template <class T>
Quaternion<T> Quaternion<T>::getSqrtRotationTowards(Quaternion const& p) const
{
    return (inv() * p).getSqrtRotation();
}

// q1 to q4 stay what they are: references to this object's own components.
template <class T>
// cppcheck-suppress operatorEqVarError
Quaternion<T>& Quaternion<T>::operator=(Quaternion const& other)
{
    // std::copy onto its own source is undefined.
    if (this != &other)
        std::copy(other.data_, other.data_ + 4, data_);
    return *this;
}

template <class T>
T const& Quaternion<T>::operator[](int i) const
{
    return data_[clampIndex(i)];
}

template <class T>
T& Quaternion<T>::operator[](int i)
{
    return data_[clampIndex(i)];
}

template <class T>
bool Quaternion<T>::compareRotations(Quaternion const& p, T tolerance) const
{
    Quaternion const negated(-q1, -q2, -q3, -q4);
    return compare(p, tolerance) || negated.compare(p, tolerance);
}

template <class T>
bool Quaternion<T>::compare(Quaternion const& p, T const& tolerance) const
{
    for (int i = 0; i < 4; ++i)
        if (!isEpsilonEqual(data_[i], p.data_[i], tolerance))
            return false;
    return true;
}

template <class T>
bool Quaternion<T>::operator==(Quaternion const& p) const
{
    return compare(p, Tolerance<T>::EPSILON);
}

template <class T>
bool Quaternion<T>::operator!=(Quaternion const& p) const
{
    return !(*this == p);
}

template <class T>
Quaternion<T> Quaternion<T>::inv() const
{
    return Quaternion(-q1, -q2, -q3, q4);
}

template <class T>
Quaternion<T>& Quaternion<T>::operator*=(Quaternion const& p)
{
    // Hamilton product with the scalar last: vector part a4·b + b4·a + a × b, scalar part
    // a4·b4 − a·b. All four results are formed before any is stored.
    T const product[4] = {
        q2 * p.q3 + (q4 * p.q1 + q1 * p.q4) - q3 * p.q2, q3 * p.q1 + (q2 * p.q4 + (q4 * p.q2 - q1 * p.q3)),
        q3 * p.q4 + (q4 * p.q3 + q1 * p.q2 - q2 * p.q1), q4 * p.q4 - q1 * p.q1 - q2 * p.q2 - q3 * p.q3};
    set(product);
    return *this;
}

template <class T>
Quaternion<T> Quaternion<T>::operator*(Quaternion const& p) const
{
    return Quaternion(*this) *= p;
}

template <class T>
Quaternion<T>& Quaternion<T>::scaleAngle(T const& s)
{
    if (isEpsilonZero(q1) && isEpsilonZero(q2) && isEpsilonZero(q3))
        return *this;
    return *this = Quaternion(getAxis(), normalizeAngle(getAngle() * s));
}

template <class T>
Quaternion<T> Quaternion<T>::getScaledAngleRotation(T const& s) const
{
    if (isEpsilonZero(q1) && isEpsilonZero(q2) && isEpsilonZero(q3))
        return Quaternion(0, 0, 0, q4);
    return Quaternion(getAxis(), getAngle() * s);
}

template <class T>
Vector3<T> Quaternion<T>::operator*(Vector3<T> const& v) const
{
    return Matrix3<T>(*this) * v;
}

template <class T>
std::ostream& operator<<(std::ostream& out, Quaternion<T> const& q)
{
    return out << q.q1 << ' ' << q.q2 << ' ' << q.q3 << ' ' << q.q4;
}

template <class T>
std::istream& operator>>(std::istream& in, Quaternion<T>& q)
{
    T components[4] = {};
    // Only a complete read replaces the quaternion, so bad input cannot leave it half-written.
    if (in >> components[0] >> components[1] >> components[2] >> components[3])
        q.set(components);
    return in;
}

template class Quaternion<double>;
template class Quaternion<float>;

template std::ostream& operator<<(std::ostream&, Quaternion<double> const&);
template std::ostream& operator<<(std::ostream&, Quaternion<float> const&);
template std::istream& operator>>(std::istream&, Quaternion<double>&);
template std::istream& operator>>(std::istream&, Quaternion<float>&);

} // namespace mathora
