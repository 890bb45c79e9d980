// Tubes along biarc curves: rows per data interval, arc-length parameters, rings around the curve,
// the carried cross-section frame, the three ways of giving tangents, and too few points.
#include <orvista/BiarcTubeMesh.h>
#include <orvista/BiarcVectorConversion.h>
#include "ApproxCompare.h"

#include <mathora/Matrix3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using mathora::Matrix3;
using mathora::Quaternion;
using mathora::Vector3;

namespace {

using mathora::test::vectorNear;

// Coordinates of order 1 through a few products, square roots and cos/sin: a few ulps each.
constexpr double EXACT = 1e-12;
constexpr double RADIUS = 0.25;
constexpr int SLICES = 8;

std::vector<Vector3<double>> helixPoints(int n, double step)
{
    std::vector<Vector3<double>> points;
    for (int i = 0; i < n; ++i)
        points.push_back(Vector3<double>(std::cos(i * step), std::sin(i * step), 0.3 * i * step));
    return points;
}

double angleBetween(Vector3<double> const& a, Vector3<double> const& b)
{
    return std::atan2(a.cross(b).getNorm(), a.dot(b));
}

// The curve's sample of a row: biarc row / subsegments at its share of that biarc, or the last point.
Vector3<double> samplePoint(BiarcTubeMesh const& tube, int row, int subsegments)
{
    Curve<biarc::Vector3> const& curve = tube.getCurve();
    int const k = row / subsegments;
    if (k == curve.nodes() - 1)
        return toMathoraVector(curve[k].getPoint());
    double const step = curve[k].getLength() / subsegments;
    return toMathoraVector(curve[k].pointOnBiarc((row % subsegments) * step));
}

} // namespace

TEST(BiarcTubeMesh, ThreePointsWithFourSubsegmentsGiveNineRowsAndTheirArcLengths)
{
    std::vector<Vector3<double>> const points = {Vector3<double>(0, 0, 0), Vector3<double>(1, 0, 0),
                                                 Vector3<double>(1, 2, 0)};
    BiarcTubeMesh const tube(points, RADIUS, SLICES, 4, false, false);
    ASSERT_EQ(tube.getHeight(), 9);
    EXPECT_EQ(tube.getWidth(), SLICES + 1);

    double const total = tube.getCurve()[0].getLength() + tube.getCurve()[1].getLength();
    std::vector<double> const& atPoints = tube.getParamValues();
    std::vector<double> const& atRows = tube.getInterpParamValues();
    ASSERT_EQ(atPoints.size(), 3u);
    ASSERT_EQ(atRows.size(), 9u);
    EXPECT_EQ(atPoints[0], 0.0);
    EXPECT_NEAR(atPoints[1], tube.getCurve()[0].getLength(), EXACT);
    EXPECT_NEAR(atPoints[2], total, EXACT);
    EXPECT_EQ(atRows.front(), 0.0);
    EXPECT_NEAR(atRows.back(), total, EXACT);
    for (int row = 1; row < 9; ++row)
        EXPECT_GT(atRows[row], atRows[row - 1]) << row;
    // Data point k is row 4k.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(atRows[4 * k], atPoints[k], EXACT) << k;
}

