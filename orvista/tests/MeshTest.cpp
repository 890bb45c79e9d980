#include "GridMesh.h"
#include "TestMeshShape.h"
#include "TriangleCollector.h"
#include "ApproxCompare.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using mathora::Vector3;

namespace {

using mathora::test::vectorNear;

// Normals are unit vectors built from a few products of coordinates of order 1.
constexpr double NORMAL_TOLERANCE = 1e-12;

// P(i, j) = (j, i, 0): b = +x, a = +y, so every face normal is b x a = +z.
Vector3<double> flatPoint(int i, int j)
{
    return Vector3<double>(j, i, 0);
}

// Rows are closed loops around the z axis (first and last point equal), one row per height.
Vector3<double> cylinderPoint(int i, int j, int columns)
{
    double const angle = 2.0 * M_PI * j / (columns - 1);
    return Vector3<double>(std::cos(angle), std::sin(angle), i);
}

class MeshTest : public testing::Test
{
protected:
    void SetUp() override { TestMeshShape::initClass(); }
};

} // namespace

TEST_F(MeshTest, FlatGridHasNormalsAlongPlusZAndItsBox)
{
    GridMesh const mesh(3, 4, flatPoint);
    ASSERT_TRUE(mesh.isValid());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(vectorNear(mesh.getNormals()[i][j], Vector3<double>(0, 0, 1), NORMAL_TOLERANCE))
                << i << "," << j;

    SbBox3f const box = mesh.getBBox();
    EXPECT_EQ(box.getMin(), SbVec3f(0, 0, 0));
    EXPECT_EQ(box.getMax(), SbVec3f(3, 2, 0));
    GridMesh centreMesh(3, 4, flatPoint);
    EXPECT_EQ(centreMesh.getCentre(), SbVec3f(1.5f, 1.0f, 0.0f));
}

TEST_F(MeshTest, ClosedDirectionsGetTheirSeamWelded)
{
    // Around a regular loop the two one-sided normals at the seam lean by half a step either way, so the
    // welded normal is exactly radial; unwelded, the seam normals differ.
    int const columns = 9;
    auto aroundRows = [](int i, int j) { return cylinderPoint(i, j, columns); };
    auto aroundColumns = [](int i, int j) { return cylinderPoint(j, i, columns); };
    struct Case
    {
        char const* what;
        bool closedColumns, closedRows;
        bool rowsAreLoops; // else the columns are
        bool welded;
    };
    Case const cases[] = {
        {"closed along rows", false, true, true, true},
        {"closed along columns", true, false, false, true},
        {"both flags weld only the row seam", true, true, false, false},
        {"an open mesh keeps its seam", false, false, true, false},
    };
    for (Case const& c : cases) {
        GridMesh const mesh = c.rowsAreLoops ? GridMesh(3, columns, aroundRows, c.closedColumns, c.closedRows)
                                             : GridMesh(columns, 3, aroundColumns, c.closedColumns, c.closedRows);
        for (int k = 0; k < 3; ++k) {
            Vector3<double> const first = c.rowsAreLoops ? mesh.getNormals()[k][0] : mesh.getNormals()[0][k];
            Vector3<double> const last = c.rowsAreLoops ? mesh.getNormals()[k][columns - 1]
                                                        : mesh.getNormals()[columns - 1][k];
            // b x a points outwards when the rows run around the axis, inwards for the transposed grid.
            Vector3<double> const radial(c.rowsAreLoops ? 1 : -1, 0, 0);
            EXPECT_EQ(vectorNear(first, last, NORMAL_TOLERANCE), c.welded) << c.what << ", " << k;
            EXPECT_EQ(vectorNear(first, radial, NORMAL_TOLERANCE), c.welded) << c.what << ", " << k << ": " << first;
        }
    }
}

TEST_F(MeshTest, ClearEmptiesTheMeshAndWidthStaysAtLeastTwo)
{
    GridMesh mesh(3, 4, flatPoint);
    mesh.clear();
    EXPECT_FALSE(mesh.isValid());
    EXPECT_EQ(mesh.getHeight(), 0);
    EXPECT_EQ(mesh.getWidth(), 2);
    EXPECT_TRUE(mesh.getPoints().empty());
    EXPECT_TRUE(mesh.getNormals().empty());
    EXPECT_TRUE(mesh.getBBox().isEmpty());

    mesh.setWidth(1);
    EXPECT_EQ(mesh.getWidth(), 2);
    mesh.allocateMemory(); // height 0: nothing is allocated
    EXPECT_FALSE(mesh.isValid());
    mesh.setWidth(7);
    EXPECT_EQ(mesh.getWidth(), 7);
}

