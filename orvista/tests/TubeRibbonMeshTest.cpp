#include "OffscreenImage.h"
#include <orvista/RibbonMesh.h>
#include "TestMeshShape.h"
#include "TriangleCollector.h"
#include <orvista/TubeMesh.h>
#include "ApproxCompare.h"

#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using mathora::Quaternion;
using mathora::Vector3;

namespace {

using mathora::test::vectorNear;

// Ring points come from a rotation matrix, a cross product and cos/sin of multiples of 2 pi / n, all
// on coordinates of order 1: a few ulps each.
constexpr double GEOMETRY_TOLERANCE = 1e-12;

std::vector<Vector3<double>> const TWO_POINTS_ALONG_Z = {Vector3<double>(0, 0, 0), Vector3<double>(0, 0, 1)};
std::vector<Quaternion<double>> const TWO_IDENTITY_FRAMES = {Quaternion<double>(), Quaternion<double>()};

// Exposes the clamped construction parameters.
class InspectableTube : public TubeMesh
{
public:
    using TubeMesh::TubeMesh;
    double getRadius() const { return radius; }
    int getSlices() const { return numSlices; }
};

// n points of an arc of the circle of the given radius about the z axis, from angle 0 by the step.
std::vector<Vector3<double>> arcPoints(int n, double circleRadius, double step)
{
    std::vector<Vector3<double>> points;
    for (int i = 0; i < n; ++i)
        points.push_back(Vector3<double>(circleRadius * std::cos(i * step), circleRadius * std::sin(i * step), 0));
    return points;
}

// Frames turning with the arc so that their second column points to the circle's centre.
std::vector<Quaternion<double>> inwardFrames(int n, double step)
{
    std::vector<Quaternion<double>> frames;
    for (int i = 0; i < n; ++i)
        frames.push_back(Quaternion<double>(Vector3<double>(0, 0, 1), i * step + M_PI / 2));
    return frames;
}

} // namespace

TEST(TubeMesh, StraightTubeRingsStartAlongTheFrameAndTurnCounterClockwise)
{
    TubeMesh tube(TWO_POINTS_ALONG_Z, TWO_IDENTITY_FRAMES, 1.0, 4, false, false);
    ASSERT_TRUE(tube.isValid());
    ASSERT_EQ(tube.getHeight(), 2);
    ASSERT_EQ(tube.getWidth(), 5);
    // Column 1 of the identity frame is +y; counter-clockwise about +z the ring goes on to -x.
    Vector3<double> const ring[5] = {Vector3<double>(0, 1, 0), Vector3<double>(-1, 0, 0), Vector3<double>(0, -1, 0),
                                     Vector3<double>(1, 0, 0), Vector3<double>(0, 1, 0)};
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 5; ++k) {
            EXPECT_TRUE(vectorNear(tube.getPoints()[i][k], ring[k] + Vector3<double>(0, 0, i), GEOMETRY_TOLERANCE))
                << i << "," << k;
            EXPECT_TRUE(vectorNear(tube.getNormals()[i][k], ring[k], GEOMETRY_TOLERANCE)) << i << "," << k;
            EXPECT_EQ(tube.getMaterialIndex(i, k), i);
        }
    }
    // Both caps face back along the curve.
    EXPECT_TRUE(vectorNear(tube.getLowerCapNormal(), Vector3<double>(0, 0, -1), GEOMETRY_TOLERANCE));
    EXPECT_TRUE(vectorNear(tube.getUpperCapNormal(), Vector3<double>(0, 0, -1), GEOMETRY_TOLERANCE));
    EXPECT_EQ(tube.getBBox().getMin(), SbVec3f(-1, -1, 0));
    EXPECT_EQ(tube.getBBox().getMax(), SbVec3f(1, 1, 1));
}

