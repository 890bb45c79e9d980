// The solution-set surface shape: what it hands to Coin's actions with and without a mesh.
#include "SoSolutionSet.h"
#include "SolutionSet.h"
#include "SolutionSetMesh.h"

#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoGetPrimitiveCountAction.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Triangle {
    SbVec3f points[3];
    int materialIndices[3];
};

void collectTriangle(void* data, SoCallbackAction*, SoPrimitiveVertex const* a, SoPrimitiveVertex const* b,
                     SoPrimitiveVertex const* c)
{
    Triangle triangle;
    SoPrimitiveVertex const* vertices[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        triangle.points[k] = vertices[k]->getPoint();
        triangle.materialIndices[k] = vertices[k]->getMaterialIndex();
    }
    static_cast<std::vector<Triangle>*>(data)->push_back(triangle);
}

std::vector<Triangle> triangles(SoNode* node)
{
    std::vector<Triangle> collected;
    SoCallbackAction action;
    action.addTriangleCallback(SoShape::getClassTypeId(), collectTriangle, &collected);
    action.apply(node);
    return collected;
}

int triangleCount(SoNode* node)
{
    SoGetPrimitiveCountAction action;
    action.apply(node);
    return action.getTriangleCount();
}

// The shape inside a separator, as a scene holds it.
struct ShapeInGroup {
    explicit ShapeInGroup(SolutionSet* set) : group(new SoSeparator), shape(new SoSolutionSet(set))
    {
        group->ref();
        group->addChild(shape);
    }
    ~ShapeInGroup() { group->unref(); }
    SoSeparator* group;
    SoSolutionSet* shape;
};

} // namespace

TEST(SoSolutionSet, RegisteredUnderTheMeshShape)
{
    SoType const type = SoType::fromName("SoSolutionSet");
    ASSERT_FALSE(type.isBad());
    EXPECT_EQ(type.getParent(), SoType::fromName("SoMeshShape"));
    SoNode* made = static_cast<SoNode*>(type.createInstance());
    made->ref();
    EXPECT_EQ(static_cast<SoSolutionSet*>(made)->getSolutionSetMesh(), nullptr);
    made->unref();
}

TEST(SoSolutionSet, WithoutMeshItAddsNothing)
{
    ShapeInGroup scene(nullptr);
    EXPECT_EQ(scene.shape->getSolutionSetMesh(), nullptr);
    EXPECT_TRUE(triangles(scene.group).empty());
    EXPECT_EQ(triangleCount(scene.group), 0);
    SoGetBoundingBoxAction box(SbViewportRegion(100, 100));
    box.apply(scene.group);
    EXPECT_TRUE(box.getBoundingBox().isEmpty());
}

// Every picking triangle carries at each corner the data index of the node at that corner.
TEST(SoSolutionSet, PrimitivesCarryDataIndicesAsMaterialIndices)
{
    SolutionSet set;
    ASSERT_TRUE(set.setMeshParameters(6, 9));
    set.computeData();
    ShapeInGroup scene(&set);
    SolutionSetMesh* mesh = scene.shape->getSolutionSetMesh();
    ASSERT_NE(mesh, nullptr);

    std::vector<Triangle> const found = triangles(scene.group);
    int const expectedCount = (10 - 1) * (2 * 7 - 2);
    EXPECT_EQ(triangleCount(scene.group), expectedCount);
    ASSERT_EQ(static_cast<int>(found.size()), expectedCount);
    for (Triangle const& triangle : found) {
        for (int k = 0; k < 3; ++k) {
            int const index = triangle.materialIndices[k];
            ASSERT_GE(index, 0);
            ASSERT_LT(index, set.getNumPoints());
            mathora::Vector3<double> const p = mesh->getPoint(index);
            // The vertices went through single precision.
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_FLOAT_EQ(triangle.points[k][axis], static_cast<float>(p[axis])) << "index " << index;
        }
    }

    SoGetBoundingBoxAction box(SbViewportRegion(100, 100));
    box.apply(scene.group);
    SbBox3f const expected = mesh->getBBox();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_FLOAT_EQ(box.getBoundingBox().getMin()[axis], expected.getMin()[axis]);
        EXPECT_FLOAT_EQ(box.getBoundingBox().getMax()[axis], expected.getMax()[axis]);
    }
}

TEST(SoSolutionSet, UpdateFollowsTheSolutionSetsNewSizeAndClearDropsTheMesh)
{
    SolutionSet set;
    ShapeInGroup scene(&set);
    EXPECT_EQ(triangleCount(scene.group), (set.getVDiv()) * (2 * set.getHDiv()));

    ASSERT_TRUE(set.setMeshParameters(4, 12));
    set.computeData();
    scene.shape->update();
    EXPECT_EQ(triangleCount(scene.group), 12 * (2 * 5 - 2));
    EXPECT_EQ(static_cast<int>(triangles(scene.group).size()), 12 * 8);

    scene.shape->clear();
    EXPECT_EQ(scene.shape->getSolutionSetMesh(), nullptr);
    EXPECT_EQ(triangleCount(scene.group), 0);
    scene.shape->update();
    EXPECT_EQ(set.getNumPoints(), 5 * 13);
}
