/*
 * Models one biarc of a curve: two arcs, each circular or straight, run from this node's point and
 * tangent to a mid point and mid tangent, then on to the point of the successor. The successor is
 * found by asking the curve for the node after this id. setMidPoint must come before
 * setMidTangent, which derives the two Bézier control points and then calls cache() to store radii
 * and arc lengths; collapseToPoint instead makes a zero-length biarc. Evaluation by arc length
 * first picks the arc. A straight arc is interpolated linearly; a circular one maps the length to
 * a chord fraction and evaluates a rational quadratic Bézier. Tangents inside an arc come from
 * mirroring a stored end tangent across a chord.
 */
#include <orvista/Biarc.h>

#include <orvista/BiarcVector3.h>
#include <orvista/Curve.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// Below this, 1 - cos^2 of the angle between chord and tangent counts as a straight segment.
constexpr double STRAIGHT_LIMIT = 1e-7;
// Below this, the projection of a point on the chord counts as the arc's start.
constexpr double START_LIMIT = 1e-7;

} // namespace

// Only the tangent is normalized; the mid values, controls, radii and lengths are filled later by
// setMidTangent or collapseToPoint.
template <class Vector>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): point, then tangent
Biarc<Vector>::Biarc(Vector const& p, Vector const& t) : point(p), tangent(t)
{
    tangent.normalize();
}

template <class Vector>
bool Biarc<Vector>::isValid() const
{
    return valid != 0;
}

template <class Vector>
Vector const& Biarc<Vector>::getPoint() const
{
    return point;
}

template <class Vector>
Vector const& Biarc<Vector>::getTangent() const
{
    return tangent;
}

template <class Vector>
void Biarc<Vector>::setTangent(Vector const& t)
{
    // Controls and lengths are not recomputed here, so setMidTangent has to run again after a
    // tangent change.
    tangent = t;
    tangent.normalize();
}

template <class Vector>
Vector const& Biarc<Vector>::getMidPoint() const
{
    return midPoint;
}

template <class Vector>
Vector const& Biarc<Vector>::getMidTangent() const
{
    return midTangent;
}

template <class Vector>
Vector const& Biarc<Vector>::getControl0() const
{
    return control0;
}

template <class Vector>
Vector const& Biarc<Vector>::getControl1() const
{
    return control1;
}

template <class Vector>
int Biarc<Vector>::getId() const
{
    return id;
}

template <class Vector>
Curve<Vector> const* Biarc<Vector>::getCurve() const
{
    return curve;
}

template <class Vector>
double Biarc<Vector>::getRadius0() const
{
    return radius0;
}

template <class Vector>
double Biarc<Vector>::getRadius1() const
{
    return radius1;
}

template <class Vector>
double Biarc<Vector>::getLength0() const
{
    return length0;
}

template <class Vector>
double Biarc<Vector>::getLength1() const
{
    return length1;
}

template <class Vector>
double Biarc<Vector>::getLength() const
{
    return length;
}

template <class Vector>
Biarc<Vector> const* Biarc<Vector>::successor() const
{
    // When curve is null or next yields null there is no successor, and each caller then returns
    // early with no change, 0 or a default vector.
    Biarc const* next = curve ? curve->next(id) : nullptr;
    if (!next)
        std::cout << "C problem\n";
    return next;
}

template <class Vector>
void Biarc<Vector>::setMidPoint(Vector const& m)
{
    midPoint = m;
}

template <class Vector>
void Biarc<Vector>::setMidTangent(Vector const& mt)
{
    Biarc const* next = successor();
    if (!next)
        return;
    // Without a successor nothing changes, not even midTangent.
    midTangent = mt;
    valid = 1;
    Vector const toMid = midPoint - point;
    // Each control point is where the arc's start tangent meets the tangent at its far end, at
    // distance |d|^2 / (2 d·t) along the tangent. For a chord (1,1,0) and tangent (1,0,0) that is
    // 2 * 0.5 / 1 = 1, so the control is point + (1,0,0), the corner of a quarter circle.
    control0 = point + tangent * (toMid.norm2() * 0.5 / toMid.dot(tangent));
    Vector const toEnd = next->point - midPoint;
    control1 = midPoint + midTangent * (toEnd.norm2() * 0.5 / toEnd.dot(midTangent));
    // cache reads midPoint, midTangent and the successor's point, so it must run after both are
    // set.
    cache();
}

template <class Vector>
void Biarc<Vector>::collapseToPoint()
{
    midPoint = point;
    midTangent = tangent;
    control0 = point;
    control1 = point;
    // -1 is the straight-arc flag that _radius also returns, so evaluation interpolates linearly
    // and, with zero length, returns the point.
    radius0 = -1.0;
    radius1 = -1.0;
    length0 = 0.0;
    length1 = 0.0;
    length = 0.0;
    valid = 1;
}

