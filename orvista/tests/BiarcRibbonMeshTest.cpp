// Ribbons between two biarc curves: rows, arc-length parameters, edges on their curves, normals,
// and the handling of subsegments and short edges.
#include <orvista/BiarcRibbonMesh.h>
#include <orvista/BiarcVectorConversion.h>
#include "ApproxCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using mathora::Vector3;

namespace {

using mathora::test::vectorNear;

// Coordinates of order 1 through a few products, square roots and cos/sin: a few ulps each.
constexpr double EXACT = 1e-12;

// Points of a twisting strip: edge 0 on a circle, edge 1 above it and tilted outwards.
std::vector<Vector3<double>> edgePoints(int n, double lift, double out)
{
    std::vector<Vector3<double>> points;
    for (int i = 0; i < n; ++i) {
        double const a = 0.6 * i;
        points.push_back(Vector3<double>((1 + out) * std::cos(a), (1 + out) * std::sin(a), lift + 0.2 * a));
    }
    return points;
}

// Appends every point with a zero vector as its tangent, and only then calls computeTangents and
// makeMidpointRule on the whole curve; the ribbon's rows are compared with samples of this curve.
Curve<biarc::Vector3> curveThrough(std::vector<Vector3<double>> const& points)
{
    Curve<biarc::Vector3> curve;
    for (Vector3<double> const& p : points)
        curve.append(toBiarcVector(p), biarc::Vector3());
    curve.computeTangents();
    curve.makeMidpointRule();
    return curve;
}

} // namespace

// Point i lies at angle a = 0.6 i on a circle of radius 1 + out, at height lift + 0.2 a, so the
// edge winds upwards; for n = 4 the angles are 0, 0.6, 1.2 and 1.8.
TEST(BiarcRibbonMesh, EdgesRunOnTheirOwnCurvesWithNormalsAcrossTheStrip)
{
    int const subsegments = 3;
    std::vector<Vector3<double>> const edge0 = edgePoints(4, 0.0, 0.0);
    std::vector<Vector3<double>> const edge1 = edgePoints(4, 0.3, 0.2);
    BiarcRibbonMesh const ribbon(edge0, edge1, 0.5, subsegments);
    // Four points per edge give three biarcs, each cut into 3 subsegments, plus one row for the
    // last point: 3 * 3 + 1 = 10 rows of two points, one per edge.
    ASSERT_EQ(ribbon.getHeight(), 3 * subsegments + 1);
    ASSERT_EQ(ribbon.getWidth(), 2);

    Curve<biarc::Vector3> const curves[2] = {curveThrough(edge0), curveThrough(edge1)};
    for (int row = 0; row < ribbon.getHeight(); ++row) {
        SCOPED_TRACE(row);
        // Rows 0 to 8 sample biarcs 0 to 2, while row 9 gives k = 3, the last node, which has no
        // biarc after it and is checked against its own point and tangent.
        int const k = row / subsegments;
        for (int side = 0; side < 2; ++side) {
            Curve<biarc::Vector3> const& curve = curves[side];
            Vector3<double> expected = toMathoraVector(curve[k].getPoint());
            Vector3<double> tangent = toMathoraVector(curve[k].getTangent());
            if (k < 3) {
                // Arc length into biarc k in even steps: row 4 is k = 1 and s = 1 * length / 3.
                double const s = (row % subsegments) * (curve[k].getLength() / subsegments);
                expected = toMathoraVector(curve[k].pointOnBiarc(s));
                tangent = toMathoraVector(curve[k].tangentOnBiarc(s));
            }
            EXPECT_TRUE(vectorNear(ribbon.getPoints()[row][side], expected, EXACT)) << side;
            Vector3<double> const across = ribbon.getPoints()[row][1] - ribbon.getPoints()[row][0];
            Vector3<double> const& normal = ribbon.getNormals()[row][side];
            // Both sides share one across vector, so each normal must be perpendicular to the
            // strip's width and to that side's tangent.
            EXPECT_TRUE(vectorNear(normal, across.cross(tangent).getUnit(), EXACT)) << side;
        }
    }
    // The parameters are edge 1's arc lengths.
    ASSERT_EQ(ribbon.getParamValues().size(), 4u);
    // One parameter per data point and one per row.
    ASSERT_EQ(ribbon.getInterpParamValues().size(), 10u);
    EXPECT_NEAR(ribbon.getParamValues().back(), curves[1].length(), EXACT);
    EXPECT_NEAR(ribbon.getInterpParamValues().back(), curves[1].length(), EXACT);
    // Row 3 is data point 1, so its parameter is the length of edge 1's first biarc.
    EXPECT_NEAR(ribbon.getInterpParamValues()[subsegments], curves[1][0].getLength(), EXACT);
}

