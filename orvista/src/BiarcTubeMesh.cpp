/*
 * Builds a tube mesh around a biarc curve through the given points. The curve's tangents are
 * estimated, taken from the third column of each frame's rotation matrix, or estimated with given
 * end tangents. The curve is then sampled in equal arc-length steps, and each sample gets a ring
 * of numSlices points plus a repeat of the first point that closes the seam. The cross-section
 * axes u and v carry over from ring to ring, each time turned to stay normal to the new tangent,
 * so rows must be visited in order. Every computeCurve returns the node count, or 0 for fewer than
 * two points, which makes generateMesh do nothing.
 */
#include <orvista/BiarcTubeMesh.h>

#include "BiarcCurveSampling.h"
#include <orvista/BiarcVectorConversion.h>

#include <mathora/Matrix3.h>

#include <algorithm>
#include <cmath>

using mathora::Matrix3;
using mathora::Quaternion;
using mathora::Vector3;

namespace {

// True only when all three components are neither NaN nor infinite.
bool isFinite(Vector3<double> const& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the library's constructor
BiarcTubeMesh::BiarcTubeMesh(std::vector<Vector3<double>> const& points, double radius, int slices, int subsegments,
                             bool lowerCapFromLastRing, bool upperCapFromFirstRing)
    : TubeMesh(radius, slices, lowerCapFromLastRing, upperCapFromFirstRing), subsegments(std::max(subsegments, 1))
{
    generateMesh(computeCurve(points));
}

BiarcTubeMesh::BiarcTubeMesh(std::vector<Vector3<double>> const& points, std::vector<Quaternion<double>> const& frames,
                             // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the library's constructor
                             double radius, int slices, int subsegments, bool lowerCapFromLastRing,
                             bool upperCapFromFirstRing)
    : TubeMesh(radius, slices, lowerCapFromLastRing, upperCapFromFirstRing), subsegments(std::max(subsegments, 1))
{
    generateMesh(computeCurve(points, frames));
}

BiarcTubeMesh::BiarcTubeMesh(std::vector<Vector3<double>> const& points, Vector3<double> const& firstTangent,
                             // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the library's constructor
                             Vector3<double> const& lastTangent, double radius, int slices, int subsegments,
                             bool lowerCapFromLastRing, bool upperCapFromFirstRing)
    : TubeMesh(radius, slices, lowerCapFromLastRing, upperCapFromFirstRing), subsegments(std::max(subsegments, 1))
{
    generateMesh(computeCurve(points, firstTangent, lastTangent));
}

BiarcTubeMesh::~BiarcTubeMesh() = default;

std::vector<double> const& BiarcTubeMesh::getParamValues() const
{
    return paramValues;
}

std::vector<double> const& BiarcTubeMesh::getInterpParamValues() const
{
    return interpParamValues;
}

Curve<biarc::Vector3> const& BiarcTubeMesh::getCurve() const
{
    return curve;
}

void BiarcTubeMesh::appendPoints(std::vector<Vector3<double>> const& points, std::size_t count)
{
    // The curve is rebuilt from scratch, and zero tangents are appended as placeholders for
    // computeTangents.
    curve.clear();
    for (std::size_t i = 0; i < count; ++i)
        curve.append(toBiarcVector(points[i]), biarc::Vector3());
}

int BiarcTubeMesh::computeCurve(std::vector<Vector3<double>> const& points)
{
    if (points.size() < 2)
        return 0;
    appendPoints(points, points.size());
    curve.computeTangents();
    curve.makeMidpointRule();
    return curve.nodes();
}

int BiarcTubeMesh::computeCurve(std::vector<Vector3<double>> const& points,
                                std::vector<Quaternion<double>> const& frames)
{
    // Points beyond the shorter list are ignored.
    std::size_t const n = std::min(points.size(), frames.size());
    if (n < 2)
        return 0;
    curve.clear();
    for (std::size_t i = 0; i < n; ++i)
        curve.append(toBiarcVector(points[i]), toBiarcVector(Matrix3<double>(frames[i]).getColumn(2)));
    // computeTangents is not called here, so the frame-derived tangents are kept.
    curve.makeMidpointRule();
    return curve.nodes();
}

int BiarcTubeMesh::computeCurve(std::vector<Vector3<double>> const& points, Vector3<double> const& firstTangent,
                                Vector3<double> const& lastTangent)
{
    if (points.size() < 2)
        return 0;
    appendPoints(points, points.size());
    curve.computeTangents();
    // The end tangents replace the estimates only after computeTangents has run, so they are not
    // overwritten.
    replaceTangent(0, firstTangent);
    replaceTangent(curve.nodes() - 1, lastTangent);
    curve.makeMidpointRule();
    return curve.nodes();
}

void BiarcTubeMesh::replaceTangent(int i, Vector3<double> const& tangent)
{
    biarc::Vector3 replacement = toBiarcVector(tangent);
    // A given tangent pointing against the estimated direction is negated, so the tube does not
    // reverse at its ends.
    if (replacement.dot(curve[i].getTangent()) < 0.0)
        replacement = biarc::Vector3() - replacement;
    // setTangent normalizes the replacement.
    curve[i].setTangent(replacement);
}

void BiarcTubeMesh::generateMesh(int n)
{
    if (n < 2)
        return;
    // Any count below 4 becomes 3, the fewest slices used.
    if (numSlices < 4)
        numSlices = 3;
    // One extra column repeats the first slice to close the seam.
    setWidth(numSlices + 1);
    height = subsegments * (n - 1) + 1;
    allocateMemory();
    resetBB();
    // The starting axes suit a first tangent along x; turnCrossSection adjusts them at the first
    // row.
    Vector3<double> u(0, 1, 0);
    Vector3<double> v(0, 0, 1);
    sampleBiarcCurve(
        curve, n, subsegments,
        [&](int row, Vector3<double> const& point, Vector3<double> const& tangent) {
            computeMeshAt(row, point, tangent, u, v);
        },
        paramValues, interpParamValues);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the cross-section's axes, u then v
void BiarcTubeMesh::turnCrossSection(Vector3<double> const& tangent, Vector3<double>& u, Vector3<double>& v)
{
    // Project the previous frame onto the plane normal to the tangent through whichever of u and v
    // lies further from the tangent.
    Vector3<double> turnedU, turnedV;
    if (std::fabs(u.dot(tangent)) >= 0.5) {
        // turnedV = tangent × turnedU, so both axes are normal to the tangent and turnedV is unit
        // whenever the tangent is.
        turnedU = v.cross(tangent).getUnit();
        turnedV = tangent.cross(turnedU);
    } else {
        turnedV = tangent.cross(u).getUnit();
        turnedU = turnedV.cross(tangent);
    }
    // A sample without a usable tangent (a curve of coincident points) keeps the previous frame, which
    // would otherwise carry NaN into every later ring.
    if (isFinite(turnedU) && isFinite(turnedV)) {
        u = turnedU;
        v = turnedV;
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): point, then tangent
void BiarcTubeMesh::computeMeshAt(int row, Vector3<double> const& point, Vector3<double> const& tangent,
                                  Vector3<double>& u, Vector3<double>& v)
{
    turnCrossSection(tangent, u, v);
    // The row's normals are generated from the current u and v.
    generate3DCircle(u, v, normals[row].data());
    for (int k = 0; k < numSlices; ++k) {
        // Each ring point sits radius away from the curve point along its normal.
        points[row][k] = point + normals[row][k] * radius;
        updateBB(points[row][k]);
    }
    // The seam column copies slice 0 exactly, so the ring closes without a gap.
    points[row][numSlices] = points[row][0];
    normals[row][numSlices] = normals[row][0];
    updateBB(points[row][numSlices]);
}
