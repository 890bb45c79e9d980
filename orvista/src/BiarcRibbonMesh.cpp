/*
 * Builds a two-column ribbon mesh between two polylines. Each edge becomes a biarc curve with
 * estimated tangents, and both curves are sampled at the same rows into the two columns. Each
 * row's normals are the cross product of the across-ribbon vector with that side's tangent. Both
 * sides write paramValues and interpParamValues, so the second side's arc lengths are the ones
 * kept.
 */
#include <orvista/BiarcRibbonMesh.h>

#include "BiarcCurveSampling.h"
#include <orvista/BiarcVectorConversion.h>

#include <algorithm>
#include <cstdlib>

using mathora::Vector3;

namespace {

// The curve through the points, tangents estimated.
void buildCurve(std::vector<Vector3<double>> const& points, int n, Curve<biarc::Vector3>& curve)
{
    for (int i = 0; i < n; ++i)
        curve.append(toBiarcVector(points[i]), biarc::Vector3());
    // The zero tangents appended above are replaced by estimates before makeMidpointRule runs.
    curve.computeTangents();
    curve.makeMidpointRule();
}

} // namespace

BiarcRibbonMesh::BiarcRibbonMesh(std::vector<Vector3<double>> const& edge0, std::vector<Vector3<double>> const& edge1,
                                 // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the library's constructor
                                 double width, int subsegments)
    : RibbonMesh(width), subsegments(std::max(std::abs(subsegments), 1))
{
    // Two columns, one per edge.
    setWidth(2);
    // Reading past the shorter edge would leave the strip's other side undefined.
    int const n = static_cast<int>(std::min(edge0.size(), edge1.size()));
    // Fewer than two common points returns before any rows are allocated.
    if (n < 2)
        return;
    height = (n - 1) * static_cast<int>(this->subsegments) + 1;
    std::vector<Vector3<double>> tangents0(height);
    std::vector<Vector3<double>> tangents1(height);
    buildCurve(edge0, n, curve0);
    buildCurve(edge1, n, curve1);
    // Width and height must be set before the point and normal arrays are allocated.
    allocateMemory();
    resetBB();
    computePointsOnSide(0, n, curve0, tangents0);
    computePointsOnSide(1, n, curve1, tangents1);
    for (int i = 0; i < height; ++i) {
        Vector3<double> const across = points[i][1] - points[i][0];
        // The across vector lies in the ribbon, so crossing it with the curve's tangent gives a
        // direction normal to the strip.
        normals[i][0] = across.cross(tangents0[i]).getUnit();
        normals[i][1] = across.cross(tangents1[i]).getUnit();
    }
}

BiarcRibbonMesh::~BiarcRibbonMesh() = default;

std::vector<double> const& BiarcRibbonMesh::getParamValues() const
{
    return paramValues;
}

std::vector<double> const& BiarcRibbonMesh::getInterpParamValues() const
{
    return interpParamValues;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a side, then a count
void BiarcRibbonMesh::computePointsOnSide(int side, int n, Curve<biarc::Vector3>& curve,
                                          std::vector<Vector3<double>>& tangents)
{
    sampleBiarcCurve(
        curve, n, static_cast<int>(subsegments),
        [&](int row, Vector3<double> const& point, Vector3<double> const& tangent) {
            points[row][side] = point;
            updateBB(point);
            tangents[row] = tangent;
        },
        paramValues, interpParamValues);
}
