#pragma once

#include <orvista/OrvistaExport.h>

// The small point-and-curve layer the biarc curves are built on. It lives in its own namespace so
// that its plain vector never meets mathora::Vector3.
namespace biarc {

// A plain 3-vector of doubles with the handful of operations biarc curves need.
class ORVISTA_EXPORT Vector3
{
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // The zero vector.
    Vector3() = default;
    Vector3(double x, double y, double z);

    double dot(Vector3 const& w) const;
    double norm() const;
    // The squared length.
    double norm2() const;
    // Scales to unit length in place; a zero vector becomes NaN.
    void normalize();
    // The mirror image across the line spanned by d: 2·(v·d)/(d·d)·d − v. For a circular arc, the
    // tangent at one end mirrored across the chord is the tangent at the other end.
    Vector3 reflect(Vector3 const& d) const;

    Vector3& operator+=(Vector3 const& w);
    Vector3& operator/=(double s);
};

ORVISTA_EXPORT Vector3 operator+(Vector3 const& a, Vector3 const& b);
ORVISTA_EXPORT Vector3 operator-(Vector3 const& a, Vector3 const& b);
ORVISTA_EXPORT Vector3 operator*(Vector3 const& v, double s);
ORVISTA_EXPORT Vector3 operator*(double s, Vector3 const& v);
ORVISTA_EXPORT Vector3 operator/(Vector3 const& v, double s);

} // namespace biarc