TEST(BiarcTubeMesh, RingsAreCirclesAroundTheCurveSamplesNormalToTheCurve)
{
    int const subsegments = 5;
    BiarcTubeMesh const tube(helixPoints(6, 0.8), RADIUS, SLICES, subsegments, false, false);
    ASSERT_EQ(tube.getHeight(), 5 * subsegments + 1);
    auto const& points = tube.getPoints();
    auto const& normals = tube.getNormals();
    for (int row = 0; row < tube.getHeight(); ++row) {
        SCOPED_TRACE(row);
        Vector3<double> const centre = samplePoint(tube, row, subsegments);
        // Two opposite ring points: the ring's plane contains both normals, so their cross product
        // is the curve's direction there.
        Vector3<double> const axis = normals[row][0].cross(normals[row][SLICES / 4]);
        Vector3<double> const ahead = (row + 1 < tube.getHeight() ? samplePoint(tube, row + 1, subsegments) - centre
                                                                  : centre - samplePoint(tube, row - 1, subsegments));
        // Rows about 0.17 apart on curvature below 1: the chord leaves the tangent by under 0.1 rad.
        EXPECT_GT(axis.dot(ahead.getUnit()), 0.99);
        for (int k = 0; k < SLICES; ++k) {
            EXPECT_NEAR(normals[row][k].getNorm(), 1.0, EXACT);
            EXPECT_TRUE(vectorNear(points[row][k], centre + normals[row][k] * RADIUS, EXACT)) << k;
        }
        EXPECT_TRUE(vectorNear(points[row][SLICES], points[row][0], 0.0));
        EXPECT_TRUE(vectorNear(normals[row][SLICES], normals[row][0], 0.0));
    }
}

// The cross-section frame is carried along by the smallest turns: from one row to the next the
// first ring direction turns by no more than the curve's tangent does (a frame fixed to the curve's
// curvature, for one, would turn faster on a helix).
TEST(BiarcTubeMesh, CrossSectionFrameTurnsNoMoreThanTheTangent)
{
    int const subsegments = 8;
    BiarcTubeMesh const tube(helixPoints(9, 0.7), RADIUS, SLICES, subsegments, false, false);
    auto const& normals = tube.getNormals();
    Vector3<double> previousTangent = normals[0][0].cross(normals[0][SLICES / 4]);
    for (int row = 1; row < tube.getHeight(); ++row) {
        Vector3<double> const tangent = normals[row][0].cross(normals[row][SLICES / 4]);
        EXPECT_LE(angleBetween(normals[row - 1][0], normals[row][0]), angleBetween(previousTangent, tangent) + 1e-12)
            << row;
        previousTangent = tangent;
    }
}