TEST(TubeMesh, RingsAroundACircularArcAreCircularAndNormalToTheCurve)
{
    int const n = 12;
    double const step = M_PI / 10;
    double const tubeRadius = 0.5;
    std::vector<Vector3<double>> const points = arcPoints(n, 3.0, step);
    TubeMesh tube(points, inwardFrames(n, step), tubeRadius, 6, false, false);
    ASSERT_TRUE(tube.isValid());
    ASSERT_EQ(tube.getHeight(), n);
    for (int i = 0; i < n; ++i) {
        // Interior points: the exact tangent of the circle; end points: their one chord.
        Vector3<double> const tangent = i == 0       ? (points[1] - points[0]).getUnit()
                                        : i == n - 1 ? (points[n - 1] - points[n - 2]).getUnit()
                                                     : Vector3<double>(-std::sin(i * step), std::cos(i * step), 0);
        for (int k = 0; k < 7; ++k) {
            Vector3<double> const offset = tube.getPoints()[i][k] - points[i];
            EXPECT_NEAR(offset.getNorm(), tubeRadius, GEOMETRY_TOLERANCE) << i << "," << k;
            EXPECT_NEAR(offset.dot(tangent), 0.0, GEOMETRY_TOLERANCE) << i << "," << k;
            EXPECT_TRUE(vectorNear(tube.getNormals()[i][k], offset / tubeRadius, GEOMETRY_TOLERANCE)) << i << "," << k;
        }
        auto const& normals = tube.getNormals()[i];
        EXPECT_GT(normals[0].cross(normals[1]).dot(tangent), 0.0) << "ring " << i << " turns counter-clockwise";
        EXPECT_TRUE(vectorNear(normals[6], normals[0], 0.0)) << "ring " << i << " closes";
        if (i > 0 && i < n - 1) {
            Vector3<double> const inward(-std::cos(i * step), -std::sin(i * step), 0);
            EXPECT_TRUE(vectorNear(normals[0], inward, GEOMETRY_TOLERANCE)) << "ring " << i << " starts at the frame";
        }
    }
}

TEST(TubeMesh, RadiusAndSlicesAreRaisedToTheirMinimum)
{
    struct Case
    {
        char const* what;
        double radius;
        int slices;
        double expectedRadius;
        int expectedWidth;
    };
    Case const cases[] = {
        {"two slices become three", 1.0, 2, 1.0, 4},
        {"a negative radius counts by its absolute value", -0.5, 4, 0.5, 5},
        {"a built tube is at least 0.01 thick", 0.001, 4, 0.01, 5},
    };
    for (Case const& c : cases) {
        TubeMesh tube(TWO_POINTS_ALONG_Z, TWO_IDENTITY_FRAMES, c.radius, c.slices, false, false);
        EXPECT_EQ(tube.getWidth(), c.expectedWidth) << c.what;
        EXPECT_NEAR(tube.getPoints()[0][0].getNorm(), c.expectedRadius, GEOMETRY_TOLERANCE) << c.what;
    }

    InspectableTube const sizeOnly(0.00001, 1, false, false);
    EXPECT_EQ(sizeOnly.getRadius(), 0.0001);
    EXPECT_EQ(sizeOnly.getSlices(), 3);
    EXPECT_FALSE(sizeOnly.isValid());
    InspectableTube const negative(-2.0, 5, false, false);
    EXPECT_EQ(negative.getRadius(), 2.0);
    EXPECT_EQ(negative.getSlices(), 5);
}

TEST(TubeMesh, RingCountFollowsTheShorterInput)
{
    struct Case
    {
        char const* what;
        int points, frames;
        int expectedRings; // 0: an empty tube
    };
    Case const cases[] = {
        {"three points, two frames", 3, 2, 2},
        {"two points, three frames", 2, 3, 2},
        {"one point", 1, 3, 0},
        {"one frame", 3, 1, 0},
        {"nothing", 0, 0, 0},
    };
    for (Case const& c : cases) {
        std::vector<Vector3<double>> points;
        for (int i = 0; i < c.points; ++i)
            points.push_back(Vector3<double>(0, 0, i));
        TubeMesh tube(points, std::vector<Quaternion<double>>(c.frames), 1.0, 4, false, false);
        EXPECT_EQ(tube.getHeight(), c.expectedRings) << c.what;
        EXPECT_EQ(tube.isValid(), c.expectedRings > 0) << c.what;
        if (c.expectedRings == 0) {
            EXPECT_TRUE(vectorNear(tube.getLowerCapNormal(), Vector3<double>(), 0.0)) << c.what;
            EXPECT_TRUE(vectorNear(tube.getUpperCapNormal(), Vector3<double>(), 0.0)) << c.what;
        }
    }
}

// Two equal consecutive points pass the rod data check: each of their rings takes its tangent from
// its other neighbour, and a ring with no neighbour apart from its twin from its frame's third director,
// so that no ring is lost.
TEST(TubeMesh, RepeatedPointKeepsEveryRing)
{
    struct Case
    {
        char const* what;
        std::vector<Vector3<double>> points;
    } const cases[] = {
        {"an inner point twice",
         {Vector3<double>(0, 0, 0), Vector3<double>(0, 0, 1), Vector3<double>(0, 0, 1), Vector3<double>(0, 0, 2)}},
        {"a single point twice", {Vector3<double>(0, 0, 1), Vector3<double>(0, 0, 1)}},
    };
    // Identity frames along z: every ring as in the straight two-point tube.
    Vector3<double> const ring[5] = {Vector3<double>(0, 1, 0), Vector3<double>(-1, 0, 0), Vector3<double>(0, -1, 0),
                                     Vector3<double>(1, 0, 0), Vector3<double>(0, 1, 0)};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        int const rings = static_cast<int>(c.points.size());
        TubeMesh tube(c.points, std::vector<Quaternion<double>>(rings), 1.0, 4, false, false);
        ASSERT_EQ(tube.getHeight(), rings);
        for (int i = 0; i < rings; ++i) {
            for (int k = 0; k < 5; ++k) {
                EXPECT_TRUE(vectorNear(tube.getPoints()[i][k], c.points[i] + ring[k], GEOMETRY_TOLERANCE))
                    << i << "," << k;
                EXPECT_TRUE(vectorNear(tube.getNormals()[i][k], ring[k], GEOMETRY_TOLERANCE)) << i << "," << k;
            }
        }
    }
}

