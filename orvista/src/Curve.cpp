/*
 * Keeps a curve as a vector of biarc nodes, each carrying its vector position as id and a pointer
 * back to the owning curve, which copying and appending keep current. computeTangents fills each
 * node's tangent from neighbouring points; makeMidpointRule then uses the point and tangent of
 * each node and of its successor to place the matching point that joins the node's two arcs.
 * next() supplies that successor and wraps to the first node on closed curves.
 */
#include <orvista/Curve.h>

#include <orvista/BiarcVector3.h>

#include <cmath>

template <class Vector>
Curve<Vector>::Curve(Curve const& other) : biarc::PKFmanip(other), biarcs(other.biarcs), closed(other.closed)
{
    // The copied biarcs still point back at other; they must point at this curve.
    repointBiarcs();
}

template <class Vector>
Curve<Vector>& Curve<Vector>::operator=(Curve const& other)
{
    biarcs = other.biarcs;
    closed = other.closed;
    repointBiarcs();
    return *this;
}

template <class Vector>
Curve<Vector>::~Curve() = default;

template <class Vector>
void Curve<Vector>::repointBiarcs()
{
    for (Biarc<Vector>& b : biarcs)
        b.curve = this;
}

template <class Vector>
void Curve<Vector>::append(Vector const& point, Vector const& tangent)
{
    biarcs.emplace_back(point, tangent);
    // Ids equal vector positions because nodes are only appended or all cleared.
    biarcs.back().id = static_cast<int>(biarcs.size()) - 1;
    biarcs.back().curve = this;
}

namespace {

template <class Vector>
Vector unitDifference(Vector const& to, Vector const& from)
{
    Vector d = to - from;
    d.normalize();
    return d;
}

template <class Vector>
bool coincide(Vector const& a, Vector const& b)
{
    return (a - b).norm2() == 0.0;
}

} // namespace

template <class Vector>
void Curve<Vector>::computeTangents()
{
    int const n = nodes();
    if (n < 2)
        return;
    // Interior tangents follow the chord between the two neighbours: neighbours (0,0,0) and
    // (2,0,0) give (1,0,0), wherever the node itself lies.
    for (int k = 1; k < n - 1; ++k)
        biarcs[k].setTangent(unitDifference(biarcs[k + 1].point, biarcs[k - 1].point));
    Vector const& first = biarcs.front().point;
    Vector const& last = biarcs.back().point;
    if (closed) {
        // A closed curve wraps: the first node's predecessor is the last node, and the last node's
        // successor is the first.
        biarcs.front().setTangent(unitDifference(biarcs[1].point, last));
        biarcs.back().setTangent(unitDifference(first, biarcs[n - 2].point));
    } else {
        biarcs.front().setTangent(unitDifference(biarcs[1].point, first));
        biarcs.back().setTangent(unitDifference(last, biarcs[n - 2].point));
        shareTangentsOfRepeatedEnds();
    }
}

template <class Vector>
void Curve<Vector>::shareTangentsOfRepeatedEnds()
{
    int const n = nodes();
    if (n < 3)
        return;
    // A repeated end point gives a zero one-sided difference, so the end copies its neighbour's
    // tangent, which comes from a central difference.
    if (coincide(biarcs[0].point, biarcs[1].point))
        biarcs[0].tangent = biarcs[1].tangent;
    if (coincide(biarcs[n - 1].point, biarcs[n - 2].point))
        biarcs[n - 1].tangent = biarcs[n - 2].tangent;
}

template <class Vector>
void Curve<Vector>::makeMidpointRule()
{
    int const n = nodes();
    int const withSuccessor = closed ? n : n - 1;
    for (int k = 0; k < withSuccessor; ++k) {
        Biarc<Vector>& b = biarcs[k];
        Biarc<Vector> const& next = *this->next(k);
        Vector const& p0 = b.point;
        Vector const& t0 = b.tangent;
        Vector const& p1 = next.point;
        Vector const& t1 = next.tangent;

        Vector const d = p1 - p0;
        double const chordLength = d.norm();
        // A point given twice: the rule would divide by the zero chord and spread NaN along the curve.
        if (!(chordLength > 0.0)) {
            b.collapseToPoint();
            continue;
        }
        Vector const e = d / chordLength;
        double const c = t0.dot(t1);
        double const a0 = e.dot(t0);
        double const a1 = e.dot(t1);
        double const s = e.dot(t0 + t1);
        // Straight-line check: p0 (0,0,0), p1 (2,0,0), t0 = t1 = (1,0,0) give c = 1, a0 = a1 = 1,
        // s = 2, root = 2, denominator = 4, lambda = 0.5 and mu = 0.25, so the matching point is
        // the chord midpoint (1,0,0).
        double const root = std::sqrt(4.0 * a0 * a1 + 2.0 - 2.0 * c);
        double const denominator = s + root;
        double const lambda = (root / 2.0 + a1) / denominator;
        double const mu = chordLength / denominator * 0.5;

        b.setMidPoint((1.0 - lambda) * p0 + lambda * p1 + mu * (t0 - t1));
        b.setMidTangent(t0.reflect(b.midPoint - p0));
    }
}

template <class Vector>
int Curve<Vector>::nodes() const
{
    return static_cast<int>(biarcs.size());
}

template <class Vector>
Biarc<Vector>& Curve<Vector>::operator[](int i)
{
    return biarcs[i];
}

template <class Vector>
Biarc<Vector> const& Curve<Vector>::operator[](int i) const
{
    return biarcs[i];
}

template <class Vector>
Biarc<Vector> const* Curve<Vector>::next(int i) const
{
    int const n = nodes();
    if (i < 0 || i >= n)
        return nullptr;
    if (i + 1 < n)
        return &biarcs[i + 1];
    // The last node has a successor only on a closed curve.
    return closed ? &biarcs.front() : nullptr;
}

template <class Vector>
double Curve<Vector>::length() const
{
    double total = 0.0;
    for (Biarc<Vector> const& b : biarcs)
        if (b.isValid())
            total += b.length;
    return total;
}

template <class Vector>
void Curve<Vector>::clear()
{
    biarcs.clear();
}

template <class Vector>
bool Curve<Vector>::isClosed() const
{
    return closed;
}

template <class Vector>
void Curve<Vector>::setClosed(bool closed)
{
    this->closed = closed;
}

// The template bodies live here, so other files can use only this instantiation.
template class Curve<biarc::Vector3>;