TEST(BiarcTubeMesh, StraightTubesStartTheirRingsFromTheDefaultFrame)
{
    struct Case
    {
        char const* what;
        Vector3<double> direction;
        Vector3<double> firstNormal;
        Vector3<double> quarterNormal;
    };
    Case const cases[] = {
        {"along z: y stays", Vector3<double>(0, 0, 1), Vector3<double>(0, 1, 0), Vector3<double>(-1, 0, 0)},
        {"along x: y stays, z is the second direction", Vector3<double>(1, 0, 0), Vector3<double>(0, 1, 0),
         Vector3<double>(0, 0, 1)},
        {"along y: the frame is rebuilt from z", Vector3<double>(0, 1, 0), Vector3<double>(-1, 0, 0),
         Vector3<double>(0, 0, 1)},
        // One point given three times has no tangent anywhere: no ring may turn the frame into NaN.
        {"nowhere: the frame stays", Vector3<double>(0, 0, 0), Vector3<double>(0, 1, 0), Vector3<double>(0, 0, 1)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vector3<double>> const line = {Vector3<double>(), c.direction, c.direction * 2.5};
        BiarcTubeMesh const tube(line, RADIUS, SLICES, 3, false, false);
        ASSERT_EQ(tube.getHeight(), 7);
        for (int row = 0; row < tube.getHeight(); ++row) {
            EXPECT_TRUE(vectorNear(tube.getNormals()[row][0], c.firstNormal, EXACT)) << row;
            EXPECT_TRUE(vectorNear(tube.getNormals()[row][SLICES / 4], c.quarterNormal, EXACT)) << row;
        }
    }
}

TEST(BiarcTubeMesh, FramesGiveTheTangentsAsTheirThirdDirector)
{
    std::vector<Vector3<double>> const points = {Vector3<double>(0, 0, 0), Vector3<double>(1, 0, 0),
                                                 Vector3<double>(2, 1, 0)};
    // Only two frames: the third point is not used.
    std::vector<Quaternion<double>> const frames = {Quaternion<double>(Vector3<double>(0, 1, 0), M_PI / 2),
                                                    Quaternion<double>(Vector3<double>(1, 1, 0), 0.3)};
    BiarcTubeMesh const tube(points, frames, RADIUS, SLICES, 2, false, false);
    ASSERT_EQ(tube.getCurve().nodes(), 2);
    EXPECT_EQ(tube.getHeight(), 3);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(vectorNear(toMathoraVector(tube.getCurve()[i].getTangent()),
                               Matrix3<double>(frames[i]).getColumn(2), EXACT))
            << i;
}

TEST(BiarcTubeMesh, GivenEndTangentsReplaceTheEstimatesFacingTheSameWay)
{
    std::vector<Vector3<double>> const points = {Vector3<double>(0, 0, 0), Vector3<double>(1, 0, 0),
                                                 Vector3<double>(2, 1, 0)};
    struct Case
    {
        char const* what;
        Vector3<double> first, last;
        Vector3<double> expectedFirst, expectedLast;
    };
    double const h = std::sqrt(0.5);
    Case const cases[] = {
        {"along the estimates", Vector3<double>(0, 2, 0), Vector3<double>(0, 0, 3), Vector3<double>(0, 1, 0),
         Vector3<double>(0, 0, 1)},
        {"against the estimates: turned round", Vector3<double>(-1, -1, 0), Vector3<double>(-1, 0, 0),
         Vector3<double>(h, h, 0), Vector3<double>(1, 0, 0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        BiarcTubeMesh const tube(points, c.first, c.last, RADIUS, SLICES, 2, false, false);
        Curve<biarc::Vector3> const& curve = tube.getCurve();
        EXPECT_TRUE(vectorNear(toMathoraVector(curve[0].getTangent()), c.expectedFirst, EXACT));
        EXPECT_TRUE(vectorNear(toMathoraVector(curve[2].getTangent()), c.expectedLast, EXACT));
        // The middle estimate stays, and the curve leaves along the given tangent.
        EXPECT_TRUE(vectorNear(toMathoraVector(curve[1].getTangent()), Vector3<double>(2, 1, 0).getUnit(), EXACT));
        EXPECT_TRUE(vectorNear(toMathoraVector(curve[0].tangentOnBiarc(0.0)), c.expectedFirst, EXACT));
    }
}

TEST(BiarcTubeMesh, FewerThanTwoPointsGiveAnEmptyTube)
{
    std::vector<Vector3<double>> const one = {Vector3<double>(1, 2, 3)};
    std::vector<Quaternion<double>> const frames = {Quaternion<double>(), Quaternion<double>()};
    BiarcTubeMesh estimated(one, RADIUS, SLICES, 4, false, false);
    BiarcTubeMesh framed(one, frames, RADIUS, SLICES, 4, false, false);
    BiarcTubeMesh ended(std::vector<Vector3<double>>(), Vector3<double>(0, 0, 1), Vector3<double>(0, 0, 1), RADIUS,
                        SLICES, 4, false, false);
    for (BiarcTubeMesh* tube : {&estimated, &framed, &ended}) {
        EXPECT_FALSE(tube->isValid());
        EXPECT_EQ(tube->getHeight(), 0);
        EXPECT_TRUE(tube->getParamValues().empty());
        EXPECT_TRUE(tube->getInterpParamValues().empty());
    }
}

TEST(BiarcTubeMesh, FewSlicesBecomeThreeAndSubsegmentsAtLeastOne)
{
    std::vector<Vector3<double>> const points = {Vector3<double>(0, 0, 0), Vector3<double>(0, 0, 1),
                                                 Vector3<double>(0, 1, 2)};
    BiarcTubeMesh const tube(points, RADIUS, 1, -2, false, false);
    EXPECT_EQ(tube.getWidth(), 4);
    EXPECT_EQ(tube.getHeight(), 3);
}