TEST(TubeMesh, PrimitiveCountIncludesTheCaps)
{
    std::vector<Vector3<double>> points;
    for (int i = 0; i < 10; ++i)
        points.push_back(Vector3<double>(0, 0, i));
    TubeMesh tube(points, std::vector<Quaternion<double>>(10), 1.0, 8, false, false);
    // 8 slices of 2 triangles between each of the 9 pairs of rings, and two caps, each a fan through the
    // ring's 8 distinct points: 6 triangles.
    EXPECT_EQ(tube.getPrimitiveCount(), 8 * 18 + 2 * 6);
    // The count is what the tube draws: the triangles it generates for callbacks.
    TestMeshShape::initClass();
    SoNode* shape = new TestMeshShape(
        std::make_unique<TubeMesh>(points, std::vector<Quaternion<double>>(10), 1.0, 8, false, false));
    shape->ref();
    EXPECT_EQ(static_cast<int>(trianglesOf(shape).size()), tube.getPrimitiveCount());
    shape->unref();

    // Tubes that draw nothing count no triangles (the formula alone would give -2 for width 2,
    // height 0).
    struct Case
    {
        char const* what;
        std::size_t points;
    };
    Case const empty[] = {{"one point", 1}, {"no point", 0}};
    for (Case const& c : empty) {
        TubeMesh emptyTube(std::vector<Vector3<double>>(points.begin(), points.begin() + c.points),
                           std::vector<Quaternion<double>>(10), 1.0, 8, false, false);
        EXPECT_EQ(emptyTube.getPrimitiveCount(), 0) << c.what;
    }
    InspectableTube sizeOnly(1.0, 8, false, false);
    EXPECT_EQ(sizeOnly.getPrimitiveCount(), 0) << "a tube without a grid";
}

TEST(TubeMesh, GeneratedCapsAreFansWithTheCapNormalsAndEndRingMaterials)
{
    TestMeshShape::initClass();
    SoNode* shape = new TestMeshShape(
        std::make_unique<TubeMesh>(TWO_POINTS_ALONG_Z, TWO_IDENTITY_FRAMES, 1.0, 4, true, true));
    shape->ref();
    std::vector<CollectedTriangle> const triangles = trianglesOf(shape);
    // The surface: 4 columns of 2 triangles; each cap: a fan over 4 points, 2 triangles.
    ASSERT_EQ(triangles.size(), 12u);
    for (int t = 8; t < 12; ++t) {
        int const ring = t < 10 ? 0 : 1;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(triangles[t].materials[k], ring) << "triangle " << t << ": the cap flags do not apply here";
            EXPECT_EQ(triangles[t].normals[k], SbVec3f(0, 0, -1)) << "triangle " << t;
            EXPECT_FLOAT_EQ(triangles[t].points[k][2], static_cast<float>(ring)) << "triangle " << t;
        }
    }
    shape->unref();
}

