/*
 * Three-component double vector for the biarc code, with dot product, length, in-place
 * normalization, reflection across a direction and the arithmetic operators the biarc formulas
 * use.
 */
#include <orvista/BiarcVector3.h>

#include <cmath>

namespace biarc {

Vector3::Vector3(double x, double y, double z) : x(x), y(y), z(z) {}

double Vector3::dot(Vector3 const& w) const
{
    return x * w.x + y * w.y + z * w.z;
}

double Vector3::norm() const
{
    return std::sqrt(norm2());
}

double Vector3::norm2() const
{
    return dot(*this);
}

// A zero vector divides 0 by 0 and becomes NaN in every component.
void Vector3::normalize()
{
    *this /= norm();
}

Vector3 Vector3::reflect(Vector3 const& d) const
{
    // Mirrors this vector across the line of d, keeping the part along d and negating the rest:
    // (1,1,0) mirrored across (1,0,0) gives (2,0,0) - (1,1,0) = (1,-1,0).
    return d * (2.0 * dot(d) / d.dot(d)) - *this;
}

Vector3& Vector3::operator+=(Vector3 const& w)
{
    x += w.x;
    y += w.y;
    z += w.z;
    return *this;
}

Vector3& Vector3::operator/=(double s)
{
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

Vector3 operator+(Vector3 const& a, Vector3 const& b)
{
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}

Vector3 operator-(Vector3 const& a, Vector3 const& b)
{
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}

Vector3 operator*(Vector3 const& v, double s)
{
    return Vector3(v.x * s, v.y * s, v.z * s);
}

Vector3 operator*(double s, Vector3 const& v)
{
    return v * s;
}

Vector3 operator/(Vector3 const& v, double s)
{
    return Vector3(v.x / s, v.y / s, v.z / s);
}

} // namespace biarc