TEST(BiarcRibbonMesh, FlatStripFacesDownWhenEdgeOneIsToTheLeft)
{
    std::vector<Vector3<double>> const edge0 = {Vector3<double>(0, 0, 0), Vector3<double>(1, 0, 0),
                                                Vector3<double>(2, 0, 0)};
    std::vector<Vector3<double>> const edge1 = {Vector3<double>(0, 1, 0), Vector3<double>(1, 1, 0),
                                                Vector3<double>(2, 1, 0)};
    // Points 1 apart with 2 subsegments put the rows at x = 0.5 row; across (0,1,0) crossed with
    // tangent (1,0,0) gives (0,0,-1).
    BiarcRibbonMesh const ribbon(edge0, edge1, 1.0, 2);
    ASSERT_EQ(ribbon.getHeight(), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_TRUE(vectorNear(ribbon.getPoints()[row][0], Vector3<double>(0.5 * row, 0, 0), EXACT)) << row;
        EXPECT_TRUE(vectorNear(ribbon.getPoints()[row][1], Vector3<double>(0.5 * row, 1, 0), EXACT)) << row;
        for (int side = 0; side < 2; ++side)
            EXPECT_TRUE(vectorNear(ribbon.getNormals()[row][side], Vector3<double>(0, 0, -1), EXACT)) << row;
    }
}

TEST(BiarcRibbonMesh, SubsegmentsAndEdgeLengthsAreTakenSafely)
{
    std::vector<Vector3<double>> const three = edgePoints(3, 0.0, 0.0);
    std::vector<Vector3<double>> const threeAbove = edgePoints(3, 0.5, 0.0);
    struct Case
    {
        char const* what;
        std::vector<Vector3<double>> edge0, edge1;
        int subsegments;
        int expectedHeight;
    };
    // With three usable points the height is 2 * subsegments + 1: -3 gives 2 * 3 + 1 = 7, so its
    // magnitude counts; 0 is raised to 1 for 3 rows; a 5- or 6-point edge beside a 3-point one
    // gives 2 * 2 + 1 = 5, the shorter edge setting the count.
    Case const cases[] = {
        {"negative subsegments count by their size", three, threeAbove, -3, 7},
        {"zero subsegments become one", three, threeAbove, 0, 3},
        {"a shorter second edge limits the rows", edgePoints(5, 0.0, 0.0), threeAbove, 2, 5},
        {"a shorter first edge limits the rows", three, edgePoints(6, 0.5, 0.0), 2, 5},
        {"one point on an edge: empty", three, {Vector3<double>()}, 2, 0},
        {"no points: empty", {}, {}, 2, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        BiarcRibbonMesh ribbon(c.edge0, c.edge1, 0.5, c.subsegments);
        EXPECT_EQ(ribbon.getHeight(), c.expectedHeight);
        EXPECT_EQ(ribbon.getInterpParamValues().size(), static_cast<std::size_t>(c.expectedHeight));
        EXPECT_EQ(ribbon.isValid(), c.expectedHeight > 0);
    }
}
