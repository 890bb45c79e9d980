#pragma once

#include <orvista/OrvistaExport.h>

template <class Vector>
class Curve;

// One piece of a biarc curve: from its data point p0 (unit tangent t0) two circular arcs, or
// straight segments, meet at the matching point m with a common tangent and end at the next biarc's
// point p1 with that biarc's tangent t1. The owning curve supplies the next biarc; a biarc becomes
// valid once its matching point and tangent are set. Evaluation is by arc length s from p0;
// evaluation errors go to standard error and give the zero vector.
template <class Vector>
class ORVISTA_EXPORT Biarc
{
public:
    // Point p, tangent t scaled to unit length; not valid and not part of a curve.
    Biarc(Vector const& p, Vector const& t);

    bool isValid() const;
    Vector const& getPoint() const;
    Vector const& getTangent() const;
    // Replaces the tangent at the data point by t scaled to unit length.
    void setTangent(Vector const& t);
    Vector const& getMidPoint() const;
    Vector const& getMidTangent() const;
    // Control points of the rational Bézier forms of arc 0 (p0 to m) and arc 1 (m to p1).
    Vector const& getControl0() const;
    Vector const& getControl1() const;
    // Index in the owning curve, -1 before the biarc is appended.
    int getId() const;
    Curve<Vector> const* getCurve() const;
    // Radii of the two arcs, -1 for a straight segment.
    double getRadius0() const;
    double getRadius1() const;
    double getLength0() const;
    double getLength1() const;
    // Arc length from p0 to p1.
    double getLength() const;

    void setMidPoint(Vector const& m);
    // Stores the tangent at the matching point, makes the biarc valid, places both control points and
    // caches radii and lengths. Needs the next biarc: without one nothing changes.
    void setMidTangent(Vector const& mt);
    // Radii and arc lengths of both arcs from the points and tangents.
    void cache();

    // The point at arc length s, 0 <= s <= getLength().
    Vector pointOnBiarc(double s) const;
    // The unit tangent at arc length s, 0 <= s <= getLength().
    Vector tangentOnBiarc(double s) const;
    // The point at arc length s along arc 0 (from p0) or arc 1 (from m); both arcs must be circular.
    Vector pointOnArc0(double s) const;
    Vector pointOnArc1(double s) const;
    // Arc 1 at Bézier parameter tau in [0, 1].
    Vector a1(double tau) const;

    // The rational quadratic Bézier arc from p0 to p1 with control point q at parameter tau; its
    // weight, the cosine of the angle between q - p0 and the chord, makes it a circular arc.
    static Vector a(Vector const& p0, Vector const& q, Vector const& p1, double tau);
    // Radius of the circle through a and b tangent to t at a; -1 when the arc is (nearly) straight.
    static double _radius(Vector const& a, Vector const& b, Vector const& t);
    // The angle an arc from a to b with start tangent t turns through.
    static double _angle(Vector const& a, Vector const& b, Vector const& t);
    double _arclength0() const;
    double _arclength1() const;

private:
    friend class Curve<Vector>;

    // A biarc whose successor starts at its own point: no arcs, length 0, valid, the matching point
    // and both control points at the point, the matching tangent its own.
    void collapseToPoint();
    // The biarc this one ends at; null, with a note on standard output, when there is none.
    Biarc const* successor() const;
    // Bézier parameter of the point at arc length s along an arc of the given radius and length:
    // the point's share of the chord, measured on a circle of that radius.
    static double chordParameter(double s, double radius, double arcLength);
    // One arc at arc length s, with its error prefix for standard error.
    Vector pointOnArc(double s, double radius, double arcLength, Vector const& start, Vector const& control,
                      Vector const& end, char const* caller) const;
    // Either arc at arc length s from its start: circular or straight.
    Vector pointOnPart(double s, double radius, double arcLength, Vector const& start, Vector const& end,
                       bool firstArc) const;
    Vector tangentOnArcs(double s, Vector const& point, Biarc const& next) const;
    // False, with the caller's message on standard error, when s is beyond the end or the biarc not valid.
    bool canEvaluate(double s, char const* outOfBounds, char const* notValid) const;

    int valid = 0;
    Vector point;
    Vector tangent;
    Vector midPoint;
    Vector midTangent;
    Vector control0;
    Vector control1;
    int id = -1;
    Curve<Vector>* curve = nullptr;
    double radius0 = 0.0;
    double radius1 = 0.0;
    double length0 = 0.0;
    double length1 = 0.0;
    double length = 0.0;
};