TEST(TubeMesh, CapsAreDrawnInTheMaterialsTheFlagsChoose)
{
    // A tube along z from 0 to 1, ring 0 in red and ring 1 in green, seen end on from either side:
    // only its caps show. Unlit, so the pixel is the material's colour.
    TestMeshShape::initClass();
    QColor const red(255, 0, 0), green(0, 255, 0);
    struct Case
    {
        char const* what;
        bool lowerCapFromLastRing, upperCapFromFirstRing;
        bool perVertex;
        bool fromBelow; // looking at the lower cap (ring 0) rather than the upper one
        QColor expected;
    };
    Case const cases[] = {
        {"lower cap in the first ring's material", false, false, true, true, red},
        {"upper cap in the last ring's material", false, false, true, false, green},
        {"flagged lower cap in the last ring's material", true, true, true, true, green},
        {"flagged upper cap in the first ring's material", true, true, true, false, red},
        {"overall binding: lower cap in the offset material", true, true, false, true, red},
        {"overall binding: upper cap in the offset material", true, true, false, false, red},
    };
    for (Case const& c : cases) {
        SoSeparator* root = new SoSeparator;
        root->ref();
        SoOrthographicCamera* camera = new SoOrthographicCamera;
        camera->position = SbVec3f(0, 0, c.fromBelow ? -5.0f : 5.0f);
        if (c.fromBelow)
            camera->orientation = SbRotation(SbVec3f(0, 1, 0), static_cast<float>(M_PI));
        camera->height = 3.0f;
        root->addChild(camera);
        SoLightModel* lightModel = new SoLightModel;
        lightModel->model = SoLightModel::BASE_COLOR;
        root->addChild(lightModel);
        SoMaterial* material = new SoMaterial;
        material->diffuseColor.set1Value(0, SbColor(1, 0, 0));
        material->diffuseColor.set1Value(1, SbColor(0, 1, 0));
        root->addChild(material);
        SoMaterialBinding* binding = new SoMaterialBinding;
        binding->value = c.perVertex ? SoMaterialBinding::PER_VERTEX : SoMaterialBinding::OVERALL;
        root->addChild(binding);
        root->addChild(new TestMeshShape(std::make_unique<TubeMesh>(TWO_POINTS_ALONG_Z, TWO_IDENTITY_FRAMES, 1.0, 16,
                                                                    c.lowerCapFromLastRing, c.upperCapFromFirstRing)));
        QImage const image = renderOffscreen(root, 64, QString("tube-cap-%1").arg(&c - cases));
        ASSERT_FALSE(image.isNull()) << "off-screen rendering failed";
        // The cap covers the middle of the view; the corners stay background.
        EXPECT_TRUE(pixelNear(image, 32, 32, c.expected, 1)) << c.what;
        EXPECT_TRUE(pixelNear(image, 2, 2, QColor(0, 0, 0), 1)) << c.what;
        root->unref();
    }
}

TEST(RibbonMesh, SecondEdgeIsOffsetByTheWidthAlongTheUnitDirection)
{
    std::vector<Vector3<double>> points;
    std::vector<Vector3<double>> directions;
    for (int i = 0; i < 4; ++i) {
        points.push_back(Vector3<double>(i, 0, 0));
        directions.push_back(Vector3<double>(0, 3, 0)); // not a unit vector: only its direction counts
    }
    RibbonMesh ribbon(points, directions, 0.2);
    ASSERT_TRUE(ribbon.isValid());
    ASSERT_EQ(ribbon.getHeight(), 4);
    ASSERT_EQ(ribbon.getWidth(), 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(vectorNear(ribbon.getPoints()[i][0], points[i], 0.0)) << i;
        EXPECT_TRUE(vectorNear(ribbon.getPoints()[i][1], points[i] + Vector3<double>(0, 0.2, 0), GEOMETRY_TOLERANCE))
            << i;
        // b = +y (across), a = +x (along): b x a = -z.
        for (int j = 0; j < 2; ++j) {
            EXPECT_TRUE(vectorNear(ribbon.getNormals()[i][j], Vector3<double>(0, 0, -1), GEOMETRY_TOLERANCE))
                << i << "," << j;
            EXPECT_EQ(ribbon.getMaterialIndex(i, j), i);
        }
    }
    EXPECT_TRUE(vectorNear(Vector3<double>(ribbon.getBBox().getMax()[0], ribbon.getBBox().getMax()[1], 0),
                           Vector3<double>(3, 0.2, 0), 1e-7)); // stored as float
}

TEST(RibbonMesh, DegenerateInputGivesAnEmptyRibbon)
{
    std::vector<Vector3<double>> const three = {Vector3<double>(0, 0, 0), Vector3<double>(1, 0, 0),
                                                Vector3<double>(2, 0, 0)};
    std::vector<Vector3<double>> const up(3, Vector3<double>(0, 0, 1));
    struct Case
    {
        char const* what;
        std::vector<Vector3<double>> points, directions;
        double width;
        int expectedRows; // 0: empty
    };
    Case const cases[] = {
        {"width 0", three, up, 0.0, 0},
        {"negative width", three, up, -1.0, 0},
        {"one point", {three[0]}, up, 1.0, 0},
        {"one direction", three, {up[0]}, 1.0, 0},
        {"two directions for three points", three, {up[0], up[1]}, 1.0, 2},
    };
    for (Case const& c : cases) {
        RibbonMesh ribbon(c.points, c.directions, c.width);
        EXPECT_EQ(ribbon.getHeight(), c.expectedRows) << c.what;
        EXPECT_EQ(ribbon.isValid(), c.expectedRows > 0) << c.what;
        EXPECT_EQ(ribbon.getWidth(), 2) << c.what;
    }
}