TEST_F(MeshTest, BoxOfPointsWithNegativeCoordinatesAfterClear)
{
    GridMesh mesh(2, 2, flatPoint);
    mesh.clear();
    // Cleared as at construction: the extreme floats.
    EXPECT_EQ(mesh.getBBox().getMin(), SbVec3f(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(mesh.getBBox().getMax(), SbVec3f(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    mesh.updateBB(Vector3<double>(-3, -1, -2));
    mesh.updateBB(Vector3<double>(-5, -4, -0.5));
    EXPECT_EQ(mesh.getBBox().getMin(), SbVec3f(-5, -4, -2));
    EXPECT_EQ(mesh.getBBox().getMax(), SbVec3f(-3, -1, -0.5));
    // Reset for a rebuild: infinities, so that any finite point replaces both corners.
    float const inf = std::numeric_limits<float>::infinity();
    mesh.resetBB();
    EXPECT_EQ(mesh.getBBox().getMin(), SbVec3f(inf, inf, inf));
    EXPECT_EQ(mesh.getBBox().getMax(), SbVec3f(-inf, -inf, -inf));
    EXPECT_TRUE(mesh.getBBox().isEmpty());
}

TEST_F(MeshTest, MaterialIndexAndPrimitiveCount)
{
    GridMesh mesh(5, 4, flatPoint);
    EXPECT_EQ(mesh.getMaterialIndex(2, 3), 13); // 2 * height + 3
    EXPECT_EQ(mesh.getPrimitiveCount(), 3 * 8);
    GridMesh smallest(2, 2, flatPoint);
    EXPECT_EQ(smallest.getPrimitiveCount(), 2);
    GridMesh oneRow(1, 4, flatPoint);
    EXPECT_EQ(oneRow.getPrimitiveCount(), 0);
    // An empty mesh (height 0, width 2) draws nothing; the plain formula would give -2 triangles and
    // take them off the total of a primitive-count action.
    smallest.clear();
    EXPECT_EQ(smallest.getPrimitiveCount(), 0);
}

TEST_F(MeshTest, ShapeGeneratesOneStripPerPairOfRows)
{
    // A 2 x 2 grid is one strip (1,0), (0,0), (1,1), (0,1): two triangles.
    SoNode* shape = new TestMeshShape(std::make_unique<GridMesh>(2, 2, flatPoint));
    shape->ref();
    std::vector<CollectedTriangle> const triangles = trianglesOf(shape);
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_EQ(triangles[0].points[0], SbVec3f(0, 1, 0));
    EXPECT_EQ(triangles[0].points[1], SbVec3f(0, 0, 0));
    EXPECT_EQ(triangles[0].points[2], SbVec3f(1, 1, 0));
    // Material index i * height + j of each vertex: (1,0) -> 2, (0,0) -> 0, (1,1) -> 3.
    EXPECT_EQ(triangles[0].materials[0], 2);
    EXPECT_EQ(triangles[0].materials[1], 0);
    EXPECT_EQ(triangles[0].materials[2], 3);
    shape->unref();

    SoNode* larger = new TestMeshShape(std::make_unique<GridMesh>(4, 3, flatPoint));
    larger->ref();
    EXPECT_EQ(trianglesOf(larger).size(), 12u); // getPrimitiveCount: 2 * 6
    larger->unref();
}

TEST_F(MeshTest, InvalidMeshGeneratesNothingAndHasNoBox)
{
    auto mesh = std::make_unique<GridMesh>(2, 2, flatPoint);
    mesh->clear();
    SoSeparator* root = new SoSeparator;
    root->ref();
    root->addChild(new TestMeshShape(std::move(mesh)));
    EXPECT_TRUE(trianglesOf(root).empty());
    SoGetBoundingBoxAction boxAction(SbViewportRegion(100, 100));
    boxAction.apply(root);
    EXPECT_TRUE(boxAction.getBoundingBox().isEmpty());
    root->unref();
}

TEST_F(MeshTest, ShapeBoxAndCentreFollowTheMesh)
{
    SoNode* shape = new TestMeshShape(std::make_unique<GridMesh>(3, 5, flatPoint));
    shape->ref();
    SoGetBoundingBoxAction action(SbViewportRegion(100, 100));
    action.apply(shape);
    EXPECT_EQ(action.getBoundingBox().getMin(), SbVec3f(0, 0, 0));
    EXPECT_EQ(action.getBoundingBox().getMax(), SbVec3f(4, 2, 0));
    EXPECT_EQ(action.getCenter(), SbVec3f(2, 1, 0));
    shape->unref();
}

TEST_F(MeshTest, RayPickReportsTheMaterialIndexOfTheHitVertex)
{
    // A 4 x 5 grid in the xy-plane, picked straight down near several of its vertices.
    SoSeparator* root = new SoSeparator;
    root->ref();
    SoMaterialBinding* binding = new SoMaterialBinding;
    binding->value = SoMaterialBinding::PER_VERTEX;
    root->addChild(binding);
    root->addChild(new TestMeshShape(std::make_unique<GridMesh>(4, 5, flatPoint)));

    struct Case
    {
        int i, j;
    };
    Case const cases[] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {3, 0}};
    for (Case const& c : cases) {
        SoRayPickAction pick(SbViewportRegion(100, 100));
        // Slightly inside the grid from the vertex, so that the ray hits a triangle that has it.
        float const x = c.j + (c.j == 4 ? -0.1f : 0.1f);
        float const y = c.i + (c.i == 3 ? -0.05f : 0.05f);
        pick.setRay(SbVec3f(x, y, 5), SbVec3f(0, 0, -1));
        pick.apply(root);
        SoPickedPoint const* point = pick.getPickedPoint();
        ASSERT_NE(point, nullptr) << c.i << "," << c.j;
        EXPECT_EQ(point->getMaterialIndex(), c.i * 4 + c.j) << "vertex " << c.i << "," << c.j;
    }
    root->unref();
}

// A point that is not finite is a hole: every triangle touching it is left out of drawing, picking
// and counting, and the other triangles stay; the runs between holes are checked case by case.
TEST_F(MeshTest, PointsThatAreNotFiniteAreHoles)
{
    double const INF = std::numeric_limits<double>::infinity();
    struct Case
    {
        char const* what;
        std::vector<std::pair<int, int>> holes;
        // Runs of the strip between rows 0 and 1, and triangles of the whole 3 x 5 grid.
        std::vector<std::pair<int, int>> firstStripRuns;
        int triangles;
    };
    Case const cases[] = {
        {"no hole", {}, {{0, 5}}, 16},
        {"a corner", {{0, 0}}, {{1, 4}}, 14},
        {"the middle of the first row", {{0, 2}}, {{0, 2}, {3, 2}}, 12},
        {"an inner point", {{1, 2}}, {{0, 2}, {3, 2}}, 8},
        {"a whole column", {{0, 1}, {1, 1}, {2, 1}}, {{2, 3}}, 8},
        {"every point of a row", {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}, {}, 0},
    };
    for (Case const& c : cases) {
        auto point = [&c, INF](int i, int j) {
            for (auto const& hole : c.holes)
                if (hole.first == i && hole.second == j)
                    return Vector3<double>(j, INF, 0);
            return flatPoint(i, j);
        };
        auto* mesh = new GridMesh(3, 5, point);
        std::vector<std::pair<int, int>> runs;
        for (Mesh::Run const& run : mesh->solidRuns(0, 1, Mesh::strideIndices(5, 1)))
            runs.emplace_back(run.first, run.count);
        EXPECT_EQ(runs, c.firstStripRuns) << c.what;
        EXPECT_EQ(mesh->getPrimitiveCount(), c.triangles) << c.what;
        SoSeparator* root = new SoSeparator;
        root->ref();
        root->addChild(new TestMeshShape(std::unique_ptr<Mesh>(mesh)));
        std::vector<CollectedTriangle> const triangles = trianglesOf(root);
        EXPECT_EQ(static_cast<int>(triangles.size()), c.triangles) << c.what;
        // No point of a drawn triangle is a hole, and no normal is spoilt by a hole next to it.
        for (CollectedTriangle const& triangle : triangles) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_TRUE(std::isfinite(triangle.points[k][1])) << c.what;
                EXPECT_NEAR(triangle.normals[k][2], 1.0f, 1e-6f) << c.what;
            }
        }
        root->unref();
    }
}