template <class Vector>
void Biarc<Vector>::cache()
{
    Biarc const* next = successor();
    if (!next)
        return;
    // pointOnArc0 and pointOnArc1 read these cached radii and lengths, so they are only current
    // after cache has run.
    radius0 = _radius(point, midPoint, tangent);
    radius1 = _radius(midPoint, next->point, midTangent);
    length0 = _arclength0();
    length1 = _arclength1();
    length = length0 + length1;
}

template <class Vector>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): two points, then the tangent
double Biarc<Vector>::_radius(Vector const& a, Vector const& b, Vector const& t)
{
    Vector const d = b - a;
    Vector e = d;
    e.normalize();
    double const cosine = e.dot(t);
    // sine2 is sin^2 of the angle between chord and tangent, and a circle with that start tangent
    // through both ends has radius |d| / (2 sin). A chord of length 2 at 90 degrees to the tangent
    // gives sqrt(4 * 0.25 / 1) = 1, a half circle.
    double const sine2 = 1.0 - cosine * cosine;
    if (sine2 < STRAIGHT_LIMIT)
        return -1.0;
    return std::sqrt(d.norm2() * 0.25 / sine2);
}

template <class Vector>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): two points, then the tangent
double Biarc<Vector>::_angle(Vector const& a, Vector const& b, Vector const& t)
{
    Vector e = b - a;
    e.normalize();
    // The central angle is twice the tangent-chord angle; at 90 degrees it is pi, so the half
    // circle above has length 1 * pi.
    return 2.0 * std::acos(e.dot(t));
}

template <class Vector>
double Biarc<Vector>::_arclength0() const
{
    double const r = _radius(point, midPoint, tangent);
    // A straight arc's length is its chord.
    if (r < 0.0)
        return (midPoint - point).norm();
    return r * _angle(point, midPoint, tangent);
}

template <class Vector>
double Biarc<Vector>::_arclength1() const
{
    Biarc const* next = successor();
    if (!next)
        return 0.0;
    double const r = _radius(midPoint, next->point, midTangent);
    if (r < 0.0)
        return (next->point - midPoint).norm();
    return r * _angle(midPoint, next->point, midTangent);
}

template <class Vector>
Vector Biarc<Vector>::a(Vector const& p0, Vector const& q, Vector const& p1, double tau)
{
    // Rational quadratic Bézier with end weights 1 and middle weight w, the cosine of the angle
    // between the first leg and the chord; this weight makes it an exact circular arc from p0 to
    // p1 with control q.
    Vector const leg = q - p0;
    Vector const chord = p1 - p0;
    double const w = leg.dot(chord) / (leg.norm() * chord.norm());
    double const b0 = (1.0 - tau) * (1.0 - tau);
    double const b1 = 2.0 * w * tau * (1.0 - tau);
    double const b2 = tau * tau;
    // Dividing by the weight sum keeps an affine combination: at tau = 0.5 with w = 1 the result
    // is (p0 + 2q + p1) / 4.
    return (b0 * p0 + b1 * q + b2 * p1) / (b0 + b1 + b2);
}

template <class Vector>
Vector Biarc<Vector>::a1(double tau) const
{
    Biarc const* next = successor();
    if (!next)
        return Vector();
    return a(midPoint, control1, next->point, tau);
}

template <class Vector>
double Biarc<Vector>::chordParameter(double s, double radius, double arcLength)
{
    // The arc from the origin with start tangent +y, in its own plane.
    Vector const atS(radius - radius * std::cos(s / radius), radius * std::sin(s / radius), 0.0);
    // atS and atEnd lie at arc length s and at the arc's end on a circle of this radius centred at
    // (radius, 0, 0).
    Vector const atEnd(radius - radius * std::cos(arcLength / radius), radius * std::sin(arcLength / radius), 0.0);
    double const chord = atEnd.norm();
    // tau is the fraction of the chord covered by the projection of the point at s. For example,
    // radius 1, arcLength pi and s = pi/2 give atS (1,1,0), atEnd about (2,0,0), along 1 and tau
    // 0.5.
    double const along = atS.dot(atEnd / chord);
    // A projection at or below START_LIMIT counts as tau 0, including the negative projections
    // near the start of an arc longer than a half circle.
    if (along > START_LIMIT)
        return std::clamp(along / chord, 0.0, 1.0);
    return 0.0;
}

