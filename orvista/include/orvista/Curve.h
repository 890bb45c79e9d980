#pragma once

#include <orvista/OrvistaExport.h>
#include <orvista/Biarc.h>
#include <orvista/PKFmanip.h>

#include <vector>

// A smooth curve through framed data points, one biarc per point. Calling order: append every point
// (with its tangent or the zero vector), computeTangents() when the tangents are to be estimated,
// then makeMidpointRule(); after that the biarcs can be evaluated. An open curve ends at its last
// data point, whose biarc only supplies the end point and tangent; a closed one returns to the first.
template <class Vector>
class ORVISTA_EXPORT Curve : public biarc::PKFmanip
{
public:
    Curve() = default;
    // Copies re-point their biarcs at themselves.
    Curve(Curve const& other);
    Curve& operator=(Curve const& other);
    ~Curve() override;

    // Appends the biarc (point, tangent) as the last one.
    void append(Vector const& point, Vector const& tangent);
    // Estimates every tangent from the neighbouring points (central differences, one-sided at the ends
    // of an open curve, where a repeated end point shares its twin's tangent). Nothing with fewer than
    // two points.
    void computeTangents();
    // Sets the matching point and tangent of every biarc that has a successor by the midpoint rule; a
    // biarc whose successor repeats its point becomes a point of length 0.
    void makeMidpointRule();

    // The number of biarcs (data points).
    int nodes() const;
    Biarc<Vector>& operator[](int i);
    Biarc<Vector> const& operator[](int i) const;
    // The biarc after biarc i: i + 1, or the first one after the last in a closed curve; null after the
    // last one of an open curve.
    Biarc<Vector> const* next(int i) const;
    // The sum of the valid biarcs' lengths.
    double length() const;
    void clear();
    bool isClosed() const;
    void setClosed(bool closed);

protected:
    std::vector<Biarc<Vector>> biarcs;
    bool closed = false;

private:
    void repointBiarcs();
    // An end point of an open curve given twice has no chord of its own: it takes its twin's tangent.
    void shareTangentsOfRepeatedEnds();
};