template <class Vector>
Vector Biarc<Vector>::pointOnArc(double s, double radius, double arcLength, Vector const& start, Vector const& control,
                                 Vector const& end, char const* caller) const
{
    // The ends return the stored points exactly, skipping the chord mapping.
    if (s == 0.0)
        return start;
    if (s == arcLength)
        return end;
    double const tau = chordParameter(s, radius, arcLength);
    // caller is printed before the error text to name the evaluating method.
    if (!valid) {
        std::cerr << caller << "not a valid biarc\n";
        return Vector();
    }
    // std::clamp has already bounded tau to [0, 1], so only a NaN tau, as a zero radius or chord
    // yields, fails here.
    if (!(tau >= 0.0 && tau <= 1.0)) {
        std::cerr << caller << "tau value problem\n";
        return Vector();
    }
    return a(start, control, end, tau);
}

template <class Vector>
Vector Biarc<Vector>::pointOnArc0(double s) const
{
    return pointOnArc(s, radius0, length0, point, control0, midPoint, "Biarc::a0(float) : ");
}

template <class Vector>
Vector Biarc<Vector>::pointOnArc1(double s) const
{
    Biarc const* next = successor();
    if (!next)
        return Vector();
    return pointOnArc(s, radius1, length1, midPoint, control1, next->point, "Biarc::a1(float) : ");
}

template <class Vector>
bool Biarc<Vector>::canEvaluate(double s, char const* outOfBounds, char const* notValid) const
{
    // Only the upper bound of s is tested; a negative s goes on to the first arc.
    if (s > length) {
        std::cerr << outOfBounds;
        return false;
    }
    if (!valid) {
        std::cerr << notValid;
        return false;
    }
    return true;
}

template <class Vector>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): arc length, then the arc's shape
Vector Biarc<Vector>::pointOnPart(double s, double radius, double arcLength, Vector const& start, Vector const& end,
                                  bool firstArc) const
{
    // A straight arc is interpolated linearly over its length; a zero-length one yields its start.
    if (radius < 0.0)
        return arcLength > 0.0 ? start + (end - start) * (s / arcLength) : start;
    return firstArc ? pointOnArc0(s) : pointOnArc1(s);
}

template <class Vector>
Vector Biarc<Vector>::pointOnBiarc(double s) const
{
    if (!canEvaluate(s, "Biarc::pointOnBiarc(float) : value out of bounds\n",
                     "Biarc::pointOnBiarc(float) : Not a valid biarc\n"))
        return Vector();
    Biarc const* next = successor();
    if (!next)
        return Vector();
    // Each arc is evaluated on its own, straight or circular. Interpolating the whole biarc between
    // p0 and p1 as soon as one arc is straight would put every point of a biarc that turns on its
    // other arc on the chord, off the curve; when both arcs are straight the two agree.
    if (s <= length0)
        return pointOnPart(s, radius0, length0, point, midPoint, true);
    return pointOnPart(s - length0, radius1, length1, midPoint, next->point, false);
}

template <class Vector>
Vector Biarc<Vector>::tangentOnBiarc(double s) const
{
    if (!canEvaluate(s, "Biarc::tangentOnBiarc(float) : val out of bounds\n",
                     "Biarc::tangentOnBiarc(float) : Not a valid biarc\n"))
        return Vector();
    Biarc const* next = successor();
    if (!next)
        return Vector();
    // The joints return stored tangents exactly; s == length0 gives midTangent rather than a
    // reflection.
    if (s == 0.0)
        return tangent;
    if (s == length0)
        return midTangent;
    if (s == length)
        return next->tangent;
    // The point at s is computed first because the reflection needs the chord from it.
    return tangentOnArcs(s, pointOnBiarc(s), *next);
}

// Mirrors the tangent at the end of the arc farther from the point across the chord to it; a
// straight arc keeps its tangent.
template <class Vector>
Vector Biarc<Vector>::tangentOnArcs(double s, Vector const& p, Biarc const& next) const
{
    Vector result;
    // On the first arc the reflection uses the chord to the far end: the mid point while s is at
    // most half of length0, the start point after that. The chord then spans at least half the
    // arc.
    if (s <= length0) {
        if (radius0 < 0.0)
            return tangent;
        result = s <= length0 / 2 ? midTangent.reflect(midPoint - p) : tangent.reflect(p - point);
    } else {
        if (radius1 < 0.0)
            return midTangent;
        // Same choice on the second arc, split at length0 + length1 / 2, with the successor's
        // tangent and point as the far end.
        result = s <= length0 + length1 / 2 ? next.tangent.reflect(next.point - p) : midTangent.reflect(p - midPoint);
    }
    // A reflection keeps the length of the reflected tangent, and midTangent is stored
    // unnormalized, so the result is normalized here.
    result.normalize();
    return result;
}

// The templates are compiled for biarc::Vector3 only.
template class Biarc<biarc::Vector3>;
